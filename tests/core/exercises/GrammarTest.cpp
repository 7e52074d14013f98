/*
 * Tests the grammar reader: how its links are parsed, how articles are paginated, and how it
 * behaves in a running engine. GrammarMode opens the sample grammar database twice. One handle
 * goes to each TGrammarStrategy it pushes, and one stays with the fixture to check UserHardness
 * and AnswerSuite rows with SQL. The tests then press keys, follow reading links and pop modes
 * through world, which stacks the book, test and grammar modes. The setup-change test relies on
 * that stack order, with the book at 0, the test at 1 and the grammar reader on top.
 */
#include <gtest/gtest.h>

#include "../reciting/engine/EngineFixture.h"
#include "base/Clock.h"
#include "base/FixedWidthMetrics.h"
#include "exercises/bank/ExerciseBank.h"
#include "exercises/bank/Vocabulary.h"
#include "exercises/grammar/GrammarBook.h"
#include "exercises/grammar/GrammarStrategy.h"
#include "exercises/session/NewTestStrategy.h"
#include "exercises/session/TestSession.h"
#include "learners/ScreenNames.h"
#include "learners/SetupModel.h"
#include "learners/UserConfig.h"

namespace zidezo::testing {
namespace {

using namespace zidezo::exercises;

// The hash of the first paper in the sample database. Parsing gives it in upper case whether the
// link was written in upper or lower case.
constexpr const char* kFirstPaperHash = "6A1F0C2E9B8D4F3A7E5C1B0D2F4A6C81";

TEST(GrammarLink, DecodesAndChecksItsTarget) {
  struct Case {
    const char* target;
    TGrammarLink::TKind kind;
    const char* hash;
  };
  // The cases cover a lower-case hash, a percent-encoded prefix, a hash one character short, a bad
  // escape, and a target of the right length that is not hex. Each failure gives TKind::None with
  // an empty hash.
  const Case cases[] = {
      {"$GrammarSuite$:6a1f0c2e9b8d4f3a7e5c1b0d2f4a6c81", TGrammarLink::TKind::Suite, kFirstPaperHash},
      {"%24GrammarAnswers%24:6A1F0C2E9B8D4F3A7E5C1B0D2F4A6C81", TGrammarLink::TKind::Answers, kFirstPaperHash},
      {"$GrammarSuite$:6A1F0C2E9B8D4F3A7E5C1B0D2F4A6C8", TGrammarLink::TKind::None, ""},
      {"$GrammarSuite$:6A1F0C2E9B8D4F3A7E5C1B0D2F4A6C8%zz", TGrammarLink::TKind::None, ""},
      {"$GrammarSuite$:' or 1=1 --xxxxxxxxxxxxxxxxxxxx", TGrammarLink::TKind::None, ""},
      {"$GrammarBack$", TGrammarLink::TKind::Back, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const TGrammarLink link = ParseGrammarLink(c.target);
    EXPECT_EQ(link.kind, c.kind);
    EXPECT_EQ(link.hash, c.hash);
  }
  EXPECT_EQ(PercentDecode("a%2"), "a%2") << "a malformed escape stays as it is";
  // A sheet link carries a number rather than a hash.
  EXPECT_EQ(ParseGrammarLink("$GrammarSheet$:17").sheet, 17);
}

TEST(GrammarPages, CutAtParagraphsToTheViewAndABlankArticleIsOnePage) {
  const TFixedWidthMetrics metrics;  // cells of 8 x 16 pixels
  const TFontSpec font;
  // Three paragraphs of two lines each in a view three lines high: three pages.
  const std::string paragraph = "<p>" + std::string(30, 'a') + "</p>";
  // At 8 pixels a cell, 30 characters need two lines of the 20 that fit in 160 pixels, so one
  // paragraph is 32 high. Two would be 64, more than the 48 of the view.
  const auto pages = PaginateArticle(paragraph + paragraph + paragraph, metrics, font, 160, 48);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0], paragraph);
  // A taller view takes them all.
  EXPECT_EQ(PaginateArticle(paragraph + paragraph + paragraph, metrics, font, 160, 200).size(), 1u);
  // Empty or blank input still gives one page, so a reader always has a page to show.
  EXPECT_EQ(PaginateArticle("<p>   </p>", metrics, font, 160, 48).size(), 1u);
  EXPECT_EQ(PaginateArticle("", metrics, font, 160, 48).size(), 1u);
}

// The ready learner reads the sample grammar database of a new installation.
class GrammarMode : public EngineFixture {
 protected:
  // Sets the list height before the world starts, and the tests that change it call StartWorld
  // again. The fixture's bank is opened on the same database file as the reader's own channel.
  void SetUp() override {
    EngineFixture::SetUp();
    SetListHeight(400);
    StartWorld();
    std::string error;
    ASSERT_TRUE(OpenBank(bank, paths.GrammarDatabase().string(), error)) << error;
  }
  // Each call pushes a new reader with its own channel onto the world, and the ids string names
  // the articles to show, such as "1,2".
  void Open(const std::string& ids) {
    auto channel = std::make_unique<TAdoChannel>();
    std::string error;
    ASSERT_TRUE(OpenBank(*channel, paths.GrammarDatabase().string(), error)) << error;
    world->PushMode(std::make_unique<TGrammarStrategy>(*world, std::move(channel), TestContentKey(paths), nullptr, ids));
    ASSERT_NE(Grammar(), nullptr);
  }
  // Returns null when the top mode is not a grammar reader, so the tests can see a mode that was
  // left or never opened.
  TGrammarStrategy* Grammar() { return dynamic_cast<TGrammarStrategy*>(world->TopMode()); }
  // Returns -1 when the query gives no value, which keeps an absent row apart from a stored 0.
  int Count(const std::string& sql, const SqlParams& params) { return static_cast<int>(bank.QueryInteger(sql, params).value_or(-1)); }

  TAdoChannel bank;
};

TEST_F(GrammarMode, AFirstReadingIsRecordedAndGradesTouchOnlyTheLearnersRow) {
  // Another learner's grade of 4 on article 1 must survive both the learner's own grading and his
  // leaving.
  ASSERT_TRUE(bank.ExecSql("insert into UserHardness (UserID, ContentID, Hardness, LastDate) values (999, 1, 4, 40000)"));
  Open("1");
  EXPECT_NE(Grammar()->Shown().find("一般现在时"), std::string::npos);
  // The first reading writes a row for this learner with hardness 0 and today's day.
  EXPECT_EQ(Count("select Hardness from UserHardness where UserID = ? and ContentID = 1", {Int(learner->Number())}), 0);
  EXPECT_EQ(Count("select LastDate from UserHardness where UserID = ? and ContentID = 1", {Int(learner->Number())}), DayOf(Now()));
  // Ctrl+3 grades the article 3, which is stored in the learner's row and shown in the
  // memory-score status.
  Press('3', vk::kModifierCtrl);
  EXPECT_EQ(Count("select Hardness from UserHardness where UserID = ? and ContentID = 1", {Int(learner->Number())}), 3);
  EXPECT_EQ(Grammar()->Status(screen::kMemoryScore), HardnessTitle(3));
  EXPECT_EQ(Count("select Hardness from UserHardness where UserID = 999 and ContentID = 1", {}), 4) << "another learner's grade stays";
  world->PopMode();
  EXPECT_EQ(Count("select count(*) from UserHardness where UserID = 999", {}), 1) << "leaving purges nobody";
}

TEST_F(GrammarMode, ASmallViewCutsTheArticleIntoPagesThatPagingWalks) {
  // A list of 120 pixels makes the first article span several parts. StartWorld is called again so
  // that the new height takes effect.
  SetListHeight(120);
  StartWorld();
  Open("1,2");
  const int pages = Grammar()->PartCount(0);
  ASSERT_GT(pages, 1);
  std::string seen;
  // Walks every part of article 0 and joins what each showed, so that text cut between parts is
  // still found.
  for (int part = 0; part < pages; ++part) {
    Grammar()->GoTo(0, part);
    seen += Grammar()->Shown();
  }
  for (const char* line : {"She goes to school every day.", "always, usually"}) EXPECT_NE(seen.find(line), std::string::npos) << line;
  Grammar()->GoTo(1, 0);
  EXPECT_NE(Grammar()->Shown().find("现在进行时"), std::string::npos) << "the next article follows";
}

// A book below a test below an article: what the setup dialog changed resets exactly the modes
// that show it, each when it comes to the top again.
TEST_F(GrammarMode, ASetupChangeResetsExactlyTheModesItNamesWhenEachIsUncovered) {
  // Opens a book, then a test on paper 3 of the grammar database, and then article 1, giving the
  // three modes in that order.
  SetListHeight(120);  // the article takes several pages
  StartWorld();
  TUserBook& book = MakeBook("书", 5);
  EngineFixture::Open(book);
  TTestStart start;
  start.bankFile = paths.GrammarDatabase().string();
  start.source.id = 3;
  ASSERT_TRUE(StartTest(*world, start, nullptr));
  Open("1");
  ASSERT_EQ(world->ModeCount(), 3);
  struct TChange {
    const char* what;
    int mask;
    std::vector<bool> reset;  // book, test, grammar
  };
  // Each change bit marks only the modes that show it. A reading change marks only the grammar
  // reader, a layout change marks all three, and the recite-state and voice changes mark none.
  const TChange changes[] = {
      {"the reading font", ChangeBit::kReading, {false, false, true}},
      {"the layout", ChangeBit::kLayout, {true, true, true}},
      {"the recite state", ChangeBit::kReciteState, {false, false, false}},
      {"the voice", ChangeBit::kVoice, {false, false, false}},
  };
  for (const TChange& change : changes) {
    SCOPED_TRACE(change.what);
    world->RequestReset(change.mask);
    std::vector<bool> reset;
    for (int i = 0; i < world->ModeCount(); ++i) reset.push_back(world->ModeAt(i)->ResetRequested());
    EXPECT_EQ(reset, change.reset);
    // Clears the requests between cases, so each case sees only its own bit.
    for (int i = 0; i < world->ModeCount(); ++i) world->ModeAt(i)->ClearResetRequest();
  }
  // A new reading font cuts the article anew when it is shown again, from its first page.
  ASSERT_GT(Grammar()->PartCount(0), 1);
  // Moves to part 1 so that the reset can be seen to bring the reader back to part 0.
  Grammar()->GoTo(0, 1);
  ASSERT_TRUE(learner->Config().SetKey(UserKey::kReadingFontSize, 28));
  world->RequestReset(ChangeBit::kReading);
  // Activating the top mode carries out its pending reset. The article is cut again in the 28pt
  // font, and the request is cleared.
  world->ActivateTop();
  EXPECT_FALSE(Grammar()->ResetRequested());
  EXPECT_EQ(Grammar()->Page(), 0) << "the reader stays in his article";
  EXPECT_EQ(Grammar()->Part(), 0);
  EXPECT_NE(Grammar()->Shown().find("font-size:28pt"), std::string::npos);
  // The test below is reset only when it is uncovered.
  world->RequestReset(ChangeBit::kLayout);
  // Escape pops the reader and uncovers the test, which resets on becoming active. The book stays
  // marked, since it is still covered.
  Press(vk::kEscape);
  auto* test = dynamic_cast<TNewTestStrategy*>(world->TopMode());
  ASSERT_NE(test, nullptr);
  EXPECT_FALSE(test->ResetRequested());
  EXPECT_TRUE(world->ModeAt(0)->ResetRequested()) << "the book waits until it is uncovered";
}

TEST_F(GrammarMode, LinksStartTheArticlesPaperAndListOnlyTheLearnersSheets) {
  Open("1");
  // Before any sheet exists, the answers link shows a notice and starts nothing.
  world->ReadingLink(std::string("$GrammarAnswers$:") + kFirstPaperHash);
  EXPECT_NE(Grammar()->Shown().find("还没有这一节的答卷"), std::string::npos);

  world->ReadingLink(std::string("$GrammarSuite$:") + kFirstPaperHash);
  auto* test = dynamic_cast<TNewTestStrategy*>(world->TopMode());
  ASSERT_NE(test, nullptr) << (dialogs.messages.empty() ? "" : dialogs.messages.back());
  EXPECT_EQ(test->Session().Title(), "一般现在时练习");
  // Answers true to the confirmation, so the empty paper is handed in and gets a sheet ID.
  dialogs.answers = {true};
  test->PressButton();  // hands the empty paper in
  const int sheet = test->Session().SheetID();
  ASSERT_GT(sheet, 0);
  // Sheet 99999 of user 999 is for the same paper, and the answers page must not list it.
  ASSERT_TRUE(bank.ExecSql("insert into AnswerSuite (ID, UserID, SuiteID, QuestionCount, CorrectCount) values (99999, 999, 1, 2, 2)"));
  world->PopMode();
  world->ReadingLink(std::string("$GrammarAnswers$:") + kFirstPaperHash);
  const std::string shown = Grammar()->Shown();
  EXPECT_NE(shown.find("$GrammarSheet$:" + std::to_string(sheet)), std::string::npos);
  EXPECT_EQ(shown.find("99999"), std::string::npos) << "another learner's sheet is not his";

  // A sheet link opens the test on that sheet.
  world->ReadingLink("$GrammarSheet$:" + std::to_string(sheet));
  test = dynamic_cast<TNewTestStrategy*>(world->TopMode());
  ASSERT_NE(test, nullptr);
  EXPECT_EQ(test->Session().SheetID(), sheet);
  world->PopMode();
  const std::size_t said = dialogs.messages.size();
  // An unknown hash shows one message and leaves the reader on top.
  world->ReadingLink("$GrammarSuite$:00000000000000000000000000000000");
  EXPECT_EQ(dialogs.messages.size(), said + 1) << "an unknown paper says so";
  EXPECT_NE(Grammar(), nullptr);
}

TEST_F(GrammarMode, TheGrammarJumpOfATestQuestionOpensItsArticle) {
  TTestStart start;
  start.bankFile = paths.GrammarDatabase().string();
  start.source.kind = TSourceKind::Paper;
  start.source.id = 3;
  // Starts a test on paper 3 and then selects its first answerable row, since the G key jumps to
  // the grammar of the selected question.
  ASSERT_TRUE(StartTest(*world, start, nullptr));
  auto* test = dynamic_cast<TNewTestStrategy*>(world->TopMode());
  ASSERT_NE(test, nullptr);
  const auto& rows = test->Pages().front().rows;
  for (std::size_t row = 0; row < rows.size(); ++row) {
    if (rows[row].question != nullptr && rows[row].question->IsAnswerable()) {
      test->SelectRow(static_cast<int>(row));
      break;
    }
  }
  Press('G');
  ASSERT_NE(Grammar(), nullptr);
  EXPECT_NE(Grammar()->Shown().find("不定冠词和定冠词"), std::string::npos);
}

}  // namespace
}  // namespace zidezo::testing
