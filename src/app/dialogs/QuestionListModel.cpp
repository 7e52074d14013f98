/*
 * Presents a list of owned TQuestion objects as a Qt table model, with one of two column layouts
 * chosen at construction: the question list with the title, or the detail list with the mark.
 * data() maps a view column to a field through columns_, and headerData() gives each field its
 * caption. sort() reorders the owned rows in place and remembers the column and order, so
 * SetQuestions() can apply them again to new rows. Any cell gives its question ID through
 * Qt::UserRole.
 */
#include "dialogs/QuestionListModel.h"

#include <algorithm>
#include <cmath>

#include "base/Clock.h"
#include "exercises/bank/SuiteStore.h"
#include "exercises/bank/Vocabulary.h"

namespace zidezo::app {

using exercises::TQuestion;

// columns_ fixes which field each view column shows, and every other method goes through it, so no
// code takes an enum value to be a column number.
TQuestionListModel::TQuestionListModel(std::vector<std::string> type_order, QObject* parent, TKind kind)
    : QAbstractTableModel(parent),
      type_order_(std::move(type_order)),
      columns_(kind == TKind::Questions ? std::vector<Column>{kId, kTitle, kType, kGrade, kAccuracy, kCount, kLastDate}
                                        : std::vector<Column>{kId, kType, kGrade, kMark, kAccuracy, kCount, kLastDate}) {}

int TQuestionListModel::ColumnOf(Column field) const {
  const auto found = std::find(columns_.begin(), columns_.end(), field);
  return found == columns_.end() ? -1 : static_cast<int>(found - columns_.begin());
}

void TQuestionListModel::SetQuestions(std::vector<std::unique_ptr<TQuestion>> questions) {
  beginResetModel();
  questions_ = std::move(questions);
  endResetModel();
  // Replacing rows keeps the last sort: the new questions are sorted at once by the remembered
  // column. Before any sort, sort_column_ is -1 and the rows stay in the given order.
  if (sort_column_ >= 0) sort(sort_column_, sort_order_);
}

void TQuestionListModel::RowChanged(int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); }

int TQuestionListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Count(); }
int TQuestionListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : static_cast<int>(columns_.size()); }

QString TQuestionListModel::DateText(int day) { return QString::fromStdString(zidezo::DateText(day)); }

// IDs show as seven digits, zero padded, so ID 42 shows as 0000042.
QString TQuestionListModel::IdText(int id) { return QStringLiteral("%1").arg(id, 7, 10, QLatin1Char('0')); }

QVariant TQuestionListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= Count() || index.column() >= columnCount()) return {};
  const TQuestion& question = *questions_[index.row()];
  // Every column answers Qt::UserRole with the question ID, so a caller can find the question from
  // whatever cell is selected.
  if (role == Qt::UserRole) return question.QuestionID;
  if (role != Qt::DisplayRole) return {};
  switch (columns_[index.column()]) {
    case kId: return IdText(question.QuestionID);
    case kTitle: return QString::fromStdString(question.QuestionTitle);
    case kType: return QString::fromStdString(exercises::QuestionTypeTitle(question.QuestionType));
    case kGrade: return QString::fromStdString(exercises::HardnessTitle(question.Hardness));
    // Accuracy is stored as a fraction and shown as a whole percent: 0.834 becomes 83.4, which
    // rounds to 83.
    case kAccuracy: return static_cast<int>(std::nearbyint(question.Accuracy * 100));
    case kCount: return question.AnswerCount;
    // Dates earlier than day 40544 are shown as that day.
    case kLastDate: return DateText(std::max(question.LastDate, 40544));
    case kMark: return show_marks_ ? QString::fromStdString(exercises::MarkTitle(question.Right)) : QString();
    default: return {};
  }
}

QVariant TQuestionListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
  if (section < 0 || section >= columnCount()) return {};
  // The captions are indexed by Column values, so their order must follow the enum. For example,
  // kMark, the eighth value, reads "对/错".
  static const char* const kCaptions[] = {"编号", "标题", "题目类型", "难度", "正确率(%)", "次数", "最后做题时间", "对/错"};
  const Column field = columns_[section];
  // The detail list numbers its rows as questions of a test.
  return QString::fromUtf8(field == kId && columns_[1] != kTitle ? "试题编号" : kCaptions[field]);
}

void TQuestionListModel::sort(int column, Qt::SortOrder order) {
  if (column < 0 || column >= columnCount()) return;
  sort_column_ = column;
  sort_order_ = order;
  const exercises::TTypePositions types(type_order_);
  const Column field = columns_[column];
  auto less = [&](const std::unique_ptr<TQuestion>& a, const std::unique_ptr<TQuestion>& b) {
    switch (field) {
      // IDs compare as their padded text. For IDs of up to seven digits that matches numeric
      // order, with "0000042" before "0000100".
      case kId: return IdText(a->QuestionID) < IdText(b->QuestionID);
      case kAccuracy: return a->Accuracy < b->Accuracy;
      case kCount: return a->AnswerCount < b->AnswerCount;
      // TTypePositions, built from type_order_, ranks each type by the learner's chosen order
      // rather than by its number.
      case kType: return types.Of(a->QuestionType) < types.Of(b->QuestionType);
      case kGrade: return a->Hardness < b->Hardness;
      case kLastDate: return a->LastDate < b->LastDate;
      case kMark: return a->Right < b->Right;
      default:
        return QString::fromStdString(a->QuestionTitle).compare(QString::fromStdString(b->QuestionTitle), Qt::CaseInsensitive) < 0;
    }
  };
  emit layoutAboutToBeChanged();
  if (order == Qt::AscendingOrder) {
    std::stable_sort(questions_.begin(), questions_.end(), less);
  } else {
    // Descending order swaps the arguments instead of reversing the result, so the sort stays
    // stable: rows that compare equal keep their previous relative order in both directions.
    std::stable_sort(questions_.begin(), questions_.end(), [&](const auto& a, const auto& b) { return less(b, a); });
  }
  emit layoutChanged();
}

}  // namespace zidezo::app
