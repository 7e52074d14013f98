#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/Bytes.h"

namespace zidezo {

// The format record of a RIFF wave file (the 18 bytes of the "fmt " chunk).
struct TWaveFormat {
  std::uint16_t formatTag = 1;  // 1 PCM
  std::uint16_t channels = 1;
  std::uint32_t samplesPerSecond = 0;
  std::uint32_t averageBytesPerSecond = 0;
  std::uint16_t blockAlign = 0;
  std::uint16_t bitsPerSample = 0;
  std::uint16_t extraSize = 0;

  static TWaveFormat Pcm(int channels, int sample_rate, int bits);
};

// Reads a wave file held in memory. A format chunk of any size gives its first 18 bytes (the rest
// zero); a data size larger than the bytes present is cut to them; chunks of odd size are padded.
// False with a message naming what is wrong for a file that is not RIFF/WAVE, lacks its format or
// data chunk, or has no channels, no sample rate or a block align that does not match its samples.
bool ReadWave(std::string_view file_bytes, TWaveFormat& format, Bytes& data, std::string& error);
bool ReadWaveFile(const std::filesystem::path& path, TWaveFormat& format, Bytes& data, std::string& error);

// A RIFF/WAVE file of the format's first 16 bytes and the data (padded to an even size).
Bytes WaveBytes(const TWaveFormat& format, const Bytes& data);
// Writes WaveBytes to the path; false with a message when the file cannot be written.
bool WriteWave(const std::filesystem::path& path, const TWaveFormat& format, const Bytes& data, std::string& error);

// One second of silence: 1 channel, 11025 samples per second, 8 bits, 11026 bytes of 128.
Bytes SilenceWave();
// wav/New1.wav, written when it is missing; false when it cannot be written.
bool EnsureSilenceFile(const std::filesystem::path& wav_folder);

}  // namespace zidezo
