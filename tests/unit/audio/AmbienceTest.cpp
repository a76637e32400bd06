// The click sound through the last click manager that started, and the random ambience that
// changes clip every 4 s of game time.
#include "audio/RandomAudioPlayer.hpp"
#include "audio/clickManager.hpp"
#include "platform/engine/time/Clock.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using rr::test::TestWorld;

// Makes an object with an audio source and a clip built in memory, length in seconds, so these
// tests need no asset files.
rr::AudioSource* Source(TestWorld& t, const char* name, const char* clip, float length) {
  auto* s = t.Create(name)->AddComponent<rr::AudioSource>();
  s->clip = rr::AssetRef<rr::AudioClip>(rr::AudioClip::Make(clip, length));
  return s;
}

// The instance is set when a manager starts, not when it is added, and a later start replaces it.
// Clicks go through the instance, so even a manager with its own source stays silent before its
// start.
TEST(ClickManager, TheLastStartedManagerClicksFromTheStart) {
  TestWorld t{rr::test::TestWorldOptions{.realAssets = false}};
  auto* first = t.Create("Menu")->AddComponent<clickManager>();
  first->click_Sounds = Source(t, "MenuClick", "click", 0.5f);
  first->Click_Sound();  // not started yet: no instance
  EXPECT_TRUE(t.SoundsPlayed().empty());
  t.Step(1);
  auto* second = t.Create("Hud")->AddComponent<clickManager>();
  second->click_Sounds = Source(t, "HudClick", "click", 0.5f);
  t.Step(1);
  EXPECT_EQ(clickManager::instance.Get(), second);
  clickManager::instance->Click_Sound();
  t.Step(5);
  clickManager::instance->Click_Sound();
  // No frame runs between the click and this check, so a restarted sound must stand at exactly 0.
  // The record list then holds the first play and one restart.
  EXPECT_EQ(second->click_Sounds->PlaybackTime(), 0);
  ASSERT_EQ(t.SoundRecords().size(), 2u);
  EXPECT_EQ(t.SoundRecords()[1].event, rr::SoundEvent::Restart);
  EXPECT_EQ(t.SoundRecords()[1].source, "HudClick");

  // The object goes away in the next step, after which the static reference must read as empty and
  // not fall back to the first manager.
  t.world().Destroy(&second->Owner());
  t.Step(1);
  EXPECT_FALSE(clickManager::instance);
}

TEST(RandomAudioPlayer, EveryFourSecondsOfGameTimeItStopsAndPlaysOneOfItsClips) {
  TestWorld t{rr::test::TestWorldOptions{.realAssets = false}};
  rr::AudioSource* source = Source(t, "Ambience", "none", 1);
  // The clips last 3 s and a change comes every 4 s. Looping keeps a clip sounding until the
  // change, so there is something to stop.
  source->loop = true;
  auto* player = source->Owner().AddComponent<RandomAudioPlayer>();
  player->audioClip1 = rr::AssetRef<rr::AudioClip>(rr::AudioClip::Make("wind", 3));
  player->audioClip2 = rr::AssetRef<rr::AudioClip>(rr::AudioClip::Make("birds", 3));
  t.Advance(3.9);
  EXPECT_TRUE(t.SoundsPlayed().empty());
  t.Advance(0.2);
  ASSERT_EQ(t.SoundsPlayed().size(), 1u);
  // The test never assigns this field; the player found the source on its own object.
  EXPECT_EQ(player->audioSource.Get(), source);

  // At half scale, 7.8 s add only 3.9 s of game time; the further 0.4 s add 0.2 s and bring the
  // second change.
  rr::Clock::SetScale(0.5f);  // game time: the next change comes after 8 s
  t.Advance(7.8);
  EXPECT_EQ(t.SoundsPlayed().size(), 1u);
  t.Advance(0.4);
  EXPECT_EQ(t.SoundsPlayed().size(), 2u);
  rr::Clock::SetScale(1);
  // About ten more changes, enough for both clips to turn up. The set also shows that the source's
  // first clip, "none", was never played.
  t.Advance(40);
  const std::vector<std::string> played = t.SoundsPlayed();
  std::set<std::string> clips(played.begin(), played.end());
  EXPECT_EQ(clips, (std::set<std::string>{"wind", "birds"}));
  // A playing clip is stopped before the next one starts.
  for (size_t i = 1; i < t.SoundRecords().size(); ++i) {
    if (t.SoundRecords()[i].event == rr::SoundEvent::Play) {
      EXPECT_EQ(t.SoundRecords()[i - 1].event, rr::SoundEvent::Stop) << i;
    }
  }
}

// 5 s takes the player past its first change at 4 s, where it would have used the source.
TEST(RandomAudioPlayer, WithoutASourceItSaysSoAndPlaysNothing) {
  TestWorld t{rr::test::TestWorldOptions{.realAssets = false}};
  t.Create("Ambience")->AddComponent<RandomAudioPlayer>();
  t.Advance(5);
  EXPECT_TRUE(t.log().Contains("Ambience: the random audio player needs an audio source on its object"));
  EXPECT_TRUE(t.SoundsPlayed().empty());
}

}  // namespace
