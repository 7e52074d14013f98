#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zidezo {

// Text files of the Chinese formats: read as UTF-8 (with or without its byte-order mark), UTF-16
// with its mark, else GBK; written as GBK.

// The bytes as UTF-8 text. GBK bytes that do not decode become U+FFFD; never fails.
std::string DecodeTextFile(std::string_view bytes);

// GBK bytes as UTF-8, or nothing when they are not GBK.
std::optional<std::string> GbkToUtf8(std::string_view bytes);

// UTF-8 text as GBK. A character GBK lacks becomes the replacement (and is counted); invalid
// UTF-8 bytes are replaced the same way. Never stops early.
std::string Utf8ToGbk(std::string_view text, std::string_view replacement = "?", int* replaced = nullptr);

// Bytes of the named code page (an iconv name such as "GB18030" or "UTF-16LE") as UTF-8; nothing
// when they do not decode.
std::optional<std::string> CodePageToUtf8(const char* code_page, std::string_view bytes);

// UTF-8 text in the named code page for markup: a character the code page lacks becomes the
// character reference "&#N;", so nothing is lost. Invalid UTF-8 bytes become U+FFFD's reference.
std::string Utf8ToCodePageWithReferences(const char* code_page, std::string_view text);

}  // namespace zidezo
