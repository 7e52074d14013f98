#include <gtest/gtest.h>

#include "exercises/bank/Question.h"
#include "exercises/bank/Vocabulary.h"
#include "exercises/session/LayoutTools.h"
#include "reciting/engine/HeadlessDevices.h"

namespace zidezo::exercises {
namespace {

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
  pages.AddText(TRowKind::Text, nullptr, "a\nb\nc");  // 51 high: a new page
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
  auto listening = Choice({}, kListeningMaterial);
  listening->QuestionSuiteFlag = 0;
  listening->Text = "the dialogue";
  auto information = Choice({}, kInformationMatch);
  information->KeyIndex = 2;
  auto table = Choice({}, kReading);
  table->QuestionSuiteFlag = 0;
  table->Versatile = 1;
  for (TPageMode mode : {TPageMode::Answering, TPageMode::Analysis}) {
    TPageBuilder pages(metrics, geometry, mode);
    for (TQuestion* question : {listening.get(), information.get(), table.get()}) question->Tool()->AddRows(pages);
    std::vector<std::string> texts;
    for (const TPageRow& row : pages.Pages().front().rows) texts.push_back(row.text);
    if (mode == TPageMode::Answering) {
      EXPECT_EQ(texts, (std::vector<std::string>{"按W键听材料。", "question", "因为包含表格或图片,请按T键阅读材料。"}));
    } else {
      EXPECT_EQ(texts, (std::vector<std::string>{"the dialogue", "question", "          未选     正确答案：B",
                                                 "因为包含表格或图片,请按T键阅读材料。"}));
    }
  }
  EXPECT_EQ(ToolForType(16), nullptr);
}

}  // namespace
}  // namespace zidezo::exercises
