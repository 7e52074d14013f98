/*
 * Computes the statistics behind a book's charts and the study-time charts, and turns them into
 * positioned chart descriptions. ReadBookSeries loads the book's records and passes them to
 * ComputeBookSeries. That function applies the book's TDueRule to count states, score and round
 * bins, and a 14-day due forecast. BookCharts builds four charts from that series, and
 * StudyTimeCharts builds two from the counters ReadStudyTimes gathers. Colours come from the
 * learner's configuration, with fixed fallbacks, and Place lays each set out in a two-column grid.
 */
#include "reciting/BookCharts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/Clock.h"
#include "data/AdoChannel.h"
#include "learners/User.h"
#include "learners/UserBook.h"
#include "learners/UserConfig.h"
#include "reciting/RecordRule.h"

namespace zidezo {
namespace {

// Series colours: the learner's grade and relation colours where they are set and visible on the
// list, else a fixed colour.
TColour ColourOr(int colour, TColour fallback) {
  // A white or negative key gives the fallback instead.
  return colour == kWhite || colour < 0 ? fallback : colour;
}
TColour GradeColour(const TUserConfig& config, int grade, TColour fallback) {
  // The grade is taken modulo 11, so grade 11 reads colour key 0, while grades 1 and 2 read keys 1
  // and 2.
  return ColourOr(config.ColourKey(grade % 11), fallback);
}
TColour KeyColour(const TUserConfig& config, int key, TColour fallback) { return ColourOr(config.Key(key), fallback); }

constexpr TColour kNotRecitedFallback = 0x5050E0;  // red (blue-green-red order)
constexpr TColour kRecitedFallback = 0x40B0F0;     // orange
constexpr TColour kRememberedFallback = 0x40A040;  // green
constexpr TColour kBarFallback = 0xC08040;         // blue
constexpr TColour kOverdueFallback = 0x3030C0;

void Bump(std::vector<int>& bins, int value) {
  // Out-of-range values go to the end bins: with 11 round bins, round 15 counts in bin 10 and a
  // negative round in bin 0. The bins must not be empty.
  const int last = static_cast<int>(bins.size()) - 1;
  ++bins[static_cast<std::size_t>(std::clamp(value, 0, last))];
}

std::vector<std::string> BinLabels(std::size_t count) {
  std::vector<std::string> labels;
  // Only the last label gets "+", since that bin also holds every larger value: three bins give
  // "0", "1", "2+".
  for (std::size_t i = 0; i < count; ++i) labels.push_back(std::to_string(i) + (i + 1 == count ? "+" : ""));
  return labels;
}

std::vector<double> Values(const std::vector<int>& counts) { return {counts.begin(), counts.end()}; }

// Charts laid out in a grid of columns x rows inside the area, a gap between them.
void Place(std::vector<TChart>& charts, int columns, int width, int height) {
  constexpr int kGap = 8;
  // Example: four charts, two columns, a 400 × 300 area. That gives two rows, each cell 196 × 146,
  // and the fourth chart starts at left 204, top 154.
  const int rows = (static_cast<int>(charts.size()) + columns - 1) / columns;
  const int cell_width = std::max(0, (width - kGap * (columns - 1)) / columns);
  const int cell_height = rows == 0 ? 0 : std::max(0, (height - kGap * (rows - 1)) / rows);
  for (std::size_t i = 0; i < charts.size(); ++i) {
    const int column = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
    charts[i].left = column * (cell_width + kGap);
    charts[i].top = row * (cell_height + kGap);
    charts[i].width = cell_width;
    charts[i].height = cell_height;
  }
}

}  // namespace

bool TDueRule::IsDue(const TDueRecord& record, double clock) const {
  // The period is the item's speed or the book's fixed hours, scaled by kDayPerHour before the
  // plan comparison.
  const double period = (itemSpeed ? record.speed : fixedPeriodHours) * kDayPerHour;
  return IsDueInPlan(clock, record.updateDate, record.ability, period, rememberedStandard);
}

TDueRule DueRuleOf(const TUserBook& book) {
  const TUserBookConfig& config = book.Config();
  // The brace order follows the struct's fields: remembered standard, item-speed flag, fixed
  // hours.
  return {config.Key(BookKey::kAbilityLimit), config.Flag(BookKey::kUseItemSpeed), config.Key(BookKey::kFixedPeriodHours)};
}

double BookClock(const TUserBook& book) { return Now() + book.DayOffset(); }

TBookSeries ComputeBookSeries(const std::vector<TDueRecord>& records, const TDueRule& rule, double clock) {
  TBookSeries series;
  // There is one bin per score below the standard plus one for the standard and above, with the
  // standard clamped to 1..20. A standard of 5 gives six bins, "0" to "4" and "5+".
  const int score_bins = std::clamp(rule.rememberedStandard, 1, kMostScoreBins) + 1;
  series.scores.assign(static_cast<std::size_t>(score_bins), 0);
  series.rounds.assign(kRoundBins, 0);
  // The ends of the forecast days: midnight after today, after tomorrow, ...
  std::array<double, kForecastDays> ends{};
  // A clock of 100.3 gives ends 101, 102, … 114, so day 0 covers the rest of today.
  for (int day = 0; day < kForecastDays; ++day) ends[static_cast<std::size_t>(day)] = std::floor(clock) + day + 1;
  for (const TDueRecord& record : records) {
    // The standard is tested first, so with a standard of 0 an item of score 0 counts as
    // remembered, not as not recited.
    if (record.ability >= rule.rememberedStandard) {
      ++series.remembered;
    } else if (record.ability <= 0) {
      ++series.notRecited;
    } else {
      ++series.recited;
    }
    Bump(series.scores, record.ability);
    Bump(series.rounds, record.round);
    if (rule.IsDue(record, clock)) {
      ++series.overdue;
      // Overdue items skip the forecast, so an item counts in at most one of overdue and the day
      // counts. Items not due within the 14 days count in neither.
      continue;
    }
    // Becoming due is monotone in time: the first day whose end finds the item due.
    for (int day = 0; day < kForecastDays; ++day) {
      if (rule.IsDue(record, ends[static_cast<std::size_t>(day)])) {
        ++series.due[static_cast<std::size_t>(day)];
        break;
      }
    }
  }
  return series;
}

std::optional<TBookSeries> ReadBookSeries(TUserBook& book, double clock, std::string* error) {
  TAdoChannel& channel = book.Channel();
  auto rows = channel.Query("select ABILITY, WORD_ROUND, Speed, UPDATE_DATE from Zidezo where User_ID = ? and BOOK_ID = ?",
                            {Int(book.User().Number()), Int(book.Number())});
  // A failed query gives nullopt and, when a pointer was passed, the channel's last error.
  if (!rows) {
    if (error) *error = channel.LastError();
    return std::nullopt;
  }
  std::vector<TDueRecord> records;
  records.reserve(static_cast<std::size_t>(std::max(0, rows->RowCount())));
  for (; !rows->Eof(); rows->Next()) {
    // Columns are read by position, in the select's order: ability, round, speed, update date.
    records.push_back({static_cast<int>(rows->IntegerAt(0)), static_cast<int>(rows->IntegerAt(1)),
                       static_cast<int>(rows->IntegerAt(2)), rows->FloatAt(3)});
  }
  return ComputeBookSeries(records, DueRuleOf(book), clock);
}

double AxisStep(double maximum, int maxTicks) {
  // A maximum of 0, a negative one, NaN, or no ticks gives a step of 1.
  if (!(maximum > 0) || maxTicks <= 0) return 1;
  const double rough = maximum / maxTicks;
  // Example: maximum 37 and 5 ticks give a rough step of 7.4 and a power of 1. Then 1, 2 and 5 are
  // all too small, so the power becomes 10 and the step is 10.
  double power = std::pow(10.0, std::floor(std::log10(rough)));
  for (;;) {
    for (double factor : {1.0, 2.0, 5.0}) {
      // The small tolerance lets a rough step that already equals 1, 2 or 5 times the power be
      // chosen despite rounding error.
      if (factor * power >= rough * (1 - 1e-12)) return factor * power;
    }
    power *= 10;
  }
}

long long TStudyTimes::TodaySum() const {
  long long sum = 0;
  for (long long seconds : today) sum += seconds;
  return sum;
}

long long TStudyTimes::TotalSum() const {
  long long sum = 0;
  for (long long seconds : total) sum += seconds;
  return sum;
}

TStudyTimes ReadStudyTimes(const TUserConfig& config, int today) {
  TStudyTimes times;
  // Today's counters are added only when they were last counted on the given day; the totals are
  // always added.
  const bool counted_today = config.Key(UserKey::kLastStudyDay) == today;
  for (std::size_t i = 0; i < UserKey::kTodayStudyTime.size(); ++i) {
    const int key = UserKey::kTodayStudyTime[i];
    // Words, sentences, listening and speaking have a pair each; the other pairs count together.
    const std::size_t kind = std::min<std::size_t>(i, kStudyKinds - 1);
    if (counted_today) times.today[kind] += config.Key(key);
    times.total[kind] += config.Key(UserKey::TotalStudyTimeOf(key));
  }
  return times;
}

std::string ClockOfSeconds(long long seconds, int hourDigits) {
  // Negative seconds print as zero. Hours are padded to hourDigits but not capped: 3725 s with 2
  // digits gives "01:02:05", and 100 hours widens the field.
  seconds = std::max(0LL, seconds);
  char text[40];
  std::snprintf(text, sizeof text, "%0*lld:%02lld:%02lld", hourDigits, seconds / 3600, seconds % 3600 / 60, seconds % 60);
  return text;
}

std::vector<TChart> BookCharts(const TBookSeries& series, const TUserConfig& colours, int firstDay, int width,
                               int height) {
  const TColour axis = colours.Key(UserKey::kTextColour);
  const TColour bar = KeyColour(colours, UserKey::kRelationColour, kBarFallback);
  std::vector<TChart> charts(4);
  TChart& state = charts[0];
  state.title = "背记状况";
  state.categories = {"条目"};
  state.stacked = true;
  state.horizontal = true;
  // Grades 1, 2 and 11 colour not recited, recited and remembered, stacked in one horizontal bar.
  state.series = {{"未背过", GradeColour(colours, 1, kNotRecitedFallback), {static_cast<double>(series.notRecited)}},
                  {"背过", GradeColour(colours, 2, kRecitedFallback), {static_cast<double>(series.recited)}},
                  {"牢记", GradeColour(colours, 11, kRememberedFallback), {static_cast<double>(series.remembered)}}};
  TChart& scores = charts[1];
  scores.title = "记忆分值分布";
  scores.categories = BinLabels(series.scores.size());
  scores.series = {{"条目", bar, Values(series.scores)}};
  TChart& rounds = charts[2];
  rounds.title = "遍数分布";
  rounds.categories = BinLabels(series.rounds.size());
  rounds.series = {{"条目", bar, Values(series.rounds)}};
  TChart& forecast = charts[3];
  forecast.title = "到期预测";
  forecast.categories.push_back("过期");
  // Both forecast series have one value per category. Overdue holds its count only in the "过期"
  // slot, with zeros after it, while due holds a zero there, so stacking shows each slot's own
  // count.
  std::vector<double> overdue{static_cast<double>(series.overdue)}, due{0};
  for (int day = 0; day < kForecastDays; ++day) {
    // Day 0 is labelled today; later days are labelled by firstDay plus the offset.
    forecast.categories.push_back(day == 0 ? "今天" : FormatDayNumber(firstDay + day, "MM-DD"));
    overdue.push_back(0);
    due.push_back(series.due[static_cast<std::size_t>(day)]);
  }
  forecast.stacked = true;
  forecast.series = {{"已到期", KeyColour(colours, UserKey::kSecondRelationColour, kOverdueFallback), overdue},
                     {"到期", bar, due}};
  for (TChart& chart : charts) chart.axisColour = axis;
  // Four charts in two columns make a 2 × 2 grid.
  Place(charts, 2, width, height);
  return charts;
}

std::vector<TChart> StudyTimeCharts(const TStudyTimes& times, const TUserConfig& colours, int width, int height) {
  static const std::vector<std::string> kinds = {"单词", "句子", "听力", "口语", "其他"};
  const TColour bar = KeyColour(colours, UserKey::kRelationColour, kBarFallback);
  std::vector<TChart> charts(2);
  auto minutes = [](const std::array<long long, kStudyKinds>& seconds) {
    std::vector<double> values;
    // Seconds become minutes rounded to a tenth: 125 s gives round(20.83) / 10 = 2.1.
    for (long long each : seconds) values.push_back(std::round(each / 6.0) / 10.0);
    return values;
  };
  charts[0].title = "今天使用时间(分钟)";
  charts[0].series = {{"分钟", bar, minutes(times.today)}};
  charts[1].title = "使用总时间(分钟)";
  charts[1].series = {{"分钟", bar, minutes(times.total)}};
  for (TChart& chart : charts) {
    // The five labels follow the order of the kinds in TStudyTimes.
    chart.categories = kinds;
    chart.axisColour = colours.Key(UserKey::kTextColour);
  }
  Place(charts, 2, width, height);
  return charts;
}

}  // namespace zidezo
