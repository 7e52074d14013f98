/*
 * Tests the reading of word-list files. It covers encoding detection for UTF-8 with or without a
 * mark, UTF-16 in both byte orders, and GBK. It also covers detecting the separator, header and
 * columns, splitting quoted rows, and parsing a column list given by the user. The format tests
 * build one three-row list, encode it, and pass it through DetectEncoding, DecodeWordList,
 * DetectWordListFormat and ReadWordListText in that order.
 */
#include <gtest/gtest.h>

#include <iconv.h>

#include <string>
#include <tuple>
#include <vector>

#include "TestSupport.h"
#include "learners/WordListFile.h"

namespace zidezo {
namespace {

using enum TWordColumn;

// UTF-8 text in the named code page, through iconv as another program would write it.
std::string Encode(const char* code_page, const std::string& text) {
  iconv_t converter = iconv_open(code_page, "UTF-8");
  EXPECT_NE(converter, reinterpret_cast<iconv_t>(-1));
  // Four output bytes per input byte plus four covers the longest result: each UTF-8 byte becomes
  // at most two UTF-16 bytes, and a 3-byte Chinese character becomes two GBK bytes.
  std::string in = text, out(text.size() * 4 + 4, '\0');
  char* from = in.data();
  char* to = out.data();
  std::size_t in_left = in.size(), out_left = out.size();
  EXPECT_NE(iconv(converter, &from, &in_left, &to, &out_left), static_cast<std::size_t>(-1));
  iconv_close(converter);
  // out_left is the space iconv did not use, so trimming it leaves only the bytes written.
  out.resize(out.size() - out_left);
  return out;
}

std::string Bytes(TWordListEncoding encoding, const std::string& text) {
  switch (encoding) {
    case TWordListEncoding::kUtf8: return text;
    case TWordListEncoding::kUtf8WithMark: return "\xEF\xBB\xBF" + text;
    // The byte order mark is added by hand because the LE and BE converters write none.
    case TWordListEncoding::kUtf16Le: return "\xFF\xFE" + Encode("UTF-16LE", text);
    case TWordListEncoding::kUtf16Be: return "\xFE\xFF" + Encode("UTF-16BE", text);
    // The list is written as GBK, yet detection is still expected to report kGb18030.
    case TWordListEncoding::kGb18030: return Encode("GBK", text);
  }
  return text;
}

// A two-column list as a learner's spreadsheet saves it: a meaning with the separator in it is
// quoted (a tab-separated file has no such meaning, so the comma stays a comma).
std::string TwoColumns(TWordListSeparator separator, bool header) {
  const std::string mark = separator == TWordListSeparator::kTab ? "\t" : separator == TWordListSeparator::kComma ? "," : ";";
  const auto quoted = [&](const std::string& field) {
    return field.find(mark) == std::string::npos ? field : "\"" + field + "\"";
  };
  std::string text = header ? "单词" + mark + "释义\r\n" : "";
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"okapi", "n. 霍加狓"}, {"tome", "n. 书, 大部头；卷"}, {"quagga", "n. 斑驴"}};
  for (const auto& [word, meaning] : rows) text += word + mark + quoted(meaning) + "\r\n";
  return text;
}

using FormatCase = std::tuple<TWordListEncoding, TWordListSeparator, bool>;

std::string FormatCaseName(const FormatCase& c) {
  // Both tables are indexed by enum value, so their order must follow the order in which the enums
  // list their values.
  static const char* const kEncodings[] = {"Utf8", "Utf8WithMark", "Utf16Le", "Utf16Be", "Gbk"};
  static const char* const kSeparators[] = {"Tab", "Comma", "Semicolon"};
  return std::string(kEncodings[static_cast<int>(std::get<0>(c))]) + kSeparators[static_cast<int>(std::get<1>(c))] +
         (std::get<2>(c) ? "WithHeader" : "WithoutHeader");
}

class WordListFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(WordListFormats, AreDetectedAndEveryMeaningIsReadWhole) {
  const auto [encoding, separator, header] = GetParam();
  const std::string bytes = Bytes(encoding, TwoColumns(separator, header));
  EXPECT_EQ(DetectEncoding(bytes), encoding);
  std::string error;
  const auto text = DecodeWordList(bytes, encoding, error);
  ASSERT_TRUE(text) << error;
  const TWordListFormat format = DetectWordListFormat(*text, encoding);
  EXPECT_EQ(format.separator, separator);
  EXPECT_EQ(format.header, header);
  EXPECT_EQ(format.columns, (std::vector<TWordColumn>{kWord, kMeaning}));
  const TWordListReading reading = ReadWordListText(*text, format);
  ASSERT_EQ(reading.words.size(), 3u);
  EXPECT_TRUE(reading.refused.empty());
  EXPECT_EQ(reading.words[0].word, "okapi");
  EXPECT_EQ(reading.words[1].translation, "n. 书, 大部头；卷");
  EXPECT_EQ(reading.words[2].line, header ? 4 : 3);
}

// 5 encodings × 3 separators × header or not gives 30 cases, each named by FormatCaseName.
INSTANTIATE_TEST_SUITE_P(
    EncodingsSeparatorsHeaders, WordListFormats,
    ::testing::Combine(::testing::Values(TWordListEncoding::kUtf8, TWordListEncoding::kUtf8WithMark, TWordListEncoding::kUtf16Le,
                                         TWordListEncoding::kUtf16Be, TWordListEncoding::kGb18030),
                       ::testing::Values(TWordListSeparator::kTab, TWordListSeparator::kComma, TWordListSeparator::kSemicolon),
                       ::testing::Bool()),
    [](const auto& info) { return FormatCaseName(info.param); });

struct ColumnCase {
  const char* name;
  std::string text;
  std::vector<TWordColumn> columns;
};

class UsualColumns : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(UsualColumns, FollowTheFieldsOrTheHeader) {
  const ColumnCase& c = GetParam();
  EXPECT_EQ(DetectWordListFormat(c.text, TWordListEncoding::kUtf8).columns, c.columns);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, UsualColumns,
    ::testing::Values(
        ColumnCase{"WordPhoneticMeaning", "okapi\t/əʊˈkɑːpi/\tn. 霍加狓\n", {kWord, kPhonetic, kMeaning}},
        ColumnCase{"OldFiveColumns", "okapi\t/o/\tn. 霍加狓\tAn okapi.\t一只霍加狓。\n", {kWord, kPhonetic, kMeaning, kExample, kExampleTranslation}},
        ColumnCase{"WordMeaningExample", "okapi,n. 霍加狓,An okapi eats.\n", {kWord, kMeaning, kExample}},
        ColumnCase{"HeaderInAnotherOrder", "Meaning;Word;Notes\nn. 霍加狓;okapi;zoo\n", {kMeaning, kWord, kIgnore}},
        ColumnCase{"ChineseHeader", "单词,音标,释义,例句,例句译文\nokapi,/o/,n. 霍加狓,An okapi.,一只霍加狓。\n",
                   {kWord, kPhonetic, kMeaning, kExample, kExampleTranslation}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WordListRows, QuotedFieldsKeepSeparatorsAndDoubledQuotesAndAnOpenQuoteIsRefused) {
  // Inside quotes a separator stays in the field and a doubled quote becomes one, and spaces round
  // an unquoted field are trimmed.
  EXPECT_EQ(SplitWordListRow(R"(say,"to speak, ""aloud""", x )", TWordListSeparator::kComma),
            (std::vector<std::string>{"say", "to speak, \"aloud\"", "x"}));
  // A trailing tab still yields a final empty field.
  EXPECT_EQ(SplitWordListRow("a\t b \t", TWordListSeparator::kTab), (std::vector<std::string>{"a", "b", ""}));
  EXPECT_FALSE(SplitWordListRow(R"(say,"to speak)", TWordListSeparator::kComma));
  const TWordListFormat format{TWordListEncoding::kUtf8, TWordListSeparator::kComma, false, {kWord, kMeaning}};
  const TWordListReading reading = ReadWordListText("say,\"to speak\nokapi,n. 霍加狓\n", format);
  ASSERT_EQ(reading.refused.size(), 1u);
  EXPECT_EQ(reading.refused[0].line, 1);
  EXPECT_EQ(reading.refused[0].reason, "引号没有配对");
  EXPECT_EQ(reading.words.size(), 1u);
}

TEST(WordListColumns, NeedAWordAndAMeaningAndNoKindTwice) {
  std::string error;
  // ignore may appear more than once. Every other kind may appear only once, and both word and
  // meaning are required.
  EXPECT_EQ(ParseColumnList("word,phonetic,meaning,example,example-translation,ignore,ignore", error),
            (std::vector<TWordColumn>{kWord, kPhonetic, kMeaning, kExample, kExampleTranslation, kIgnore, kIgnore}));
  EXPECT_FALSE(ParseColumnList("word,word,meaning", error));
  EXPECT_EQ(error, "「单词」列选了 2 次");
  EXPECT_FALSE(ParseColumnList("word,phonetic", error));
  EXPECT_EQ(error, "没有「释义」列");
  EXPECT_FALSE(ParseColumnList("word,meening", error));
  EXPECT_NE(error.find("不认识的列「meening」"), std::string::npos) << error;
}

}  // namespace
}  // namespace zidezo
