#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "ReviewScheduleFixture.h"

namespace zidezo {
namespace {

using ::testing::ElementsAreArray;

class ReviewScheduleEndToEndTest : public testing::ReviewScheduleFixture {
 protected:
  std::vector<int> PlanOf(TUserBook& from) { return Selected(from); }
  static bool Holds(const std::vector<int>& items, int item) {
    return std::find(items.begin(), items.end(), item) != items.end();
  }
  std::vector<int> ReplayHourly(int number, const std::vector<int>& grades);
  // The book's programs become the given algorithms, as book setup changes them.
  void UseAlgorithms(int score, int rate) {
    ASSERT_TRUE(book->Config().SetKey(learner->Number(), book->Number(), score, BookKey::kAbilityAlgorithm));
    ASSERT_TRUE(book->Config().SetKey(learner->Number(), book->Number(), rate, BookKey::kSpeedAlgorithm));
    book->AbilityProgram().SetText(book->AlgorithmText(score));
    book->SpeedProgram().SetText(book->AlgorithmText(rate));
  }
};

// Answers the grades one after the other on the fixture book, each at the first clock hour at which
// the plan selects the item; the hours waited before each answer after the first.
std::vector<int> ReviewScheduleEndToEndTest::ReplayHourly(int number, const std::vector<int>& grades) {
  clock.Clock().Set(45000.5);
  auto item = Item(number);
  EXPECT_TRUE(Holds(Selected(), number));
  std::vector<int> waits;
  for (int grade : grades) {
    if (item->round > 0) {
      int hours = 0;
      do {
        clock.Clock().AdvanceHours(1);
        ++hours;
      } while (!Holds(Selected(), number) && hours < 24 * 400);
      waits.push_back(hours);
    }
    EXPECT_TRUE(Answer(*item, grade)) << number;
    EXPECT_FALSE(Holds(Selected(), number)) << "an answered item leaves the plan";
  }
  return waits;
}


// The ready learner's book with the default algorithms: answers take items out of the plan, and
// they come back when their intervals have passed, in the book's order.
TEST_P(ReviewScheduleEndToEndTest, AnswersLeaveThePlanAndComeBackWhenDue) {
  TUserBook& library = LibraryBook();
  std::string error;
  ASSERT_TRUE(library.OpenForReciting(error)) << error;
  const std::vector<int> all = PlanOf(library);
  ASSERT_EQ(all.size(), 181u) << "a fresh book is all due";
  ASSERT_EQ(CountSelection(library, kAllMode), 181);

  auto page = learner->LoadItemPage("Search1", 50, true, library, false, 0);
  ASSERT_EQ(page.size(), 50u);
  for (std::size_t i = 0; i < page.size(); ++i) {
    page[i]->grade = i < 25 ? 1 : 2;  // the first half remembered, the second half forgotten
    ASSERT_TRUE(RecordAnswer(library, *page[i], error)) << error;
  }
  EXPECT_EQ(library.TodayCountsText(), "50(50)W");
  const std::vector<int> untouched(all.begin() + 50, all.end());
  const std::vector<int> forgotten(all.begin() + 25, all.begin() + 50);
  std::vector<int> expected = untouched;
  EXPECT_THAT(PlanOf(library), ElementsAreArray(expected));

  // Forgotten: score 2 at 18 hours a point, back after 36 × 0.04167 days (36.003 hours).
  const double answered = Now();
  clock.Clock().Set(answered + 36.0 / 24);
  EXPECT_THAT(PlanOf(library), ElementsAreArray(expected));
  clock.Clock().Set(answered + 36.01 / 24);
  expected = forgotten;
  expected.insert(expected.end(), untouched.begin(), untouched.end());
  EXPECT_THAT(PlanOf(library), ElementsAreArray(expected));

  // Remembered: score 5 at 28 hours a point, back after 140.01 hours, ahead of the others.
  clock.Clock().Set(answered + 140.0 / 24);
  EXPECT_THAT(PlanOf(library), ElementsAreArray(expected));
  clock.Clock().Set(answered + 140.02 / 24);
  EXPECT_THAT(PlanOf(library), ElementsAreArray(all));
}

// The shipped algorithms, answering as soon as an item is due on an hourly clock: the waits in
// hours. An interval is score × rate × 1.00008 hours, so each wait is one clock hour past it.
// Remembered each time: 24 h; then 25 × 2.6 / 2 = 32.5, which rounds to the even 32 (64 h);
// then 65 × 2.6 / 3 → 56 (168 h); 169 × 2.6 / 4 → 110 (440 h); 441 × 2.6 / 5 → 229 (1145 h).
// Forgotten once: 4 h, then growth 2.6 − 0.4 while the lapse is among the last three states.
TEST_P(ReviewScheduleEndToEndTest, TheShippedAlgorithmsKeepTheirIntervals) {
  UseAlgorithms(1, 2);
  EXPECT_THAT(ReplayHourly(1, {1, 1, 1, 1, 1, 1}), ElementsAreArray({25, 65, 169, 441, 1146}));
  EXPECT_THAT(ReplayHourly(6, {1, 1, 2, 1, 1, 1, 1}), ElementsAreArray({25, 65, 5, 25, 55, 121}));
}

// The memory-model pair (algorithms 3 and 4) with its target recall 0.9, on the same sequences.
// The first success gives stability 3.7145 days and difficulty 5.1618 (score 5); the item comes
// back when its recall falls to 1 − 0.1 × (S / 16)^−0.25 (0.856 here), after 5.78 days, stored as
// 5 × 28 hours. A lapse brings the difficulty up a step (score 3) and the stability down.
TEST_P(ReviewScheduleEndToEndTest, TheMemoryModelAlgorithmsKeepTheirIntervals) {
  UseAlgorithms(3, 4);
  EXPECT_THAT(ReplayHourly(1, {1, 1, 1, 1, 1, 1}), ElementsAreArray({141, 446, 1016, 1896, 3111}));
  EXPECT_THAT(ReplayHourly(6, {1, 1, 2, 1, 1, 1, 1}), ElementsAreArray({141, 446, 136, 349, 700, 1204}));

  auto remembered = Item(4);
  ASSERT_TRUE(Answer(*remembered, 11));
  clock.Clock().Set(45000.5 + 3650);
  EXPECT_FALSE(Holds(Selected(), 4)) << "state 11 takes the item out of the plan for good";
}

INSTANTIATE_TEST_SUITE_P(Backends, ReviewScheduleEndToEndTest, ::testing::Values(testing::TBackend::Embedded, testing::TBackend::Server),
                         testing::BackendName);

}  // namespace
}  // namespace zidezo
