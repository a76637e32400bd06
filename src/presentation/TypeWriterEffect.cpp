/*
 * Types LevelStatement onto the label of its own object, one shown character per step of real
 * time. OnStart hands a copy of the statement to the routine, and the static instance follows
 * creation and destruction.
 */
#include "presentation/TypeWriterEffect.hpp"

#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/ui/Text.hpp"
#include "presentation/TextPieces.hpp"

void TypeWriterEffect::OnCreate() { instance = this; }

void TypeWriterEffect::OnStart() { StartRoutine(ShowText(LevelStatement)); }

void TypeWriterEffect::OnDestroy() {
  // Destroying an older component must not clear the reference to a newer one.
  if (instance == this) instance.Reset();
}

rr::Routine TypeWriterEffect::ShowText(std::string CurrentStatement) {
  // Steps of whole characters; a tag comes with the character after it, closing tags with the
  // last one.
  const std::vector<TextPiece> pieces = TextPieces::Split(CurrentStatement);
  // For two characters followed by a closing tag there are three pieces and end is 2.
  size_t end = pieces.size();  // just past the last shown character
  while (end > 0 && pieces[end - 1].tag) --end;
  std::string shown;
  for (size_t next = 0;;) {
    if (next >= end)
      for (; next < pieces.size(); ++next) shown += pieces[next].text;
    currentText = shown;
    // Looked up at every step, so the typing goes on if the label is absent.
    if (auto* label = Owner().GetComponent<rr::Text>()) label->text = currentText;
    co_await rr::WaitRealtime(delay);
    // Beyond this check next is below end, so a shown character still lies ahead and stops the tag
    // loop that follows. An empty statement leaves here after one wait.
    if (next == pieces.size()) break;
    while (pieces[next].tag) shown += pieces[next++].text;
    shown += pieces[next++].text;
  }
}

void TypeWriterEffect::Reflect(rr::TypeBuilder<TypeWriterEffect>& t) {
  t.Field("delay", &TypeWriterEffect::delay)
      .Field("LevelStatement", &TypeWriterEffect::LevelStatement)
      .Field("currentText", &TypeWriterEffect::currentText);
}
