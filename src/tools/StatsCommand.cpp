// zidezo-admin stats: a book's figures as the statistics mode shows them, and its due forecast.
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "AdminCommand.h"
#include "AdminLookup.h"
#include "base/Clock.h"
#include "learners/DataCenter.h"
#include "learners/UserBook.h"
#include "reciting/BookCharts.h"
#include "reciting/modes/StatisticsModes.h"

namespace zidezo::admin {
namespace {

constexpr const char* kUsage = "用法：zidezo-admin stats USER BOOK [--home DIR] [--at DAYNUMBER]\n";

// Opens the installation for reading and finds the learner's book. It prints the statistics rows,
// then the overdue count and one line per forecast day.
int Stats(const Arguments& arguments) {
  if (arguments.positional.size() != 2) {
    std::cerr << kUsage;
    return 2;
  }
  std::optional<double> at;
  if (!ReadAtOption(arguments, kUsage, at)) return 2;
  auto opened = OpenCenterToRead(arguments);
  if (!opened) return 1;
  TUserBook* book = FindLearnerBook(*opened, arguments.positional[0], arguments.positional[1]);
  if (book == nullptr) return 1;
  // The clock is replaced before BookClock reads it. This way --at moves both the figures and the
  // first forecast date.
  if (at) SetProgramClock(std::make_shared<ManualClock>(*at));
  const double clock = BookClock(*book);
  std::string error;
  const std::optional<TBookSeries> series = ReadBookSeries(*book, clock, &error);
  if (!series) {
    std::cerr << "无法读取书本的条目：" << error << "\n";
    return 1;
  }
  std::cout << book->Name() << "--统计情况\n";
  for (const auto& row : BookStatisticsRows(book->Statistics())) {
    std::cout << row[0] << "\t" << row[1];
    // A row with an empty third cell is printed as two columns, and a row with a full third cell
    // as four.
    if (!row[2].empty()) std::cout << "\t" << row[2] << "\t" << row[3];
    std::cout << "\n";
  }
  std::cout << "到期预测\n已到期\t" << series->overdue << "\n";
  // Line day is dated day days after DayOf(clock) and shows series->due[day]. The forecast
  // therefore reads kForecastDays entries of due, starting from today's day.
  for (int day = 0; day < kForecastDays; ++day) {
    std::cout << FormatDayNumber(DayOf(clock) + day, "YYYY-MM-DD") << "\t" << series->due[static_cast<std::size_t>(day)]
              << "\n";
  }
  return 0;
}

// Only home and at take a value. Without kWrites, main takes no data-root lock for this read-only
// command.
const AdminCommand stats_command("stats", "stats USER BOOK [--home DIR] [--at DAYNUMBER]  书本的统计数字和今后14天的到期预测",
                                 {"home", "at"}, Stats);

}  // namespace
}  // namespace zidezo::admin
