// The look of a scene's sky and air: the sky material, the ambient light and the fog. A
// scene holds one; Active() is the enabled one of the current scene (null without one).
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/core/LiveList.hpp"
#include "platform/engine/presentation/Material.hpp"
#include "platform/engine/scene/AssetRef.hpp"

namespace rr {

class SkySettings : public Component {
 public:
  AssetRef<Material> skyMaterial;
  Color ambient{0.4f, 0.4f, 0.45f, 1};
  bool fog = false;
  float fogDensity = 0.01f;
  Color fogColor{0.6f, 0.65f, 0.7f, 1};

  void SetSkyMaterial(AssetRef<Material> m) { skyMaterial = std::move(m); }
  void SetFogDensity(float d) { fogDensity = d; }

  static SkySettings* Active();

  ~SkySettings() override { LiveList<SkySettings>::Remove(this); }
  void OnEnable() override { LiveList<SkySettings>::Add(this); }
  void OnDisable() override { LiveList<SkySettings>::Remove(this); }

  static void Reflect(TypeBuilder<SkySettings>& t);

 private:
  friend class LiveList<SkySettings>;
  LiveHook liveHook_;
};

}  // namespace rr
