#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zidezo {

// A font as the modes and the print tables name it for measuring.
struct TFontSpec {
  std::string name = "Arial";
  int size = 10;
  bool bold = false;
};

// Text measurement of the screen. Widths are in pixels; wrapped text breaks at spaces when it can.
class ITextMetrics {
 public:
  virtual ~ITextMetrics() = default;
  // Lines the text takes in a box of the width (line breaks count; empty text is one line).
  virtual int LineCount(const TFontSpec& font, int width, std::string_view text) const = 0;
  virtual int LineHeight(const TFontSpec& font) const = 0;
  virtual int TextWidth(const TFontSpec& font, std::string_view text) const = 0;
  // The byte offset of the character at (x, y) of the text wrapped in the width; -1 outside it.
  virtual int CharacterAt(const TFontSpec& font, int width, std::string_view text, int x, int y) const = 0;
};

// The lines of a text wrapped to the width as a multi-line edit box wraps it: at spaces where it
// can, between Chinese characters, and inside a word only when the word alone is wider than the
// line. Line breaks of the text start new lines; spaces at a break are dropped. Empty text is one
// empty line. Nothing of the text but those spaces is lost.
std::vector<std::string> WrapLines(const ITextMetrics& metrics, const TFontSpec& font, int width,
                                   std::string_view text);

}  // namespace zidezo
