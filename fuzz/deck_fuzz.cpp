// Arbitrary bytes as a deck file and as both kinds of media map: open, read every note type and
// media file. No input may crash, hang or unpack past the limits; a refusal always says why.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "decks/AnkiDeck.h"
#include "decks/MediaMap.h"

namespace {

// Small limits, so that the fuzzer meets them.
zidezo::decks::TDeckLimits SmallLimits() {
  zidezo::decks::TDeckLimits limits;
  limits.collection_bytes = 1 << 20;
  limits.media_bytes = 64 << 10;
  limits.map_bytes = 64 << 10;
  limits.total_bytes = 4 << 20;
  limits.entries = 1000;
  limits.ratio_from_bytes = 4096;
  return limits;
}

void CheckNames(const std::vector<zidezo::decks::TMediaEntry>& entries) {
  for (const auto& entry : entries) {
    if (!zidezo::decks::IsPlainMediaName(entry.name)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const zidezo::Bytes bytes(data, data + size);
  std::string error;
  if (auto map = zidezo::decks::ParseProtobufMediaMap(bytes, error)) {
    CheckNames(*map);
  } else if (error.empty()) {
    std::abort();
  }
  error.clear();
  if (auto map = zidezo::decks::ParseJsonMediaMap(std::string_view(reinterpret_cast<const char*>(data), size), error)) {
    CheckNames(*map);
  } else if (error.empty()) {
    std::abort();
  }
  error.clear();
  const zidezo::decks::TDeckLimits limits = SmallLimits();
  auto deck = zidezo::decks::TAnkiDeck::OpenBytes(bytes, error, limits);
  if (!deck) {
    if (error.empty()) std::abort();
    return 0;
  }
  const zidezo::decks::TDeckWords words =
      zidezo::decks::DeckWords(deck->Collection(), zidezo::decks::GuessMapping(deck->Collection()));
  for (const auto& word : words.words) {
    if (word.sound.empty()) continue;
    error.clear();
    auto media = deck->Media(word.sound, error);
    if (media ? media->size() > limits.media_bytes : error.empty()) std::abort();
  }
  return 0;
}
