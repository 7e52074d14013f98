#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string_view>

namespace zidezo {

// Temporary files that a run killed midway leaves behind are told from those of a run still going
// by a lock: a run holds an exclusive lock on each of its temporary files while it writes them,
// and the system drops the lock when the run ends, however it ends.

// Takes the lock on the open file; false when another run holds it.
bool HoldTemporaryFile(int descriptor);

// Removes the files of the folder whose names start with prefix and end with suffix, that no run
// holds and that were last written longer ago than min_age (a new file is locked a moment after
// it is made). With each file its companions of the given endings go too (a database's
// "-journal"). settle, when given, sees each stale file first, while it is still held. Returns how
// many files were removed; never throws.
int SweepStaleFiles(const std::filesystem::path& folder, std::string_view prefix, std::string_view suffix,
                    std::initializer_list<std::string_view> companions = {},
                    std::chrono::seconds min_age = std::chrono::seconds(60),
                    const std::function<void(const std::filesystem::path&)>& settle = {});

}  // namespace zidezo
