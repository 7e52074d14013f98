#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zidezo {

// Day numbers count days from 30 December 1899, local time; the fraction is the time of day.
using DayNumber = double;

// Day 40544 (1 January 2011) stands for "never": new records carry it so they are due at once.
inline constexpr DayNumber kNeverDate = 40544.0;
inline constexpr double kHoursPerDay = 24.0;

// The program's one clock. The database's Now(), the scripts and the answer history all read it,
// so stored dates, programs and the due rule agree. Tests install a manual clock.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual DayNumber Now() const = 0;
};

// Local wall-clock time.
class SystemClock final : public Clock {
 public:
  DayNumber Now() const override;
};

// A clock that stands still until it is set or advanced.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(DayNumber now = kNeverDate) : now_(now) {}
  DayNumber Now() const override { return now_; }
  void Set(DayNumber now) { now_ = now; }
  void AdvanceDays(double days) { now_ += days; }
  void AdvanceHours(double hours) { now_ += hours / kHoursPerDay; }

 private:
  DayNumber now_;
};

// The clock every part of the program reads.
const Clock& ProgramClock();
DayNumber Now();

// Replaces the program clock (tests); passing nullptr restores the system clock.
void SetProgramClock(std::shared_ptr<const Clock> clock);

// Whole-day and civil-date helpers.
DayNumber DayNumberFromDate(int year, int month, int day);
// A moment in seconds since 1970 (UTC) as a local day number, to the second.
DayNumber DayNumberOfTime(std::int64_t seconds);
int DayOf(DayNumber value);  // the integer day part
// The civil date of a day number as "YYYY-MM-DD".
std::string DateText(DayNumber value);

// The civil date and time of a day number, to the nearest second.
struct TCivilTime {
  int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0;
};
TCivilTime CivilTimeOf(DayNumber value);
// The day number written with a pattern of "YYYY", "YY", "MM", "DD", "HH", "NN" (minutes) and "SS";
// every other character stands as it is.
std::string FormatDayNumber(DayNumber value, std::string_view pattern);

}  // namespace zidezo
