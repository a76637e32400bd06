// Particles drawn on a canvas (flying coins, confetti over the screen), simulated in canvas
// units on real time so they keep moving while the game is paused. They start at the centre
// of the emitter's rectangle, or, when `anchor` is set, at the point on screen where the main
// camera sees the anchor object (so coins can burst from a truck), and fly "up" the screen
// within `spread` degrees. Emission as in ParticleSimulation.hpp.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/presentation/ParticleSimulation.hpp"
#include "platform/engine/presentation/Sprite.hpp"
#include "platform/engine/scene/AssetRef.hpp"

namespace rr {

class UiParticleEmitter : public Component {
 public:
  float rate = 10;  // particles a second
  float duration = 1;
  bool looping = false;
  bool playOnEnable = false;
  int burst = 0;
  float lifetime = 1;
  float speed = 400;  // canvas units a second
  float size = 48;
  Color color = Color::White();
  float gravity = 600;
  float spread = 45;
  int maxParticles = 300;
  AssetRef<Sprite> sprite;
  Ref<SceneObject> anchor;
  int seed = 1;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void Play();
  void Stop() { sim_.StopEmitting(); }
  void Clear() { sim_.Clear(); }
  void SetRate(float r) { rate = r; }
  void SetAnchor(Ref<SceneObject> a) { anchor = a; }
  bool IsPlaying() const { return sim_.Emitting(); }
  int ParticleCount() const { return static_cast<int>(sim_.Count()); }
  // Positions are canvas units of the emitter's canvas.
  const std::vector<Particle>& Particles() const { return sim_.Particles(); }
  Vec2 Origin() const;

  static void Reflect(TypeBuilder<UiParticleEmitter>& t);

 private:
  ParticleParams Params() const;
  ParticleSimulation sim_{1};
  bool seeded_ = false;
};

}  // namespace rr
