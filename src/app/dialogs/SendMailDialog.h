#pragma once

#include <QDialog>
#include <vector>

#include "exercises/mail/MailExchange.h"

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace zidezo {
class IEngineDialogs;
}

namespace zidezo::app {

// The send window "发送邮件": the recipients of a send job ("收信人列表", the first selected, several
// may be), the subject and attachments of the current one, and the body. "发送给指定人员" and
// "发送给所有人员" close it with OK once every chosen recipient has a title; "取消" sends nothing.
class TfrmSendMail final : public QDialog {
  Q_OBJECT
 public:
  TfrmSendMail(exercises::TSendJob job, IEngineDialogs& dialogs, QWidget* parent = nullptr);

  // The job with the subjects and the body as edited.
  const exercises::TSendJob& Job() const { return job_; }
  // The recipients to send to, as indices in list order; set by the send buttons.
  const std::vector<int>& Chosen() const { return chosen_; }

  void SendToSelected();
  void SendToAll();

  QListWidget* Recipients() const { return recipients_; }
  QLineEdit* Title() const { return title_; }
  QListWidget* Attachments() const { return attachments_; }
  QPlainTextEdit* Body() const { return body_; }
  QPushButton* SendSelectedButton() const { return send_selected_; }
  QPushButton* SendAllButton() const { return send_all_; }

 private:
  void ShowRecipient(int row);
  void Send(std::vector<int> chosen);

  exercises::TSendJob job_;
  IEngineDialogs& dialogs_;
  std::vector<int> chosen_;
  int shown_ = -1;  // the recipient whose subject the title edits
  QListWidget* recipients_ = nullptr;
  QLineEdit* title_ = nullptr;
  QListWidget* attachments_ = nullptr;
  QPlainTextEdit* body_ = nullptr;
  QPushButton* send_selected_ = nullptr;
  QPushButton* send_all_ = nullptr;
};

}  // namespace zidezo::app
