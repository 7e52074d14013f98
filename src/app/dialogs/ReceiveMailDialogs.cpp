/*
 * Builds the two dialogs for receiving mail. The first asks which mails to fetch: those not yet
 * received, all of them, or a period of days. The second lists the offered mails and lets the
 * learner take all of them or only the selected ones. The range dialog turns its radio buttons and
 * date editors into a TReceiveRequest. The choice dialog keeps the offered mails, shows the body
 * of the current row, and sets chosen_ and every_ just before it accepts.
 */
#include "dialogs/ReceiveMailDialogs.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "controls/DayDates.h"

namespace zidezo::app {

using namespace zidezo::exercises;

namespace {

// The period proposed: the last fifteen days.
constexpr int kProposedDays = 15;

}  // namespace

// today is a day number, turned into dates by DateOfDay; the proposed first day is fifteen days
// earlier, so today 1000 proposes 985 to 1000.
TfrmReceiveRange::TfrmReceiveRange(int today, QWidget* parent) : QDialog(parent) {
  setObjectName("frmReceiveRange");
  setWindowTitle(QStringLiteral("收取邮件范围"));
  auto* layout = new QVBoxLayout(this);
  not_yet_ = new QRadioButton(QStringLiteral("所有未接收过的"), this);
  not_yet_->setObjectName("rbNotYetReceived");
  all_ = new QRadioButton(QStringLiteral("所有邮件"), this);
  all_->setObjectName("rbAll");
  period_ = new QRadioButton(QStringLiteral("特定时间段"), this);
  period_->setObjectName("rbPeriod");
  for (QRadioButton* button : {not_yet_, all_, period_}) layout->addWidget(button);
  not_yet_->setChecked(true);

  auto* dates = new QWidget(this);
  auto* form = new QFormLayout(dates);
  form->setContentsMargins(24, 0, 0, 0);
  first_ = new QDateEdit(DateOfDay(today - kProposedDays), dates);
  first_->setObjectName("dtFirstDay");
  last_ = new QDateEdit(DateOfDay(today), dates);
  last_->setObjectName("dtLastDay");
  for (QDateEdit* edit : {first_, last_}) {
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  }
  form->addRow(QStringLiteral("起始日期："), first_);
  form->addRow(QStringLiteral("终止日期："), last_);
  layout->addWidget(dates);
  // The date editors start hidden, and toggled drives setVisible both ways, so they show only
  // while the period button is checked.
  dates->setVisible(false);
  connect(period_, &QRadioButton::toggled, dates, &QWidget::setVisible);

  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole)->setObjectName("btnOk");
  buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole)->setObjectName("btnCancel");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

TReceiveRequest TfrmReceiveRange::Request() const {
  TReceiveRequest request;
  // The period button is tested before the all button; when neither is checked the request falls
  // back to mails not yet received.
  request.range = period_->isChecked() ? TReceiveRange::Period : all_->isChecked() ? TReceiveRange::All : TReceiveRange::NotYetReceived;
  // Both dates are read whatever range is chosen. A reversed pair is put in order, so a first day
  // of 20 and a last day of 5 become 5 to 20.
  const int first = DayOfDate(first_->date());
  const int last = DayOfDate(last_->date());
  request.firstDay = std::min(first, last);
  request.lastDay = std::max(first, last);
  return request;
}

TfrmReceiveChoice::TfrmReceiveChoice(std::vector<TOfferedMail> offered, QWidget* parent)
    : QDialog(parent), offered_(std::move(offered)) {
  setObjectName("frmReceiveChoice");
  setWindowTitle(QString::fromUtf8(kReceiveWindowCaption));
  resize(720, 460);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("符合条件的邮件："), this));
  list_ = new QTreeWidget(this);
  list_->setObjectName("lvMails");
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setHeaderLabels({"编号", "标题", "发信地址", "发送时间", "附件大小"});
  for (size_t i = 0; i < offered_.size(); ++i) {
    const TOfferedMail& mail = offered_[i];
    auto* row = new QTreeWidgetItem(list_, {QString::number(mail.number), QString::fromStdString(mail.title),
                                            QString::fromStdString(mail.sender), QString::fromStdString(mail.sentText),
                                            QString::fromStdString(mail.sizeText)});
    // Each row keeps its index into offered_ under the number column's UserRole, so the body
    // display and ReceiveSelected find the mail from the row itself rather than from its position
    // in the list.
    row->setData(kNumber, Qt::UserRole, static_cast<int>(i));
    row->setTextAlignment(kSize, Qt::AlignRight | Qt::AlignVCenter);
  }
  list_->header()->resizeSections(QHeaderView::ResizeToContents);
  layout->addWidget(list_, 3);
  layout->addWidget(new QLabel(QStringLiteral("邮件正文："), this));
  body_ = new QPlainTextEdit(this);
  body_->setObjectName("mmBody");
  body_->setReadOnly(true);
  layout->addWidget(body_, 2);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  receive_all_ = new QPushButton(QStringLiteral("接收所有邮件"), this);
  receive_all_->setObjectName("btnReceiveAll");
  receive_selected_ = new QPushButton(QStringLiteral("接收选定的邮件"), this);
  receive_selected_->setObjectName("btnReceiveSelected");
  auto* cancel = new QPushButton(QStringLiteral("取消"), this);
  cancel->setObjectName("btnCancel");
  for (QPushButton* button : {receive_all_, receive_selected_, cancel}) buttons->addWidget(button);
  layout->addLayout(buttons);
  connect(receive_all_, &QPushButton::clicked, this, &TfrmReceiveChoice::ReceiveAll);
  connect(receive_selected_, &QPushButton::clicked, this, &TfrmReceiveChoice::ReceiveSelected);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(list_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* row) {
    // row is null when no item is current, and the body is then cleared. Otherwise the stored
    // index picks the body from offered_.
    body_->setPlainText(row ? QString::fromStdString(offered_[static_cast<size_t>(row->data(kNumber, Qt::UserRole).toInt())].body)
                            : QString());
  });
  connect(list_, &QTreeWidget::itemSelectionChanged, this,
          [this] { receive_selected_->setEnabled(!list_->selectedItems().isEmpty()); });
  // Receiving selected mails stays disabled until a row is selected. Receiving all stays disabled
  // when nothing was offered.
  receive_selected_->setEnabled(false);
  receive_all_->setEnabled(!offered_.empty());
}

void TfrmReceiveChoice::ReceiveAll() {
  // This repeats the disabled-button rule, so an empty offer never accepts.
  if (offered_.empty()) return;
  chosen_ = offered_;
  every_ = true;
  accept();
}

void TfrmReceiveChoice::ReceiveSelected() {
  chosen_.clear();
  // Walks the rows in list order, so chosen_ follows the displayed order, not the order in which
  // rows were selected.
  for (int i = 0; i < list_->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = list_->topLevelItem(i);
    if (row->isSelected()) chosen_.push_back(offered_[static_cast<size_t>(row->data(kNumber, Qt::UserRole).toInt())]);
  }
  // With no row selected the dialog stays open instead of accepting an empty choice. every_ false
  // marks a partial choice, unlike ReceiveAll.
  if (chosen_.empty()) return;
  every_ = false;
  accept();
}

}  // namespace zidezo::app
