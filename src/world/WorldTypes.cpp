#include "world/WorldTypes.hpp"

#include "platform/engine/TypeRegistry.hpp"

void RegisterWorldTypes() {
  [[maybe_unused]] auto& r = rr::TypeRegistry::Instance();
}
