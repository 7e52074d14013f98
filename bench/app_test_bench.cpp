// The test dialog's question list and a test page measured with the real fonts, on the large bank
// of the exercise benchmarks, and pages of rich-text materials. Runs on the offscreen platform unless another is set.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableView>
#include <cstdlib>

#include "BigBank.h"
#include "dialogs/QuestionListModel.h"
#include "exercises/bank/Vocabulary.h"
#include "exercises/composition/QuestionFilter.h"
#include "exercises/bank/Question.h"
#include "exercises/session/LayoutTools.h"
#include "exercises/session/TestSession.h"
#include "learners/User.h"
#include "views/EngineDevices.h"
#include "controls/SafeTextBrowser.h"
#include <QTemporaryDir>
#include <QTextDocument>

#include "shell/DataCenterLink.h"
#include "shell/Dialogs.h"
#include "shell/MainWindow.h"
#include "views/ReciteWorld.h"

namespace {

using namespace zidezo;
using namespace zidezo::exercises;
using namespace zidezo::bench;

// A page of 600 x 500 pixels in Arial 12.
TPageGeometry PageOf600By500() {
  TPageGeometry geometry;
  geometry.width = 600;
  geometry.page_height = 500;
  geometry.text_font = TFontSpec{"Arial", 12, false};
  return geometry;
}

// The list of the root with every node below it, read and filled into the view's model (50,000 rows).
void DialogQuestionListOf40000Questions(benchmark::State& state) {
  BigBank& big = Big();
  app::TQuestionListModel model(QuestionTypeTitles());
  QTableView view;
  view.setModel(&model);
  TListRequest request;
  request.include_below = true;
  for (auto _ : state) {
    std::vector<std::unique_ptr<TQuestion>> questions;
    std::string error;
    if (!ListQuestions(big.Bank(), kLearner, request, QuestionTypeTitles(), questions, error)) state.SkipWithError(error.c_str());
    model.SetQuestions(std::move(questions));
  }
  state.counters["rows"] = model.Count();
}
BENCHMARK(DialogQuestionListOf40000Questions)->Unit(benchmark::kMillisecond);

// The pages of a 100-question paper laid out with Qt's font metrics (a page of 600 x 500 pixels).
void TestPagesWithRealFonts(benchmark::State& state) {
  BigBank& big = Big();
  TTestSession session(big.Bank(), kLearner, kKey, QuestionTypeTitles());
  std::string error;
  if (!session.Load(TSessionSource{TSourceKind::Paper, 7, {}, false}, error)) state.SkipWithError(error.c_str());
  app::TQtTextMetrics metrics;
  const TPageGeometry geometry = PageOf600By500();
  std::size_t pages = 0;
  for (auto _ : state) pages = session.Layout(metrics, geometry).size();
  state.counters["pages"] = static_cast<double>(pages);
}
BENCHMARK(TestPagesWithRealFonts)->Unit(benchmark::kMillisecond);

// Thirty reading materials in rich text (five formatted paragraphs each) laid out with Qt's font
// metrics: read through the bounded reader, cut between paragraphs, measured.
void RichTextMaterialsWithRealFonts(benchmark::State& state) {
  std::string document = "{\\rtf1\\ansi{\\colortbl;\\red192\\green0\\blue0;}{\\b\\fs28 The City Library\\par}";
  for (int paragraph = 0; paragraph < 4; ++paragraph) {
    document += "The library opens at {\\cf1 nine in the morning} and closes at {\\i eight in the evening}; children under "
                "twelve come with an adult and books are borrowed for {\\ul three weeks}.\\par ";
  }
  document += "}";
  std::vector<std::unique_ptr<TQuestion>> materials;
  for (int i = 0; i < 30; ++i) {
    auto material = std::make_unique<TQuestion>();
    material->QuestionType = kReading;
    material->QuestionSuiteFlag = 0;
    material->Text = document;
    material->SetTool(ToolForType(kReading));
    materials.push_back(std::move(material));
  }
  app::TQtTextMetrics metrics;
  const TPageGeometry geometry = PageOf600By500();
  std::size_t pages = 0;
  for (auto _ : state) {
    TPageBuilder builder(metrics, geometry, TPageMode::Answering);
    for (const auto& material : materials) material->Tool()->AddRows(builder);
    pages = builder.Pages().size();
  }
  state.counters["pages"] = static_cast<double>(pages);
}
BENCHMARK(RichTextMaterialsWithRealFonts)->Unit(benchmark::kMillisecond);

// The materials that once held the program for minutes, from reading to the shown pane: refused
// at once with their reason, or laid out and shown (a page's rows set into the rich pane).
std::string Repeated(const std::string& piece, std::size_t bytes) {
  std::string text;
  text.reserve(bytes + piece.size());
  while (text.size() < bytes) text += piece;
  return text;
}

std::string OversizedMaterial(int which) {
  const std::string pixel = "data:image/png;base64," + std::string(400, 'A');
  switch (which) {
    case 0: return "<html><body>" + Repeated("<p>Some <b>bold</b> words, <i>src</i>=x.</p>\n", 240u << 10) + "</body></html>";
    case 1: return "{\\rtf1 " + Repeated("The quick brown fox jumps over the lazy dog.\\par ", 11776u << 10) + "}";
    case 2: return "<p>" + Repeated("<img src=\"" + pixel + "\">", 15u << 20) + "</p>";
    case 3: return "{\\rtf1\\uc1 " + Repeated("\\u-10000?\\u99999999?", 8u << 20) + "}";
    case 4: return "{\\rtf1 " + Repeated("A line of a story that goes on.\\par ", 380u << 10) + "}";
    default: return "<p>" + Repeated("One long paragraph without an end. ", 380u << 10) + "</p>";
  }
}

void OversizedMaterialShownOrRefused(benchmark::State& state) {
  auto material = std::make_unique<TQuestion>();
  material->QuestionType = kReading;
  material->QuestionSuiteFlag = 0;
  material->Text = OversizedMaterial(static_cast<int>(state.range(0)));
  material->SetTool(ToolForType(kReading));
  app::TQtTextMetrics metrics;
  const TPageGeometry geometry = PageOf600By500();
  app::TSafeTextBrowser pane;
  pane.resize(geometry.width, geometry.page_height);
  std::size_t pages = 0;
  for (auto _ : state) {
    TPageBuilder builder(metrics, geometry, TPageMode::Answering);
    material->Tool()->AddRows(builder);
    pages = builder.Pages().size();
    const auto& rows = builder.Pages().front().rows;
    if (!rows.empty()) pane.setHtml(QString::fromStdString(rows.front().html.empty() ? rows.front().text : rows.front().html));
    pane.document()->size();  // laid out
  }
  state.counters["pages"] = static_cast<double>(pages);
}
// 240 KB HTML, 11.5 MB rich text, 15 MB pictures, 8 MB invalid escapes, 380 KB of paragraphs, one 380 KB paragraph.
BENCHMARK(OversizedMaterialShownOrRefused)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(1);

// Closing the program with the ready learner's library book open and states given to a screen of
// its words: the main window closes, the reciting world records what was given and goes, then the
// data center closes its databases (goal: under 0.3 s).
class TSilentDialogs final : public app::IDialogs {
 public:
  void Message(QWidget*, const QString&, const QString&, app::TMessageKind) override {}
};

void ClosingTheProgramWithABookOpen(benchmark::State& state) {
  QTemporaryDir home;
  const DataPaths paths{home.path().toStdString()};
  {
    app::TDataCenterLink installation(paths);
    std::string error;
    if (!installation.Open(error)) state.SkipWithError(error.c_str());
  }
  TSilentDialogs dialogs;
  for (auto _ : state) {
    state.PauseTiming();
    auto link = std::make_unique<app::TDataCenterLink>(paths);
    std::string error;
    if (!link->Open(error) || !link->Login(static_cast<int>(link->LearnerNames().indexOf("学生")), "")) {
      state.SkipWithError("the ready learner cannot log in");
      break;
    }
    app::TfrmZavoDuzade::TOptions options;
    options.data_root = link->DataRoot();
    options.world_factory = app::ReciteWorldFactory(link->Center());
    options.use_tray = false;
    options.use_hot_key = false;
    auto window = std::make_unique<app::TfrmZavoDuzade>(*link, dialogs, options);
    window->show();
    window->StartWorld();
    for (int row = 0; row < 10; ++row) {
      window->HandleKey(Qt::Key_2, Qt::NoModifier);
      window->HandleKey(Qt::Key_Down, Qt::NoModifier);
    }
    QCoreApplication::processEvents();
    state.ResumeTiming();
    window->close();
    window.reset();
    link.reset();
  }
}
BENCHMARK(ClosingTheProgramWithABookOpen)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
