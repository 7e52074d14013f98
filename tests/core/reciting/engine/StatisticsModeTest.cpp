// The book and time statistics: their tables, their chart series and the due forecast.
#include <gtest/gtest.h>

#include <cmath>

#include "EngineFixture.h"
#include "base/Clock.h"
#include "reciting/BookCharts.h"
#include "reciting/modes/BookModes.h"
#include "reciting/modes/StatisticsModes.h"

namespace zidezo::testing {
namespace {

// Fixture for the statistics tests; its helpers read the statistics table and write book keys and
// record fields straight into storage before a book is opened.
class StatisticsModeTest : public EngineFixture {
 protected:
  // Returns the top mode as the statistics strategy; a failed cast is recorded as a test failure
  // by EXPECT_NE.
  TStatisticsStrategy& Statistics() {
    auto* mode = dynamic_cast<TStatisticsStrategy*>(world->TopMode());
    EXPECT_NE(mode, nullptr);
    return *mode;
  }
  // Reads one table cell by row and column through at(), so an index outside the table throws
  // std::out_of_range instead of reading past it.
  std::string Cell(int row, int col) { return Statistics().Rows().at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(col)); }
  // Config().SetKey takes the value before the key, the reverse of this helper's order;
  // ASSERT_TRUE ends only this helper on failure, not the calling test.
  void SetBookKey(TUserBook& book, int key, int value) {
    ASSERT_TRUE(book.Config().SetKey(learner->Number(), book.Number(), value, key));
  }
  // Splices the given SQL assignments into one update of all of this learner's records in the
  // book, and prints the channel's last error if the update fails.
  void SetRecords(TUserBook& book, const std::string& assignments) {
    ASSERT_TRUE(center->Channel().ExecSql("update Zidezo set " + assignments + " where User_ID = ? and BOOK_ID = ?",
                                          {Int(learner->Number()), Int(book.Number())}))
        << center->Channel().LastError();
  }
};

// The filled book is opened below the empty one and 'U' then opens the statistics on top; the
// title checked below shows that every figure here is the empty book's.
TEST_F(StatisticsModeTest, EmptyBookShowsZeroAveragesNoMostRoundsWordAndNoStartDate) {
  TUserBook& empty = MakeBook("空书", 0);
  TUserBook& filled = MakeBook("满书", 3);
  // A start day of 0 shows as an empty start-date cell in row 6, column 1.
  SetBookKey(empty, BookKey::kReciteStartDay, 0);
  Open(filled);
  Open(empty);
  Press('U');
  EXPECT_EQ(Cell(0, 1), "0");
  // Rows 3, 5 and 7 hold averages; with no records each shows 0.00 in both value columns rather
  // than failing on a division by zero.
  for (int row : {3, 5, 7}) {
    EXPECT_EQ(Cell(row, 1), "0.00") << row;
    EXPECT_EQ(Cell(row, 3), "0.00") << row;
  }
  EXPECT_EQ(Cell(4, 1), "0");
  // With no records there is no most-rounds word, so its cell is empty while the count beside it
  // is 0.
  EXPECT_EQ(Cell(4, 3), "");
  EXPECT_EQ(Cell(6, 1), "");
  EXPECT_EQ(screen.Find(screen::kExampleWord)->text, "空书--统计情况");
  EXPECT_EQ(screen.Grid().Cells(2, 0), "牢记单词数");
  // Value cells are drawn in kValueColour and bold; the checked cell stands for them.
  EXPECT_EQ(screen.Grid().CellProperty(1, 0).FontColour(), TStatisticsStrategy::kValueColour);
  EXPECT_TRUE(screen.Grid().CellProperty(1, 0).Bold());
}

TEST_F(StatisticsModeTest, BookWhoseScoresAreAllZeroHasNothingRecited) {
  TUserBook& book = MakeBook("零分", 6);
  // 3725 seconds of study is 1 h 2 min 5 s: row 6 shows 1小时2分钟, dropping the 5 leftover seconds,
  // and row 7 column 1 divides it by the six records, 3725 / 6 = 620.83.
  SetBookKey(book, BookKey::kStudySecondsTotal, 3725);
  SetBookKey(book, BookKey::kReciteStartDay, static_cast<int>(DayNumberFromDate(2026, 3, 9)));
  Open(book);
  Press('U');
  EXPECT_EQ(Cell(1, 1), "0");  // recited
  EXPECT_EQ(Cell(1, 3), "6");  // not recited = total
  EXPECT_EQ(Cell(3, 3), "0.00");
  EXPECT_EQ(Cell(5, 3), "0.00");
  EXPECT_EQ(Cell(6, 1), "2026-03-09");
  EXPECT_EQ(Cell(6, 3), "1小时2分钟");
  EXPECT_EQ(Cell(7, 1), TwoDecimals(3725.0 / 6));
  // Four charts are drawn, and the first chart's first series holds a single value equal to the
  // six records.
  ASSERT_EQ(screen.charts.size(), 4u);
  EXPECT_EQ(screen.charts[0].series[0].values, std::vector<double>{6});
  // Statistics are no study: the timer rests, and Esc returns to the book with the list as it was.
  EXPECT_FALSE(Statistics().Link()->Timer().Active());
  // Esc pops the statistics and leaves the book mode on top, with its two-column grid and no
  // charts.
  Press(vk::kEscape);
  EXPECT_NE(AsBookMode(world->TopMode()), nullptr);
  EXPECT_EQ(screen.Grid().ColCount(), 2);
  EXPECT_TRUE(screen.charts.empty());
}

TEST_F(StatisticsModeTest, MostRoundsWordIsTheFirstOfTheBookWithTheMostRounds) {
  TUserBook& book = MakeBook("遍数", 5);
  // Rounds cycle 0, 1, 2 over Word_Index and scores cycle 0, 1, so several records share the
  // highest round and the word must be the first of them.
  SetRecords(book, "WORD_ROUND = Word_Index % 3, ABILITY = Word_Index % 2");
  const TBookStatistics statistics = book.Statistics();
  // The expected figures come straight from SQL over the same records, not from the code under
  // test.
  const int most = Count("select max(WORD_ROUND) from Zidezo where BOOK_ID = ? and User_ID = ?",
                         {Int(book.Number()), Int(learner->Number())});
  EXPECT_EQ(statistics.most_rounds, most);
  // The first record by Word_Index at the highest round; value_or("?") turns a missing row into a
  // failed comparison rather than a crash.
  EXPECT_EQ(statistics.most_rounds_word,
            center->Channel()
                .QueryText("select WORD_NAME from Zidezo where BOOK_ID = ? and User_ID = ? and WORD_ROUND = ? "
                           "order by Word_Index limit 1",
                           {Int(book.Number()), Int(learner->Number()), Int(most)})
                .value_or("?"));
  // A record counts as learned when its ABILITY is above zero.
  EXPECT_EQ(statistics.learned, Count("select count(*) from Zidezo where BOOK_ID = ? and User_ID = ? and ABILITY > 0",
                                      {Int(book.Number()), Int(learner->Number())}));
}

TEST_F(StatisticsModeTest, SentenceBookRegressionTheMostRoundsItemShowsTheSentencesBeginning) {
  std::string error;
  // A sentence book with one group, based on the sentence defaults book; on failure AddBook
  // returns null and fills error.
  TUserBook* book = learner->AddBook(kSentenceBook, "句子遍数", false, 1, kSentenceDefaultsBook, learner->Number(), error);
  ASSERT_NE(book, nullptr) << error;
  // One short sentence and one longer than what is shown; the long one has the most rounds.
  const std::string short_one = "Go on.";
  const std::string long_one = "The quick brown fox jumps over the lazy dog near the 河边 again.";
  // The same id serves as the sentence's Sentence_ID and as the record's REFERENCE_ID and
  // Word_Index; the record's WORD_NAME is left empty, so any shown text is not taken from that
  // column.
  int id = 990001;
  for (const auto& [text, rounds] : {std::pair{short_one, 1}, std::pair{long_one, 4}}) {
    ASSERT_TRUE(center->Channel().ExecSql(
        "insert into TotalSentences (Sentence_ID, User_ID, Sentence_Content, Sentence_Explain) values (?, 0, ?, '解释')",
        {Int(id), Text(text)}));
    // Each record gets ABILITY 1, its round from the pair, Speed 12, and kNeverDate for both
    // dates.
    ASSERT_TRUE(center->Channel().ExecSql(
        "insert into Zidezo (User_ID, BOOK_ID, REFERENCE_ID, BOOK_INDEX, WORD_NAME, Word_Index, Word_Frequency, "
        "RANDOM_NUM, ABILITY, WORD_ROUND, State, Speed, UPDATE_DATE, Real_Date) values (?, ?, ?, 1, '', ?, 0, 0, 1, ?, "
        "0, 12, ?, ?)",
        {Int(learner->Number()), Int(book->Number()), Int(id), Int(id), Int(rounds), Real(kNeverDate), Real(kNeverDate)}));
    ++id;
  }
  const std::string shown = book->Statistics().most_rounds_word;
  ASSERT_FALSE(shown.empty());
  // rfind(prefix, 0) == 0 checks that the shown text, less its trailing "…", begins the long
  // sentence; the ellipsis length comes from a std::string, so its byte count follows the source
  // encoding.
  EXPECT_EQ(long_one.rfind(shown.substr(0, shown.size() - std::string("…").size()), 0), 0u) << shown;
  EXPECT_EQ(shown.substr(shown.size() - std::string("…").size()), "…") << "a cut text says so";
  // Shorter than the full sentence, so the text really was cut.
  EXPECT_LT(shown.size(), long_one.size());
}

TEST_F(StatisticsModeTest, TimeStatisticsShowTodayAndTotalAndOldCountersReadAsZero) {
  MakeBook("书", 2);
  TUserConfig& config = learner->Config();
  // The today cell must read 01:02:05, that is 3000 + 725 = 3725 seconds, and the total cell
  // 0111:06:40, which is 400000 seconds = 111 h 6 min 40 s with the hours padded to four digits.
  ASSERT_TRUE(config.SetKey(43, 3000));
  ASSERT_TRUE(config.SetKey(45, 725));
  ASSERT_TRUE(config.SetKey(44, 400000));
  ASSERT_TRUE(config.SetKey(62, 0));
  // These counters are set to zero so that only the values above feed the figures.
  for (int key : {46, 48, 50, 52, 54, 56, 58, 60}) ASSERT_TRUE(config.SetKey(key, 0));
  for (int key : {47, 49, 51, 53, 55, 57, 59, 61}) ASSERT_TRUE(config.SetKey(key, 0));
  // Setting the last study day to today makes the stored counters count as today's.
  ASSERT_TRUE(config.SetKey(UserKey::kLastStudyDay, DayOf(Now())));
  StartWorld();
  world->ShowTimeStatistics();
  EXPECT_EQ(Cell(0, 1), "01:02:05");
  EXPECT_EQ(Cell(0, 3), "0111:06:40");
  EXPECT_EQ(screen.Find(screen::kExampleWord)->text, learner->Name() + "--使用时间统计");
  ASSERT_EQ(screen.charts.size(), 2u);
  EXPECT_DOUBLE_EQ(screen.charts[0].series[0].values[0], 50.0);  // 3000 seconds of words today
  // Counters of another day are not today's.
  ASSERT_TRUE(config.SetKey(UserKey::kLastStudyDay, DayOf(Now()) - 1));
  // With the last study day set to yesterday, the today cell reads zero while the total keeps its
  // 400000 seconds.
  world->ShowTimeStatistics();
  EXPECT_EQ(Cell(0, 1), "00:00:00");
  EXPECT_EQ(Cell(0, 3), "0111:06:40");
}

// Records of every kind against the due rule: new, recited with their own or the book's rate,
// remembered, due long ago and due in weeks.
struct ForecastCase {
  // Used as the parameter's test name.
  const char* name;
  // Written to kUseItemSpeed, choosing between each record's own Speed and the book's rate.
  bool itemSpeed;
  // Written to kDayOffset; a nonzero value also turns kUseDayOffset on.
  int dayOffset;
};

class DueForecastTest : public StatisticsModeTest, public ::testing::WithParamInterface<ForecastCase> {};

TEST_P(DueForecastTest, EachDayCountsWhatTheSelectionFindsDueByItsEnd) {
  TUserBook& book = MakeBook("预测", 120);
  // Score limit 9: records with ABILITY 9 or 10 count as remembered, which is checked against SQL
  // at the end.
  SetBookKey(book, BookKey::kAbilityLimit, 9);
  SetBookKey(book, BookKey::kUseItemSpeed, GetParam().itemSpeed ? 1 : 0);
  SetBookKey(book, BookKey::kFixedPeriodHours, 20);
  SetBookKey(book, BookKey::kDayOffset, GetParam().dayOffset);
  SetBookKey(book, BookKey::kUseDayOffset, GetParam().dayOffset != 0 ? 1 : 0);
  SetBookKey(book, BookKey::kBookMode, kPlanMode);
  // Spreads scores over 0..10, rounds over 0..12, Speed over 3..31 and update times around
  // 45000.5; Word_Index 7, for example, gets ABILITY 7, round 7, Speed 3 + 49 % 29 = 23 and
  // UPDATE_DATE 45000.5 - 7 * 0.37 + 2 * 0.11 = 44998.13.
  SetRecords(book,
             "ABILITY = Word_Index % 11, WORD_ROUND = Word_Index % 13, Speed = 3 + (Word_Index * 7) % 29, "
             "UPDATE_DATE = 45000.5 - (Word_Index % 17) * 0.37 + (Word_Index % 5) * 0.11");
  const double book_clock = BookClock(book);
  const std::optional<TBookSeries> series = ReadBookSeries(book, book_clock);
  ASSERT_TRUE(series);
  // Independently: the plan selection counted at the end of each day on the program clock.
  auto due_at = [&](double book_clock) {
    // The program clock is set to the given book time less DayOffset, so the selection sees that
    // book time; the parameter shadows the outer book_clock.
    clock.Clock().Set(book_clock - book.DayOffset());
    // Gives -1 on a failed count, which no forecast value can equal.
    return CountSelection(book, kPlanMode).value_or(-1);
  };
  // Saved so the program clock can be put back after the probing.
  const double now = Now();
  const int overdue = due_at(book_clock);
  EXPECT_EQ(series->overdue, overdue);
  int before = overdue;
  int total_due = overdue;
  // Day d holds what falls due between the ends of days d - 1 and d: with a book clock of 45003.4,
  // day 0 counts those due by 45004 beyond the overdue ones, day 1 those due by 45005 beyond that.
  for (int day = 0; day < kForecastDays; ++day) {
    const int by_end = due_at(std::floor(book_clock) + day + 1);
    EXPECT_EQ(series->due[static_cast<std::size_t>(day)], by_end - before) << "day " << day;
    total_due += series->due[static_cast<std::size_t>(day)];
    before = by_end;
  }
  clock.Clock().Set(now);
  // Both must be positive, so the comparisons above are not merely zero against zero.
  EXPECT_GT(overdue, 0);
  EXPECT_GT(total_due - overdue, 0);
  // The remembered are never due.
  EXPECT_EQ(series->remembered, Count("select count(*) from Zidezo where User_ID = ? and BOOK_ID = ? and ABILITY >= 9",
                                      {Int(learner->Number()), Int(book.Number())}));
  // Not recited, recited and remembered together split all 120 records.
  EXPECT_EQ(series->notRecited + series->recited + series->remembered, 120);
}

// Item rate, book rate, and item rate with a three-day offset.
INSTANTIATE_TEST_SUITE_P(Rates, DueForecastTest,
                         ::testing::Values(ForecastCase{"ItemRate", true, 0}, ForecastCase{"BookRate", false, 0},
                                           ForecastCase{"ItemRateWithDayOffset", true, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

struct StepCase {
  const char* name;
  double maximum;
  int ticks;
  double step;
};

class AxisStepTest : public ::testing::TestWithParam<StepCase> {};

// The cases fit the smallest of 1, 2 or 5 times a power of ten that is at least maximum / ticks:
// 11 / 5 = 2.2 gives 5, 201 / 5 = 40.2 gives 50, 0.3 / 5 = 0.06 gives 0.1, and a maximum of 0
// gives 1.
TEST_P(AxisStepTest, StepsAreOneTwoOrFiveTimesAPowerOfTen) {
  EXPECT_DOUBLE_EQ(AxisStep(GetParam().maximum, GetParam().ticks), GetParam().step);
}

INSTANTIATE_TEST_SUITE_P(Maxima, AxisStepTest,
                         ::testing::Values(StepCase{"Nothing", 0, 5, 1}, StepCase{"Seven", 7, 5, 2},
                                           StepCase{"Ten", 10, 5, 2}, StepCase{"Eleven", 11, 5, 5},
                                           StepCase{"Hundred", 100, 5, 20}, StepCase{"TwoHundredOne", 201, 5, 50},
                                           StepCase{"Fraction", 0.3, 5, 0.1}, StepCase{"Thousands", 99000, 4, 50000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BookSeriesTest, ScoresAndRoundsAboveTheLastBinCountInIt) {
  // Scores 0, 2, 5 and 3 land in bins 0, 2, 3 and 3 of four, so the 5 counts in the last bin; the
  // 5 and the 3 are the two remembered, the 0 is the one not recited and the 2 the one recited.
  const TDueRule rule{3, true, 12};
  const std::vector<TDueRecord> records = {{0, 0, 12, kNeverDate}, {2, 4, 12, 44999.9}, {5, 30, 12, 45000}, {3, 10, 12, 45000}};
  const TBookSeries series = ComputeBookSeries(records, rule, 45000.5);
  EXPECT_EQ(series.scores, (std::vector<int>{1, 0, 1, 2}));
  EXPECT_EQ(series.rounds.size(), static_cast<std::size_t>(kRoundBins));
  EXPECT_EQ(series.rounds.back(), 2);
  EXPECT_EQ(series.notRecited, 1);
  EXPECT_EQ(series.recited, 1);
  EXPECT_EQ(series.remembered, 2);
  // The new record is due at once; the score-2 record is due 24 hours after its update.
  EXPECT_EQ(series.overdue, 1);
  // 44999.9 + 1 = 45000.9 lies after now (45000.5) but before the day ends at 45001, so the
  // score-2 record is not overdue and due[0] counts it.
  EXPECT_EQ(series.due[0], 1);
}

TEST(ClockTextTest, SecondsAsHoursMinutesAndSeconds) {
  // The second argument is the number of hour digits: 2 gives 01, 4 gives 0111.
  EXPECT_EQ(ClockOfSeconds(3725, 2), "01:02:05");
  EXPECT_EQ(ClockOfSeconds(111 * 3600 + 400, 4), "0111:06:40");
  // The fraction of the day number is the time of day, so + 0.5 reads as 12:00:00, and YY prints a
  // two-digit year.
  EXPECT_EQ(FormatDayNumber(DayNumberFromDate(2026, 12, 12) + 0.5, "YY-MM-DD HH:NN:SS"), "26-12-12 12:00:00");
}

}  // namespace
}  // namespace zidezo::testing
