#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace zidezo {

// The lock of a data root: held by the program while it runs and by every command that writes
// while it writes, so that two writers never work on one installation at once. It is the file
// kLockFileName in the data root, created exclusively, locked with flock and fcntl and holding
// the process number, the program name and the host name in three lines: the form the program's
// own lock file has, so that each side sees the other's lock. A lock whose holder has died (its
// process is gone and its file lock released) is taken over.
class TDataRootLock {
 public:
  static constexpr const char* kLockFileName = "zidezo.lock";

  enum class TResult { kTaken, kHeldByOther, kFailed };

  // program is the name written into the lock file.
  TDataRootLock(std::filesystem::path root, std::string program);
  ~TDataRootLock();
  TDataRootLock(const TDataRootLock&) = delete;
  TDataRootLock& operator=(const TDataRootLock&) = delete;

  // One attempt. kFailed (with the reason) when the data root cannot hold the lock file.
  TResult TryTake(std::string& error);
  // Attempts until the lock is taken or `patience` has passed; calls waiting once, before the
  // first wait, so that the caller can say why nothing happens. False with the reason.
  bool Take(std::chrono::milliseconds patience, const std::function<void()>& waiting, std::string& error);
  void Release();
  bool Held() const { return descriptor_ >= 0; }
  const std::filesystem::path& File() const { return file_; }

 private:
  bool HolderIsGone() const;

  std::filesystem::path file_;
  std::string program_;
  int descriptor_ = -1;
};

}  // namespace zidezo
