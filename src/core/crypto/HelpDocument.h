#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/Bytes.h"

namespace zidezo {

// A topic of the manual as the Help table stores it: the document enciphered in ECB blocks under
// the installation's help key (a 16-character text key, zero-padded), then packed as a compressed
// blob.
Bytes PackHelpDocument(std::string_view document, std::string_view key_text);

// The document of a stored topic: unpacked, deciphered, the zero bytes that padded the last block
// dropped. None when the blob is damaged, is not whole cipher blocks, or deciphers into bytes that
// are not UTF-8 text (a wrong key).
std::optional<std::string> UnpackHelpDocument(std::span<const std::uint8_t> stored, std::string_view key_text);

}  // namespace zidezo
