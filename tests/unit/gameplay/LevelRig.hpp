// A small gameplay scene built in code for the level tests: a level manager with its HUD,
// objectives panel, clock, alert image, instruction pop-up, fail and complete panels, and a
// reset point. Fields that the level manager reads at scene start are set before Start().
#pragma once

#include "gameplay/LevelManager.hpp"
#include "menus/InstructionsPopupManager.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/scene/SceneManager.hpp"
#include "platform/engine/ui/Image.hpp"
#include "platform/engine/ui/Text.hpp"
#include "presentation/TextEffects.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace rr::test {

class LevelRig {
 public:
  explicit LevelRig(TestWorld& world) : t(world) {
    SceneObject* root = t.Create("Manager");
    lm = root->AddComponent<LevelManager>();
    lm->use_DefaultMode = lm->use_DefaultChallenge = lm->use_DefaultLevel = true;
    lm->currentMode = "stunts";

    hud = t.Create("HUD");
    hud->SetActive(false);
    lm->gameplayPanel = hud;
    lm->coinText = Label("HUD/Coins", hud, "0");

    objectives = t.Create("Objectives");
    objectives->SetActive(false);
    lm->objectivesPanel = objectives;
    lm->objectivesText = objectivesText = objectives->AddComponent<Text>();

    timerObj = t.Create("Timer", hud);
    timerObj->SetActive(false);
    lm->levelTimerGobj = timerObj;
    lm->levelTimerText = timerText = Label("Time", timerObj, "--:--");
    alert = t.Create("Alert", hud);
    alert->SetActive(false);
    lm->alertImage = alertImage = alert->AddComponent<Image>();

    SceneObject* popupObj = t.Create("Popup");
    popup = popupObj->AddComponent<InstructionsPopupManager>();
    SceneObject* popupTextObj = t.Create("Message", popupObj);
    popupText = popupTextObj->AddComponent<Text>();
    popup->text = popupTextObj->AddComponent<TextEffects>();
    popup->instructionTime = 30;
    lm->instructionsPopupManager = popup;

    failPanel = t.Create("Fail");
    failPanel->SetActive(false);
    lm->levelFailPanel = failPanel;
    lm->levelFailRewardText = EffectLabel("Reward", failPanel);
    lm->levelFailBonusRewardText = EffectLabel("Bonus", failPanel);
    lm->levelFailTotalRewardText = EffectLabel("Total", failPanel);

    completePanel = t.Create("Complete");
    completePanel->SetActive(false);
    lm->levelCompletePanel = completePanel;
    SceneObject* counters = t.Create("Counters");
    lm->coinTxt = coinTxt = Label("Coins", counters, "0");
    lm->timeTxt = timeTxt = Label("Time", counters, "0");
    lm->totalTxt = totalTxt = Label("Total", counters, "0");
    buttons = t.Create("Buttons");
    buttons->SetActive(false);
    lm->completePanel_Btn = buttons;

    getPos = t.Create("ResetPoint");
    getPos->transform.SetPosition({5, 1, -3});
    getPos->transform.SetEuler({0, 90, 0});
    lm->getPos = getPos;
  }

  // Runs the scene's first frame (the manager's scene start).
  void Start() { t.Step(1); }

  // A label that is a child of `parent`.
  Text* Label(const std::string& name, SceneObject* parent, const std::string& text) {
    SceneObject* o = t.Create(name.substr(name.rfind('/') + 1), parent);
    Text* label = o->AddComponent<Text>();
    label->text = text;
    return label;
  }

  // A fail-panel label with its text effect (shown at once).
  Text* EffectLabel(const std::string& name, SceneObject* parent) {
    Text* label = Label(name, parent, "");
    label->Owner().AddComponent<TextEffects>();
    return label;
  }

  TestWorld& t;
  LevelManager* lm = nullptr;
  SceneObject* hud = nullptr;
  SceneObject* objectives = nullptr;
  Text* objectivesText = nullptr;
  SceneObject* timerObj = nullptr;
  Text* timerText = nullptr;
  SceneObject* alert = nullptr;
  Image* alertImage = nullptr;
  InstructionsPopupManager* popup = nullptr;
  Text* popupText = nullptr;
  SceneObject* failPanel = nullptr;
  SceneObject* completePanel = nullptr;
  Text* coinTxt = nullptr;
  Text* timeTxt = nullptr;
  Text* totalTxt = nullptr;
  SceneObject* buttons = nullptr;
  SceneObject* getPos = nullptr;
};

// The audio facade of the gameplay scene with the game's sound table and gameplay music, and
// one crowd sound; load it before the rig (it replaces the scene). Its sound players and music
// lists exist one second after it starts, so it runs a little over a second.
inline void AddAudioFacade(TestWorld& t) {
  std::vector<std::string> errors;
  EXPECT_TRUE(t.LoadScene(R"({ "objects": [ { "name": "Audio",
      "components": [ { "type": "AudioManager", "fields": { "sfxManager": { "ref": "sfx" },
          "musicManager": { "ref": "music" }, "crowdSound": [ { "ref": "crowd" } ] } } ],
      "children": [
        { "id": "sfx", "name": "SFX", "components": [ { "type": "SFXManager",
            "fields": { "sfxAudioData": { "asset": "data/sounds.json" } } } ] },
        { "id": "music", "name": "Music", "components": [ { "type": "AudioSource" }, { "type": "MusicManager",
            "fields": { "audioSource": { "ref": "music" }, "playGameSceneMusic": true,
                        "gameplayBGMusicAudioData": { "asset": "data/music_gameplay.json" } } } ] },
        { "id": "crowd", "name": "Crowd", "components": [ { "type": "AudioSource", "fields": {
            "clip": { "asset": "audio/sfx/crowd cheering.json" }, "loop": true, "playOnEnable": true } } ] } ] } ] })",
                          &errors))
      << (errors.empty() ? "" : errors[0]);
  t.Advance(1.1);
}

// The sound records of one source (by its object's path) as "play clip", "stop clip"...
inline std::vector<std::string> SoundEventsOf(TestWorld& t, const std::string& source) {
  static const char* names[] = {"play", "restart", "stop", "end"};
  std::vector<std::string> out;
  for (const SoundRecord& r : t.SoundRecords())
    if (r.source == source) out.push_back(std::string(names[static_cast<int>(r.event)]) + " " + r.clip);
  return out;
}

// Analytics events of the progression service with this name.
inline int CountEvents(TestWorld& t, const std::string& name) {
  int n = 0;
  for (const auto& e : t.AnalyticsEvents())
    if (e.source == "progression" && e.name == name) ++n;
  return n;
}

// Two stand-in scenes, "main" and "game", in the build, and the name of every scene switched to
// noted in `switches`: for tests of how a level is left.
inline void UseMenuAndGameScenes(TestWorld& t, std::vector<std::string>& switches) {
  class SwitchLog : public WorldSystem {
   public:
    explicit SwitchLog(std::vector<std::string>& out) : out_(out) {}
    void AfterSceneChange() override { out_.push_back(World::Current().Scenes().ActiveName()); }

   private:
    std::vector<std::string>& out_;
  };
  t.WriteAsset("scenes/main.json", R"({ "objects": [ { "name": "Menu" } ] })");
  t.WriteAsset("scenes/game.json", R"({ "objects": [ { "name": "Gameplay" } ] })");
  t.world().Scenes().SetBuild({{"main", "scenes/main.json"}, {"game", "scenes/game.json"}});
  t.world().AddSystem(std::make_unique<SwitchLog>(switches));
}

}  // namespace rr::test
