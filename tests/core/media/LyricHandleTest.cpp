/*
 * Checks how TLyricHandle reads timed lyric text from raw bytes or from decoded text, including
 * its header tags, end times and visibility marks, and how it writes the lyric back to text and
 * bytes. A table of byte inputs goes through LoadFromBytes. Each result is compared, via Lines, as
 * (time, text) pairs in the order Items returns them. The other tests call Parse and then query,
 * write or extract the result. Round-trip tests feed Write's output back into Parse, and
 * regression tests pin footnote marks, inline header tags and many adjacent tags sharing one text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/CodePage.h"
#include "media/LyricHandle.h"

namespace zidezo {
namespace {

// Reduces an item to its time in milliseconds and its text, so a whole parse compares with one
// EXPECT_EQ; PrintTo makes a failure show those two fields.
struct TLine {
  std::int32_t time;
  std::string text;
  bool operator==(const TLine&) const = default;
  friend void PrintTo(const TLine& line, std::ostream* out) { *out << line.time << " " << line.text; }
};

// Copies the items in the order Items yields them, so a test's expected vector also pins the sort
// order.
std::vector<TLine> Lines(const TLyricHandle& lyric) {
  std::vector<TLine> lines;
  for (const TLyricItem& item : lyric.Items()) lines.push_back({item.Time, item.Text});
  return lines;
}

// One table row: test names the case in gtest output through PrintTo, bytes are the file contents
// as loaded, and lines are the expected items.
struct TParseCase {
  const char* test;
  std::string bytes;
  std::vector<TLine> lines;
  friend void PrintTo(const TParseCase& row, std::ostream* out) { *out << row.test; }
};

class ParseTable : public ::testing::TestWithParam<TParseCase> {};

// Loads raw bytes, so each row also exercises decoding of the bytes before they are parsed; the
// UTF-16 row gives std::string an explicit length of 20 because its literal holds zero bytes that
// would otherwise end the string early.
TEST_P(ParseTable, ReadsEveryTimedLineInTimeOrder) {
  TLyricHandle lyric;
  lyric.LoadFromBytes(GetParam().bytes);
  EXPECT_EQ(Lines(lyric), GetParam().lines);
}

// Times come out in milliseconds: "[1:02:03.45]" is 3600000 + 120000 + 3450 = 3723450, and a
// one-digit fraction counts tenths, so "[00:05.2]" is 5200. Each tag on a line makes its own item
// and the items are sorted, so "Again" appears at 1000 and 5000 with 3000 between. 35791 × 60000 +
// 23650 = 2147483650 is past the int32 range of TLine::time, so only "y" is kept.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseTable,
    ::testing::Values(
        TParseCase{"two_lines_crlf", "[00:12.50]Hello\r\n[00:15.00]World\r\n", {{12500, "Hello"}, {15000, "World"}}},
        TParseCase{"lf_only", "[00:12.50]Hello\n[00:15.00]World", {{12500, "Hello"}, {15000, "World"}}},
        TParseCase{"cr_only", "[00:12.50]Hello\r[00:15.00]World", {{12500, "Hello"}, {15000, "World"}}},
        TParseCase{"several_tags_on_one_line",
                   "[00:05.00][00:01.00]Again\n[00:03.00]Between",
                   {{1000, "Again"}, {3000, "Between"}, {5000, "Again"}}},
        TParseCase{"fraction_of_one_digit", "[00:05.2]x", {{5200, "x"}}},
        TParseCase{"fraction_of_two_digits", "[00:05.25]x", {{5250, "x"}}},
        TParseCase{"fraction_of_three_digits", "[00:05.123]x", {{5123, "x"}}},
        TParseCase{"no_fraction", "[00:05]x", {{5000, "x"}}},
        TParseCase{"hours", "[1:02:03.45]x", {{3723450, "x"}}},
        TParseCase{"minutes_over_ninety_nine", "[120:00.00]late", {{7200000, "late"}}},
        TParseCase{"negative", "[-00:01.50]early", {{-1500, "early"}}},
        TParseCase{"footnote_mark_inside_a_line_is_text",
                   "[00:01.00]See note [1] below\n[00:02.00]Next",
                   {{1000, "See note [1] below"}, {2000, "Next"}}},
        TParseCase{"bare_seconds_at_line_start_count", "[5]Five seconds in", {{5000, "Five seconds in"}}},
        TParseCase{"time_above_the_largest_is_text", "[35791:23.65]x\n[00:01.00]y", {{1000, "y"}}},
        TParseCase{"short_tag_at_the_end_is_nothing", "[1:2]", {}},
        TParseCase{"text_before_next_tag_on_the_line",
                   "[00:01.00]One [00:02.00]Two",
                   {{1000, "One"}, {2000, "Two"}}},
        TParseCase{"utf8_with_mark", "\xEF\xBB\xBF[00:01.00]你好", {{1000, "你好"}}},
        // GBK "你好乚乕": the trail bytes of the last two characters are "]" and "[", which would
        // read as brackets if the bytes were parsed before they were decoded.
        TParseCase{"gbk", std::string("[00:01.00]\xC4\xE3\xBA\xC3\x81\x5D\x81\x5B"), {{1000, "你好乚乕"}}},
        TParseCase{"utf16_with_mark",
                   std::string("\xFF\xFE[\0" "0\0" "0\0" ":\0" "0\0" "1\0" "]\0" "h\0" "i\0", 20),
                   {{1000, "hi"}}}));

// Each end time is the next start less one, so Hello ends at 15000 − 1 = 14999, and the last line
// ends at kLastLineEnd. Before the first line, at 100 ms, LineStartAt returns the asked time
// itself and nothing is visible.
TEST(LyricParse, EndTimesAreTheNextStartLessOneAndTheLastRunsToTheLargest) {
  TLyricHandle lyric;
  lyric.Parse("[00:12.50]Hello\r\n[00:15.00]World");
  ASSERT_EQ(lyric.Count(), 2);
  EXPECT_EQ(lyric.GetItem(0).EndTime, 14999);
  EXPECT_EQ(lyric.GetItem(1).EndTime, TLyricHandle::kLastLineEnd);
  EXPECT_EQ(lyric.LineStartAt(100), 100);
  EXPECT_EQ(lyric.VisibleTextAt(100), "");
  EXPECT_EQ(lyric.VisibleTextAt(13000), "Hello");
}

// The title tag is upper case and lacks its closing bracket, yet it still ends at the CRLF and the
// artist tag on the next line is read; an offset keeps a leading + or −, and an unreadable offset
// gives 0.
TEST(LyricParse, HeaderTagsInAnyCaseEndAtLineEndsAndOffsetsKeepTheirSign) {
  TLyricHandle lyric;
  lyric.Parse("[TI:Story\r\n[ar:Someone]\n[offset:+250]\n[00:01.00]x");
  EXPECT_EQ(lyric.Info().Title, "Story");
  EXPECT_EQ(lyric.Info().Artist, "Someone");
  EXPECT_EQ(lyric.Info().Offset, 250);
  EXPECT_EQ(lyric.Count(), 1);
  lyric.Parse("[offset:-500]\n[00:01.00]x");
  EXPECT_EQ(lyric.Info().Offset, -500);
  lyric.Parse("[offset:soon]\n[00:01.00]x");
  EXPECT_EQ(lyric.Info().Offset, 0);
}

// Write(0) puts equal texts on one line under all their tags and writes the title key as "Ti";
// Write(2) gives each item's text alone in time order; Write(3) gives one line per item with
// whole-second tags. 62:03.45 stays in total minutes rather than hours.
TEST(LyricWrite, SharesOneLineForEqualTextsInTotalMinutes) {
  TLyricHandle lyric;
  lyric.Parse("[ti:T]\n[00:01.00][00:05.00]Again\n[62:03.45]Late");
  EXPECT_EQ(lyric.Write(0), "[Ti:T]\r\n[00:01.00][00:05.00]Again\r\n[62:03.45]Late\r\n");
  EXPECT_EQ(lyric.Write(2), "Again\r\nAgain\r\nLate\r\n");
  EXPECT_EQ(lyric.Write(3), "[Ti:T]\r\n[00:01]Again\r\n[00:05]Again\r\n[62:03]Late\r\n");
}

// Written tags carry hundredths, so times given to the millisecond, such as 7, 1999 and 333, need
// only come back within 10 ms; the cases also cross one hour, 100 minutes, a negative time and a
// text repeated at two times.
TEST(LyricWrite, ParsingWhatWasWrittenKeepsEveryTimeWithinTenMilliseconds) {
  TLyricHandle lyric;
  lyric.Parse("[00:00.007]a\n[00:01.999]b\n[1:00:00.5]c\n[99:59.99]d\n[100:00.01]e\n[-00:00.333]f\n[00:02.2]a");
  TLyricHandle again;
  again.Parse(lyric.Write(0));
  ASSERT_EQ(again.Count(), lyric.Count());
  for (int i = 0; i < lyric.Count(); ++i) {
    EXPECT_NEAR(again.GetItem(i).Time, lyric.GetItem(i).Time, 10) << lyric.GetItem(i).Text;
    EXPECT_EQ(again.GetItem(i).Text, lyric.GetItem(i).Text);
  }
}

// Texts that GBK can hold are saved as GBK; the emoji and IPA letters of the second parse are not
// in GBK, so the bytes become UTF-8 behind its mark. Both outputs begin with a line end before the
// first timed line.
TEST(LyricWrite, WritesGbkAndUtf8WithItsMarkWhenGbkWouldLoseACharacter) {
  TLyricHandle lyric;
  lyric.Parse("[00:01.00]你好 world\n[00:02.00]后面");
  EXPECT_EQ(GbkToUtf8(lyric.SaveToBytes()), "\r\n[00:01.00]你好 world\r\n[00:02.00]后面\r\n");
  lyric.Parse("[00:01.00]你好 😀 /ˈæpəl/\n[00:02.00]后面");
  EXPECT_EQ(lyric.SaveToBytes(), "\xEF\xBB\xBF\r\n[00:01.00]你好 😀 /ˈæpəl/\r\n[00:02.00]后面\r\n");
}

// Extracting 10000–20000: a, started at 8000, is still running at 10000 and moves to 0; b at 12000
// moves to 12000 − 10000 = 2000; c at 21000 is past the end and dropped. TimeText is recomputed
// for the moved items, and the given info becomes the header.
TEST(LyricExtract, TakesTheRangeRelativeToItsStartWithTheRunningLineAtZero) {
  TLyricHandle lyric;
  lyric.Parse("[00:08.00]a\n[00:12.00]b\n[00:21.00]c");
  TLRCInfo info;
  info.Title = "Part";
  const TLyricHandle part = lyric.ExtractLyric(10000, 20000, info);
  EXPECT_EQ(Lines(part), (std::vector<TLine>{{0, "a"}, {2000, "b"}}));
  EXPECT_EQ(part.GetItem(0).TimeText, "00:00.00");
  EXPECT_EQ(part.GetItem(1).TimeText, "00:02.00");
  EXPECT_EQ(part.Info().Title, "Part");
}

// With show-all off, a line shows only once it is marked shown; with it on, a line marked hidden
// stops being visible while the others stay visible. AllText puts two spaces before each text.
TEST(LyricMarks, WithShowAllOffOnlyLinesMarkedShownAreVisible) {
  TLyricHandle lyric;
  lyric.Parse("[00:01.00]a\n[00:02.00]b");
  lyric.SetShowAll(false);
  lyric.MarkLineAt(2500, true);
  EXPECT_EQ(lyric.VisibleTextAt(1500), "");
  EXPECT_EQ(lyric.VisibleTextAt(2500), "b");
  lyric.SetShowAll(true);
  lyric.MarkLineAt(1500, false);
  EXPECT_FALSE(lyric.IsLineVisibleAt(1500));
  EXPECT_TRUE(lyric.IsLineVisibleAt(2500));
  EXPECT_EQ(lyric.AllText(), "  a  b");
}

// Minutes are not wrapped into hours: 3723450 ms is 62 minutes and 3450 ms, written "62:03.45"; a
// negative time gets a leading minus.
TEST(TimeTextFormat, UsesTotalMinutesAndHundredths) {
  EXPECT_EQ(TimeText(5000), "00:05.00");
  EXPECT_EQ(TimeText(61000), "01:01.00");
  EXPECT_EQ(TimeText(3723450), "62:03.45");
  EXPECT_EQ(TimeText(-1500), "-00:01.50");
}

}  // namespace
}  // namespace zidezo

namespace zidezo {
namespace {

// A line whose text began with a footnote mark came back from writing as two lines: the mark,
// now right after the line's time tag, was read as a time.
TEST(LyricRegression, AFootnoteMarkStartingALinesTextStaysTextWhenWrittenAndReadAgain) {
  // The text starts with a space and then "[1]"; the parse drops the space, and after writing,
  // "[1]" sits right behind the time tag yet must still read as text.
  TLyricHandle lyric;
  lyric.Parse("[00:03.2] [1] here\n[00:04.00]next");
  ASSERT_EQ(lyric.Count(), 2);
  EXPECT_EQ(lyric.GetItem(0).Text, "[1] here");
  TLyricHandle again;
  again.Parse(lyric.Write(0));
  EXPECT_EQ(Lines(again), Lines(lyric));
}

// A header tag after a line's time tag took the rest of the line as its value: the title became
// "Inline" and the line lost "Hello".
TEST(LyricRegression, AHeaderTagInsideALineIsTextAndLeavesTheHeaderAlone) {
  // A header tag is read only at the start of a line, before any time tag; after a time tag or
  // inside text it stays part of the text, so Album stays empty.
  TLyricHandle lyric;
  lyric.Parse("[ti:Story][ar:Someone]\n[00:10.00][ti:Inline]Hello\n[00:12.00]Say [al:this] twice");
  EXPECT_EQ(lyric.Info().Title, "Story");
  EXPECT_EQ(lyric.Info().Artist, "Someone");
  EXPECT_EQ(lyric.Info().Album, "");
  EXPECT_EQ(Lines(lyric), (std::vector<TLine>{{10000, "[ti:Inline]Hello"}, {12000, "Say [al:this] twice"}}));
}

// Every tag of a line without line ends searched the rest of the file for its line's end, and the
// lines of adjacent tags each held a copy of the text: a 1 MB line under 3000 tags took gigabytes.
TEST(LyricRegression, AdjacentTagsShareTheirLinesTextAndWriteItOnce) {
  // Builds 3000 adjacent tags a second apart, followed by 1 MiB of text with no line end, so every
  // tag belongs to the one line.
  std::string file;
  for (int i = 0; i < 3000; ++i) file += "[" + TimeText(i * 1000LL) + "]";
  const std::string long_text(1 << 20, 'x');
  file += long_text;
  TLyricHandle lyric;
  lyric.Parse(file);
  ASSERT_EQ(lyric.Count(), 3000);
  // SharesWith checks that the first and last items hold one text rather than separate copies.
  EXPECT_TRUE(lyric.GetItem(0).Text.SharesWith(lyric.GetItem(2999).Text));
  EXPECT_EQ(lyric.GetItem(2999).Text.size(), long_text.size());
  const std::string written = lyric.Write(0);
  // The largest tag here, "[49:59.00]", is 10 bytes, so a bound of 12 bytes per tag holds only if
  // the long text is written once, as the file's last line.
  EXPECT_LT(written.size(), long_text.size() + 3000 * 12);
  EXPECT_EQ(written.substr(written.size() - 2 - long_text.size()), long_text + "\r\n");
}

}  // namespace
}  // namespace zidezo
