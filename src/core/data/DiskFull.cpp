#include "data/DiskFull.h"

#include <sqlite3.h>

namespace zidezo {

bool NamesFullDisk(std::string_view channel_error) {
  // The channel's errors carry the engine's own words, and those for a full disk are fixed.
  return channel_error.find(sqlite3_errstr(SQLITE_FULL)) != std::string_view::npos;
}

}  // namespace zidezo
