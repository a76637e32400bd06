// The settings panel: frame rate, quality, vibration and display act at once and are saved as
// positions; the sliders drive the audio facade and show rounded percentages; a reopened panel
// shows every saved choice, the nearest entry for a value outside them; the saved choices are
// applied at start-up; without a facade the volume operations do nothing.
#include "audio/AudioManager.hpp"
#include "core/SavedProgress.hpp"
#include "menus/Settings.hpp"
#include "platform/engine/audio/AudioSystem.hpp"
#include "platform/services/Application.hpp"
#include "platform/services/Vibration.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using rr::test::TestWorld;

// Builds the JSON of one Dropdown object whose id and name are both `name`. Dropdown("fps", 3) has
// the entries "E0", "E1" and "E2"; the number of entries sets the nearest position a saved value
// can fall back to.
std::string Dropdown(const std::string& name, int entries) {
  std::string options;
  for (int i = 0; i < entries; ++i)
    options += (i ? "," : "") + std::string(R"({ "text": "E)") + std::to_string(i) + "\" }";
  return R"({ "id": ")" + name + R"(", "name": ")" + name + R"(", "components": [ { "type": "Dropdown", "fields": {
      "options": [ )" +
         options + " ] } } ] }";
}

// The sliders call back into the Settings component through their onChange lists, so setting a
// slider in a test takes the same path as a player's drag.
class SettingsTest : public ::testing::Test {
 protected:
  // The panel (switched off until Open) and, unless `withAudio` is false, the audio facade.
  void Load(bool withAudio = true) {
    // The facade's object ends in a comma because it stands before the panel in the object list;
    // without it the list simply starts with the panel.
    std::string audio = withAudio ? R"({ "name": "Audio", "components": [ { "type": "AudioManager", "fields": {
        "audioMixer": { "asset": "audio/GameMixer.json" } } } ] },)"
                                  : "";
    std::vector<std::string> errors;
    ASSERT_TRUE(t.LoadScene(R"({ "objects": [ )" + audio + R"(
        { "id": "panel", "name": "Panel", "active": false, "components": [ { "type": "Settings", "fields": {
            "masterSlider": { "ref": "master" }, "masterSliderProgress": { "ref": "masterPct" },
            "musicSlider": { "ref": "music" }, "musicSliderProgress": { "ref": "musicPct" },
            "sfxSlider": { "ref": "sfx" }, "sfxSliderProgress": { "ref": "sfxPct" },
            "vehicleControllerType": { "ref": "control" }, "renderQualityType": { "ref": "quality" },
            "vibrationType": { "ref": "vibration" }, "frameRateType": { "ref": "fps" },
            "displayType": { "ref": "display" }, "sliderTick": { "ref": "tick" } } } ],
          "children": [
            { "id": "master", "name": "Master", "components": [ { "type": "Slider", "fields": { "onChange": [
                { "target": "panel", "type": "Settings", "call": "UpdateMasterVolume" } ] } } ] },
            { "id": "music", "name": "Music", "components": [ { "type": "Slider", "fields": { "onChange": [
                { "target": "panel", "type": "Settings", "call": "UpdateMusicVolume" } ] } } ] },
            { "id": "sfx", "name": "Sfx", "components": [ { "type": "Slider", "fields": { "onChange": [
                { "target": "panel", "type": "Settings", "call": "UpdateSFXVolume" } ] } } ] },
            { "id": "masterPct", "name": "MasterPct", "components": [ { "type": "Text" } ] },
            { "id": "musicPct", "name": "MusicPct", "components": [ { "type": "Text" } ] },
            { "id": "sfxPct", "name": "SfxPct", "components": [ { "type": "Text" } ] },
            { "id": "tick", "name": "Tick", "components": [ { "type": "AudioSource", "fields": {
                "clip": { "asset": "audio/sfx/click.json" }, "ignorePause": true } } ] },
            )" + Dropdown("control", 2) +
                                "," + Dropdown("quality", 3) + "," + Dropdown("vibration", 3) + "," +
                                Dropdown("fps", 3) + "," + Dropdown("display", 2) + " ] } ] }",
                            &errors))
        << (errors.empty() ? "" : errors[0]);
    t.Step(1);
  }
  // Switching the panel on makes it read the saved choices again, so values to be shown must be
  // stored before this call.
  Settings& Open() {
    t.Find("Panel")->SetActive(true);
    return *t.Find("Panel")->GetComponent<Settings>();
  }
  int Shown(const char* dropdown) {
    return t.Find(std::string("Panel/") + dropdown)->GetComponent<rr::Dropdown>()->value;
  }
  rr::Slider& SliderOf(const char* name) { return *t.Find(std::string("Panel/") + name)->GetComponent<rr::Slider>(); }
  rr::Application& App() { return rr::Application::Of(t.world()); }
  // Counts every tick since the world was made; it is never reset, so later checks compare against
  // the running total.
  int Ticks() {
    int n = 0;
    for (const auto& s : t.SoundsPlayed()) n += s == "click" ? 1 : 0;
    return n;
  }

  TestWorld t;
};

TEST_F(SettingsTest, FrameRateEntriesSetThePacerTargetAndSaveThePosition) {
  Load();
  Settings& s = Open();
  struct Case {
    int entry, fps;
  };
  // Entry 5 is past the list: it runs at the highest rate, 120, but the position is saved as
  // given, unlike the render quality, which is saved after clamping.
  for (Case c : {Case{0, 30}, Case{1, 60}, Case{2, 120}, Case{5, 120}}) {
    s.Dropdown_ChangeFPS(c.entry);
    EXPECT_EQ(App().TargetFrameRate(), c.fps) << c.entry;
    EXPECT_EQ(SavedProgress::GetInt("fps", -1), c.entry);
  }
}

TEST_F(SettingsTest, QualityIsClampedIntoLowToHigh) {
  Load();
  Settings& s = Open();
  struct Case {
    int entry, level;
  };
  // 7 becomes 2 and -3 becomes 0, and the clamped level is also what gets saved.
  for (Case c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{7, 2}, Case{-3, 0}}) {
    s.Dropdown_ChangeRenderQuality(c.entry);
    EXPECT_EQ(App().QualityLevel(), c.level) << c.entry;
    EXPECT_EQ(SavedProgress::GetInt("RenderQuality", -1), c.level);
  }
}

TEST_F(SettingsTest, VibrationEntriesWriteTheHudValueAndOffSwitchesTheDeviceOff) {
  Load();
  Settings& s = Open();
  struct Case {
    int entry, hud;
    bool on;
  };
  // Entry 2 is off, so the position and the value written for the HUD run in opposite directions:
  // 2 writes 0, while 0 and 1 both write 1. Off comes first, so the next row shows the device
  // being switched on again.
  for (Case c : {Case{2, 0, false}, Case{0, 1, true}, Case{1, 1, true}}) {
    s.Dropdown_ChangeVibration(c.entry);
    EXPECT_EQ(SavedProgress::GetInt("Vibration", -1), c.entry);
    EXPECT_EQ(SavedProgress::GetInt("VibrationValue", -1), c.hud) << c.entry;
    EXPECT_EQ(rr::Vibration::Enabled(), c.on) << c.entry;
  }
}

TEST_F(SettingsTest, SlidersShowRoundedPercentagesAndDriveTheFacade) {
  Load();
  Open();
  AudioManager& am = *AudioManager::instance;
  // SetValue runs the slider's onChange, so the label, the saved value and the facade all change
  // from this one call.
  SliderOf("Music").SetValue(0.55f);
  EXPECT_EQ(t.LabelText("Panel/MusicPct"), "55%");
  EXPECT_FLOAT_EQ(SavedProgress::GetFloat("musicVolume", -1), 0.55f);
  EXPECT_FLOAT_EQ(am.musicVolume, 0.55f);
  // 12.5 percent is an exact tie, since 0.125 has an exact binary form; rounding half to even
  // would give 12.
  SliderOf("Sfx").SetValue(0.125f);  // half away from zero
  EXPECT_EQ(t.LabelText("Panel/SfxPct"), "13%");
  SliderOf("Master").SetValue(0);
  EXPECT_EQ(t.LabelText("Panel/MasterPct"), "0%");
  float db = 0;
  ASSERT_TRUE(am.audioMixer->GetFloat("masterVolume", db));
  // A slider at zero has no finite decibel value, so the mixer gets a floor of -80.
  EXPECT_EQ(db, -80);
}

TEST_F(SettingsTest, MasterAndEffectsTickAtMostEveryFifteenHundredthsEvenWhileAudioIsPaused) {
  Load();
  Open();
  // The tick's source has ignorePause set, so the pause must neither stop it nor change the count.
  rr::AudioSystem::SetPaused(true);
  // A drag: a new value every frame (20 ms) for 0.5 s: ticks at 0, 0.16, 0.32 and 0.48 s.
  for (int i = 0; i < 25; ++i) {
    // The two sliders take turns and share one limit. Seven frames are 0.14 s, still too soon, so
    // ticks fall on frames 0, 8, 16 and 24; a limit for each slider would give more than four.
    SliderOf(i % 2 ? "Master" : "Sfx").SetValue(0.02f * float(i));
    t.Step(1);
  }
  EXPECT_EQ(Ticks(), 4);
  // The music slider does not tick; the tick plays through the pause.
  t.Advance(1);
  // A full second has passed, so the limit cannot be the reason for this slider's silence.
  SliderOf("Music").SetValue(0.3f);
  EXPECT_EQ(Ticks(), 4);
  SliderOf("Master").SetValue(0.4f);
  t.Step(2);
  // Playback has moved on although the audio system is still paused.
  EXPECT_GT(t.Find("Panel/Tick")->GetComponent<rr::AudioSource>()->PlaybackTime(), 0);
}

TEST_F(SettingsTest, WithoutTheFacadeTheVolumeOperationsDoNothing) {
  Load(false);
  Settings& s = Open();
  SliderOf("Music").SetValue(0.55f);
  // Called directly as well, so the check does not rest on the sliders' events alone.
  s.UpdateMasterVolume();
  s.UpdateSFXVolume();
  EXPECT_FALSE(SavedProgress::HasKey("musicVolume"));
  EXPECT_EQ(t.LabelText("Panel/MusicPct"), "");
}

TEST_F(SettingsTest, AReopenedPanelShowsEverySavedChoiceOrTheNearestEntry) {
  Load();
  struct Case {
    int saved, shown;
  };
  // The lists have two or three entries, so 99 lands on position 1 or 2, whichever is last, and -1
  // lands on 0.
  for (Case c : {Case{1, 1}, Case{0, 0}, Case{99, 1}, Case{-1, 0}}) {
    SavedProgress::SetInt("VehicleController", c.saved);
    SavedProgress::SetInt("fps", c.saved);
    SavedProgress::SetInt("RenderQuality", c.saved);
    SavedProgress::SetInt("Vibration", c.saved);
    SavedProgress::SetInt("Fullscreen", c.saved);
    Open();
    EXPECT_EQ(Shown("control"), c.shown) << c.saved;
    EXPECT_EQ(Shown("display"), c.shown) << c.saved;
    const int three = c.saved == 99 ? 2 : c.shown;
    EXPECT_EQ(Shown("fps"), three) << c.saved;
    EXPECT_EQ(Shown("quality"), three) << c.saved;
    EXPECT_EQ(Shown("vibration"), three) << c.saved;
    // Closed again so that the next Open is a real activation and reads the new values.
    t.Find("Panel")->SetActive(false);
  }
  // The sliders show the facade's volumes.
  AudioManager::instance->musicVolume = 0.25f;
  Open();
  // The volume was changed on the facade itself, so the slider can only have got it by reading the
  // facade on opening.
  EXPECT_FLOAT_EQ(SliderOf("Music").value, 0.25f);
  EXPECT_EQ(t.LabelText("Panel/MusicPct"), "25%");
  // Counts all the openings above: putting saved values into the controls must not sound like a
  // player's change.
  EXPECT_EQ(Ticks(), 0);  // restoring is silent
}

TEST_F(SettingsTest, SavedChoicesApplyAtStartUpUnlessTheCommandLineSetThem) {
  Load();
  SavedProgress::SetInt("fps", 0);
  SavedProgress::SetInt("RenderQuality", 0);
  SavedProgress::SetInt("Fullscreen", 1);
  SavedProgress::SetInt("Vibration", 2);
  // With both flags false the saved frame rate and display are left alone, while quality and
  // vibration are applied regardless.
  Settings::ApplySavedSettings(false, false);
  EXPECT_EQ(App().TargetFrameRate(), 0);
  EXPECT_FALSE(App().Fullscreen());
  EXPECT_EQ(App().QualityLevel(), 0);
  EXPECT_FALSE(rr::Vibration::Enabled());
  Settings::ApplySavedSettings(true, true);
  // The saved position 0 stands for 30 frames per second, as in the dropdown, whereas the target
  // of 0 above was the untouched value.
  EXPECT_EQ(App().TargetFrameRate(), 30);
  EXPECT_TRUE(App().Fullscreen());
  // The player's own switch (F11) is saved, and an open panel follows it.
  Open();
  // Reports a switch made outside the panel; it has to reach both the saved value and the dropdown
  // that is already open.
  App().NoteFullscreen(false);
  EXPECT_EQ(SavedProgress::GetInt("Fullscreen", -1), 0);
  EXPECT_EQ(Shown("display"), 0);
  // The vibration switch is static and outlives this world, so it is turned on again for later
  // tests.
  rr::Vibration::SetEnabled(true);
}

// The ghost of the best run shows until the player switches it off, and the switch shows what
// was saved.
TEST(SettingsGhostTest, TheGhostSwitchIsOnUntilTurnedOff) {
  TestWorld t;
  ASSERT_TRUE(t.LoadScene(R"({ "objects": [ { "id": "panel", "name": "Panel", "active": false,
      "components": [ { "type": "Settings", "fields": { "ghostType": { "ref": "ghost" } } } ],
      "children": [ )" + Dropdown("ghost", 2) + " ] } ] }"));
  t.Step(1);
  rr::SceneObject* panel = t.Find("Panel");
  rr::Dropdown* shown = t.Find("Panel/ghost")->GetComponent<rr::Dropdown>();
  // Starts from the wrong entry, so the 0 expected below has to come from the panel opening and
  // not from the dropdown's default.
  shown->SetValueQuietly(1);
  panel->SetActive(true);
  EXPECT_EQ(shown->value, 0) << "on while never set";
  Settings* settings = panel->GetComponent<Settings>();
  for (int entry : {1, 0, 1}) {
    settings->Dropdown_ChangeGhost(entry);
    // The entry and the saved value are opposites: entry 0 is on and saves 1, entry 1 is off and
    // saves 0.
    EXPECT_EQ(SavedProgress::GetInt("showGhost", -1), entry == 1 ? 0 : 1);
    panel->SetActive(false);
    // Moves the dropdown to the other entry while the panel is closed, without running its change
    // event, so only the saved value can bring it back.
    shown->SetValueQuietly(1 - entry);
    panel->SetActive(true);
    EXPECT_EQ(shown->value, entry);
  }
}

}  // namespace
