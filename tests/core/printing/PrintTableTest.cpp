/*
 * Tests the layout of printed word and sentence lists against a fixed-width metric, so every width
 * check is plain arithmetic in cells. Text wraps as an edit box would. Each word becomes table
 * rows, and its first row carries the name, a bracket with room for the transcription, and the
 * first translation line. Sentences become numbered rows, and rows are paginated into columns that
 * keep an item's lines together. A stepwise table build is also checked against the one-call
 * build.
 */
#include <gtest/gtest.h>

#include "base/FixedWidthMetrics.h"
#include "base/Text.h"
#include "printing/PrintTable.h"

namespace zidezo {
namespace {

// Eight pixels a cell: 436 pixels hold 54 cells, 306 pixels 38.
const TFixedWidthMetrics kMetrics;

// Builds a word item; the example is empty unless given.
TPrintableItem Word(std::string name, std::string symbol, std::string translation, std::string example = "") {
  TPrintableItem item;
  item.name = std::move(name);
  item.symbol = std::move(symbol);
  item.translation = std::move(translation);
  item.example = std::move(example);
  return item;
}

// Keeps only the text column of each row, so rows compare as plain lines.
std::vector<std::string> Texts(const std::vector<TWordPrintRow>& rows) {
  std::vector<std::string> texts;
  for (const auto& row : rows) texts.push_back(row.word_trans);
  return texts;
}

struct WrapCase {
  const char* name;
  const char* text;
  int width;
  std::vector<std::string> lines;
};

class WrapLinesTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapLinesTest, BreaksAsAnEditBoxDoes) {
  EXPECT_EQ(WrapLines(kMetrics, kPrintTextFont, GetParam().width, GetParam().text), GetParam().lines);
}

// At 8 pixels a cell, 80 pixels hold 10 cells and 64 hold 8, so "one two three" breaks after "one
// two" (7 cells). 48 pixels hold three Chinese characters, so each takes 16 pixels. 32 pixels cut
// a long word every 4 letters.
INSTANTIATE_TEST_SUITE_P(
    Cases, WrapLinesTest,
    ::testing::Values(WrapCase{"ShortTextStaysOnOneLine", "one two", 80, {"one two"}},
                      WrapCase{"BreaksAtTheLastSpaceThatFits", "one two three", 64, {"one two", "three"}},
                      WrapCase{"LineBreaksStartNewLines", "one\r\ntwo\nthree", 800, {"one", "two", "three"}},
                      WrapCase{"ChineseBreaksBetweenCharacters", "一二三四五", 48, {"一二三", "四五"}},
                      WrapCase{"AWordWiderThanTheLineIsCutNotLost", "abcdefghij", 32, {"abcd", "efgh", "ij"}},
                      WrapCase{"EmptyTextIsOneEmptyLine", "", 80, {""}},
                      WrapCase{"LeadingRoomIsKept", "[    ]  word", 800, {"[    ]  word"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TranscriptionRoomTest, HoldsTheTranscriptionButNeverOverrunsTheLine) {
  // Two transcription characters get two spaces, even though each character takes two bytes in
  // UTF-8.
  EXPECT_EQ(TranscriptionRoom(kMetrics, "ðə", 436), "  ");
  EXPECT_EQ(TranscriptionRoom(kMetrics, "", 436), "");
  // 38 cells a line: "[ " and "]" leave 35 spaces at most, however long the transcription.
  EXPECT_EQ(TranscriptionRoom(kMetrics, std::string(60, 'x'), 306).size(), 35u);
}

// Returns a copy of item with an English explanation set.
TPrintableItem English(TPrintableItem item, const std::string& english) {
  item.english = english;
  return item;
}

struct WordRowsCase {
  const char* name;
  TPrintableItem item;
  bool translation;
  bool examples;
  int columns;
  std::vector<std::string> lines;
};

class WordPrintRowsTest : public ::testing::TestWithParam<WordRowsCase> {};

// Builds the rows of one item and checks their text. It then checks that only the first row
// carries the name and the trimmed symbol, and that ids count up from kFirstPrintRowId.
TEST_P(WordPrintRowsTest, GivesTheWordsLinesWithTheWordOnTheFirstOnly) {
  const WordRowsCase& c = GetParam();
  TWordPrintSettings settings;
  settings.translation = c.translation;
  settings.examples = c.examples;
  // The column count sets the wrap width. With one column, 60 x's and " yy" cannot fit beside "[
  // ]", so the bracket stands alone, the x's are cut at 54 and the other 6 go with " yy". With two
  // columns, "[ ]  " plus six words take 5 + 29 = 34 cells, and adding " gggg" would need 39 of
  // the 38.
  settings.layout.columns = c.columns;
  const auto rows = BuildWordPrintTable({c.item}, settings, kMetrics);
  EXPECT_EQ(Texts(rows), c.lines);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0].word_name, c.item.name);
  EXPECT_EQ(rows[0].word_symbol, Trim(c.item.symbol));
  EXPECT_EQ(rows[0].id, kFirstPrintRowId);
  for (std::size_t i = 1; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].word_name, "") << i;
    EXPECT_EQ(rows[i].word_symbol, "") << i;
    EXPECT_FALSE(rows[i].first_line) << i;
    EXPECT_EQ(rows[i].id, kFirstPrintRowId + static_cast<int>(i));
  }
}

// The bracket is "[ " plus one space per transcription character plus "]". " ðə " trims to two
// characters and gives "[   ]"; an empty symbol gives "[ ]". The translation follows after two
// spaces, one row per line, each line trimmed. The example is split at line breaks, with its first
// line marked. A blank translation prints the no-meaning text, or the marked English explanation
// when one is set.
INSTANTIATE_TEST_SUITE_P(
    Cases, WordPrintRowsTest,
    ::testing::Values(
        WordRowsCase{"TranslationAndExample",
                     Word("the", " ðə ", "art. 这；那", "The sun rises.\r\n太阳升起。"), true, true, 1,
                     {"[   ]  art. 这；那", "【例】The sun rises.", "太阳升起。"}},
        WordRowsCase{"WithoutTranslationTheRoomAlone", Word("a", "ə", "art. 一个"), false, false, 1, {"[  ]"}},
        WordRowsCase{"ExamplesWithoutTranslationKeepTheRoomOnItsOwnLine", Word("a", "ə", "art. 一个", "a cat"), false,
                     true, 1, {"[  ]", "【例】a cat"}},
        WordRowsCase{"WithoutTranscriptionAnEmptyBracketPair", Word("ok", "", "adj. 好"), true, false, 1, {"[ ]  adj. 好"}},
        WordRowsCase{"WithoutTranslationNoMeaningIsSaid", Word("zzz", "z", "  \r\n "), true, false, 1,
                     {"[  ]  没有释义。"}},
        WordRowsCase{"WithoutTranslationTheEnglishExplanationIsPrinted", English(Word("went", "", ""), "v. (go) leave."),
                     true, false, 1, {"[ ]  【英】v. (go) leave."}},
        WordRowsCase{"AThreeLineTranslationAndAnExampleGiveFourRows",
                     Word("run", "rʌn", "v. 跑\r\n n. 奔跑 \r\nv. 经营", "I run."), true, true, 1,
                     {"[    ]  v. 跑", "n. 奔跑", "v. 经营", "【例】I run."}},
        // 54 cells a line on A4 with one column, 38 with two.
        WordRowsCase{"OneColumnWrapsAt436Pixels", Word("w", "", std::string(60, 'x') + " yy"), true, false, 1,
                     {"[ ]", std::string(54, 'x'), "xxxxxx yy"}},
        WordRowsCase{"TwoColumnsWrapAt306Pixels", Word("w", "", "aaaa bbbb cccc dddd eeee ffff gggg hhhh"), true, false,
                     2, {"[ ]  aaaa bbbb cccc dddd eeee ffff", "gggg hhhh"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Seven items of two translation lines give 14 rows. Step(3) builds three items and reports not
// finished. Step(10) asks for more than remain and reports done. The result must then match the
// one-call build row for row.
TEST(WordPrintTableTest, BuildsInStepsTheSameRowsAsAtOnce) {
  std::vector<TPrintableItem> items;
  for (int i = 0; i < 7; ++i) items.push_back(Word("w" + std::to_string(i), "s", "t\r\nu"));
  TWordPrintSettings settings;
  auto build = WordPrintTableBuild(items, settings, kMetrics);
  EXPECT_FALSE(build.Step(3));
  EXPECT_EQ(build.Done(), 3u);
  EXPECT_TRUE(build.Step(10));
  const auto whole = BuildWordPrintTable(items, settings, kMetrics);
  ASSERT_EQ(build.Rows().size(), whole.size());
  EXPECT_EQ(whole.size(), 14u);
  for (std::size_t i = 0; i < whole.size(); ++i) {
    EXPECT_EQ(build.Rows()[i].word_trans, whole[i].word_trans);
    EXPECT_EQ(build.Rows()[i].id, whole[i].id);
  }
}

// Builds a sentence item from its text, explanation and analysis.
TPrintableItem Sentence(std::string content, std::string explanation, std::string analysis) {
  TPrintableItem item;
  item.content = std::move(content);
  item.explanation = std::move(explanation);
  item.analysis = std::move(analysis);
  return item;
}

struct SentenceRowsCase {
  const char* name;
  bool explanation;
  bool analysis;
  std::vector<std::pair<int, std::string>> rows;
};

class SentencePrintRowsTest : public ::testing::TestWithParam<SentenceRowsCase> {};

TEST_P(SentencePrintRowsTest, NumbersEachSentenceOnItsFirstLine) {
  const std::vector<TPrintableItem> items{Sentence(" Good morning. ", "早上好。", "问候语。"),
                                          Sentence("Thank you.", "", "回答 You're welcome.")};
  TSentencePrintSettings settings;
  settings.explanation = GetParam().explanation;
  settings.analysis = GetParam().analysis;
  std::vector<std::pair<int, std::string>> got;
  // Only each row's number and text are compared; a number of 0 marks a row that continues a
  // sentence.
  for (const auto& row : BuildSentencePrintTable(items, settings, kMetrics)) got.emplace_back(row.number, row.content);
  EXPECT_EQ(got, GetParam().rows);
}

// Each sentence is trimmed and numbered from 1. When enabled, its explanation follows on an
// unnumbered row even when it is empty. Its analysis follows on one more row, after the analysis
// mark.
INSTANTIATE_TEST_SUITE_P(
    Cases, SentencePrintRowsTest,
    ::testing::Values(
        SentenceRowsCase{"BothOptionsOff", false, false, {{1, "Good morning."}, {2, "Thank you."}}},
        SentenceRowsCase{"EmptyExplanationPrintsAnEmptyLine",
                         true,
                         false,
                         {{1, "Good morning."}, {0, "早上好。"}, {2, "Thank you."}, {0, ""}}},
        SentenceRowsCase{"ExplanationAndAnalysis",
                         true,
                         true,
                         {{1, "Good morning."},
                          {0, "早上好。"},
                          {0, "【分析】问候语。"},
                          {2, "Thank you."},
                          {0, ""},
                          {0, "【分析】回答 You're welcome."}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SentencePrintTableTest, ALongSentenceWrapsToTheColumnWidth) {
  TSentencePrintSettings settings;  // A4, two columns: 38 cells
  settings.explanation = false;
  // 61 characters cannot fit in 38 cells, so the break falls at the space. The a's stay on the
  // numbered row, and the b's continue on a row numbered 0.
  const auto rows = BuildSentencePrintTable({Sentence(std::string(30, 'a') + " " + std::string(30, 'b'), "", "")},
                                            settings, kMetrics);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].number, 1);
  EXPECT_EQ(rows[1].number, 0);
  EXPECT_EQ(rows[1].content, std::string(30, 'b'));
}

// Reduces each page to the first row index and the row count of each of its columns.
std::vector<std::vector<std::pair<std::size_t, std::size_t>>> Shape(const std::vector<TPrintPage>& pages) {
  std::vector<std::vector<std::pair<std::size_t, std::size_t>>> shape;
  for (const auto& page : pages) {
    shape.emplace_back();
    for (const auto& column : page.columns) shape.back().emplace_back(column.first, column.count);
  }
  return shape;
}

TEST(PaginateTest, FillsColumnsDownThenAcrossAndKeepsAnItemsLinesTogether) {
  // Items of 2, 2, 3, 1 and 1 lines in columns of 4 rows.
  const std::vector<bool> first{true, false, true, false, true, false, false, true, true};
  using Shape_ = decltype(Shape({}));
  // The first column takes rows 0 to 3, the two 2-line items. The second takes the 3-line item and
  // one single line. Row 8 goes to page two, whose unused column reads {0, 0}. With one column the
  // same rows make three pages.
  EXPECT_EQ(Shape(Paginate(first, 4, 2)), (Shape_{{{0, 4}, {4, 4}}, {{8, 1}, {0, 0}}}));
  EXPECT_EQ(Shape(Paginate(first, 4, 1)), (Shape_{{{0, 4}}, {{4, 4}}, {{8, 1}}}));
  // With two columns a page holds twice the rows.
  std::vector<bool> singles(100, true);
  // 100 one-line items at 10 rows a column fill 10 pages with one column and 5 with two.
  EXPECT_EQ(Paginate(singles, 10, 1).size(), 10u);
  EXPECT_EQ(Paginate(singles, 10, 2).size(), 5u);
}

TEST(PaginateTest, AnItemLongerThanAColumnRunsOnAndNoRowsGiveOneEmptyPage) {
  const std::vector<bool> first{true, true, false, false, false, false};
  using Shape_ = decltype(Shape({}));
  // A 1-line item is followed by a 5-line item at 3 rows a column. The long item starts in the
  // first column, beside row 0, and runs on into the next page rather than being moved whole.
  EXPECT_EQ(Shape(Paginate(first, 3, 1)), (Shape_{{{0, 3}}, {{3, 3}}}));
  EXPECT_EQ(Shape(Paginate({}, 3, 2)), (Shape_{{{0, 0}, {0, 0}}}));
}

}  // namespace
}  // namespace zidezo
