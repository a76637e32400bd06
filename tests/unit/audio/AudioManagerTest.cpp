// The audio facade: volumes in decibels on the mixer and in the saved store, the saved values
// read at start, one facade per scene registered as soon as it is created, the forwards to its
// two players and the crowd sources.
#include "audio/AudioManager.hpp"
#include "audio/MusicManager.hpp"
#include "audio/SFXManager.hpp"
#include "core/SavedProgress.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using rr::test::TestWorld;

// The game's mixer and sound table; the facade's and the sound table's mixer are one.
class AudioManagerTest : public ::testing::Test {
 protected:
  // Puts the extra objects in front of the facade's object, so the text passed in must end with a
  // comma. The null in the middle of crowdSound is deliberate: a later test checks that it stays
  // in the list and does no harm. The function returns void because ASSERT_TRUE needs that, and a
  // failed load leaves am null.
  void Load(const std::string& extraObjects = "") {
    std::vector<std::string> errors;
    ASSERT_TRUE(t.LoadScene(R"({ "objects": [ )" + extraObjects +
                                R"({ "name": "Audio", "components": [ { "type": "AudioManager", "fields": {
            "sfxManager": { "ref": "sfx" }, "musicManager": { "ref": "music" },
            "audioMixer": { "asset": "audio/GameMixer.json" },
            "crowdSound": [ { "ref": "crowd1" }, null, { "ref": "crowd2" } ] } } ], "children": [
          { "id": "sfx", "name": "SFX", "components": [ { "type": "SFXManager", "fields": {
              "sfxAudioData": { "asset": "data/sounds.json" } } } ] },
          { "id": "music", "name": "Music", "components": [ { "type": "AudioSource" }, { "type": "MusicManager", "fields": {
              "audioSource": { "ref": "music" },
              "loadingBGMusicAudioData": { "asset": "data/music_loading.json" },
              "mainMenuBGMusicAudioData": { "asset": "data/music_main_menu.json" },
              "gameplayBGMusicAudioData": { "asset": "data/music_gameplay.json" },
              "cutsceneBGMusicAudioData": { "asset": "data/music_cutscene.json" } } } ] },
          { "id": "crowd1", "name": "Crowd1", "components": [ { "type": "AudioSource", "fields": {
              "clip": { "asset": "audio/sfx/crowd cheering.json" }, "loop": true } } ] },
          { "id": "crowd2", "name": "Crowd2", "components": [ { "type": "AudioSource", "fields": {
              "clip": { "asset": "audio/sfx/clap.json" }, "loop": true } } ] } ] } ] })",
                            &errors))
        << (errors.empty() ? "" : errors[0]);
    am = t.Find("Audio")->GetComponent<AudioManager>();
  }
  // Reads a mixer parameter back in decibels. The starting 1234 is no volume that a test expects,
  // so a failed read cannot pass for a real one.
  float Db(const char* parameter) {
    float db = 1234;
    EXPECT_TRUE(am->audioMixer->GetFloat(parameter, db)) << parameter;
    return db;
  }

  // The world keeps its real assets here, as Load refers to the game's own mixer, tables and
  // clips. GoogleTest builds a new fixture for each test, so am never points into another test's
  // scene.
  TestWorld t;
  AudioManager* am = nullptr;
};

// The value is 20 times the base-10 logarithm of the volume: 0.5 gives -6.0206 and 0.0001 gives
// exactly -80, the floor. 0.00005 would come to about -86 and is held at -80. Zero and negative
// volumes have no logarithm and take the floor too.
TEST(VolumeToDecibels, SilenceAtZeroAndBelowAFractionOfAThousandth) {
  struct Case {
    float volume, db;
  };
  for (Case c : {Case{1, 0}, Case{0.8f, -1.9382f}, Case{0.5f, -6.0206f}, Case{0.0001f, -80}, Case{0.00005f, -80},
                 Case{0, -80}, Case{-1, -80}})
    EXPECT_NEAR(AudioManager::VolumeToDecibels(c.volume), c.db, 1e-3) << c.volume;
}

// No frame is stepped after Load, so the defaults must be in the fields, the mixer and the store
// as soon as the scene is loaded.
TEST_F(AudioManagerTest, AFreshStoreStartsAtFullMasterEightyPercentMusicAndHalfEffects) {
  Load();  // read as soon as the facade can be reached, before anything in its scene starts
  EXPECT_FLOAT_EQ(am->masterVolume, 1);
  EXPECT_FLOAT_EQ(am->musicVolume, 0.8f);
  EXPECT_FLOAT_EQ(am->sfxVolume, 0.5f);
  EXPECT_NEAR(Db("masterVolume"), 0, 1e-4);
  EXPECT_NEAR(Db("musicVolume"), -1.9382f, 1e-3);
  EXPECT_NEAR(Db("sfxVolume"), -6.0206f, 1e-3);
  // Written right after they are read.
  for (const char* key : {"masterVolume", "musicVolume", "sfxVolume"}) EXPECT_TRUE(SavedProgress::HasKey(key)) << key;
}

// The values have to be saved before Load, since the facade reads them while it is being created.
// A saved 0 must count as a real value: taken for a missing one, it would bring back the default
// of 0.5.
TEST_F(AudioManagerTest, SavedVolumesAreReadAndApplied) {
  SavedProgress::SetFloat("musicVolume", 0.25f);
  SavedProgress::SetFloat("sfxVolume", 0);
  Load();
  EXPECT_FLOAT_EQ(am->musicVolume, 0.25f);
  EXPECT_NEAR(Db("musicVolume"), -12.0412f, 1e-3);
  EXPECT_EQ(Db("sfxVolume"), -80);
}

// The setters take no argument. The caller writes the field first, as a slider does, and the
// setter then carries it to the mixer and the store.
TEST_F(AudioManagerTest, ASliderValueIsAppliedInDecibelsAndSavedAndReachesTheEffects) {
  Load();
  t.Advance(1.1);  // the effect players exist
  struct Case {
    float value, db;
  };
  // The row at 0 is followed by one at 1, which shows that the volume comes back from the -80
  // floor.
  for (Case c : {Case{0.5f, -6.0206f}, Case{0, -80}, Case{1, 0}}) {
    am->sfxVolume = c.value;
    am->SetSFXVolume();
    EXPECT_NEAR(Db("sfxVolume"), c.db, 1e-3) << c.value;
    // The fallback of -1 is no valid volume, so a missing key cannot be mistaken for a saved 0.
    EXPECT_FLOAT_EQ(SavedProgress::GetFloat("sfxVolume", -1), c.value);
  }
  am->musicVolume = 0.5f;
  am->SetMusicVolume();
  EXPECT_NEAR(Db("musicVolume"), -6.0206f, 1e-3);
  EXPECT_FLOAT_EQ(SavedProgress::GetFloat("musicVolume", -1), 0.5f);
  am->masterVolume = 0;
  am->SetMasterVolume();
  EXPECT_EQ(Db("masterVolume"), -80);
  EXPECT_FLOAT_EQ(SavedProgress::GetFloat("masterVolume", -1), 0);

  // The effects play through the same mixer: master at 1, effects at 0.5, a full-volume key.
  am->masterVolume = 1;
  am->SetMasterVolume();
  am->sfxVolume = 0.5f;
  am->SetSFXVolume();
  // This source is not in the scene that Load describes; it is one of the effect players made at
  // run time, hence the wait at the top of the test.
  rr::AudioSource* fail = t.Find("AudioSourcesParent/level fail")->GetComponent<rr::AudioSource>();
  // The mixer's decibels turn back into factors and multiply: master 1, effects 0.5 and the key's
  // 1 give 0.5.
  EXPECT_NEAR(fail->EffectiveVolume(), 0.5f, 1e-4);
}

TEST_F(AudioManagerTest, TheFacadeIsReachableBeforeAnythingInItsSceneStarts) {
  // A cutscene listed first that plays with the scene's start asks for its music from its own
  // start, before the facade has started.
  Load(R"({ "name": "Cutscene", "components": [ { "type": "CutsceneManager", "fields": {
             "currentCutscenePlayTime": "OnStart", "playableDirector": null } } ] },)");
  EXPECT_EQ(AudioManager::instance.Get(), am);
  // The music manager plays a list chosen early only one second after its start, so the check has
  // to come after that.
  t.Advance(1.1);
  auto* music = t.Find("Audio/Music")->GetComponent<rr::AudioSource>();
  EXPECT_EQ(music->ClipName(), "music cutscene 1");  // the cutscene list from its first track
  EXPECT_TRUE(music->IsPlaying());
}

// The first facade keeps the registration from the moment the second is added, not just after the
// second has gone. The second takes its whole object with it in the next step. Once the first is
// destroyed as well, the instance reads as empty.
TEST_F(AudioManagerTest, ASecondFacadeRemovesItselfAndTheFirstStaysRegistered) {
  Load();
  rr::SceneObject* second = t.Create("Audio2");
  second->AddComponent<AudioManager>();
  EXPECT_EQ(AudioManager::instance.Get(), am);
  t.Step(1);
  EXPECT_EQ(AudioManager::instance.Get(), am);
  EXPECT_EQ(t.world().Find("Audio2"), nullptr);
  t.world().Destroy(&am->Owner());
  t.Step(1);
  EXPECT_FALSE(AudioManager::instance);
}

// Unknown keys are only logged, and a stop straight after a play is allowed.
TEST_F(AudioManagerTest, TheForwardsReachBothPlayersAndTheCrowdStartsOnlyWhatIsSilent) {
  Load();
  t.Advance(1.1);
  am->PlaySFX("coin up");
  am->StopSFX("coin up");
  am->PlaySFX("no such key");
  EXPECT_TRUE(t.log().Contains("Playing SFX: coin up"));
  EXPECT_TRUE(t.log().Contains("SFX not found: no such key"));

  auto* music = t.Find("Audio/Music")->GetComponent<MusicManager>();
  struct Forward {
    void (AudioManager::*play)();
    MusicManager::Playlist list;
  };
  // Each forward must change the chosen list at once, with no frame in between and while the
  // previous list is still playing.
  const Forward forwards[] = {{&AudioManager::PlayMainMusic, MusicManager::Playlist::MainMenu},
                              {&AudioManager::PlayLoadingMusic, MusicManager::Playlist::Loading},
                              {&AudioManager::PlayGameplayMusic, MusicManager::Playlist::Gameplay},
                              {&AudioManager::PlayCutSceneMusic, MusicManager::Playlist::Cutscene}};
  AudioManager* facade = am;
  for (const Forward& f : forwards) {
    (facade->*f.play)();
    EXPECT_EQ(music->currentMusicClips, f.list);
  }

  auto* crowd1 = t.Find("Audio/Crowd1")->GetComponent<rr::AudioSource>();
  auto* crowd2 = t.Find("Audio/Crowd2")->GetComponent<rr::AudioSource>();
  // Five frames move crowd1 past 0, so that a restart by PlayAllCrowdSounds would show as a
  // playback time of 0. crowd2 is left silent and has to be started.
  crowd1->Play();
  t.Step(5);
  am->PlayAllCrowdSounds();
  EXPECT_GT(crowd1->PlaybackTime(), 0);  // already playing: not restarted
  EXPECT_TRUE(crowd2->IsPlaying());
  // The null entry is kept, so the list has 3 places for 2 sources, and both starting and stopping
  // have to step over it.
  EXPECT_EQ(am->CrowdSound().size(), 3u);
  am->StopAllCrowdSounds();
  EXPECT_FALSE(crowd1->IsPlaying());
  EXPECT_FALSE(crowd2->IsPlaying());
}

// A bare facade has no players, no mixer and no crowd sources, so each of these calls has to
// return without touching them. Saving does not depend on the mixer: 0.3 still reaches the store.
TEST(AudioManagerAlone, WithoutPlayersOrMixerTheFacadeSkipsSoundAndStillSaves) {
  TestWorld t{rr::test::TestWorldOptions{.realAssets = false}};
  auto* am = t.Create("Audio")->AddComponent<AudioManager>();
  t.Step(1);
  am->PlaySFX("coin up");
  am->StopSFX("coin up");
  am->PlayMainMusic();
  am->StopMusic();
  am->PlayAllCrowdSounds();
  am->sfxVolume = 0.3f;
  am->SetSFXVolume();
  EXPECT_FLOAT_EQ(SavedProgress::GetFloat("sfxVolume"), 0.3f);
  EXPECT_TRUE(t.SoundsPlayed().empty());
}

}  // namespace
