#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Bytes.h"

namespace zidezo::decks {

// One media file of a deck: the name the notes use and the archive entry that holds it.
struct TMediaEntry {
  std::string name;   // "apple.mp3"
  std::string entry;  // "0"
};

inline constexpr std::size_t kMaxMediaNameBytes = 255;
inline constexpr std::size_t kMaxMediaEntries = 200'000;

// Whether a media name is a plain file name: not empty, at most kMaxMediaNameBytes, valid UTF-8,
// no "/", "\", control character or drive ("C:"), not "." or "..". A map naming any other is hostile.
bool IsPlainMediaName(std::string_view name);

// The classic map: a JSON object {"0": "apple.mp3", ...}. Nothing, with the reason, for text that
// is no such object, names an entry twice, or names a file that is not plain.
std::optional<std::vector<TMediaEntry>> ParseJsonMediaMap(std::string_view text, std::string& error);

// The newer map (already decompressed): a protobuf message whose field 1 repeats an entry of
// field 1 name, 2 size, 3 checksum and 255 the archive entry's number (else its position). Only
// these fields are read; others are skipped. Bounded: at most kMaxMediaEntries entries, names as
// IsPlainMediaName. Nothing, with the reason, for bytes that are no such message.
std::optional<std::vector<TMediaEntry>> ParseProtobufMediaMap(const Bytes& bytes, std::string& error);
// The newer map written from names (for tests and fixtures): entry i is archive entry "i".
Bytes WriteProtobufMediaMap(const std::vector<std::string>& names);

}  // namespace zidezo::decks
