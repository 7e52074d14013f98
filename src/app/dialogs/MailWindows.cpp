/*
 * Drives the learner's mail exchanges from the settings checks, through the dialogs and the
 * network work, to the closing message. Each operation checks the account settings and loads the
 * mail-tag key first. It then lets the user confirm a dialog through Run, hands the network part
 * to RunMailWork, and reports through Tell. Transports are created inside the worker lambdas, so
 * they are made and used on the worker thread. The send paths empty the attachment folder on every
 * exit, and receiving empties it after retrieval.
 */
#include "dialogs/MailWindows.h"

#include <system_error>

#include "base/Clock.h"
#include "base/Text.h"
#include "crypto/CipherKeys.h"
#include "dialogs/MailProgress.h"
#include "dialogs/ReceiveMailDialogs.h"
#include "dialogs/SendMailDialog.h"
#include "exercises/mail/MailStore.h"
#include "learners/User.h"
#include "reciting/engine/EngineServices.h"

namespace zidezo::app {

using namespace zidezo::exercises;

TMailWindows::TMailWindows(TUser& learner, TMailServices services) : learner_(learner), services_(std::move(services)) {}

// Without a run service the dialog is executed modally; tests supply the answer instead.
int TMailWindows::Run(QDialog& dialog) const { return services_.run ? services_.run(dialog) : dialog.exec(); }

void TMailWindows::Tell(const std::string& text) const {
  // Empty text shows nothing; for example, a receive report without an error ends silently.
  if (services_.dialogs != nullptr && !text.empty()) services_.dialogs->Message(text, kMailMessageCaption);
}

std::optional<std::string> TMailWindows::TagKey() const {
  try {
    // The key file is read on each call. Any exception, such as a missing or unreadable file, is
    // shown and turned into nullopt, so callers stop.
    return TCipherKeys::Load(services_.paths.Setting() / kKeyFileName).mailTag;
  } catch (const std::exception& failure) {
    Tell(failure.what());
    return std::nullopt;
  }
}

void TMailWindows::ClearAttachments() const {
  std::error_code ignored;  // a file still open elsewhere stays until the next time
  std::filesystem::remove_all(services_.paths.Attachment(), ignored);
}

void TMailWindows::SendAnswerSheet(TAdoChannel& bank, int sheet, QWidget* parent) {
  std::string error;
  // The job is built into the attachment folder, so on failure that folder is emptied as well.
  const auto job = AnswerSheetJob(bank, learner_.Number(), learner_.Fields(), sheet, services_.paths.Attachment(), error);
  if (!job) {
    ClearAttachments();
    Tell(error);
    // Only the missing-settings error opens the learner dialog; other errors are only shown.
    if (error == kMissingSendSettingsMessage && services_.editLearner) services_.editLearner();
    return;
  }
  SendJob(std::move(*job), parent);
}

void TMailWindows::SendJob(TSendJob job, QWidget* parent) {
  const TMailAccount account = MailAccountOf(learner_.Fields());
  // Settings are checked before the key, so a learner without SMTP settings sees that message
  // rather than a key error.
  if (const std::string missing = CheckSmtpSettings(account); !missing.empty()) {
    ClearAttachments();
    Tell(missing);
    if (services_.editLearner) services_.editLearner();
    return;
  }
  const auto key = TagKey();
  if (!key) {
    ClearAttachments();
    return;
  }
  // The window holds the job, and after "确定" its Job() and Chosen() carry the user's edits, which
  // are what gets sent.
  TfrmSendMail window(std::move(job), *services_.dialogs, parent);
  if (Run(window) != QDialog::Accepted) {
    ClearAttachments();
    return;
  }
  TSendReport report;
  // The lambda captures window, account, key and report by reference; they outlive the worker
  // because RunMailWork waits for the thread.
  const std::string failure = RunMailWork(
      parent, QString::fromUtf8(kSendWindowCaption),
      [&](TMailWork& work) {
        const auto transport = services_.transport();
        report = SendMails(*transport, account, window.Job(), window.Chosen(), *key, work.Progress());
      },
      services_.progressShown);
  ClearAttachments();
  // A thrown failure is shown in place of the report's message.
  Tell(failure.empty() ? report.Message() : failure);
}

std::optional<TReceiveReport> TMailWindows::ReceivePapers(const TMailImport& import, QWidget* parent,
                                                          const std::string& accepted_kinds) {
  const TMailAccount account = MailAccountOf(learner_.Fields());
  if (const std::string missing = CheckPop3Settings(account); !missing.empty()) {
    Tell(missing);
    if (services_.editLearner) services_.editLearner();
    return std::nullopt;
  }
  const auto key = TagKey();
  if (!key) return std::nullopt;
  TfrmReceiveRange range(DayOf(Now()), parent);
  if (Run(range) != QDialog::Accepted) return std::nullopt;
  TReceiveRequest request = range.Request();
  // accepted_kinds replaces whatever kinds the range dialog put into the request.
  request.acceptedKinds = accepted_kinds;

  std::string error;
  const auto store = OpenReceiveStore(services_.paths.MailDatabase(), request, error);
  if (!store) {
    Tell(error);
    return std::nullopt;
  }

  TScanResult scan;
  std::string failure = RunMailWork(
      parent, QString::fromUtf8(kReceiveWindowCaption),
      [&](TMailWork& work) {
        const auto transport = services_.transport();
        scan = ScanMailbox(*transport, account, store.get(), request, *key, work.Progress());
      },
      services_.progressShown);
  // A thrown failure is reported before a scan error. A cancelled scan ends without a message.
  if (!failure.empty() || !scan.error.empty()) {
    Tell(failure.empty() ? scan.error : failure);
    return std::nullopt;
  }
  if (scan.cancelled) return std::nullopt;
  // Mails the server would not give are named; the others are offered all the same.
  if (!scan.skipped.empty()) Tell(Join(scan.skipped, "\n"));

  // The offered mails are moved into the choice window; scan is not used afterwards.
  TfrmReceiveChoice choice(std::move(scan.offered), parent);
  if (Run(choice) != QDialog::Accepted) return std::nullopt;

  TReceiveReport report;
  failure = RunMailWork(
      parent, QString::fromUtf8(kReceiveWindowCaption),
      [&](TMailWork& work) {
        const auto transport = services_.transport();
        // Wraps import so that it runs on the window's thread and blocks the worker until it
        // returns, keeping bank access on that thread.
        const TMailImport on_window = [&](const std::vector<std::filesystem::path>& files, const std::string& sender) {
          TImportReport imported;
          work.OnWindowThread([&] { imported = import(files, sender); });
          return imported;
        };
        report = ReceiveMails(*transport, account, *store, choice.Chosen(), choice.EveryChosen(),
                              services_.paths.Attachment(), on_window, work.Progress());
      },
      services_.progressShown);
  ClearAttachments();
  // A thrown failure overwrites the report's error, but the report is still returned with whatever
  // it holds.
  if (!failure.empty()) report.error = failure;
  Tell(report.error);
  return report;
}

std::string TMailWindows::TestConnection(const TMailAccount& account, const TMailTransportFactory& transport,
                                         QWidget* parent, const std::function<void(TfrmMailProgress& window)>& shown) {
  // What is missing or unsafe is said without connecting.
  const auto refusal = [](std::string missing, const TMailServer& server) {
    // Only complete settings are checked for security. A missing host yields the missing-settings
    // text, while complete but unsafe settings yield CheckMailSecurity's text.
    return missing.empty() ? CheckMailSecurity(server) : missing;
  };
  const std::string smtp_missing = refusal(CheckSmtpSettings(account), account.smtp);
  const std::string pop3_missing = refusal(CheckPop3Settings(account), account.pop3);
  std::optional<std::string> smtp, pop3;  // nothing: not tried
  const std::string failure = RunMailWork(
      parent, QStringLiteral("测试连接"),
      [&](TMailWork& work) {
        const auto network = transport();
        // Short-circuiting skips the progress call when settings were refused. Progress returns
        // false after a cancel, so POP3 is not tried once SMTP was cancelled, and an untried
        // server stays nullopt.
        if (smtp_missing.empty() && work.Progress()("正在连接SMTP服务器...", 0, 2)) smtp = network->TestSmtp(account);
        if (pop3_missing.empty() && work.Progress()("正在连接POP3服务器...", 1, 2)) pop3 = network->TestPop3(account);
      },
      shown);
  if (!failure.empty()) return failure;
  const auto line = [](const char* server, const std::string& missing, const std::optional<std::string>& result) {
    // Example: a refusal gives "没有测试，" plus its reason, nullopt gives "已取消", an empty result gives
    // "连接成功", and any other result is the error text itself.
    const std::string outcome = !missing.empty() ? "没有测试，" + missing
                                : !result        ? std::string("已取消")
                                : result->empty() ? std::string("连接成功")
                                                  : *result;
    return std::string(server) + "：" + outcome;
  };
  return line("SMTP", smtp_missing, smtp) + "\n" + line("POP3", pop3_missing, pop3);
}

}  // namespace zidezo::app
