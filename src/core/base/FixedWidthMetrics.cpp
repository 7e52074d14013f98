/*
 * Measures and wraps text on a grid of fixed cells: one cell per code point, two for a wide one,
 * and none for line ends. Wrap does the real work by splitting the text into byte ranges, one per
 * shown line. LineCount and CharacterAt both rebuild those ranges on every call, so they always
 * agree on where lines break. The font argument is ignored throughout; only the cell width and
 * line height given at construction matter.
 */
#include "base/FixedWidthMetrics.h"

#include <algorithm>

#include "base/Text.h"

namespace zidezo {

int TFixedWidthMetrics::Cells(std::string_view text) {
  int cells = 0;
  for (std::size_t offset = 0; offset < text.size();) {
    const char32_t code = NextCodePoint(text, offset);
    if (code == '\r' || code == '\n') continue;
    cells += IsWideCodePoint(code) ? 2 : 1;
  }
  return cells;
}

std::vector<TFixedWidthMetrics::TWrappedLine> TFixedWidthMetrics::Wrap(int width, std::string_view text) const {
  // Capacity is at least one cell, and the used > 0 test below lets a character wider than the
  // line still take a line of its own, so wrapping always moves forward.
  const int capacity = std::max(1, width / cell_width_);
  std::vector<TWrappedLine> lines;
  TWrappedLine line;
  int used = 0;
  std::size_t last_space = std::string_view::npos;
  for (std::size_t offset = 0; offset < text.size();) {
    const std::size_t start = offset;
    const char32_t code = NextCodePoint(text, offset);
    if (code == '\n' || code == '\r') {
      if (code == '\r' && offset < text.size() && text[offset] == '\n') ++offset;
      line.end = start;
      lines.push_back(line);
      line = {offset, offset};
      used = 0;
      last_space = std::string_view::npos;
      continue;
    }
    const int cells = IsWideCodePoint(code) ? 2 : 1;
    if (used + cells > capacity && used > 0) {
      // Example with capacity 5 and "ab cdef": at "e" six cells would be needed, so the line ends
      // at the space (offset 2), the next starts at "c", and used restarts at 2 for "cd".
      if (code != ' ' && last_space != std::string_view::npos && last_space > line.begin) {
        // Break after the last space and carry the word over.
        line.end = last_space;
        lines.push_back(line);
        line = {last_space + 1, last_space + 1};
        used = Cells(text.substr(line.begin, start - line.begin));
      } else {
        line.end = start;
        lines.push_back(line);
        line = {start, start};
        used = 0;
      }
      last_space = std::string_view::npos;
    }
    if (code == ' ') last_space = start;
    used += cells;
  }
  // The last line is always pushed, so empty text still counts as one line.
  line.end = text.size();
  lines.push_back(line);
  return lines;
}

int TFixedWidthMetrics::LineCount(const TFontSpec&, int width, std::string_view text) const {
  return static_cast<int>(Wrap(width, text).size());
}

int TFixedWidthMetrics::LineHeight(const TFontSpec&) const { return line_height_; }

int TFixedWidthMetrics::TextWidth(const TFontSpec&, std::string_view text) const { return Cells(text) * cell_width_; }

int TFixedWidthMetrics::CharacterAt(const TFontSpec&, int width, std::string_view text, int x, int y) const {
  if (x < 0 || y < 0) return -1;
  const auto lines = Wrap(width, text);
  const auto index = static_cast<std::size_t>(y / line_height_);
  if (index >= lines.size()) return -1;
  const TWrappedLine& line = lines[index];
  int cells = 0;
  for (std::size_t offset = line.begin; offset < line.end;) {
    const std::size_t start = offset;
    const char32_t code = NextCodePoint(text, offset);
    cells += IsWideCodePoint(code) ? 2 : 1;
    if (cells * cell_width_ > x) return static_cast<int>(start);
  }
  return -1;
}

}  // namespace zidezo
