#include "base/TextMetrics.h"

#include "base/Text.h"

namespace zidezo {

namespace {

// A piece of a paragraph that stays on one line: a word with the spaces after it, or one wide
// character. The line may break after any piece.
struct TPiece {
  std::size_t begin = 0;
  std::size_t end = 0;         // after the trailing spaces
  std::size_t text_end = 0;    // before them
};

std::vector<TPiece> Pieces(std::string_view paragraph) {
  std::vector<TPiece> pieces;
  TPiece piece;
  bool in_spaces = false;
  for (std::size_t offset = 0; offset < paragraph.size();) {
    const std::size_t start = offset;
    const char32_t code = NextCodePoint(paragraph, offset);
    const bool space = code == ' ' || code == '\t';
    const bool wide = IsWideCodePoint(code);
    // A new piece starts after spaces, and at a wide character.
    if ((in_spaces && !space) || (wide && start > piece.begin && !in_spaces)) {
      piece.end = start;
      if (!in_spaces) piece.text_end = start;
      pieces.push_back(piece);
      piece = {start, start, start};
      in_spaces = false;
    }
    if (space) {
      if (!in_spaces) piece.text_end = start;
      in_spaces = true;
    } else if (wide) {
      // The wide character closes its piece (spaces after it still join it).
      piece.text_end = offset;
      in_spaces = true;
      if (offset < paragraph.size()) {
        std::size_t peek = offset;
        const char32_t next = NextCodePoint(paragraph, peek);
        if (next != ' ' && next != '\t') {
          piece.end = offset;
          pieces.push_back(piece);
          piece = {offset, offset, offset};
          in_spaces = false;
        }
      }
    }
  }
  piece.end = paragraph.size();
  if (!in_spaces) piece.text_end = paragraph.size();
  if (piece.end > piece.begin) pieces.push_back(piece);
  return pieces;
}

// Cuts a word wider than the line into lines of whole characters (at least one per line).
void CutWord(const ITextMetrics& metrics, const TFontSpec& font, int width, std::string_view word,
             std::vector<std::string>& lines, std::string& line) {
  for (std::size_t offset = 0; offset < word.size();) {
    const std::size_t start = offset;
    NextCodePoint(word, offset);
    const std::string_view character = word.substr(start, offset - start);
    if (!line.empty() && metrics.TextWidth(font, line + std::string(character)) > width) {
      lines.push_back(line);
      line.clear();
    }
    line += character;
  }
}

void WrapParagraph(const ITextMetrics& metrics, const TFontSpec& font, int width, std::string_view paragraph,
                   std::vector<std::string>& lines) {
  std::string line;      // the line so far, with the spaces of its last piece
  std::size_t kept = 0;  // the length of line without those spaces
  for (const TPiece& piece : Pieces(paragraph)) {
    const std::string_view text = paragraph.substr(piece.begin, piece.text_end - piece.begin);
    const std::string_view spaces = paragraph.substr(piece.text_end, piece.end - piece.text_end);
    int needed = metrics.TextWidth(font, line + std::string(text));
    if (kept > 0 && needed > width) {
      line.resize(kept);
      lines.push_back(line);
      line.clear();
      needed = metrics.TextWidth(font, text);
    }
    if (needed > width) {
      CutWord(metrics, font, width, text, lines, line);
    } else {
      line += text;
    }
    kept = line.size();
    line += spaces;
  }
  line.resize(kept);
  lines.push_back(line);
}

}  // namespace

std::vector<std::string> WrapLines(const ITextMetrics& metrics, const TFontSpec& font, int width,
                                   std::string_view text) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  while (true) {
    const std::size_t end = text.find_first_of("\r\n", begin);
    WrapParagraph(metrics, font, width, text.substr(begin, end == std::string_view::npos ? text.npos : end - begin),
                  lines);
    if (end == std::string_view::npos) break;
    begin = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return lines;
}

}  // namespace zidezo
