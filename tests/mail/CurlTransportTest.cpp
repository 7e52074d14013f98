// The libcurl transport against real Postfix and Dovecot servers on loopback (the mail_servers
// fixture starts them; without root they cannot run and these tests skip, saying why).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <stdexcept>
#include <thread>

#include "MailServersTest.h"
#include "exercises/mail/MailAccount.h"

namespace zidezo::testing {
namespace {

using exercises::IMailbox;
using exercises::TMailAccount;
using ::testing::HasSubstr;
using ::testing::Not;

class CurlTransport : public MailServersTest {
 protected:
  void SetUp() override {
    MailServersTest::SetUp();
    transport = exercises::MakeCurlTransport();
  }

  // A text no other test's mail carries, so that tests running at once find their own mail.
  static std::string Marker() {
    static std::mt19937_64 random(std::random_device{}());
    return "zidezo-" + std::to_string(random());
  }

  // The number of the mail whose headers hold marker, waiting for its delivery; 0 when it does
  // not arrive within ten seconds.
  int WaitForMail(const TMailAccount& account, const std::string& marker) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      auto mailbox = transport->OpenMailbox(account);
      auto entries = mailbox->List();
      for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        if (mailbox->Top(entry->number).find(marker) != std::string::npos) return entry->number;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
  }

  std::unique_ptr<exercises::IMailTransport> transport;
};

struct TTlsMode {
  const char* name;
  TMailSecurity security;
};

class CurlTransportTls : public CurlTransport, public ::testing::WithParamInterface<TTlsMode> {};

// A message goes out by SMTP and comes back by POP3 whole: headers alone by TOP, the full text by
// RETR with its size as LIST gives it, a lone dot and bare line ends surviving the protocols.
TEST_P(CurlTransportTls, SendsAMailThatTheMailboxListsTopsAndRetrieves) {
  auto learner = servers.Account("learner", GetParam().security);
  auto teacher = servers.Account("teacher", GetParam().security);
  const std::string marker = Marker();
  const std::string message = "From: learner@localhost\r\nTo: teacher@localhost\r\nSubject: answers " + marker +
                              "\r\n\r\nfirst line\n.\n..two dots\r\nlast line\r\n";
  EXPECT_EQ(transport->TestSmtp(learner), "");
  EXPECT_EQ(transport->TestPop3(teacher), "");

  transport->Send(learner, teacher.address, message);

  const int number = WaitForMail(teacher, marker);
  ASSERT_GT(number, 0) << "the mail did not arrive";
  auto mailbox = transport->OpenMailbox(teacher);
  auto entries = mailbox->List();
  auto entry = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.number == number; });
  ASSERT_NE(entry, entries.end());
  EXPECT_FALSE(entry->uid.empty());

  const std::string top = mailbox->Top(number);
  EXPECT_THAT(top, HasSubstr("Subject: answers " + marker + "\r\n"));
  EXPECT_THAT(top, HasSubstr("Delivered-To: teacher@localhost"));
  EXPECT_THAT(top, Not(HasSubstr("first line")));

  const std::string whole = mailbox->Retrieve(number);
  EXPECT_THAT(whole, HasSubstr("\r\n\r\nfirst line\r\n.\r\n..two dots\r\nlast line\r\n"));
  EXPECT_EQ(whole.size(), entry->size);
  // The session stays usable after a retrieval, and a second mailbox sees the same UIDs.
  EXPECT_EQ(mailbox->Top(number), top);
  auto again = transport->OpenMailbox(teacher)->List();
  ASSERT_GE(again.size(), entries.size());
  EXPECT_EQ(again[static_cast<std::size_t>(number - 1)].uid, entry->uid);
}

INSTANTIATE_TEST_SUITE_P(BothTlsModes, CurlTransportTls,
                         ::testing::Values(TTlsMode{"StartTls", TMailSecurity::StartTls},
                                           TTlsMode{"Implicit", TMailSecurity::Implicit}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every way in with a wrong password gives the server's refusal, never the password.
TEST_F(CurlTransport, AWrongPasswordGivesTheReasonForEveryServerAndMode) {
  for (auto security : {TMailSecurity::StartTls, TMailSecurity::Implicit}) {
    auto account = servers.Account("learner", security);
    account.password = "wrong-password-77";
    const std::string smtp = transport->TestSmtp(account);
    const std::string pop3 = transport->TestPop3(account);
    std::string send;
    try {
      transport->Send(account, "teacher@localhost", "Subject: x\r\n\r\nx\r\n");
    } catch (const std::runtime_error& error) {
      send = error.what();
    }
    std::string open;
    try {
      transport->OpenMailbox(account);
    } catch (const std::runtime_error& error) {
      open = error.what();
    }
    for (const std::string& reason : {smtp, pop3, send, open}) {
      SCOPED_TRACE(reason);
      EXPECT_THAT(reason, HasSubstr("拒绝登录"));
      EXPECT_THAT(reason, HasSubstr("localhost:"));
      EXPECT_THAT(reason, Not(HasSubstr(account.password)));
    }
  }
}

// A server whose certificate the given authority did not sign is refused before logging in,
// in both modes and on both servers.
TEST_F(CurlTransport, ACertificateNotSignedByTheCaFileIsRefused) {
  for (auto security : {TMailSecurity::StartTls, TMailSecurity::Implicit}) {
    auto account = servers.Account("learner", security);
    account.caFile = servers.otherCaFile;
    for (const std::string& reason : {transport->TestSmtp(account), transport->TestPop3(account)}) {
      EXPECT_THAT(reason, HasSubstr("证书未通过验证"));
    }
  }
}

// Plain text is refused before connecting unless the host is this computer; to a loopback
// server it works as far as that server allows: this SMTP server offers no log-in and takes no
// mail before TLS, and says so.
TEST_F(CurlTransport, PlainTextIsOnlyForALoopbackHost) {
  auto account = servers.Account("learner", TMailSecurity::Plain);
  EXPECT_EQ(transport->TestPop3(account), "");
  EXPECT_THAT(transport->TestSmtp(account), HasSubstr("不接受登录，无法验证邮箱密码"));
  try {
    transport->Send(account, "teacher@localhost", "Subject: x\r\n\r\nx\r\n");
    FAIL() << "a mail went without TLS to a server that requires it";
  } catch (const std::runtime_error& error) {
    EXPECT_THAT(error.what(), HasSubstr("STARTTLS"));
  }

  for (const char* host : {"192.0.2.7", "no-such-host.invalid"}) {
    SCOPED_TRACE(host);
    account.smtp.host = host;
    account.pop3.host = host;
    EXPECT_EQ(transport->TestSmtp(account), exercises::kPlainOnlyToLoopbackMessage + std::string(host));
    EXPECT_EQ(transport->TestPop3(account), exercises::kPlainOnlyToLoopbackMessage + std::string(host));
    EXPECT_THROW(transport->Send(account, "teacher@localhost", "x"), std::runtime_error);
  }
}

// The server's own words reach the user when it refuses a recipient: here any destination but
// the local accounts.
TEST_F(CurlTransport, ARefusedRecipientGivesTheServersReason) {
  auto learner = servers.Account("learner", TMailSecurity::StartTls);
  try {
    transport->Send(learner, "someone@example.com", "Subject: x\r\n\r\nx\r\n");
    FAIL() << "a mail to another destination was accepted";
  } catch (const std::runtime_error& error) {
    EXPECT_THAT(error.what(), HasSubstr("拒绝"));
    EXPECT_THAT(error.what(), HasSubstr("Relay access denied"));
  }
}

// Addresses that would end or extend an SMTP command, and hosts that would change the URL, are
// refused before anything is sent.
TEST_F(CurlTransport, AddressesAndHostsThatCouldInjectAreRefused) {
  auto learner = servers.Account("learner", TMailSecurity::StartTls);
  for (const char* recipient :
       {"teacher@localhost\r\nRCPT TO:<someone@example.com>", "teacher@localhost>", "teacher @localhost", "teacher",
        ""}) {
    SCOPED_TRACE(recipient);
    EXPECT_THROW(transport->Send(learner, recipient, "Subject: x\r\n\r\nx\r\n"), std::runtime_error);
  }
  auto bad = learner;
  bad.address = "learner@localhost\nDATA";
  EXPECT_THROW(transport->Send(bad, "teacher@localhost", "x"), std::runtime_error);
  for (const char* host : {"localhost/evil", "user@localhost", "local host", ""}) {
    SCOPED_TRACE(host);
    bad = learner;
    bad.smtp.host = host;
    bad.pop3.host = host;
    EXPECT_THAT(transport->TestSmtp(bad), HasSubstr("不正确"));
    EXPECT_THAT(transport->TestPop3(bad), HasSubstr("不正确"));
  }
}

// A message beyond the bound of a retrieval (50 MB and a margin) is refused with a reason while it
// arrives; its headers still read, and the mailbox goes on.
TEST_F(CurlTransport, AMessageBeyondTheBoundIsRefusedAndTheMailboxGoesOn) {
  const std::string marker = Marker();
  std::string big = "From: teacher@localhost\r\nSubject: big " + marker + "\r\n\r\n";
  const std::string line = std::string(998, 'x') + "\r\n";
  while (big.size() < 76u * 1024 * 1024) big += line;
  ASSERT_TRUE(PutInMaildir(servers, "spare", marker + ".big", big));
  auto spare = servers.Account("spare", TMailSecurity::Implicit);
  const int number = WaitForMail(spare, marker);
  ASSERT_GT(number, 0);

  auto mailbox = transport->OpenMailbox(spare);
  const auto entries = mailbox->List();
  EXPECT_EQ(entries[static_cast<std::size_t>(number - 1)].size, big.size());
  try {
    mailbox->Retrieve(number);
    FAIL() << "a message of " << big.size() << " bytes was retrieved";
  } catch (const std::runtime_error& error) {
    EXPECT_THAT(error.what(), HasSubstr("超过了允许的大小"));
  }
  EXPECT_THAT(mailbox->Top(number), HasSubstr("Subject: big " + marker));
  EXPECT_EQ(mailbox->List().size(), entries.size());
}

// A message number the mailbox does not have gives the server's reason.
TEST_F(CurlTransport, AMissingMessageGivesTheServersReason) {
  auto mailbox = transport->OpenMailbox(servers.Account("teacher", TMailSecurity::Implicit));
  try {
    mailbox->Retrieve(999999);
    FAIL() << "a missing message was retrieved";
  } catch (const std::runtime_error& error) {
    EXPECT_THAT(error.what(), HasSubstr("-ERR"));
  }
  EXPECT_NO_THROW(mailbox->List());
}

}  // namespace
}  // namespace zidezo::testing
