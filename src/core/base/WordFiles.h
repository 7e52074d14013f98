#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zidezo {

// Words become file names only here: a word that could name a file outside its folder, or that no
// file system accepts, has no file at all.

// The word as a file name, or nothing when it contains "/", "\", NUL or a control character,
// starts with ".", is blank or is longer than kMaxWordFileNameBytes (with its extension).
std::optional<std::string> WordFileName(std::string_view word, std::string_view extension);
inline constexpr std::size_t kMaxWordFileNameBytes = 250;

// The first character of the word (a whole UTF-8 character, one byte when the text is not UTF-8).
std::string FirstCharacter(std::string_view word);

// The two places of a word's recording, in the order they are looked at:
// wav/<first character>/<word>.wav and wav/<word>.wav. Empty for a word that cannot be a file name.
std::vector<std::filesystem::path> WordRecordingFiles(const std::filesystem::path& wav_folder, std::string_view word);

// The first of the recording places that is a file; then, when none is, the first that is a file
// when letter case is ignored (in the first character's folder too). Nothing when there is none.
// Never throws.
std::optional<std::filesystem::path> FindWordRecording(const std::filesystem::path& wav_folder,
                                                       std::string_view word);

// folder/<word><extension>, or nothing when the word cannot be a file name.
std::optional<std::filesystem::path> WordFile(const std::filesystem::path& folder, std::string_view word,
                                              std::string_view extension);

// Whether the path names a regular file; false on any error (a name too long, no permission).
bool IsFile(const std::filesystem::path& path) noexcept;

}  // namespace zidezo
