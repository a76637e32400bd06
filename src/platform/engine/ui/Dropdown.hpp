// A UI drop-down list: options (a text and an optional picture each), the chosen position
// `value`, and a caption label (and picture) that shows the chosen option. A tap opens and
// closes the list; choosing an option sets the value and closes it. A change of the value
// through SetValue or Choose raises `onChange`, whose dynamic calls receive the new position.
// Writing `value` directly changes nothing on screen until RefreshCaption.
#pragma once

#include "platform/engine/core/SceneEvent.hpp"
#include "platform/engine/presentation/Sprite.hpp"
#include "platform/engine/scene/AssetRef.hpp"
#include "platform/engine/ui/Image.hpp"
#include "platform/engine/ui/Selectable.hpp"
#include "platform/engine/ui/Text.hpp"

#include <string>
#include <vector>

namespace rr {

struct DropdownOption {
  std::string text;
  AssetRef<Sprite> image;
  static void Reflect(RecordBuilder<DropdownOption>& r);
};

class Dropdown : public Selectable {
 public:
  std::vector<DropdownOption> options;
  int value = 0;
  Ref<Text> caption;
  Ref<Image> captionImage;
  SceneEvent onChange;

  void OnEnable() override { RefreshCaption(); }
  void OnTap(const PointerEvent&) override;

  // Clamped to the options; shows it; raises onChange when the value changed.
  void SetValue(int v);
  void SetValueQuietly(int v);
  // Picks an option from the open list.
  void Choose(int index);
  void RefreshCaption();
  void AddOptions(const std::vector<std::string>& texts);
  void ClearOptions();
  void Open() { expanded_ = true; }
  void Close() { expanded_ = false; }
  bool IsOpen() const { return expanded_; }
  // The chosen option's text (empty without options).
  std::string ChosenText() const;

  static void Reflect(TypeBuilder<Dropdown>& t);

 private:
  int Constrain(int v) const;
  bool expanded_ = false;
};

}  // namespace rr
