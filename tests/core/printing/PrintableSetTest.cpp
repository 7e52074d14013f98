/*
 * Tests how a word or sentence book becomes a list of printable items, and how those items are
 * filtered, sorted and laid out. The fixture logs in the installed sample learner and finds its
 * library word book. ReadPrintableSet then reads that book's items, optionally narrowed by a
 * category choice, and AddEnglishExplanations fills the English text in a second pass. Print
 * settings are checked by a round trip through a freshly loaded learner configuration.
 * Parameterised cases pin layout normalisation, the filter bounds and the sort orders on five
 * small hand-made items.
 */
#include <gtest/gtest.h>

#include "../learners/InstalledFixture.h"
#include "learners/DataCenter.h"
#include "learners/UserBook.h"
#include "learners/UserConfig.h"
#include "learners/WordInfo.h"
#include "printing/PrintSettings.h"
#include "printing/PrintableSet.h"

namespace zidezo {
namespace {

class PrintableSetTest : public testing::InstalledFixture {
 protected:
  void SetUp() override {
    // The base set-up must run first, since it fills center with the installed learners searched
    // below.
    InstalledFixture::SetUp();
    for (TUser* user : center->Learners()) {
      if (user->Name() == kReadyLearnerName) learner = user;
    }
    // Stops the test when no learner carries the expected name, before the login below uses that
    // learner.
    ASSERT_EQ(learner->Name(), kReadyLearnerName);
    ASSERT_TRUE(center->Login(learner, ""));
  }
  // The ready learner's library word book.
  TUserBook* WordBook() {
    // Books are matched by exact name. nullptr comes back when none matches, which each test
    // guards with ASSERT_NE before dereferencing.
    for (const auto& book : learner->WordBooks()) {
      if (book->Name() == "基础词汇（一）") return book.get();
    }
    return nullptr;
  }
};

TEST_F(PrintableSetTest, AWordBookGivesEveryWordInTheBooksOrderWithItsTexts) {
  TUserBook* book = WordBook();
  ASSERT_NE(book, nullptr);
  std::string error;
  // An empty choice applies no category narrowing, so all 181 words come back in the book's own
  // order, with "the" first and "a" second.
  const auto items = ReadPrintableSet(*book, {}, error);
  ASSERT_TRUE(items) << error;
  ASSERT_EQ(items->size(), 181u);
  EXPECT_EQ((*items)[0].name, "the");
  EXPECT_EQ((*items)[0].symbol, "ðə");
  EXPECT_EQ((*items)[0].translation, "art. 这；那；该（定冠词）");
  EXPECT_EQ((*items)[0].example, "The sun rises in the east.\r\n太阳从东方升起。");
  EXPECT_EQ((*items)[1].name, "a");
}

TEST_F(PrintableSetTest, OnlyWordsWithoutTranslationGetTheEnglishExplanation) {
  TUserBook* book = WordBook();
  ASSERT_NE(book, nullptr);
  // The English text comes from the WordNet data, so the test stops early if that data is not
  // available.
  ASSERT_TRUE(center->Dictionary().WordNet().Available());
  // Blanking the stored translation of one word makes it the only item in the book that should
  // receive an English explanation.
  ASSERT_TRUE(center->Channel().ExecSql("update TotalWords set WORD_TRANS = '' where WORD_NAME = 'go'"));
  std::string error;
  auto items = ReadPrintableSet(*book, {}, error);
  ASSERT_TRUE(items) << error;
  AddEnglishExplanations(*items, center->Dictionary());
  for (const TPrintableItem& item : *items) {
    if (item.name == "go") {
      // rfind with position 0 can only match at the very start, so this checks that the
      // explanation begins with the expected sense.
      EXPECT_EQ(item.english.rfind("n. a time for working", 0), 0u) << item.english;
    } else {
      EXPECT_EQ(item.english, "") << item.name;
    }
  }
}

TEST_F(PrintableSetTest, TheCategoryChoiceNarrowsTheWordsToTheCategorys) {
  TUserBook* book = WordBook();
  ASSERT_NE(book, nullptr);
  TWordInformation& info = learner->WordInformation();
  // A positive number means the category was created.
  const int category = info.NewCategory("易错");
  ASSERT_GT(category, 0);
  // Word 1 is filed under the new category. The category list is stored with a comma on each side
  // of each number, e.g. ",12," for category 12.
  ASSERT_TRUE(center->Channel().ExecSql(
      "insert into UserWordInfo (User_ID, Word_ID, CategoryContent, Relation_Count, ReciteCount) values (?, 1, ?, 0, 0)",
      {Int(learner->Number()), Text("," + std::to_string(category) + ",")}));
  const auto choices = CategoryChoices(*learner);
  // The first three choices have fixed captions, and the learner's own categories follow them, so
  // at least one more choice must be present.
  ASSERT_GE(choices.size(), 4u);
  EXPECT_EQ(choices[0].caption, "所有分类");
  EXPECT_EQ(choices[1].caption, "用户分类");
  EXPECT_EQ(choices[2].caption, "词典分类");
  const auto own = std::find_if(choices.begin(), choices.end(), [](const auto& c) { return c.caption == "易错"; });
  ASSERT_NE(own, choices.end());
  std::string error;
  // Both the choice covering all user categories and the single new category should narrow the
  // book to the one filed word, which the book shows as "the".
  for (const TCategoryChoice& choice : {choices[1], *own}) {
    const auto items = ReadPrintableSet(*book, choice, error);
    ASSERT_TRUE(items) << error;
    ASSERT_EQ(items->size(), 1u) << choice.caption;
    EXPECT_EQ((*items)[0].name, "the");
  }
}

TEST_F(PrintableSetTest, ASentenceBookGivesItsSentencesWithExplanationAndAnalysis) {
  std::string error;
  TUserBook* book = learner->AddBook(kSentenceBook, "句子", false, 1, kSentenceDefaultsBook, learner->Number(), error);
  ASSERT_NE(book, nullptr) << error;
  // The new sentence book is filled with contents before it is read, so the first item can be
  // checked.
  ASSERT_TRUE(book->AddBookContents(kSentenceBook, book->Number(), 1001));
  const auto items = ReadPrintableSet(*book, {}, error);
  ASSERT_TRUE(items) << error;
  ASSERT_FALSE(items->empty());
  EXPECT_EQ((*items)[0].content, "Good morning.");
  EXPECT_EQ((*items)[0].explanation, "早上好。");
  EXPECT_EQ((*items)[0].analysis, "问候语，用于中午以前；下午用 Good afternoon，晚上见面用 Good evening。");
}

TEST_F(PrintableSetTest, PrintSettingsAreKeptInTheLearnersConfiguration) {
  TWordPrintSettings settings;
  settings.translation = false;
  settings.examples = true;
  settings.layout = {TPaper::kA4, 2, true, false};
  // The settings are written into the in-memory configuration first, and they reach the database
  // only when SavePrintSettings succeeds.
  settings.StoreInto(learner->Config());
  ASSERT_TRUE(learner->Config().SavePrintSettings());
  // A separate configuration object loaded from the database shows that the values were stored,
  // not just kept in the learner's copy.
  TUserConfig reread(center->Channel());
  ASSERT_TRUE(reread.Load(learner->Number()));
  const TWordPrintSettings loaded = TWordPrintSettings::Load(reread);
  EXPECT_FALSE(loaded.translation);
  EXPECT_TRUE(loaded.examples);
  EXPECT_EQ(loaded.layout.paper, TPaper::kA4);
  EXPECT_EQ(loaded.layout.columns, 2);
  EXPECT_TRUE(loaded.layout.date);
  EXPECT_FALSE(loaded.layout.page_number);
  // Two columns on A4 wrap at 306, the same width as the matching layout case below.
  EXPECT_EQ(loaded.layout.WrapWidth(), 306);
}

// One row of the layout table: the raw stored paper and column numbers, followed by the paper,
// columns and wrap width expected after normalising.
struct LayoutCase {
  const char* name;
  int stored_paper;
  int stored_columns;
  TPaper paper;
  int columns;
  int wrap_width;
};

class PrintLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PrintLayoutTest, ThePaperDecidesTheColumnsAndTheWrapWidth) {
  TPrintLayout layout;
  // Only a stored 1 means A5 here. Any other number, such as the 7 of the last case, is already
  // read as A4 before Normalised runs.
  layout.paper = GetParam().stored_paper == 1 ? TPaper::kA5 : TPaper::kA4;
  layout.columns = GetParam().stored_columns;
  // Normalised returns a corrected copy, so the result has to be assigned back.
  layout = layout.Normalised();
  EXPECT_EQ(layout.paper, GetParam().paper);
  EXPECT_EQ(layout.columns, GetParam().columns);
  EXPECT_EQ(layout.WrapWidth(), GetParam().wrap_width);
}

// Per these cases, A5 always gets one column, zero columns becomes one, and nine columns on A4
// becomes two. Widths are 436 for one A4 column and 306 otherwise.
INSTANTIATE_TEST_SUITE_P(Cases, PrintLayoutTest,
                         ::testing::Values(LayoutCase{"A4OneColumn", 0, 1, TPaper::kA4, 1, 436},
                                           LayoutCase{"A4TwoColumns", 0, 2, TPaper::kA4, 2, 306},
                                           LayoutCase{"A5ForcesOneColumn", 1, 2, TPaper::kA5, 1, 306},
                                           LayoutCase{"NoColumnsStoredReadsAsOne", 0, 0, TPaper::kA4, 1, 436},
                                           LayoutCase{"UnknownPaperReadsAsA4", 7, 9, TPaper::kA4, 2, 306}),
                         [](const auto& info) { return std::string(info.param.name); });

// Builds an item that carries only a name and the three numbers the filter and sort read. All
// other fields keep their defaults.
TPrintableItem Figures(std::string name, int ability, int round, int random) {
  TPrintableItem item;
  item.name = std::move(name);
  item.ability = ability;
  item.round = round;
  item.random = random;
  return item;
}

// Joins the names, e.g. "aBcde", so a whole order can be compared as one string.
std::string Names(const std::vector<TPrintableItem>& items) {
  std::string names;
  for (const auto& item : items) names += item.name;
  return names;
}

// Each name is one letter, so orders read as short strings. B is upper case, and the name sorts
// below treat it like lower case. B and d share round 3, and the descending round sort keeps them
// in this order.
const std::vector<TPrintableItem> kFigures{Figures("a", 0, 2, 50), Figures("B", 2, 3, 10), Figures("c", 4, 4, 30),
                                           Figures("d", 5, 3, 20), Figures("e", 1, 5, 40)};

// A filter together with its expected survivors, written as the joined names of the items that
// pass.
struct FilterCase {
  const char* name;
  TPrintFilter filter;
  const char* passed;
};

class PrintFilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(PrintFilterTest, KeepsTheItemsWithinTheBoundsAndTheCount) {
  // Apply keeps the input order, so each expected string lists its survivors in kFigures order.
  EXPECT_EQ(Names(GetParam().filter.Apply(kFigures)), GetParam().passed);
}

using TComparison = TPrintFilter::TComparison;
// The filter fields are the lowest score, the highest score, how the round is compared, and the
// round compared with. The default keeps scores 0 to 4 with at least three rounds: B (2, 3), c (4,
// 4) and e (1, 5). It drops a for its two rounds and d for its score of 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrintFilterTest,
    ::testing::Values(FilterCase{"DefaultsAtLeastThreeRoundsScoreZeroToFour", {}, "Bce"},
                      FilterCase{"AtMost", {0, 4, TComparison::kAtMost, 3}, "aB"},
                      FilterCase{"EqualFiltersWithEquals", {0, 9, TComparison::kEqual, 3}, "Bd"},
                      FilterCase{"ScoreBoundsAreInclusive", {2, 4, TComparison::kAtLeast, 0}, "Bc"}),
    [](const auto& info) { return std::string(info.param.name); });

struct SortCase {
  const char* name;
  TPrintColumn column;
  bool descending;
  const char* order;
};

class PrintSortTest : public ::testing::TestWithParam<SortCase> {};

// Sorting works on a copy, so each case starts from the kFigures order.
TEST_P(PrintSortTest, SortsByTheColumnBothWays) {
  auto items = kFigures;
  SortPrintable(items, GetParam().column, GetParam().descending);
  EXPECT_EQ(Names(items), GetParam().order);
}

// Name ascending puts B between a and c. Round descending gives e (5), c (4), then B and d with 3
// in input order, then a (2). Random ascending follows 10, 20, 30, 40, 50.
INSTANTIATE_TEST_SUITE_P(Cases, PrintSortTest,
                         ::testing::Values(SortCase{"NameAscendingIgnoresCase", TPrintColumn::kName, false, "aBcde"},
                                           SortCase{"NameDescending", TPrintColumn::kName, true, "edcBa"},
                                           SortCase{"AbilityAscending", TPrintColumn::kAbility, false, "aeBcd"},
                                           SortCase{"RoundDescendingKeepsEqualsInOrder", TPrintColumn::kRound, true,
                                                    "ecBda"},
                                           SortCase{"RandomAscending", TPrintColumn::kRandom, false, "Bdcea"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zidezo
