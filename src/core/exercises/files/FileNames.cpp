#include "exercises/files/FileNames.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>

#include "base/Text.h"

namespace zidezo::exercises {
namespace {

// The names one search tries before it gives up on a folder full of one name.
constexpr int kFreeNameAttempts = 10000;

// The length of text cut to at most limit bytes without splitting a UTF-8 sequence.
std::size_t CutAtCharacter(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text.size();
  std::size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

}  // namespace

std::string CleanFileName(std::string_view name, std::string_view fallback) {
  const std::size_t slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  std::string clean;
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) continue;
    if (clean.empty() && (c == '.' || c == ' ')) continue;
    clean += c;
  }
  while (!clean.empty() && clean.back() == ' ') clean.pop_back();
  if (!IsValidUtf8(clean)) clean = fallback;
  if (clean.size() > kMaxCleanNameBytes) {
    const std::size_t dot = clean.rfind('.');
    const std::string extension = dot != std::string::npos && clean.size() - dot <= 16 ? clean.substr(dot) : "";
    const std::string stem = clean.substr(0, clean.size() - extension.size());
    clean = stem.substr(0, CutAtCharacter(stem, kMaxCleanNameBytes - extension.size())) + extension;
  }
  return clean.empty() ? std::string(fallback) : clean;
}

std::optional<std::filesystem::path> TFreeFileNames::Create(const std::string& name, std::string& error) {
  const std::filesystem::path plain(CleanFileName(name));
  const std::string stem = plain.stem().string();
  const std::string extension = plain.extension().string();
  int& next = next_[plain.string()];
  // Files made by others meanwhile are stepped over; a folder full of one name ends the search.
  for (int attempts = 0; attempts < kFreeNameAttempts && next < std::numeric_limits<int>::max(); ++attempts) {
    const int number = next++;
    const std::filesystem::path candidate =
        folder_ / (number == 0 ? plain.string() : stem + "(" + std::to_string(number) + ")" + extension);
    const int descriptor = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor >= 0) {
      ::close(descriptor);
      return candidate;
    }
    if (errno != EEXIST) {
      --next;  // not taken: a later call may try it again
      error = "无法在 " + folder_.string() + " 中创建文件 " + candidate.filename().string() + "：" + std::strerror(errno);
      return std::nullopt;
    }
  }
  error = "文件夹 " + folder_.string() + " 中已有太多名为 " + plain.string() + " 的文件";
  return std::nullopt;
}

std::optional<std::filesystem::path> CreateFreeFile(const std::filesystem::path& folder, const std::string& name,
                                                    std::string& error) {
  return TFreeFileNames(folder).Create(name, error);
}

bool WriteFileWhole(const std::filesystem::path& path, std::string_view bytes, std::string& error) {
  // The rename would put a regular file in place of a device, a pipe or a socket of that name.
  struct stat existing {};
  if (::lstat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode) && !S_ISLNK(existing.st_mode)) {
    error = "无法写入 " + path.string() + "：不是普通文件";
    return false;
  }
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  std::string temporary = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
  const int descriptor = ::mkstemp(temporary.data());
  if (descriptor < 0) {
    error = "无法写入 " + path.string() + "：" + std::strerror(errno);
    return false;
  }
  // mkstemp makes the file private; a saved file is readable as any other the user saves.
  bool written = ::fchmod(descriptor, 0644) == 0;
  for (std::size_t done = 0; written && done < bytes.size();) {
    const ssize_t count = ::write(descriptor, bytes.data() + done, bytes.size() - done);
    if (count < 0 && errno == EINTR) continue;
    written = count > 0;
    if (written) done += static_cast<std::size_t>(count);
  }
  written = written && ::fsync(descriptor) == 0;
  const int saved = errno;
  ::close(descriptor);
  if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
    error = "无法写入 " + path.string() + "：" + std::strerror(written ? errno : saved);
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace zidezo::exercises
