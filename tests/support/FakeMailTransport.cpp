/*
 * An in-memory mail transport for tests. Send records each message in sent and, when deliverSent
 * is set, also appends it to mailbox. OpenMailbox returns a view that reads that same mailbox and
 * updates the transport's tops, retrieves and retrieved, so a test can check all three on the
 * transport afterwards. The view numbers mails from 1 in mailbox order, so Remove shifts later
 * numbers down. Setting connectionError, refusedRecipients, topRefusedAt or retrieveFailsAt makes
 * the chosen calls throw.
 */
#include "FakeMailTransport.h"

#include <stdexcept>

namespace zidezo::testing {
namespace {

class TFakeMailbox final : public exercises::IMailbox {
 public:
  explicit TFakeMailbox(TFakeMailTransport& server) : server_(server) {}

  std::vector<exercises::TMailboxEntry> List() override {
    std::vector<exercises::TMailboxEntry> entries;
    for (std::size_t i = 0; i < server_.mailbox.size(); ++i) {
      const auto& mail = server_.mailbox[i];
      // Numbers are positions plus one; a non-zero listedSize overrides the real length, so a mail
      // delivered with listedSize 5000 is listed at 5000 whatever its raw size.
      entries.push_back({static_cast<int>(i + 1), mail.listedSize != 0 ? mail.listedSize : mail.raw.size(), mail.uid});
    }
    return entries;
  }
  std::string Top(int number) override {
    // Counted before the refusal check, so a refused TOP still adds to tops.
    ++server_.tops;
    if (number == server_.topRefusedAt) throw exercises::TMailRefusal("-ERR no such message");
    return HeaderPart(At(number).raw);
  }
  std::string Retrieve(int number) override {
    ++server_.retrieves;
    // Recorded before the failure check, so a failing RETR still shows in retrieved.
    server_.retrieved.push_back(number);
    if (number == server_.retrieveFailsAt) throw std::runtime_error("-ERR retrieval failed");
    return At(number).raw;
  }

 private:
  const TFakeMailTransport::TStored& At(int number) {
    if (number < 1 || number > static_cast<int>(server_.mailbox.size())) throw std::runtime_error("-ERR no such message");
    return server_.mailbox[static_cast<std::size_t>(number - 1)];
  }
  TFakeMailTransport& server_;
};

}  // namespace

std::string HeaderPart(const std::string& raw) {
  for (const char* separator : {"\r\n\r\n", "\n\n"}) {
    // CRLF is tried first; "A: b\r\n\r\nbody" gives "A: b\r\n\r\n", keeping the blank line, and a
    // message with no blank line is returned whole.
    if (const auto end = raw.find(separator); end != std::string::npos) return raw.substr(0, end + std::string(separator).size());
  }
  return raw;
}

std::string TFakeMailTransport::Deliver(std::string raw, std::uint64_t listedSize) {
  // UIDs come from a counter that Remove never rewinds, so a UID is not reused.
  std::string uid = "uid-" + std::to_string(nextUid_++);
  mailbox.push_back({uid, std::move(raw), listedSize});
  return uid;
}

void TFakeMailTransport::Remove(int number) { mailbox.erase(mailbox.begin() + (number - 1)); }

void TFakeMailTransport::Send(const exercises::TMailAccount&, const std::string& recipient, const std::string& message) {
  // A connection error is checked before the refused recipients, and neither failure adds to sent.
  if (!connectionError.empty()) throw std::runtime_error(connectionError);
  if (refusedRecipients.count(recipient) > 0) throw std::runtime_error("550 mailbox unavailable");
  sent.push_back({recipient, message});
  if (deliverSent) Deliver(message);
}

std::unique_ptr<exercises::IMailbox> TFakeMailTransport::OpenMailbox(const exercises::TMailAccount&) {
  if (!connectionError.empty()) throw std::runtime_error(connectionError);
  // The mailbox keeps a reference to this transport and must not outlive it.
  return std::make_unique<TFakeMailbox>(*this);
}

std::string TFakeMailTransport::TestSmtp(const exercises::TMailAccount&) { return connectionError; }

std::string TFakeMailTransport::TestPop3(const exercises::TMailAccount&) { return connectionError; }

}  // namespace zidezo::testing
