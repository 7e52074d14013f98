#pragma once

#include <string>
#include <vector>

#include "reciting/engine/QueueStrategy.h"
#include "reciting/engine/ScreenModel.h"

namespace zidezo {

struct TBookStatistics;
struct TStudyTimes;

inline constexpr const char* kStatisticsTopic = "5B0E3C1A9F2D4E6B8C7A1D3F5E9B2C40";
inline constexpr int kStatisticsLayer = 13;

// The figures of a statistics mode: a borderless table of label and value pairs in four columns
// over the list's width, and below it the charts. Both modes stop the study-time timer while they
// show: looking at figures is no study.
class TStatisticsStrategy : public TQueueStrategy {
 public:
  TStatisticsStrategy(TQueueWorld& world, TUserBook* book);
  ~TStatisticsStrategy() override;

  void Layout() override;
  void Show() override;
  int PageCount() override { return 1; }
  int PartCount(int /*page*/) override { return 1; }
  bool PartExists(int page, int part) override { return page == 0 && part == 0; }
  void Display(int page, int part) override;

  // The table's rows, four cells each, as last displayed.
  const std::vector<std::vector<std::string>>& Rows() const { return rows_; }

  static constexpr int kRowHeight = 26;
  static constexpr int kTableGap = 10;
  static constexpr int kHeadingHeight = 32;
  static constexpr int kHeadingFontSize = 16;
  static constexpr TColour kValueColour = 0xFF0000;

 protected:
  // The heading, the rows and the charts (in an area of width x height) of the mode.
  virtual std::string Heading() = 0;
  virtual std::vector<std::vector<std::string>> TableRows() = 0;
  virtual std::vector<TChart> Charts(int width, int height) = 0;
  virtual int TableRowCount() const = 0;

 private:
  void WriteTable();
  void ShowHeading(const std::string& text);

  std::vector<std::vector<std::string>> rows_;
  int saved_scroll_bars_ = 0;
};

// Key U on a book mode: the figures of the current book and its charts.
class TBookStatisticsStrategy : public TStatisticsStrategy {
 public:
  TBookStatisticsStrategy(TQueueWorld& world, TUserBook& book);

 protected:
  std::string Heading() override;
  std::vector<std::vector<std::string>> TableRows() override;
  std::vector<TChart> Charts(int width, int height) override;
  int TableRowCount() const override { return 8; }
};

// The tool bar's "使用时间统计": the learner's study time today and in total, by kind.
class TTimeStatisticsStrategy : public TStatisticsStrategy {
 public:
  explicit TTimeStatisticsStrategy(TQueueWorld& world);

 protected:
  std::string Heading() override;
  std::vector<std::vector<std::string>> TableRows() override;
  std::vector<TChart> Charts(int width, int height) override;
  int TableRowCount() const override { return 1; }
};

// The table of a book's figures (eight rows of label, value, label, value).
std::vector<std::vector<std::string>> BookStatisticsRows(const TBookStatistics& statistics);
// "0.00" of a value.
std::string TwoDecimals(double value);

}  // namespace zidezo
