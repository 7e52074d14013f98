#include "crypto/HelpDocument.h"

#include <algorithm>
#include <stdexcept>

#include "base/Text.h"
#include "crypto/Cipher.h"
#include "crypto/CompressedBlob.h"
#include "crypto/MemoryStream.h"

namespace zidezo {
namespace {

Bytes HelpKey(std::string_view key_text) {
  Bytes key(kAesBlockSize, 0);
  std::copy_n(key_text.begin(), std::min(key_text.size(), key.size()), key.begin());
  return key;
}

}  // namespace

Bytes PackHelpDocument(std::string_view document, std::string_view key_text) {
  TMemoryStream plain(ToBytes(document));
  TMemoryStream enciphered;
  EncipherStreamEcb(plain, 0, HelpKey(key_text), enciphered);
  return PackBlob(enciphered.Data());
}

std::optional<std::string> UnpackHelpDocument(std::span<const std::uint8_t> stored, std::string_view key_text) {
  try {
    TMemoryStream enciphered(UnpackBlob(stored));
    if (enciphered.Size() == 0) return std::string();
    TMemoryStream plain;
    DecipherStreamEcb(enciphered, 0, HelpKey(key_text), plain);
    std::string document = ToText(plain.Data());
    // Only the padding of the last block: a document never ends in zero bytes of its own.
    const std::size_t end = document.find_last_not_of('\0');
    document.erase(end == std::string::npos ? 0 : end + 1);
    // A wrong key deciphers into bytes that are not text.
    if (document.find('\0') != std::string::npos || !IsValidUtf8(document)) return std::nullopt;
    return document;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace zidezo
