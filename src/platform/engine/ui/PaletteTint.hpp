// Colours an element by the UI's palette: `colors` holds one colour per palette (0: the game's
// own, 1: the colour-blind-safe one; a palette the list lacks takes its first colour), and the
// element's Graphic (an Image or a Text on the same object) shows the one of the palette in
// force. A change of the palette reaches every tinted element by the end of the frame.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/Statics.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

#include <vector>

namespace rr {

class PaletteTint : public Component {
 public:
  std::vector<Color> colors;

  static inline Resettable<int> palette{0};
  static void SetPalette(int p) { palette = p; }
  // The colour of `list` for the palette in force (white for an empty list).
  static Color Pick(const std::vector<Color>& list);

  void OnEnable() override { Apply(); }
  void LateUpdate() override;
  void Apply();

  static void Reflect(TypeBuilder<PaletteTint>& t);

 private:
  int shown_ = -1;
};

}  // namespace rr
