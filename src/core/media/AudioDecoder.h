#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/Bytes.h"

namespace zidezo {

// The sample rates a recording may have; a rate outside them is a damaged file.
inline constexpr int kMinSampleRate = 4000;
inline constexpr int kMaxSampleRate = 192000;

// Decodes audio held in memory (every format libsndfile reads: WAV, FLAC, OGG, MP3) into 16-bit
// interleaved PCM, a block at a time: a long file is never decoded whole.
class TAudioDecoder {
 public:
  // Shares the bytes; they stay alive while the decoder does.
  explicit TAudioDecoder(std::shared_ptr<const Bytes> bytes);
  ~TAudioDecoder();
  TAudioDecoder(const TAudioDecoder&) = delete;
  TAudioDecoder& operator=(const TAudioDecoder&) = delete;

  // False with a message when the bytes are no audio libsndfile reads.
  bool Open(std::string& error);
  bool IsOpen() const { return file_ != nullptr; }
  int Channels() const { return channels_; }
  int SampleRate() const { return sample_rate_; }
  std::int64_t Frames() const { return frames_; }
  bool IsEightBit() const { return eight_bit_; }
  std::int64_t LengthMs() const { return sample_rate_ > 0 ? frames_ * 1000 / sample_rate_ : 0; }

  // Moves to the frame (clamped to 0 .. Frames()); false when the file cannot seek.
  bool Seek(std::int64_t frame);
  std::int64_t Position() const { return position_; }
  // Reads up to frames frames into out (frames × Channels() samples); 0 at the end.
  std::int64_t Read(std::int16_t* out, std::int64_t frames);

  struct TMemory;

 private:
  std::shared_ptr<const Bytes> bytes_;
  std::unique_ptr<TMemory> memory_;
  void* file_ = nullptr;  // SNDFILE*
  int channels_ = 0;
  int sample_rate_ = 0;
  std::int64_t frames_ = 0;
  std::int64_t position_ = 0;
  bool eight_bit_ = false;
  bool float_data_ = false;     // 32- or 64-bit floating-point samples
  std::vector<float> floats_;  // a block of them as read
};

}  // namespace zidezo
