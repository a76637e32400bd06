// The audio model: what plays is recorded (play, restart, stop, natural end), playback runs on
// real time and holds during the global pause, and the mixer keeps decibel values per group.
#include "platform/engine/audio/AudioMixer.hpp"
#include "platform/engine/audio/AudioSource.hpp"
#include "platform/engine/audio/AudioSystem.hpp"
#include "platform/engine/scene/SceneManager.hpp"
#include "platform/engine/time/Clock.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

namespace rr::test {
namespace {

// Each test gets a fresh world with one source, Horn, holding a one-second clip. The tests drive
// it through Play, Stop and the pause, move time with Step or Advance, then compare the playback
// position and the recorded events. The mixer test loads its own scenes instead and reads volumes
// from the source they create.
class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    src = t.Create("Horn")->AddComponent<AudioSource>();
    src->clip = AssetRef<AudioClip>(AudioClip::Make("horn", 1.0f));
  }
  // Flattens each record to "event clip source". The event's number indexes the names, so their
  // order must match the enum's, and a new event needs a name here.
  std::vector<std::string> Events() {
    std::vector<std::string> out;
    const char* names[] = {"play", "restart", "stop", "end"};
    for (const SoundRecord& r : t.SoundRecords())
      out.push_back(std::string(names[int(r.event)]) + " " + r.clip + " " + r.source);
    return out;
  }
  TestWorld t{TestWorldOptions{.realAssets = false}};
  AudioSource* src = nullptr;
};

TEST_F(AudioTest, PlayStopAndRestartAreRecorded) {
  src->Play();
  t.Step(10);
  // A step is 0.02 s, so ten steps give 0.2 s.
  EXPECT_NEAR(src->PlaybackTime(), 0.2f, 1e-6);
  src->Play();  // one voice: starts again
  // The position is back at zero at once, with no step in between.
  EXPECT_EQ(src->PlaybackTime(), 0);
  src->Stop();
  src->Stop();  // nothing left to stop
  EXPECT_FALSE(src->IsPlaying());
  EXPECT_EQ(Events(), (std::vector<std::string>{"play horn Horn", "restart horn Horn", "stop horn Horn"}));
  // A restart counts as a sound played, hence two horns from one play and one restart.
  EXPECT_EQ(t.SoundsPlayed(), (std::vector<std::string>{"horn", "horn"}));
  EXPECT_NEAR(t.SoundRecords()[1].time, 0.2, 1e-9);
}

TEST_F(AudioTest, ClipEndsOnRealTimeAndLoopsGoRound) {
  Clock::SetScale(0.5f);  // sound is not slowed by the time scale
  src->Play();
  // 49 steps are 0.98 s of real time, just short of the clip's end; the 50th reaches 1.0 s. Were
  // the scale applied, the clip would only be at 0.5 s by then and still playing.
  t.Step(49);
  EXPECT_TRUE(src->IsPlaying());
  t.Step(1);
  EXPECT_FALSE(src->IsPlaying());
  EXPECT_EQ(Events().back(), "end horn Horn");

  src->loop = true;
  src->pitch = 2;
  src->Play();
  // The position wraps by whole clip lengths: 1.2 s x 2 = 2.4 s, less two rounds of 1 s, leaves
  // 0.4 s.
  t.Advance(1.2);  // 2.4 s of clip at double speed
  EXPECT_TRUE(src->IsPlaying());
  EXPECT_NEAR(src->PlaybackTime(), 0.4f, 1e-5);
}

TEST_F(AudioTest, GlobalPauseHoldsEverySource) {
  src->Play();
  t.Step(5);
  AudioSystem::SetPaused(true);
  // Three times the clip's length, so a source that kept running would have ended.
  t.Advance(3);
  EXPECT_TRUE(src->IsPlaying());
  EXPECT_NEAR(src->PlaybackTime(), 0.1f, 1e-6);
  AudioSystem::SetPaused(false);
  EXPECT_FALSE(AudioSystem::Paused());
  t.Step(5);
  EXPECT_NEAR(src->PlaybackTime(), 0.2f, 1e-6);
  // Switching the source off stops it.
  src->Owner().SetActive(false);
  // The stop is recorded during SetActive itself; no step follows it.
  EXPECT_EQ(Events().back(), "stop horn Horn");
}

TEST_F(AudioTest, MixerStoresDecibelsAndScalesItsGroups) {
  t.WriteAsset("audio/main.json", R"({ "type": "AudioMixer", "fields": {
      "groups": [ { "name": "Master" }, { "name": "Music", "parent": "Master" }, { "name": "SFX", "parent": "Master" } ],
      "exposed": [ { "name": "masterVolume", "group": "Master" }, { "name": "musicVolume", "group": "Music" },
                   { "name": "sfxVolume", "group": "SFX" } ] } })");
  t.WriteAsset("audio/beep.json", R"({ "type": "AudioClip", "fields": { "length": 0.25 } })");
  ASSERT_TRUE(t.LoadScene(R"({ "objects": [ { "name": "Music", "components": [ { "type": "AudioSource", "fields": {
      "clip": { "asset": "audio/beep.json" }, "volume": 0.8, "playOnEnable": true,
      "output": { "mixer": { "asset": "audio/main.json" }, "group": "Music" } } } ] } ] })"));
  auto* music = t.Find("Music")->GetComponent<AudioSource>();
  // Enabling during the load starts the sound, before any step.
  EXPECT_TRUE(music->IsPlaying());
  // The clip's data gives no name, so it takes the file's.
  EXPECT_EQ(music->ClipName(), "beep");
  AudioMixer* mixer = music->output.mixer.Get();
  ASSERT_NE(mixer, nullptr);

  // Starts at a value the mixer does not hold, so reading 0 proves GetFloat wrote it.
  float db = 1;
  EXPECT_TRUE(mixer->GetFloat("musicVolume", db));
  EXPECT_EQ(db, 0);
  // 10^(-6.0206 / 20) is 0.5, so the group plays at half amplitude.
  EXPECT_TRUE(mixer->SetFloat("musicVolume", -6.0206f));
  EXPECT_TRUE(mixer->SetFloat("masterVolume", -80));
  EXPECT_TRUE(mixer->GetFloat("musicVolume", db));
  EXPECT_FLOAT_EQ(db, -6.0206f);
  // Exactly zero, although -80 dB by the formula is still a factor of 0.0001: the bottom of the
  // range counts as silence.
  EXPECT_EQ(music->EffectiveVolume(), 0);  // the master group is silent
  EXPECT_TRUE(mixer->SetFloat("masterVolume", 0));
  // Source volume times its group and the parent: 0.8 x 0.5 x 1 = 0.4.
  EXPECT_NEAR(music->EffectiveVolume(), 0.4f, 1e-4);

  // An unknown name is refused both ways, and the message carries the mixer's asset path.
  EXPECT_FALSE(mixer->SetFloat("loudness", 3));
  EXPECT_FALSE(mixer->GetFloat("loudness", db));
  EXPECT_TRUE(t.log().Contains("The audio mixer audio/main.json has no parameter \"loudness\""));

  // The mixer is shared for the run: its values hold in the next scene.
  ASSERT_TRUE(t.LoadScene(R"({ "objects": [ { "name": "M2", "components": [ { "type": "AudioSource", "fields": {
      "output": { "mixer": { "asset": "audio/main.json" }, "group": "SFX" } } } ] } ] })"));
  AudioMixer* again = t.Find("M2")->GetComponent<AudioSource>()->output.mixer.Get();
  // The same object, not a second one read from the JSON, whose music volume would be back at 0
  // dB.
  EXPECT_EQ(again, mixer);
  EXPECT_TRUE(again->GetFloat("musicVolume", db));
  EXPECT_FLOAT_EQ(db, -6.0206f);
}

}  // namespace
}  // namespace rr::test
