// A UI label. `text` may carry rich-text tags (see RichText.hpp) unless `richText` is off;
// the label's colour is the colour of text outside colour tags.
#pragma once

#include "platform/engine/ui/Graphic.hpp"
#include "platform/engine/ui/RichText.hpp"

#include <string>
#include <vector>

namespace rr {

enum class TextAlign { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };
void ReflectEnum(EnumBuilder<TextAlign>& e);

class Text : public Graphic {
 public:
  std::string text;
  int fontSize = 36;
  TextAlign alignment = TextAlign::Center;
  bool richText = true;
  bool bold = false;

  void SetText(std::string s) { text = std::move(s); }
  // What is drawn, run by run.
  std::vector<TextRun> Runs() const;
  // What is drawn, without the markup.
  std::string ShownText() const;

  // 1500 -> "1,500"; -1234567 -> "-1,234,567".
  static std::string WithThousands(long long value);

  static void Reflect(TypeBuilder<Text>& t);
};

}  // namespace rr
