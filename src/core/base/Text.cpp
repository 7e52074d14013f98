/*
 * Byte-level text helpers for UTF-8 text that may hold Chinese: ASCII case folding and comparison,
 * trimming, splitting and joining, HTML escaping, replacement, message templates, and UTF-8
 * checking, decoding and encoding. Case functions move only A to Z and a to z, so bytes of
 * multibyte UTF-8 sequences, all at or above 0x80, pass through unchanged.
 */
#include "base/Text.h"

#include <algorithm>

namespace zidezo {
namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0'; }

}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
  // Folding keeps one byte per byte, so texts of different sizes can never match.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

bool LessNoCase(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // Bytes compare as unsigned after folding, so UTF-8 lead bytes sort after all ASCII; "apple"
    // comes before "Banana" because 'a' < 'b'.
    return static_cast<unsigned char>(LowerAscii(x)) < static_cast<unsigned char>(LowerAscii(y));
  });
}

std::string ToLowerAscii(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = LowerAscii(c);
  return result;
}

std::string ToUpperAscii(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = UpperAscii(c);
  return result;
}

std::string_view TrimView(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  // Example: "  ab\n" gives begin 2 and end 4, so the view is "ab"; all-blank text ends with begin
  // == end and gives an empty view.
  return text.substr(begin, end - begin);
}

std::string Trim(std::string_view text) { return std::string(TrimView(text)); }

// There is always at least one part: "" gives [""], and "a,,b," gives ["a", "", "b", ""]; Join
// with the same separator rebuilds the text.
std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t found = text.find(separator, start);
    if (found == std::string_view::npos) {
      parts.emplace_back(text.substr(start));
      return parts;
    }
    parts.emplace_back(text.substr(start, found - start));
    start = found + 1;
  }
}

std::string Join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string result;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) result += separator;
    result += parts[i];
  }
  return result;
}

// substr clamps to the text's size, so a prefix longer than the text compares against a shorter
// view and gives false.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool EndsWith(std::string_view text, std::string_view suffix) {
  // The size check comes first because substr throws when its start is past the end.
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string EscapeHtml(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      default: escaped += c; break;
    }
  }
  return escaped;
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  // An empty from would match at every position, so the text is returned unchanged.
  if (from.empty()) return text;
  std::size_t position = text.find(from);
  if (position == std::string::npos) return text;
  // Built anew rather than replaced in place: each replacement in place moves the whole rest of
  // the text, which made line ends of a long text cost its length squared.
  std::string result;
  result.reserve(text.size());
  std::size_t done = 0;
  // Each search resumes after the replaced match, so a to that contains from is not replaced
  // again: ReplaceAll("aa", "a", "aa") gives "aaaa".
  for (; position != std::string::npos; position = text.find(from, done)) {
    result.append(text, done, position - done);
    result.append(to);
    done = position + from.size();
  }
  result.append(text, done, std::string::npos);
  return result;
}

std::string FormatMessage(std::string_view pattern, const std::vector<std::string>& values) {
  std::string result;
  std::size_t next = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // Only %d and %s take values; a '%' before any other character, or at the end, is copied as
    // is. Placeholders beyond the values vanish: "%s of %d" with {"3"} gives "3 of ".
    if (pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == 'd' || pattern[i + 1] == 's')) {
      if (next < values.size()) result += values[next++];
      ++i;
    } else {
      result += pattern[i];
    }
  }
  return result;
}

bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    auto byte = static_cast<unsigned char>(text[i]);
    int follow = 0;
    // Lead bytes 0x80 to 0xC1 and 0xF5 and above are refused by the final else.
    if (byte < 0x80) follow = 0;
    else if (byte >= 0xC2 && byte <= 0xDF) follow = 1;
    else if (byte >= 0xE0 && byte <= 0xEF) follow = 2;
    else if (byte >= 0xF0 && byte <= 0xF4) follow = 3;
    else return false;
    for (int k = 1; k <= follow; ++k) {
      // i + k reaching the size means the sequence is cut off by the end of the text.
      if (i + k >= text.size()) return false;
      auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
    }
    // After E0 the second byte must be at least A0, after ED at most 9F, after F0 at least 90, and
    // after F4 at most 8F; other values give false.
    if (follow == 2) {
      auto second = static_cast<unsigned char>(text[i + 1]);
      if (byte == 0xE0 && second < 0xA0) return false;
      if (byte == 0xED && second > 0x9F) return false;
    } else if (follow == 3) {
      auto second = static_cast<unsigned char>(text[i + 1]);
      if (byte == 0xF0 && second < 0x90) return false;
      if (byte == 0xF4 && second > 0x8F) return false;
    }
    i += static_cast<std::size_t>(follow) + 1;
  }
  return true;
}

char32_t NextCodePoint(std::string_view text, std::size_t& offset) {
  const auto lead = static_cast<unsigned char>(text[offset]);
  int length = 1;
  char32_t code = lead;
  if (lead >= 0xF0) {
    length = 4;
    code = lead & 0x07;
  } else if (lead >= 0xE0) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xC0) {
    length = 2;
    code = lead & 0x1F;
  }
  // A sequence cut off by the end consumes only its lead, and the lead's masked bits are returned:
  // a lone E4 yields 4.
  if (offset + length > text.size()) length = 1;
  // Continuation bytes are not checked; only their low six bits are used. Example: E4 B8 AD gives
  // 0x4, then 0x138, then 0x4E2D.
  for (int i = 1; i < length; ++i) code = (code << 6) | (static_cast<unsigned char>(text[offset + i]) & 0x3F);
  offset += length;
  return code;
}

bool IsWideCodePoint(char32_t code) {
  return (code >= 0x1100 && code <= 0x115F) || (code >= 0x2E80 && code <= 0xA4CF) ||
         (code >= 0xAC00 && code <= 0xD7A3) || (code >= 0xF900 && code <= 0xFAFF) ||
         (code >= 0xFE30 && code <= 0xFE4F) || (code >= 0xFF00 && code <= 0xFF60) ||
         (code >= 0xFFE0 && code <= 0xFFE6) || (code >= 0x20000 && code <= 0x3FFFD);
}

void AppendUtf8(std::string& out, char32_t code) {
  // Example: 0xD800 and 0x110000 both become U+FFFD, written as EF BF BD.
  if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    // Example: U+00E9 gives 0xC0|(0xE9>>6) = C3 and 0x80|(0xE9&0x3F) = A9.
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    // Only code points from 0x10000 to 0x10FFFF reach this branch, so code >> 18 is at most 4 and
    // the lead byte stays between F0 and F4.
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace zidezo
