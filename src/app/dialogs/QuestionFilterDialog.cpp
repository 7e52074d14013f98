/*
 * Builds the question-list filter dialog from a TQuestionFilter and reads the edited conditions
 * back from its public controls. The constructor copies each field of the given filter into a
 * control, grouped as grades, accuracy, answer count, date span and question types. Filter()
 * builds a fresh TQuestionFilter from the controls' current state, so the dialog keeps no copy of
 * the filter it was opened with.
 */
#include "dialogs/QuestionFilterDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "controls/DayDates.h"
#include "exercises/bank/Vocabulary.h"

namespace zidezo::app {

using exercises::TQuestionFilter;

namespace {

// Every number box has a lower bound of zero. QSpinBox clamps a value outside 0..maximum, so a
// stored bound above the maximum opens as the maximum.
QSpinBox* Spin(QWidget* parent, int maximum, int value) {
  auto* spin = new QSpinBox(parent);
  spin->setRange(0, maximum);
  spin->setValue(value);
  return spin;
}

}  // namespace

TfrmQuestionFilter::TfrmQuestionFilter(const TQuestionFilter& filter, QWidget* parent) : QDialog(parent) {
  setObjectName("frmQuestionFilter");
  setWindowTitle(QStringLiteral("设置过滤条件"));
  auto* layout = new QVBoxLayout(this);

  auto* grade_box = new QGroupBox(QStringLiteral("难度"), this);
  auto* grade_layout = new QHBoxLayout(grade_box);
  // There are six grade boxes, and each index is the grade number passed to HardnessTitle and used
  // in filter.grades.
  for (int grade = 0; grade < 6; ++grade) {
    grades[grade] = new QCheckBox(QString::fromStdString(exercises::HardnessTitle(grade)), grade_box);
    grades[grade]->setChecked(filter.grades[grade]);
    grade_layout->addWidget(grades[grade]);
  }
  layout->addWidget(grade_box);

  auto* accuracy = new QHBoxLayout;
  join = new QComboBox(this);
  join->addItems({QStringLiteral("并且"), QStringLiteral("或者")});
  // Index 0 is "并且" and index 1 is "或者". Filter() reads the same mapping back, so the item order
  // here must not change.
  join->setCurrentIndex(filter.accuracy_or ? 1 : 0);
  accuracyLow = Spin(this, 100, filter.accuracy_low);
  accuracyHigh = Spin(this, 100, filter.accuracy_high);
  accuracy->addWidget(join);
  accuracy->addWidget(new QLabel(QStringLiteral("正确率(%)从"), this));
  accuracy->addWidget(accuracyLow);
  accuracy->addWidget(new QLabel(QStringLiteral("到"), this));
  accuracy->addWidget(accuracyHigh);
  layout->addLayout(accuracy);

  auto* count = new QHBoxLayout;
  countLimit = new QCheckBox(QStringLiteral("限定次数"), this);
  countLimit->setChecked(filter.count_limit);
  countLow = Spin(this, 1000000, filter.count_low);
  countHigh = Spin(this, 1000000, filter.count_high);
  count->addWidget(countLimit);
  count->addWidget(countLow);
  count->addWidget(new QLabel(QStringLiteral("到"), this));
  count->addWidget(countHigh);
  layout->addLayout(count);

  auto* dates = new QHBoxLayout;
  dateLimit = new QCheckBox(QStringLiteral("限定时间"), this);
  dateLimit->setChecked(filter.date_limit);
  // The stored bounds are day numbers: DateOfDay turns them into dates for the editors, and
  // DayOfDate in Filter() turns them back.
  firstDay = new QDateEdit(DateOfDay(filter.first_day), this);
  lastDay = new QDateEdit(DateOfDay(filter.last_day), this);
  for (QDateEdit* edit : {firstDay, lastDay}) {
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setCalendarPopup(true);
  }
  dates->addWidget(dateLimit);
  dates->addWidget(firstDay);
  dates->addWidget(new QLabel(QStringLiteral("到"), this));
  dates->addWidget(lastDay);
  layout->addLayout(dates);

  auto* type_box = new QGroupBox(QStringLiteral("题目类型"), this);
  auto* type_layout = new QGridLayout(type_box);
  // Question types are numbered 1 to 15 but stored from index 0, so type t uses slot t-1 at row
  // (t-1)/3, column (t-1)%3. For example, type 7 lands at row 2, column 0, giving five rows of
  // three.
  for (int type = 1; type <= 15; ++type) {
    types[type - 1] = new QCheckBox(QString::fromStdString(exercises::QuestionTypeTitle(type)), type_box);
    types[type - 1]->setChecked(filter.types[type - 1]);
    type_layout->addWidget(types[type - 1], (type - 1) / 3, (type - 1) % 3);
  }
  layout->addWidget(type_box);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

TQuestionFilter TfrmQuestionFilter::Filter() const {
  TQuestionFilter filter;
  // Only the controls are read, so a field of the constructor's filter survives only through the
  // control that shows it.
  for (int grade = 0; grade < 6; ++grade) filter.grades[grade] = grades[grade]->isChecked();
  for (int type = 0; type < 15; ++type) filter.types[type] = types[type]->isChecked();
  filter.accuracy_or = join->currentIndex() == 1;
  // Bounds given the wrong way round mean the same range.
  filter.accuracy_low = std::min(accuracyLow->value(), accuracyHigh->value());
  filter.accuracy_high = std::max(accuracyLow->value(), accuracyHigh->value());
  filter.count_limit = countLimit->isChecked();
  // The answer count gets the same swap as accuracy: 50 to 10 gives count_low 10 and count_high
  // 50, and 80 to 20 for accuracy gives 20..80.
  filter.count_low = std::min(countLow->value(), countHigh->value());
  filter.count_high = std::max(countLow->value(), countHigh->value());
  filter.date_limit = dateLimit->isChecked();
  const int first = DayOfDate(firstDay->date());
  const int last = DayOfDate(lastDay->date());
  // Dates compare as day numbers, so a last day picked before the first day is swapped with it.
  filter.first_day = std::min(first, last);
  filter.last_day = std::max(first, last);
  return filter;
}

}  // namespace zidezo::app
