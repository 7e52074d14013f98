#include <gtest/gtest.h>

#include "DecimalCommaLocale.h"
#include "learners/AnswerHistory.h"

namespace zidezo {
namespace {

// Qt sets the C locale from the environment; under a decimal comma "%.5f" wrote "45001,25000",
// whose comma then split the entry, so that no history could be read back.
TEST(AnswerHistoryTest, HistoriesKeepADecimalPointUnderADecimalCommaLocale) {
  testing::DecimalCommaLocale locale;
  if (locale.Name().empty()) GTEST_SKIP() << testing::DecimalCommaLocale::kMissing;
  const THistoryEntry entry{1, 45001.25, 45000.5, 3, 2, 5, 12};
  const THistoryEntry negative{7, 40544, 45000.123456, -4, 11, -1, 1};
  EXPECT_EQ(BuildHistoryEntry(entry), "1$45001.25000$45000.50000$3$2$5$12");
  EXPECT_EQ(BuildHistoryEntry(negative), "7$40544.00000$45000.12346$-4$11$-1$1");
  const std::string text = AppendHistoryEntry(AppendHistoryEntry("", entry), negative);
  const auto entries = ParseHistory(text);
  ASSERT_EQ(entries.size(), 2u) << text;
  EXPECT_EQ(entries[0], entry);
  EXPECT_EQ(entries[1].answered, 45000.12346);
  // Histories written before, anywhere, read the same.
  EXPECT_EQ(ParseHistory(",1$45001.25000$45000.50000$3$2$5$12"), std::vector<THistoryEntry>{entry});
}

TEST(AnswerHistoryTest, MalformedNumbersAreRefusedWithTheirEntry) {
  const struct {
    const char* name;
    const char* text;
  } cases[] = {
      {"a decimal comma", ",1$45001,25$45000.5$3$2$5$12"},
      {"blank before a number", ",1$ 45001.25$45000.5$3$2$5$12"},
      {"plus sign", ",+1$45001.25$45000.5$3$2$5$12"},
      {"exponent", ",1$4.5e4$45000.5$3$2$5$12"},
      {"beyond 32 bits", ",1$45001.25$45000.5$3$2$5$99999999999"},
      {"missing field", ",1$45001.25$45000.5$3$2$5"},
  };
  for (const auto& test : cases) {
    EXPECT_THROW(ParseHistory(test.text), EHistoryError) << test.name;
  }
}

}  // namespace
}  // namespace zidezo
