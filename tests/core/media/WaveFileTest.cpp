/*
 * Tests the wave reader, writer and segment cutter on RIFF files built byte by byte. Small helpers
 * assemble little-endian fields, chunks with a declared size and even padding, a PCM format record
 * of a chosen size, and the RIFF wrapper. That lets each table row state one malformed or unusual
 * layout and the outcome expected: either the data size read, or a fragment of the error message.
 * Segment rows cut a two-second file whose sample values encode their position, so the first
 * sample shows where a cut began.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "TestSupport.h"
#include "media/AudioClip.h"
#include "media/WaveFile.h"

namespace zidezo {
namespace {

// Little-endian encoding of the low bytes of value; Le(8000, 2) gives the bytes 0x40, 0x1F.
std::string Le(std::uint32_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

// A chunk whose size field may differ from its body, to model damaged files. An odd-sized body
// gets one zero pad byte, which the size field does not count.
std::string Chunk(const std::string& id, const std::string& body, std::uint32_t declared) {
  return id + Le(declared, 4) + body + (body.size() % 2 ? std::string(1, '\0') : "");
}
// The normal chunk, whose size field states the body's length.
std::string Chunk(const std::string& id, const std::string& body) {
  return Chunk(id, body, static_cast<std::uint32_t>(body.size()));
}

// A format record of mono 16-bit 8000 Hz PCM, padded to the given size.
std::string Format(int size, int channels = 1, int block_align = 2, std::uint32_t rate = 8000) {
  // Fields in order: format tag 1, channels, rate, bytes per second (rate times block align),
  // block align, and 16 bits per sample, for 16 bytes in all.
  std::string body = Le(1, 2) + Le(channels, 2) + Le(rate, 4) + Le(rate * block_align, 4) + Le(block_align, 2) +
                     Le(16, 2);
  // From 18 bytes up, a zero extension size follows. resize then pads with filler bytes, or cuts
  // the record down to exactly size.
  if (size >= 18) body += Le(0, 2);
  body.resize(size, '\x07');
  return body;
}

// The RIFF size counts the 4-byte WAVE tag plus all chunks.
std::string Riff(const std::string& chunks) { return "RIFF" + Le(4 + chunks.size(), 4) + "WAVE" + chunks; }

// Four 16-bit samples with values 1 to 4, 8 bytes in all.
const std::string kSamples = std::string("\x01\x00\x02\x00\x03\x00\x04\x00", 8);

// data_bytes applies only when read is true, and error_part only when it is false. PrintTo names a
// failing row by its test field.
struct TWaveCase {
  const char* test;
  std::string file;
  bool read;
  std::size_t data_bytes;
  const char* error_part;
  friend void PrintTo(const TWaveCase& row, std::ostream* out) { *out << row.test; }
};

class ReadWaveTable : public ::testing::TestWithParam<TWaveCase> {};

TEST_P(ReadWaveTable, ReadsWhatIsThereAndRefusesWhatCannotPlayWithAMessage) {
  const TWaveCase& row = GetParam();
  TWaveFormat format;
  Bytes data;
  std::string error;
  EXPECT_EQ(ReadWave(row.file, format, data, error), row.read) << error;
  if (row.read) {
    EXPECT_EQ(data.size(), row.data_bytes);
    EXPECT_EQ(format.samplesPerSecond, 8000u);
    EXPECT_EQ(format.channels, 1);
  } else {
    EXPECT_NE(error.find(row.error_part), std::string::npos) << error;
  }
}

// The all-ones data size, and the size of 100 with only 6 bytes present, both keep just the bytes
// actually in the file: 8 and 6. Cutting the file at 20 bytes keeps the 12-byte RIFF header and
// the format chunk's 8-byte header, but none of its body. A block align of 3 disagrees with one
// 16-bit channel, which needs 2.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadWaveTable,
    ::testing::Values(
        TWaveCase{"format_of_16_bytes", Riff(Chunk("fmt ", Format(16)) + Chunk("data", kSamples)), true, 8, ""},
        TWaveCase{"format_of_18_bytes", Riff(Chunk("fmt ", Format(18)) + Chunk("data", kSamples)), true, 8, ""},
        TWaveCase{"format_of_40_bytes", Riff(Chunk("fmt ", Format(40)) + Chunk("data", kSamples)), true, 8, ""},
        TWaveCase{"list_chunk_before_data",
                  Riff(Chunk("fmt ", Format(16)) + Chunk("LIST", "INFOISFT") + Chunk("data", kSamples)), true, 8, ""},
        TWaveCase{"odd_chunk_is_padded",
                  Riff(Chunk("fmt ", Format(16)) + Chunk("junk", "abc") + Chunk("data", kSamples)), true, 8, ""},
        TWaveCase{"data_size_all_ones_is_clamped",
                  Riff(Chunk("fmt ", Format(16)) + "data" + Le(0xFFFFFFFF, 4) + kSamples), true, 8, ""},
        TWaveCase{"truncated_data_keeps_what_is_there",
                  Riff(Chunk("fmt ", Format(16)) + "data" + Le(100, 4) + kSamples.substr(0, 6)), true, 6, ""},
        TWaveCase{"truncated_in_the_header", Riff(Chunk("fmt ", Format(16))).substr(0, 20), false, 0, "格式块"},
        TWaveCase{"truncated_before_data", Riff(Chunk("fmt ", Format(16))), false, 0, "数据块"},
        TWaveCase{"not_riff", "RIFX" + std::string(40, '\0'), false, 0, "RIFF"},
        TWaveCase{"channels_zero", Riff(Chunk("fmt ", Format(16, 0)) + Chunk("data", kSamples)), false, 0, "声道"},
        TWaveCase{"rate_zero", Riff(Chunk("fmt ", Format(16, 1, 2, 0)) + Chunk("data", kSamples)), false, 0,
                  "采样率"},
        TWaveCase{"block_align_mismatch", Riff(Chunk("fmt ", Format(16, 1, 3)) + Chunk("data", kSamples)), false, 0,
                  "块对齐"}));

// 96000 Hz does not fit in 16 bits, so reading it back shows whether the rate field was written at
// full width. Bytes per second is 96000 × 2 channels × 2 bytes = 384000.
TEST(WriteWave, WritesTheRateAsThirtyTwoBitsAndReadsBack) {
  testing::TemporaryFolder folder;
  const TWaveFormat written = TWaveFormat::Pcm(2, 96000, 16);
  const Bytes samples(40, 9);
  std::string error;
  ASSERT_TRUE(WriteWave(folder.Path() / "x.wav", written, samples, error)) << error;
  TWaveFormat format;
  Bytes data;
  ASSERT_TRUE(ReadWaveFile(folder.Path() / "x.wav", format, data, error)) << error;
  EXPECT_EQ(format.samplesPerSecond, 96000u);
  EXPECT_EQ(format.averageBytesPerSecond, 384000u);
  EXPECT_EQ(data, samples);
}

TEST(SilenceWave, IsOneSecondOfEightBitSilenceAndIsWrittenWhenMissing) {
  testing::TemporaryFolder folder;
  // The silence file is created in the given folder as New1.wav when it is not already there.
  ASSERT_TRUE(EnsureSilenceFile(folder.Path()));
  TWaveFormat format;
  Bytes data;
  std::string error;
  ASSERT_TRUE(ReadWaveFile(folder.Path() / "New1.wav", format, data, error)) << error;
  EXPECT_EQ(format.samplesPerSecond, 11025u);
  EXPECT_EQ(format.bitsPerSample, 8);
  // 8-bit samples are unsigned, so silence is the midpoint 128.
  EXPECT_EQ(data, Bytes(11026, 128));
}

// A 16-bit mono 8000 Hz file of 2 seconds whose sample n is n mod 1000.
Bytes TwoSecondFile() {
  // 16000 samples at 8000 Hz make two seconds, or 32000 bytes.
  std::string samples;
  for (int n = 0; n < 16000; ++n) samples += Le(n % 1000, 2);
  return ToBytes(Riff(Chunk("fmt ", Format(16)) + Chunk("data", samples)));
}

// start and end are in milliseconds. data_bytes is the expected payload size and first_sample the
// value of the payload's first sample.
struct TSegmentCase {
  const char* test;
  std::int64_t start, end;
  std::size_t data_bytes;
  int first_sample;
  friend void PrintTo(const TSegmentCase& row, std::ostream* out) { *out << row.test; }
};

class Segments : public ::testing::TestWithParam<TSegmentCase> {};

TEST_P(Segments, AreClampedToTheFileAndTheirHeaderSizesMatchTheirData) {
  const TSegmentCase& row = GetParam();
  std::string error;
  const std::optional<Bytes> wave = ExtractSegment(TwoSecondFile(), row.start, row.end, error);
  ASSERT_TRUE(wave) << error;
  TWaveFormat format;
  Bytes data;
  ASSERT_TRUE(ReadWave(std::string_view(reinterpret_cast<const char*>(wave->data()), wave->size()), format, data,
                       error))
      << error;
  EXPECT_EQ(data.size(), row.data_bytes);
  // Each segment is written as a plain 44-byte header followed by its data.
  EXPECT_EQ(wave->size(), 44 + row.data_bytes);
  if (row.data_bytes > 0) {
    EXPECT_EQ(data[0] | (data[1] << 8), row.first_sample);
  }
}

// At 8000 Hz mono 16-bit, a millisecond is 8 samples or 16 bytes. 500 to 1000 gives 8000 bytes
// starting at sample 4000, whose value is 4000 mod 1000 = 0. -300 to 250 becomes 0 to 250, giving
// 4000 bytes. 1500 to 9000 stops at 2000, giving 8000 bytes. 1 to 2 ms starts at sample 8, whose
// value is 8.
INSTANTIATE_TEST_SUITE_P(Table, Segments,
                         ::testing::Values(TSegmentCase{"inside", 500, 1000, 8000, 0},
                                           TSegmentCase{"negative_start_is_zero", -300, 250, 4000, 0},
                                           TSegmentCase{"end_past_the_length_ends_there", 1500, 9000, 8000, 0},
                                           TSegmentCase{"start_past_the_end_is_empty", 5000, 6000, 0, 0},
                                           TSegmentCase{"end_before_start_is_empty", 1000, 500, 0, 0},
                                           TSegmentCase{"offset_start", 1, 2, 16, 8}));

TEST(ExtractSegment, RefusesBytesThatAreNoAudio) {
  std::string error;
  EXPECT_FALSE(ExtractSegment(ToBytes("hello, this is no sound"), 0, 1000, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace zidezo

namespace zidezo {
namespace {

// A wave whose only chunk is a LIST of an impossible size kept the audio library's parser busy
// without end; it is now refused by the wave reader before the library sees it.
TEST(WaveRegression, ADamagedChunkListIsRefusedBeforeDecoding) {
  // Reads a damaged file from the fuzz corpus in the source tree; the refusal must name the format
  // chunk.
  const std::string file = testing::ReadFile(testing::SourceDir() / "fuzz/corpus/wave/07_list_chunk_hang.wav");
  std::string error;
  EXPECT_FALSE(ExtractSegment(ToBytes(file), 0, 1000, error));
  EXPECT_NE(error.find("格式块"), std::string::npos) << error;
}

}  // namespace
}  // namespace zidezo
