/*
 * Hides the one object it refers to, and does nothing when none is set.
 */
#include "menus/offpanel.hpp"

#include "platform/engine/core/SceneObject.hpp"

void offpanel::off_Panel() {
  if (gObj) gObj->SetActive(false);
}

void offpanel::Reflect(rr::TypeBuilder<offpanel>& t) {
  t.Field("gObj", &offpanel::gObj).Op("off_Panel", &offpanel::off_Panel);
}
