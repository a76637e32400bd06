/*
 * Runs one message display at a time as a routine: ShowInstructions replaces the running one,
 * Display times the effect, the hold and the closing, and EndDisplay resets the label and the
 * flag. OnDisable takes the same EndDisplay path when the object goes off mid-display.
 */
#include "menus/InstructionsPopupManager.hpp"

#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/SceneObject.hpp"

void InstructionsPopupManager::OnStart() { ClearLabel(); }

void InstructionsPopupManager::OnDisable() {
  if (showing_) EndDisplay();
}

void InstructionsPopupManager::EndDisplay() {
  // The flag drops first, so a disable caused by the steps below, or by Display switching the
  // owner off, does not run this a second time.
  showing_ = false;
  ClearLabel();
  if (text) text->Owner().SetActive(false);
}

rr::Text* InstructionsPopupManager::Label() const {
  if (!text) return nullptr;
  if (text->displayText) return text->displayText.Get();
  return text->Owner().GetComponent<rr::Text>();  // its effect not created yet (object still off)
}

void InstructionsPopupManager::ClearLabel() {
  if (rr::Text* label = Label()) label->text.clear();
}

void InstructionsPopupManager::ShowInstructions(std::string _string) {
  ClearLabel();
  if (display_) StopRoutine(display_);
  display_ = StartRoutine(Display(std::move(_string)));
}

float InstructionsPopupManager::GetInstructionTime() { return text ? text->GetEffectTime() : 0.0f; }

rr::Routine InstructionsPopupManager::Display(std::string message) {
  showing_ = true;
  if (text) {
    text->Owner().SetActive(true);
    text->StartEffect(message);
    co_await rr::Wait(text ? text->effectTime : 0.0f);
  }
  // The waits add up: with a 2 s effect and an instructionTime of 3, the panel starts to close
  // after 5 s and the display ends 0.8 s later.
  co_await rr::Wait(instructionTime);
  if (panelAnimator) panelAnimator->ClosePanel();
  rr::Log::Info("animating out");
  co_await rr::Wait(0.8);
  EndDisplay();
  Owner().SetActive(false);
}

void InstructionsPopupManager::Reflect(rr::TypeBuilder<InstructionsPopupManager>& t) {
  t.Field("panelAnimator", &InstructionsPopupManager::panelAnimator)
      .Field("text", &InstructionsPopupManager::text)
      .Field("instructionTime", &InstructionsPopupManager::instructionTime)
      .Field("instructionBg", &InstructionsPopupManager::instructionBg)
      .Op("ShowInstructions", &InstructionsPopupManager::ShowInstructions)
      .Op("GetInstructionTime", &InstructionsPopupManager::GetInstructionTime);
}
