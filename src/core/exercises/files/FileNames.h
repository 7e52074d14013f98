#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zidezo::exercises {

// The longest file name made from a title or an attachment name, in bytes.
inline constexpr std::size_t kMaxCleanNameBytes = 200;

// A file name made from a paper title or a name someone else chose: the last path component only
// ('/' and '\\' both separate), control characters and leading dots and spaces removed, cut to
// kMaxCleanNameBytes at a character boundary (the extension kept); fallback when nothing is left.
std::string CleanFileName(std::string_view name, std::string_view fallback = "未命名");

// New empty files in one folder under names that are free: the cleaned name, else "stem(1).ext",
// "stem(2).ext" ..., created exclusively, readable by the user alone, never replacing a file. The
// next number to try is kept per name, so that many files of one name cost one attempt each.
class TFreeFileNames {
 public:
  explicit TFreeFileNames(std::filesystem::path folder) : folder_(std::move(folder)) {}
  // Nothing (with the reason) when the folder cannot take the file.
  std::optional<std::filesystem::path> Create(const std::string& name, std::string& error);
  const std::filesystem::path& Folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
  std::map<std::string, int> next_;  // cleaned name -> the next number to try (0: the name itself)
};

// One file as TFreeFileNames makes it, for a caller that makes only one.
std::optional<std::filesystem::path> CreateFreeFile(const std::filesystem::path& folder, const std::string& name,
                                                    std::string& error);

// Writes bytes to path through a temporary file beside it and a rename, so that a crash leaves the
// old file or the new one, never half of one. A path naming something other than a regular file or
// a link is refused. False with the reason.
bool WriteFileWhole(const std::filesystem::path& path, std::string_view bytes, std::string& error);

}  // namespace zidezo::exercises
