/*
 * Runs a particle simulation whose origin is worked out again on each update, either from the
 * emitter's rectangle or from the screen position of a world object. Play starts emission, Update
 * steps it on unscaled time, and disabling drops the particles.
 */
#include "platform/engine/ui/UiParticleEmitter.hpp"

#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/presentation/Camera.hpp"
#include "platform/engine/ui/Canvas.hpp"
#include "platform/engine/ui/UiRect.hpp"

namespace rr {

Vec2 UiParticleEmitter::Origin() const {
  if (SceneObject* a = anchor.Get()) {
    Camera* cam = Camera::Main();
    Canvas* canvas = Canvas::RootOf(Owner());
    if (cam && canvas) {
      Vec3 s = cam->ToScreen(a->transform.Position());
      float k = canvas->ScaleFactor();
      // ToScreen gives screen units while particles live in canvas units: at scale factor 2,
      // screen x 800 becomes 400. Without a main camera or a canvas, the emitter's own centre is
      // used.
      return {s.x / k, s.y / k};
    }
  }
  return UiRect::CanvasRectOf(Owner()).Center();
}

ParticleParams UiParticleEmitter::Params() const {
  Vec2 o = Origin();
  return ParticleParamsOf(*this, rate, {o.x, o.y, 0}, {0, 1, 0});
}

void UiParticleEmitter::OnEnable() {
  if (playOnEnable) Play();
}

void UiParticleEmitter::OnDisable() {
  sim_.StopEmitting();
  // Without this, particles in flight would freeze and reappear on the next enable.
  sim_.Clear();
}

void UiParticleEmitter::Update() { sim_.Step(World::Current().Clock().unscaledDeltaUs, Params()); }

void UiParticleEmitter::Play() {
  // The simulation is built from seed on the first Play only; later calls keep it, along with
  // particles still in flight. Play does nothing while it is emitting.
  if (!seeded_) {
    sim_ = ParticleSimulation(uint64_t(seed));
    seeded_ = true;
  }
  if (!sim_.Emitting()) sim_.Start(Params());
}

void UiParticleEmitter::Reflect(TypeBuilder<UiParticleEmitter>& t) {
  ReflectParticleSettings<UiParticleEmitter>(t)
      .Field("rate", &UiParticleEmitter::rate)
      .Field("sprite", &UiParticleEmitter::sprite)
      .Field("anchor", &UiParticleEmitter::anchor)
      .Op("Play", &UiParticleEmitter::Play)
      .Op("Stop", &UiParticleEmitter::Stop)
      .Op("Clear", &UiParticleEmitter::Clear)
      .Op("SetRate", &UiParticleEmitter::SetRate)
      .Op("SetAnchor", &UiParticleEmitter::SetAnchor);
}

}  // namespace rr
