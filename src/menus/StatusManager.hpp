// The coin bar of the menu: shows the balance (the saved "totalCash"), changes it for the
// garage and the daily reward, saving the new balance at once and counting the shown number
// to it a step a frame, and forwards its settings and back buttons to the main menu.
//
// The count moves `changeByValue` coins a frame, and never past the balance, so it lands on
// any change exactly; a change above 600 coins moves in larger steps, so that no count takes
// longer than 60 frames (about a second). Balances saturate at the int32 limits.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/Ref.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

class MenuManager;
namespace rr {
class Text;
}

class StatusManager : public rr::Component {
 public:
  static inline rr::Ref<StatusManager> instance;
  // Found when the bar starts; none outside the menu scene, and then settings and back do nothing.
  rr::Ref<MenuManager> menuManager;
  rr::Ref<rr::Text> coinsText;
  int coinValue = 0;  // the number on show; during a count it lags behind the balance
  int newCash = 0;    // the balance being counted toward
  int changeByValue;  // coins a frame
  bool startCounter = false;

  StatusManager();

  void OnCreate() override;
  void OnEnable() override;
  void OnStart() override;
  void Update() override;
  void OnDestroy() override;

  void ShowCoinValue();
  // The saved balance plus the amount (a negative amount takes coins away), saved at once and
  // counted to on the bar.
  void AddCash(int _int);
  // The saved balance minus the amount, the same way.
  void DetuctCash(int _int);
  void OnSettingsClick();
  void OnBackClick();

  static void Reflect(rr::TypeBuilder<StatusManager>& t);

 private:
  void ChangeBy(int64_t amount);
  int64_t step_ = 0;  // of the running count
};
