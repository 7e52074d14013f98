#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <functional>
#include <string>

#include "dialogs/MailWindows.h"
#include "learners/User.h"
#include "shell/Dialogs.h"

namespace zidezo::app {

class TMyEdit;

// The check of "确定": "" when the input may be stored, else the message to show.
using TUserValidator = std::function<std::string(const std::string& name, const std::string& password,
                                                 const std::string& confirmation)>;
// Stores the checked fields when "确定" is pressed: "" when stored, else the message to show (the
// dialog then stays open with the input as it was).
using TUserStore = std::function<std::string(const TUserFields& fields)>;

// A learner number field: digits and Backspace only; a pasted text with anything else empties it.
class TDigitsEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit TDigitsEdit(QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

// A full-name field that refuses the characters a file name cannot hold: \ / : * ? " < > |
class TFileNameEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit TFileNameEdit(QWidget* parent = nullptr);
  static inline const QString kRefused = QStringLiteral("\\/:*?\"<>|");

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

// The user dialog "用户信息维护": basic data and mail settings of a learner.
class TfrmUser : public QDialog {
  Q_OBJECT
 public:
  // existing: the learner's fields, or null for a new learner. view_only: every text field
  // read-only and the dictionary box shown (an administrator grants the right); otherwise the
  // fields are editable and the box is hidden.
  TfrmUser(const TUserFields* existing, bool view_only, TUserValidator validate, IDialogs& dialogs,
           QWidget* parent = nullptr);

  // The fields as typed, trimmed. Editing a learner, the password changes only when one was typed
  // (only its hash is stored, so the fields start empty and empty means "keep it").
  TUserFields Fields() const;
  void SetStore(TUserStore store) { store_ = std::move(store); }
  // "确定": closes with OK when the input passes the check and is stored, else shows the message
  // and stays open.
  void Confirm();
  // The network of "测试连接" (the program's real one unless set) and the progress window's watcher.
  void SetMailTransport(TMailTransportFactory transport, std::function<void(TfrmMailProgress&)> shown = {});
  // "测试连接": tries the servers as typed and shows how it went.
  void TestConnection();
  // Opens the dialog on "邮箱信息" (the mail settings were missing).
  void ShowMailPage();

  TMyEdit* NameEdit() const { return name_; }
  QLineEdit* RealNameEdit() const { return real_name_; }
  QLineEdit* NumberEdit() const { return number_; }
  QLineEdit* PasswordEdit() const { return password_; }
  QLineEdit* ConfirmationEdit() const { return confirmation_; }
  QCheckBox* DictionaryBox() const { return dictionary_; }
  QPushButton* OkButton() const { return ok_; }
  QTabWidget* Pages() const { return pages_; }
  QLineEdit* SmtpEdit() const { return smtp_; }
  QSpinBox* SmtpPortBox() const { return smtp_port_; }
  QComboBox* SmtpSecurityBox() const { return smtp_security_; }
  QLineEdit* Pop3Edit() const { return pop3_; }
  QSpinBox* Pop3PortBox() const { return pop3_port_; }
  QComboBox* Pop3SecurityBox() const { return pop3_security_; }
  QLineEdit* EmailEdit() const { return email_; }
  QLabel* MailUserLabel() const { return mail_user_; }
  QLineEdit* EmailPasswordEdit() const { return email_password_; }
  QPlainTextEdit* TeachersEdit() const { return teachers_; }
  QPushButton* TestConnectionButton() const { return test_connection_; }

 private:
  QWidget* BasicPage(bool view_only);
  QWidget* MailPage();
  void Fill(const TUserFields& fields);
  void SetReadOnly(bool read_only);

  TUserValidator validate_;
  TUserStore store_;
  IDialogs& dialogs_;
  bool existing_ = false;
  bool administrator_ = false;
  std::string mail_ca_file_;  // not shown: set with the admin command, kept as it is
  TMyEdit* name_ = nullptr;
  QLineEdit* real_name_ = nullptr;
  QLineEdit* number_ = nullptr;
  QLineEdit* password_ = nullptr;
  QLineEdit* confirmation_ = nullptr;
  QCheckBox* dictionary_ = nullptr;
  QTabWidget* pages_ = nullptr;
  QLineEdit* smtp_ = nullptr;
  QSpinBox* smtp_port_ = nullptr;
  QComboBox* smtp_security_ = nullptr;
  QLineEdit* pop3_ = nullptr;
  QSpinBox* pop3_port_ = nullptr;
  QComboBox* pop3_security_ = nullptr;
  QLabel* mail_user_ = nullptr;
  QPushButton* test_connection_ = nullptr;
  TMailTransportFactory transport_;
  std::function<void(TfrmMailProgress&)> progress_shown_;
  QLineEdit* email_ = nullptr;
  QLineEdit* email_password_ = nullptr;
  QPlainTextEdit* teachers_ = nullptr;
  QPushButton* ok_ = nullptr;
};

}  // namespace zidezo::app
