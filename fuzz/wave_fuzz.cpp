// Arbitrary bytes as a wave file and as audio for the decoder: read, cut a segment. No input may
// crash, hang or read past its bytes; a wave that reads has a data chunk within the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "media/AudioClip.h"
#include "media/WaveFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  zidezo::TWaveFormat format;
  zidezo::Bytes samples;
  std::string error;
  if (zidezo::ReadWave(bytes, format, samples, error)) {
    if (samples.size() > size || format.channels == 0 || format.samplesPerSecond == 0) std::abort();
  } else if (error.empty()) {
    std::abort();
  }
  (void)zidezo::ExtractSegment(zidezo::Bytes(data, data + size), 10, 500, error);
  return 0;
}
