#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "crypto/CipherKeys.h"
#include "exercises/mail/MailExchange.h"

namespace zidezo::exercises {
namespace {

using ::testing::HasSubstr;

// A POP3 server on loopback that answers the log-in and the lists at once and then sends the
// headers of its one mail two bytes a second, for ever: the server that held a receive for days.
class TTricklingPop3 {
 public:
  explicit TTricklingPop3(bool ipv6) {
    listener_ = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
    sockaddr_storage address{};
    socklen_t length = 0;
    if (ipv6) {
      auto& in6 = reinterpret_cast<sockaddr_in6&>(address);
      in6.sin6_family = AF_INET6;
      in6.sin6_addr = in6addr_loopback;
      length = sizeof in6;
    } else {
      auto& in4 = reinterpret_cast<sockaddr_in&>(address);
      in4.sin_family = AF_INET;
      in4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      length = sizeof in4;
    }
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listener_, 4) != 0) return;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(ipv6 ? reinterpret_cast<sockaddr_in6&>(address).sin6_port : reinterpret_cast<sockaddr_in&>(address).sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~TTricklingPop3() {
    stop_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    ::close(listener_);
  }
  int Port() const { return port_; }

 private:
  void Serve() {
    const int peer = ::accept(listener_, nullptr, nullptr);
    if (peer < 0) return;
    Say(peer, "+OK ready\r\n");
    std::string pending;
    char buffer[512];
    while (!stop_) {
      const ssize_t count = ::recv(peer, buffer, sizeof buffer, 0);
      if (count <= 0) break;
      pending.append(buffer, static_cast<std::size_t>(count));
      for (std::size_t end; (end = pending.find("\r\n")) != std::string::npos;) {
        const std::string command = pending.substr(0, end);
        pending.erase(0, end + 2);
        if (command.rfind("CAPA", 0) == 0) {
          Say(peer, "+OK\r\nUSER\r\nTOP\r\nUIDL\r\n.\r\n");
        } else if (command.rfind("LIST", 0) == 0) {
          Say(peer, "+OK\r\n1 120\r\n.\r\n");
        } else if (command.rfind("UIDL", 0) == 0) {
          Say(peer, "+OK\r\n1 slow-1\r\n.\r\n");
        } else if (command.rfind("TOP", 0) == 0 || command.rfind("RETR", 0) == 0) {
          Say(peer, "+OK\r\n");
          while (!stop_ && Say(peer, "Su")) std::this_thread::sleep_for(std::chrono::seconds(1));
        } else {
          Say(peer, "+OK\r\n");
        }
      }
    }
    ::close(peer);
  }
  static bool Say(int peer, const std::string& text) {
    return ::send(peer, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

struct TTrickleCase {
  const char* name;
  bool ipv6;
  int messageSeconds;
  int scanSeconds;
  int cancelAtCall;  // 0: never cancelled; n: the n-th progress call answers "cancel"
  const char* reason;  // part of the scan's error; empty when cancelled
  friend void PrintTo(const TTrickleCase& row, std::ostream* out) { *out << row.name; }
};

class TricklingServer : public ::testing::TestWithParam<TTrickleCase> {};

// Each transfer only had to move a byte a minute, so a server sending two bytes a second was
// never given up, and cancelling waited for the transfer to end.
TEST_P(TricklingServer, IsGivenUpWithTheReasonOrCancelledMidTransferRegression) {
  const TTrickleCase& row = GetParam();
  TTricklingPop3 server(row.ipv6);
  ASSERT_NE(server.Port(), 0);
  TMailAccount account;
  account.pop3 = {row.ipv6 ? "::1" : "127.0.0.1", server.Port(), TMailSecurity::Plain};
  account.userName = "learner";
  account.password = "secret";
  account.messageSeconds = row.messageSeconds;
  account.scanSeconds = row.scanSeconds;
  TReceiveRequest request;
  request.range = TReceiveRange::All;
  int calls = 0;
  const auto transport = MakeCurlTransport();
  const TScanResult scan = ScanMailbox(*transport, account, nullptr, request, TCipherKeys::Defaults().mailTag,
                                       [&](const std::string&, int, int) { return ++calls != row.cancelAtCall; });
  if (row.cancelAtCall == 0) {
    EXPECT_FALSE(scan.cancelled);
    EXPECT_THAT(scan.error, HasSubstr(row.reason));
  } else {
    EXPECT_TRUE(scan.cancelled);
    EXPECT_EQ(scan.error, "");
    EXPECT_EQ(calls, row.cancelAtCall) << "nothing is shown after the cancel";
  }
  EXPECT_TRUE(scan.offered.empty());
}

// Calls 1 to 3 are "connecting", the total and the first mail's line; later ones come from the
// transfer of its headers.
INSTANTIATE_TEST_SUITE_P(
    Cases, TricklingServer,
    ::testing::Values(TTrickleCase{"one_command_bounded", false, 2, 600, 0, "一次传送超过 2 秒仍未完成，已停止"},
                      TTrickleCase{"one_command_bounded_on_ipv6_loopback", true, 2, 600, 0, "一次传送超过 2 秒仍未完成，已停止"},
                      TTrickleCase{"whole_scan_bounded", false, 600, 2, 0, "读取邮箱超过 2 秒仍未完成，已停止"},
                      TTrickleCase{"cancel_during_a_transfer", false, 600, 600, 5, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zidezo::exercises
