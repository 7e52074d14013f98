#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "learners/MailSettings.h"

namespace zidezo {
struct TUserFields;
}

namespace zidezo::exercises {

inline constexpr const char* kMailMessageCaption = "提醒";
inline constexpr const char* kMissingSmtpMessage = "SMTP服务器、邮箱地址或者邮箱密码不能为空！";
inline constexpr const char* kMissingPop3Message = "POP3服务器、邮箱地址或者邮箱密码不能为空！";
// Followed by the host: plain text to a server that is not this computer.
inline constexpr const char* kPlainOnlyToLoopbackMessage = "不加密的连接只允许本机服务器：";
inline constexpr const char* kMissingSendSettingsMessage = "SMTP服务器、邮箱地址、邮箱密码或者老师邮箱地址不能为空！";

// Bounds on the time a mailbox may take, whatever its speed: a server that trickles a byte now and
// then is given up with the reason.
inline constexpr int kMessageSeconds = 15 * 60;  // one command: a message, its headers, a list
inline constexpr int kScanSeconds = 60 * 60;     // reading a whole mailbox by headers

struct TMailServer {
  std::string host;
  int port = 0;  // never 0 once taken from a learner: the default of its security filled in
  TMailSecurity security = TMailSecurity::StartTls;
};

// A learner's mail account as the transports need it.
struct TMailAccount {
  TMailServer smtp;
  TMailServer pop3;
  std::string address;   // the sender address
  std::string userName;  // the part of the address before the at sign
  std::string password;  // never printed or logged
  std::string caFile;    // extra certificate authorities (tests' own); empty for the system's
  int messageSeconds = kMessageSeconds;
  int scanSeconds = kScanSeconds;
};

TMailAccount MailAccountOf(const TUserFields& fields);

// "" when the account may send (host, user name, password and address present), else
// kMissingSmtpMessage.
std::string CheckSmtpSettings(const TMailAccount& account);
// "" when the account may receive (host, user name and password present), else kMissingPop3Message.
std::string CheckPop3Settings(const TMailAccount& account);

// "" when the server's protection is allowed: TLS always, plain text only to a loopback address
// (localhost, 127.0.0.0/8, ::1); else the reason.
std::string CheckMailSecurity(const TMailServer& server);

// One message of a mailbox as LIST and UIDL give it.
struct TMailboxEntry {
  int number = 0;
  std::uint64_t size = 0;  // from the server's LIST
  std::string uid;         // from UIDL
};

// The server answered a command with -ERR: that command failed, the session goes on.
class TMailRefusal : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Asked again and again while a transfer runs (also while no byte moves): "" to go on, else the
// reason to stop it with (a cancel, a deadline).
using TTransferWatch = std::function<std::string()>;

// An open POP3 session. Every call throws std::runtime_error with the server's or the
// connection's reason on failure (TMailRefusal when the server refused just that command).
class IMailbox {
 public:
  virtual ~IMailbox() = default;
  // Watches the transfers from now on; a stopped transfer throws with the watch's reason.
  virtual void Watch(TTransferWatch watch) { watch_ = std::move(watch); }
  virtual std::vector<TMailboxEntry> List() = 0;
  // The header lines of message n (TOP n 0), raw bytes.
  virtual std::string Top(int number) = 0;
  // The whole message n (RETR n), raw bytes.
  virtual std::string Retrieve(int number) = 0;

 protected:
  TTransferWatch watch_;
};

// The network under the mail exchange: real servers over libcurl, or a fake in tests.
class IMailTransport {
 public:
  virtual ~IMailTransport() = default;
  // Sends one complete message (raw RFC 5322 bytes) to one recipient; throws
  // std::runtime_error with the reason on failure.
  virtual void Send(const TMailAccount& account, const std::string& recipient, const std::string& message) = 0;
  virtual std::unique_ptr<IMailbox> OpenMailbox(const TMailAccount& account) = 0;
  // "" when a connection and log-in succeed, else the reason (the user dialog's "测试连接").
  virtual std::string TestSmtp(const TMailAccount& account) = 0;
  virtual std::string TestPop3(const TMailAccount& account) = 0;
};

std::unique_ptr<IMailTransport> MakeCurlTransport();

}  // namespace zidezo::exercises
