/*
 * Encodes one half-scale sine tone in several formats with libsndfile and checks that DecodeClip
 * turns each into 16-bit samples whose peak stays near half of full scale. ToneFile writes the
 * tone and reads the file back as bytes, and each parameter row names a container and a sample
 * encoding.
 */
#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "TestSupport.h"
#include "base/Bytes.h"
#include "media/AudioClip.h"

namespace zidezo {
namespace {

// One second at this rate is 22050 frames, so both the tone buffer and the write use kRate as
// their length.
constexpr int kRate = 22050;
constexpr double kAmplitude = 0.5;

// One second of a 440 Hz tone at half of full scale, written by libsndfile in the given format.
Bytes ToneFile(const std::filesystem::path& path, int format) {
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 1;
  info.format = format;
  // The path has no extension, so libsndfile takes the format only from info.format.
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
  // On failure an empty buffer comes back, and the test's ASSERT_FALSE(bytes.empty()) stops there.
  if (file == nullptr) return {};
  std::vector<double> tone(kRate);
  for (int i = 0; i < kRate; ++i) tone[i] = kAmplitude * std::sin(2 * M_PI * 440 * i / kRate);
  sf_writef_double(file, tone.data(), kRate);
  sf_close(file);
  return ToBytes(testing::ReadFile(path));
}

struct TFormatCase {
  const char* test;
  int format;
  friend void PrintTo(const TFormatCase& row, std::ostream* out) { *out << row.test; }
};

class DecodedPeak : public ::testing::TestWithParam<TFormatCase> {};

// Floating-point waves once decoded as silence (every sample 0 or ±1); a decoder that stretched
// each file to full scale would fail the upper bound.
TEST_P(DecodedPeak, IsTheTonesHalfScaleInEveryFormat) {
  testing::TemporaryFolder folder;
  const Bytes bytes = ToneFile(folder.Path() / "tone", GetParam().format);
  ASSERT_FALSE(bytes.empty());
  std::string error;
  const std::optional<TAudioClip> clip = DecodeClip(bytes, error);
  ASSERT_TRUE(clip) << error;
  ASSERT_FALSE(clip->samples.empty());
  int peak = 0;
  // Each sample is widened to int before abs, so -32768 gets a positive magnitude.
  for (const std::int16_t sample : clip->samples) peak = std::max(peak, std::abs(static_cast<int>(sample)));
  // Dividing by 32768 maps the peak to full scale. A peak of 16384 gives 0.5, inside the bounds
  // 0.425 and 0.575.
  EXPECT_GT(peak / 32768.0, kAmplitude * 0.85);
  EXPECT_LT(peak / 32768.0, kAmplitude * 1.15);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DecodedPeak,
    ::testing::Values(TFormatCase{"wave_16_bit", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                      TFormatCase{"wave_24_bit", SF_FORMAT_WAV | SF_FORMAT_PCM_24},
                      TFormatCase{"wave_float_32", SF_FORMAT_WAV | SF_FORMAT_FLOAT},
                      TFormatCase{"wave_float_64", SF_FORMAT_WAV | SF_FORMAT_DOUBLE},
                      TFormatCase{"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
                      TFormatCase{"ogg_vorbis", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
                      TFormatCase{"mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III}),
    [](const auto& info) { return std::string(info.param.test); });

}  // namespace
}  // namespace zidezo
