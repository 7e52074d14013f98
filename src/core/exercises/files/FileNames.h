#pragma once

#include <filesystem>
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

// Creates a new empty file for name in folder without ever replacing one: name, else "stem(2).ext",
// "stem(3).ext" ... created exclusively, readable by the user alone. Nothing (with the reason) when
// the folder cannot take it.
std::optional<std::filesystem::path> CreateFreeFile(const std::filesystem::path& folder, const std::string& name,
                                                    std::string& error);

// Writes bytes to path through a temporary file beside it and a rename, so that a crash leaves the
// old file or the new one, never half of one. False with the reason.
bool WriteFileWhole(const std::filesystem::path& path, std::string_view bytes, std::string& error);

}  // namespace zidezo::exercises
