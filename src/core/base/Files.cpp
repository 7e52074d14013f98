/*
 * Reads whole files or streams into memory under a byte limit, throwing std::runtime_error with a
 * message naming the source on each failure. ReadWholeFile checks the file's type and size through
 * the open descriptor, then enforces the limit again while reading. TDescriptor closes the
 * descriptor on every exit, including a throw.
 */
#include "base/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <istream>
#include <stdexcept>

namespace zidezo {
namespace {

std::string SizeText(std::uint64_t bytes) {
  // Sizes are truncated to whole units: 3,500,000 bytes gives "3 MB" and 1536 gives "1 KB".
  if (bytes >= (1ull << 20)) return std::to_string(bytes >> 20) + " MB";
  if (bytes >= 1024) return std::to_string(bytes >> 10) + " KB";
  return std::to_string(bytes) + " 字节";
}

std::runtime_error TooLarge(const std::string& what, std::uint64_t limit) {
  return std::runtime_error("文件太大（不能超过 " + SizeText(limit) + "）：" + what);
}

// Closes the descriptor whatever happens.
struct TDescriptor {
  int value = -1;
  ~TDescriptor() {
    if (value >= 0) ::close(value);
  }
};

}  // namespace

std::string ReadWholeFile(const std::filesystem::path& file, std::uint64_t limit) {
  const std::string name = file.string();
  // Non-blocking, so that opening a pipe nobody writes to does not wait for ever.
  TDescriptor descriptor{::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
  if (descriptor.value < 0) throw std::runtime_error("无法读取文件 " + name + "：" + std::strerror(errno));
  struct stat status {};
  // fstat checks the descriptor that was opened, not the path a second time.
  if (::fstat(descriptor.value, &status) != 0) throw std::runtime_error("无法读取文件 " + name + "：" + std::strerror(errno));
  if (S_ISDIR(status.st_mode)) throw std::runtime_error(name + " 是文件夹，不是文件");
  if (!S_ISREG(status.st_mode)) throw std::runtime_error(name + " 不是普通文件（设备或管道），不能读取");
  // The reported size is checked before any read and then used to reserve the buffer.
  if (static_cast<std::uint64_t>(status.st_size) > limit) throw TooLarge(name, limit);
  std::string content;
  content.reserve(static_cast<std::size_t>(status.st_size));
  char buffer[64 * 1024];
  while (true) {
    const ssize_t count = ::read(descriptor.value, buffer, sizeof buffer);
    // A read interrupted by a signal is retried.
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) throw std::runtime_error("读取文件 " + name + " 时出错：" + std::strerror(errno));
    if (count == 0) break;
    // A file that grows while it is read is bound all the same.
    if (content.size() + static_cast<std::size_t>(count) > limit) throw TooLarge(name, limit);
    content.append(buffer, static_cast<std::size_t>(count));
  }
  return content;
}

std::string ReadWholeStream(std::istream& stream, std::uint64_t limit, const std::string& what) {
  std::string content;
  char buffer[4096];
  // Continues while a full block was read or a short final read still returned bytes; gcount is
  // that read's count.
  while (stream.read(buffer, sizeof buffer) || stream.gcount() > 0) {
    if (content.size() + static_cast<std::size_t>(stream.gcount()) > limit) throw TooLarge(what, limit);
    content.append(buffer, static_cast<std::size_t>(stream.gcount()));
  }
  // Reaching the end sets eof and fail, which is normal; only bad() marks a real read error.
  if (stream.bad()) throw std::runtime_error("读取" + what + "时出错");
  return content;
}

}  // namespace zidezo
