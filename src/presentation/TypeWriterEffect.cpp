#include "presentation/TypeWriterEffect.hpp"

#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/ui/Text.hpp"

void TypeWriterEffect::OnCreate() { instance = this; }

void TypeWriterEffect::OnStart() { StartRoutine(ShowText(LevelStatement)); }

void TypeWriterEffect::OnDestroy() {
  if (instance == this) instance.Reset();
}

rr::Routine TypeWriterEffect::ShowText(std::string CurrentStatement) {
  for (size_t i = 0; i <= CurrentStatement.size(); ++i) {
    currentText = CurrentStatement.substr(0, i);
    if (auto* label = Owner().GetComponent<rr::Text>()) label->text = currentText;
    co_await rr::WaitRealtime(delay);
  }
}

void TypeWriterEffect::Reflect(rr::TypeBuilder<TypeWriterEffect>& t) {
  t.Field("delay", &TypeWriterEffect::delay)
      .Field("LevelStatement", &TypeWriterEffect::LevelStatement)
      .Field("currentText", &TypeWriterEffect::currentText);
}
