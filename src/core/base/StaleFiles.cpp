/*
 * Finds the temporary files in a folder that were left by runs that have ended, and removes each
 * one with its companion files. A file counts as left behind when an exclusive flock on it can be
 * taken without waiting. Filesystem errors go through error_code, so they skip the entry or end
 * the listing instead of throwing.
 */
#include "base/StaleFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

namespace zidezo {

namespace fs = std::filesystem;

// LOCK_NB makes flock fail at once instead of waiting when another open file description holds the
// lock; a negative descriptor is refused before flock is called.
bool HoldTemporaryFile(int descriptor) { return descriptor >= 0 && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0; }

int SweepStaleFiles(const fs::path& folder, std::string_view prefix, std::string_view suffix,
                    std::initializer_list<std::string_view> companions, std::chrono::seconds min_age,
                    const std::function<void(const fs::path&)>& settle) {
  int removed = 0;
  std::error_code error;
  const auto now = fs::file_time_type::clock::now();
  // One error_code serves both construction and increment, so an unreadable folder or a listing
  // failure ends the loop, and only what was removed so far is counted.
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    // The size check keeps compare from starting past the name's end: with prefix "run-" and
    // suffix ".tmp", "run.tmp" (7 bytes) is shorter than the 8 the two need and is skipped.
    if (name.size() < prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
      continue;
    }
    std::error_code file_error;
    if (!entry->is_regular_file(file_error)) continue;
    const fs::file_time_type written = entry->last_write_time(file_error);
    // A file younger than min_age may not yet be locked by the run that made it, so it is left
    // alone; an unreadable time skips the file too.
    if (file_error || now - written < min_age) continue;
    // O_NOFOLLOW makes open fail on a symbolic link, so a link is skipped rather than locked or
    // removed; O_CLOEXEC keeps the descriptor out of child processes.
    const int descriptor = ::open(entry->path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0) continue;
    // Removed while we hold the lock, so that no run can take the file up in between.
    const bool stale = HoldTemporaryFile(descriptor);
    if (stale && settle) {
      try {
        settle(entry->path());
      } catch (const std::exception&) {
        // what could be settled is; the file goes all the same
      }
    }
    if (stale && fs::remove(entry->path(), file_error)) {
      ++removed;
      // Companions go only after the main file was removed; their failures are ignored and do not
      // change the count.
      for (const std::string_view companion : companions) fs::remove(entry->path().string() + std::string(companion), file_error);
    }
    ::close(descriptor);
  }
  return removed;
}

}  // namespace zidezo
