// The three-button confirmation dialog. Callers set the title, the body and the buttons they
// need, then ShowDialog; setting a button replaces every earlier listener of its click, so the
// dialog can be reused for different questions.
#pragma once

#include "menus/DialogButton.hpp"
#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/scene/Template.hpp"
#include "platform/engine/ui/Text.hpp"

#include <functional>
#include <string>

class DialogBoxManager : public rr::Component {
 public:
  rr::Ref<rr::SceneObject> dialogBox;
  rr::Ref<rr::Text> titleText;
  rr::Ref<rr::Text> bodyText;
  rr::Ref<rr::SceneObject> buttonContainer;
  rr::Template buttonPrefab;
  DialogButton GreenButton;
  DialogButton RedButton;
  DialogButton BlueButton;

  void SetDialogueTitle(std::string title);
  void SetBodyText(std::string body);
  void SetGreenButton(std::string body, std::function<void()> action);
  void SetRedButton(std::string body, std::function<void()> action);
  void SetBlueButton(std::string body, std::function<void()> action);
  void ShowDialog();
  void CloseDialog();

  static void Reflect(rr::TypeBuilder<DialogBoxManager>& t);

 private:
  static void SetButton(DialogButton& button, std::string body, std::function<void()> action);
};
