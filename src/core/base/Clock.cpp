/*
 * Holds the process-wide clock and converts between day numbers, Unix seconds, civil dates and
 * text. A single static shared pointer in CurrentClock is read by ProgramClock and Now and
 * replaced by SetProgramClock. Date conversions count days from 1970 with the two civil-day
 * routines and shift the result by kDaysFrom1899To1970.
 */
#include "base/Clock.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace zidezo {
namespace {

std::shared_ptr<const Clock>& CurrentClock() {
  // A function-local static, so it is created on first use.
  static std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>();
  return clock;
}

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
long long DaysFromCivil(int year, int month, int day) {
  // Counts years from March, so a leap day falls at the end of the counted year.
  year -= month <= 2 ? 1 : 0;
  // Floors toward minus infinity for negative years; an era is 400 years, or 146097 days.
  const long long era = (year >= 0 ? year : year - 399) / 400;
  const long long year_of_era = year - era * 400;
  // Example: March gives (153·0 + 2)/5 = 0 and January gives (153·10 + 2)/5 = 306, its day offset
  // from 1 March.
  const long long day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long long day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // 719468 is the number of days from 0000-03-01 to 1970-01-01.
  return era * 146097 + day_of_era - 719468;
}

// The civil date of a day counted from 1970-01-01; the inverse of DaysFromCivil.
void CivilFromDays(long long days, int& year, int& month, int& day) {
  days += 719468;
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const long long day_of_era = days - era * 146097;
  const long long year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const long long day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const long long month_index = (5 * day_of_year + 2) / 153;
  day = static_cast<int>(day_of_year - (153 * month_index + 2) / 5 + 1);
  month = static_cast<int>(month_index < 10 ? month_index + 3 : month_index - 9);
  year = static_cast<int>(year_of_era + era * 400 + (month <= 2 ? 1 : 0));
}

// Days from 1899-12-30 to 1970-01-01, so DayNumberFromDate(1970, 1, 1) is 25569.
constexpr long long kDaysFrom1899To1970 = 25569;

}  // namespace

DayNumber DayNumberOfTime(std::int64_t seconds) {
  const auto moment = static_cast<std::time_t>(seconds);
  std::tm local{};
  // The day is rebuilt from the local date fields, so the day number follows local time, not UTC.
  localtime_r(&moment, &local);
  const double day_fraction = (local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec) / 86400.0;
  return DayNumberFromDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) + day_fraction;
}

DayNumber SystemClock::Now() const {
  const auto now = std::chrono::system_clock::now();
  const auto micros =
      std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() % 1000000;
  // to_time_t drops the sub-second part, so the microseconds are added back as a fraction of a
  // day.
  return DayNumberOfTime(std::chrono::system_clock::to_time_t(now)) + micros / 1e6 / 86400.0;
}

const Clock& ProgramClock() { return *CurrentClock(); }

DayNumber Now() { return CurrentClock()->Now(); }

void SetProgramClock(std::shared_ptr<const Clock> clock) {
  // A null argument installs a new system clock, so CurrentClock never holds null.
  CurrentClock() = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

DayNumber DayNumberFromDate(int year, int month, int day) {
  return static_cast<DayNumber>(DaysFromCivil(year, month, day) + kDaysFrom1899To1970);
}

// Uses floor, not truncation: −0.5 gives day −1.
int DayOf(DayNumber value) { return static_cast<int>(std::floor(value)); }

std::string DateText(DayNumber value) {
  int year = 0, month = 0, day = 0;
  CivilFromDays(DayOf(value) - kDaysFrom1899To1970, year, month, day);
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month, day);
  return buffer;
}

TCivilTime CivilTimeOf(DayNumber value) {
  // Rounds to the nearest second before splitting, e.g. a fraction of .75 gives 64800 s, which is
  // 18:00:00. A negative remainder borrows a day.
  const long long seconds = std::llround(value * 86400.0);
  long long days = seconds / 86400;
  long long rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  TCivilTime time;
  CivilFromDays(days - kDaysFrom1899To1970, time.year, time.month, time.day);
  time.hour = static_cast<int>(rest / 3600);
  time.minute = static_cast<int>(rest % 3600 / 60);
  time.second = static_cast<int>(rest % 60);
  return time;
}

std::string FormatDayNumber(DayNumber value, std::string_view pattern) {
  const TCivilTime time = CivilTimeOf(value);
  std::string text;
  auto put = [&text](int number, int digits) {
    std::string written = std::to_string(number);
    if (static_cast<int>(written.size()) < digits) written.insert(0, static_cast<std::size_t>(digits) - written.size(), '0');
    text += written;
  };
  for (std::size_t i = 0; i < pattern.size();) {
    const std::string_view rest = pattern.substr(i);
    // YYYY is tested before YY, so the longer field wins; e.g. year 2024 under "YY" writes "24".
    if (rest.starts_with("YYYY")) {
      put(time.year, 4);
      i += 4;
    } else if (rest.starts_with("YY")) {
      put(time.year % 100, 2);
      i += 2;
    } else if (rest.starts_with("MM") || rest.starts_with("DD") || rest.starts_with("HH") || rest.starts_with("NN") ||
               rest.starts_with("SS")) {
      const char field = rest[0];
      // put pads with zeros to two digits (7 becomes "07") but never cuts a longer number.
      put(field == 'M' ? time.month : field == 'D' ? time.day : field == 'H' ? time.hour : field == 'N' ? time.minute
                                                                                                      : time.second,
          2);
      i += 2;
    } else {
      // Any other character, including a lone Y or M, is copied unchanged.
      text += pattern[i++];
    }
  }
  return text;
}

}  // namespace zidezo
