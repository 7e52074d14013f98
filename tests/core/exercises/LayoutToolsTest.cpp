/*
 * Tests the page layout of exercise questions. Options are packed into columns or blocks, rows are
 * broken into pages, each type's tool writes its rows, and materials are shown as HTML, as plain
 * text or as a notice. Every test measures text with fixed cells of 8 by 16 pixels, so the widths
 * and heights that are checked follow from character counts. Choice and Material build questions
 * in memory with the tool of their type. The rows come from TPageBuilder or PackOptions and are
 * checked by their kind, positions, text and HTML.
 */
#include <gtest/gtest.h>

#include "base/FixedWidthMetrics.h"
#include "base/RichText.h"

#include "exercises/bank/Question.h"
#include "exercises/bank/Vocabulary.h"
#include "exercises/session/LayoutTools.h"
#include "reciting/engine/HeadlessDevices.h"

namespace zidezo::exercises {
namespace {

// Choices are numbered from 1 in the order given, and none is marked as the key. Setting the tool
// last lets Tool() serve layout for the type.
std::unique_ptr<TQuestion> Choice(const std::vector<std::string>& options, int type = kSingleChoice) {
  auto question = std::make_unique<TQuestion>();
  question->QuestionType = type;
  question->QuestionSuiteFlag = 1;
  question->Text = "question";
  int index = 0;
  for (const std::string& text : options) question->Choices.push_back(std::make_unique<TChoice>(text, ++index, false));
  question->SetTool(ToolForType(type));
  return question;
}

// Rows of option positions: each row lists its options' left edges.
std::vector<std::vector<int>> Lefts(const std::vector<TPageRow>& rows) {
  // Gives one inner vector per row, even for rows with no options, such as a block.
  std::vector<std::vector<int>> lefts;
  for (const TPageRow& row : rows) {
    lefts.emplace_back();
    for (const TPlacedOption& option : row.options) lefts.back().push_back(option.left);
  }
  return lefts;
}

TEST(LayoutToolsTest, OptionsArePackedIntoColumnsOrGetBlocksOfTheirOwn) {
  const TFixedWidthMetrics metrics(8, 16);  // "(A)" is 24 wide, so the marker room M is 29
  TPageGeometry geometry;
  geometry.width = 400;
  // Four short options: four columns of c = 402 / 4 - 29 - 2 = 69, at x = i * (M + c + 2) = i * 100.
  EXPECT_EQ(Lefts(PackOptions(metrics, geometry, *Choice({"one", "two", "six", "ten"}), false)),
            (std::vector<std::vector<int>>{{0, 100, 200, 300}}));
  // Six options of 64 pixels do not fit six or five columns, but three columns of c = 103.
  EXPECT_EQ(Lefts(PackOptions(metrics, geometry, *Choice({"aaaaaaaa", "bbbbbbbb", "cccccccc", "dddddddd", "eeeeeeee", "ffffffff"}), false)),
            (std::vector<std::vector<int>>{{0, 134, 268}, {0, 134, 268}}));
  // A text longer than a line gets a block of its own, wrapped below its marker.
  auto rows = PackOptions(metrics, geometry, *Choice({std::string(40, 'x') + " " + std::string(30, 'y'), "b"}), false);
  // 71 characters are 568 pixels, wider than 400, so the first option becomes a block wrapped onto
  // two lines.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].kind, TRowKind::OptionBlock);
  EXPECT_EQ(rows[0].lines, 2);
  EXPECT_EQ(rows[1].options.size(), 1u) << "a single option left alone takes its own row";
}

TEST(LayoutToolsTest, PagesBreakBeforeARowThatDoesNotFitAndATallRowIsAlone) {
  const TFixedWidthMetrics metrics(8, 16);
  TPageGeometry geometry;
  geometry.width = 200;
  geometry.page_height = 100;
  TPageBuilder pages(metrics, geometry, TPageMode::Answering);
  pages.AddText(TRowKind::Text, nullptr, "first");   // 19 high
  pages.AddText(TRowKind::Text, nullptr, "second");  // 38 used, room 100 - 38 - 2 - 15 = 45
  // Three lines need 51, more than the 45 left, so this row starts the second page.
  pages.AddText(TRowKind::Text, nullptr, "a\nb\nc");  // 51 high: a new page
  // The 50 w's wrap to two lines, and nine more lines follow, so the row is taller than any page.
  // It is put alone on the third page and clipped there.
  pages.AddText(TRowKind::Text, nullptr, std::string(50, 'w') + "\n1\n2\n3\n4\n5\n6\n7\n8\n9");  // taller than a page
  pages.AddText(TRowKind::Text, nullptr, "after");
  const auto& built = pages.Pages();
  ASSERT_EQ(built.size(), 4u) << "never an endless break";
  EXPECT_EQ(built[0].rows.size(), 2u);
  EXPECT_EQ(built[1].rows.size(), 1u);
  ASSERT_EQ(built[2].rows.size(), 1u);
  EXPECT_TRUE(built[2].rows[0].clipped);
  EXPECT_EQ(built[3].rows[0].text, "after");
}

TEST(LayoutToolsTest, ToolsFollowTheTypeAndThePageMode) {
  const TFixedWidthMetrics metrics(8, 16);
  TPageGeometry geometry;
  // A listening material shows only a key hint while answering and its dialogue in analysis.
  auto listening = Choice({}, kListeningMaterial);
  listening->QuestionSuiteFlag = 0;
  listening->Text = "the dialogue";
  auto information = Choice({}, kInformationMatch);
  information->KeyIndex = 2;
  auto table = Choice({}, kReading);
  table->QuestionSuiteFlag = 0;
  // Versatile marks a material with tables or pictures, which shows only the hint to read it with
  // T, in both modes.
  table->Versatile = 1;
  for (TPageMode mode : {TPageMode::Answering, TPageMode::Analysis}) {
    TPageBuilder pages(metrics, geometry, mode);
    for (TQuestion* question : {listening.get(), information.get(), table.get()}) question->Tool()->AddRows(pages);
    std::vector<std::string> texts;
    for (const TPageRow& row : pages.Pages().front().rows) texts.push_back(row.text);
    if (mode == TPageMode::Answering) {
      EXPECT_EQ(texts, (std::vector<std::string>{"按W键听材料。", "question", "因为包含表格或图片,请按T键阅读材料。"}));
    } else {
      // In analysis an information match adds a line with the learner's choice and the key, where
      // KeyIndex 2 shows as B.
      EXPECT_EQ(texts, (std::vector<std::string>{"the dialogue", "question", "          未选     正确答案：B",
                                                 "因为包含表格或图片,请按T键阅读材料。"}));
    }
  }
  // Type 16 has no tool, and a caller must handle the null.
  EXPECT_EQ(ToolForType(16), nullptr);
}

std::unique_ptr<TQuestion> Material(const std::string& content) {
  // Built as a reading question with QuestionSuiteFlag 0, so its tool lays it out as a material.
  auto material = Choice({}, kReading);
  material->QuestionSuiteFlag = 0;
  material->Text = content;
  return material;
}

// The rows a material makes on pages of the geometry, in order.
std::vector<TPageRow> MaterialRows(const TQuestion& material, const TPageGeometry& geometry) {
  // Joins the rows of all pages into one list, so a test can check a material that runs over
  // several pages.
  const TFixedWidthMetrics metrics(8, 16);
  TPageBuilder pages(metrics, geometry, TPageMode::Answering);
  material.Tool()->AddRows(pages);
  std::vector<TPageRow> rows;
  for (const TPage& page : pages.Pages()) rows.insert(rows.end(), page.rows.begin(), page.rows.end());
  return rows;
}

TEST(LayoutToolsTest, ARichTextMaterialKeepsItsFormattingAndPicturesAndItsRowIsAsHighAsBoth) {
  auto material = Material(
      "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}{\\b Bold} {\\i it} {\\ul under} {\\cf1 red} {\\fs40 big}\\par "
      "Second paragraph\\par{\\pict\\pngblip 89504E470D0A1A0A}\\par}");
  // With the default geometry the whole material fits one row, which holds both the HTML and the
  // plain text.
  const auto rows = MaterialRows(*material, TPageGeometry{});
  ASSERT_EQ(rows.size(), 1u);
  const TPageRow& row = rows[0];
  EXPECT_EQ(row.kind, TRowKind::Text);
  for (const char* shown : {"font-weight:bold", "font-style:italic", "text-decoration:underline", "color:#ff0000", "font-size:20pt",
                            "<img src=\"data:image/png;base64,iVBORw0KGgo=\">"}) {
    EXPECT_NE(row.html.find(shown), std::string::npos) << shown;
  }
  EXPECT_EQ(row.text, "Bold it under red big\nSecond paragraph\n") << "the cell keeps the plain text, a line per paragraph";
  // Three paragraphs of one line each take 48 pixels, and the one picture adds
  // kRichTextPictureHeight. 3 more pixels are added on top.
  EXPECT_EQ(row.height, 3 * 16 + kRichTextPictureHeight + 3) << "three paragraphs of a line, one picture";
}

TEST(LayoutToolsTest, ALongRichTextMaterialContinuesOnTheNextPagesAtParagraphs) {
  std::string document = "{\\rtf1 ";
  // Twelve one-line paragraphs are far more than four lines, so the material must run over several
  // pages.
  for (int i = 1; i <= 12; ++i) document += "{\\b Paragraph} " + std::to_string(i) + "\\par ";
  document += "}";
  auto material = Material(document);
  TPageGeometry geometry;
  geometry.page_height = 100;  // room for four lines of 16 pixels on an empty page
  const auto rows = MaterialRows(*material, geometry);
  ASSERT_GE(rows.size(), 3u);
  std::string joined;
  for (const TPageRow& row : rows) {
    EXPECT_EQ(row.html.substr(0, 3), "<p>");
    EXPECT_EQ(row.html.substr(row.html.size() - 4), "</p>") << "rows break between paragraphs";
    // On a 100-pixel page a row may be at most 85 high.
    EXPECT_LE(row.height, 100 - 15);
    joined += row.html;
  }
  std::string error;
  // Joining the rows' HTML in order must give exactly the HTML of the whole document.
  EXPECT_EQ(joined, RichTextToHtml(document, error).value_or("")) << "nothing lost or repeated";
}

// How a material shows: as HTML keeping one piece and dropping another, as the notice of a
// document the reader refused, or as plain text in the grid.
struct TMaterialCase {
  // Used to name each instance of the test.
  const char* name;
  std::string content;
  TRowKind kind;
  std::string kept;     // in the row's HTML (plain: its text)
  std::string dropped;  // nowhere in it
};

class RichMaterial : public ::testing::TestWithParam<TMaterialCase> {};

TEST_P(RichMaterial, IsReadThroughTheBoundedReader) {
  const TMaterialCase& shown = GetParam();
  auto material = Material(shown.content);
  const auto rows = MaterialRows(*material, TPageGeometry{});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].kind, shown.kind);
  // A refused document leaves the row's HTML empty and puts the notice in its text.
  if (shown.kind == TRowKind::Notice) {
    EXPECT_TRUE(rows[0].html.empty());
    EXPECT_EQ(rows[0].text.rfind("材料无法显示：", 0), 0u) << rows[0].text;
    return;
  }
  // Plain text has no HTML, so its content is looked for in the row's text.
  const std::string& where = rows[0].html.empty() ? rows[0].text : rows[0].html;
  EXPECT_NE(where.find(shown.kept), std::string::npos) << where;
  if (!shown.dropped.empty()) {
    EXPECT_EQ(where.find(shown.dropped), std::string::npos) << where;
  }
}

// Each case is named by its name field. Script is dropped, an outside picture loses its source,
// table cells are joined by &emsp; with a paragraph for each table row, 100 nested groups are
// refused, and plain text keeps its characters.
INSTANTIATE_TEST_SUITE_P(
    LayoutToolsTest, RichMaterial,
    ::testing::Values(
        TMaterialCase{"Html", "<p>One <b>two</b></p><script>alert(1)</script>", TRowKind::Text, "<b>two</b>", "script"},
        TMaterialCase{"HtmlPictureFromOutside", "<p>x<img src='http://example.org/x.png'></p>", TRowKind::Text, "<img src=''>", "example.org"},
        TMaterialCase{"RtfTable", "{\\rtf1\\trowd A\\cell B\\cell\\row C\\cell D\\cell\\row}", TRowKind::Text, "A&emsp;B&emsp;</p><p>C", "cell"},
        TMaterialCase{"NestedTooDeep", "{\\rtf1 " + std::string(100, '{') + "deep", TRowKind::Notice, "", ""},
        TMaterialCase{"PlainTextStaysInTheGrid", "plain <b> text", TRowKind::Text, "plain <b> text", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zidezo::exercises
