// Sound effects by key: one player per key made one second after start (the first entry of a
// key wins), one voice per key, keys overlapping each other, and the log lines of a missing
// key or clip. The game's own sound table holds every key the game plays or stops.
#include "audio/AudiosDataScriptable.hpp"
#include "audio/SFXManager.hpp"
#include "platform/audio/SynthClipLibrary.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/scene/AssetCache.hpp"
#include "platform/engine/scene/SceneLoader.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

using rr::test::TestWorld;

class SFXManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* c : {"alert", "level fail", "coin up", "coin up 2"})
      t.WriteAsset(std::string("audio/") + c + ".json", R"({ "type": "AudioClip", "fields": { "length": 2 } })");
    t.WriteAsset("audio/mixer.json", R"({ "type": "AudioMixer", "fields": { "groups": [ { "name": "SFX" } ] } })");
    t.WriteAsset("data/sounds.json", R"({ "type": "AudiosDataScriptable", "fields": {
        "soundAudioMixerGroup": { "mixer": { "asset": "audio/mixer.json" }, "group": "SFX" },
        "audioData": [
          { "soundName": "alert", "soundClip": { "asset": "audio/alert.json" }, "loop": true, "soundPitch": 1.5 },
          { "soundName": "coin up", "soundClip": { "asset": "audio/coin up.json" }, "volume": 0.4 },
          { "soundName": "level fail", "soundClip": { "asset": "audio/level fail.json" },
            "is_3DAudioSource": true, "pos": [5, 1, -2], "dopplerEffect": 0.5, "playOnAwake": true },
          { "soundName": "coin up", "soundClip": { "asset": "audio/coin up 2.json" } },
          { "soundName": "a/b", "soundClip": null } ] } })");
    std::vector<std::string> errors;
    ASSERT_TRUE(t.LoadScene(R"({ "objects": [ { "name": "Audio", "components": [ { "type": "SFXManager",
        "fields": { "sfxAudioData": { "asset": "data/sounds.json" } } } ] } ] })",
                            &errors))
        << (errors.empty() ? "" : errors[0]);
    sfx = t.Find("Audio")->GetComponent<SFXManager>();
  }
  rr::AudioSource* Player(const char* key) {
    rr::SceneObject* o = t.Find(std::string("AudioSourcesParent/") + key);
    return o ? o->GetComponent<rr::AudioSource>() : nullptr;
  }

  TestWorld t{rr::test::TestWorldOptions{.realAssets = false}};
  SFXManager* sfx = nullptr;
};

TEST_F(SFXManagerTest, PlayersAreMadeOneSecondAfterStartOnePerKeyInTableOrder) {
  t.Advance(0.9);
  sfx->PlaySFX("coin up");  // too early: no players yet
  EXPECT_EQ(t.log().Count("SFX not found: coin up"), 1);
  EXPECT_EQ(t.world().Find("AudioSourcesParent"), nullptr);
  t.Advance(0.2);

  rr::SceneObject* parent = t.world().Find("AudioSourcesParent");
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(parent->Parent(), nullptr);  // its own root, not under the manager
  std::vector<std::string> names;
  for (const auto& s : sfx->sfx_AudioSources) names.push_back(s->Owner().Name());
  EXPECT_EQ(names, (std::vector<std::string>{"alert", "coin up", "level fail", "a/b"}));
  EXPECT_EQ(parent->transform.ChildCount(), 4u);

  rr::AudioSource* alert = sfx->sfx_AudioSources[0].Get();
  EXPECT_TRUE(alert->loop);
  EXPECT_FLOAT_EQ(alert->pitch, 1.5f);
  EXPECT_FLOAT_EQ(alert->volume, 1);  // volume 0 in the table: full volume
  EXPECT_FLOAT_EQ(alert->dopplerLevel, 0);
  EXPECT_EQ(alert->output.group, "SFX");
  EXPECT_EQ(alert->spatialBlend, 0);
  rr::AudioSource* coin = sfx->sfx_AudioSources[1].Get();
  EXPECT_EQ(coin->ClipName(), "coin up");  // the first entry of the key
  EXPECT_FLOAT_EQ(coin->volume, 0.4f);
  rr::AudioSource* fail = sfx->sfx_AudioSources[2].Get();
  EXPECT_EQ(fail->spatialBlend, 1);
  EXPECT_EQ(fail->minDistance, 10);
  EXPECT_EQ(fail->maxDistance, 110);
  EXPECT_FLOAT_EQ(fail->dopplerLevel, 0.5f);
  EXPECT_TRUE(fail->playOnEnable);
  EXPECT_FALSE(fail->IsPlaying());  // play on awake is a setting; nothing plays by itself
  rr::Vec3 p = fail->Owner().transform.Position();
  EXPECT_EQ((std::vector<float>{p.x, p.y, p.z}), (std::vector<float>{5, 1, -2}));
  EXPECT_TRUE(t.SoundsPlayed().empty());
}

TEST_F(SFXManagerTest, OneKeyHasOneVoiceWhileDifferentKeysOverlap) {
  t.Advance(1.1);
  sfx->PlaySFX("coin up");
  t.Step(5);
  sfx->PlaySFX("coin up");  // restarts instead of layering
  EXPECT_NEAR(Player("coin up")->PlaybackTime(), 0, 1e-6);
  sfx->PlaySFX("alert");
  sfx->PlaySFX("level fail");
  EXPECT_TRUE(Player("alert")->IsPlaying());
  EXPECT_TRUE(Player("level fail")->IsPlaying());
  EXPECT_TRUE(Player("coin up")->IsPlaying());
  std::vector<std::string> events;
  for (const rr::SoundRecord& r : t.SoundRecords()) events.push_back(std::to_string(int(r.event)) + " " + r.clip);
  EXPECT_EQ(events, (std::vector<std::string>{"0 coin up", "1 coin up", "0 alert", "0 level fail"}));
  EXPECT_EQ(t.log().Count("Playing SFX: coin up"), 2);
  EXPECT_EQ(t.log().Count("Playing SFX: level fail"), 1);

  sfx->StopSFX("alert");
  EXPECT_FALSE(Player("alert")->IsPlaying());
  EXPECT_TRUE(Player("level fail")->IsPlaying());
  sfx->StopSFX("alert");    // not playing: nothing
  sfx->StopSFX("no such");  // absent: nothing
  EXPECT_EQ(t.SoundRecords().size(), 5u);
}

TEST_F(SFXManagerTest, AMissingKeyOrClipIsLoggedAndAnInactiveManagerIsSilent) {
  t.Advance(1.1);
  sfx->PlaySFX("engine roar");
  EXPECT_TRUE(t.log().Contains("SFX not found: engine roar"));
  sfx->PlaySFX("a/b");
  EXPECT_TRUE(t.log().Contains("No audio clip assigned to: a/b"));
  EXPECT_TRUE(t.SoundsPlayed().empty());

  // A disabled manager, and a manager whose object is off, neither play nor look the key up: the
  // player of "coin up" stays silent and not even a missing key is logged.
  t.log().Clear();
  ASSERT_NE(Player("coin up"), nullptr);
  sfx->SetEnabled(false);
  sfx->PlaySFX("coin up");
  sfx->PlaySFX("engine roar");
  EXPECT_FALSE(Player("coin up")->IsPlaying());
  sfx->SetEnabled(true);
  sfx->Owner().SetActive(false);
  sfx->PlaySFX("coin up");
  sfx->PlaySFX("engine roar");
  EXPECT_FALSE(Player("coin up")->IsPlaying());
  EXPECT_TRUE(t.SoundRecords().empty());
  EXPECT_EQ(t.log().Count("Playing SFX: coin up"), 0);
  EXPECT_EQ(t.log().Count("SFX not found: engine roar"), 0);
  // Switched back on, the same call plays: the silence came from the manager's state.
  sfx->Owner().SetActive(true);
  sfx->PlaySFX("coin up");
  EXPECT_TRUE(Player("coin up")->IsPlaying());
  EXPECT_EQ(t.SoundsPlayed(), (std::vector<std::string>{"coin up"}));
  EXPECT_EQ(t.log().Count("Playing SFX: coin up"), 1);
}

// Every key the game's code plays or stops, and every key the game's data names for a truck's
// boost or a prop's destruction.
TEST(SoundTable, TheGamesTableHasEveryKeyTheGameUses) {
  TestWorld t;
  std::vector<std::string> errors;
  auto asset = rr::SceneLoader::ReadDataAsset("data/sounds.json", t.world().Assets(), errors);
  ASSERT_TRUE(errors.empty()) << errors[0];
  auto* table = dynamic_cast<AudiosDataScriptable*>(asset.get());
  ASSERT_NE(table, nullptr);
  EXPECT_TRUE(table->soundAudioMixerGroup.IsSet());
  std::set<std::string> keys;
  for (const AudioFileData& e : table->audioData) {
    EXPECT_TRUE(e.soundClip) << e.soundName;
    keys.insert(e.soundName);
  }

  std::set<std::string> used = {"ui click2",
                                "back btn",
                                "engine idle",
                                "click",
                                "truck accelerator sound",
                                "sci-fi loading effect",
                                "truck engine starting",
                                "alert",
                                "alert2",
                                "level fail",
                                "crowd cheering",
                                "level win",
                                "clap",
                                "coin up",
                                "checkpoint",
                                "coin"};
  std::function<void(const nlohmann::json&)> collect = [&](const nlohmann::json& j) {
    if (j.is_object()) {
      for (const auto& [k, v] : j.items()) {
        if ((k == "SoundKey" || k == "destructionSoundKey") && v.is_array())
          for (const auto& key : v)
            if (key.is_string() && !key.get<std::string>().empty()) used.insert(key.get<std::string>());
        collect(v);
      }
    } else if (j.is_array()) {
      for (const auto& v : j) collect(v);
    }
  };
  for (const auto& f : std::filesystem::recursive_directory_iterator(t.world().AssetsDir()))
    if (f.path().extension() == ".json") collect(nlohmann::json::parse(std::ifstream(f.path()), nullptr, false));

  for (const std::string& key : used) EXPECT_TRUE(keys.count(key)) << "no entry for \"" << key << "\"";
}

// A clip with no sound file is heard only when the synthesised sounds have one of its name; its
// length is the loop's or the effect's own, so a track's advance comes when its sound ends.
TEST(SoundTable, EveryClipOfTheTablesIsASynthesisedSoundOfItsLength) {
  TestWorld t;
  const rr::SynthClipLibrary* library = rr::SynthClipLibrary::Of(t.world());
  ASSERT_NE(library, nullptr);
  for (const char* path : {"data/sounds.json", "data/music_loading.json", "data/music_main_menu.json",
                           "data/music_gameplay.json", "data/music_cutscene.json"}) {
    std::vector<std::string> errors;
    auto asset = rr::SceneLoader::ReadDataAsset(path, t.world().Assets(), errors);
    ASSERT_TRUE(errors.empty()) << errors[0];
    auto* table = dynamic_cast<AudiosDataScriptable*>(asset.get());
    ASSERT_NE(table, nullptr) << path;
    for (const AudioFileData& e : table->audioData) {
      ASSERT_TRUE(e.soundClip) << path << " " << e.soundName;
      const rr::SynthClipInfo* synth = library->Find(e.soundClip->Name());
      ASSERT_NE(synth, nullptr) << path << ": no sound is made for " << e.soundClip->Name();
      EXPECT_NEAR(e.soundClip->length, synth->length, 1e-3) << e.soundClip->Name();
    }
  }
}

}  // namespace
