#include "base/WordFiles.h"

#include "base/Text.h"

namespace zidezo {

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
  for (const auto& path : WordRecordingFiles(wav_folder, word)) {
    if (IsFile(path)) return path;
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
