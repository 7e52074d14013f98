/*
 * Table test of ReplaceAll: each row gives a case name, text, pattern, replacement and expected
 * result. The case name becomes the test name, through both PrintTo and the instantiation's name
 * generator.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/Text.h"

namespace zidezo {
namespace {

struct TReplaceCase {
  const char* test;
  std::string text, from, to, result;
  friend void PrintTo(const TReplaceCase& row, std::ostream* out) { *out << row.test; }
};

class ReplaceAllTable : public ::testing::TestWithParam<TReplaceCase> {};

// The replacement is built in one pass now (line ends of a 50 MB lyric took hours in place).
TEST_P(ReplaceAllTable, ReplacesEveryOccurrenceLeftToRightWithoutRescanningTheReplacement) {
  const TReplaceCase& row = GetParam();
  EXPECT_EQ(ReplaceAll(row.text, row.from, row.to), row.result);
}

// The last two rows pin the edge cases: a replacement is not searched again, so each of the two
// matches in "aa" becomes "aa" once, giving "aaaa"; and an empty pattern leaves the text as it is.
INSTANTIATE_TEST_SUITE_P(
    Table, ReplaceAllTable,
    ::testing::Values(TReplaceCase{"shorter", "a\r\nb\r\n", "\r\n", "\n", "a\nb\n"},
                      TReplaceCase{"longer", "a'b'", "'", "''", "a''b''"},
                      TReplaceCase{"none", "abc", "x", "y", "abc"},
                      TReplaceCase{"adjacent_and_at_both_ends", "xxaxx", "x", "", "a"},
                      TReplaceCase{"replacement_contains_the_pattern", "aa", "a", "aa", "aaaa"},
                      TReplaceCase{"empty_pattern_changes_nothing", "abc", "", "z", "abc"}),
    [](const auto& info) { return std::string(info.param.test); });

}  // namespace
}  // namespace zidezo
