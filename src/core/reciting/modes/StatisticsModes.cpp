/*
 * Builds the statistics screens: a heading, a four-column table of label and value pairs, and
 * charts below it, for either a book or the learner's study time. Layout carves the word list's
 * area into those three parts, and Display fills them through the virtual hooks Heading, TableRows
 * and Charts. Layout sizes the grid from TableRowCount before any rows exist, so extra rows from
 * TableRows are not written and missing ones stay blank. The destructor removes the cell
 * properties, restores the scroll bars and hides the elements this mode used.
 */
#include "reciting/modes/StatisticsModes.h"

#include <algorithm>
#include <cstdio>

#include "base/Clock.h"
#include "learners/ScreenNames.h"
#include "learners/User.h"
#include "learners/UserBook.h"
#include "reciting/BookCharts.h"
#include "reciting/engine/QueueWorld.h"

namespace zidezo {
namespace {

constexpr const char* kTableFont = "宋体";

}  // namespace

// For example, 3.14159 gives "3.14" and 2 gives "2.00".
std::string TwoDecimals(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// There are eight rows, matching TBookStatisticsStrategy::TableRowCount. The third row's second
// pair is left empty.
std::vector<std::vector<std::string>> BookStatisticsRows(const TBookStatistics& statistics) {
  auto number = [](int value) { return std::to_string(value); };
  // A book nobody started has no start date (day 0 is no date of this program).
  const std::string start = statistics.start_day > 0 ? FormatDayNumber(statistics.start_day, "YYYY-MM-DD") : "";
  return {
      {"总词数", number(statistics.total), "牢记单词数", number(statistics.remembered)},
      {"背过词数", number(statistics.learned), "未背过单词数", number(statistics.untouched)},
      {"达到牢记的分值", number(statistics.limit), "", ""},
      {"平均分值(所有)", TwoDecimals(statistics.mean_ability), "平均分值(背过)", TwoDecimals(statistics.mean_ability_learned)},
      {"最多遍数", number(statistics.most_rounds), "最多遍数单词", statistics.most_rounds_word},
      {"平均遍数(所有)", TwoDecimals(statistics.mean_rounds), "平均遍数(背过)", TwoDecimals(statistics.mean_rounds_learned)},
      {"开始背记日期", start, "背记总时间", statistics.study_time_text},
      {"平均秒数(所有)", TwoDecimals(statistics.seconds_per_item), "平均秒数(背过)",
       TwoDecimals(statistics.seconds_per_learned_item)},
  };
}

// ---- the table and charts of both modes ----

TStatisticsStrategy::TStatisticsStrategy(TQueueWorld& world, TUserBook* book) : TQueueStrategy(world, book) {
  title_ = "统计";
  layer_ = kStatisticsLayer;
  help_topic_ = kStatisticsTopic;
  // Layout turns the scroll bars off, so the destructor puts this saved value back.
  saved_scroll_bars_ = Grid().ScrollBars();
}

// WriteTable set a property on every cell, so each one is removed here; the next mode's grid then
// draws with its own defaults.
TStatisticsStrategy::~TStatisticsStrategy() {
  TKorvanaGridModel& grid = Grid();
  for (int row = 0; row < grid.RowCount(); ++row) {
    for (int col = 0; col < grid.ColCount(); ++col) grid.RemoveCellProperty(col, row);
  }
  grid.SetScrollBars(saved_scroll_bars_);
  Screen().charts.clear();
  if (TScreenElement* charts = Screen().Find(screen::Element(screen::kCharts))) charts->visible = false;
  for (const char* name : {screen::kExampleWord, screen::kExampleDecoration}) {
    if (TScreenElement* label = Screen().Find(name)) label->visible = false;
  }
}

void TStatisticsStrategy::Layout() {
  TQueueStrategy::Layout();
  Screen().rowControls.clear();
  TScreenElement* list = Screen().Find(screen::Element(screen::kWordList));
  if (list == nullptr) return;
  // The bottom is taken before list->top moves, so the charts can still reach down to the list's
  // original bottom edge.
  const int area_top = list->top, area_bottom = list->top + list->height;
  // The heading above the table, the table, then the charts.
  if (TScreenElement* heading = Screen().Find(screen::kExampleWord)) {
    heading->left = list->left;
    heading->top = area_top;
    heading->width = list->width;
    heading->height = kHeadingHeight;
    heading->fontSize = kHeadingFontSize;
    heading->transparent = true;
  }
  list->top = area_top + kHeadingHeight + kTableGap;
  TKorvanaGridModel& grid = Grid();
  // Every row whole: its height and the grid line below it.
  list->height = TableRowCount() * (kRowHeight + grid.GridLineWidth()) + grid.GridLineWidth();
  grid.SetScrollBars(0);
  grid.SetColCount(4);
  grid.SetRowCount(TableRowCount());
  grid.SetDefaultRowHeight(kRowHeight);
  grid.DrawMode = gdmStandard;
  // Integer division can leave a few pixels unused; a width of 803 gives four columns of 200.
  for (int col = 0; col < 4; ++col) grid.SetColWidth(col, list->width / 4);
  if (TScreenElement* charts = Screen().Find(screen::Element(screen::kCharts))) {
    charts->left = list->left;
    charts->top = list->top + list->height + kTableGap;
    charts->width = list->width;
    // The value is clamped at zero when the heading and table fill the whole area. Display then
    // hides the charts, since it shows them only for a positive height.
    charts->height = std::max(0, area_bottom - charts->top);
    charts->colour = Grid().Colour;
    charts->transparent = false;
  }
}

void TStatisticsStrategy::Show() {
  TQueueStrategy::Show();
  // Figures are no study: the study-time timer rests while they show.
  if (link_) link_->Timer().Stop();
}

void TStatisticsStrategy::ShowHeading(const std::string& text) {
  const int colour = UserKeyValue(UserKey::kTextColour);
  if (TScreenElement* heading = Screen().Find(screen::kExampleWord)) {
    heading->text = text;
    heading->fontColour = colour;
    heading->visible = true;
    Screen().BringToFront(*heading);
  }
  if (TScreenElement* line = Screen().Find(screen::kExampleDecoration)) line->visible = false;
}

void TStatisticsStrategy::WriteTable() {
  TKorvanaGridModel& grid = Grid();
  const int font_size = UserKeyValue(UserKey::kFontSize);
  const int label_colour = UserKeyValue(UserKey::kTextColour);
  for (int row = 0; row < grid.RowCount(); ++row) {
    grid.SetRowHeight(row, kRowHeight);
    for (int col = 0; col < 4; ++col) {
      // When rows_ is shorter than the grid, the remaining rows get empty cells.
      const std::vector<std::string>* cells = row < static_cast<int>(rows_.size()) ? &rows_[static_cast<std::size_t>(row)] : nullptr;
      grid.SetCells(col, row, cells && col < static_cast<int>(cells->size()) ? (*cells)[static_cast<std::size_t>(col)] : "");
      TCellProperty& property = grid.CellProperty(col, row);
      // Odd columns hold values, drawn bold in kValueColour. Even columns hold labels, drawn in
      // the learner's text colour.
      const bool value = col % 2 == 1;
      property.SetFontName(kTableFont);
      property.SetFontSize(font_size);
      property.SetFontColour(value ? kValueColour : label_colour);
      property.SetFontStyle(value ? fsBold : fsNone);
      property.SetBackgroundColour(grid.Colour);
      property.Markable = false;
    }
  }
}

void TStatisticsStrategy::Display(int /*page*/, int /*part*/) {
  // The rows are recomputed on every display, so the figures stay current; Rows() returns this
  // copy.
  rows_ = TableRows();
  WriteTable();
  ShowHeading(Heading());
  TScreenElement* charts = Screen().Find(screen::Element(screen::kCharts));
  if (charts != nullptr) {
    Screen().charts = Charts(charts->width, charts->height);
    // The chart element stays visible even when Charts returned nothing, as long as its height is
    // positive.
    charts->visible = charts->height > 0;
  }
  if (TScreenElement* list = Screen().Find(screen::Element(screen::kWordList))) list->visible = true;
  // These modes always have one page and one part.
  SetStatus(screen::kPageNumber, "1");
  SetStatus(screen::kPageCount, "1");
  UpdatePageButtons();
}

// ---- book ----

TBookStatisticsStrategy::TBookStatisticsStrategy(TQueueWorld& world, TUserBook& book)
    : TStatisticsStrategy(world, &book) {}

std::string TBookStatisticsStrategy::Heading() { return book_->Name() + "--统计情况"; }

std::vector<std::vector<std::string>> TBookStatisticsStrategy::TableRows() {
  return BookStatisticsRows(book_->Statistics());
}

std::vector<TChart> TBookStatisticsStrategy::Charts(int width, int height) {
  const double clock = BookClock(*book_);
  const std::optional<TBookSeries> series = ReadBookSeries(*book_, clock);
  // Without a series the chart area shows no charts.
  if (!series) return {};
  return BookCharts(*series, User().Config(), DayOf(clock), width, height);
}

// ---- time ----

TTimeStatisticsStrategy::TTimeStatisticsStrategy(TQueueWorld& world) : TStatisticsStrategy(world, nullptr) {}

std::string TTimeStatisticsStrategy::Heading() { return User().Name() + "--使用时间统计"; }

std::vector<std::vector<std::string>> TTimeStatisticsStrategy::TableRows() {
  // Another part of the program may have counted since login: read the counters afresh.
  User().Config().Load(User().Number());
  const TStudyTimes times = ReadStudyTimes(User().Config(), DayOf(Now()));
  return {{"今天使用时间", ClockOfSeconds(times.TodaySum(), 2), "使用总时间", ClockOfSeconds(times.TotalSum(), 4)}};
}

std::vector<TChart> TTimeStatisticsStrategy::Charts(int width, int height) {
  // The study times are read again from the configuration instead of being kept from TableRows.
  return StudyTimeCharts(ReadStudyTimes(User().Config(), DayOf(Now())), User().Config(), width, height);
}

}  // namespace zidezo
