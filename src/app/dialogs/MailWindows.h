#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "data/DataRoot.h"
#include "exercises/mail/MailExchange.h"

namespace zidezo {
class IEngineDialogs;
class TAdoChannel;
class TUser;
}  // namespace zidezo

namespace zidezo::app {

class TfrmMailProgress;

// Makes the network under the mail exchange: the real servers in the program, a fake in tests.
using TMailTransportFactory = std::function<std::unique_ptr<exercises::IMailTransport>()>;

// What the mail windows need of the program around them.
struct TMailServices {
  DataPaths paths;                    // the attachment folder, the mail store and the key file
  TMailTransportFactory transport;    // the program: exercises::MakeCurlTransport
  IEngineDialogs* dialogs = nullptr;  // the messages
  // Runs a window modally and returns its result (tests answer instead); null: exec().
  std::function<int(QDialog& dialog)> run;
  // Opens the learner dialog on its mail page (after a message that settings are missing).
  std::function<void()> editLearner;
  // Told of each progress window as it opens (tests press its buttons).
  std::function<void(TfrmMailProgress& window)> progressShown;
};

// The learner's mail work with its windows: the answer sheet to the teachers, and papers and
// corrections from the mailbox. The network runs on a worker thread behind a progress window;
// the bank is only touched on the window's thread. The attachment folder is emptied after each.
class TMailWindows {
 public:
  TMailWindows(TUser& learner, TMailServices services);

  TMailServices& Services() { return services_; }

  // The test mode's "发送": the answer file of the sheet mailed to each of the learner's teachers
  // through the send window. Missing settings show kMissingSendSettingsMessage and open the
  // learner dialog; undelivered recipients are listed at the end.
  void SendAnswerSheet(TAdoChannel& bank, int sheet, QWidget* parent);

  // Any send job through the send window ("发送邮件"): the recipients, titles and body as the window
  // leaves them; undelivered recipients are listed at the end. The attachment folder is emptied
  // afterwards. Missing SMTP settings show their message and open the learner dialog.
  void SendJob(exercises::TSendJob job, QWidget* parent);

  // "接收试卷和批改信息": the range, the scan of the mailbox, the choice of mails, their retrieval
  // and import (import runs on the window's thread). Nothing when it stopped before anything was
  // received (missing settings, Cancel, a failed scan: each says so); else what was received.
  // accepted_kinds: the file kinds offered ("1,3" papers and corrections; "2" answer files for the teacher).
  std::optional<exercises::TReceiveReport> ReceivePapers(const exercises::TMailImport& import, QWidget* parent,
                                                         const std::string& accepted_kinds = "1,3");

  // The user dialog's "测试连接": tries both servers of the account; the text to show.
  static std::string TestConnection(const exercises::TMailAccount& account, const TMailTransportFactory& transport,
                                    QWidget* parent,
                                    const std::function<void(TfrmMailProgress& window)>& shown = {});

 private:
  int Run(QDialog& dialog) const;
  void Tell(const std::string& text) const;
  // The installation's mail-tag key; nothing (after saying why) when the key file is bad.
  std::optional<std::string> TagKey() const;
  void ClearAttachments() const;

  TUser& learner_;
  TMailServices services_;
};

}  // namespace zidezo::app
