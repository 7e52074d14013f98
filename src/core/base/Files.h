#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>

namespace zidezo {

// Bounds for whole-file reads, by what the file is for.
inline constexpr std::uint64_t kPasswordFileBytes = 1024;
inline constexpr std::uint64_t kSmallTextFileBytes = 8ull << 20;      // answers, marks, lists
inline constexpr std::uint64_t kRecordingFileBytes = 256ull << 20;    // one word's recording
inline constexpr std::uint64_t kDefaultFileBytes = 1ull << 30;

// The whole content of a regular file of at most limit bytes. Throws std::runtime_error naming
// the file when it cannot be opened, is no regular file (a folder, a device, a pipe: never waited
// on), is larger than limit, or a read fails; never returns part of a file.
std::string ReadWholeFile(const std::filesystem::path& file, std::uint64_t limit = kDefaultFileBytes);

// The same for an open stream (standard input): at most limit bytes, else it throws, naming what.
std::string ReadWholeStream(std::istream& stream, std::uint64_t limit, const std::string& what);

}  // namespace zidezo
