#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "media/AudioInput.h"

namespace zidezo {
namespace {

struct TReadCase {
  const char* test;
  int channels;
  std::vector<std::size_t> reads;  // the byte counts of the device's reads, in order
  friend void PrintTo(const TReadCase& row, std::ostream* out) { *out << row.test; }
};

class DeviceReads : public ::testing::TestWithParam<TReadCase> {};

// Reads that ended in the middle of a frame once lost their last bytes, and every later sample
// was shifted (left became right, or the bytes of two samples were mixed).
TEST_P(DeviceReads, GiveEverySampleInOrderWhereverAReadEnds) {
  const TReadCase& row = GetParam();
  std::vector<std::int16_t> recorded;
  for (int i = 0; i < 24; ++i) recorded.push_back(static_cast<std::int16_t>(i % 2 == 0 ? 1000 + i : -1000 - i));
  std::vector<char> bytes(recorded.size() * 2);
  std::memcpy(bytes.data(), recorded.data(), bytes.size());

  TPcmFrameAssembler assembler(row.channels);
  std::vector<std::int16_t> got;
  std::size_t at = 0;
  for (const std::size_t count : row.reads) {
    const std::vector<std::int16_t>& samples = assembler.Take(bytes.data() + at, count);
    EXPECT_EQ(samples.size() % row.channels, 0u);
    EXPECT_EQ(assembler.Frames() * row.channels, static_cast<std::int64_t>(samples.size()));
    got.insert(got.end(), samples.begin(), samples.end());
    at += count;
  }
  ASSERT_EQ(at, bytes.size());
  EXPECT_EQ(got, recorded);
  EXPECT_EQ(assembler.Pending(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DeviceReads,
    ::testing::Values(TReadCase{"whole_frames", 2, {16, 32}},
                      TReadCase{"read_ends_inside_a_sample", 1, {7, 20, 21}},
                      TReadCase{"read_ends_between_left_and_right", 2, {6, 30, 12}},
                      TReadCase{"one_byte_at_a_time", 2, std::vector<std::size_t>(48, 1)},
                      TReadCase{"empty_reads_between", 2, {3, 0, 0, 45}}),
    [](const auto& info) { return std::string(info.param.test); });

}  // namespace
}  // namespace zidezo
