/*
 * Registers the button and its caption as record fields.
 */
#include "menus/DialogButton.hpp"

void DialogButton::Reflect(rr::RecordBuilder<DialogButton>& r) {
  r.Field("Button", &DialogButton::Button).Field("ButtonTitle", &DialogButton::ButtonTitle);
}
