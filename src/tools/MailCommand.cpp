// zidezo-admin mail: a learner's or a teacher's mail account, sending files and receiving them.
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <iterator>
#include <string>
#include <system_error>

#include "AdminCommand.h"
#include "ExerciseContext.h"
#include "base/Clock.h"
#include "base/Files.h"
#include "base/Text.h"
#include "exercises/files/ImportFiles.h"
#include "exercises/mail/MailExchange.h"
#include "exercises/mail/MailOptions.h"
#include "exercises/mail/MailStore.h"
#include "learners/DataCenter.h"

namespace zidezo::admin {
namespace {

using namespace zidezo::exercises;

// A folder of this run under the attachment folder, removed with the object whatever happens.
class TRunFolder {
 public:
  // The folder is named after the purpose and the process id, for example "send-4321", so
  // concurrent runs do not share it. The constructor does not create the folder itself.
  TRunFolder(const DataPaths& paths, const std::string& purpose)
      : path_(paths.Attachment() / (purpose + "-" + std::to_string(::getpid()))) {}
  // Removes the folder and everything in it on every return path of the owning function. Errors
  // are ignored so the destructor never throws.
  ~TRunFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The stored account, with --ca-file overriding the certificate file for this run only; nothing is
// saved here.
TMailAccount AccountOf(const Arguments& arguments, const TUser& learner) {
  TMailAccount account = MailAccountOf(learner.Fields());
  if (!arguments.Option("ca-file").empty()) account.caFile = arguments.Option("ca-file");
  return account;
}

// Shows host, port and security name, for example "host:465（tls）", or a not-set marker when no
// host is stored.
std::string ServerText(const TMailServer& server) {
  if (server.host.empty()) return "（未设置）";
  return server.host + ":" + std::to_string(server.port) + "（" + MailSecurityName(server.security) + "）";
}

// Mail progress as lines on the terminal, each text once (a transfer asks again and again while
// it runs); a command is never cancelled.
bool PrintProgress(const std::string& text, int, int) {
  // The last text is static and shared by every transfer in the process. An empty text resets it,
  // so the same text printed again after an empty one shows once more.
  static std::string last;
  if (!text.empty() && text != last) std::cout << text << "\n";
  last = text;
  return true;
}

// The password from a file ("-" for standard input), without its line end. A password is short:
// a device, a pipe, a folder or a long file is refused, and so is an empty one, which would wipe
// the stored password.
bool ReadPassword(const std::string& file, std::string& password) {
  // Both readers are capped at kPasswordFileBytes. Any exception they throw, such as a refused or
  // oversized source, becomes a message and false.
  std::string read;
  try {
    read = file == "-" ? ReadWholeStream(std::cin, kPasswordFileBytes, "标准输入的密码")
                       : ReadWholeFile(file, kPasswordFileBytes);
  } catch (const std::exception& failure) {
    std::cerr << "--password-file：" << failure.what() << "\n";
    return false;
  }
  while (!read.empty() && (read.back() == '\n' || read.back() == '\r')) read.pop_back();
  if (read.empty()) {
    std::cerr << "--password-file：密码是空的：" << file << "\n";
    return false;
  }
  password = read;
  return true;
}

// Applies --NAME-security, then --NAME as HOST[:PORT]; an option that is not given leaves its
// field unchanged. If the host fails after the security was parsed, the security field is already
// changed, but the caller returns without saving.
bool ApplyServer(const Arguments& arguments, const std::string& name, std::string& host, int& port,
                 TMailSecurity& security) {
  std::string error;
  if (const std::string text = arguments.Option(name + "-security"); !text.empty()) {
    const auto parsed = ParseMailSecurity(text);
    if (!parsed) {
      std::cerr << "--" << name << "-security 应为 tls、starttls 或 plain：" << text << "\n";
      return false;
    }
    security = *parsed;
  }
  if (const std::string text = arguments.Option(name); !text.empty()) {
    const auto parsed = ParseHostPort(text, error);
    if (!parsed) {
      std::cerr << "--" << name << "：" << error << "\n";
      return false;
    }
    host = parsed->host;
    port = parsed->port;
  }
  return true;
}

constexpr const char* kAccountUsage =
    "mail account USER [--smtp HOST[:PORT]] [--smtp-security tls|starttls|plain] [--pop3 HOST[:PORT]] "
    "[--pop3-security tls|starttls|plain] [--address A] [--password-file F|-] [--teachers A,B] [--ca-file F] [--test] "
    "[--home DIR]";

// Settings are collected into a copy of the fields and saved only after every option has been
// validated, so a bad option leaves the stored account untouched.
int Account(const Arguments& arguments) {
  if (arguments.positional.size() != 1) return Usage(kAccountUsage);
  TExerciseContext context;
  if (!OpenContext(arguments, context)) return 1;
  TUserFields fields = context.learner->Fields();
  bool changed = false;
  // The mere presence of a setting option marks a change, even if the value equals the stored one.
  // --test and --home never trigger a save.
  for (const char* option : {"smtp", "smtp-security", "pop3", "pop3-security", "address", "password-file", "teachers",
                             "ca-file"}) {
    changed = changed || arguments.options.count(option) > 0;
  }
  // Short-circuit evaluation: an SMTP error stops the run before the POP3 options are looked at.
  if (!ApplyServer(arguments, "smtp", fields.smtp_host, fields.smtp_port, fields.smtp_security) ||
      !ApplyServer(arguments, "pop3", fields.pop3_host, fields.pop3_port, fields.pop3_security)) {
    return 2;
  }
  std::string error;
  if (arguments.options.count("address") > 0) {
    const auto addresses = ParseAddressList(arguments.Option("address"), error);
    // Exactly one address is required; zero or several give a different message from a parse
    // error.
    if (!addresses || addresses->size() != 1) {
      std::cerr << "--address：" << (addresses ? "只能有一个邮箱地址" : error) << "\n";
      return 2;
    }
    fields.email_address = addresses->front();
  }
  if (arguments.options.count("teachers") > 0) {
    // A blank --teachers clears the list. Addresses are stored joined by newlines and displayed
    // joined by ", ".
    const std::string given = Trim(arguments.Option("teachers"));
    const auto addresses = given.empty() ? std::optional<std::vector<std::string>>(std::vector<std::string>{})
                                         : ParseAddressList(given, error);
    if (!addresses) {
      std::cerr << "--teachers：" << error << "\n";
      return 2;
    }
    fields.teacher_emails = Join(*addresses, "\n");
  }
  // A failure to read the password exits with 1, not 2, unlike the other option errors.
  if (arguments.options.count("password-file") > 0 && !ReadPassword(arguments.Option("password-file"), fields.email_password)) {
    return 1;
  }
  if (arguments.options.count("ca-file") > 0) fields.mail_ca_file = arguments.Option("ca-file");
  if (changed) {
    // Every save from this command clears change_password.
    fields.change_password = false;
    if (!context.learner->Save(fields, &error)) {
      std::cerr << "无法保存邮箱设置：" << error << "\n";
      return 1;
    }
    std::cout << "已保存邮箱设置。\n";
  }
  // Rebuilt from the learner's current fields, so the display reflects what was just saved. The
  // password is shown only as set or not set.
  const TMailAccount account = MailAccountOf(context.learner->Fields());
  std::cout << "用户：" << context.learner->Name() << "\n"
            << "SMTP服务器：" << ServerText(account.smtp) << "\n"
            << "POP3服务器：" << ServerText(account.pop3) << "\n"
            << "邮箱地址：" << account.address << "\n"
            << "账号：" << account.userName << "\n"
            << "邮箱密码：" << (account.password.empty() ? "未设置" : "已设置") << "\n"
            << "老师邮箱：" << ReplaceAll(context.learner->Fields().teacher_emails, "\n", ", ") << "\n"
            << "证书文件：" << (account.caFile.empty() ? "（系统证书）" : account.caFile) << "\n";
  if (!arguments.HasFlag("test")) return 0;
  // Both connections are tested even if SMTP fails. An empty string means success, and the exit
  // code is 1 if either test failed.
  const auto transport = MakeCurlTransport();
  const TMailAccount tested = AccountOf(arguments, *context.learner);
  const std::string smtp = transport->TestSmtp(tested);
  const std::string pop3 = transport->TestPop3(tested);
  std::cout << "SMTP连接：" << (smtp.empty() ? "成功" : "失败：" + smtp) << "\n"
            << "POP3连接：" << (pop3.empty() ? "成功" : "失败：" + pop3) << "\n";
  return smtp.empty() && pop3.empty() ? 0 : 1;
}

constexpr const char* kSendUsage =
    "mail send USER --sheet N [--ca-file F] [--home DIR]\n"
    "       zidezo-admin mail send USER --kind paper|answers|correction --to ADDR[,ADDR] [--title T] [--body TEXT] "
    "[--ca-file F] [--home DIR] FILE...";

// Exactly one of --sheet and --kind must be given. With --sheet the only positional is USER; with
// --kind, USER must be followed by at least one file.
int Send(const Arguments& arguments) {
  const bool sheet = arguments.options.count("sheet") > 0;
  if (arguments.positional.empty() || (sheet == (arguments.options.count("kind") > 0)) ||
      (sheet && arguments.positional.size() != 1) || (!sheet && arguments.positional.size() < 2)) {
    return Usage(kSendUsage);
  }
  TExerciseContext context;
  if (!OpenContext(arguments, context)) return 1;
  const TMailAccount account = AccountOf(arguments, *context.learner);
  // Files the sheet job writes into this folder last until the function returns, which is after
  // sending.
  const TRunFolder folder(context.center->Paths(), "send");
  std::string error;
  TSendJob job;
  if (sheet) {
    const auto number = ParseNumber(arguments.Option("sheet"));
    if (!number) return Usage(kSendUsage);
    auto made = AnswerSheetJob(context.bank, context.learner->Number(), context.learner->Fields(), *number, folder.Path(),
                               error);
    if (!made) {
      std::cerr << error << "\n";
      return 1;
    }
    job = std::move(*made);
  } else {
    const auto kind = ParseMailKind(arguments.Option("kind"), error);
    // A bad kind skips address parsing, so error still holds the kind's message.
    const auto addresses = kind ? ParseAddressList(arguments.Option("to"), error) : std::nullopt;
    if (!addresses) {
      std::cerr << error << "\n";
      return 2;
    }
    std::vector<std::filesystem::path> files(arguments.positional.begin() + 1, arguments.positional.end());
    for (const auto& file : files) {
      std::error_code failure;
      if (!std::filesystem::is_regular_file(file, failure)) {
        std::cerr << "找不到文件：" << file.string() << "\n";
        return 1;
      }
    }
    // The title defaults to the first file's stem, so "unit3.crs" gives "unit3".
    job = FilesJob(*kind, *addresses, arguments.Option("title", files.front().stem().string()), files, arguments.Option("body"));
  }
  // SMTP settings are checked after the job is built, so a bad sheet or missing file is reported
  // first.
  if (const std::string missing = CheckSmtpSettings(account); !missing.empty()) {
    std::cerr << missing << "\n";
    return 1;
  }
  std::vector<int> everyone;
  // Indices 0 to n−1 select every recipient of the job.
  for (int i = 0; i < static_cast<int>(job.recipients.size()); ++i) everyone.push_back(i);
  const auto transport = MakeCurlTransport();
  const TSendReport report =
      SendMails(*transport, account, job, everyone, context.center->Keys().mailTag, PrintProgress);
  // A non-empty message from the report means the sending failed.
  if (!report.Message().empty()) {
    std::cerr << report.Message() << "\n";
    return 1;
  }
  std::cout << "已发送 " << job.recipients.size() << " 封邮件。\n";
  return 0;
}

constexpr const char* kReceiveUsage =
    "mail receive USER [--range new|all|YYYY-MM-DD..YYYY-MM-DD] [--kinds 1,3] [--only N,...] [--save-to DIR] "
    "[--ca-file F] [--home DIR]";

int Receive(const Arguments& arguments) {
  if (arguments.positional.size() != 1) return Usage(kReceiveUsage);
  std::string error;
  // All options are parsed before the context opens; the defaults are range "new" and kinds "1,3".
  auto request = ParseReceiveRange(arguments.Option("range", "new"), error);
  const auto kinds = request ? ParseNumberList(arguments.Option("kinds", "1,3"), error) : std::nullopt;
  std::optional<std::vector<int>> only;
  if (kinds && arguments.options.count("only") > 0) {
    only = ParseNumberList(arguments.Option("only"), error);
    // A bad --only list resets the request, so the shared error path below prints its message and
    // exits with 2.
    if (!only) request.reset();
  }
  if (!request || !kinds) {
    std::cerr << error << "\n";
    return 2;
  }
  std::vector<std::string> kindTexts;
  for (const int kind : *kinds) kindTexts.push_back(std::to_string(kind));
  // The parsed kind numbers are joined back with commas, so kinds 1 and 3 become "1,3".
  request->acceptedKinds = Join(kindTexts, ",");

  TExerciseContext context;
  if (!OpenContext(arguments, context)) return 1;
  const TMailAccount account = AccountOf(arguments, *context.learner);
  if (const std::string missing = CheckPop3Settings(account); !missing.empty()) {
    std::cerr << missing << "\n";
    return 1;
  }
  const DataPaths& paths = context.center->Paths();
  const auto store = OpenReceiveStore(paths.MailDatabase(), *request, error);
  if (!store) {
    std::cerr << error << "\n";
    return 1;
  }
  const auto transport = MakeCurlTransport();
  const std::string& key = context.center->Keys().mailTag;
  const TScanResult scan = ScanMailbox(*transport, account, store.get(), *request, key, nullptr);
  if (!scan.error.empty()) {
    std::cerr << "无法接收邮件：" << scan.error << "\n";
    return 1;
  }
  std::cout << "邮件总数：" << scan.total << "\n";
  for (const std::string& line : scan.skipped) std::cout << line << "\n";
  if (scan.offered.empty()) {
    std::cout << "没有符合条件的邮件。\n";
    return 0;
  }
  std::cout << "编号\t标题\t发信地址\t发送时间\t附件大小\n";
  for (const TOfferedMail& mail : scan.offered) std::cout << OfferedLine(mail) << "\n";
  std::vector<TOfferedMail> chosen;
  // Without --only every offered mail is chosen; with it, only offered mails whose number is
  // listed.
  for (const TOfferedMail& mail : scan.offered) {
    if (!only || std::find(only->begin(), only->end(), mail.number) != only->end()) chosen.push_back(mail);
  }
  if (only) {
    // A listed number that was not offered stops the run with 1 before anything is received.
    for (const int number : *only) {
      if (std::none_of(chosen.begin(), chosen.end(), [&](const TOfferedMail& mail) { return mail.number == number; })) {
        std::cerr << "没有编号为 " << number << " 的符合条件的邮件\n";
        return 1;
      }
    }
  }
  // With --save-to, attachments stay in that folder and are only listed. Otherwise they go to the
  // run folder, which is removed when the function returns after the import.
  const bool saveOnly = arguments.options.count("save-to") > 0;
  const TRunFolder runFolder(paths, "receive");
  const std::filesystem::path folder = saveOnly ? std::filesystem::path(arguments.Option("save-to")) : runFolder.Path();
  const TImportContext importContext{context.learner->Number(), context.key, DayOf(Now()), paths.Temp()};
  // The sender argument is ignored. Without --save-to the files are imported into the bank; with
  // it, a report is built that has one line per saved file and no failures.
  const TMailImport import = [&](const std::vector<std::filesystem::path>& files, const std::string& /*sender*/) {
    if (!saveOnly) return ImportFiles(context.bank, importContext, files);
    TImportReport report;
    for (const auto& file : files) report.lines.push_back("已保存：" + file.string());
    return report;
  };
  const TReceiveReport report =
      ReceiveMails(*transport, account, *store, chosen, !only, folder, import, PrintProgress);
  for (const std::string& line : report.import.lines) std::cout << line << "\n";
  if (!report.error.empty()) {
    std::cerr << "接收中断：" << report.error << "\n";
    return 1;
  }
  std::cout << (saveOnly ? "已接收 " + std::to_string(report.saved.size()) + " 个附件。" : report.import.Summary()) << "\n";
  // With --save-to no failures are counted, so a run that completes exits with 0.
  return report.import.failed == 0 ? 0 : 1;
}

const AdminCommand account_command("mail account", std::string(kAccountUsage) + "  设置或显示用户的邮箱账号（不显示密码）",
                                   {"home", "bank", "smtp", "smtp-security", "pop3", "pop3-security", "address",
                                    "password-file", "teachers", "ca-file"},
                                   Account, TDataAccess::kWrites);
const AdminCommand send_command("mail send", std::string(kSendUsage) + "  发送答题信息、试卷或批改信息",
                                {"home", "bank", "sheet", "kind", "to", "title", "body", "ca-file"}, Send, TDataAccess::kWrites);
const AdminCommand receive_command("mail receive", std::string(kReceiveUsage) + "  接收邮件中的试卷、批改信息或答题信息",
                                   {"home", "bank", "range", "kinds", "only", "save-to", "ca-file"}, Receive, TDataAccess::kWrites);

}  // namespace
}  // namespace zidezo::admin
