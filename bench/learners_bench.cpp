// Learners: creating a user, filling a book from a 100,000-word library book, one page of 50
// items, and importing a 100,000-word list.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "data/AdoChannel.h"
#include "learners/DataCenter.h"
#include "learners/Library.h"
#include "learners/NewInstallation.h"
#include "learners/UserBook.h"

namespace {

using namespace zidezo;
namespace fs = std::filesystem;

// The number of lines WriteWordList writes, and so the number of words in the shared library book
// that FillBookWith100000Words copies and Import100000Words imports again.
constexpr int kWords = 100000;

// The process id in the name keeps the runs of different processes apart. The folder is only
// cleared here, not created: WriteWordList creates it, and the installation goes below it in
// "home".
fs::path BenchFolder(const char* name) {
  auto folder = fs::temp_directory_path() / (std::string(name) + std::to_string(getpid()));
  fs::remove_all(folder);
  return folder;
}

// Writes one line per word with five tab-separated fields, each word numbered by its index. For i
// = 7 the line starts "benchword7", so all 100,000 words differ.
fs::path WriteWordList(const fs::path& folder) {
  fs::create_directories(folder);
  const auto file = folder / "words.txt";
  std::ofstream out(file);
  for (int i = 0; i < kWords; ++i) {
    out << "benchword" << i << "\tˈwɜːd\tn. 单词" << i << "\tThis is word " << i << ".\t这是单词。\n";
  }
  return file;
}

// One installation with a 100,000-word library book, shared by the benchmarks.
struct Installation {
  // paths is built from folder in the initialiser list, which works because folder is declared
  // before paths. The order of the steps matters: Import needs both the word list written and the
  // data centre open.
  Installation() : folder(BenchFolder("zidezo-bench-learners")), paths{folder / "home"} {
    std::string error;
    EnsureInstallation(paths, error);
    list = WriteWordList(folder);
    center = std::make_unique<TDataCenter>(paths);
    center->Open(error);
    library_book = Import();
  }
  // The data centre is released before its folder is deleted, so the database is closed before its
  // files go.
  ~Installation() {
    center.reset();
    fs::remove_all(folder);
  }
  // Reads the list and adds it as a new book, numbered by NextBookNumber(1), inside one
  // transaction. Every call adds another book of 100,000 words, so Import100000Words makes the
  // shared installation grow. The lambda always returns true, so the transaction does not depend
  // on the counts.
  int Import() {
    TAdoChannel& channel = center->Channel();
    TLibraryWriter writer(channel, nullptr);
    TImportCounts counts;
    const auto words = ReadWordList(list);
    channel.InTransaction([&] {
      counts = writer.AddWordBook({writer.NextBookNumber(1), 1, "bench", "bench"}, words);
      return true;
    });
    return counts.book;
  }
  fs::path folder;
  DataPaths paths;
  fs::path list;
  std::unique_ptr<TDataCenter> center;
  // The number of the book from the constructor's first import, which the fill and page benchmarks
  // copy from.
  int library_book = 0;
};

// The function-local static is built on the first call and destroyed at exit, so every benchmark
// in the process sees the users and books that earlier ones left behind.
Installation& Shared() {
  static Installation installation;
  return installation;
}

// The counter and the process id keep every name distinct. For example, the third iteration in
// process 4242 creates "bench2-4242". The users pile up in the shared installation.
void CreateUser(benchmark::State& state) {
  TDataCenter& center = *Shared().center;
  int made = 0;
  for (auto _ : state) {
    TUserFields fields;
    fields.name = "bench" + std::to_string(made++) + "-" + std::to_string(getpid());
    std::string error;
    benchmark::DoNotOptimize(center.CreateUser(fields, error));
  }
}
BENCHMARK(CreateUser)->Unit(benchmark::kMillisecond);

void FillBookWith100000Words(benchmark::State& state) {
  Installation& installation = Shared();
  // Relies on the installation having at least one learner, since front() is called on the list
  // without a check.
  TUser* user = installation.center->Learners().front();
  for (auto _ : state) {
    std::string error;
    TUserBook* book = user->AddBook(kWordBook, "fill", false, 1, kWordDefaultsBook, user->Number(), error);
    benchmark::DoNotOptimize(book->AddBookContents(kWordBook, book->Number(), installation.library_book));
    // The book is removed outside the timing, so each timed iteration adds and fills a new book
    // from the same starting state.
    state.PauseTiming();
    user->RemoveBook(book);
    state.ResumeTiming();
  }
}
BENCHMARK(FillBookWith100000Words)->Unit(benchmark::kMillisecond)->Iterations(3);

void LoadOnePageOf50(benchmark::State& state) {
  Installation& installation = Shared();
  TUser* user = installation.center->Learners().front();
  std::string error;
  TUserBook* book = user->AddBook(kWordBook, "page", false, 1, kWordDefaultsBook, user->Number(), error);
  book->AddBookContents(kWordBook, book->Number(), installation.library_book);
  // Opens a named query over this user's items in the book, ordered by word index, and
  // LoadItemPage reads its pages by this name.
  installation.center->Channel().OpenNamedQuery("Page", std::string(kWordItemSelect) + " order by recite.Word_Index",
                                                {Int(user->Number()), Int(book->Number())});
  int page = 0;
  for (auto _ : state) {
    // The book holds 100,000 words, and 100,000 / 50 gives 2,000 pages, so the page index runs
    // from 0 to 1999 and then wraps to 0.
    auto items = user->LoadItemPage("Page", 50, true, *book, false, page++ % 2000);
    benchmark::DoNotOptimize(items);
  }
  user->RemoveBook(book);
}
BENCHMARK(LoadOnePageOf50)->Unit(benchmark::kMicrosecond);

void Import100000Words(benchmark::State& state) {
  Installation& installation = Shared();
  // Each iteration imports the whole list once more as a new book, which is why Iterations(2)
  // limits the run.
  for (auto _ : state) benchmark::DoNotOptimize(installation.Import());
}
BENCHMARK(Import100000Words)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
