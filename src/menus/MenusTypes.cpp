/*
 * Fetches the type registry instance and registers nothing in it.
 */
#include "menus/MenusTypes.hpp"

#include "platform/engine/TypeRegistry.hpp"

void RegisterMenusTypes() {
  [[maybe_unused]] auto& r = rr::TypeRegistry::Instance();
}
