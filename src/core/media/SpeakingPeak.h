#pragma once

#include <cstdint>

namespace zidezo {

// One column of a waveform: the loudest sample of each channel in it (0 to 32767; a mono sound
// gives both the same).
struct TSpeakingPeak {
  std::uint16_t right = 0;
  std::uint16_t left = 0;
};

}  // namespace zidezo
