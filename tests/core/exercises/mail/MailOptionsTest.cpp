/*
 * Checks the parsers that turn option text into host and port, receive range, mail kind, number
 * list and address list. Each returns a value on success and nothing on refusal, and where checked
 * a refusal also leaves a message in error.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Clock.h"
#include "exercises/mail/MailOptions.h"

namespace zidezo::exercises {
namespace {

TEST(MailOptionsTest, ServersReadWithAndWithoutPorts) {
  struct Case {
    const char* text;
    bool valid;
    const char* host;
    int port;
  };
  // A given port must lie in 1..65535, and port 0 in a result only means none was written, so
  // "host:0" and "host:65536" fail, as do a bare colon, non-digits and an empty host. Brackets
  // around an IPv6 address are removed, blanks around the whole text are trimmed, but a blank
  // inside the host is refused.
  const Case cases[] = {
      {"smtp.school.example", true, "smtp.school.example", 0},
      {" 127.0.0.1:2525 ", true, "127.0.0.1", 2525},
      {"[::1]:995", true, "::1", 995},
      {"[::1]", true, "::1", 0},
      {"host:0", false, "", 0},
      {"host:65536", false, "", 0},
      {"host:25x", false, "", 0},
      {"host:", false, "", 0},
      {":25", false, "", 0},
      {"", false, "", 0},
      {"a b:25", false, "", 0},
      {"user@host", false, "", 0},
      {"[::1", false, "", 0},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto parsed = ParseHostPort(c.text, error);
    ASSERT_EQ(parsed.has_value(), c.valid) << c.text;
    if (!c.valid) {
      EXPECT_FALSE(error.empty()) << c.text;
      continue;
    }
    EXPECT_EQ(parsed->host, c.host) << c.text;
    EXPECT_EQ(parsed->port, c.port) << c.text;
  }
}

TEST(MailOptionsTest, RangesKindsAndNumberListsAreReadStrictly) {
  std::string error;
  EXPECT_EQ(ParseReceiveRange("new", error)->range, TReceiveRange::NotYetReceived);
  EXPECT_EQ(ParseReceiveRange("all", error)->range, TReceiveRange::All);
  // A period is two dates joined by "..", the first not after the last; each side becomes a day
  // number through DayNumberFromDate.
  const auto period = ParseReceiveRange("2026-12-01..2026-12-13", error);
  ASSERT_TRUE(period);
  EXPECT_EQ(period->range, TReceiveRange::Period);
  EXPECT_EQ(period->firstDay, DayOf(DayNumberFromDate(2026, 12, 1)));
  EXPECT_EQ(period->lastDay, DayOf(DayNumberFromDate(2026, 12, 13)));
  // Plain day numbers are accepted as ends as well.
  EXPECT_EQ(ParseReceiveRange("46000..46001", error)->firstDay, 46000);
  // Refused: a reversed period, a date that does not exist, a single date, an open end, and months
  // or days without two digits.
  for (const char* bad : {"", "old", "2026-12-13..2026-12-01", "2026-02-30..2026-03-01", "2026-12-01", "2026-12-01..",
                          "2026-1-1..2026-1-2"}) {
    error.clear();
    EXPECT_FALSE(ParseReceiveRange(bad, error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
  EXPECT_EQ(ParseMailKind("paper", error), kPaperMailKind);
  EXPECT_EQ(ParseMailKind("answers", error), kAnswerMailKind);
  // A kind may be given by name or by its number.
  EXPECT_EQ(ParseMailKind("3", error), kCorrectionMailKind);
  EXPECT_FALSE(ParseMailKind("zip", error));
  EXPECT_EQ(ParseNumberList("1, 3", error), (std::vector<int>{1, 3}));
  // Only positive integers separated by commas; a blank after a comma is allowed, empty items and
  // other separators are not.
  for (const char* bad : {"", ",", "1,,3", "0", "-1", "1;3", "x"}) EXPECT_FALSE(ParseNumberList(bad, error)) << bad;
}

TEST(MailOptionsTest, AddressListsRefuseWhatCouldBreakAHeader) {
  std::string error;
  // Commas and line breaks both separate addresses.
  EXPECT_EQ(ParseAddressList("a@x.example, b@y.example\nc@z.example", error),
            (std::vector<std::string>{"a@x.example", "b@y.example", "c@z.example"}));
  // Refused: a line break followed by more header text, anything but one @ with text on both
  // sides, a display name in angle brackets, and semicolons.
  for (const char* bad : {"", " , ", "a@x.example\r\nBcc: all@x.example", "no-at-sign", "a@b@c", "@x", "a@",
                          "A <a@x.example>", "a@x.example;b@y"}) {
    error.clear();
    EXPECT_FALSE(ParseAddressList(bad, error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

}  // namespace
}  // namespace zidezo::exercises
