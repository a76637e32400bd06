// The sound device backend on SDL's dummy driver (no sound card here): sources get a mixer
// channel while they play, at their effective volume through the mixer's decibel parameters;
// different sources overlap; stopping, destroying and the two pauses act on the channels; a
// clip whose file cannot be read is reported once and stays silent.
#include "platform/audio/SdlMixerBackend.hpp"

#include "platform/audio/SynthClipLibrary.hpp"
#include "platform/engine/scene/AssetCache.hpp"

#include "platform/engine/audio/AudioClip.hpp"
#include "platform/engine/audio/AudioMixer.hpp"
#include "platform/engine/audio/AudioSource.hpp"
#include "platform/engine/audio/AudioSystem.hpp"
#include "support/TestWorld.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace rr::test {
namespace {

class SdlMixerBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The game's clip table, read into this scratch world.
    std::ifstream in(std::string(RR_TEST_ASSETS) + "/data/synth_clips.json");
    std::stringstream table;
    table << in.rdbuf();
    t.WriteAsset("data/synth_clips.json", table.str());
    ASSERT_NE(SynthClipLibrary::Load(t.world(), "data/synth_clips.json"), nullptr);
    std::string why;
    backend = SdlMixerBackend::Install(t.world(), why);
    ASSERT_NE(backend, nullptr) << why;
    backend->WaitForSamples();
    t.Step();  // the backend joins the frame loop
  }
  AudioSource* Source(const char* name, const char* clip) {
    SceneObject* o = t.Create(name);
    AudioSource* s = o->AddComponent<AudioSource>();
    s->clip = AssetRef<AudioClip>(
        std::dynamic_pointer_cast<AudioClip>(t.world().Assets().Find(std::string("audio/synth/") + clip)));
    return s;
  }

  TestWorld t{{.realAssets = false}};
  SdlMixerBackend* backend = nullptr;
};

TEST_F(SdlMixerBackendTest, APlayingSourceHasAChannelAtItsVolume) {
  auto mixer = std::make_shared<AudioMixer>();
  mixer->groups = {{"Master", "", 0}, {"SFX", "Master", 0}};
  mixer->exposed = {{"sfxVolume", "SFX"}};
  ASSERT_TRUE(mixer->SetFloat("sfxVolume", -6.0206f));  // half
  AudioSource* s = Source("Coin", "coin up");
  s->output = {AssetRef<AudioMixer>(mixer), "SFX"};
  s->volume = 0.5f;
  EXPECT_EQ(backend->ChannelOf(*s), -1);
  s->Play();
  t.Step();
  int ch = backend->ChannelOf(*s);
  ASSERT_GE(ch, 0);
  EXPECT_EQ(Mix_Playing(ch), 1);
  EXPECT_EQ(Mix_Volume(ch, -1), 32);  // 0.5 x 0.5 of 128
  // The facade's volume slider moves the parameter; the channel follows next frame.
  mixer->SetFloat("sfxVolume", 0);
  t.Step();
  EXPECT_EQ(Mix_Volume(ch, -1), 64);
  s->Stop();
  t.Step();
  EXPECT_EQ(backend->ChannelOf(*s), -1);
  EXPECT_EQ(Mix_Playing(ch), 0);
}

TEST_F(SdlMixerBackendTest, DifferentSourcesOverlapAndEndsFreeTheirChannels) {
  AudioSource* alert = Source("alert", "alert");
  AudioSource* fail = Source("level fail", "level fail");
  alert->Play();
  fail->Play();
  t.Step();
  EXPECT_GE(backend->ChannelOf(*alert), 0);
  EXPECT_GE(backend->ChannelOf(*fail), 0);
  EXPECT_NE(backend->ChannelOf(*alert), backend->ChannelOf(*fail));
  EXPECT_EQ(backend->PlayingChannels(), 2);
  // The alert clip runs out (1 s, not looping) and its channel goes with it.
  t.Advance(1.1);
  EXPECT_EQ(backend->ChannelOf(*alert), -1);
  t.world().Destroy(&fail->Owner());
  t.Step(2);
  EXPECT_EQ(backend->PlayingChannels(), 0);
}

TEST_F(SdlMixerBackendTest, TheGlobalPauseAndTheWindowPauseHoldEveryChannel) {
  AudioSource* s = Source("Music", "music menu 1");
  s->loop = true;
  s->Play();
  t.Step();
  int ch = backend->ChannelOf(*s);
  ASSERT_GE(ch, 0);
  AudioSystem::SetPaused(true);
  t.Step();
  EXPECT_EQ(Mix_Paused(ch), 1);
  EXPECT_TRUE(s->IsPlaying());  // still counts as playing
  AudioSystem::SetPaused(false);
  t.Step();
  EXPECT_EQ(Mix_Paused(ch), 0);
  backend->SetDevicePaused(true);
  EXPECT_EQ(Mix_Paused(ch), 1);
  // A sound started while paused waits too.
  AudioSource* click = Source("Click", "click");
  click->Play();
  t.Step();
  ASSERT_GE(backend->ChannelOf(*click), 0);
  EXPECT_EQ(Mix_Paused(backend->ChannelOf(*click)), 1);
  backend->SetDevicePaused(false);
  EXPECT_EQ(Mix_Paused(ch), 0);
}

TEST_F(SdlMixerBackendTest, AnUnreadableFileIsReportedOnceAndStaysSilent) {
  auto clip = AudioClip::Make("roar", 2);
  clip->file = "audio/roar.ogg";
  AudioSource* s = t.Create("Roar")->AddComponent<AudioSource>();
  s->clip = AssetRef<AudioClip>(clip);
  s->Play();
  t.Step(3);
  EXPECT_EQ(backend->ChannelOf(*s), -1);
  EXPECT_EQ(t.log().CountPrefix("Audio clip roar: cannot play audio/roar.ogg"), 1);
}

}  // namespace
}  // namespace rr::test
