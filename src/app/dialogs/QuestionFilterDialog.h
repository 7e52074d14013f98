#pragma once

#include <QDialog>
#include <array>

#include "exercises/composition/QuestionFilter.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QSpinBox;

namespace zidezo::app {

// "设置过滤条件": grades, accuracy (joined to the grades by "并且" or "或者"), the number of
// answers, the last answer date and the question types of the question list.
class TfrmQuestionFilter final : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmQuestionFilter(const exercises::TQuestionFilter& filter, QWidget* parent = nullptr);
  // The conditions as the controls show them.
  exercises::TQuestionFilter Filter() const;

  std::array<QCheckBox*, 6> grades{};
  std::array<QCheckBox*, 15> types{};
  QComboBox* join = nullptr;
  QSpinBox* accuracyLow = nullptr;
  QSpinBox* accuracyHigh = nullptr;
  QCheckBox* countLimit = nullptr;
  QSpinBox* countLow = nullptr;
  QSpinBox* countHigh = nullptr;
  QCheckBox* dateLimit = nullptr;
  QDateEdit* firstDay = nullptr;
  QDateEdit* lastDay = nullptr;
};

}  // namespace zidezo::app
