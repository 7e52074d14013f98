#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "reciting/engine/ScreenModel.h"

namespace zidezo {

class TUserBook;
class TUserConfig;
struct TBookStatistics;

// What the due rule reads of one reciting record.
struct TDueRecord {
  int ability = 0;
  int round = 0;
  int speed = 12;
  double updateDate = 0;
};

// The book's plan-mode due rule: its remembered standard and where the forgetting rate comes from
// (the item's own with book key 7, else the book's fixed hours).
struct TDueRule {
  int rememberedStandard = 0;
  bool itemSpeed = true;
  int fixedPeriodHours = 12;
  // Through the review schedule's own comparison.
  bool IsDue(const TDueRecord& record, double clock) const;
};
TDueRule DueRuleOf(const TUserBook& book);

inline constexpr int kForecastDays = 14;

// The plain series behind the book's charts.
struct TBookSeries {
  // Disjoint: score 0 or less, recited below the standard, at or above the standard.
  int notRecited = 0, recited = 0, remembered = 0;
  // Items per memory score 0 .. n - 2 and, last, the score n - 1 or more.
  std::vector<int> scores;
  // Items per round 0 .. n - 2 and, last, the round n - 1 or more.
  std::vector<int> rounds;
  // Due at the clock, and first due during the rest of today (day 0) and each day after it.
  int overdue = 0;
  std::array<int, kForecastDays> due{};
};

inline constexpr int kMostScoreBins = 20;
inline constexpr int kRoundBins = 11;  // 0 .. 9 and "10 or more"

// The series of the records at the clock (the book's clock: the day offset added).
TBookSeries ComputeBookSeries(const std::vector<TDueRecord>& records, const TDueRule& rule, double clock);
// The book's records read in one statement; nullopt (with error) when that fails.
std::optional<TBookSeries> ReadBookSeries(TUserBook& book, double clock, std::string* error = nullptr);
// The book's clock now: the program clock shifted by the day offset.
double BookClock(const TUserBook& book);

// The step of a value axis: 1, 2 or 5 times a power of ten, so that at most maxTicks steps
// reach the maximum (1 for a maximum of 0 or less).
double AxisStep(double maximum, int maxTicks);

// Study time in seconds by kind: words, sentences, listening, speaking, and the other modes.
inline constexpr int kStudyKinds = 5;
struct TStudyTimes {
  std::array<long long, kStudyKinds> today{};
  std::array<long long, kStudyKinds> total{};
  long long TodaySum() const;
  long long TotalSum() const;
};
// The user's counters; today's read as 0 when they were counted on another day than `today`.
TStudyTimes ReadStudyTimes(const TUserConfig& config, int today);
// "%0.2d:%0.2d:%0.2d" and "%0.4d:%0.2d:%0.2d" of a number of seconds.
std::string ClockOfSeconds(long long seconds, int hourDigits);

// The charts of a book and of the study time, laid out in an area of width x height.
std::vector<TChart> BookCharts(const TBookSeries& series, const TUserConfig& colours, int firstDay, int width,
                               int height);
std::vector<TChart> StudyTimeCharts(const TStudyTimes& times, const TUserConfig& colours, int width, int height);

}  // namespace zidezo
