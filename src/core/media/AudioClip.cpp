/*
 * Moves audio between encoded bytes, in-memory clips of interleaved 16-bit samples and an output
 * device. DecodeClip reads a whole file in blocks, and ConvertRate resamples a clip through
 * libsamplerate's float interface. PlayClip hands a clip to an IAudioOutput, and ExtractSegment
 * cuts a time range from encoded bytes into WAV file bytes. Each decode runs a TAudioDecoder over
 * a copy of the input bytes.
 */
#include "media/AudioClip.h"

#include <samplerate.h>

#include <algorithm>
#include <memory>

#include "media/AudioDecoder.h"
#include "media/AudioOutput.h"
#include "media/WaveFile.h"

namespace zidezo {
namespace {

// Frames per read; a block holds this many frames times the channel count, so 8192 samples for
// stereo.
constexpr std::int64_t kBlockFrames = 4096;

// make_shared copies the bytes into a new shared buffer.
std::shared_ptr<const Bytes> Share(const Bytes& bytes) { return std::make_shared<const Bytes>(bytes); }

}  // namespace

bool PlayClip(IAudioOutput& output, const TAudioClip& clip, std::string& error) {
  // An empty clip, or one with no positive rate, is refused before the output is touched.
  if (clip.samples.empty() || clip.sampleRate <= 0) return false;
  return output.Start({clip.channels, clip.sampleRate}, TPcmBuffer(clip.samples, clip.channels).Pull(), error);
}

std::optional<TAudioClip> DecodeClip(const Bytes& bytes, std::string& error) {
  TAudioDecoder decoder(Share(bytes));
  if (!decoder.Open(error)) return std::nullopt;
  TAudioClip clip;
  clip.channels = decoder.Channels();
  clip.sampleRate = decoder.SampleRate();
  std::vector<std::int16_t> block(kBlockFrames * clip.channels);
  // The loop ends when Read returns 0; from the last, partly filled block only got frames are
  // appended.
  while (const std::int64_t got = decoder.Read(block.data(), kBlockFrames)) {
    clip.samples.insert(clip.samples.end(), block.begin(), block.begin() + got * clip.channels);
  }
  return clip;
}

TAudioClip ConvertRate(const TAudioClip& clip, int sample_rate) {
  // The same rate, a non-positive rate on either side or no samples returns the clip unchanged.
  if (clip.sampleRate == sample_rate || clip.sampleRate <= 0 || sample_rate <= 0 || clip.samples.empty()) return clip;
  const double ratio = static_cast<double>(sample_rate) / clip.sampleRate;
  TAudioClip converted;
  converted.channels = clip.channels;
  converted.sampleRate = sample_rate;
  // A ratio libsamplerate refuses gives nothing, before anything is allocated for it.
  if (src_is_valid_ratio(ratio) == 0) return converted;
  std::vector<float> in(clip.samples.size());
  src_short_to_float_array(clip.samples.data(), in.data(), static_cast<int>(in.size()));
  const long in_frames = static_cast<long>(clip.samples.size() / clip.channels);
  // The buffer gets 16 spare frames over the scaled length: 1000 frames converted from 22050 to
  // 44100 (ratio 2.0) reserve 2016, and only output_frames_gen frames are kept.
  const long out_frames = static_cast<long>(in_frames * ratio) + 16;
  std::vector<float> out(static_cast<std::size_t>(out_frames) * clip.channels);
  SRC_DATA data{};
  data.data_in = in.data();
  data.data_out = out.data();
  data.input_frames = in_frames;
  data.output_frames = out_frames;
  data.src_ratio = ratio;
  // On a conversion error the result has the new rate but no samples.
  if (src_simple(&data, SRC_SINC_FASTEST, clip.channels) != 0) return converted;
  converted.samples.resize(static_cast<std::size_t>(data.output_frames_gen) * clip.channels);
  src_float_to_short_array(out.data(), converted.samples.data(), static_cast<int>(converted.samples.size()));
  return converted;
}

std::optional<Bytes> ExtractSegment(const Bytes& file_bytes, std::int64_t start_ms, std::int64_t end_ms,
                                    std::string& error) {
  TAudioDecoder decoder(Share(file_bytes));
  if (!decoder.Open(error)) return std::nullopt;
  // At most two channels are written; any extra channels are skipped while reading, because the
  // block stride stays decoder.Channels().
  const int channels = std::min(decoder.Channels(), 2);
  const int rate = decoder.SampleRate();
  const bool eight_bit = decoder.IsEightBit();
  // Times are limited to the length before they become frames: a far end must not overflow.
  const std::int64_t length_ms = rate > 0 ? (decoder.Frames() * 1000 + rate - 1) / rate : 0;
  const auto frame_at = [&](std::int64_t ms) { return std::clamp<std::int64_t>(ms, 0, length_ms) * rate / 1000; };
  // 500 ms at 44100 Hz is frame 22050. end is never below start, so a reversed range gives no
  // frames, and an empty range or a failed seek still yields a WAV header with no data.
  const std::int64_t start = std::clamp<std::int64_t>(frame_at(start_ms), 0, decoder.Frames());
  const std::int64_t end = std::clamp<std::int64_t>(frame_at(end_ms), start, decoder.Frames());
  Bytes data;
  if (end > start && decoder.Seek(start)) {
    std::vector<std::int16_t> block(kBlockFrames * decoder.Channels());
    std::int64_t left = end - start;
    while (left > 0) {
      const std::int64_t got = decoder.Read(block.data(), std::min(left, kBlockFrames));
      if (got <= 0) break;
      for (std::int64_t frame = 0; frame < got; ++frame) {
        for (int channel = 0; channel < channels; ++channel) {
          const std::int16_t sample = block[frame * decoder.Channels() + channel];
          // Eight-bit WAV samples are unsigned: the high byte plus 128 maps -32768 to 0 and 32767
          // to 255.
          if (eight_bit) {
            data.push_back(static_cast<std::uint8_t>((sample >> 8) + 128));
          } else {
            // 16-bit samples are written little-endian, low byte first.
            data.push_back(static_cast<std::uint8_t>(sample & 0xFF));
            data.push_back(static_cast<std::uint8_t>((sample >> 8) & 0xFF));
          }
        }
      }
      left -= got;
    }
  }
  return WaveBytes(TWaveFormat::Pcm(channels, rate, eight_bit ? 8 : 16), data);
}

}  // namespace zidezo
