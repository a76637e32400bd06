// The synthesised clips: one for every sound key of the game's sound table and for each music
// playlist, reachable from data by path in every world (headless included), each exactly its
// length, audible, the same samples every time, and seamless where it loops.
#include "platform/audio/ClipSynth.hpp"
#include "platform/audio/SynthClipLibrary.hpp"
#include "platform/engine/scene/AssetCache.hpp"
#include "platform/engine/audio/AudioClip.hpp"
#include "platform/engine/audio/AudioSource.hpp"
#include "platform/engine/scene/SceneLoader.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace rr::test {
namespace {

TEST(SynthClipsTest, EverySoundKeyAndPlaylistHasAClip) {
  for (const char* key : {"ui click2", "back btn", "engine idle", "click", "truck accelerator sound", "sci-fi loading effect",
                          "truck engine starting", "alert", "alert2", "level fail", "crowd cheering", "level win", "clap",
                          "coin up", "checkpoint", "coin", "explosion", "boost"})
    EXPECT_NE(SynthClipLibrary::Find(key), nullptr) << key;
  for (const char* list : {"gameplay", "menu", "cutscene", "loading"}) EXPECT_FALSE(SynthClipLibrary::Playlist(list).empty()) << list;
  EXPECT_EQ(SynthClipLibrary::Playlist("gameplay").size(), 3u);
}

TEST(SynthClipsTest, DataRefersToThemByPathInAHeadlessWorld) {
  TestWorld t({.realAssets = false});
  auto clip = std::dynamic_pointer_cast<AudioClip>(t.world().Assets().Find("audio/synth/coin up"));
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->Name(), "coin up");
  EXPECT_FLOAT_EQ(clip->length, SynthClipLibrary::Find("coin up")->length);
  ASSERT_TRUE(t.LoadScene(R"({ "objects": [ { "name": "Sfx", "components": [ { "type": "AudioSource",
      "fields": { "clip": { "asset": "audio/synth/alert" }, "loop": true, "playOnEnable": true } } ] } ] })"));
  t.Step();
  EXPECT_EQ(t.SoundsPlayed(), (std::vector<std::string>{"alert"}));
  // A clip added twice keeps the first.
  SynthClipLibrary::AddTo(t.world().Assets());
  EXPECT_EQ(t.world().Assets().Find("audio/synth/coin up"), clip);
}

TEST(SynthClipsTest, TheGamesClipFilesWithoutSoundFilesAreSynthesisedAtTheirLength) {
  // An AudioClip data file with no `file` plays the synthesised clip of its name, so the lengths
  // must agree, or the model would end a sound before (or after) it is heard.
  TestWorld t;
  int checked = 0;
  for (const auto& f : std::filesystem::recursive_directory_iterator(t.world().AssetsDir())) {
    if (f.path().extension() != ".json") continue;
    std::string rel = std::filesystem::relative(f.path(), t.world().AssetsDir()).string();
    std::ifstream in(f.path());
    std::string text((std::istreambuf_iterator<char>(in)), {});
    if (text.find("\"AudioClip\"") == std::string::npos) continue;
    std::vector<std::string> errors;
    auto clip = std::dynamic_pointer_cast<AudioClip>(SceneLoader::ReadDataAsset(rel, t.world().Assets(), errors));
    ASSERT_NE(clip, nullptr) << rel;
    if (!clip->file.empty()) continue;
    const SynthClipInfo* info = SynthClipLibrary::Find(clip->Name());
    ASSERT_NE(info, nullptr) << rel << " names no synthesised clip (\"" << clip->Name() << "\")";
    EXPECT_NEAR(clip->length, info->length, 1e-3f) << rel;
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

TEST(SynthClipsTest, EachClipIsItsLengthAudibleAndEndsCleanly) {
  const int rate = 11025;  // the shapes are the same at any rate; this keeps the test quick
  for (const SynthClipInfo& info : SynthClipLibrary::All()) {
    auto pcm = ClipSynth::Make(info.name, rate);
    ASSERT_NE(pcm, nullptr) << info.name;
    const auto& s = pcm->samples;
    EXPECT_EQ(s.size(), size_t(std::lround(double(info.length) * rate))) << info.name;
    int peak = 0;
    for (int16_t v : s) peak = std::max(peak, std::abs(int(v)));
    EXPECT_GT(peak, 32767 / 4) << info.name << " is too quiet";
    EXPECT_EQ(pcm->loops, info.loops) << info.name;
    if (info.loops) {
      // The jump from the last sample to the first is no bigger than the clip's usual steps.
      double steps = 0;
      for (size_t i = 1; i < s.size(); ++i) steps += std::abs(int(s[i]) - int(s[i - 1]));
      double usual = steps / double(s.size() - 1);
      EXPECT_LT(std::abs(int(s.front()) - int(s.back())), usual * 8 + 200) << info.name << " clicks at its loop point";
    } else {
      EXPECT_LT(std::abs(int(s.back())), 200) << info.name << " stops on a click";
    }
  }
}

TEST(SynthClipsTest, TheSameNameGivesTheSameSamplesAndMusicClosesOnTheBar) {
  auto a = ClipSynth::Make("coin up", 44100), b = ClipSynth::Make("coin up", 44100);
  EXPECT_EQ(a->samples, b->samples);
  EXPECT_EQ(ClipSynth::Make("no such clip"), nullptr);
  for (const SynthClipInfo& info : SynthClipLibrary::All()) {
    const MusicStyle* style = ClipSynth::StyleOf(info.name);
    EXPECT_EQ(style != nullptr, !info.playlist.empty()) << info.name;
    if (style) {
      EXPECT_NEAR(info.length, float(style->bars) * 4 * 60 / style->bpm, 1e-4f) << info.name;
    }
  }
}

}  // namespace
}  // namespace rr::test
