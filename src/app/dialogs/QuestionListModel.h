#pragma once

#include <QAbstractTableModel>
#include <memory>
#include <string>
#include <vector>

#include "exercises/bank/Question.h"

namespace zidezo::app {

// The question list of the test dialog ("lvQuestion"), and the paper manager's detail list
// ("题目明细"): list-loaded questions with the learner's history, one row each. A model, so that a
// bank of 50,000 questions lists without a widget per row.
class TQuestionListModel final : public QAbstractTableModel {
  Q_OBJECT
 public:
  // The fields a column shows. The question list shows the first seven in this order; the detail
  // list shows the mark ("对/错") in place of the title, after the grade.
  enum Column { kId, kTitle, kType, kGrade, kAccuracy, kCount, kLastDate, kMark };
  enum class TKind { Questions, Details };

  explicit TQuestionListModel(std::vector<std::string> type_order, QObject* parent = nullptr, TKind kind = TKind::Questions);
  // The view column of a field; -1 when this list does not show it.
  int ColumnOf(Column field) const;
  // Details: whether the mark column shows the marks (answer sheets) or stays empty (a paper).
  void SetShowMarks(bool show) { show_marks_ = show; }

  // Replaces every row (the list keeps its sort column).
  void SetQuestions(std::vector<std::unique_ptr<exercises::TQuestion>> questions);
  const exercises::TQuestion& At(int row) const { return *questions_[row]; }
  exercises::TQuestion& At(int row) { return *questions_[row]; }
  int Count() const { return static_cast<int>(questions_.size()); }
  // A row changed its history or grade.
  void RowChanged(int row);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  // The ID compares as text, accuracy and count as numbers, the type by the learner's type order,
  // the grade by its number, the rest as text without regard to case.
  void sort(int column, Qt::SortOrder order) override;

  static QString DateText(int day);
  static QString IdText(int id);

 private:
  std::vector<std::unique_ptr<exercises::TQuestion>> questions_;
  std::vector<std::string> type_order_;
  std::vector<Column> columns_;
  bool show_marks_ = false;
  int sort_column_ = -1;
  Qt::SortOrder sort_order_ = Qt::AscendingOrder;
};

}  // namespace zidezo::app
