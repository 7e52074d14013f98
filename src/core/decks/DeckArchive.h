#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/Bytes.h"

namespace zidezo::decks {

// How much a deck may unpack to: a file that claims or yields more is refused before it fills the
// memory or the disk.
struct TDeckLimits {
  std::uint64_t collection_bytes = 512ull << 20;  // the collection database
  std::uint64_t media_bytes = 32ull << 20;        // one sound or picture
  std::uint64_t map_bytes = 64ull << 20;          // the media map
  std::uint64_t total_bytes = 4ull << 30;         // everything the deck holds
  std::uint64_t entries = 200'000;
  // Above this many bytes an entry may not unpack to more than ratio times its packed size.
  std::uint64_t ratio_from_bytes = 1ull << 20;
  std::uint64_t ratio = 200;
};

// A deck file (a zip archive) opened for reading. Every entry is checked against the limits from
// its directory when the deck opens, and again while it unpacks (a directory may lie).
class TDeckArchive {
 public:
  ~TDeckArchive();
  TDeckArchive(const TDeckArchive&) = delete;
  TDeckArchive& operator=(const TDeckArchive&) = delete;

  // Opens the file, or bytes held in memory; nothing with the reason in error for a file that is
  // no zip archive, is damaged, or holds more than the limits allow.
  static std::unique_ptr<TDeckArchive> Open(const std::filesystem::path& file, const TDeckLimits& limits, std::string& error);
  static std::unique_ptr<TDeckArchive> OpenBytes(Bytes bytes, const TDeckLimits& limits, std::string& error);

  bool Has(std::string_view name) const { return sizes_.count(std::string(name)) > 0; }
  // The entry's bytes, unpacked and at most limit bytes; nothing with the reason otherwise.
  std::optional<Bytes> Read(std::string_view name, std::uint64_t limit, std::string& error);
  const TDeckLimits& Limits() const { return limits_; }

 private:
  TDeckArchive() = default;
  bool Check(std::string& error);

  void* zip_ = nullptr;  // zip_t*
  Bytes bytes_;          // what OpenBytes was given; libzip reads it in place
  TDeckLimits limits_;
  std::map<std::string, std::uint64_t> sizes_;  // entry name -> declared unpacked size
  std::uint64_t unpacked_ = 0;                  // bytes unpacked so far
};

// The zstd magic number that starts every frame.
bool IsZstd(const Bytes& bytes);
// Decompresses zstd frames into at most limit bytes; nothing with the reason for damaged data or
// data that would unpack to more.
std::optional<Bytes> DecompressZstd(const Bytes& packed, std::uint64_t limit, std::string& error);

}  // namespace zidezo::decks
