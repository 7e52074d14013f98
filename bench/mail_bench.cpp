// The mailbox scan: the headers of 1,000 mails (a third of them tagged papers, some answer mails,
// the rest other mail) read through ScanMailbox over the in-memory server, against the mail store.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "FakeMailTransport.h"
#include "crypto/CipherKeys.h"
#include "exercises/mail/MailExchange.h"
#include "exercises/mail/MailStore.h"
#include "learners/User.h"

namespace {

using namespace zidezo;
using namespace zidezo::exercises;

constexpr int kMails = 1000;

struct Folder {
  Folder() : path(std::filesystem::temp_directory_path() / ("zidezo-bench-mail-" + std::to_string(getpid()))) {
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~Folder() { std::filesystem::remove_all(path); }
  std::filesystem::path path;
};

std::string Mail(int i, const std::string& key) {
  std::string subject = "周报 " + std::to_string(i);
  if (i % 3 == 0) subject = TaggedSubject("第" + std::to_string(i) + "单元测验", {0, kPaperMailKind, 40000, MailTagRandom()}, key);
  if (i % 7 == 1) subject = TaggedSubject("答题信息", {0, kAnswerMailKind, 3000, MailTagRandom()}, key);
  // Large enough that the scan does not read offered mails whole: the figure is the header scan.
  return "From: Teacher <teacher@school.example>\r\nTo: learner@school.example\r\nSubject: " + subject +
         "\r\nDate: Mon, 7 Dec 2026 10:00:00 +0800\r\nMessage-ID: <" + std::to_string(i) +
         "@school.example>\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" +
         std::string(70 * 1024, 'x') + "\r\n";
}

void BM_ScanThousandMails(benchmark::State& state) {
  const Folder folder;
  const std::string key = TCipherKeys::Defaults().mailTag;
  testing::TFakeMailTransport server;
  for (int i = 0; i < kMails; ++i) server.Deliver(Mail(i, key));
  const TMailAccount account = MailAccountOf(testing::LearnerMailFields());
  std::string error;
  const auto store = TMailStore::Open(folder.path / kMailStoreFileName, true, error);
  if (!store) {
    state.SkipWithError(error.c_str());
    return;
  }
  const TReceiveRequest request;
  std::size_t offered = 0;
  for (auto _ : state) {
    const TScanResult scan = ScanMailbox(server, account, store.get(), request, key, 46000, nullptr);
    offered = scan.offered.size();
    benchmark::DoNotOptimize(offered);
  }
  state.counters["offered"] = static_cast<double>(offered);
  state.counters["mails"] = kMails;
}
BENCHMARK(BM_ScanThousandMails)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
