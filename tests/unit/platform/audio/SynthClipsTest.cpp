// The synthesised clips: read from the game's clip table, one for every sound key of the game's
// sound table and for each music playlist, reachable from data by path in every world (headless
// included), each exactly its length, audible, the same samples every time (and the same as
// before the table was data), and seamless where it loops. A broken table is a data error.
#include "platform/audio/ClipSynth.hpp"
#include "platform/audio/SynthClipLibrary.hpp"
#include "platform/engine/audio/AudioClip.hpp"
#include "platform/engine/audio/AudioSource.hpp"
#include "platform/engine/scene/AssetCache.hpp"
#include "platform/engine/scene/SceneLoader.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace rr::test {
namespace {

const char* kTable = "data/synth_clips.json";

std::string GameTableText() {
  std::ifstream in(std::string(RR_TEST_ASSETS) + "/" + kTable);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The game's table, read once.
const std::vector<SynthClipInfo>& GameClips() {
  static const std::vector<SynthClipInfo> clips = [] {
    std::vector<SynthClipInfo> out;
    std::vector<std::string> errors;
    EXPECT_TRUE(SynthClipLibrary::Parse(GameTableText(), kTable, out, errors)) << (errors.empty() ? "" : errors[0]);
    return out;
  }();
  return clips;
}

const SynthClipInfo* GameClip(std::string_view name) {
  for (const auto& c : GameClips())
    if (c.name == name) return &c;
  return nullptr;
}

TEST(SynthClipsTest, EverySoundKeyAndPlaylistHasAClip) {
  TestWorld t;
  const SynthClipLibrary* lib = SynthClipLibrary::Load(t.world(), kTable);
  ASSERT_NE(lib, nullptr);
  EXPECT_EQ(SynthClipLibrary::Of(t.world()), lib);
  for (const char* key : {"ui click2", "back btn", "engine idle", "click", "truck accelerator sound",
                          "sci-fi loading effect", "truck engine starting", "alert", "alert2", "level fail",
                          "crowd cheering", "level win", "clap", "coin up", "checkpoint", "coin", "explosion", "boost"})
    EXPECT_NE(lib->Find(key), nullptr) << key;
  for (const char* list : {"gameplay", "menu", "cutscene", "loading"})
    EXPECT_FALSE(lib->Playlist(list).empty()) << list;
  EXPECT_EQ(lib->Playlist("gameplay"),
            (std::vector<std::string>{"music gameplay 1", "music gameplay 2", "music gameplay 3"}));
}

TEST(SynthClipsTest, DataRefersToThemByPathInAHeadlessWorld) {
  TestWorld t({.realAssets = false});
  EXPECT_EQ(t.world().Assets().Find("audio/synth/coin up"), nullptr);  // no table read, no clips
  t.WriteAsset(kTable, GameTableText());
  const SynthClipLibrary* lib = SynthClipLibrary::Load(t.world(), kTable);
  ASSERT_NE(lib, nullptr);
  auto clip = std::dynamic_pointer_cast<AudioClip>(t.world().Assets().Find("audio/synth/coin up"));
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->Name(), "coin up");
  EXPECT_FLOAT_EQ(clip->length, lib->Find("coin up")->length);
  ASSERT_TRUE(t.LoadScene(R"({ "objects": [ { "name": "Sfx", "components": [ { "type": "AudioSource",
      "fields": { "clip": { "asset": "audio/synth/alert" }, "loop": true, "playOnEnable": true } } ] } ] })"));
  t.Step();
  EXPECT_EQ(t.SoundsPlayed(), (std::vector<std::string>{"alert"}));
  // A clip added twice keeps the first.
  lib->AddTo(t.world().Assets());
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
    const SynthClipInfo* info = GameClip(clip->Name());
    ASSERT_NE(info, nullptr) << rel << " names no synthesised clip (\"" << clip->Name() << "\")";
    EXPECT_NEAR(clip->length, info->length, 1e-3f) << rel;
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

TEST(SynthClipsTest, EachClipIsItsLengthAudibleAndEndsCleanly) {
  const int rate = 11025;  // the shapes are the same at any rate; this keeps the test quick
  ASSERT_FALSE(GameClips().empty());
  for (const SynthClipInfo& info : GameClips()) {
    auto pcm = ClipSynth::Make(info, rate);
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

TEST(SynthClipsTest, TheSameRecipeGivesTheSameSamplesAndMusicClosesOnTheBar) {
  const SynthClipInfo* coin = GameClip("coin up");
  ASSERT_NE(coin, nullptr);
  auto a = ClipSynth::Make(*coin, 44100), b = ClipSynth::Make(*coin, 44100);
  EXPECT_EQ(a->samples, b->samples);
  SynthClipInfo unknown = *coin;
  unknown.sound.kind = "no such recipe";
  EXPECT_EQ(ClipSynth::Make(unknown), nullptr);
  EXPECT_EQ(ClipSynth::Make(*coin, 0), nullptr);
  for (const SynthClipInfo& info : GameClips()) {
    const std::optional<MusicStyle> style = ClipSynth::StyleOf(info.sound);
    EXPECT_EQ(style.has_value(), !info.playlist.empty()) << info.name;
    if (style) {
      EXPECT_NEAR(info.length, float(style->bars) * 4 * 60 / style->bpm, 1e-4f) << info.name;
    }
  }
}

// Sample counts and checksums (FNV-1a over the 16-bit samples) taken from the clips as they were
// made when the catalogue was code, one clip of each recipe: the table makes the same sounds.
TEST(SynthClipsTest, TheTableMakesTheSameSoundsAsBefore) {
  struct Made {
    const char* name;
    size_t samples;
    uint64_t checksum;
  };
  const Made before[] = {
      {"ui click2", 1985, 0x93dc80dfefbfd361},
      {"back btn", 3528, 0x2789d36261e20373},
      {"coins count", 26460, 0x8f9a7661ce816442},
      {"alert", 22050, 0xa4a8a82126b34ecb},
      {"level win", 57330, 0xbf857e25067a4ca9},
      {"crowd cheering", 121275, 0x40ff9c77a6a42554},
      {"engine idle", 44100, 0x055d07c2cd001610},
      {"truck engine starting", 48510, 0xa56ac5fedf047a30},
      {"truck accelerator sound", 35280, 0xd5ad44310ff82398},
      {"sci-fi loading effect", 35280, 0x0e406ec66b3282ed},
      {"boost", 44100, 0x6dfb05ca2fc45be4},
      {"nos", 22050, 0x427ce4a56c17da25},
      {"ambience birds", 176400, 0x25194b1d83b1b220},
      {"music loading 1", 192436, 0xc81a0fb345ee4ba8},
  };
  for (const Made& m : before) {
    const SynthClipInfo* info = GameClip(m.name);
    ASSERT_NE(info, nullptr) << m.name;
    auto pcm = ClipSynth::Make(*info, 22050);
    ASSERT_NE(pcm, nullptr) << m.name;
    uint64_t h = 1469598103934665603ull;
    for (int16_t s : pcm->samples) {
      h ^= uint16_t(s);
      h *= 1099511628211ull;
    }
    EXPECT_EQ(pcm->samples.size(), m.samples) << m.name;
    EXPECT_EQ(h, m.checksum) << m.name;
  }
}

// Each broken entry is named by its place in the file and what is wrong with it, and a broken
// table yields no clips at all.
TEST(SynthClipsTest, ABrokenTableIsReportedEntryByEntry) {
  const std::string good =
      R"({ "name": "tick", "length": 0.1, "sound": { "kind": "click", "hz": 1000, "decay": 0.01 } })";
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"not json", "t.json: /: not valid JSON"},
      {R"({ "sounds": [] })", "t.json: /clips: expected a list of clips"},
      {R"({ "clips": [ 3 ] })", "t.json: /clips/0: expected a clip { \"name\": ..., \"sound\": ... }"},
      {R"({ "clips": [ { "length": 1, "sound": { "kind": "crash" } } ] })",
       "t.json: /clips/0/name: expected the clip's name"},
      {"{ \"clips\": [ " + good + ", " + good + " ] }", "t.json: /clips/1/name: \"tick\" is in the table twice"},
      {R"({ "clips": [ { "name": "a", "sound": { "kind": "crash" } } ] })",
       "t.json: /clips/0/length: expected a length in seconds from 0.01 to 600"},
      {R"({ "clips": [ { "name": "a", "length": 1e9, "sound": { "kind": "crash" } } ] })",
       "t.json: /clips/0/length: expected a length in seconds from 0.01 to 600"},
      {R"({ "clips": [ { "name": "a", "length": 1, "level": 3, "sound": { "kind": "crash" } } ] })",
       "t.json: /clips/0/level: expected a loudness above 0, at most 1"},
      {R"({ "clips": [ { "name": "a", "length": 1, "loud": 1, "sound": { "kind": "crash" } } ] })",
       "t.json: /clips/0/loud: unknown field"},
      {R"({ "clips": [ { "name": "a", "length": 1 } ] })", "t.json: /clips/0/sound: missing"},
      {R"({ "clips": [ { "name": "a", "length": 1, "sound": { "kind": "kazoo" } } ] })",
       "t.json: /clips/0/sound/kind: no recipe \"kazoo\""},
      {R"({ "clips": [ { "name": "a", "length": 1, "sound": { "kind": "click", "hz": 1000 } } ] })",
       "t.json: /clips/0/sound/decay: missing"},
      {R"({ "clips": [ { "name": "a", "length": 1, "sound": { "kind": "click", "hz": "high", "decay": 0.01 } } ] })",
       "t.json: /clips/0/sound/hz: expected a number from 1 to 20000"},
      // A zero time constant would divide by zero in the envelope.
      {R"({ "clips": [ { "name": "a", "length": 1, "sound": { "kind": "click", "hz": 1000, "decay": 0 } } ] })",
       "t.json: /clips/0/sound/decay: expected a number from 0.0001 to 10"},
      {R"({ "clips": [ { "name": "a", "length": 1, "sound": { "kind": "crash", "seed": 4 } } ] })",
       "t.json: /clips/0/sound/seed: the recipe \"crash\" has no setting \"seed\""},
      {R"({ "clips": [ { "name": "a", "length": 1, "sound": { "kind": "chime", "notes": [ [0, 440], [0.1] ] } } ] })",
       "t.json: /clips/0/sound/notes/1: expected 2 numbers"},
      {R"({ "clips": [ { "name": "a", "length": 1, "sound": { "kind": "beeps", "hz": 880, "starts": [], "beepLength": 0.1 } } ] })",
       "t.json: /clips/0/sound/starts: expected a list of numbers"},
      {R"({ "clips": [ { "name": "a", "length": 1, "sound": { "kind": "explosion", "seed": 1.5 } } ] })",
       "t.json: /clips/0/sound/seed: expected a whole number from 0 to 1000000"},
  };
  for (const auto& c : cases) {
    std::vector<SynthClipInfo> clips = {SynthClipInfo{}};
    std::vector<std::string> errors;
    EXPECT_FALSE(SynthClipLibrary::Parse(c.text, "t.json", clips, errors)) << c.text;
    EXPECT_EQ(clips.size(), 1u) << "a broken table replaced the clips: " << c.text;
    EXPECT_NE(std::find(errors.begin(), errors.end(), c.error), errors.end())
        << c.text << "\nwanted: " << c.error << "\ngot: " << (errors.empty() ? "(nothing)" : errors[0]);
  }
}

// A run of counter ticks whose steps shrink to nothing would never end: it stops there.
TEST(SynthClipsTest, ACounterWhoseTicksStopGrowingEnds) {
  std::vector<SynthClipInfo> clips;
  std::vector<std::string> errors;
  ASSERT_TRUE(
      SynthClipLibrary::Parse(R"({ "clips": [ { "name": "a", "length": 1, "sound": { "kind": "counter", "until": 1,
      "step": 0.05, "quicken": 0.01, "quickenSteps": 12, "hz": 1000, "rise": 0, "dingAt": 0.9, "dingHz": 2000 } } ] })",
                              "t.json", clips, errors));
  auto pcm = ClipSynth::Make(clips[0], 8000);
  ASSERT_NE(pcm, nullptr);
  EXPECT_EQ(pcm->samples.size(), 8000u);
}

TEST(SynthClipsTest, AMissingTableIsADataErrorAndLoadsNothing) {
  TestWorld t({.realAssets = false});
  EXPECT_EQ(SynthClipLibrary::Load(t.world(), kTable), nullptr);
  ASSERT_EQ(t.world().DataErrors().size(), 1u);
  EXPECT_EQ(t.world().DataErrors()[0].rfind("data/synth_clips.json: /: cannot read the table of synthesised clips", 0),
            0u)
      << t.world().DataErrors()[0];
  EXPECT_EQ(SynthClipLibrary::Of(t.world()), nullptr);

  t.world().ClearDataErrors();
  t.WriteAsset(kTable, R"({ "clips": [ { "name": "a", "length": 1, "sound": { "kind": "kazoo" } } ] })");
  EXPECT_EQ(SynthClipLibrary::Load(t.world(), kTable), nullptr);
  EXPECT_EQ(t.world().DataErrors(),
            (std::vector<std::string>{"data/synth_clips.json: /clips/0/sound/kind: no recipe \"kazoo\""}));
  EXPECT_EQ(t.world().Assets().Find("audio/synth/a"), nullptr);
}

}  // namespace
}  // namespace rr::test
