#include "platform/engine/EngineTypes.hpp"

#include "platform/engine/Camera.hpp"
#include "platform/engine/Rotator.hpp"

namespace rr {

void RegisterEngineTypes() {
  auto& r = TypeRegistry::Instance();
  r.Add<Camera>("Camera");
  r.Add<Rotator>("Rotator");
}

}  // namespace rr
