/*
 * Checks that the lazily read selection of due items gives exactly the items, the order and the
 * count of the full selection, for every book mode, item order and due rule. Each case seeds its
 * own generator and rebuilds the book from 240 random records with clashing names and missing
 * keys. It also picks a random subset of chosen items. The lazy selection is then read in
 * stretches of random length and compared with Selected and CountSelection. Two further tests
 * check that answers recorded part-way through leave later positions unchanged, and that LoadItems
 * returns records in the order asked.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <tuple>

#include "ReviewScheduleFixture.h"
#include "learners/WordInfo.h"

namespace zidezo {
namespace {

using ::testing::ElementsAreArray;

// The ways a book decides what is due.
enum class DueRule { ItemRate, BookPeriod, FixedBook, FiltersAndWindow };

// Gives the rule's part of each generated test name. The final return is reached only by values
// outside the four listed ones.
std::string RuleName(DueRule rule) {
  switch (rule) {
    case DueRule::ItemRate: return "ItemRate";
    case DueRule::BookPeriod: return "BookPeriod";
    case DueRule::FixedBook: return "FixedBook";
    case DueRule::FiltersAndWindow: return "FiltersAndWindow";
  }
  return "";
}

// Number of random records per case. Their item numbers run from 100001 to 100240.
constexpr int kRecords = 240;
// The category number given to the learner's own category and written into the category lists of
// filed items.
constexpr int kOwnCategory = 7;

// Random records (seeded by the case) with many equal and missing sort keys, read back through
// the lazy selection in stretches of random length from a short first stretch.
class DueSelectionTest : public testing::ReviewScheduleBook,
                         public ::testing::WithParamInterface<std::tuple<int, int, DueRule>> {
 protected:
  void SetUp() override {
    ReviewScheduleBook::SetUp();
    const auto [mode, order, rule] = GetParam();
    // The seed combines the three parameters, so every case is repeatable and gets its own values.
    // For example, mode 1, order 3 and FixedBook (2) give 1302.
    random.seed(static_cast<unsigned>(1000 * mode + 100 * order + static_cast<int>(rule)));
    // The book's existing records are removed first, so only the random ones take part.
    ASSERT_TRUE(Channel().ExecSql("delete from Zidezo where User_ID = ? and BOOK_ID = ?",
                                  {Int(learner->Number()), Int(book->Number())}));
    ASSERT_TRUE(Channel().ExecSql("insert into Category (User_ID, Sequence, Class_Name) values (?, ?, '我的分类')",
                                  {Int(learner->Number()), Int(kOwnCategory)}));
    // Records are added in item order, and each record draws several random values. Adding or
    // reordering draws therefore changes every later record for the same seed.
    for (int item = 1; item <= kRecords; ++item) AddRandomRecord(100000 + item);
    book->Config().Set(BookKey::kBookMode, mode);
    book->Config().Set(BookKey::kItemOrder, order);
    book->ChosenItems().clear();
    for (int item = 1; item <= kRecords; ++item) {
      // About one item in four becomes a chosen item.
      if (Draw(0, 3) == 0) book->ChosenItems().push_back(100000 + item);
    }
    switch (rule) {
      case DueRule::ItemRate: book->Config().Set(BookKey::kUseItemSpeed, 1); break;
      case DueRule::BookPeriod:
        book->Config().Set(BookKey::kUseItemSpeed, 0);
        book->Config().Set(BookKey::kFixedPeriodHours, 30);
        break;
      case DueRule::FixedBook: book->Config().Set(BookKey::kFixedBook, 1); break;
      case DueRule::FiltersAndWindow: {
        const auto categories = learner->WordInformation().ListCategoryNames();
        int position = 0;
        // The category filter holds a 1-based position in the listed category names rather than
        // the category number. The position of category 7 is therefore looked up, and 0 means it
        // was not found.
        for (std::size_t i = 0; i < categories.size(); ++i) {
          if (categories[i].number == kOwnCategory) position = static_cast<int>(i) + 1;
        }
        ASSERT_GT(position, 0);
        book->Config().Set(BookKey::kCategoryFilter, position);
        // With the category filter, the letter bounds b and y, and the review window from -3 to 0,
        // this rule narrows the items by several settings at once.
        book->Config().Set(BookKey::kFirstLetter, 'b');
        book->Config().Set(BookKey::kLastLetter, 'y');
        book->Config().Set(BookKey::kReviewWindowOn, 1);
        book->Config().Set(BookKey::kReviewWindowStart, -3);
        book->Config().Set(BookKey::kReviewWindowEnd, 0);
        book->Config().Set(BookKey::kReviewAbilityAveraging, 2);
        break;
      }
    }
  }

  // Both bounds are inclusive, as with std::uniform_int_distribution, so Draw(0, 3) has four
  // outcomes.
  int Draw(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
  // A key that is missing one time in eight.
  SqlValue MaybeMissing(SqlValue value) { return Draw(0, 7) == 0 ? Null() : std::move(value); }

  void AddRandomRecord(int item) {
    // Names repeat in different letter case, and sort keys are often missing. Ties and null keys
    // therefore occur in every ordering the lazy and full selections must agree on.
    static const char* const names[] = {"apple", "Apple", "banana", "BANANA", "cherry", "date", "Elder", "fig", "yew", "zz"};
    // One record in five has never been answered. The rest carry a date up to four days back, in
    // steps of a hundredth of a day.
    const double date = Draw(0, 4) == 0 ? kNeverDate : Now() - Draw(0, 400) / 100.0;
    // Values in a braced list are evaluated left to right, as the language guarantees for braced
    // initialisers, so a seed always yields the same record.
    ASSERT_TRUE(Channel().ExecSql(
        "insert into Zidezo (User_ID, BOOK_ID, REFERENCE_ID, BOOK_INDEX, WORD_NAME, Word_Index, Word_Frequency, RANDOM_NUM, "
        "ABILITY, WORD_ROUND, State, Speed, UPDATE_DATE, Real_Date, ABILITY2, State2, ABILITY3, State3) "
        "values (?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {Int(learner->Number()), Int(book->Number()), Int(item), MaybeMissing(Text(names[Draw(0, 9)])),
         MaybeMissing(Int(Draw(0, 30))), MaybeMissing(Int(Draw(0, 5))), MaybeMissing(Int(Draw(0, 40))), Int(Draw(0, 12)),
         Int(Draw(0, 6)), Int(Draw(0, 11)), Int(Draw(6, 20)), Real(date), Real(date), Int(Draw(0, 12)), Int(Draw(0, 11)),
         Int(Draw(0, 12)), Int(Draw(0, 11))}))
        << Channel().LastError();
    // About one item in three is filed under the learner's own category, which the category filter
    // then selects.
    if (Draw(0, 2) == 0) {
      ASSERT_TRUE(Channel().ExecSql(
          "insert into UserWordInfo (User_ID, Word_ID, CategoryContent, Relation_Count, ReciteCount) values (?, ?, ?, 0, 0)",
          {Int(learner->Number()), Int(item), Text("," + std::to_string(kOwnCategory) + ",")}));
    }
  }

  // Every number of a lazy selection, read in stretches of random length.
  std::vector<int> ReadAll(TDueSelection& lazy) {
    std::vector<int> numbers;
    for (;;) {
      // Each stretch starts where the previous one ended and asks for 1 to 60 numbers. The first
      // empty stretch ends the reading.
      const auto stretch = lazy.Numbers(static_cast<int>(numbers.size()), Draw(1, 60));
      if (stretch.empty()) return numbers;
      numbers.insert(numbers.end(), stretch.begin(), stretch.end());
    }
  }

  // Seeded afresh in SetUp from the test parameters.
  std::mt19937 random;
};

TEST_P(DueSelectionTest, ListsTheItemsOrderAndCountOfTheFullSelection) {
  const int mode = std::get<0>(GetParam());
  // The reference list that both the counts and the lazy reads are compared with.
  const std::vector<int> full = Selected();
  const auto count = CountSelection(*book, mode);
  ASSERT_TRUE(count.has_value());
  ASSERT_EQ(*count, static_cast<int>(full.size()));

  // The count is asked for before any read here, and only after reading to the end in the second
  // selection, so both ways of learning it are checked.
  TDueSelection counted_first(*book, mode, 5);
  EXPECT_EQ(counted_first.Count(), *count) << "counted before anything is read";
  EXPECT_THAT(ReadAll(counted_first), ElementsAreArray(full));

  TDueSelection read_first(*book, mode, 5);
  EXPECT_THAT(ReadAll(read_first), ElementsAreArray(full));
  EXPECT_TRUE(read_first.CountKnown()) << "known once the last item was read";
  EXPECT_EQ(read_first.Count(), *count);
  // A read starting at the end offset gives nothing further.
  EXPECT_TRUE(read_first.Numbers(static_cast<int>(full.size()), 10).empty());
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<int, int, DueRule>>& info) {
  static const char* const modes[] = {"Plan", "Review", "Remembered", "All", "Specific"};
  // Names look like "ReviewOrder3FixedBook". The mode index picks one of the five captions.
  return std::string(modes[std::get<0>(info.param)]) + "Order" + std::to_string(std::get<1>(info.param)) +
         RuleName(std::get<2>(info.param));
}

// Every combination of mode, the seven orders 0 to 6 and the four rules becomes its own test.
INSTANTIATE_TEST_SUITE_P(EveryModeOrderAndRule, DueSelectionTest,
                         ::testing::Combine(::testing::Range(0, kBookModeCount), ::testing::Range(0, 7),
                                            ::testing::Values(DueRule::ItemRate, DueRule::BookPeriod,
                                                              DueRule::FixedBook, DueRule::FiltersAndWindow)),
                         CaseName);

class DueSelectionSnapshotTest : public testing::ReviewScheduleBook {};

// Answers make items no longer due; the items after them keep their places, as in a snapshot.
TEST_F(DueSelectionSnapshotTest, AnswersRecordedMeanwhileDoNotMoveLaterItems) {
  TUserBook& library = LibraryBook();
  std::string error;
  ASSERT_TRUE(library.OpenForReciting(error)) << error;
  const std::vector<int> before = Selected(library);
  // More than 60 due items are needed, so reading continues well past the 20 answered ones.
  ASSERT_GT(before.size(), 60u);
  TDueSelection lazy(library, library.BookMode(), 10);
  const auto first = lazy.Numbers(0, 20);
  ASSERT_THAT(first, ElementsAreArray(before.begin(), before.begin() + 20));
  // Each of the first 20 items is answered with grade 1, which makes it no longer due, as the next
  // assertion confirms.
  for (auto& item : learner->LoadItems(first, true, library, false)) {
    item->grade = 1;
    ASSERT_TRUE(RecordAnswer(library, *item, error)) << error;
  }
  ASSERT_EQ(CountSelection(library, library.BookMode()), static_cast<int>(before.size()) - 20) << "they are no longer due";
  std::vector<int> all = first;
  // Reading resumes at offset 20 in stretches of 25. It must still give the original order, not
  // one shifted by the 20 items that dropped out.
  for (auto more = lazy.Numbers(20, 25); !more.empty(); more = lazy.Numbers(static_cast<int>(all.size()), 25)) {
    all.insert(all.end(), more.begin(), more.end());
  }
  EXPECT_THAT(all, ElementsAreArray(before));
}

// The items of a stretch come in its order, each with its record as stored.
TEST_F(DueSelectionSnapshotTest, ItemsLoadInTheOrderOfTheirNumbers) {
  // Numbers are requested out of order, with one the book lacks, so the result shows that the
  // output follows the request.
  const auto items = learner->LoadItems({6, 2, 999999, 4}, true, *book, false);
  ASSERT_EQ(items.size(), 3u) << "a number the book does not hold is left out";
  EXPECT_EQ(items[0]->number, 6);
  EXPECT_EQ(items[1]->number, 2);
  EXPECT_EQ(items[2]->number, 4);
  EXPECT_EQ(items[1]->name, "Banana");
  EXPECT_EQ(items[2]->ability, 2);
}

}  // namespace
}  // namespace zidezo
