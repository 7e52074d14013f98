#include "data/DataRootLock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace zidezo {
namespace {

constexpr auto kRetryInterval = std::chrono::milliseconds(100);

// flock for this machine's processes, fcntl for a data root on a network file system.
bool LockDescriptor(int descriptor) {
  if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) return false;
  struct flock range {};
  range.l_type = F_WRLCK;
  range.l_whence = SEEK_SET;
  return ::fcntl(descriptor, F_SETLK, &range) == 0;
}

std::string HostName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

}  // namespace

TDataRootLock::TDataRootLock(std::filesystem::path root, std::string program)
    : file_(std::move(root) / kLockFileName), program_(std::move(program)) {}

TDataRootLock::~TDataRootLock() { Release(); }

TDataRootLock::TResult TDataRootLock::TryTake(std::string& error) {
  if (Held()) return TResult::kTaken;
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int descriptor = ::open(file_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (descriptor < 0) {
      if (errno != EEXIST) {
        error = "数据目录 " + file_.parent_path().string() + " 不能写入（无法创建锁文件）：" + std::strerror(errno);
        return TResult::kFailed;
      }
      if (attempt == 0 && HolderIsGone()) continue;  // removed a dead holder's file: try once more
      return TResult::kHeldByOther;
    }
    if (!LockDescriptor(descriptor)) {
      // Someone who found the file a moment ago took it over; theirs it is.
      ::close(descriptor);
      return TResult::kHeldByOther;
    }
    const std::string content = std::to_string(::getpid()) + "\n" + program_ + "\n" + HostName() + "\n";
    if (::write(descriptor, content.data(), content.size()) != static_cast<ssize_t>(content.size()) ||
        ::fsync(descriptor) != 0) {
      error = "数据目录 " + file_.parent_path().string() + " 不能写入（无法写锁文件）：" + std::strerror(errno);
      ::unlink(file_.c_str());
      ::close(descriptor);
      return TResult::kFailed;
    }
    descriptor_ = descriptor;
    return TResult::kTaken;
  }
  return TResult::kHeldByOther;
}

bool TDataRootLock::HolderIsGone() const {
  const int descriptor = ::open(file_.c_str(), O_RDWR | O_CLOEXEC);
  if (descriptor < 0) return errno == ENOENT;  // released meanwhile
  char text[64] = {};
  const ssize_t count = ::read(descriptor, text, sizeof text - 1);
  // A file still being written (no process number yet) belongs to a holder that is alive.
  const long pid = count > 0 ? std::strtol(text, nullptr, 10) : 0;
  const bool processGone = pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
  // A live holder keeps its file lock; only a file nobody locks may be removed.
  bool gone = false;
  if (processGone && LockDescriptor(descriptor)) {
    struct stat opened {}, named {};
    // Remove only the file inspected, never one a new holder has just created under the name.
    gone = ::fstat(descriptor, &opened) == 0 && ::stat(file_.c_str(), &named) == 0 && opened.st_ino == named.st_ino &&
           ::unlink(file_.c_str()) == 0;
  }
  ::close(descriptor);
  return gone;
}

bool TDataRootLock::Take(std::chrono::milliseconds patience, const std::function<void()>& waiting,
                         std::string& error) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  bool told = false;
  while (true) {
    switch (TryTake(error)) {
      case TResult::kTaken: return true;
      case TResult::kFailed: return false;
      case TResult::kHeldByOther: break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      error = "数据目录 " + file_.parent_path().string() + " 正被另一个 Zidezo 程序或命令使用，请等它结束后再试。";
      return false;
    }
    if (!told && waiting) waiting();
    told = true;
    std::this_thread::sleep_for(kRetryInterval);
  }
}

void TDataRootLock::Release() {
  if (!Held()) return;
  ::unlink(file_.c_str());
  ::close(descriptor_);
  descriptor_ = -1;
}

}  // namespace zidezo
