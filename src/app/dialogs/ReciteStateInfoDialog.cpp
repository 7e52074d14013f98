/*
 * Builds the modal editor for one memory state: a spin box for its value, a line edit for its name
 * and a push button whose background shows its colour. The colour lives only in colour_ until the
 * caller reads Colour(). Clicking the button passes a copy to the colour hook and keeps the new
 * value only when the hook reports success, then repaints the button. The OK button's state is
 * recomputed on each name edit. The constructor also sets that state and the colour once itself,
 * because no signal fires for the starting values.
 */
#include "dialogs/ReciteStateInfoDialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "controls/Colours.h"

namespace zidezo::app {

TfrmReciteStateInfo::TfrmReciteStateInfo(const TDialogHooks& hooks, int value, const QString& name, int colour,
                                         QWidget* parent)
    : QDialog(parent), hooks_(hooks), colour_(colour) {
  setObjectName("frmReciteStateInfo");
  setWindowTitle(QStringLiteral("状态信息"));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  value_ = new QSpinBox;
  value_->setObjectName("spnValue");
  // A value outside -10000..10000 passed in is clamped by QSpinBox to the nearer end before it is
  // shown.
  value_->setRange(-10000, 10000);
  value_->setValue(value);
  name_ = new QLineEdit(name);
  name_->setObjectName("txtName");
  colour_field_ = new QPushButton;
  colour_field_->setObjectName("pnlColour");
  form->addRow(QStringLiteral("状态分值："), value_);
  form->addRow(QStringLiteral("状态名称："), name_);
  form->addRow(QStringLiteral("状态颜色："), colour_field_);
  layout->addLayout(form);
  auto* buttons = new QHBoxLayout;
  ok_ = new QPushButton(QStringLiteral("确定"));
  ok_->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("取消"));
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(name_, &QLineEdit::textChanged, this, [this] { ok_->setEnabled(!Name().isEmpty()); });
  connect(colour_field_, &QPushButton::clicked, this, [this] {
    // Working on a copy leaves colour_ unchanged when the hook declines or is cancelled.
    int chosen = colour_;
    if (!hooks_.choose_colour(this, chosen)) return;
    colour_ = chosen;
    ShowColour();
  });
  ok_->setEnabled(!Name().isEmpty());
  ShowColour();
}

int TfrmReciteStateInfo::Value() const { return value_->value(); }

QString TfrmReciteStateInfo::Name() const { return name_->text().trimmed(); }

void TfrmReciteStateInfo::ShowColour() {
  colour_field_->setStyleSheet(QStringLiteral("background-color: %1").arg(ColourOf(colour_).name()));
}

}  // namespace zidezo::app
