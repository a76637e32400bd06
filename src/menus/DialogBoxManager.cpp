/*
 * Fills and shows one reusable dialog. The three colour setters share SetButton, which shows the
 * button, writes its caption and swaps its click action; ShowDialog and CloseDialog then switch
 * the dialog itself. Missing references are skipped, so a dialog may lack a title or a button.
 */
#include "menus/DialogBoxManager.hpp"

#include "menus/PanelManager.hpp"
#include "platform/engine/core/SceneObject.hpp"

void DialogBoxManager::SetDialogueTitle(std::string title) {
  if (titleText) titleText->text = std::move(title);
}

void DialogBoxManager::SetBodyText(std::string body) {
  if (bodyText) bodyText->text = std::move(body);
}

void DialogBoxManager::SetButton(DialogButton& button, std::string body, std::function<void()> action) {
  if (!button.Button) return;
  button.Button->Owner().SetActive(true);
  if (button.ButtonTitle) button.ButtonTitle->text = std::move(body);
  // Must come before the new listener is added, or a click would also run the action of an earlier
  // question.
  button.Button->onClick.RemoveAllListeners();
  // An empty action leaves the button without a listener. A given one stays attached until the
  // button is set again, so whatever it captures has to live that long.
  if (action) button.Button->onClick.AddListener(std::move(action));
}

void DialogBoxManager::SetGreenButton(std::string body, std::function<void()> action) {
  SetButton(GreenButton, std::move(body), std::move(action));
}

void DialogBoxManager::SetRedButton(std::string body, std::function<void()> action) {
  SetButton(RedButton, std::move(body), std::move(action));
}

void DialogBoxManager::SetBlueButton(std::string body, std::function<void()> action) {
  SetButton(BlueButton, std::move(body), std::move(action));
}

void DialogBoxManager::ShowDialog() {
  if (dialogBox) dialogBox->SetActive(true);
}

void DialogBoxManager::CloseDialog() {
  if (!dialogBox) return;
  // The panel component gets to do the closing when there is one.
  if (auto* panel = dialogBox->GetComponent<PanelManager>()) panel->ClosePanel();
  else dialogBox->SetActive(false);  // a dialog without its panel component still closes
}

// The three button setters take a std::function and are not registered here.
void DialogBoxManager::Reflect(rr::TypeBuilder<DialogBoxManager>& t) {
  t.Field("dialogBox", &DialogBoxManager::dialogBox)
      .Field("titleText", &DialogBoxManager::titleText)
      .Field("bodyText", &DialogBoxManager::bodyText)
      .Field("buttonContainer", &DialogBoxManager::buttonContainer)
      .Field("buttonPrefab", &DialogBoxManager::buttonPrefab)
      .Field("GreenButton", &DialogBoxManager::GreenButton)
      .Field("RedButton", &DialogBoxManager::RedButton)
      .Field("BlueButton", &DialogBoxManager::BlueButton)
      .Op("SetDialogueTitle", &DialogBoxManager::SetDialogueTitle)
      .Op("SetBodyText", &DialogBoxManager::SetBodyText)
      .Op("ShowDialog", &DialogBoxManager::ShowDialog)
      .Op("CloseDialog", &DialogBoxManager::CloseDialog);
}
