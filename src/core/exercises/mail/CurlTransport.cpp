// The mail transport over libcurl: SMTP sending and a POP3 session, always with certificate and
// host checks, plain text only to a loopback server, bounded replies and timeouts.

#include "exercises/mail/MailAccount.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <mutex>
#include <stdexcept>

#include "exercises/mail/MailExchange.h"
#include "exercises/mail/MailOptions.h"

namespace zidezo::exercises {
namespace {

// Headers are small; a server sending more for TOP n 0, UIDL or LIST is refused.
constexpr std::size_t kMaxReplyBytes = 16u * 1024 * 1024;
// A whole message may be as large as the biggest mail ever retrieved plus its encoding margin.
constexpr std::size_t kMaxMessageBytes = kMaxMailBytes + kMaxMailBytes / 2;
constexpr long kConnectTimeoutSeconds = 20;
// A transfer that moves less than a byte a second for this long has stalled; a server that does
// not answer a command for this long is given up.
constexpr long kStallSeconds = 60;

void InitialiseCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct TEasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using TEasy = std::unique_ptr<CURL, TEasyDeleter>;

struct TListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using TSlist = std::unique_ptr<curl_slist, TListDeleter>;

struct TUrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

bool IsLoopback(const sockaddr* address) {
  if (address->sa_family == AF_INET) {
    auto ip = ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
    return (ip >> 24) == 127;
  }
  if (address->sa_family == AF_INET6) {
    const auto& ip = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
    return IN6_IS_ADDR_LOOPBACK(&ip);
  }
  return false;
}

// The numeric addresses of host when every one of them is a loopback address; empty otherwise.
std::vector<std::string> LoopbackAddresses(const std::string& host) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) return {};
  std::vector<std::string> addresses;
  bool allLoopback = true;
  for (auto* entry = found; entry; entry = entry->ai_next) {
    if (!IsLoopback(entry->ai_addr)) {
      allLoopback = false;
      break;
    }
    char text[NI_MAXHOST];
    if (getnameinfo(entry->ai_addr, entry->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST) == 0) {
      std::string address = entry->ai_family == AF_INET6 ? "[" + std::string(text) + "]" : std::string(text);
      if (std::find(addresses.begin(), addresses.end(), address) == addresses.end()) addresses.push_back(address);
    }
  }
  freeaddrinfo(found);
  if (!allLoopback) return {};
  return addresses;
}

// A host name or a numeric address: letters, digits, dots, hyphens (and colons of IPv6).
bool IsHostName(const std::string& host) {
  if (host.empty() || host.size() > 253) return false;
  for (unsigned char c : host) {
    if (!(std::isalnum(c) || c == '.' || c == '-' || c == ':')) return false;
  }
  return true;
}

bool IsNumericAddress(const std::string& host) {
  unsigned char bytes[sizeof(in6_addr)];
  return inet_pton(AF_INET, host.c_str(), bytes) == 1 || inet_pton(AF_INET6, host.c_str(), bytes) == 1;
}

// Line ends of the message become CRLF, as SMTP requires.
std::string WithCrlf(const std::string& message) {
  std::string out;
  out.reserve(message.size() + message.size() / 32);
  for (std::size_t i = 0; i < message.size(); ++i) {
    if (message[i] == '\n' && (i == 0 || message[i - 1] != '\r')) out += '\r';
    out += message[i];
  }
  return out;
}

// One transfer's state: what the server said, what came back, and the bound on it.
struct TExchange {
  std::string body;
  std::size_t limit = kMaxReplyBytes;
  bool overLimit = false;
  std::string refusal;  // the server's last response line that refused something
  bool offeredAuth = false;  // an SMTP server listed AUTH among its extensions
  char error[CURL_ERROR_SIZE] = {};
  // The bound on one command and what else may stop it; stopReason says why it was stopped.
  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
  int seconds = 0;
  const TTransferWatch* watch = nullptr;
  std::string stopReason;
};

// Called by libcurl while a transfer runs, about once a second even when nothing arrives.
int WatchTransfer(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& exchange = *static_cast<TExchange*>(user);
  if (std::chrono::steady_clock::now() > exchange.deadline) {
    exchange.stopReason = "一次传送超过 " + std::to_string(exchange.seconds) + " 秒仍未完成，已停止";
    return 1;
  }
  if (exchange.watch != nullptr && *exchange.watch) {
    exchange.stopReason = (*exchange.watch)();
    if (!exchange.stopReason.empty()) return 1;
  }
  return 0;
}

std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto& exchange = *static_cast<TExchange*>(user);
  std::size_t bytes = size * count;
  if (exchange.body.size() + bytes > exchange.limit) {
    exchange.overLimit = true;
    return 0;  // stops the transfer
  }
  exchange.body.append(data, bytes);
  return bytes;
}

bool IsServerRefusal(const std::string& reply) {
  return reply.rfind("-ERR", 0) == 0 || (!reply.empty() && (reply[0] == '4' || reply[0] == '5'));
}

// libcurl hands the server's response lines of SMTP and POP3 to the header callback; the last
// refusal among them is the reason a command failed (the farewell to the QUIT libcurl sends after
// a failure comes later). Only the server's lines pass here, never what we send.
std::size_t KeepReply(char* data, std::size_t size, std::size_t count, void* user) {
  auto& exchange = *static_cast<TExchange*>(user);
  std::size_t bytes = size * count;
  std::string line(data, std::min<std::size_t>(bytes, 512));
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  // The server's words reach a message box: its control characters become spaces.
  for (char& c : line) {
    if (static_cast<unsigned char>(c) < ' ' || c == 0x7f) c = ' ';
  }
  if (IsServerRefusal(line)) exchange.refusal = line;
  if (line.size() > 8 && line.compare(0, 3, "250") == 0 && line.compare(4, 5, "AUTH ") == 0) exchange.offeredAuth = true;
  return bytes;
}

struct TUpload {
  const std::string* data = nullptr;
  std::size_t offset = 0;
};

std::size_t ReadUpload(char* buffer, std::size_t size, std::size_t count, void* user) {
  auto& upload = *static_cast<TUpload*>(user);
  std::size_t bytes = std::min(size * count, upload.data->size() - upload.offset);
  std::memcpy(buffer, upload.data->data() + upload.offset, bytes);
  upload.offset += bytes;
  return bytes;
}

// The reason of a failed transfer, in words the user can act on.
std::string Reason(CURLcode code, const TExchange& exchange, const TMailServer& server) {
  std::string where = server.host + ":" + std::to_string(server.port);
  if (code == CURLE_ABORTED_BY_CALLBACK && !exchange.stopReason.empty()) {
    return "邮件服务器 " + where + "：" + exchange.stopReason + "。";
  }
  if (exchange.overLimit) return "邮件服务器 " + where + " 发来的内容超过了允许的大小，已停止接收。";
  switch (code) {
    case CURLE_LOGIN_DENIED:
      return "邮件服务器 " + where + " 拒绝登录，请检查邮箱地址和密码" +
             (exchange.refusal.empty() ? std::string("。") : "：" + exchange.refusal);
    case CURLE_SSL_CACERT_BADFILE:
      return "无法读取证书文件：" + std::string(exchange.error);
    case CURLE_PEER_FAILED_VERIFICATION:
      return "邮件服务器 " + where + " 的证书未通过验证：" + exchange.error;
    case CURLE_SSL_CONNECT_ERROR:
      return "无法与邮件服务器 " + where + " 建立加密连接：" + exchange.error;
    case CURLE_USE_SSL_FAILED:
      return "邮件服务器 " + where + " 不支持加密连接（STARTTLS）。";
    case CURLE_COULDNT_RESOLVE_HOST:
      return "找不到邮件服务器 " + server.host + "。";
    case CURLE_COULDNT_CONNECT:
      return "无法连接邮件服务器 " + where + "。";
    case CURLE_OPERATION_TIMEDOUT:
      return "邮件服务器 " + where + " 没有响应（超时）。";
    default:
      break;
  }
  if (!exchange.refusal.empty()) return "邮件服务器 " + where + " 拒绝：" + exchange.refusal;
  std::string detail = exchange.error[0] ? std::string(exchange.error) : std::string(curl_easy_strerror(code));
  return "与邮件服务器 " + where + " 通信失败：" + detail;
}

// A handle set up for one server of the account: URL, protection, checks, credentials, timeouts.
// Throws std::runtime_error with the reason when the server may not be used.
TEasy Connect(const TMailAccount& account, const TMailServer& server, bool smtp, TExchange& exchange,
              TSlist& resolve) {
  InitialiseCurl();
  if (!IsHostName(server.host)) throw std::runtime_error("邮件服务器地址“" + server.host + "”不正确。");
  if (server.port <= 0 || server.port > 65535) {
    throw std::runtime_error("邮件服务器 " + server.host + " 的端口 " + std::to_string(server.port) + " 不正确。");
  }
  if (server.security == TMailSecurity::Plain) {
    // Plain text is for a server on this computer only: a loopback name whose addresses are all
    // loopback addresses. Pinning the checked addresses keeps a second lookup from leading elsewhere.
    if (auto refusal = CheckMailSecurity(server); !refusal.empty()) throw std::runtime_error(refusal);
    auto addresses = LoopbackAddresses(server.host);
    if (addresses.empty()) throw std::runtime_error(kPlainOnlyToLoopbackMessage + server.host);
    // A numeric address is looked up by nobody; only a name is pinned to what was checked.
    if (!IsNumericAddress(server.host)) {
      std::string entry = server.host + ":" + std::to_string(server.port) + ":";
      for (std::size_t i = 0; i < addresses.size(); ++i) entry += (i ? "," : "") + addresses[i];
      resolve.reset(curl_slist_append(nullptr, entry.c_str()));
    }
  }

  TEasy handle(curl_easy_init());
  if (!handle) throw std::runtime_error("无法创建邮件连接。");
  CURL* h = handle.get();

  std::unique_ptr<CURLU, TUrlDeleter> url(curl_url());
  const char* scheme = smtp ? (server.security == TMailSecurity::Implicit ? "smtps" : "smtp")
                            : (server.security == TMailSecurity::Implicit ? "pop3s" : "pop3");
  std::string host = server.host.find(':') != std::string::npos ? "[" + server.host + "]" : server.host;
  std::string port = std::to_string(server.port);
  if (curl_url_set(url.get(), CURLUPART_SCHEME, scheme, 0) != CURLUE_OK ||
      curl_url_set(url.get(), CURLUPART_HOST, host.c_str(), 0) != CURLUE_OK ||
      curl_url_set(url.get(), CURLUPART_PORT, port.c_str(), 0) != CURLUE_OK) {
    throw std::runtime_error("邮件服务器地址“" + server.host + "”不正确。");
  }
  char* text = nullptr;
  if (curl_url_get(url.get(), CURLUPART_URL, &text, 0) != CURLUE_OK) {
    throw std::runtime_error("邮件服务器地址“" + server.host + "”不正确。");
  }
  curl_easy_setopt(h, CURLOPT_URL, text);
  curl_free(text);

  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, smtp ? "smtp,smtps" : "pop3,pop3s");
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_USE_SSL,
                   server.security == TMailSecurity::StartTls ? static_cast<long>(CURLUSESSL_ALL)
                                                              : static_cast<long>(CURLUSESSL_NONE));
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!account.caFile.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, account.caFile.c_str());
  if (resolve) curl_easy_setopt(h, CURLOPT_RESOLVE, resolve.get());
  curl_easy_setopt(h, CURLOPT_USERNAME, account.userName.c_str());
  curl_easy_setopt(h, CURLOPT_PASSWORD, account.password.c_str());
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
  curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, kStallSeconds);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, exchange.error);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, KeepReply);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &exchange);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, WriteBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &exchange);
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, WatchTransfer);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &exchange);
  exchange.seconds = std::max(account.messageSeconds, 1);
  return handle;
}

// Runs the transfer set up on handle; throws std::runtime_error with the reason on failure.
void Perform(CURL* handle, TExchange& exchange, const TMailServer& server) {
  exchange.body.clear();
  exchange.overLimit = false;
  exchange.refusal.clear();
  exchange.offeredAuth = false;
  exchange.error[0] = '\0';
  exchange.stopReason.clear();
  exchange.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(exchange.seconds);
  CURLcode code = curl_easy_perform(handle);
  if (code == CURLE_OK) return;
  // A refused command (-ERR) leaves the session usable; anything else ends it.
  const bool refused = exchange.refusal.rfind("-ERR", 0) == 0 && code != CURLE_LOGIN_DENIED &&
                       code != CURLE_ABORTED_BY_CALLBACK && !exchange.overLimit;
  if (refused) throw TMailRefusal(Reason(code, exchange, server));
  throw std::runtime_error(Reason(code, exchange, server));
}

// One POP3 session: the handle keeps its logged-in connection between commands.
class TCurlMailbox final : public IMailbox {
 public:
  explicit TCurlMailbox(const TMailAccount& account) : server_(account.pop3) {
    handle_ = Connect(account, server_, false, exchange_, resolve_);
  }

  // Checks the connection and the log-in with a command that changes nothing.
  void Noop() {
    curl_easy_setopt(handle_.get(), CURLOPT_CUSTOMREQUEST, "NOOP");
    curl_easy_setopt(handle_.get(), CURLOPT_NOBODY, 1L);
    Perform(handle_.get(), exchange_, server_);
    curl_easy_setopt(handle_.get(), CURLOPT_NOBODY, 0L);
  }

  std::vector<TMailboxEntry> List() override {
    std::vector<TMailboxEntry> entries;
    for (const auto& [number, value] : Lines(Command("LIST", kMaxReplyBytes))) {
      TMailboxEntry entry;
      entry.number = number;
      std::size_t digits = value.find(' ');  // a server may add more after the size
      std::string size = value.substr(0, digits);
      if (size.empty() || size.size() > 18 || size.find_first_not_of("0123456789") != std::string::npos) {
        throw std::runtime_error(Unreadable(std::to_string(number) + " " + value));
      }
      entry.size = std::stoull(size);
      entries.push_back(entry);
    }
    auto uids = Lines(Command("UIDL", kMaxReplyBytes));
    std::size_t next = 0;
    for (auto& entry : entries) {
      // Both lists come in message order; a gap leaves a message without its UID.
      while (next < uids.size() && uids[next].first < entry.number) ++next;
      if (next < uids.size() && uids[next].first == entry.number) entry.uid = uids[next].second;
    }
    return entries;
  }

  std::string Top(int number) override { return Command("TOP " + std::to_string(number) + " 0", kMaxReplyBytes); }

  std::string Retrieve(int number) override { return Command("RETR " + std::to_string(number), kMaxMessageBytes); }

 private:
  std::string Command(const std::string& command, std::size_t limit) {
    curl_easy_setopt(handle_.get(), CURLOPT_CUSTOMREQUEST, command.c_str());
    exchange_.limit = limit;
    exchange_.watch = &watch_;
    Perform(handle_.get(), exchange_, server_);
    return std::move(exchange_.body);
  }

  // "n value" lines of a LIST or UIDL reply; a line that does not read so is a server fault.
  std::vector<std::pair<int, std::string>> Lines(const std::string& reply) const {
    std::vector<std::pair<int, std::string>> lines;
    std::size_t start = 0;
    while (start < reply.size()) {
      std::size_t end = reply.find('\n', start);
      if (end == std::string::npos) end = reply.size();
      std::string line = reply.substr(start, end - start);
      start = end + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty()) continue;
      std::size_t space = line.find(' ');
      bool good = space != std::string::npos && space > 0 && space < 10 && space + 1 < line.size();
      for (std::size_t i = 0; good && i < space; ++i) good = std::isdigit(static_cast<unsigned char>(line[i]));
      if (!good) throw std::runtime_error(Unreadable(line));
      lines.emplace_back(std::stoi(line.substr(0, space)), line.substr(space + 1));
    }
    return lines;
  }

  std::string Unreadable(const std::string& line) const {
    return "邮件服务器 " + server_.host + ":" + std::to_string(server_.port) + " 的回复无法识别：" + line.substr(0, 80);
  }

  TMailServer server_;
  TExchange exchange_;
  TSlist resolve_;
  TEasy handle_;
};

class TCurlTransport final : public IMailTransport {
 public:
  void Send(const TMailAccount& account, const std::string& recipient, const std::string& message) override {
    if (!PlausibleMailAddress(account.address)) throw std::runtime_error("发信地址“" + account.address + "”不正确。");
    if (!PlausibleMailAddress(recipient)) throw std::runtime_error("收信地址“" + recipient + "”不正确。");
    // Declared before the handle, which may still use them while it closes.
    TExchange exchange;
    TSlist resolve;
    std::string from = "<" + account.address + ">";
    TSlist recipients(curl_slist_append(nullptr, ("<" + recipient + ">").c_str()));
    std::string data = WithCrlf(message);
    TUpload upload{&data, 0};
    TEasy handle = Connect(account, account.smtp, true, exchange, resolve);
    curl_easy_setopt(handle.get(), CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(handle.get(), CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(handle.get(), CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(handle.get(), CURLOPT_READFUNCTION, ReadUpload);
    curl_easy_setopt(handle.get(), CURLOPT_READDATA, &upload);
    curl_easy_setopt(handle.get(), CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(data.size()));
    Perform(handle.get(), exchange, account.smtp);
  }

  std::unique_ptr<IMailbox> OpenMailbox(const TMailAccount& account) override {
    auto mailbox = std::make_unique<TCurlMailbox>(account);
    mailbox->Noop();  // connects and logs in now, so that a wrong password shows at once
    return mailbox;
  }

  std::string TestSmtp(const TMailAccount& account) override {
    try {
      TExchange exchange;
      TSlist resolve;
      TEasy handle = Connect(account, account.smtp, true, exchange, resolve);
      // Connecting logs in; NOOP then changes nothing on the server.
      curl_easy_setopt(handle.get(), CURLOPT_CUSTOMREQUEST, "NOOP");
      Perform(handle.get(), exchange, account.smtp);
      // libcurl skips the log-in when the server offers none; then the password was not checked.
      if (!exchange.offeredAuth) {
        return "邮件服务器 " + account.smtp.host + ":" + std::to_string(account.smtp.port) +
               " 不接受登录，无法验证邮箱密码。";
      }
      return "";
    } catch (const std::runtime_error& error) {
      return error.what();
    }
  }

  std::string TestPop3(const TMailAccount& account) override {
    try {
      OpenMailbox(account);
      return "";
    } catch (const std::runtime_error& error) {
      return error.what();
    }
  }
};

}  // namespace

std::unique_ptr<IMailTransport> MakeCurlTransport() { return std::make_unique<TCurlTransport>(); }

}  // namespace zidezo::exercises
