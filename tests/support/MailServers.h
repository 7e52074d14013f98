#pragma once

// The loopback mail servers that scripts/mail-servers runs for the mail tests and benchmarks,
// as those read them from the folder named by ZIDEZO_MAIL_SERVERS_DIR.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "exercises/mail/MailAccount.h"

namespace zidezo::testing {

struct TMailServers {
  std::string host;
  int smtpStartTlsPort = 0;
  int smtpsPort = 0;
  int pop3StlsPort = 0;
  int pop3sPort = 0;
  std::string caFile;       // the authority that signed the servers' certificate
  std::string otherCaFile;  // an authority that signed nothing the servers use
  std::filesystem::path maildir;
  std::map<std::string, std::string> passwords;  // by account name

  // The account name@localhost on both servers with the given protection (Plain uses the
  // STARTTLS ports without TLS).
  exercises::TMailAccount Account(const std::string& name, TMailSecurity security) const {
    exercises::TMailAccount account;
    bool implicit = security == TMailSecurity::Implicit;
    account.smtp = {host, implicit ? smtpsPort : smtpStartTlsPort, security};
    account.pop3 = {host, implicit ? pop3sPort : pop3StlsPort, security};
    account.address = name + "@localhost";
    account.userName = name;
    auto password = passwords.find(name);
    if (password != passwords.end()) account.password = password->second;
    account.caFile = caFile;
    return account;
  }
};

// Puts message straight into the account's Maildir under the given file name, owned as the
// Maildir is, as a delivery would; false when it cannot.
inline bool PutInMaildir(const TMailServers& servers, const std::string& account, const std::string& name,
                         const std::string& message) {
  const std::filesystem::path maildir = servers.maildir / account;
  struct stat owner {};
  if (stat(maildir.c_str(), &owner) != 0) return false;
  const auto draft = maildir / "tmp" / name;
  {
    std::ofstream out(draft, std::ios::binary);
    out << message;
    if (!out.flush()) return false;
  }
  if (chown(draft.c_str(), owner.st_uid, owner.st_gid) != 0) return false;
  std::error_code error;
  std::filesystem::rename(draft, maildir / "new" / name, error);
  return !error;
}

// The running servers; nothing, with why not in reason, when they are not running here.
inline std::optional<TMailServers> RunningMailServers(std::string& reason) {
  const char* folder = std::getenv("ZIDEZO_MAIL_SERVERS_DIR");
  if (!folder || !*folder) {
    reason = "ZIDEZO_MAIL_SERVERS_DIR is not set: run through ctest, or run scripts/mail-servers start DIR as root "
             "and set it to DIR";
    return std::nullopt;
  }
  std::filesystem::path dir(folder);
  std::ifstream unavailable(dir / "unavailable");
  if (unavailable) {
    std::getline(unavailable, reason);
    reason = "mail servers not running: " + reason;
    return std::nullopt;
  }
  std::ifstream env(dir / "servers.env");
  if (!env) {
    reason = "mail servers not running: no " + (dir / "servers.env").string();
    return std::nullopt;
  }
  std::map<std::string, std::string> values;
  std::string line;
  while (std::getline(env, line)) {
    auto equals = line.find('=');
    if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
  }
  TMailServers servers;
  try {
    servers.host = values.at("ZIDEZO_MAIL_HOST");
    servers.smtpStartTlsPort = std::stoi(values.at("ZIDEZO_MAIL_SMTP_STARTTLS_PORT"));
    servers.smtpsPort = std::stoi(values.at("ZIDEZO_MAIL_SMTPS_PORT"));
    servers.pop3StlsPort = std::stoi(values.at("ZIDEZO_MAIL_POP3_STLS_PORT"));
    servers.pop3sPort = std::stoi(values.at("ZIDEZO_MAIL_POP3S_PORT"));
    servers.caFile = values.at("ZIDEZO_MAIL_CA_FILE");
    servers.otherCaFile = values.at("ZIDEZO_MAIL_OTHER_CA_FILE");
    servers.maildir = values.at("ZIDEZO_MAIL_MAILDIR");
  } catch (const std::exception&) {
    reason = "mail servers: " + (dir / "servers.env").string() + " lacks a setting";
    return std::nullopt;
  }
  const std::string prefix = "ZIDEZO_MAIL_PASSWORD_";
  for (const auto& [key, value] : values) {
    if (key.rfind(prefix, 0) == 0) servers.passwords[key.substr(prefix.size())] = value;
  }
  return servers;
}

}  // namespace zidezo::testing
