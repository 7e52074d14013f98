/*
 * Builds the learner dialog: a basic page with the name, password and dictionary right, and a mail
 * page with the servers, the address and the teachers' addresses. Fill loads the fields of an
 * existing learner, and Fields reads the widgets back into a TUserFields, including administrator_
 * and mail_ca_file_, which no widget shows. On OK, Confirm runs the validator and then store_. The
 * dialog is accepted only when both return an empty string, so a message shown to the user keeps
 * it open. TDigitsEdit and TFileNameEdit are line edits that filter what can be typed or pasted.
 */
#include "shell/UserDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "controls/InputText.h"
#include "exercises/mail/MailAccount.h"

namespace zidezo::app {

namespace {

// Leading and trailing white space is dropped before any text reaches TUserFields.
std::string Trimmed(const QString& text) { return text.trimmed().toStdString(); }

QLineEdit* PasswordField(QWidget* parent) {
  auto* field = new QLineEdit(parent);
  field->setEchoMode(QLineEdit::Password);
  field->setMaxLength(50);
  return field;
}

// The protections in the order of TMailSecurity.
const char* const kSecurityTitles[] = {"TLS", "STARTTLS", "明文(仅本机)"};

// The combo box's index is cast straight to TMailSecurity, so the entries of kSecurityTitles must
// stay in the enum's order.
TMailSecurity SecurityOf(const QComboBox* box) { return static_cast<TMailSecurity>(box->currentIndex()); }

// A server's host with its port and protection on one line. Changing the protection moves a port
// that is a protection's default to the new one's; a port typed by hand stays.
QWidget* ServerLine(QWidget* parent, QLineEdit*& host, QSpinBox*& port, QComboBox*& security, int (*default_port)(TMailSecurity)) {
  auto* line = new QWidget(parent);
  auto* row = new QHBoxLayout(line);
  row->setContentsMargins(0, 0, 0, 0);
  host = new QLineEdit(line);
  port = new QSpinBox(line);
  port->setRange(1, 65535);
  security = new QComboBox(line);
  for (const char* title : kSecurityTitles) security->addItem(QString::fromUtf8(title));
  row->addWidget(host, 1);
  row->addWidget(new QLabel(QStringLiteral("端口："), line));
  row->addWidget(port);
  row->addWidget(security);
  // When the port equals the default port of any protection, switching the protection sets the
  // port to the new protection's default. A port that matches none of the three defaults is left
  // alone.
  QObject::connect(security, &QComboBox::currentIndexChanged, port, [port, default_port](int index) {
    for (const TMailSecurity any : {TMailSecurity::Implicit, TMailSecurity::StartTls, TMailSecurity::Plain}) {
      if (port->value() == default_port(any)) {
        port->setValue(default_port(static_cast<TMailSecurity>(index)));
        return;
      }
    }
  });
  return line;
}

// Sets a server line from the stored fields; a port of 0 shows the protection's default.
void ShowServer(QSpinBox* port, QComboBox* security, int stored_port, TMailSecurity stored, int (*default_port)(TMailSecurity)) {
  // The blocker keeps the handler above from moving the port while the protection is set. The port
  // shown is then the stored one, or the default for the stored protection when the stored port is
  // 0 or less.
  const QSignalBlocker quiet(security);
  security->setCurrentIndex(static_cast<int>(stored));
  port->setValue(stored_port > 0 ? stored_port : default_port(stored));
}

}  // namespace

TDigitsEdit::TDigitsEdit(QWidget* parent) : QLineEdit(parent) {
  // Text with any non-digit in it is cleared entirely; for example, pasting "12a" leaves the field
  // empty.
  connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
    for (const QChar c : text) {
      if (!c.isDigit()) {
        clear();
        return;
      }
    }
  });
}

void TDigitsEdit::keyPressEvent(QKeyEvent* event) {
  const QString typed = event->text();
  const bool printable = !typed.isEmpty() && typed.at(0).isPrint();
  // A printable key that is not a digit is swallowed. Keys with no printable text, such as
  // Backspace and the arrows, pass through.
  if (printable && !typed.at(0).isDigit()) return;
  QLineEdit::keyPressEvent(event);
}

TFileNameEdit::TFileNameEdit(QWidget* parent) : QLineEdit(parent) {
  connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
    QString cleaned = text;
    // Refused characters are removed rather than the whole text cleared. setText runs this handler
    // once more, but the cleaned text no longer changes, so it stops there.
    for (const QChar c : kRefused) cleaned.remove(c);
    if (cleaned != text) setText(cleaned);
  });
}

void TFileNameEdit::keyPressEvent(QKeyEvent* event) {
  // Only the first character of the key's text is checked.
  if (!event->text().isEmpty() && kRefused.contains(event->text().at(0))) return;
  QLineEdit::keyPressEvent(event);
}

TfrmUser::TfrmUser(const TUserFields* existing, bool view_only, TUserValidator validate, IDialogs& dialogs,
                   QWidget* parent)
    : QDialog(parent), validate_(std::move(validate)), dialogs_(dialogs) {
  setWindowTitle(QStringLiteral("用户信息维护"));
  pages_ = new QTabWidget(this);
  // The dictionary box is shown only when the dialog is view-only or is for a new learner.
  pages_->addTab(BasicPage(view_only || existing == nullptr), QStringLiteral("基本信息"));
  pages_->addTab(MailPage(), QStringLiteral("邮箱信息"));
  auto* buttons = new QDialogButtonBox(this);
  ok_ = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
  connect(ok_, &QPushButton::clicked, this, &TfrmUser::Confirm);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages_);
  layout->addWidget(buttons);
  // This handler is connected before OK is disabled and before Fill runs. Filling an existing
  // learner's name therefore turns OK back on, while a new learner's dialog starts with OK off
  // until a name that is not blank is typed.
  connect(name_, &QLineEdit::textChanged, this, [this] { ok_->setEnabled(!name_->text().trimmed().isEmpty()); });
  ok_->setEnabled(false);
  existing_ = existing != nullptr;
  if (existing != nullptr) Fill(*existing);
  SetReadOnly(view_only);
}

QWidget* TfrmUser::BasicPage(bool dictionary_visible) {
  auto* page = new QWidget(this);
  auto* form = new QFormLayout(page);
  name_ = new TMyEdit(page);
  name_->setMaxLength(30);
  real_name_ = new TFileNameEdit(page);
  real_name_->setMaxLength(200);
  number_ = new TDigitsEdit(page);
  number_->setMaxLength(20);
  password_ = PasswordField(page);
  confirmation_ = PasswordField(page);
  dictionary_ = new QCheckBox(QStringLiteral("可以修改词典"), page);
  dictionary_->setVisible(dictionary_visible);
  form->addRow(QStringLiteral("用户名:"), name_);
  form->addRow(QStringLiteral("真实姓名:"), real_name_);
  form->addRow(QStringLiteral("学号:"), number_);
  form->addRow(QStringLiteral("密码:"), password_);
  form->addRow(QStringLiteral("确认:"), confirmation_);
  form->addRow(dictionary_);
  return page;
}

QWidget* TfrmUser::MailPage() {
  auto* page = new QWidget(this);
  auto* form = new QFormLayout(page);
  form->addRow(QStringLiteral("SMTP服务器："), ServerLine(page, smtp_, smtp_port_, smtp_security_, DefaultSmtpPort));
  form->addRow(QStringLiteral("POP3服务器："), ServerLine(page, pop3_, pop3_port_, pop3_security_, DefaultPop3Port));
  // A new learner's lines show the default protection of a fresh TUserFields, with that
  // protection's default port.
  ShowServer(smtp_port_, smtp_security_, 0, TUserFields().smtp_security, DefaultSmtpPort);
  ShowServer(pop3_port_, pop3_security_, 0, TUserFields().pop3_security, DefaultPop3Port);
  email_ = new QLineEdit(page);
  mail_user_ = new QLabel(page);
  mail_user_->setObjectName("lblMailUser");
  // The mail user name is the part of the trimmed address before the first '@': "abc@host" shows
  // "abc". An address without an '@' shows whole.
  connect(email_, &QLineEdit::textChanged, mail_user_, [this](const QString& address) {
    mail_user_->setText(address.trimmed().section(QLatin1Char('@'), 0, 0));
  });
  email_password_ = PasswordField(page);
  teachers_ = new QPlainTextEdit(page);
  form->addRow(QStringLiteral("邮箱地址："), email_);
  form->addRow(QStringLiteral("用户名："), mail_user_);
  form->addRow(QStringLiteral("邮箱密码："), email_password_);
  form->addRow(QStringLiteral("老师邮箱："), teachers_);
  form->addRow(new QLabel(QStringLiteral("注意：老师邮箱每行一个地址，行尾不要加分号；"), page));
  test_connection_ = new QPushButton(QStringLiteral("测试连接"), page);
  test_connection_->setObjectName("btnTestConnection");
  connect(test_connection_, &QPushButton::clicked, this, &TfrmUser::TestConnection);
  form->addRow(test_connection_);
  return page;
}

void TfrmUser::Fill(const TUserFields& fields) {
  const auto q = [](const std::string& text) { return QString::fromStdString(text); };
  name_->setText(q(fields.name));
  real_name_->setText(q(fields.real_name));
  number_->setText(q(fields.learner_number));
  // Only a hash of the password is stored: the fields start empty and stay so unless it changes.
  password_->clear();
  confirmation_->clear();
  password_->setPlaceholderText(QStringLiteral("不修改请留空"));
  dictionary_->setChecked(fields.may_edit_dictionary);
  smtp_->setText(q(fields.smtp_host));
  pop3_->setText(q(fields.pop3_host));
  ShowServer(smtp_port_, smtp_security_, fields.smtp_port, fields.smtp_security, DefaultSmtpPort);
  ShowServer(pop3_port_, pop3_security_, fields.pop3_port, fields.pop3_security, DefaultPop3Port);
  email_->setText(q(fields.email_address));
  email_password_->setText(q(fields.email_password));
  teachers_->setPlainText(q(fields.teacher_emails));
  // Kept so that Fields hands them back unchanged.
  administrator_ = fields.administrator;
  mail_ca_file_ = fields.mail_ca_file;
}

void TfrmUser::SetReadOnly(bool read_only) {
  // Line edits become read-only rather than disabled. The port and protection boxes have no
  // read-only mode, so they are disabled instead.
  for (QLineEdit* field : {static_cast<QLineEdit*>(name_), real_name_, number_, password_, confirmation_, smtp_,
                           pop3_, email_, email_password_}) {
    field->setReadOnly(read_only);
  }
  teachers_->setReadOnly(read_only);
  for (QWidget* box : std::initializer_list<QWidget*>{smtp_port_, smtp_security_, pop3_port_, pop3_security_}) box->setEnabled(!read_only);
}

TUserFields TfrmUser::Fields() const {
  TUserFields fields;
  fields.name = Trimmed(name_->text());
  fields.password = Trimmed(password_->text());
  // The password is changed for a new learner, and for an existing one only when either password
  // field has text. A blank password with a blank confirmation keeps the stored hash.
  fields.change_password = !existing_ || !password_->text().isEmpty() || !confirmation_->text().isEmpty();
  fields.real_name = Trimmed(real_name_->text());
  fields.learner_number = Trimmed(number_->text());
  fields.may_edit_dictionary = dictionary_->isChecked();
  fields.administrator = administrator_;
  fields.smtp_host = Trimmed(smtp_->text());
  fields.pop3_host = Trimmed(pop3_->text());
  fields.smtp_port = smtp_port_->value();
  fields.smtp_security = SecurityOf(smtp_security_);
  fields.pop3_port = pop3_port_->value();
  fields.pop3_security = SecurityOf(pop3_security_);
  fields.email_address = Trimmed(email_->text());
  fields.email_password = Trimmed(email_password_->text());
  fields.teacher_emails = Trimmed(teachers_->toPlainText());
  fields.mail_ca_file = mail_ca_file_;
  return fields;
}

void TfrmUser::SetMailTransport(TMailTransportFactory transport, std::function<void(TfrmMailProgress&)> shown) {
  transport_ = std::move(transport);
  progress_shown_ = std::move(shown);
}

void TfrmUser::ShowMailPage() { pages_->setCurrentIndex(1); }

void TfrmUser::TestConnection() {
  // When no transport factory was set through SetMailTransport, the test uses the curl transport.
  const TMailTransportFactory real = [] { return exercises::MakeCurlTransport(); };
  const std::string outcome =
      TMailWindows::TestConnection(exercises::MailAccountOf(Fields()), transport_ ? transport_ : real, this, progress_shown_);
  dialogs_.Message(this, QStringLiteral("测试连接"), QString::fromStdString(outcome), TMessageKind::kInformation);
}

void TfrmUser::Confirm() {
  // The validator sees the untrimmed name and passwords. With no validator set, the check passes.
  const std::string problem =
      validate_ ? validate_(name_->text().toStdString(), password_->text().toStdString(),
                            confirmation_->text().toStdString())
                : std::string();
  // store_ runs only when validation found no problem; whichever of the two returns a message
  // first is shown, and the dialog stays open.
  const std::string refused = !problem.empty() ? problem : store_ ? store_(Fields()) : std::string();
  if (!refused.empty()) {
    dialogs_.Message(this, QStringLiteral("提示"), QString::fromStdString(refused), TMessageKind::kWarning);
    return;
  }
  accept();
}

}  // namespace zidezo::app
