/*
 * Tests how the selection of a book's items follows each book setting: mode, order, the due
 * boundary, item or book rate, day offset, review condition, chosen list, letter range, category
 * filter, paging and sentence books. Each test changes configuration keys on the fixture book and
 * reads the result through Selected(), which runs SelectDueItems under the named query "Search1"
 * and returns REFERENCE_ID values in the selection's order. The expected lists follow from the
 * fixture's six records and its clock at 45000.5. The suite runs once per backend, so the embedded
 * files and the server must give the same lists.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ReviewScheduleFixture.h"
#include "learners/WordInfo.h"

namespace zidezo {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

class ReviewScheduleSelectionTest : public testing::ReviewScheduleFixture {
 protected:
  // Applies the pairs in order, so a later pair for the same key wins; keys stay set for the rest
  // of the test unless the configuration is reloaded.
  void SetKeys(const std::vector<std::pair<int, int>>& keys) {
    for (const auto& [key, value] : keys) book->Config().Set(key, value);
  }
};

TEST_P(ReviewScheduleSelectionTest, EveryModeDrawsItsItems) {
  // The chosen list is given as 5, 2, but the specific mode returns 2, 5: the book's order, not
  // the list's, decides the output order.
  book->ChosenItems() = {5, 2};
  const struct {
    int mode;
    std::vector<int> items;
  } cases[] = {
      {kPlanMode, {1, 4, 6}},              // new items and the one whose interval has passed
      {kReviewMode, {2, 3, 1, 4, 5, 6}},   // the default review condition takes every item
      {kRememberedMode, {3}},
      {kAllMode, {2, 3, 1, 4, 5, 6}},
      {kSpecificMode, {2, 5}},
  };
  // Each mode is checked twice, so the listed selection and CountSelection for the same mode have
  // to agree.
  for (const auto& test : cases) {
    book->Config().Set(BookKey::kBookMode, test.mode);
    EXPECT_THAT(Selected(), ElementsAreArray(test.items)) << BookModeName(test.mode);
    EXPECT_EQ(CountSelection(*book, test.mode), static_cast<int>(test.items.size()));
  }
}

// Order 0 sorts by index (Banana 10 … fig 60); 1 and 3 reverse index and name. Orders 4 and 5 show
// that ties on frequency keep item 1 before item 4 in both directions, and order 6 does the same
// for 4 and 5. Orders 7 and −1 fall back to index order.
TEST_P(ReviewScheduleSelectionTest, EveryOrderEndsWithTheItemNumber) {
  book->Config().Set(BookKey::kBookMode, kAllMode);
  const struct {
    int order;
    std::vector<int> items;
  } cases[] = {
      {0, {2, 3, 1, 4, 5, 6}}, {1, {6, 5, 4, 1, 3, 2}},
      {2, {1, 2, 3, 4, 5, 6}},  // names compare without regard to case
      {3, {6, 5, 4, 3, 2, 1}},
      {4, {2, 5, 1, 4, 6, 3}},  // items 1 and 4 share frequency 5
      {5, {3, 6, 1, 4, 5, 2}},
      {6, {3, 2, 4, 5, 1, 6}},  // random keys; 4 and 5 share 30
      {7, {2, 3, 1, 4, 5, 6}}, {-1, {2, 3, 1, 4, 5, 6}},
  };
  for (const auto& test : cases) {
    book->Config().Set(BookKey::kItemOrder, test.order);
    EXPECT_THAT(Selected(), ElementsAreArray(test.items)) << "order " << test.order;
  }
}

TEST_P(ReviewScheduleSelectionTest, TheDueBoundaryIsExact) {
  // Remembered at 60: an item of score 5 and rate 12 is due 5 × 12 × 0.04167 days after its date.
  SetKeys({{BookKey::kAbilityLimit, 60}});
  // Item 2 is moved to score 5 and updated now, so with rate 12 it needs 60 rate hours from the
  // start of this test.
  ASSERT_TRUE(Channel().ExecSql("update Zidezo set ABILITY = 5, Speed = 12, UPDATE_DATE = ? where BOOK_ID = ? and REFERENCE_ID = 2",
                                {Real(Now()), Int(book->Number())}));
  // Item 4 gets score 60, equal to the limit, and the never date, which would otherwise make it
  // due at once.
  ASSERT_TRUE(Channel().ExecSql("update Zidezo set ABILITY = 60, UPDATE_DATE = ? where BOOK_ID = ? and REFERENCE_ID = 4",
                                {Real(kNeverDate), Int(book->Number())}));
  const double start = Now();
  const struct {
    double hours;
    bool due;
  } cases[] = {{59, false}, {60, false}, {60.01, true}, {24 * 1000.0, true}};
  for (const auto& test : cases) {
    clock.Clock().Set(start + test.hours / 24);
    const auto items = Selected();
    EXPECT_EQ(std::count(items.begin(), items.end(), 2), test.due ? 1 : 0) << test.hours << " hours";
    EXPECT_EQ(std::count(items.begin(), items.end(), 4), 0) << "a remembered item is never due";
  }
}

// The due rule that simulations and tests apply in memory says what the plan selection says, for
// every fixture record at every hour of three days.
TEST_P(ReviewScheduleSelectionTest, TheInMemoryDueRuleAgreesWithThePlanSelection) {
  const double start = Now();
  const int limit = book->Config().Key(BookKey::kAbilityLimit);
  // 72 hours cover both records whose due time falls inside the window: Banana (36 rate hours,
  // updated a day ago) turns due near hour 12, and Elder (12 rate hours, updated 0.1 day ago) near
  // hour 10.
  for (int hour = 0; hour <= 72; ++hour) {
    clock.Clock().Set(start + hour / 24.0);
    const auto items = Selected();
    for (const testing::TRecordRow& row : Rows()) {
      const double date = row.age < 0 ? kNeverDate : start - row.age;
      // The record's rate is in hours and is turned into days before the rule compares it with the
      // date, as the selection does.
      const bool due = IsDueInPlan(Now(), date, row.ability, row.speed * kDayPerHour, limit);
      EXPECT_EQ(std::count(items.begin(), items.end(), row.item), due ? 1 : 0) << "item " << row.item << ", hour " << hour;
    }
  }
}

TEST_P(ReviewScheduleSelectionTest, WithoutTheItemsRateTheBooksRateCounts) {
  // With the book's 6 hours: Banana needs 3 × 6 = 18 hours and was updated 24 hours ago, so it is
  // due; Elder needs 6 hours but was updated only 2.4 hours ago.
  SetKeys({{BookKey::kUseItemSpeed, 0}, {BookKey::kFixedPeriodHours, 6}});
  EXPECT_THAT(Selected(), ElementsAre(2, 1, 4, 6));
  SetKeys({{BookKey::kUseItemSpeed, 1}});
  EXPECT_THAT(Selected(), ElementsAre(1, 4, 6));
  // Locking the book also brings in item 3, whose state 11 keeps it out of every other plan
  // selection.
  SetKeys({{BookKey::kFixedBook, 1}});
  EXPECT_THAT(Selected(), ElementsAre(2, 3, 1, 4, 5, 6)) << "a locked book draws every item";
}

TEST_P(ReviewScheduleSelectionTest, TheDayOffsetShiftsTheClock) {
  // An offset of −2 days moves the clock back so that only the never-updated items 1 and 6 are
  // due; +2 days makes Banana (3 days), date (4) and Elder (2.1) due, while cherry stays out.
  SetKeys({{BookKey::kUseDayOffset, 1}, {BookKey::kDayOffset, -2}});
  EXPECT_THAT(Selected(), ElementsAre(1, 6));
  SetKeys({{BookKey::kDayOffset, 2}});
  EXPECT_THAT(Selected(), ElementsAre(2, 1, 4, 5, 6));
  SetKeys({{BookKey::kUseDayOffset, 0}});
  EXPECT_THAT(Selected(), ElementsAre(1, 4, 6)) << "the offset counts only when it is in use";
}

// The grade mask takes one bit per state: 0x1 is state 1, 0x2 state 2, 0x400 state 11, and 0x800
// selects records of state 0. With averaging on, item 2's states 1 and 3 average to 2 and match
// 0x2, while item 4's 2 and 0 give 1 and do not.
TEST_P(ReviewScheduleSelectionTest, TheReviewCondition) {
  book->Config().Set(BookKey::kBookMode, kReviewMode);
  const struct {
    const char* what;
    std::vector<std::pair<int, int>> keys;
    std::vector<int> items;
  } cases[] = {
      {"no state only", {{BookKey::kReviewGrades, 0x800}}, {1, 5, 6}},
      {"an empty state set", {{BookKey::kReviewGrades, 0}}, {}},
      {"state 1", {{BookKey::kReviewGrades, 0x1}}, {2}},
      {"state 11", {{BookKey::kReviewGrades, 0x400}}, {3}},
      {"state 2", {{BookKey::kReviewGrades, 0x2}}, {4}},
      {"mean of two states", {{BookKey::kReviewGrades, 0x2}, {BookKey::kReviewGradeAveraging, 1}}, {2}},
      {"rounds at least 3", {{BookKey::kRoundAtLeast, 1}, {BookKey::kRoundBound, 3}}, {3, 5}},
      {"rounds at most 1", {{BookKey::kRoundAtLeast, 0}, {BookKey::kRoundBound, 1}}, {1, 4, 6}},
      {"scores 2 to 3", {{BookKey::kReviewAbilityLow, 2}, {BookKey::kReviewAbilityHigh, 3}}, {2, 4}},
      {"score 2", {{BookKey::kReviewAbilityLow, 2}, {BookKey::kReviewAbilityHigh, 2}}, {4}},
      // (3 + 0) / 2, (2 + 1) / 2 and (1 + 2) / 2 are 1.5, which rounds to 2
      {"mean of two scores",
       {{BookKey::kReviewAbilityLow, 2}, {BookKey::kReviewAbilityHigh, 2}, {BookKey::kReviewAbilityAveraging, 1}},
       {2, 4, 5}},
      // (2 + 1 + 7) / 3 = 3.33 and (9 + 9 + 0) / 3 = 6
      {"mean of three scores",
       {{BookKey::kReviewAbilityLow, 3}, {BookKey::kReviewAbilityHigh, 6}, {BookKey::kReviewAbilityAveraging, 2}},
       {3, 4}},
      {"updated two days ago to today",
       {{BookKey::kReviewWindowOn, 1}, {BookKey::kReviewWindowStart, -2}, {BookKey::kReviewWindowEnd, -1}},
       {2, 4}},
      {"updated yesterday", {{BookKey::kReviewWindowOn, 1}, {BookKey::kReviewWindowStart, -1}, {BookKey::kReviewWindowEnd, -1}},
       {2}},
  };
  for (const auto& test : cases) {
    // Reloading the stored configuration before each case drops the keys that the previous case
    // set, so each case sees only its own keys.
    ASSERT_TRUE(book->Config().Load(learner->Number(), book->Number()));
    book->Config().Set(BookKey::kBookMode, kReviewMode);
    SetKeys(test.keys);
    EXPECT_THAT(Selected(), ElementsAreArray(test.items)) << test.what;
  }
}

// An empty chosen list must select nothing rather than every item.
TEST_P(ReviewScheduleSelectionTest, AnEmptySpecificListSelectsNothing) {
  book->Config().Set(BookKey::kBookMode, kSpecificMode);
  book->ChosenItems().clear();
  EXPECT_THAT(Selected(), IsEmpty());
  // A number with no record in the book (99999) is skipped without error.
  book->ChosenItems() = {6, 99999};
  EXPECT_THAT(Selected(), ElementsAre(6));
}

// A record whose library word is missing was never drawn (181 records, 180 drawn).
TEST_P(ReviewScheduleSelectionTest, ARecordWhoseLibraryWordIsMissingIsDrawnWithEmptyTexts) {
  // The ghost record has a book record but no TotalWords row; both modes must still select it.
  AddRecord({99999, "ghost", 35, 1, 60, 0, 0, 0, 12, -1});
  ASSERT_EQ(Count("select count(*) from TotalWords where WORD_ID = 99999"), 0);
  for (int mode : {kPlanMode, kAllMode}) {
    book->Config().Set(BookKey::kBookMode, mode);
    const auto items = Selected();
    EXPECT_EQ(std::count(items.begin(), items.end(), 99999), 1) << BookModeName(mode);
  }
  std::string error;
  // The selection is run again under the mode set last (all), so the page below is loaded from a
  // query that holds the ghost row.
  ASSERT_NE(SelectDueItems(*book, "Search1", &error), nullptr) << error;
  const auto page = learner->LoadItemPage("Search1", 50, true, *book, false, 0);
  const auto ghost = std::find_if(page.begin(), page.end(), [](const auto& item) { return item->number == 99999; });
  ASSERT_NE(ghost, page.end());
  // The name comes from the book record, while translation and phonetic, which need the library
  // word, are empty.
  EXPECT_EQ((*ghost)->name, "ghost");
  EXPECT_EQ((*ghost)->translation, "");
  EXPECT_EQ((*ghost)->phonetic, "");
}

TEST_P(ReviewScheduleSelectionTest, TheLetterRange) {
  book->Config().Set(BookKey::kBookMode, kAllMode);
  // Banana, cherry and date fall in B to D although their first letters differ in case, so the
  // range ignores case.
  SetKeys({{BookKey::kFirstLetter, 'B'}, {BookKey::kLastLetter, 'D'}});
  EXPECT_THAT(Selected(), ElementsAre(2, 3, 4));
  SetKeys({{BookKey::kFirstLetter, 'E'}, {BookKey::kLastLetter, 'E'}});
  EXPECT_THAT(Selected(), ElementsAre(5));
}

TEST_P(ReviewScheduleSelectionTest, TheCategoryFilterTakesThePositionInTheCategoryList) {
  const int user = learner->Number();
  // Item 4 gets the learner's own category 7 through UserWordInfo; item 5 gets the category 100003
  // of user 2 through the library word's WORD_CLASS.
  ASSERT_TRUE(Channel().ExecSqlList({
      {"insert into Category (User_ID, Sequence, Class_Name) values (?, 7, '我的分类')", {Int(user)}},
      {"insert into Category (User_ID, Sequence, Class_Name) values (2, 100003, '共享分类')", {}},
      {"insert into UserWordInfo (User_ID, Word_ID, CategoryContent, Relation_Count, ReciteCount) values (?, 4, ',7,', 0, 0)",
       {Int(user)}},
      {"update TotalWords set WORD_CLASS = ',100003,' where WORD_ID = 5", {}},
  }));
  const auto categories = learner->WordInformation().ListCategoryNames();
  // Maps a category number to its 1-based position in the listed names, or 0 when it is absent.
  auto position = [&](int number) {
    for (std::size_t i = 0; i < categories.size(); ++i) {
      if (categories[i].number == number) return static_cast<int>(i) + 1;
    }
    return 0;
  };
  ASSERT_GT(position(7), 0);
  ASSERT_GT(position(100003), position(7)) << "own categories come first";
  book->Config().Set(BookKey::kBookMode, kAllMode);
  const struct {
    int position;
    std::vector<int> items;
  } cases[] = {{0, {2, 3, 1, 4, 5, 6}},
               {position(7), {4}},
               {position(100003), {5}},
               {static_cast<int>(categories.size()) + 1, {2, 3, 1, 4, 5, 6}}};
  // Position 0 and a position one past the end both apply no filter and return every item.
  for (const auto& test : cases) {
    book->Config().Set(BookKey::kCategoryFilter, test.position);
    EXPECT_THAT(Selected(), ElementsAreArray(test.items)) << "position " << test.position;
  }
}

TEST_P(ReviewScheduleSelectionTest, PagesComeFromTheSnapshotTakenWhenTheModeOpenedIt) {
  // The ready learner's first book: every one of its items is due.
  TUserBook& library = LibraryBook();
  std::string error;
  ASSERT_TRUE(library.OpenForReciting(error)) << error;
  TResultSet* selection = SelectDueItems(library, "Search1", &error);
  ASSERT_NE(selection, nullptr) << error;
  // All 181 items of a fresh library book are due, so the snapshot holds every one.
  ASSERT_EQ(selection->RowCount(), 181) << library.Name() << " " << library.Number();
  auto first = learner->LoadItemPage("Search1", 50, true, library, false, 0);
  auto second = learner->LoadItemPage("Search1", 50, true, library, false, 1);
  ASSERT_EQ(first.size(), 50u);
  ASSERT_EQ(second.size(), 50u);
  for (auto& item : first) {
    item->grade = 1;
    ASSERT_TRUE(RecordAnswer(library, *item, error)) << error;
  }
  // The second page is loaded again after the first page's answers; it must list the same items as
  // before, because pages are read from the stored "Search1" rows, not from a new selection.
  auto again = learner->LoadItemPage("Search1", 50, true, library, false, 1);
  ASSERT_EQ(again.size(), 50u);
  for (std::size_t i = 0; i < again.size(); ++i) EXPECT_EQ(again[i]->number, second[i]->number);
  EXPECT_EQ(Channel().FindNamedQuery("Search1")->RowCount(), 181);
  // 181 − 50 answered = 131 in a fresh count.
  EXPECT_EQ(CountSelection(library, kPlanMode), 131) << "a new selection sees the answers";
}

TEST_P(ReviewScheduleSelectionTest, SentenceBooksSelectByTheSameRules) {
  std::string error;
  TUserBook* sentences = learner->AddBook(kSentenceBook, "句子复习", false, 1, kSentenceDefaultsBook, learner->Number(), error);
  ASSERT_NE(sentences, nullptr) << error;
  ASSERT_TRUE(sentences->AddBookContents(kSentenceBook, sentences->Number(), 1001));
  const int total = Count("select count(*) from Zidezo where User_ID = ? and BOOK_ID = ?",
                          {Int(learner->Number()), Int(sentences->Number())});
  ASSERT_GT(total, 2);
  const SqlParams where{Int(learner->Number()), Int(sentences->Number())};
  // The two lowest-index records get score 3 and today's date, so they are not due and the plan
  // holds total − 2.
  ASSERT_TRUE(Channel().ExecSql(
      "update Zidezo set ABILITY = 3, UPDATE_DATE = ? where User_ID = ? and BOOK_ID = ? and REFERENCE_ID in "
      "(select REFERENCE_ID from Zidezo where User_ID = ? and BOOK_ID = ? order by Word_Index limit 2)",
      {Real(Now()), where[0], where[1], where[0], where[1]}));
  EXPECT_EQ(CountSelection(*sentences, kPlanMode), total - 2);
  EXPECT_EQ(CountSelection(*sentences, kAllMode), total);
  sentences->ChosenItems() = {1};
  // A chosen list of one item is ignored in a sentence book: the specific mode counts every
  // record.
  EXPECT_EQ(CountSelection(*sentences, kSpecificMode), total) << "sentence books have no specific list";
  auto rows = Selected(*sentences);
  ASSERT_EQ(static_cast<int>(rows.size()), total - 2);
  auto item = Item(rows.front(), sentences);
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->isSentence);
  EXPECT_FALSE(item->sentenceText.empty());
}

TEST_P(ReviewScheduleSelectionTest, ModeNames) {
  const char* names[] = {"计划", "复习", "牢记", "全部", "特定"};
  // Mode numbers 0 to kBookModeCount − 1 have names; 5 gives an empty name.
  for (int mode = 0; mode < kBookModeCount; ++mode) EXPECT_EQ(BookModeName(mode), names[mode]);
  EXPECT_EQ(BookModeName(5), "");
}

// The same cases run on the embedded files and on the server.
INSTANTIATE_TEST_SUITE_P(Backends, ReviewScheduleSelectionTest, ::testing::Values(testing::TBackend::Embedded, testing::TBackend::Server),
                         testing::BackendName);

}  // namespace
}  // namespace zidezo
