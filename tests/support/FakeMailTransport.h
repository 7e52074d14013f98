#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "exercises/mail/MailAccount.h"
#include "learners/User.h"

namespace zidezo::testing {

// A mail server in memory: what is sent is kept (and, when deliverSent, put into the mailbox as
// the recipient's server would); the mailbox answers LIST, UIDL, TOP and RETR from its mails.
class TFakeMailTransport final : public exercises::IMailTransport {
 public:
  struct TSent {
    std::string recipient;
    std::string message;
  };
  struct TStored {
    std::string uid;
    std::string raw;
    std::uint64_t listedSize = 0;  // 0: the raw size
  };

  // Adds a mail to the end of the box (the highest number) and returns its UID.
  std::string Deliver(std::string raw, std::uint64_t listedSize = 0);
  void Remove(int number);  // as a DELE and QUIT would: later numbers move down

  void Send(const exercises::TMailAccount& account, const std::string& recipient, const std::string& message) override;
  std::unique_ptr<exercises::IMailbox> OpenMailbox(const exercises::TMailAccount& account) override;
  std::string TestSmtp(const exercises::TMailAccount& account) override;
  std::string TestPop3(const exercises::TMailAccount& account) override;

  std::vector<TSent> sent;
  std::vector<TStored> mailbox;
  std::set<std::string> refusedRecipients;  // Send throws for these
  bool deliverSent = false;
  std::string connectionError;  // non-empty: opening the mailbox and sending fail with it
  int retrieveFailsAt = 0;      // non-zero: RETR of that message number fails
  int topRefusedAt = 0;         // non-zero: the server answers TOP of that number with -ERR
  int tops = 0;
  int retrieves = 0;
  std::vector<int> retrieved;  // message numbers in RETR order

 private:
  int nextUid_ = 1;
};

// A learner's complete mail settings on made-up servers (learner@school.example, password "secret").
inline TUserFields LearnerMailFields() {
  TUserFields fields;
  fields.smtp_host = "smtp.school.example";
  fields.pop3_host = "pop3.school.example";
  fields.email_address = "learner@school.example";
  fields.email_password = "secret";
  return fields;
}

// The header lines of a raw message: everything before the first empty line.
std::string HeaderPart(const std::string& raw);

}  // namespace zidezo::testing
