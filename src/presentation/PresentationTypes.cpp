/*
 * Fetches the shared type registry and adds no types to it.
 */
#include "presentation/PresentationTypes.hpp"

#include "platform/engine/TypeRegistry.hpp"

void RegisterPresentationTypes() {
  [[maybe_unused]] auto& r = rr::TypeRegistry::Instance();
}
