// The component every menu panel carries. It animates nothing: panels are shown and hidden by
// switching their objects. ClosePanel, the call that menus, the dialog and the pop-up make on
// a panel they leave, hides the panel's object, so a panel left behind never stays on screen
// under the next one; ShowPanel shows it (a button can open a panel that no menu operation
// opens, such as the profile over the main menu).
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

class PanelManager : public rr::Component {
 public:
  void ShowPanel();
  void ClosePanel();

  static void Reflect(rr::TypeBuilder<PanelManager>& t);

 private:
  void OnOuterAnimationFinishes();
};
