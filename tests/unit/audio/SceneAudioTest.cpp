// The game's scenes carry the audio facade: the menu and the gameplay scene each have their own
// playlist playing one second in (the menu's from its start, not cut at one second), have a player for every key of the
// sound table, and the gameplay scene has its crowd, its click sound and its ambience.
#include "audio/AudioManager.hpp"
#include "audio/AudiosDataScriptable.hpp"
#include "audio/MusicManager.hpp"
#include "audio/SFXManager.hpp"
#include "audio/clickManager.hpp"
#include "platform/engine/scene/SceneManager.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using rr::test::TestWorld;

struct SceneCase {
  const char* scene;
  MusicManager::Playlist playlist;
  const char* trackPrefix;
  size_t crowd;
};

TEST(SceneAudio, MainAndGameLoadWithTheFacadeAndStartTheirMusic) {
  for (SceneCase c : {SceneCase{"main", MusicManager::Playlist::MainMenu, "music menu ", 0},
                      SceneCase{"game", MusicManager::Playlist::Gameplay, "music gameplay ", 1}}) {
    SCOPED_TRACE(c.scene);
    TestWorld t;
    ASSERT_TRUE(t.world().Scenes().LoadNow(c.scene));
    ASSERT_TRUE(t.world().DataErrors().empty()) << t.world().DataErrors()[0];
    AudioManager* am = AudioManager::instance.Get();
    ASSERT_NE(am, nullptr);
    ASSERT_TRUE(am->sfxManager && am->musicManager && am->audioMixer);
    EXPECT_EQ(am->CrowdSound().size(), c.crowd);
    for (const auto& s : am->CrowdSound()) EXPECT_TRUE(s);

    t.Advance(1.1);
    EXPECT_FLOAT_EQ(am->musicVolume, 0.8f);
    rr::AudioSource* music = am->musicManager->audioSource.Get();
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(am->musicManager->currentMusicClips, c.playlist);
    EXPECT_EQ(music->ClipName().rfind(c.trackPrefix, 0), 0u) << music->ClipName();
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_EQ(music->output.group, "Music");

    // One player per key of the table, on the effects group.
    EXPECT_EQ(am->sfxManager->sfx_AudioSources.size(), am->sfxManager->sfxAudioData->audioData.size());
    am->PlaySFX("coin up");
    EXPECT_TRUE(t.log().Contains("Playing SFX: coin up"));
    EXPECT_EQ(t.Find("AudioSourcesParent/coin up")->GetComponent<rr::AudioSource>()->output.group, "SFX");

    ASSERT_TRUE(clickManager::instance);
    clickManager::instance->Click_Sound();
    EXPECT_EQ(t.SoundsPlayed().back(), "click");
    EXPECT_EQ(t.log().CountPrefix("SFX not found"), 0);
  }
}

TEST(SceneAudio, TheGameSceneCrowdAndAmbiencePlayUntilTheCrowdIsStopped) {
  TestWorld t;
  ASSERT_TRUE(t.world().Scenes().LoadNow("game"));
  t.Advance(4.1);  // the ambience has chosen its first clip
  AudioManager* am = AudioManager::instance.Get();
  ASSERT_NE(am, nullptr);
  for (const auto& s : am->CrowdSound()) EXPECT_TRUE(s->IsPlaying()) << s->Owner().Path();
  am->StopAllCrowdSounds();
  for (const auto& s : am->CrowdSound()) EXPECT_FALSE(s->IsPlaying()) << s->Owner().Path();
  am->PlayAllCrowdSounds();
  for (const auto& s : am->CrowdSound()) EXPECT_TRUE(s->IsPlaying()) << s->Owner().Path();
  const auto played = t.SoundsPlayed();
  const auto ambience = std::count_if(
      played.begin(), played.end(), [](const std::string& c) { return c == "ambience wind" || c == "ambience birds"; });
  EXPECT_EQ(ambience, 1);
}

TEST(SceneAudio, TheNextSceneHasItsOwnFacadeFromItsFirstFrame) {
  TestWorld t;
  ASSERT_TRUE(t.world().Scenes().LoadNow("main"));
  t.Advance(1.1);
  AudioManager* menu = AudioManager::instance.Get();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(t.world().Scenes().LoadNow("game"));
  ASSERT_TRUE(AudioManager::instance);
  EXPECT_NE(t.Find("Audio/Crowd"), nullptr);
  EXPECT_EQ(AudioManager::instance->CrowdSound().size(), 1u);
  EXPECT_EQ(t.world().FindObjectsOfType<AudioManager>().size(), 1u);
}

}  // namespace
