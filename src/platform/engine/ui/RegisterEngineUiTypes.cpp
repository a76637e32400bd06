/*
 * Makes the engine's UI component types known to the type registry under fixed names, and gives a
 * world its UI event system. The two functions share no state here: the first fills the one
 * registry instance, the second acts on the world it is handed.
 */
#include "platform/engine/ui/RegisterEngineUiTypes.hpp"

#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/ui/Button.hpp"
#include "platform/engine/ui/HoldButton.hpp"
#include "platform/engine/ui/Canvas.hpp"
#include "platform/engine/ui/ColumnLayout.hpp"
#include "platform/engine/ui/Dropdown.hpp"
#include "platform/engine/ui/FitToArea.hpp"
#include "platform/engine/ui/Graphic.hpp"
#include "platform/engine/ui/Image.hpp"
#include "platform/engine/ui/PaletteTint.hpp"
#include "platform/engine/ui/ScrollView.hpp"
#include "platform/engine/ui/Selectable.hpp"
#include "platform/engine/ui/Slider.hpp"
#include "platform/engine/ui/Text.hpp"
#include "platform/engine/ui/TextField.hpp"
#include "platform/engine/ui/UiEventSystem.hpp"
#include "platform/engine/ui/UiParticleEmitter.hpp"
#include "platform/engine/ui/UiRect.hpp"
#include "platform/engine/ui/UiShineEffect.hpp"

namespace rr {

void RegisterEngineUiTypes() {
  auto& r = TypeRegistry::Instance();
  r.Add<Canvas>("Canvas");
  r.Add<UiRect>("UiRect");
  r.Add<ColumnLayout>("ColumnLayout");
  r.Add<FitToArea>("FitToArea");
  // The second string must match the name UiRect is registered under above, so renaming one means
  // renaming the other.
  r.AddObjectKey("rect", "UiRect");
  r.Add<Graphic>("Graphic");
  r.Add<Image>("Image");
  r.Add<Text>("Text");
  r.Add<Selectable>("Selectable");
  r.Add<Button>("Button");
  r.Add<HoldButton>("HoldButton");
  r.Add<Slider>("Slider");
  r.Add<Dropdown>("Dropdown");
  r.Add<TextField>("TextField");
  r.Add<ScrollView>("ScrollView");
  r.Add<UiParticleEmitter>("UiParticleEmitter");
  r.Add<UiShineEffect>("UiShineEffect");
  r.Add<PaletteTint>("PaletteTint");
}

// Of is called for its effect on the world; the system it returns is not needed here.
void InstallUiSystems(World& world) { UiEventSystem::Of(world); }

}  // namespace rr
