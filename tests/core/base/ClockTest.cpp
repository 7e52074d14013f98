/*
 * Checks that DateText reads back each date that was turned into a day number, with or without a
 * fraction of a day, and checks what kNeverDate reads as.
 */
#include <gtest/gtest.h>

#include "base/Clock.h"

namespace zidezo {
namespace {

TEST(DateText, ReadsCivilDatesBackAcrossLeapDaysAndCenturies) {
  struct Case {
    int year, month, day;
    const char* text;
  };
  for (const Case& c : {Case{1899, 12, 30, "1899-12-30"}, Case{2011, 1, 1, "2011-01-01"}, Case{2000, 2, 29, "2000-02-29"},
                        Case{1900, 3, 1, "1900-03-01"}, Case{2026, 12, 31, "2026-12-31"}}) {
    SCOPED_TRACE(c.text);
    const DayNumber day = DayNumberFromDate(c.year, c.month, c.day);
    EXPECT_EQ(DateText(day), c.text);
    // 0.99 of a day is late in that day, and it must not carry the text into the next date.
    EXPECT_EQ(DateText(day + 0.99), c.text) << "the time of day does not move the date";
  }
  EXPECT_EQ(DateText(kNeverDate), "2011-01-01");
}

}  // namespace
}  // namespace zidezo
