/*
 * Shows the given titles in a list that the learner can reorder by dragging, and reads the order
 * back. The constructor fills the list once, in the order given. Order() walks the rows from top
 * to bottom, so it returns the same titles, rearranged by any drags. The dialog itself stores
 * nothing.
 */
#include "dialogs/AdjustQuestionOrderDialog.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace zidezo::app {

TfrmAdjustQuestionOrder::TfrmAdjustQuestionOrder(const std::vector<std::string>& order, QWidget* parent) : QDialog(parent) {
  setObjectName("frmAdjustQuestionOrder");
  setWindowTitle(QStringLiteral("调整习题顺序"));
  auto* layout = new QVBoxLayout(this);
  list_ = new QListWidget(this);
  list_->setObjectName("lbOrder");
  // InternalMove with MoveAction moves a dragged item rather than copying it, so each title stays
  // in the list exactly once.
  list_->setDragDropMode(QAbstractItemView::InternalMove);
  list_->setDefaultDropAction(Qt::MoveAction);
  for (const std::string& title : order) list_->addItem(QString::fromStdString(title));
  layout->addWidget(list_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

std::vector<std::string> TfrmAdjustQuestionOrder::Order() const {
  std::vector<std::string> order;
  for (int i = 0; i < list_->count(); ++i) order.push_back(list_->item(i)->text().toStdString());
  return order;
}

}  // namespace zidezo::app
