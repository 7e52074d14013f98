/*
 * Judges a typed spelling against a stored word one character at a time. Both texts are decoded
 * from UTF-8 into code points and normalised the same way, then compared with ASCII case folded. A
 * wrong spelling is encoded back with the differing middle marked by character positions, and
 * Before, Marked and After turn those positions back into byte ranges of the shown text. Two small
 * helpers give the box length and the state of a right answer for the spelling mode.
 */
#include "reciting/modes/SpellingCheck.h"

#include <algorithm>
#include <vector>

#include "base/Text.h"

namespace zidezo {

namespace {

// UTF-8 decoding that never fails: a byte that starts no valid sequence stands for itself.
std::vector<char32_t> Decode(std::string_view text) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // The lead byte gives the sequence length: below 0x80 one byte, 110xxxxx two, 1110xxxx three,
    // 11110xxx four. Any other lead byte gets length 0 and is kept as a lone byte.
    int length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 0;
    char32_t code = length == 1 ? byte : length == 2 ? byte & 0x1F : length == 3 ? byte & 0x0F : byte & 0x07;
    bool valid = length > 0 && i + length <= text.size();
    for (int k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      valid = (next & 0xC0) == 0x80;
      code = (code << 6) | (next & 0x3F);
    }
    // Bytes below 0x80 are always valid, so a lone byte lies in 0x80..0xFF and becomes
    // 0xDC80..0xDCFF. Encode turns that same range back into the original byte.
    if (!valid) {
      out.push_back(0xDC00 + byte);  // a lone byte, kept apart from any real character
      i += 1;
      continue;
    }
    out.push_back(code);
    i += length;
  }
  return out;
}

std::string Encode(const std::vector<char32_t>& text, std::size_t begin, std::size_t end) {
  std::string out;
  for (std::size_t i = begin; i < end && i < text.size(); ++i) {
    const char32_t c = text[i];
    if (c >= 0xDC80 && c <= 0xDCFF) {
      out += static_cast<char>(c - 0xDC00);
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

bool IsBlank(char32_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0x3000 || c == 0xA0; }

char32_t Folded(char32_t c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

// Blanks are dropped at both ends and each inner run becomes one space. A blank only sets the flag
// once something has been kept, and the space is written only before the next kept character, so "
// a \t b " gives "a b".
std::vector<char32_t> Normalised(std::string_view typed) {
  std::vector<char32_t> out;
  bool blank = false;
  for (char32_t c : Decode(typed)) {
    if (c >= 0xFF01 && c <= 0xFF5E) c = c - 0xFF01 + 0x21;  // full-width forms of the input methods
    if (c == 0x2019 || c == 0x2018 || c == 0x2032 || c == 0xFF07) c = '\'';
    if (IsBlank(c)) {
      blank = !out.empty();
      continue;
    }
    if (blank) out.push_back(' ');
    blank = false;
    out.push_back(c);
  }
  return out;
}

// Skips one lead byte per character and then its continuation bytes; a count past the end stops at
// the text's size.
std::size_t ByteOffset(const std::string& text, int characters) {
  std::size_t i = 0;
  for (int n = 0; n < characters && i < text.size(); ++n) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return i;
}

}  // namespace

std::string TSpellingResult::Before() const { return shown.substr(0, ByteOffset(shown, markBegin)); }

std::string TSpellingResult::Marked() const {
  const std::size_t begin = ByteOffset(shown, markBegin);
  return shown.substr(begin, ByteOffset(shown, markEnd) - begin);
}

std::string TSpellingResult::After() const { return shown.substr(ByteOffset(shown, markEnd)); }

std::string NormaliseSpelling(std::string_view typed) {
  const auto text = Normalised(typed);
  return Encode(text, 0, text.size());
}

TSpellingResult CheckSpelling(std::string_view typed, std::string_view word) {
  const std::vector<char32_t> t = Normalised(typed);
  // The stored word goes through the same normalisation as the typed text.
  const std::vector<char32_t> w = Normalised(word);
  TSpellingResult result;
  const auto same = [&](std::size_t i, std::size_t j) { return Folded(t[i]) == Folded(w[j]); };
  // A right spelling needs equal lengths and every pair equal after folding. Its shown text is the
  // normalised typed text, keeping the learner's case.
  result.correct = t.size() == w.size();
  for (std::size_t i = 0; result.correct && i < t.size(); ++i) result.correct = same(i, i);
  if (result.correct) {
    result.shown = Encode(t, 0, t.size());
    return result;
  }
  std::size_t prefix = 0;
  while (prefix < t.size() && prefix < w.size() && same(prefix, prefix)) ++prefix;
  // The suffix is bounded in both texts, so it never overlaps the prefix.
  const std::size_t room = std::min(t.size(), w.size()) - prefix;
  std::size_t suffix = 0;
  while (suffix < room && same(t.size() - 1 - suffix, w.size() - 1 - suffix)) ++suffix;
  // Traced for "aple" against "apple": prefix 2, room 2, suffix 2 ("le"). So shown is "ap" + one
  // "?" + "le" = "ap?le", and the mark is [2, 3), the question mark alone.
  std::vector<char32_t> shown(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(t.size() - suffix));
  if (w.size() > t.size()) shown.insert(shown.end(), w.size() - t.size(), U'?');
  shown.insert(shown.end(), t.end() - static_cast<std::ptrdiff_t>(suffix), t.end());
  result.shown = Encode(shown, 0, shown.size());
  result.markBegin = static_cast<int>(prefix);
  result.markEnd = static_cast<int>(shown.size() - suffix);
  return result;
}

// A 15-character word gets 25 and a 5-character word gets the floor of 20; the count is of decoded
// characters after Trim, not bytes.
int SpellingBoxLength(std::string_view word) {
  return std::max(20, static_cast<int>(Decode(Trim(word)).size()) + 10);
}

// With 5 states, 2 tries give state 2, while 0 or 7 tries give 5.
int StateOfTries(int presentations, int state_count) {
  return presentations >= 1 && presentations <= state_count ? presentations : state_count;
}

}  // namespace zidezo
