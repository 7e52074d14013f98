// A 5,000-word list printed as the print windows and the print command do it: the print table
// measured in the report's fonts, then its pages drawn into a PDF file (goal: under 3 s together);
// and the preview of a library book.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "controls/Fonts.h"
#include "learners/DataCenter.h"
#include "learners/Lookup.h"
#include "learners/NewInstallation.h"
#include "learners/User.h"
#include "printing/PrintableSet.h"
#include "printing/PrintTable.h"
#include "views/Report.h"

namespace zidezo {
namespace {

std::vector<TPrintableItem> FiveThousandWords() {
  std::vector<TPrintableItem> items;
  for (int i = 0; i < 5000; ++i) {
    TPrintableItem item;
    item.name = "word" + std::to_string(i) + (i % 50 == 0 ? "extraordinarilylongcompound" : "");
    item.symbol = i % 7 == 0 ? "ˌɪntərˈnæʃənəl" : "ðə";
    item.translation = "n. 单词；词语；话\r\nv. 用词语表达" + std::string(i % 3 == 0 ? "；措辞；说出来的话语和承诺" : "");
    item.example = "The word " + std::to_string(i) + " stands in an example sentence.\r\n这是一个例句。";
    items.push_back(std::move(item));
  }
  return items;
}

void BM_WordListToPdf(benchmark::State& state) {
  const auto items = FiveThousandWords();
  TWordPrintSettings settings;
  settings.examples = state.range(0) == 1;
  settings.layout.columns = 2;
  const app::TReportMetrics metrics;
  QTemporaryDir folder;
  const QString file = folder.filePath("words.pdf");
  int pages = 0;
  std::size_t rows = 0;
  for (auto _ : state) {
    const auto table = BuildWordPrintTable(items, settings, metrics);
    QString error;
    pages = app::TdmReport::WordsToPdf(table, app::ReportOptions(settings.layout), file, error);
    rows = table.size();
    benchmark::DoNotOptimize(pages);
  }
  state.counters["pages"] = pages;
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_WordListToPdf)->Arg(0)->Arg(1)->ArgName("examples")->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_WordPrintTableOnly(benchmark::State& state) {
  const auto items = FiveThousandWords();
  TWordPrintSettings settings;
  const app::TReportMetrics metrics;
  for (auto _ : state) benchmark::DoNotOptimize(BuildWordPrintTable(items, settings, metrics));
}
BENCHMARK(BM_WordPrintTableOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

// The preview of the ready learner's library book (181 words) as the word-list window opens it:
// the print table measured in the report's fonts, the preview window made, its pages drawn and
// shown (goal: under 0.15 s).
void BM_PreviewOfTheLibraryBook(benchmark::State& state) {
  QTemporaryDir home;
  const DataPaths paths{home.path().toStdString()};
  std::string error;
  if (!EnsureInstallation(paths, error)) state.SkipWithError(error.c_str());
  TDataCenter center(paths);
  if (!center.Open(error)) state.SkipWithError(error.c_str());
  TUser* learner = FindLearnerByName(center, kReadyLearnerName);
  if (learner == nullptr || !center.Login(learner, "")) state.SkipWithError("the ready learner cannot log in");
  TUserBook* book = learner ? FindBookByName(*learner, "基础词汇（一）") : nullptr;
  const auto items = book ? ReadPrintableSet(*book, TCategoryChoice{}, error) : std::nullopt;
  if (!items) {
    state.SkipWithError("the library book cannot be read");
    return;
  }
  const TWordPrintSettings settings;
  for (auto _ : state) {
    const app::TReportMetrics metrics;  // each word-list window measures afresh
    const auto rows = BuildWordPrintTable(*items, settings, metrics);
    auto preview = app::TdmReport::WordsPreview(rows, app::ReportOptions(settings.layout), nullptr);
    preview->show();
    QCoreApplication::processEvents();
    preview->close();
  }
  state.counters["words"] = static_cast<double>(items->size());
}
BENCHMARK(BM_PreviewOfTheLibraryBook)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace zidezo

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  zidezo::app::InstallFontSubstitutions();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
