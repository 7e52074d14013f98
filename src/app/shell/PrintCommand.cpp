/*
 * Runs the print-words and print-sentences commands: it checks the arguments and options, opens
 * the data root, finds the learner and the book, and writes the filtered items of that book to a
 * PDF. The steps stop at the first failure. Refuse and IntegerOption return 2 for argument errors,
 * and a failure to open, find, read or write returns 1. The layout and filter start from their
 * defaults, and options only change them.
 */
#include "shell/PrintCommand.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <cstring>
#include <iostream>
#include <limits>

#include "controls/Fonts.h"
#include "data/DataRoot.h"
#include "learners/DataCenter.h"
#include "learners/Lookup.h"
#include "learners/UserBook.h"
#include "printing/PrintTable.h"
#include "printing/PrintableSet.h"
#include "views/Report.h"

namespace zidezo::app {

namespace {

constexpr const char* kWordsCommand = "print-words";
constexpr const char* kSentencesCommand = "print-sentences";

// Writes the message to stderr and returns exit code 2, the code for a wrong argument.
int Refuse(const QString& message) {
  std::cerr << message.toStdString() << "\n";
  return 2;
}

// An integer option; false (after saying so) when it is given and is not one.
bool IntegerOption(const QCommandLineParser& parser, const QString& name, int& value) {
  // If the option is absent, value keeps the default the caller gave it.
  if (!parser.isSet(name)) return true;
  bool ok = false;
  const int read = parser.value(name).toInt(&ok);
  if (!ok) {
    std::cerr << "--" << name.toStdString() << " 需要一个整数：" << parser.value(name).toStdString() << "\n";
    return false;
  }
  value = read;
  return true;
}

}  // namespace

bool IsPrintCommand(int argc, char** argv) {
  // Only argv[1] is compared, so a command name given in any later position does not count.
  return argc > 1 && (std::strcmp(argv[1], kWordsCommand) == 0 || std::strcmp(argv[1], kSentencesCommand) == 0);
}

int RunPrintCommand(int argc, char** argv) {
  // The pages are drawn without a screen.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  parser.addPositionalArgument("command", "print-words | print-sentences");
  parser.addPositionalArgument("USER", QStringLiteral("用户的名字或编号"));
  parser.addPositionalArgument("BOOK", QStringLiteral("书本的名字或编号"));
  parser.addOptions({{"home", QStringLiteral("数据目录"), "DIR"},
                     {"pdf", QStringLiteral("写入的 PDF 文件"), "FILE"},
                     {"columns", QStringLiteral("每页列数 1 或 2"), "N"},
                     {"paper", QStringLiteral("纸型 A4 或 A5"), "PAPER"},
                     {"no-translation", QStringLiteral("不打印释义")},
                     {"examples", QStringLiteral("打印例句")},
                     {"min-score", QStringLiteral("记忆分值大于等于"), "N"},
                     {"max-score", QStringLiteral("记忆分值小于等于"), "N"},
                     {"no-explanation", QStringLiteral("不打印句子的解释")},
                     {"analysis", QStringLiteral("打印句子的分析")}});
  // QCommandLineParser::process handles --help and unknown options itself and ends the program.
  parser.process(application);
  const QStringList positional = parser.positionalArguments();
  const bool sentences = positional.value(0) == kSentencesCommand;
  // The positional arguments include the command name, so the three required are the command, USER
  // and BOOK.
  if (positional.size() != 3) {
    return Refuse(QStringLiteral("用法：zidezo %1 USER BOOK --pdf FILE [--home DIR] [--columns 1|2] [--paper A4|A5]")
                      .arg(positional.value(0)));
  }
  if (parser.value("pdf").isEmpty()) return Refuse(QStringLiteral("需要 --pdf FILE：写入哪个文件？"));
  if (parser.isSet("home") && parser.value("home").isEmpty()) return Refuse(QStringLiteral("选项 --home 的值不能为空。"));

  // Sentence books start from the sentence print settings' own layout; word books start from a
  // default TPrintLayout.
  TPrintLayout layout = sentences ? TSentencePrintSettings().layout : TPrintLayout{};
  if (parser.isSet("paper")) {
    // The comparison ignores case, so "a5" is accepted as A5.
    const QString paper = parser.value("paper").toUpper();
    if (paper != "A4" && paper != "A5") return Refuse(QStringLiteral("--paper 只能是 A4 或 A5：%1").arg(parser.value("paper")));
    layout.paper = paper == "A5" ? TPaper::kA5 : TPaper::kA4;
  }
  if (!IntegerOption(parser, "columns", layout.columns)) return 2;
  if (layout.columns < 1 || layout.columns > 2) return Refuse(QStringLiteral("--columns 只能是 1 或 2"));
  // Two columns on A5 are refused only when --columns is given. A default of two columns on A5
  // paper goes on to Normalised.
  if (layout.paper == TPaper::kA5 && layout.columns == 2 && parser.isSet("columns")) {
    return Refuse(QStringLiteral("A5 纸每页只能打印一列"));
  }
  layout = layout.Normalised();
  TPrintFilter filter;
  // With no score options, the bounds cover the whole int range, so no item is left out by its
  // score.
  filter.min_ability = std::numeric_limits<int>::min();
  filter.max_ability = std::numeric_limits<int>::max();
  filter.rounds = 0;  // every reciting count
  if (!IntegerOption(parser, "min-score", filter.min_ability) || !IntegerOption(parser, "max-score", filter.max_ability)) {
    return 2;
  }

  InstallFontSubstitutions();
  const DataPaths paths{ResolveDataRoot(parser.value("home").toStdString())};
  TDataCenter center(paths);
  std::string error;
  if (!center.Open(error)) {
    std::cerr << "无法打开安装：" << error << "\n";
    return 1;
  }
  const std::string learner_name = positional[1].toStdString();
  const std::string book_name = positional[2].toStdString();
  TUser* user = FindLearnerByName(center, learner_name);
  if (user == nullptr) {
    std::cerr << "没有用户：" << learner_name << "\n";
    return 1;
  }
  TUserBook* book = FindBookByName(*user, book_name);
  if (book == nullptr) {
    std::cerr << "用户" << user->Name() << "没有书本：" << book_name << "\n";
    return 1;
  }
  // A book of the wrong kind is an argument error (exit code 2): the message names the command
  // that fits the book.
  if (book->IsSentenceBook() != sentences) {
    std::cerr << "书本「" << book->Name() << "」是" << (book->IsSentenceBook() ? "句子" : "单词") << "书本，请用 zidezo "
              << (book->IsSentenceBook() ? kSentencesCommand : kWordsCommand) << "\n";
    return 2;
  }
  const auto set = ReadPrintableSet(*book, {}, error);
  if (!set) {
    std::cerr << error << "\n";
    return 1;
  }
  std::vector<TPrintableItem> items = filter.Apply(*set);
  // Only word items get English explanations, looked up in the installation's dictionary.
  if (!sentences) AddEnglishExplanations(items, center.Dictionary());

  const TReportMetrics metrics;
  const TReportOptions options = ReportOptions(layout);
  const QString file = parser.value("pdf");
  QString failure;
  int pages = 0;
  if (sentences) {
    TSentencePrintSettings settings;
    settings.layout = layout;
    settings.explanation = !parser.isSet("no-explanation");
    settings.analysis = parser.isSet("analysis");
    pages = TdmReport::SentencesToPdf(BuildSentencePrintTable(items, settings, metrics), options, file, failure);
  } else {
    TWordPrintSettings settings;
    settings.layout = layout;
    settings.translation = !parser.isSet("no-translation");
    settings.examples = parser.isSet("examples");
    pages = TdmReport::WordsToPdf(BuildWordPrintTable(items, settings, metrics), options, file, failure);
  }
  // A page count of 0 means the PDF was not written; the report function's failure text says why.
  if (pages == 0) {
    std::cerr << failure.toStdString() << "\n";
    return 1;
  }
  std::cout << "书本「" << book->Name() << "」：" << items.size() << (sentences ? " 个句子，" : " 个单词，") << pages
            << " 页，写入 " << file.toStdString() << "\n";
  return 0;
}

}  // namespace zidezo::app
