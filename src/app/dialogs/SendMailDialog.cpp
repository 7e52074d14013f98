/*
 * Lets the user edit a send job before it goes out: each recipient carries its own subject and
 * attachments, while the body is shared. The recipient list drives ShowRecipient, which points
 * shown_ at the current row so the title field writes each keystroke back into that recipient's
 * subject. Both send buttons collect row indices and pass them to Send. Send refuses to close
 * while any chosen recipient has a blank subject, then copies the body into the job and accepts.
 * Callers read Job() and Chosen() after the dialog returns.
 */
#include "dialogs/SendMailDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/Text.h"
#include "reciting/engine/EngineServices.h"

namespace zidezo::app {

using namespace zidezo::exercises;

TfrmSendMail::TfrmSendMail(TSendJob job, IEngineDialogs& dialogs, QWidget* parent)
    : QDialog(parent), job_(std::move(job)), dialogs_(dialogs) {
  setObjectName("frmSendMail");
  setWindowTitle(QString::fromUtf8(kSendWindowCaption));
  resize(640, 420);
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("收信人列表"), this), 0, 0);
  recipients_ = new QListWidget(this);
  recipients_->setObjectName("lbRecipients");
  recipients_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Rows are added in job order, so a list row index is also an index into job_.recipients.
  for (const TRecipient& recipient : job_.recipients) recipients_->addItem(QString::fromStdString(recipient.Shown()));
  grid->addWidget(recipients_, 1, 0, 5, 1);

  grid->addWidget(new QLabel(QStringLiteral("邮件标题："), this), 0, 1);
  title_ = new QLineEdit(this);
  title_->setObjectName("edtTitle");
  title_->setMaxLength(200);
  grid->addWidget(title_, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("邮件附件："), this), 2, 1);
  attachments_ = new QListWidget(this);
  attachments_->setObjectName("lbAttachments");
  attachments_->setMaximumHeight(72);
  grid->addWidget(attachments_, 3, 1);
  grid->addWidget(new QLabel(QStringLiteral("邮件正文："), this), 4, 1);
  body_ = new QPlainTextEdit(QString::fromStdString(job_.body), this);
  body_->setObjectName("mmBody");
  grid->addWidget(body_, 5, 1);
  grid->setColumnStretch(0, 2);
  grid->setColumnStretch(1, 3);
  grid->setRowStretch(5, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  send_selected_ = new QPushButton(QStringLiteral("发送给指定人员"), this);
  send_selected_->setObjectName("btnSendSelected");
  send_all_ = new QPushButton(QStringLiteral("发送给所有人员"), this);
  send_all_->setObjectName("btnSendAll");
  auto* cancel = new QPushButton(QStringLiteral("取消"), this);
  cancel->setObjectName("btnCancel");
  buttons->addWidget(send_selected_);
  buttons->addWidget(send_all_);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);

  connect(send_selected_, &QPushButton::clicked, this, &TfrmSendMail::SendToSelected);
  connect(send_all_, &QPushButton::clicked, this, &TfrmSendMail::SendToAll);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(recipients_, &QListWidget::currentRowChanged, this, &TfrmSendMail::ShowRecipient);
  connect(recipients_, &QListWidget::itemSelectionChanged, this,
          [this] { send_selected_->setEnabled(!recipients_->selectedItems().isEmpty()); });
  connect(title_, &QLineEdit::textChanged, this, [this](const QString& text) {
    // The guard matters because ShowRecipient clears the title when no row is shown, and that
    // clear also emits textChanged while shown_ is -1.
    if (shown_ >= 0) job_.recipients[static_cast<size_t>(shown_)].subject = text.toStdString();
  });
  // It starts disabled; the selection signal re-enables it as soon as any row is selected.
  send_selected_->setEnabled(false);
  send_all_->setEnabled(!job_.recipients.empty());
  if (!job_.recipients.empty()) recipients_->setCurrentRow(0);
  // It is called directly as well, so the fields are filled, or the title disabled for an empty
  // job, even when setCurrentRow emits nothing.
  ShowRecipient(recipients_->currentRow());
}

void TfrmSendMail::ShowRecipient(int row) {
  // Any row outside the job, such as -1 for an empty or cleared list, maps to -1 and leaves the
  // title disabled and blank.
  shown_ = row >= 0 && row < static_cast<int>(job_.recipients.size()) ? row : -1;
  attachments_->clear();
  title_->setEnabled(shown_ >= 0);
  if (shown_ < 0) {
    title_->clear();
    return;
  }
  const TRecipient& recipient = job_.recipients[static_cast<size_t>(shown_)];
  title_->setText(QString::fromStdString(recipient.subject));
  for (const std::filesystem::path& file : recipient.attachments) {
    attachments_->addItem(QString::fromStdString(file.filename().string()));
  }
}

void TfrmSendMail::SendToSelected() {
  std::vector<int> chosen;
  for (int row = 0; row < recipients_->count(); ++row) {
    if (recipients_->item(row)->isSelected()) chosen.push_back(row);
  }
  // With no row selected nothing happens; the button is disabled in that state.
  if (!chosen.empty()) Send(std::move(chosen));
}

void TfrmSendMail::SendToAll() {
  std::vector<int> chosen;
  for (int row = 0; row < static_cast<int>(job_.recipients.size()); ++row) chosen.push_back(row);
  if (!chosen.empty()) Send(std::move(chosen));
}

void TfrmSendMail::Send(std::vector<int> chosen) {
  // Each recipient has a title of its own: the first blank one is shown with the message.
  for (int row : chosen) {
    if (Trim(job_.recipients[static_cast<size_t>(row)].subject).empty()) {
      // NoUpdate moves the current row to the blank recipient without touching the selection, so
      // the next send attempt uses the same chosen rows. ShowRecipient is called again because no
      // signal fires when that row is already current.
      recipients_->setCurrentRow(row, QItemSelectionModel::NoUpdate);
      ShowRecipient(row);
      dialogs_.Message(kEmptyTitleMessage, kMailMessageCaption);
      title_->setFocus();
      return;
    }
  }
  // The body is read only once every subject check has passed, so edits made after a refused
  // attempt are still picked up.
  job_.body = body_->toPlainText().toStdString();
  chosen_ = std::move(chosen);
  accept();
}

}  // namespace zidezo::app
