#pragma once

#include <QDialog>
#include <string>
#include <vector>

class QListWidget;

namespace zidezo::app {

// "调整习题顺序": the question types in the learner's order; an item dragged onto another moves
// there. Order() is the list as shown; the caller stores it on OK.
class TfrmAdjustQuestionOrder final : public QDialog {
  Q_OBJECT
 public:
  TfrmAdjustQuestionOrder(const std::vector<std::string>& order, QWidget* parent = nullptr);
  std::vector<std::string> Order() const;
  QListWidget* List() const { return list_; }

 private:
  QListWidget* list_ = nullptr;
};

}  // namespace zidezo::app
