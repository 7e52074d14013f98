#pragma once

#include <QDate>

namespace zidezo::app {

// Day numbers of the program's clock count from 1899-12-30; the date fields show them as dates.
inline QDate DateOfDay(int day) { return QDate(1899, 12, 30).addDays(day); }
inline int DayOfDate(const QDate& date) { return static_cast<int>(QDate(1899, 12, 30).daysTo(date)); }

}  // namespace zidezo::app
