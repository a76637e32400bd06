// The transient message pop-up: types or rolls a message through its text effect, keeps it for
// `instructionTime` after the effect, closes its panel and hides itself. A new message stops
// the display that is running, so only the latest one runs to its end. Closing a panel hides
// it: when the pop-up's panel is the pop-up itself the display ends there, and a pop-up hidden
// mid-display is cleared (message emptied and hidden) so it never comes back with a stale one.
#pragma once

#include "menus/PanelManager.hpp"
#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/time/Routine.hpp"
#include "presentation/TextEffects.hpp"

#include <string>

class InstructionsPopupManager : public rr::Component {
 public:
  rr::Ref<PanelManager> panelAnimator;
  rr::Ref<TextEffects> text;
  float instructionTime = 0;
  rr::Ref<rr::SceneObject> instructionBg;

  void OnStart() override;
  void OnDisable() override;

  // The caller shows the pop-up's object first.
  void ShowInstructions(std::string _string);
  float GetInstructionTime();

  static void Reflect(rr::TypeBuilder<InstructionsPopupManager>& t);

 private:
  rr::Routine Display(std::string message);
  rr::Text* Label() const;
  void ClearLabel();
  void EndDisplay();
  rr::RoutineId display_;
  bool showing_ = false;  // a display started and not yet ended
};
