/*
 * Obtains the shared type registry and adds nothing to it.
 */
#include "ads/AdsTypes.hpp"

#include "platform/engine/TypeRegistry.hpp"

void RegisterAdsTypes() {
  [[maybe_unused]] auto& r = rr::TypeRegistry::Instance();
}
