/*
 * Fills the shared TypeRegistry with the engine's own types and sets up the engine's systems in a
 * world. RegisterEngineTypes works on the one registry instance and needs no world, while
 * InstallEngineSystems acts on the world it is given. The text beside each type is the name the
 * registry records it under; it is separate from the C++ class name, so renaming a class does not
 * change it, and changing the text changes what the type is known by.
 */
#include "platform/engine/EngineTypes.hpp"

#include "platform/engine/Animator.hpp"
#include "platform/engine/AudioClip.hpp"
#include "platform/engine/AudioMixer.hpp"
#include "platform/engine/AudioSource.hpp"
#include "platform/engine/AudioSystem.hpp"
#include "platform/engine/Button.hpp"
#include "platform/engine/Camera.hpp"
#include "platform/engine/ColumnLayout.hpp"
#include "platform/engine/Canvas.hpp"
#include "platform/engine/Dropdown.hpp"
#include "platform/engine/Graphic.hpp"
#include "platform/engine/Image.hpp"
#include "platform/engine/Light.hpp"
#include "platform/engine/Material.hpp"
#include "platform/engine/MeshRenderer.hpp"
#include "platform/engine/MinimapController.hpp"
#include "platform/engine/ParticleSystem.hpp"
#include "platform/engine/Rotator.hpp"
#include "platform/engine/ScrollView.hpp"
#include "platform/engine/Selectable.hpp"
#include "platform/engine/SkySettings.hpp"
#include "platform/engine/Slider.hpp"
#include "platform/engine/Sprite.hpp"
#include "platform/engine/Text.hpp"
#include "platform/engine/TextField.hpp"
#include "platform/engine/Texture.hpp"
#include "platform/engine/TimelineAsset.hpp"
#include "platform/engine/TimelinePlayer.hpp"
#include "platform/engine/TweenAnimation.hpp"
#include "platform/engine/TweenSystem.hpp"
#include "platform/engine/UiEventSystem.hpp"
#include "platform/engine/UiParticleEmitter.hpp"
#include "platform/engine/UiRect.hpp"
#include "platform/engine/UiShineEffect.hpp"
#include "platform/engine/World.hpp"

namespace rr {

void RegisterEngineTypes() {
  auto& r = TypeRegistry::Instance();
  r.Add<Camera>("Camera");
  r.Add<Rotator>("Rotator");

  // UI
  r.Add<Canvas>("Canvas");
  r.Add<UiRect>("UiRect");
  r.Add<ColumnLayout>("ColumnLayout");
  // Both arguments are plain text, so the compiler will not notice when "UiRect" here no longer
  // matches the name registered for the type above.
  r.AddObjectKey("rect", "UiRect");
  r.Add<Graphic>("Graphic");
  r.Add<Image>("Image");
  r.Add<Text>("Text");
  r.Add<Selectable>("Selectable");
  r.Add<Button>("Button");
  r.Add<Slider>("Slider");
  r.Add<Dropdown>("Dropdown");
  r.Add<TextField>("TextField");
  r.Add<ScrollView>("ScrollView");
  r.Add<UiParticleEmitter>("UiParticleEmitter");
  r.Add<UiShineEffect>("UiShineEffect");

  // Presentation
  r.Add<Light>("Light");
  r.Add<MeshRenderer>("MeshRenderer");
  r.Add<SkySettings>("SkySettings");
  r.Add<ParticleSystem>("ParticleSystem");
  r.Add<Animator>("Animator");
  r.Add<MinimapController>("MinimapController");
  r.Add<TweenAnimation>("TweenAnimation");
  r.Add<TimelinePlayer>("TimelinePlayer");
  // Assets go through AddDataAsset and components through Add; a new type must use the call that
  // fits it.
  r.AddDataAsset<Texture>("Texture");
  r.AddDataAsset<Sprite>("Sprite");
  r.AddDataAsset<Material>("Material");
  r.AddDataAsset<TimelineAsset>("TimelineAsset");

  // Audio
  r.Add<AudioSource>("AudioSource");
  r.AddDataAsset<AudioClip>("AudioClip");
  r.AddDataAsset<AudioMixer>("AudioMixer");
}

void InstallEngineSystems(World& world) {
  // The results are dropped: Of is called here for its effect of adding the system to the world
  // before any frame runs.
  UiEventSystem::Of(world);
  TweenSystem::Of(world);
  AudioSystem::Of(world);
}

}  // namespace rr
