// One button of the confirmation dialog: the button and its caption.
#pragma once

#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/ui/Button.hpp"
#include "platform/engine/ui/Text.hpp"

struct DialogButton {
  rr::Ref<rr::Button> Button;
  rr::Ref<rr::Text> ButtonTitle;

  static void Reflect(rr::RecordBuilder<DialogButton>& r);
};
