#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Bytes.h"

namespace zidezo {

class IAudioOutput;

// A short sound decoded whole: a word's recording, a synthesised word.
struct TAudioClip {
  std::vector<std::int16_t> samples;  // interleaved
  int channels = 1;
  int sampleRate = 0;
};

// Decodes audio bytes of any format libsndfile reads; nothing with a message when they are no audio.
std::optional<TAudioClip> DecodeClip(const Bytes& bytes, std::string& error);

// Starts the clip on the output from its beginning (what played there stops); false, with the
// device's message, when the clip is empty or the device refuses it.
bool PlayClip(IAudioOutput& output, const TAudioClip& clip, std::string& error);

// The clip at another sample rate (libsamplerate); the clip itself when the rates are equal, an
// empty clip when the ratio is beyond what libsamplerate converts (256 either way).
TAudioClip ConvertRate(const TAudioClip& clip, int sample_rate);

// A PCM wave file (16 bits, 8 when the source is 8-bit) of the decoded audio from start_ms to
// end_ms. A negative start is 0, an end past the length is the length, a start past the end gives
// an empty segment. Nothing with a message when the bytes are no audio.
std::optional<Bytes> ExtractSegment(const Bytes& file_bytes, std::int64_t start_ms, std::int64_t end_ms,
                                    std::string& error);

}  // namespace zidezo
