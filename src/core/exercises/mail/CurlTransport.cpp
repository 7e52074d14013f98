#include <stdexcept>

#include "exercises/mail/MailAccount.h"

namespace zidezo::exercises {
namespace {

// Placeholder until the libcurl transport lands: every network call fails with a clear reason.
class TNoTransport final : public IMailTransport {
 public:
  void Send(const TMailAccount&, const std::string&, const std::string&) override { throw std::runtime_error(kReason); }
  std::unique_ptr<IMailbox> OpenMailbox(const TMailAccount&) override { throw std::runtime_error(kReason); }
  std::string TestSmtp(const TMailAccount&) override { return kReason; }
  std::string TestPop3(const TMailAccount&) override { return kReason; }

 private:
  static constexpr const char* kReason = "此版本没有邮件网络功能";
};

}  // namespace

std::unique_ptr<IMailTransport> MakeCurlTransport() { return std::make_unique<TNoTransport>(); }

}  // namespace zidezo::exercises
