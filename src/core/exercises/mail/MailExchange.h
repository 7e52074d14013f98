#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exercises/files/ImportFiles.h"
#include "exercises/mail/MailAccount.h"
#include "exercises/mail/MailTag.h"

namespace zidezo {
class TAdoChannel;
struct TUserFields;
}  // namespace zidezo

namespace zidezo::exercises {

class TMailStore;

inline constexpr const char* kSendWindowCaption = "发送邮件";
inline constexpr const char* kReceiveWindowCaption = "接收邮件";
inline constexpr const char* kConnectingText = "正在连接...";
inline constexpr const char* kEmptyTitleMessage = "邮件标题不能为空！";
inline constexpr const char* kUndeliveredMessage = "以下邮箱未能送达，请检查邮箱是否存在！";
inline constexpr const char* kNoAttachmentMessage = "邮件中没有找到可以接收的附件，未接收";
// Mails over this size (by the server's LIST) are never retrieved.
inline constexpr std::uint64_t kMaxMailBytes = 50ull * 1024 * 1024;

// Progress of a long mail operation: the text to show and the bar's step out of its total.
// Returns false when the user cancelled; the operation then stops at the next safe point, a
// transfer in progress included (it is asked again, with the same text, while a transfer runs).
using TMailProgress = std::function<bool(const std::string& text, int step, int total)>;

// One line of a send job.
struct TRecipient {
  std::string name = "None";  // display name, or "None"
  std::string address;
  std::string subject;  // the title; the dialog may change it
  std::vector<std::filesystem::path> attachments;
  // As the recipient list shows it: "name(address)", or the address alone for "None".
  std::string Shown() const;
};

struct TSendJob {
  std::string body;
  std::uint8_t parameter = 0;
  int kind = kAnswerMailKind;
  std::vector<TRecipient> recipients;
};

struct TSendReport {
  std::vector<std::string> failed;  // the failed recipients as shown, with the reason
  bool cancelled = false;
  std::string error;  // the connection's error when nothing could be sent
  // "" when all went, else kUndeliveredMessage with a line per failed recipient, or the error.
  std::string Message() const;
};

// The answer-sheet job of the test mode's "发送": checks the account and the teachers' list
// (kMissingSendSettingsMessage), writes the answer file into attachmentFolder under
// AnswerFileBaseName + ".ans", and makes one recipient per teacher address with that file.
// Nothing with the message to show when something is missing or the sheet cannot be written.
std::optional<TSendJob> AnswerSheetJob(TAdoChannel& bank, int learner, const TUserFields& fields, int sheetId,
                                       const std::filesystem::path& attachmentFolder, std::string& error);

// A job that mails the same files to each address under one title: papers (kPaperMailKind) to
// learners, or any files of a kind.
TSendJob FilesJob(int kind, const std::vector<std::string>& addresses, const std::string& title,
                  const std::vector<std::filesystem::path>& files, const std::string& body = "");

// Sends one mail to each chosen recipient (indices into job.recipients, in list order) with
// the tagged subject; a failure of one does not stop the others.
TSendReport SendMails(IMailTransport& transport, const TMailAccount& account, const TSendJob& job,
                      const std::vector<int>& chosen, std::string_view tagKey, const TMailProgress& progress);

enum class TReceiveRange { NotYetReceived, All, Period };

struct TReceiveRequest {
  TReceiveRange range = TReceiveRange::NotYetReceived;
  int firstDay = 0;  // day numbers of the program's clock, for Period
  int lastDay = 0;
  std::string acceptedKinds = "1,3";
};

// A mail the choice list offers.
struct TOfferedMail {
  int number = 0;
  std::string uid;
  std::string subject;  // the full received subject
  std::string title;    // without the tag
  std::string sender;
  std::string sentText;  // "YYYY-MM-DD_HH:NN:SS"
  double sentDate = 0;
  std::string sizeText;  // from the tag, "nK"
  std::uint64_t serverSize = 0;
  std::string body;  // its first text part, filled in by the scan when cheap, else on retrieval
  int kind = 0;
};

struct TScanResult {
  std::vector<TOfferedMail> offered;  // newest first
  std::vector<std::string> skipped;   // a line for each mail the server would not give
  int total = 0;                      // messages in the box
  bool cancelled = false;
  std::string error;
};

// Opens (creating it when missing) the mail store a receive reads and records. Without a store
// nothing was ever received here, so "not yet received" becomes every mail.
std::unique_ptr<TMailStore> OpenReceiveStore(const std::filesystem::path& file, TReceiveRequest& request,
                                             std::string& error);

// Reads the mailbox by headers only (UIDL, LIST, TOP n 0) and offers the tagged mails of the
// accepted kinds in the range; mails over kMaxMailBytes and those without a valid tag are left, a
// mail the server refuses is skipped with a line. The whole scan takes at most
// account.scanSeconds (then error says so).
TScanResult ScanMailbox(IMailTransport& transport, const TMailAccount& account, TMailStore* store,
                        const TReceiveRequest& request, std::string_view tagKey, const TMailProgress& progress);

// Imports the files of one received mail; the caller binds it to ImportFiles with its bank and
// context. sender is the mail's sender, so that an answer can be sent back.
using TMailImport = std::function<TImportReport(const std::vector<std::filesystem::path>& files, const std::string& sender)>;

struct TReceiveReport {
  std::vector<std::filesystem::path> saved;
  TImportReport import;
  bool cancelled = false;
  std::string error;
};

// Retrieves the chosen mails, saves their attachments (cleaned names, kind's extension, never
// overwriting; a repeated name gets "(1)", "(2)" ...) into attachmentFolder and imports them; a
// mail is recorded as received, and (when everyChosen, "接收所有邮件") the last receive date
// moves, only after its files imported. A mail that yields no file is a failure of its own.
TReceiveReport ReceiveMails(IMailTransport& transport, const TMailAccount& account, TMailStore& store,
                            const std::vector<TOfferedMail>& chosen, bool everyChosen,
                            const std::filesystem::path& attachmentFolder, const TMailImport& import,
                            const TMailProgress& progress);

}  // namespace zidezo::exercises
