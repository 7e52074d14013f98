// The mailbox scan: the headers of 1,000 mails (a third of them tagged papers, some answer mails,
// the rest other mail) read through ScanMailbox against the mail store, once over the in-memory
// server and once over real servers on loopback (POP3 with TLS: UIDL, LIST and TOP n 0 for each).
// The loopback run needs the servers of the mail tests:
//   scripts/mail-servers start /tmp/zidezo-mail    (as root)
//   ZIDEZO_MAIL_SERVERS_DIR=/tmp/zidezo-mail build/bin/bench_mail_bench
//   scripts/mail-servers stop /tmp/zidezo-mail
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "FakeMailTransport.h"
#include "MailServers.h"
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

// Scans the mailbox once per iteration against a new mail store, nothing yet received.
void MeasureScan(benchmark::State& state, IMailTransport& transport, const TMailAccount& account, const std::string& key) {
  const Folder folder;
  std::string error;
  const auto store = TMailStore::Open(folder.path / kMailStoreFileName, true, error);
  if (!store) {
    state.SkipWithError(error.c_str());
    return;
  }
  const TReceiveRequest request;
  std::size_t offered = 0;
  int total = 0;
  for (auto _ : state) {
    const TScanResult scan = ScanMailbox(transport, account, store.get(), request, key, nullptr);
    if (!scan.error.empty()) {
      state.SkipWithError(scan.error.c_str());
      return;
    }
    offered = scan.offered.size();
    total = scan.total;
    benchmark::DoNotOptimize(offered);
  }
  state.counters["offered"] = static_cast<double>(offered);
  state.counters["mails"] = total;
}

void BM_ScanThousandMails(benchmark::State& state) {
  const std::string key = TCipherKeys::Defaults().mailTag;
  testing::TFakeMailTransport server;
  for (int i = 0; i < kMails; ++i) server.Deliver(Mail(i, key));
  MeasureScan(state, server, MailAccountOf(testing::LearnerMailFields()), key);
}
BENCHMARK(BM_ScanThousandMails)->Unit(benchmark::kMillisecond);

// Puts the mails straight into the bench account's Maildir, replacing what was there: delivering
// 1,000 mails through SMTP would only slow the set-up.
bool FillMaildir(const testing::TMailServers& servers, const std::string& key, std::string& error) {
  std::error_code ignored;
  for (const char* sub : {"new", "cur"}) {
    for (const auto& file : std::filesystem::directory_iterator(servers.maildir / "bench" / sub, ignored)) {
      std::filesystem::remove(file.path(), ignored);
    }
  }
  for (int i = 0; i < kMails; ++i) {
    const std::string mail = Mail(i, key);
    const std::string name = "1800000000." + std::to_string(i) + ".bench,S=" + std::to_string(mail.size());
    if (!testing::PutInMaildir(servers, "bench", name, mail)) {
      error = "cannot put a mail into " + (servers.maildir / "bench").string();
      return false;
    }
  }
  return true;
}

void BM_ScanThousandMailsOverLoopback(benchmark::State& state) {
  std::string error;
  const auto servers = testing::RunningMailServers(error);
  if (!servers) {
    state.SkipWithError(error.c_str());
    return;
  }
  const std::string key = TCipherKeys::Defaults().mailTag;
  if (!FillMaildir(*servers, key, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const auto transport = MakeCurlTransport();
  MeasureScan(state, *transport, servers->Account("bench", zidezo::TMailSecurity::Implicit), key);
}
BENCHMARK(BM_ScanThousandMailsOverLoopback)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
