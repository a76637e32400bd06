// The sky, sun, ambient light and fog of a level, chosen by data: put one on an object of the
// level (a prefab or a scene). While one is enabled, the newest enabled one replaces the
// scene's SkySettings colours and its first directional light: the sky runs from
// `horizonColor` up to `skyColor` (and `groundColor` below the horizon), the sun shines from
// `sunElevation` degrees above the horizon and `sunHeading` degrees round from +Z towards +X
// with `sunColor` times `sunIntensity`, the ambient light runs from `ambientGround` (faces
// looking down) to `ambientSky` (faces looking up), and fog of `fogColor` thickens with the
// distance (exponential squared: `fogDensity` 0.004 hides things about 250 m away; 0: none).
// `cloudCover` (0 clear to 1 overcast) and `cloudColor` shape the clouds; `exposure` scales
// the light before the image's tone curve. Colours are as shown on screen (sRGB).
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/LiveList.hpp"
#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

namespace rr {

class Atmosphere : public Component {
 public:
  Color skyColor{0.25f, 0.5f, 0.82f, 1};
  Color horizonColor{0.81f, 0.89f, 0.95f, 1};
  Color groundColor{0.36f, 0.42f, 0.31f, 1};
  Color sunColor{1.0f, 0.96f, 0.88f, 1};
  float sunIntensity = 1.1f;
  float sunElevation = 42;
  float sunHeading = -30;
  bool sunShadows = true;
  Color ambientSky{0.56f, 0.62f, 0.72f, 1};
  Color ambientGround{0.36f, 0.34f, 0.3f, 1};
  Color fogColor{0.78f, 0.85f, 0.92f, 1};
  float fogDensity = 0.0032f;
  float cloudCover = 0.4f;
  Color cloudColor = Color::White();
  float exposure = 1;

  // The direction the sunlight comes from (a unit vector towards the sun).
  Vec3 TowardsSun() const;
  // The newest enabled one of the current world, or null.
  static Atmosphere* Active();

  ~Atmosphere() override { LiveList<Atmosphere>::Remove(this); }
  void OnEnable() override { LiveList<Atmosphere>::Add(this); }
  void OnDisable() override { LiveList<Atmosphere>::Remove(this); }
  static void Reflect(TypeBuilder<Atmosphere>& t);

 private:
  friend class LiveList<Atmosphere>;
  LiveHook liveHook_;
};

}  // namespace rr
