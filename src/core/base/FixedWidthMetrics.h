#pragma once

#include <string_view>
#include <vector>

#include "base/TextMetrics.h"

namespace zidezo {

// Metrics of a character grid: one cell per character, two for a wide (CJK) character, every
// line the same height whatever the font. Tests and the command-line driver measure with it.
class TFixedWidthMetrics final : public ITextMetrics {
 public:
  explicit TFixedWidthMetrics(int cell_width = 8, int line_height = 16)
      : cell_width_(cell_width), line_height_(line_height) {}
  int LineCount(const TFontSpec& font, int width, std::string_view text) const override;
  int LineHeight(const TFontSpec& font) const override;
  int TextWidth(const TFontSpec& font, std::string_view text) const override;
  int CharacterAt(const TFontSpec& font, int width, std::string_view text, int x, int y) const override;

  // Cells of a text on one line.
  static int Cells(std::string_view text);

 private:
  struct TWrappedLine {
    std::size_t begin = 0, end = 0;
  };
  std::vector<TWrappedLine> Wrap(int width, std::string_view text) const;

  int cell_width_;
  int line_height_;
};

}  // namespace zidezo
