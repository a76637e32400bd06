// The level selection of the menu scene: one button per level of the current mode. Each time
// the panel is switched on it redraws the buttons from the mode's saved progress (the levels
// open beyond the first): open levels are clickable and show their selected layer, the newest
// open level also its completed layer, its shine and its animation, the rest show their lock;
// the button after the saved "Level" counter shows the next-level marker. Each button also
// shows its level's best time and the medal that time earns by the medal table (both hidden
// while the level has no best). A button's layers
// are its children by position: 1 lock, 2 completed, 3 selected, 4 next-level marker.
//
// The time attack switch writes "challengeSelected" = "time attack" (switched off, the key is
// removed: the normal run); its label says which is on, and the buttons show the bests of
// the chosen challenge.
//
// The chosen level number survives scene loads so the gameplay scene can read it; the level
// manager raises it when the player moves on to the next level. The buttons call
// SelectLevelNo with their level number, which loads "game" through the loading panel.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/Ref.hpp"
#include "platform/engine/core/Statics.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/scene/AssetRef.hpp"

#include <string>
#include <vector>

class LevelMedalTable;
class LoadingManager;
namespace rr {
class Animator;
class Button;
class Image;
class SceneObject;
class Text;
class UiShineEffect;
}  // namespace rr

class LevelsUiManager : public rr::Component {
 public:
  std::vector<rr::Ref<rr::Button>> levelsButtonContainer;
  // Per level button, its unlock-by-ad object; hidden at every redraw.
  std::vector<rr::Ref<rr::SceneObject>> ads_Button;
  rr::Ref<LoadingManager> loadingPanel;
  // Per level button, the label of its best time and the image coloured by its medal.
  std::vector<rr::Ref<rr::Text>> bestTimeTexts;
  std::vector<rr::Ref<rr::Image>> medalImages;
  rr::AssetRef<LevelMedalTable> medalTable;
  // The time attack switch's label: "TIME ATTACK: ON" or "TIME ATTACK: OFF".
  rr::Ref<rr::Text> timeAttackText;
  // The level chosen last (counted from 1); 0 when the program starts.
  static inline rr::Resettable<int> levelNo{0};
  // The number of level buttons, as of the last time the panel was switched on.
  static inline rr::Resettable<int> maxLevelNo{0};
  // Found on the newest open level's button at each redraw.
  rr::Ref<rr::UiShineEffect> shineEffect;
  rr::Ref<rr::Animator> animator;

  void OnStart() override;
  void OnEnable() override;

  // Redraws every button from the saved progress of the saved mode. Progress past the last
  // button (after the last level is completed, or a bad saved value) opens every button;
  // progress below zero opens the first only.
  void CheckForAvailableLevelsForCurrentMode();
  // The layers of the button at `_index` (nothing when there is no such button or child).
  // The lock layer also makes the button clickable exactly when it is off.
  void LevelLockLayer(int _index, bool condition);
  void LevelCompletedLayer(int _index, bool condition);
  void LevelSelectedLayer(int _index, bool condition);
  // The best time and medal of the button at `_index` (level `_index` + 1 of the saved mode).
  void ShowBestTime(int _index);
  // Switches the time attack challenge on or off and redraws the buttons.
  void ToggleTimeAttack();
  static bool TimeAttackOn();

  // Shows the loading panel and this panel, takes the level number, reports the selection
  // ("Select Level" and the number) and loads "game" through the loading panel. While a scene
  // is already loading (a second tap) it does nothing.
  void SelectLevelNo(int _int);

  // The saved progress key of the saved mode: "stunts_LevelNo", "open world_LevelNo".
  static std::string ProgressKey();

  static void Reflect(rr::TypeBuilder<LevelsUiManager>& t);

 private:
  rr::Button* ButtonAt(int index) const;
  void ShowChild(int index, size_t child, bool show);
};
