/*
 * Runs the built program as a separate process with its print commands against a freshly created
 * installation, then reads the PDFs it writes back with pdftotext and pdfinfo. SetUp creates the
 * installation, adds the library's sentence book to the ready learner, and reads every printable
 * word of the word book into book_words, so a test can check the PDF against the same words in the
 * same order. Print fixes the argument order the command line expects, and FooterNumbers finds a
 * page's footer line by the vertical position of the word "Zidezo". The whole file is compiled
 * only when ZIDEZO_PROGRAM names the program to run.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include "TestSupport.h"
#include "learners/DataCenter.h"
#include "learners/Lookup.h"
#include "learners/NewInstallation.h"
#include "learners/UserBook.h"
#include "printing/PrintableSet.h"

#ifdef ZIDEZO_PROGRAM

namespace zidezo {
namespace {

// Outcome of one child process: its exit code, or -1 when the exit status is not a normal exit
// (for example a crash), and its decoded standard output and error.
struct TRun {
  int code = -1;
  QString out, err;
};

// Waits at most 60 seconds, then reads both streams in full after the wait.
TRun RunProcess(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  process.waitForFinished(60000);
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// Drops every whitespace character, so the line breaks and spacing pdftotext inserts cannot break
// a comparison; for example "the [ðə]\nart." becomes "the[ðə]art.".
QString WithoutSpaces(QString text) { return text.remove(QRegularExpression(QStringLiteral("\\s"))); }

// A new installation whose ready learner also has the library's sentence book.
class PrintCommandTest : public ::testing::Test {
 protected:
  // The tools are needed by every test, so their absence skips rather than fails. The data is
  // prepared here in this process, while the printing program later opens the same home itself
  // through the --home argument.
  void SetUp() override {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty() || QStandardPaths::findExecutable("pdfinfo").isEmpty()) {
      GTEST_SKIP() << "pdftotext and pdfinfo (poppler-utils) are not installed";
    }
    std::string error;
    ASSERT_TRUE(EnsureInstallation(paths, error)) << error;
    TDataCenter center(paths);
    ASSERT_TRUE(center.Open(error)) << error;
    TUser* learner = FindLearnerByName(center, kReadyLearnerName);
    ASSERT_NE(learner, nullptr);
    TUserBook* sentences =
        learner->AddBook(kSentenceBook, "日常句子", false, 1, kSentenceDefaultsBook, learner->Number(), error);
    ASSERT_NE(sentences, nullptr) << error;
    ASSERT_TRUE(sentences->AddBookContents(kSentenceBook, sentences->Number(), 1001));
    TUserBook* words = FindBookByName(*learner, "基础词汇（一）");
    ASSERT_NE(words, nullptr);
    // An empty selection reads the whole book, in the order the printed list is expected to
    // follow.
    auto set = ReadPrintableSet(*words, {}, error);
    ASSERT_TRUE(set) << error;
    book_words = std::move(*set);
  }

  // Argument order is command, learner name, book, then --home and --pdf; extra options go after
  // them.
  TRun Print(const QString& command, const QString& book, const QString& pdf, const QStringList& more = {}) {
    return RunProcess(ZIDEZO_PROGRAM, QStringList{command, QString::fromUtf8(kReadyLearnerName), book, "--home",
                                           QString::fromStdString(paths.root.string()), "--pdf", pdf} +
                                   more);
  }
  // PDFs sit in the temporary folder beside "home", which lets the write-failure test list that
  // folder's files.
  QString Pdf(const char* name) { return QString::fromStdString(folder.File(name)); }
  // The numbers printed on the footer's line (the line of "Zidezo") of a page, left to right.
  static QStringList FooterNumbers(const QString& pdf, int page) {
    // With -bbox, pdftotext writes each word with its box; -f and -l limit it to one page, and "-"
    // sends it to standard output.
    const QString boxes = RunProcess("pdftotext", {"-bbox", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"}).out;
    // Group 1 is the word's top edge (yMin), group 2 its text.
    const QRegularExpression word(QStringLiteral("<word xMin=\"[\\d.]+\" yMin=\"([\\d.]+)\"[^>]*>([^<]+)</word>"));
    // Stays -1 when the page has no "Zidezo", so no word lies near it and the list comes back
    // empty; if the word occurs twice, the last one sets the line.
    double footer = -1;
    for (auto match = word.globalMatch(boxes); match.hasNext();) {
      const auto found = match.next();
      if (found.captured(2) == "Zidezo") footer = found.captured(1).toDouble();
    }
    QStringList numbers;
    const QRegularExpression digits(QStringLiteral("^\\d+$"));
    for (auto match = word.globalMatch(boxes); match.hasNext();) {
      const auto found = match.next();
      // Words whose top lies within 3 points of the footer's count as on that line, and only
      // all-digit words are kept; for example a footer at 810.2 and a "2" at 811.5 differ by 1.3,
      // so "2" is kept.
      if (std::abs(found.captured(1).toDouble() - footer) < 3 && digits.match(found.captured(2)).hasMatch()) numbers << found.captured(2);
    }
    return numbers;
  }
  // -raw keeps the text in content-stream order, which the in-order checks depend on.
  static QString Text(const QString& pdf) { return RunProcess("pdftotext", {"-raw", pdf, "-"}).out; }
  static QString Info(const QString& pdf) { return RunProcess("pdfinfo", {pdf}).out; }
  static int Pages(const QString& pdf) {
    const auto match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(Info(pdf));
    // -1 when pdfinfo printed no page count, for example for a missing file.
    return match.hasMatch() ? match.captured(1).toInt() : -1;
  }

  // Declared before paths because paths is initialised from folder.Path(), and members initialise
  // in declaration order.
  testing::TemporaryFolder folder;
  DataPaths paths{folder.Path() / "home"};
  std::vector<TPrintableItem> book_words;
};

TEST_F(PrintCommandTest, TheWordListReadsBackWithEveryWordInOrderWithTranscriptionAndTranslation) {
  const QString pdf = Pdf("words.pdf");
  const TRun run = Print("print-words", "基础词汇（一）", pdf);
  ASSERT_EQ(run.code, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains(QStringLiteral("181 个单词"))) << run.out.toStdString();
  const QString text = WithoutSpaces(Text(pdf));
  ASSERT_EQ(book_words.size(), 181u);
  // The search for each word starts where the previous one ended, so the loop proves the order,
  // not only presence.
  qsizetype at = 0;
  for (const TPrintableItem& word : book_words) {
    // Each word, then its transcription and its translation, after the word before it.
    const QString expected = WithoutSpaces(QString::fromStdString(word.name + "[" + word.symbol + "]" + word.translation));
    const qsizetype found = text.indexOf(expected, at);
    ASSERT_GE(found, 0) << "not found in order: " << expected.toStdString();
    at = found + expected.size();
  }
  // pdfinfo names a recognised page size in parentheses after its dimensions, and A4 is expected
  // when no paper is given.
  EXPECT_TRUE(Info(pdf).contains("(A4)"));
}

TEST_F(PrintCommandTest, TwoColumnsTakeAboutHalfThePagesAndA5GivesA5Pages) {
  ASSERT_EQ(Print("print-words", "基础词汇（一）", Pdf("one.pdf")).code, 0);
  ASSERT_EQ(Print("print-words", "基础词汇（一）", Pdf("two.pdf"), {"--columns", "2"}).code, 0);
  ASSERT_EQ(Print("print-words", "基础词汇（一）", Pdf("a5.pdf"), {"--paper", "A5"}).code, 0);
  const int one = Pages(Pdf("one.pdf"));
  const int two = Pages(Pdf("two.pdf"));
  EXPECT_GE(one, 3);
  // Example: 7 one-column pages allow 3 to 5 two-column pages, from 7 / 2 = 3 and (7 + 1) / 2 + 1
  // = 5.
  EXPECT_LE(two, (one + 1) / 2 + 1) << one;
  EXPECT_GE(two, one / 2);
  EXPECT_TRUE(Info(Pdf("a5.pdf")).contains("(A5)")) << Info(Pdf("a5.pdf")).toStdString();
  // Page numbers count pages: the last page of the two-column list carries its own number.
  const QString two_text = Text(Pdf("two.pdf"));
  EXPECT_TRUE(two_text.contains(QString::number(two)));
}

// Two columns used to carry the sheet's number twice ("1 … 1", "2 … 2"); each column counts as a
// page of its own.
TEST_F(PrintCommandTest, TwoColumnFootersCountColumnsAcrossSheets) {
  ASSERT_EQ(Print("print-words", "基础词汇（一）", Pdf("two.pdf"), {"--columns", "2"}).code, 0);
  ASSERT_GE(Pages(Pdf("two.pdf")), 2);
  // The first sheet's two columns are numbered 1 and 2, and the second sheet continues with 3 and
  // 4.
  EXPECT_EQ(FooterNumbers(Pdf("two.pdf"), 1), (QStringList{"1", "2"}));
  EXPECT_EQ(FooterNumbers(Pdf("two.pdf"), 2), (QStringList{"3", "4"}));
  ASSERT_EQ(Print("print-sentences", "日常句子", Pdf("sentences.pdf"), {"--columns", "2"}).code, 0);
  EXPECT_EQ(FooterNumbers(Pdf("sentences.pdf"), 1), (QStringList{"1", "2"}));
  ASSERT_EQ(Print("print-words", "基础词汇（一）", Pdf("one.pdf")).code, 0);
  // A one-column page carries a single number, equal to its page.
  EXPECT_EQ(FooterNumbers(Pdf("one.pdf"), 2), (QStringList{"2"}));
}

// A PDF that could not be written was reported as written (a truncated file, exit 0). Now the
// command fails with a message, and a file of that name keeps what it held.
TEST_F(PrintCommandTest, APdfThatCannotBeWrittenIsAFailureWithAMessageAndTheOldFileStays) {
  // Every write to /dev/full fails with "no space left on device", so the program meets a write
  // failure on its first write.
  const TRun device = Print("print-words", "基础词汇（一）", "/dev/full");
  EXPECT_NE(device.code, 0);
  EXPECT_TRUE(device.err.contains(QStringLiteral("无法写入文件"))) << device.err.toStdString();
  // The program must not have replaced the device path with a regular file.
  EXPECT_TRUE(QFileInfo("/dev/full").exists() && !QFileInfo("/dev/full").isFile()) << "the device stays a device";

  // A full disk: a file size limit 8 KB short of the list's PDF makes the last writes fail as a
  // full disk does (the databases need no more than 64 KB of it).
  ASSERT_EQ(Print("print-words", "基础词汇（一）", Pdf("whole.pdf")).code, 0);
  // The complete PDF's size is the basis for a limit that lets most, but not all, of the file be
  // written.
  const qint64 whole = QFileInfo(Pdf("whole.pdf")).size();
  ASSERT_GT(whole - 8192, 65536) << "the list's PDF is too small to be cut by the limit";
  QFile::remove(Pdf("whole.pdf"));
  const QString pdf = Pdf("kept.pdf");
  {
    // The block closes the file, so the old content is on disk before the program runs.
    QFile old(pdf);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the list printed last week");
  }
  // Example: a 200000-byte PDF gives (200000 − 8192) / 512 = 374 blocks, 191488 bytes.
  const QString limit = QString::number((whole - 8192) / 512);  // in blocks of 512 bytes
  // In sh -c, $0 becomes the program and $@ its arguments; ignoring SIGXFSZ makes a write past the
  // limit fail with an error instead of killing the process, and exec lets the limit and the exit
  // code belong to the program itself.
  QStringList arguments{"-c", "trap '' XFSZ; ulimit -f " + limit + "; exec \"$0\" \"$@\"", ZIDEZO_PROGRAM, "print-words",
                        QString::fromUtf8(kReadyLearnerName), "基础词汇（一）", "--home",
                        QString::fromStdString(paths.root.string()), "--pdf", pdf};
  const TRun full = RunProcess("/bin/sh", arguments);
  EXPECT_NE(full.code, 0);
  EXPECT_TRUE(full.err.contains(QStringLiteral("无法写入"))) << full.err.toStdString();
  QFile kept(pdf);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), QByteArray("the list printed last week"));
  // whole.pdf was removed above and "home" is a directory, so QDir::Files should list only the
  // kept file.
  EXPECT_EQ(QDir(QString::fromStdString(folder.Path().string())).entryList(QDir::Files), QStringList{"kept.pdf"}) << "no temporary file is left";
}

TEST_F(PrintCommandTest, AnEmptySelectionPrintsOnePageThatSaysSo) {
  const QString pdf = Pdf("empty.pdf");
  // No word of the newly created book reaches a score of 50, so nothing is selected.
  const TRun run = Print("print-words", "基础词汇（一）", pdf, {"--min-score", "50"});
  ASSERT_EQ(run.code, 0) << run.err.toStdString();
  EXPECT_EQ(Pages(pdf), 1);
  EXPECT_TRUE(Text(pdf).contains(QStringLiteral("没有要打印的单词。")));
}

TEST_F(PrintCommandTest, ExamplesAndNoTranslationChangeTheLines) {
  const QString pdf = Pdf("examples.pdf");
  ASSERT_EQ(Print("print-words", "基础词汇（一）", pdf, {"--no-translation", "--examples"}).code, 0);
  const QString text = WithoutSpaces(Text(pdf));
  EXPECT_TRUE(text.contains(QStringLiteral("【例】Thesunrisesintheeast.太阳从东方升起。")));
  EXPECT_FALSE(text.contains(QStringLiteral("art.这；那；该（定冠词）")));
}

TEST_F(PrintCommandTest, SentencesPrintNumberedWithTheirExplanations) {
  const QString pdf = Pdf("sentences.pdf");
  const TRun run = Print("print-sentences", "日常句子", pdf, {"--analysis"});
  ASSERT_EQ(run.code, 0) << run.err.toStdString();
  const QString text = WithoutSpaces(Text(pdf));
  // On failure the first 200 characters show what the page actually starts with.
  EXPECT_TRUE(text.contains(QStringLiteral("1Goodmorning.早上好。【分析】问候语"))) << text.left(200).toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("2Thankyou.谢谢你。")));
}

// One refused invocation: arguments hold the command, the book and then the options; code is the
// expected exit code, and message is text stderr must contain.
struct RefusalCase {
  const char* name;
  QStringList arguments;
  int code;
  const char* message;
};

TEST_F(PrintCommandTest, WrongArgumentsAreRefusedWithAMessageAndNoFile) {
  const QString pdf = Pdf("refused.pdf");
  // Malformed options are expected to exit with 2, and an unknown book with 1.
  const RefusalCase cases[] = {
      {"ThreeColumns", {"print-words", "基础词汇（一）", "--columns", "3"}, 2, "--columns"},
      {"UnknownPaper", {"print-words", "基础词汇（一）", "--paper", "B5"}, 2, "--paper"},
      {"ScoreNotANumber", {"print-words", "基础词汇（一）", "--min-score", "x"}, 2, "--min-score"},
      {"UnknownBook", {"print-words", "没有这本书"}, 1, "没有书本"},
      {"SentenceBookAsWords", {"print-words", "日常句子"}, 2, "print-sentences"},
  };
  for (const RefusalCase& c : cases) {
    // The learner goes between command and book, and the options follow --pdf, matching the order
    // Print uses.
    QStringList arguments{c.arguments[0], QString::fromUtf8(kReadyLearnerName), c.arguments[1], "--home",
                          QString::fromStdString(paths.root.string()), "--pdf", pdf};
    arguments += c.arguments.mid(2);
    const TRun run = RunProcess(ZIDEZO_PROGRAM, arguments);
    EXPECT_EQ(run.code, c.code) << c.name;
    EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << c.name << ": " << run.err.toStdString();
    // Every case shares one file name, so this holds only because no case writes it.
    EXPECT_FALSE(QFile::exists(pdf)) << c.name;
  }
}

}  // namespace
}  // namespace zidezo

#endif
