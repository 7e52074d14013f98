#include "base/WordFiles.h"

#include <chrono>
#include <map>
#include <mutex>
#include <unordered_map>

#include "base/Text.h"

namespace zidezo {

namespace fs = std::filesystem;

namespace {

// The names in one folder by their lower-case form (the first of several that differ only in case).
struct TFolderListing {
  bool listed = false;  // an empty folder is listed once too
  fs::file_time_type changed;
  std::unordered_map<std::string, std::string> names;
};

// A folder's entry named like name without regard to ASCII case. The folder is listed once and
// listed again only when its modification time changes: a collection of many thousand recordings
// is not read for every word.
std::optional<fs::path> FindNameNoCase(const fs::path& folder, std::string_view name) {
  static std::mutex mutex;
  static std::map<fs::path, TFolderListing> listings;
  std::error_code error;
  const fs::file_time_type changed = fs::last_write_time(folder, error);
  if (error) return std::nullopt;
  std::lock_guard lock(mutex);
  TFolderListing& listing = listings[folder];
  if (!listing.listed || listing.changed != changed) {
    listing.listed = true;
    listing.changed = changed;
    listing.names.clear();
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
      const std::string found = entry->path().filename().string();
      listing.names.emplace(ToLowerAscii(found), found);
    }
  }
  const auto found = listing.names.find(ToLowerAscii(name));
  if (found == listing.names.end()) return std::nullopt;
  return folder / found->second;
}

}  // namespace

std::optional<std::string> WordFileName(std::string_view word, std::string_view extension) {
  if (Trim(word).empty() || word.front() == '.') return std::nullopt;
  if (word.size() + extension.size() > kMaxWordFileNameBytes) return std::nullopt;
  for (const char c : word) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F) return std::nullopt;
  }
  return std::string(word) + std::string(extension);
}

std::string FirstCharacter(std::string_view word) {
  if (word.empty()) return {};
  const auto lead = static_cast<unsigned char>(word[0]);
  std::size_t length = 1;
  if (lead >= 0xF0) {
    length = 4;
  } else if (lead >= 0xE0) {
    length = 3;
  } else if (lead >= 0xC0) {
    length = 2;
  }
  if (length > word.size() || !IsValidUtf8(word.substr(0, length))) length = 1;
  return std::string(word.substr(0, length));
}

std::vector<std::filesystem::path> WordRecordingFiles(const std::filesystem::path& wav_folder, std::string_view word) {
  const std::optional<std::string> name = WordFileName(word, ".wav");
  if (!name) return {};
  return {wav_folder / FirstCharacter(word) / *name, wav_folder / *name};
}

std::optional<std::filesystem::path> FindWordRecording(const std::filesystem::path& wav_folder,
                                                       std::string_view word) {
  const std::vector<fs::path> places = WordRecordingFiles(wav_folder, word);
  for (const auto& path : places) {
    if (IsFile(path)) return path;
  }
  // Collections brought from other systems name their files in any case: "Apple" has
  // wav/a/apple.wav, "apple" wav/A/Apple.wav.
  for (const auto& path : places) {
    fs::path folder = wav_folder;
    if (path.parent_path() != wav_folder) {
      const std::optional<fs::path> sub = FindNameNoCase(wav_folder, path.parent_path().filename().string());
      if (!sub) continue;
      folder = *sub;
    }
    if (const std::optional<fs::path> file = FindNameNoCase(folder, path.filename().string()); file && IsFile(*file)) {
      return file;
    }
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> WordFile(const std::filesystem::path& folder, std::string_view word,
                                              std::string_view extension) {
  const std::optional<std::string> name = WordFileName(word, extension);
  if (!name) return std::nullopt;
  return folder / *name;
}

bool IsFile(const std::filesystem::path& path) noexcept {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

}  // namespace zidezo
