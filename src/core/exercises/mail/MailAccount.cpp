/*
 * Turns a learner's stored fields into the account the mail transports use, and checks it. Hosts
 * and the address are trimmed, and a missing port takes the default for the server's security. The
 * check functions return an empty string when the account may be used, else the message to show.
 */
#include "exercises/mail/MailAccount.h"

#include <cstdlib>

#include "base/Text.h"
#include "learners/User.h"

namespace zidezo::exercises {
namespace {

TMailServer ServerOf(const std::string& host, int port, TMailSecurity security, int (*defaultPort)(TMailSecurity)) {
  // A port of 0 or less means "unset": e.g. port 0 with Implicit becomes defaultPort(Implicit).
  return {Trim(host), port > 0 ? port : defaultPort(security), security};
}

}  // namespace

TMailAccount MailAccountOf(const TUserFields& fields) {
  TMailAccount account;
  account.smtp = ServerOf(fields.smtp_host, fields.smtp_port, fields.smtp_security, DefaultSmtpPort);
  account.pop3 = ServerOf(fields.pop3_host, fields.pop3_port, fields.pop3_security, DefaultPop3Port);
  account.address = Trim(fields.email_address);
  const auto at = account.address.find('@');
  account.userName = at == std::string::npos ? account.address : account.address.substr(0, at);
  account.password = fields.email_password;
  // Certificate authorities of a private server (a school's, or the tests' own): the learner's
  // setting, else the environment's.
  account.caFile = Trim(fields.mail_ca_file);
  // The environment variable applies only when the learner's trimmed setting is empty.
  if (const char* caFile = std::getenv("ZIDEZO_MAIL_CA_FILE"); account.caFile.empty() && caFile != nullptr) {
    account.caFile = caFile;
  }
  return account;
}

std::string CheckSmtpSettings(const TMailAccount& account) {
  const bool complete = !account.smtp.host.empty() && !account.userName.empty() && !account.password.empty() &&
                        !account.address.empty();
  return complete ? std::string() : std::string(kMissingSmtpMessage);
}

std::string CheckPop3Settings(const TMailAccount& account) {
  const bool complete = !account.pop3.host.empty() && !account.userName.empty() && !account.password.empty();
  return complete ? std::string() : std::string(kMissingPop3Message);
}

std::string CheckMailSecurity(const TMailServer& server) {
  if (server.security != TMailSecurity::Plain) return {};
  std::string host = ToLowerAscii(server.host);
  // Brackets are stripped so that "[::1]" matches "::1".
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  const bool loopback = host == "localhost" || host == "::1" || (host.starts_with("127.") &&
                        host.find_first_not_of("0123456789.") == std::string::npos);
  return loopback ? std::string() : "不加密的连接只允许本机服务器：" + server.host;
}

}  // namespace zidezo::exercises
