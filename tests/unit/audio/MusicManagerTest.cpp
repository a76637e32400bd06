// Music playlists: a switch plays a random track, each play schedules an advance from
// currentTrackIndex for that track alone (a switch, a stop or disabling cancels it), and one second after
// start the scene's list restarts at its first track.
#include "audio/MusicManager.hpp"
#include "platform/engine/audio/AudioSystem.hpp"
#include "platform/engine/core/Random.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using rr::test::TestWorld;

class MusicManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Gameplay tracks of 3, 4 and 5 s; cutscene tracks of 6 and 2 s; one main-menu track.
    for (auto [name, length] : {std::pair{"g0", 3}, {"g1", 4}, {"g2", 5}, {"c0", 6}, {"c1", 2}, {"m0", 3}, {"l0", 3}})
      t.WriteAsset(std::string("audio/") + name + ".json",
                   R"({ "type": "AudioClip", "fields": { "length": )" + std::to_string(length) + " } }");
    t.WriteAsset("audio/mixer.json", R"({ "type": "AudioMixer", "fields": {
        "groups": [ { "name": "Master" }, { "name": "Music", "parent": "Master" } ] } })");
    Table("loading", "Music", {"l0"});
    Table("main", "", {"m0"});
    Table("gameplay", "", {"g0", "", "g1", "g2"});  // an entry without a clip is left out
    Table("cutscene", "", {"c0", "c1"});
    Table("empty", "", {});
  }
  void Table(const std::string& name, const std::string& group, const std::vector<std::string>& clips) {
    std::string entries;
    for (const auto& c : clips)
      entries += std::string(entries.empty() ? "" : ", ") + R"({ "soundName": ")" + c + R"(", "soundClip": )" +
                 (c.empty() ? "null" : R"({ "asset": "audio/)" + c + R"(.json" })") + " }";
    std::string mixer =
        group.empty()
            ? ""
            : R"("soundAudioMixerGroup": { "mixer": { "asset": "audio/mixer.json" }, "group": ")" + group + R"(" }, )";
    t.WriteAsset("data/" + name + ".json", R"({ "type": "AudiosDataScriptable", "fields": { )" + mixer +
                                               R"("audioData": [ )" + entries + " ] } }");
  }
  // A music manager with the four lists (or the empty table for each) and its own source; it
  // starts in the next frame.
  void Load(const std::string& flags = "", bool empty = false, bool withSource = true) {
    auto table = [&](const char* n) {
      return std::string(R"({ "asset": "data/)") + (empty ? "empty" : n) + R"(.json" })";
    };
    std::vector<std::string> errors;
    ASSERT_TRUE(
        t.LoadScene(R"({ "objects": [ { "name": "Music", "components": [ { "type": "AudioSource" },
        { "type": "MusicManager", "fields": { "audioSource": )" +
                        std::string(withSource ? R"({ "ref": "self" })" : "null") + R"(, "loadingBGMusicAudioData": )" +
                        table("loading") + R"(, "mainMenuBGMusicAudioData": )" + table("main") +
                        R"(, "gameplayBGMusicAudioData": )" + table("gameplay") + R"(, "cutsceneBGMusicAudioData": )" +
                        table("cutscene") + flags + R"( } } ], "id": "self" } ] })",
                    &errors))
        << (errors.empty() ? "" : errors[0]);
    mm = t.Find("Music")->GetComponent<MusicManager>();
    src = t.Find("Music")->GetComponent<rr::AudioSource>();
  }
  // The next Random::Range(0, n - 1) gives `index`.
  void NextPickIs(int n, int index) {
    for (uint64_t seed = 1; seed < 1000; ++seed) {
      rr::RandomSource probe(seed);
      if (probe.IntInclusive(0, n - 1) == index) {
        t.world().Rng().Seed(seed);
        return;
      }
    }
    FAIL() << "no seed picks " << index;
  }
  std::vector<std::string> Events() {
    std::vector<std::string> out;
    const char* names[] = {"play", "restart", "stop", "end"};
    for (const rr::SoundRecord& r : t.SoundRecords()) out.push_back(std::string(names[int(r.event)]) + " " + r.clip);
    return out;
  }

  TestWorld t{rr::test::TestWorldOptions{.realAssets = false}};
  MusicManager* mm = nullptr;
  rr::AudioSource* src = nullptr;
};

TEST_F(MusicManagerTest, TheAdvanceAfterARandomPickFollowsTheTrackIndexNotThePick) {
  Load();
  t.Advance(1.1);  // no scene list chosen
  EXPECT_TRUE(t.log().Contains("No tracks assigned to the musicTracks array!"));
  ASSERT_EQ(mm->gameBG_AudioClips.size(), 3u);

  NextPickIs(3, 2);
  mm->PlayGameSceneMusic();
  EXPECT_EQ(src->ClipName(), "g2");
  EXPECT_EQ(mm->currentTrackIndex, 0);
  EXPECT_TRUE(t.log().Contains("Loaded track: g2"));
  EXPECT_TRUE(t.log().Contains("Playing track: g2"));
  t.Advance(4.9);
  EXPECT_EQ(src->ClipName(), "g2");
  t.Advance(0.2);  // g2's 5 s are over: index 0 + 1
  EXPECT_EQ(src->ClipName(), "g1");
  EXPECT_EQ(mm->currentTrackIndex, 1);
  EXPECT_TRUE(src->IsPlaying());
  t.Advance(4);  // g1 ends: index 2, then round to 0
  EXPECT_EQ(src->ClipName(), "g2");
  t.Advance(5);
  EXPECT_EQ(src->ClipName(), "g0");
  EXPECT_EQ(t.SoundsPlayed(), (std::vector<std::string>{"g2", "g1", "g2", "g0"}));
}

TEST_F(MusicManagerTest, AStopCancelsTheAdvanceAndASwitchPlaysTheNewTrackToItsOwnEnd) {
  Load();
  t.Advance(1.1);
  NextPickIs(3, 0);
  mm->PlayGameSceneMusic();  // g0, 3 s
  t.Advance(1);
  mm->StopMusic();  // level fail
  EXPECT_FALSE(src->IsPlaying());
  EXPECT_FALSE(mm->IsScheduled("NextTrack"));
  t.Advance(2.1);  // when g0 would have ended: the stopped list stays stopped
  EXPECT_EQ(src->ClipName(), "g0");
  EXPECT_FALSE(src->IsPlaying());

  // A cutscene starting while g1 (4 s) plays: g1's end no longer moves the cutscene list on.
  NextPickIs(3, 1);
  mm->PlayGameSceneMusic();  // g1, 4 s
  t.Advance(1);
  NextPickIs(2, 0);
  mm->PlayCutSceneMusic();  // c0, 6 s
  t.Advance(3.1);           // when g1 would have ended
  EXPECT_EQ(src->ClipName(), "c0");
  EXPECT_TRUE(src->IsPlaying());
  EXPECT_EQ(mm->currentTrackIndex, 0);
  t.Advance(3);  // c0's own end: index 0 + 1
  EXPECT_EQ(src->ClipName(), "c1");
  EXPECT_EQ(mm->currentTrackIndex, 1);
  EXPECT_EQ(t.SoundsPlayed(), (std::vector<std::string>{"g0", "g1", "c0", "c1"}));
}

TEST_F(MusicManagerTest, TwoSwitchesWithinATrackLeaveOneAdvanceForTheLastTrack) {
  Load();
  t.Advance(1.1);
  NextPickIs(3, 0);
  mm->PlayGameSceneMusic();  // g0, 3 s
  t.Advance(0.5);
  NextPickIs(2, 1);
  mm->PlayCutSceneMusic();  // c1, 2 s
  t.Advance(0.5);
  NextPickIs(2, 0);
  mm->PlayCutSceneMusic();  // c0, 6 s
  EXPECT_TRUE(mm->IsScheduled("NextTrack"));
  t.Advance(5.9);  // past the ends g0 and c1 would have had
  EXPECT_EQ(src->ClipName(), "c0");
  EXPECT_EQ(mm->currentTrackIndex, 0);
  t.Advance(0.2);  // c0's end: the one advance
  EXPECT_EQ(src->ClipName(), "c1");
  EXPECT_EQ(mm->currentTrackIndex, 1);
  t.Advance(2);  // c1's end
  EXPECT_EQ(src->ClipName(), "c0");
  EXPECT_EQ(t.SoundsPlayed(), (std::vector<std::string>{"g0", "c1", "c0", "c1", "c0"}));
}

TEST_F(MusicManagerTest, DisablingTheManagerCancelsEveryAdvance) {
  Load();
  t.Advance(1.1);
  mm->PlayGameSceneMusic();
  mm->PlayCutSceneMusic();  // two advances pending
  mm->SetEnabled(false);
  EXPECT_FALSE(mm->IsScheduled("NextTrack"));
  mm->SetEnabled(true);
  t.Advance(10);
  EXPECT_EQ(t.SoundsPlayed().size(), 2u);
}

TEST_F(MusicManagerTest, OneSecondAfterStartTheSceneListRestartsAtItsFirstTrackOnTheMusicGroup) {
  Load(R"(, "playMainSceneMusic": true)");
  t.Advance(0.9);
  EXPECT_TRUE(t.SoundsPlayed().empty());
  EXPECT_FALSE(src->output.IsSet());
  t.Advance(0.2);
  EXPECT_EQ(src->output.group, "Music");  // the loading table's group carries all music
  EXPECT_EQ(mm->currentTrackIndex, 0);
  // The random pick of the one-clip list, then track 0 from its start.
  EXPECT_EQ(Events(), (std::vector<std::string>{"play m0", "restart m0"}));
  // A one-clip list replays its clip when it ends, once: the restart replaced the pick's advance.
  t.Advance(3.1);
  EXPECT_EQ(src->ClipName(), "m0");
  EXPECT_TRUE(src->IsPlaying());
  // The clip ends at the start of the frame whose scheduled call starts it again.
  EXPECT_EQ(Events(), (std::vector<std::string>{"play m0", "restart m0", "end m0", "play m0"}));
}

TEST_F(MusicManagerTest, AStartCallBeforeTheListsAreReadPlaysTheChosenListAfterOneSecond) {
  Load();
  mm->PlayCutSceneMusic();  // a cutscene starting with the scene: the lists are still empty
  EXPECT_TRUE(t.log().Contains("Cutscene BG music list is EMPTY!"));
  t.Advance(1.1);
  EXPECT_EQ(src->ClipName(), "c0");
  EXPECT_TRUE(src->IsPlaying());
}

TEST_F(MusicManagerTest, MusicStartedDuringTheFirstSecondPlaysOnPastIt) {
  Load(R"(, "playGameSceneMusic": true)");
  t.Step(2);
  NextPickIs(2, 0);
  mm->PlayCutSceneMusic();  // a level's intro, as the scene starts
  t.Advance(1.5);
  EXPECT_EQ(Events(), (std::vector<std::string>{"play c0"}));
  EXPECT_EQ(mm->currentMusicClips, MusicManager::Playlist::Cutscene);
  // The level's start switches to the gameplay list as before.
  mm->PlayGameSceneMusic();
  EXPECT_EQ(mm->currentMusicClips, MusicManager::Playlist::Gameplay);
  EXPECT_TRUE(src->IsPlaying());
}

TEST_F(MusicManagerTest, EmptyListsAMissingSourceAndABadIndexAreLogged) {
  Load(R"(, "playGameSceneMusic": true)", /*empty=*/true);
  mm->PlayLoadingMusic();
  mm->PlayMainSceneMusic();
  mm->PlayCutSceneMusic();
  t.Advance(1.1);
  for (const char* line :
       {"Loading BG music list is EMPTY!", "Main menu BG music list is EMPTY!", "Gameplay BG music list is EMPTY!",
        "Cutscene BG music list is EMPTY!", "No tracks assigned to the musicTracks array!"})
    EXPECT_TRUE(t.log().Contains(line)) << line;
  mm->NextTrack();  // nothing to advance
  EXPECT_TRUE(t.SoundsPlayed().empty());
}

TEST_F(MusicManagerTest, ANegativeTrackIndexFallsBackToTheFirstTrack) {
  Load(R"(, "playGameSceneMusic": true)");
  t.Advance(1.1);
  mm->currentTrackIndex = -3;
  mm->NextTrack();  // -2
  EXPECT_TRUE(t.log().Contains("Invalid track index -2. Available clips: 3"));
  EXPECT_EQ(src->ClipName(), "g0");
  EXPECT_TRUE(src->IsPlaying());
}

TEST_F(MusicManagerTest, WithoutASourceNothingPlaysAndTheMenuListIsNotChosen) {
  Load("", false, /*withSource=*/false);
  t.Advance(1.1);
  mm->PlayMainSceneMusic();
  EXPECT_EQ(mm->CurrentMusicClips(), nullptr);
  EXPECT_TRUE(t.log().Contains("Music: the music audio source is missing; no main menu music"));
  mm->PlayGameSceneMusic();
  EXPECT_EQ(mm->CurrentMusicClips(), &mm->gameBG_AudioClips);
  EXPECT_TRUE(t.log().Contains("Music: the music audio source is gone; no track plays"));
  EXPECT_FALSE(mm->IsScheduled("NextTrack"));
}

}  // namespace
