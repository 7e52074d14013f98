#pragma once

#include <algorithm>
#include <cstdint>

namespace zidezo {

// More answers than anyone gives. A stored round beyond it (or below 0) is damage and is read as
// the nearest bound, so that counting one more answer can never overflow.
inline constexpr int kMaxRound = 1'000'000'000;
inline int ClampRound(std::int64_t stored) { return static_cast<int>(std::clamp<std::int64_t>(stored, 0, kMaxRound)); }

}  // namespace zidezo
