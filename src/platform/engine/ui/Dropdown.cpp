/*
 * Holds a chosen index into a list of options and shows that option on the caption text and image.
 * Changes of value go through Constrain and then RefreshCaption, and only SetValue, called
 * directly or by Choose, raises onChange.
 */
#include "platform/engine/ui/Dropdown.hpp"

#include <algorithm>

namespace rr {

void DropdownOption::Reflect(RecordBuilder<DropdownOption>& r) {
  r.Field("text", &DropdownOption::text).Field("image", &DropdownOption::image);
}

int Dropdown::Constrain(int v) const {
  // With no options the upper bound would be -1, which std::clamp does not allow.
  if (options.empty()) return 0;
  return std::clamp(v, 0, static_cast<int>(options.size()) - 1);
}

void Dropdown::OnTap(const PointerEvent&) {
  if (IsInteractable()) expanded_ = !expanded_;
}

void Dropdown::SetValue(int v) {
  int c = Constrain(v);
  // Compares after constraining: with three options and value 2, SetValue(9) gives 2 again and
  // raises nothing.
  bool changed = c != value;
  value = c;
  RefreshCaption();
  if (changed) onChange.Invoke(OpArg::Int(value));
}

void Dropdown::SetValueQuietly(int v) {
  value = Constrain(v);
  RefreshCaption();
}

void Dropdown::Choose(int index) {
  // Closed first, so onChange listeners already see the list collapsed.
  expanded_ = false;
  SetValue(index);
}

void Dropdown::RefreshCaption() {
  // value is a public field and may be out of range, so it is constrained for indexing but not
  // written back.
  int v = Constrain(value);
  if (Text* t = caption.Get()) t->text = options.empty() ? std::string() : options[size_t(v)].text;
  if (Image* i = captionImage.Get()) i->sprite = options.empty() ? AssetRef<Sprite>() : options[size_t(v)].image;
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
  for (const auto& s : texts) options.push_back({s, {}});
  RefreshCaption();
}

void Dropdown::ClearOptions() {
  options.clear();
  // Resets without raising onChange, even when the value was not 0.
  value = 0;
  RefreshCaption();
}

std::string Dropdown::ChosenText() const {
  return options.empty() ? std::string() : options[size_t(Constrain(value))].text;
}

void Dropdown::Reflect(TypeBuilder<Dropdown>& t) {
  t.Base<Selectable>()
      .Field("options", &Dropdown::options)
      .Field("value", &Dropdown::value)
      .Field("caption", &Dropdown::caption)
      .Field("captionImage", &Dropdown::captionImage)
      .Field("onChange", &Dropdown::onChange)
      .Op("SetValue", &Dropdown::SetValue)
      .Op("Choose", &Dropdown::Choose)
      .Op("RefreshCaption", &Dropdown::RefreshCaption);
}

}  // namespace rr
