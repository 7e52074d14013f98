/*
 * Sends tagged exercise mails over SMTP, and over a mailbox session scans for tagged mails and
 * receives them, saving and importing their attachments. SendMails walks the chosen recipients in
 * list order. For each one it builds a message with BuildMailMessage, puts a fresh tag in the
 * subject and hands the message to the transport. Receiving takes two calls: ScanMailbox reads
 * only headers and returns the offered mails, then ReceiveMails takes the user's choice from that
 * list. ReceiveMails finds each mail again, retrieves it, saves and imports its files, and records
 * it in the TMailStore so that a later not-yet-received scan skips it. Progress and cancel go
 * through a TMailProgress callback whose bar advances kStepsPerMail per mail, and during mailbox
 * sessions TSessionWatch lets a running transfer stop on cancel or on the scan deadline.
 */
#include "exercises/mail/MailExchange.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <stdexcept>
#include <system_error>

#include "base/Clock.h"
#include "base/Text.h"
#include "exercises/files/AnswerFile.h"
#include "exercises/files/CorrectionFile.h"
#include "exercises/files/FileNames.h"
#include "exercises/files/PaperFile.h"
#include "exercises/mail/MailMessage.h"
#include "exercises/mail/MailOptions.h"
#include "exercises/mail/MailStore.h"
#include "exercises/mail/MailTag.h"
#include "learners/User.h"

namespace zidezo::exercises {
namespace {

// Each mail takes this many bar steps: with 3 mails the bar's total is 30 and the second mail
// starts at step 10.
constexpr int kStepsPerMail = 10;
// Offered mails up to this size are read whole during the scan, so the choice list shows their text.
constexpr std::uint64_t kBodyPreviewBytes = 64 * 1024;

// A missing callback never cancels; otherwise the callback's answer is passed on, and false means
// the user cancelled.
bool Report(const TMailProgress& progress, const std::string& text, int step, int total) {
  return !progress || progress(text, step, total);
}

// Sums the files' sizes in bytes. On the first file whose size cannot be read it sets error naming
// that file and returns 0, so the caller sees an error rather than a partial sum.
std::uint64_t TotalSize(const std::vector<std::filesystem::path>& files, std::string& error) {
  std::uint64_t total = 0;
  for (const std::filesystem::path& file : files) {
    std::error_code failure;
    const auto size = std::filesystem::file_size(file, failure);
    if (failure) {
      error = "无法读取附件：" + file.string();
      return 0;
    }
    total += size;
  }
  return total;
}

// Maps a mail kind to the extension its saved attachments get; any kind other than paper, answer
// and correction is saved as .zip.
std::string KindExtension(int kind) {
  switch (kind) {
    case kPaperMailKind:
      return kPaperFileExtension;
    case kAnswerMailKind:
      return kAnswerFileExtension;
    case kCorrectionMailKind:
      return kCorrectionFileExtension;
    default:
      return ".zip";
  }
}

// Only a Period range filters by date, and there a mail with no Date header is left out. Day
// numbers carry the time of day as a fraction: with firstDay 100 and lastDay 102, the dates 100.0,
// 102.9 and 103.0 are in range, while 99.9 and 103.1 are not.
bool InRange(const TReceiveRequest& request, const std::optional<double>& date) {
  if (request.range != TReceiveRange::Period) return true;
  // From the first day's start to the start of the day after the last, both ends included.
  return date && *date >= request.firstDay && *date <= request.lastDay + 1.0;
}

// Only an All scan shows the total in its text; the other ranges show the running count alone.
std::string ScanText(const TReceiveRequest& request, int count, int total) {
  if (request.range == TReceiveRange::All) {
    return FormatMessage("正在接收第%d封邮件(共%d封)...", {std::to_string(count), std::to_string(total)});
  }
  return FormatMessage("正在接收第%d封邮件...", {std::to_string(count)});
}

// The reason the transfer watch gives when the user has cancelled.
constexpr const char* kCancelledReason = "已取消";

// Watches the transfers of one mailbox session: the user's cancel through the progress callback
// (asked with the text last shown) and, when given, a deadline for the whole session.
class TSessionWatch {
 public:
  // A seconds value of zero or less sets no deadline (the latest time point), as ReceiveMails uses
  // it. progress is held by reference, so the callback must outlive the watch.
  TSessionWatch(const TMailProgress& progress, int seconds, std::string deadlineReason)
      : progress_(progress),
        deadline_(seconds > 0 ? std::chrono::steady_clock::now() + std::chrono::seconds(seconds)
                              : std::chrono::steady_clock::time_point::max()),
        deadlineReason_(std::move(deadlineReason)) {}

  // Shows a step; false when the user cancelled.
  bool Report(const std::string& text, int step, int total) {
    // The text, step and total are kept so that the transfer watch can ask the callback again with
    // what is on screen.
    text_ = text;
    step_ = step;
    total_ = total;
    // Once cancelled, the watch stays cancelled and the callback is not asked again.
    cancelled_ = cancelled_ || (progress_ && !progress_(text, step, total));
    return !cancelled_;
  }
  bool Cancelled() const { return cancelled_; }
  bool PastDeadline() const { return std::chrono::steady_clock::now() > deadline_; }
  const std::string& DeadlineReason() const { return deadlineReason_; }

  // The returned callback holds this object's address, so it must not run after the watch is gone;
  // both callers destroy the mailbox holding it inside their try block, before the watch. It
  // returns an empty string to let the transfer go on, else the reason to stop, with cancel
  // checked before the deadline.
  TTransferWatch Watch() {
    return [this]() -> std::string {
      if (!Report(text_, step_, total_)) return kCancelledReason;
      if (PastDeadline()) return deadlineReason_;
      return {};
    };
  }

 private:
  const TMailProgress& progress_;
  std::chrono::steady_clock::time_point deadline_;
  std::string deadlineReason_;
  std::string text_;
  int step_ = 0;
  int total_ = 0;
  bool cancelled_ = false;
};

// Saves a mail's attachments under cleaned names with the kind's extension, never replacing a file.
bool SaveAttachments(const TReceivedMail& mail, int kind, TFreeFileNames& names,
                     std::vector<std::filesystem::path>& saved, std::string& error) {
  std::error_code failure;
  std::filesystem::create_directories(names.Folder(), failure);
  for (const TMailAttachment& attachment : mail.attachments) {
    // Only the cleaned name's stem is kept, so the sender's extension is replaced by the offered
    // kind's, and an attachment without a usable stem is named 未命名.
    const std::string stem = std::filesystem::path(CleanFileName(attachment.name)).stem().string();
    const auto path = names.Create((stem.empty() ? std::string("未命名") : stem) + KindExtension(kind), error);
    // The first attachment that cannot be named or written ends the loop; files saved before it
    // stay in saved and on disk.
    if (!path) return false;
    if (!WriteFileWhole(*path, attachment.bytes, error)) return false;
    saved.push_back(*path);
  }
  return true;
}

}  // namespace

// A name that is empty or the literal "None" shows the address alone; any other name N with
// address A shows as N(A).
std::string TRecipient::Shown() const { return name == "None" || name.empty() ? address : name + "(" + address + ")"; }

// The connection error wins over per-recipient failures; with neither, the empty string means
// everything went.
std::string TSendReport::Message() const {
  if (!error.empty()) return error;
  if (failed.empty()) return {};
  std::string message = kUndeliveredMessage;
  for (const std::string& line : failed) message += "\n" + line;
  return message;
}

std::optional<TSendJob> AnswerSheetJob(TAdoChannel& bank, int learner, const TUserFields& fields, int sheetId,
                                       const std::filesystem::path& attachmentFolder, std::string& error) {
  std::vector<std::string> teachers;
  // CR is turned into LF so that lists with CRLF, CR or LF line ends all split; the empty lines
  // this leaves are dropped below.
  for (const std::string& line : Split(ReplaceAll(fields.teacher_emails, "\r", "\n"), '\n')) {
    const std::string address = Trim(HeaderSafeText(line));
    if (!address.empty()) teachers.push_back(address);
  }
  // The job is refused when the SMTP settings draw any complaint or when no teacher address
  // remains.
  if (!CheckSmtpSettings(MailAccountOf(fields)).empty() || teachers.empty()) {
    error = kMissingSendSettingsMessage;
    return std::nullopt;
  }
  const auto document = ReadAnswerSheet(bank, learner, fields, sheetId, error);
  if (!document) return std::nullopt;
  const std::string baseName = AnswerFileBaseName(document->paperTitle, document->studentName);
  std::error_code failure;
  std::filesystem::create_directories(attachmentFolder, failure);
  const std::filesystem::path file = attachmentFolder / (baseName + kAnswerFileExtension);
  // When creating the folder failed, the write is not tried and the folder message is set if error
  // is still empty; a failed write keeps its own message.
  if (failure || !WriteFileWhole(file, WriteAnswerFile(*document), error)) {
    if (error.empty()) error = "无法创建附件目录：" + attachmentFolder.string();
    return std::nullopt;
  }
  TSendJob job;
  job.kind = kAnswerMailKind;
  // Every teacher gets the same file, with the base name as subject; the body stays empty.
  for (const std::string& address : teachers) job.recipients.push_back({"None", address, baseName, {file}});
  return job;
}

TSendJob FilesJob(int kind, const std::vector<std::string>& addresses, const std::string& title,
                  const std::vector<std::filesystem::path>& files, const std::string& body) {
  TSendJob job;
  job.kind = kind;
  job.body = body;
  for (const std::string& address : addresses) job.recipients.push_back({"None", address, title, files});
  return job;
}

TSendReport SendMails(IMailTransport& transport, const TMailAccount& account, const TSendJob& job,
                      const std::vector<int>& chosen, std::string_view tagKey, const TMailProgress& progress) {
  TSendReport report;
  // Out-of-range indices are dropped and the rest are sorted and deduplicated, so each recipient
  // gets at most one mail, in list order: chosen {3, 1, 3, 9} with four recipients sends to 1 then
  // 3, with a total of 20 steps.
  std::vector<int> order;
  for (const int index : chosen) {
    if (index >= 0 && index < static_cast<int>(job.recipients.size())) order.push_back(index);
  }
  std::sort(order.begin(), order.end());
  order.erase(std::unique(order.begin(), order.end()), order.end());
  const int total = kStepsPerMail * static_cast<int>(order.size());
  // The first report comes before any check, so the user can cancel before a settings error shows.
  if (!Report(progress, kConnectingText, 0, total)) {
    report.cancelled = true;
    return report;
  }
  // The first non-empty complaint, settings before security, ends the whole send with nothing
  // sent.
  for (const std::string& refusal : {CheckSmtpSettings(account), CheckMailSecurity(account.smtp)}) {
    if (!refusal.empty()) {
      report.error = refusal;
      return report;
    }
  }
  const std::string from = Trim(HeaderSafeText(account.address));
  int step = 0;
  for (const int index : order) {
    const TRecipient& recipient = job.recipients[static_cast<std::size_t>(index)];
    const std::string shown = HeaderSafeText(recipient.Shown());
    // A cancel stops before this recipient; mails already handed over stay sent, and
    // report.cancelled is set.
    if (!Report(progress, "正在发送给" + shown + "...", step, total)) {
      report.cancelled = true;
      break;
    }
    step += kStepsPerMail;
    const std::string address = Trim(HeaderSafeText(recipient.address));
    const std::string title = Trim(HeaderSafeText(recipient.subject));
    std::string reason;
    // Title and address are checked before any file is read or mail is built, and the reason
    // becomes this recipient's failure line.
    if (title.empty()) {
      reason = kEmptyTitleMessage;
    } else if (!PlausibleMailAddress(address)) {
      reason = "邮箱地址无效";
    } else {
      TMailTag tag;
      tag.parameter = job.parameter;
      tag.kind = job.kind;
      // An unreadable attachment fills reason here, which skips the build and the send; otherwise
      // the tag carries the attachments' summed byte count.
      tag.size = static_cast<std::uint32_t>(TotalSize(recipient.attachments, reason));
      // Each mail gets its own random tag value, even within one job.
      tag.random = MailTagRandom();
      if (reason.empty()) {
        const auto message =
            BuildMailMessage(from, address, TaggedSubject(title, tag, tagKey), job.body, recipient.attachments, reason);
        if (message) {
          // A transport failure only fails this recipient; the loop goes on to the next.
          try {
            transport.Send(account, address, *message);
          } catch (const std::exception& failure) {
            reason = failure.what();
          }
        }
      }
    }
    if (!reason.empty()) report.failed.push_back(shown + "：" + reason);
  }
  // The answer to the final full-bar report is ignored, since nothing is left to cancel.
  if (!report.cancelled) Report(progress, {}, total, total);
  return report;
}

std::unique_ptr<TMailStore> OpenReceiveStore(const std::filesystem::path& file, TReceiveRequest& request,
                                             std::string& error) {
  // The request is changed in place, so the caller sees the switch to All.
  if (request.range == TReceiveRange::NotYetReceived && !TMailStore::Exists(file)) request.range = TReceiveRange::All;
  return TMailStore::Open(file, true, error);
}

TScanResult ScanMailbox(IMailTransport& transport, const TMailAccount& account, TMailStore* store,
                        const TReceiveRequest& request, std::string_view tagKey, const TMailProgress& progress) {
  TScanResult result;
  // The session deadline is account.scanSeconds and the message names that number; zero or less
  // sets no deadline.
  TSessionWatch session(progress, account.scanSeconds,
                        "读取邮箱超过 " + std::to_string(account.scanSeconds) + " 秒仍未完成，已停止");
  // The total is 0 here because the mail count is only known after LIST.
  if (!session.Report(kConnectingText, 0, 0)) {
    result.cancelled = true;
    return result;
  }
  result.error = CheckMailSecurity(account.pop3);
  if (!result.error.empty()) return result;
  try {
    // Everything from here on may throw. The catch below turns the exception into result.error
    // unless the user cancelled, so a transfer stopped by cancel is not shown as an error.
    const std::unique_ptr<IMailbox> mailbox = transport.OpenMailbox(account);
    mailbox->Watch(session.Watch());
    std::vector<TMailboxEntry> entries = mailbox->List();
    // Highest message number first, which the result presents as newest first.
    std::sort(entries.begin(), entries.end(),
              [](const TMailboxEntry& a, const TMailboxEntry& b) { return a.number > b.number; });
    result.total = static_cast<int>(entries.size());
    const int total = kStepsPerMail * result.total;
    // The answer is not checked here, but the watch keeps a cancel, so the loop's first report
    // then stops at once.
    session.Report(FormatMessage("邮件总数：%d", {std::to_string(result.total)}), 0, total);
    int count = 0;
    for (const TMailboxEntry& entry : entries) {
      ++count;
      // Mail count 1 starts at step 0: with 5 mails the total is 50 and mail 3 reports step 20.
      if (!session.Report(ScanText(request, count, result.total), kStepsPerMail * (count - 1), total)) break;
      // The deadline is also checked between mails, not only during transfers; mails offered so
      // far are kept along with the error.
      if (session.PastDeadline()) {
        result.error = session.DeadlineReason();
        break;
      }
      // The server's size, not the sender's tag, decides what is too large to fetch.
      if (entry.size > kMaxMailBytes) continue;
      TMailHeaders headers;
      try {
        // Only the headers are fetched here. A refusal skips this one mail, while any other
        // exception ends the scan through the outer catch.
        headers = ParseMailHeaders(mailbox->Top(entry.number));
      } catch (const TMailRefusal& refusal) {
        // Deleted meanwhile, or one the server cannot give: the others are still there.
        result.skipped.push_back(FormatMessage("第%d封邮件无法读取，已跳过：", {std::to_string(entry.number)}) +
                                 refusal.what());
        continue;
      }
      const auto reading = ReadMailTag(headers.subject, request.acceptedKinds, tagKey);
      // Mails without a valid tag of an accepted kind, and those dated outside a Period, are left
      // without any line.
      if (!reading || !InRange(request, headers.date)) continue;
      // The store lookup needs a store: with a null store, a NotYetReceived scan offers every
      // tagged mail.
      if (request.range == TReceiveRange::NotYetReceived && store != nullptr &&
          store->WasReceived(account.pop3.host, account.userName, entry.uid, headers.subject)) {
        continue;
      }
      TOfferedMail offered;
      offered.number = entry.number;
      offered.uid = entry.uid;
      offered.subject = headers.subject;
      offered.title = reading->title;
      offered.sender = headers.sender;
      offered.sentDate = headers.date.value_or(0);
      // A mail without a Date header gets sentDate 0 and an empty sentText.
      offered.sentText = headers.date ? FormatDayNumber(*headers.date, "YYYY-MM-DD_HH:NN:SS") : std::string();
      offered.sizeText = SizeText(reading->sizeKb);
      offered.serverSize = entry.size;
      offered.kind = reading->tag.kind;
      // Only small mails are fetched whole for the preview: a 40 KiB mail gets its body, while a
      // 100 KiB one is offered with an empty body.
      if (entry.size <= kBodyPreviewBytes) {
        try {
          offered.body = ParseMailMessage(mailbox->Retrieve(entry.number)).body;
        } catch (const TMailRefusal&) {
          // The body is only a preview; the mail is still offered.
        }
      }
      result.offered.push_back(std::move(offered));
    }
    // The full-bar report comes only after a scan that finished in time without cancel.
    if (!session.Cancelled() && result.error.empty()) session.Report({}, total, total);
  } catch (const std::exception& failure) {
    if (!session.Cancelled()) result.error = failure.what();
  }
  result.cancelled = session.Cancelled();
  return result;
}

TReceiveReport ReceiveMails(IMailTransport& transport, const TMailAccount& account, TMailStore& store,
                            const std::vector<TOfferedMail>& chosen, bool everyChosen,
                            const std::filesystem::path& attachmentFolder, const TMailImport& import,
                            const TMailProgress& progress) {
  TReceiveReport report;
  report.error = CheckMailSecurity(account.pop3);
  if (!report.error.empty()) return report;
  const std::string& host = account.pop3.host;
  // Starts from the stored last receive date, so the date written at the end is never below it.
  double newest = store.LastReceiveDate(host, account.userName);
  const int total = kStepsPerMail * static_cast<int>(chosen.size());
  // Each message has its own bound in the transport; the user may cancel any transfer.
  TSessionWatch session(progress, 0, {});
  // A cancel before connecting returns before the store is touched, so everyChosen then has no
  // effect.
  if (!session.Report(kConnectingText, 0, total)) {
    report.cancelled = true;
    return report;
  }
  // One run keeps the next free number of each name, so many attachments of one name cost one
  // attempt each.
  TFreeFileNames names(attachmentFolder);
  try {
    const std::unique_ptr<IMailbox> mailbox = transport.OpenMailbox(account);
    mailbox->Watch(session.Watch());
    // Numbers may have moved since the scan (mails deleted meanwhile); the UIDL finds the mail.
    std::map<std::string, TMailboxEntry> byUid;
    std::map<int, TMailboxEntry> byNumber;
    // A mail without a UID can only be found by its number.
    for (const TMailboxEntry& entry : mailbox->List()) {
      if (!entry.uid.empty()) byUid[entry.uid] = entry;
      byNumber[entry.number] = entry;
    }
    int count = 0;
    for (const TOfferedMail& offered : chosen) {
      ++count;
      if (!session.Report(FormatMessage("正在接收第%d封邮件...", {std::to_string(count)}), kStepsPerMail * (count - 1),
                          total)) {
        break;
      }
      const TMailboxEntry* entry = nullptr;
      // A chosen mail with a UID is matched only by UID, so a number that now belongs to another
      // mail is not taken; only a mail without a UID falls back to its scan number.
      if (const auto found = byUid.find(offered.uid); !offered.uid.empty() && found != byUid.end()) {
        entry = &found->second;
      } else if (const auto numbered = byNumber.find(offered.number);
                 offered.uid.empty() && numbered != byNumber.end()) {
        entry = &numbered->second;
      }
      if (entry == nullptr) {
        report.import.lines.push_back(offered.title + "：邮件已不在邮箱中");
        ++report.import.failed;
        continue;
      }
      // The size check uses the current LIST size, not the serverSize seen by the scan.
      if (entry->size > kMaxMailBytes) {
        report.import.lines.push_back(offered.title + "：邮件超过50MB，未接收");
        ++report.import.failed;
        continue;
      }
      // A retrieval that throws ends the whole receive through the outer catch; mails handled
      // before it stay saved and recorded.
      const TReceivedMail mail = ParseMailMessage(mailbox->Retrieve(entry->number));
      std::vector<std::filesystem::path> files;
      std::string error;
      if (!SaveAttachments(mail, offered.kind, names, files, error)) {
        report.import.lines.push_back(offered.title + "：" + error);
        ++report.import.failed;
        continue;
      }
      // A tagged mail without a file (none attached, or none the parser could reach) brought
      // nothing: it is reported and stays unrecorded, so that it is offered again.
      if (files.empty()) {
        report.import.lines.push_back(offered.title + "：" + kNoAttachmentMessage);
        ++report.import.failed;
        continue;
      }
      report.saved.insert(report.saved.end(), files.begin(), files.end());
      // Without an import callback the files are only saved, and with no failures reported the
      // mail is recorded.
      TImportReport imported = import ? import(files, offered.sender) : TImportReport{};
      report.import.lines.insert(report.import.lines.end(), imported.lines.begin(), imported.lines.end());
      // Across the run, the last non-zero lastPaper is kept.
      if (imported.lastPaper != 0) report.import.lastPaper = imported.lastPaper;
      report.import.failed += imported.failed;
      // A mail whose files did not all import stays unrecorded, so the next receive offers it again.
      if (imported.failed > 0) continue;
      // Header values from the full mail win; the scan's values fill in where they are missing.
      const std::string subject = mail.headers.subject.empty() ? offered.subject : mail.headers.subject;
      const double date = mail.headers.date.value_or(offered.sentDate);
      store.RecordReceived(host, account.userName, entry->uid, subject, mail.headers.sender, date);
      // newest moves only for recorded mails, so the date of a mail that failed never advances the
      // last receive date.
      newest = std::max(newest, date);
    }
    if (!session.Cancelled()) session.Report({}, total, total);
  } catch (const std::exception& failure) {
    if (!session.Cancelled()) report.error = failure.what();
  }
  report.cancelled = session.Cancelled();
  // This also runs after a cancel or an error, storing the newest date among the mails recorded so
  // far, which is never below the stored one.
  if (everyChosen) store.SetLastReceiveDate(host, account.userName, newest);
  return report;
}

}  // namespace zidezo::exercises
