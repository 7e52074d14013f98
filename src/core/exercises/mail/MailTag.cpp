/*
 * Packs a tag into one cipher block. Byte 0 holds the mark, byte 1 the parameter, bytes 2-3 the
 * kind, 4-7 the size and 14-15 the random number, all little-endian, with the rest zero.
 * EncodeMailTag enciphers that block with the hex key, and TaggedSubject appends the digits after
 * the marker. ReadMailTag reverses this: it finds the marker, deciphers the 32 digits after it,
 * checks the mark byte, unpacks the fields and filters them by kind.
 */
#include "exercises/mail/MailTag.h"

#include <random>

#include "base/Text.h"
#include "crypto/Cipher.h"

namespace zidezo::exercises {
namespace {

constexpr std::uint8_t kTagMark = 0xA8;
constexpr std::size_t kTagDigits = 32;
constexpr std::uint16_t kRandomLimit = 60000;

// Lowest byte first: 0x1234 with size 2 becomes the bytes 0x34, 0x12.
void PutLittleEndian(Bytes& block, std::size_t offset, std::uint32_t value, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) block[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t GetLittleEndian(const Bytes& block, std::size_t offset, std::size_t size) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < size; ++i) value |= static_cast<std::uint32_t>(block[offset + i]) << (8 * i);
  return value;
}

bool KindAccepted(int kind, std::string_view acceptedKinds) {
  for (const std::string& part : Split(acceptedKinds, ',')) {
    const std::string text = Trim(part);
    // Kinds are compared as decimal text after trimming, so "1, 3" accepts kind 3 but "01" never
    // matches 1. An empty list accepts nothing.
    if (!text.empty() && text == std::to_string(kind)) return true;
  }
  return false;
}

}  // namespace

std::string EncodeMailTag(const TMailTag& tag, std::string_view hexKey) {
  Bytes block(kAesBlockSize, 0);
  block[0] = kTagMark;
  block[1] = tag.parameter;
  // Only the low 16 bits of the kind are kept.
  PutLittleEndian(block, 2, static_cast<std::uint16_t>(tag.kind), 2);
  PutLittleEndian(block, 4, tag.size, 4);
  PutLittleEndian(block, 14, tag.random, 2);
  return EncipherBlock(hexKey, block);
}

std::string HeaderSafeText(std::string_view text) {
  std::string safe(text);
  for (char& c : safe) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = ' ';
  }
  return safe;
}

std::string TaggedSubject(std::string_view title, const TMailTag& tag, std::string_view hexKey) {
  return Trim(HeaderSafeText(title)) + "  (" + kTagMarker + EncodeMailTag(tag, hexKey) + ")";
}

std::optional<TTagReading> ReadMailTag(std::string_view subject, std::string_view acceptedKinds,
                                       std::string_view hexKey) {
  const std::size_t marker = subject.find(kTagMarker);
  if (marker == std::string_view::npos) return std::nullopt;
  // Only the first marker counts, and the 32 characters after it are the digits. A subject cut
  // short gives nothing.
  const std::string_view digits = subject.substr(marker + std::string_view(kTagMarker).size(), kTagDigits);
  if (digits.size() < kTagDigits) return std::nullopt;
  Bytes block;
  try {
    block = DecipherBlock(hexKey, digits);
  } catch (const EAESError&) {
    return std::nullopt;
  }
  // The mark byte is the only test that the deciphered block is a tag made with this key.
  if (block.size() < kAesBlockSize || block[0] != kTagMark) return std::nullopt;
  TTagReading reading;
  reading.tag.parameter = block[1];
  reading.tag.kind = static_cast<int>(GetLittleEndian(block, 2, 2));
  reading.tag.size = GetLittleEndian(block, 4, 4);
  reading.tag.random = static_cast<std::uint16_t>(GetLittleEndian(block, 14, 2));
  if (!KindAccepted(reading.tag.kind, acceptedKinds)) return std::nullopt;
  // Drops the "(" that TaggedSubject puts before the marker: a subject "Unit 3  (" + marker +
  // digits + ")" gives the title "Unit 3".
  const std::size_t titleEnd = marker > 0 && subject[marker - 1] == '(' ? marker - 1 : marker;
  reading.title = Trim(subject.substr(0, titleEnd));
  // Whole kilobytes plus one: 0 and 1023 bytes give 1, 1024 gives 2, and 5000 gives 5.
  reading.sizeKb = static_cast<int>((reading.tag.size >> 10) + 1);
  return reading;
}

std::string SizeText(int sizeKb) { return std::to_string(sizeKb) + "K"; }

std::uint16_t MailTagRandom() {
  // The system's entropy, never a clock seed: mails sent in the same second differ.
  static thread_local std::random_device source;
  // Uniform over 0 to 59999.
  return static_cast<std::uint16_t>(std::uniform_int_distribution<unsigned>(0, kRandomLimit - 1)(source));
}

}  // namespace zidezo::exercises
