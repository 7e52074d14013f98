/*
 * Converts text between UTF-8 and other code pages through iconv, with the single loop Convert
 * shared by every entry point. Each caller supplies the handler for a sequence iconv rejects:
 * returning nothing fails the whole conversion, while returning a count lets the handler append a
 * replacement and skips that many input bytes. DecodeTextFile picks the source encoding from a
 * byte-order mark, or else from whether the bytes are valid UTF-8.
 */
#include "base/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

#include "base/Text.h"

namespace zidezo {
namespace {

// One iconv conversion; a sequence it cannot convert is passed to on_bad, which appends its
// replacement and says how many input bytes to skip.
template <typename OnBad>
std::optional<std::string> Convert(const char* to, const char* from, std::string_view input, OnBad on_bad) {
  iconv_t converter = iconv_open(to, from);
  // An encoding pair that iconv does not know, such as an unknown code-page name, gives nullopt.
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string result;
  std::vector<char> buffer(4096);
  char* in = const_cast<char*>(input.data());
  std::size_t in_left = input.size();
  while (in_left > 0) {
    char* out = buffer.data();
    std::size_t out_left = buffer.size();
    const std::size_t done = iconv(converter, &in, &in_left, &out, &out_left);
    // Whatever iconv wrote is kept after every call, whether it finished or stopped early.
    result.append(buffer.data(), out - buffer.data());
    if (done != static_cast<std::size_t>(-1)) break;
    // E2BIG only means the 4096-byte buffer filled; the loop continues with the same buffer
    // emptied.
    if (errno == E2BIG) continue;
    // Resets the conversion state before resuming past the rejected bytes; every errno other than
    // E2BIG reaches on_bad.
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    const std::optional<std::size_t> skip = on_bad(std::string_view(in, in_left), result);
    if (!skip) {
      iconv_close(converter);
      return std::nullopt;
    }
    in += *skip;
    in_left -= *skip;
  }
  iconv_close(converter);
  return result;
}

std::size_t Utf8SequenceLength(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  // Length from the lead byte, e.g. 0xE4 gives 3.
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  // A truncated or invalid sequence counts as a single byte.
  if (length > text.size() || !IsValidUtf8(text.substr(0, length))) length = 1;
  return length;
}

// The code point of the UTF-8 sequence at the start of text (U+FFFD for a bad one).
char32_t CodePointAt(std::string_view text, std::size_t length) {
  const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(text[i])); };
  if (length == 1) return byte(0) < 0x80 ? byte(0) : 0xFFFD;
  // The mask keeps the lead byte's payload bits: for length 3, 0xFF >> 4 = 0x0F. E4 B8 AD gives
  // 0x4, then 0x138, then 0x4E2D.
  char32_t point = byte(0) & (0xFF >> (length + 1));
  for (std::size_t i = 1; i < length; ++i) point = (point << 6) | (byte(i) & 0x3F);
  return point;
}

}  // namespace

std::optional<std::string> CodePageToUtf8(const char* code_page, std::string_view bytes) {
  return Convert("UTF-8", code_page, bytes, [](std::string_view, std::string&) { return std::optional<std::size_t>(); });
}

std::string Utf8ToCodePageWithReferences(const char* code_page, std::string_view text) {
  auto converted = Convert(code_page, "UTF-8", text, [](std::string_view rest, std::string& out) {
    const std::size_t length = Utf8SequenceLength(rest);
    // Written in decimal, e.g. U+4E2D becomes "&#20013;".
    out += "&#" + std::to_string(static_cast<unsigned long>(CodePointAt(rest, length))) + ";";
    return std::optional<std::size_t>(length);
  });
  return converted.value_or(std::string());
}

std::optional<std::string> GbkToUtf8(std::string_view bytes) {
  return Convert("UTF-8", "GBK", bytes, [](std::string_view, std::string&) { return std::optional<std::size_t>(); });
}

std::string DecodeTextFile(std::string_view bytes) {
  // Once the mark is removed, the rest is returned as UTF-8 without being checked.
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  else if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    const char* from = bytes[0] == '\xFF' ? "UTF-16LE" : "UTF-16BE";
    bytes.remove_prefix(2);
    auto text = Convert("UTF-8", from, bytes, [](std::string_view rest, std::string& out) {
      out += "\xEF\xBF\xBD";
      // One U+FFFD per rejected two-byte unit, or for an odd trailing byte.
      return std::optional<std::size_t>(rest.size() < 2 ? rest.size() : 2);
    });
    return text.value_or(std::string());
  } else if (!IsValidUtf8(bytes)) {
    // Bytes that have no mark and are not valid UTF-8 are read as GBK; each byte that is rejected
    // becomes U+FFFD.
    auto text = Convert("UTF-8", "GBK", bytes, [](std::string_view, std::string& out) {
      out += "\xEF\xBF\xBD";
      return std::optional<std::size_t>(1);
    });
    return text.value_or(std::string());
  }
  return std::string(bytes);
}

std::string Utf8ToGbk(std::string_view text, std::string_view replacement, int* replaced) {
  int count = 0;
  auto gbk = Convert("GBK", "UTF-8", text, [&](std::string_view rest, std::string& out) {
    out += replacement;
    ++count;
    return std::optional<std::size_t>(Utf8SequenceLength(rest));
  });
  // When the converter cannot open, the count is 0 and the result is empty.
  if (replaced != nullptr) *replaced = count;
  return gbk.value_or(std::string());
}

}  // namespace zidezo
