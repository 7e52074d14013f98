/*
 * Drives the print-list window and the listening-material dialog inside the test process,
 * replacing each modal step with a callback the window exposes (run_setup, preview_words,
 * preview_sentences, choose_folder) and collecting message boxes in ScriptedDialogs. The fixture
 * logs the ready learner in, finds his word book and adds the sentence book, so windows open on
 * real stored data. Print builds its rows in the background, so tests wait on Building() before
 * checking what the preview callbacks received. The derived fixture adds one recording and an
 * output folder for exporting listening material, waiting on the export's Running() the same way.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QProgressDialog>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include "ScriptedDialogs.h"
#include "TestSupport.h"
#include "base/WordFiles.h"
#include "dialogs/ListenMaterialDialog.h"
#include "dialogs/PrintDialogs.h"
#include "learners/DataCenter.h"
#include "learners/Lookup.h"
#include "learners/NewInstallation.h"
#include "learners/UserBook.h"
#include "learners/UserConfig.h"
#include "media/WaveFile.h"

namespace zidezo::app {
namespace {

// The ready learner, logged in, with his library word book and the library's sentence book.
class PrintDialogsTest : public ::testing::Test {
 protected:
  // Unlike the command test, the data center lives in a member, so tests can later read stored
  // settings through its channel.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(EnsureInstallation(paths, error)) << error;
    center = std::make_unique<TDataCenter>(paths);
    ASSERT_TRUE(center->Open(error)) << error;
    learner = FindLearnerByName(*center, kReadyLearnerName);
    ASSERT_NE(learner, nullptr);
    ASSERT_TRUE(center->Login(learner, ""));
    words = FindBookByName(*learner, "基础词汇（一）");
    ASSERT_NE(words, nullptr);
    sentences = learner->AddBook(kSentenceBook, "日常句子", false, 1, kSentenceDefaultsBook, learner->Number(), error);
    ASSERT_NE(sentences, nullptr) << error;
    ASSERT_TRUE(sentences->AddBookContents(kSentenceBook, sentences->Number(), 1001));
  }

  static void WaitForBuild(TfrmPrintList& window) {
    // qWaitFor runs the event loop for up to 10 seconds until the build ends, so the preview
    // callback has run before anything is checked.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.Building(); }, 10000));
  }

  zidezo::testing::TemporaryFolder folder;
  DataPaths paths{folder.Path() / "home"};
  std::unique_ptr<TDataCenter> center;
  TUser* learner = nullptr;
  TUserBook* words = nullptr;
  TUserBook* sentences = nullptr;
  // Records each message the window shows instead of opening a box; tests read its shown list.
  testing::ScriptedDialogs dialogs;
};

TEST_F(PrintDialogsTest, TheWordListOpensOnTheBookAndTheFilterNarrowsItWithEachComparison) {
  TfrmPrintList window(TfrmPrintList::TKind::kWords, *learner, words, dialogs);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("打印单词"));
  EXPECT_EQ(window.Books()->currentText(), QStringLiteral("基础词汇（一）"));
  EXPECT_EQ(window.Categories()->itemText(0), QStringLiteral("所有分类"));
  EXPECT_EQ(window.Grid()->horizontalHeaderItem(0)->text(), QStringLiteral("单   词"));
  // Changing a filter control recounts at once, so the count is checked right after without
  // waiting.
  window.Rounds()->setValue(3);  // " >=": a new book has no word recited three times
  EXPECT_EQ(window.Count()->text(), QStringLiteral("0"));
  window.Comparison()->setCurrentIndex(1);  // " <="
  EXPECT_EQ(window.Count()->text(), QStringLiteral("181"));
  EXPECT_EQ(window.Grid()->rowCount(), 181);
  // Before any sort, rows follow the book's own order, which starts with "the".
  EXPECT_EQ(window.Grid()->item(0, 0)->text(), QStringLiteral("the"));
  window.Comparison()->setCurrentIndex(2);  // " =="
  EXPECT_EQ(window.Count()->text(), QStringLiteral("0"));
  window.Rounds()->setValue(0);
  EXPECT_EQ(window.Count()->text(), QStringLiteral("181"));
  // Rounds 0 with "==" lists every word, but a minimum score of 1 removes them all.
  window.MinAbility()->setValue(1);
  EXPECT_EQ(window.Count()->text(), QStringLiteral("0"));
}

// The window opened empty for a learner who never printed (its filter asked for three rounds and
// more), called the score by another name, offered the random number and titled its setup vaguely.
TEST_F(PrintDialogsTest, ANewLearnerSeesTheWholeBookWithTheScoreByItsNameAndASetupThatSaysWhatItIs) {
  TfrmPrintList window(TfrmPrintList::TKind::kWords, *learner, words, dialogs);
  EXPECT_EQ(window.Count()->text(), QStringLiteral("181"));
  EXPECT_EQ(window.Grid()->horizontalHeaderItem(1)->text(), QStringLiteral("记忆分值"));
  EXPECT_TRUE(window.Grid()->isColumnHidden(3)) << "随机数";
  QString setup_title;
  // Returning false means the setup was left without confirming, so the run only captures the
  // title.
  window.run_setup = [&](TfrmPrintSetup& setup) {
    setup_title = setup.windowTitle();
    return false;
  };
  window.Print();
  WaitForBuild(window);
  EXPECT_EQ(setup_title, QStringLiteral("打印设置"));
  // A filter the learner chose stays when he picks another category.
  window.MinAbility()->setValue(1);
  // The last category is chosen to show the minimum score is not reset by a category change.
  window.Categories()->setCurrentIndex(window.Categories()->count() - 1);
  EXPECT_EQ(window.MinAbility()->value(), 1);
}

TEST_F(PrintDialogsTest, ATitleClickSortsAscendingThenDescending) {
  TfrmPrintList window(TfrmPrintList::TKind::kWords, *learner, words, dialogs);
  window.Comparison()->setCurrentIndex(1);
  // The first click on a column sorts ascending and a second click on it reverses the order.
  window.SortByColumn(0);
  const QString first = window.Grid()->item(0, 0)->text();
  const QString last = window.Grid()->item(window.Grid()->rowCount() - 1, 0)->text();
  // The comparison ignores case.
  EXPECT_LE(first.compare(last, Qt::CaseInsensitive), 0);
  EXPECT_EQ(first, QStringLiteral("a"));
  window.SortByColumn(0);
  EXPECT_EQ(window.Grid()->item(0, 0)->text(), last);
  // The filter keeps the chosen order.
  window.MaxAbility()->setValue(5);
  // Refiltering after a changed maximum keeps the descending order.
  EXPECT_EQ(window.Grid()->item(0, 0)->text(), last);
}

TEST_F(PrintDialogsTest, PrintingAsksTheSetupKeepsItAndPreviewsTheShownWordsInTheirOrder) {
  TfrmPrintList window(TfrmPrintList::TKind::kWords, *learner, words, dialogs);
  window.Comparison()->setCurrentIndex(1);
  window.SortByColumn(0);
  bool a5_forced_one_column = false;
  window.run_setup = [&](TfrmPrintSetup& setup) {
    // Two columns are set first; choosing the second paper (A5) is expected to force one column
    // and disable the box, which is recorded.
    setup.Columns()->setValue(2);
    setup.Paper()->setCurrentIndex(1);
    a5_forced_one_column = setup.Columns()->value() == 1 && !setup.Columns()->isEnabled();
    setup.Options()[3]->setChecked(true);  // examples
    return true;
  };
  std::vector<TWordPrintRow> previewed;
  TPrintLayout layout;
  window.preview_words = [&](const std::vector<TWordPrintRow>& rows, const TPrintLayout& chosen) {
    previewed = rows;
    layout = chosen;
  };
  window.Print();
  WaitForBuild(window);
  EXPECT_TRUE(a5_forced_one_column);
  // With examples on, the preview gets more than two rows per word.
  ASSERT_GT(previewed.size(), 181u * 2);
  EXPECT_EQ(previewed[0].word_name, "a");
  EXPECT_EQ(layout.paper, TPaper::kA5);
  EXPECT_EQ(layout.columns, 1);
  // A separately loaded config proves the choices were stored, not only kept in the window; paper
  // 1 is the index chosen above.
  TUserConfig stored(center->Channel());
  ASSERT_TRUE(stored.Load(learner->Number()));
  EXPECT_EQ(stored.Key(UserKey::kPrintPaper), 1);
  EXPECT_EQ(stored.Key(UserKey::kPrintExamples), 1);

  // Leaving the setup without "确定" prints nothing.
  previewed.clear();
  window.run_setup = [](TfrmPrintSetup&) { return false; };
  window.Print();
  WaitForBuild(window);
  EXPECT_TRUE(previewed.empty());
}

TEST_F(PrintDialogsTest, TheListeningDialogHasItsFieldsAndTheOffsetFollowsTheInterval) {
  // Default options, with "/tmp" as the starting folder.
  TfrmListenMaterial dialog(TListeningOptions{}, QStringLiteral("/tmp"));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("听力材料配置"));
  EXPECT_TRUE(dialog.WordName()->isChecked());
  EXPECT_FALSE(dialog.WordName()->isEnabled());
  EXPECT_EQ(dialog.WordTrans()->text(), QStringLiteral("包含释义"));
  EXPECT_FALSE(dialog.WordTrans()->isChecked());
  EXPECT_EQ(dialog.Synthesis()->text(), QStringLiteral("包含无真人发音单词"));
  EXPECT_EQ(dialog.Interval()->value(), 3);
  EXPECT_EQ(dialog.Interval()->maximum(), 20);
  EXPECT_EQ(dialog.Synchronise()->value(), 2);
  // The offset's range is expected to be ±(interval − 1): interval 3 gives ±2, interval 5 gives
  // ±4.
  EXPECT_EQ(std::make_pair(dialog.Synchronise()->minimum(), dialog.Synchronise()->maximum()), std::make_pair(-2, 2));
  dialog.Interval()->setValue(5);
  EXPECT_EQ(std::make_pair(dialog.Synchronise()->minimum(), dialog.Synchronise()->maximum()), std::make_pair(-4, 4));
  dialog.Interval()->setValue(1);
  // Interval 1 leaves a range of 0 to 0, so the earlier value 2 is clamped to 0.
  EXPECT_EQ(dialog.Synchronise()->value(), 0);
  EXPECT_TRUE(dialog.SelectDir()->isReadOnly());
  // The callback stands in for the folder picker that Browse opens.
  dialog.choose_folder = [](const QString&) { return QStringLiteral("/srv/material"); };
  dialog.Browse()->click();
  EXPECT_EQ(dialog.Folder(), QStringLiteral("/srv/material"));
}

// The word list with every word shown; "the" has a recording, the other words none.
class ListeningFromTheWordList : public PrintDialogsTest {
 protected:
  void SetUp() override {
    PrintDialogsTest::SetUp();
    std::filesystem::create_directories(paths.Wav());
    // 3300 bytes of 8-bit mono at 11025 Hz last about 300 ms; the sample flips between 0xC0 and
    // 0x40 every 12 bytes, a period of 24 samples, about 459 Hz.
    Bytes tone(3300);  // 300 ms of a 8-bit square tone: a silent recording is no word of the material
    for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = i / 12 % 2 == 0 ? 0xC0 : 0x40;
    // Only "the" gets a recording.
    zidezo::testing::WriteFile(paths.Wav() / "the.wav", ToText(WaveBytes(TWaveFormat::Pcm(1, 11025, 8), tone)));
    std::filesystem::create_directories(out);
  }
  static void WaitForExport(TfrmPrintList& window) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.ListeningRun().Running(); }, 20000));
  }
  // Output folder beside "home" in the temporary folder.
  std::filesystem::path out = folder.Path() / "material";
};

TEST_F(ListeningFromTheWordList, TheButtonExportsTheShownWordsRemembersTheFolderAndSummarises) {
  TfrmPrintList window(TfrmPrintList::TKind::kWords, *learner, words, dialogs);
  window.Comparison()->setCurrentIndex(1);  // every new word
  QString first_folder;
  window.ListeningRun().run_setup = [&](TfrmListenMaterial& dialog) {
    first_folder = dialog.Folder();
    dialog.choose_folder = [&](const QString&) { return QString::fromStdString(out.string()); };
    dialog.Browse()->click();
    dialog.WordTrans()->setChecked(true);
    dialog.Interval()->setValue(1);
    return true;
  };
  window.ListeningButton()->click();
  // The button stays disabled while the export runs, so a second export cannot start over it.
  EXPECT_FALSE(window.ListeningButton()->isEnabled());
  WaitForExport(window);
  EXPECT_TRUE(window.ListeningButton()->isEnabled());
  // With no folder remembered, the dialog starts in the home root.
  EXPECT_EQ(first_folder, QString::fromStdString(paths.root.string()));  // nothing remembered yet
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_TRUE(dialogs.shown[0].text.startsWith(QStringLiteral("生成听力材料完毕！"))) << dialogs.shown[0].text.toStdString();
  EXPECT_TRUE(dialogs.shown[0].text.contains(QStringLiteral("共 1 个单词")));
  // Of 181 listed words only "the" has a recording, so 1 is included and 180 are left out.
  EXPECT_TRUE(dialogs.shown[0].text.contains(QStringLiteral("未收入 180 个单词")));
  EXPECT_TRUE(dialogs.shown[0].text.contains(QStringLiteral("  a：没有真人发音")));
  // The audio files and the lyrics file share one base name.
  for (const char* name : {"Zidezo.mp3", "Zidezo.wav", "Zidezo.lrc"}) EXPECT_TRUE(IsFile(out / name)) << name;

  // The next export starts in the remembered folder and takes the next free name.
  window.ListeningRun().run_setup = [&](TfrmListenMaterial& dialog) {
    first_folder = dialog.Folder();
    return true;
  };
  window.ListeningButton()->click();
  WaitForExport(window);
  EXPECT_EQ(first_folder, QString::fromStdString(out.string()));
  // The first export's names are taken, so the next one gets the suffix (1).
  EXPECT_TRUE(IsFile(out / "Zidezo(1).lrc"));
}

TEST_F(ListeningFromTheWordList, CancellingTheProgressLeavesNoFileAndSaysNothingMore) {
  TfrmPrintList window(TfrmPrintList::TKind::kWords, *learner, words, dialogs);
  window.Comparison()->setCurrentIndex(1);
  window.ListeningRun().run_setup = [&](TfrmListenMaterial& dialog) {
    dialog.choose_folder = [&](const QString&) { return QString::fromStdString(out.string()); };
    dialog.Browse()->click();
    return true;
  };
  window.ListeningButton()->click();
  // The export is still running right after the click, so the cancel reaches it mid-run.
  ASSERT_TRUE(window.ListeningRun().Running());
  window.ListeningRun().Progress()->cancel();
  WaitForExport(window);
  EXPECT_TRUE(window.ListeningRun().Export()->Cancelled());
  // Cancelling leaves no partial output in the folder and shows no summary.
  EXPECT_TRUE(std::filesystem::is_empty(out));
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(ListeningFromTheWordList, AnEmptyListOrACancelledDialogExportsNothing) {
  TfrmPrintList window(TfrmPrintList::TKind::kWords, *learner, words, dialogs);
  int asked = 0;
  // The comma expression counts each opening and then declines the setup.
  window.ListeningRun().run_setup = [&](TfrmListenMaterial&) { return ++asked, false; };
  window.MinAbility()->setValue(1);  // no word of a new book scores 1
  window.ListeningButton()->click();
  // An empty list shows a message instead of opening the setup.
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("列表中没有单词，无法生成听力材料。"));
  window.MinAbility()->setValue(0);
  window.ListeningButton()->click();
  // Only the second click, with words listed, opened the setup, and declining it started nothing.
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(window.ListeningRun().Running());
  EXPECT_TRUE(std::filesystem::is_empty(out));
}

TEST_F(PrintDialogsTest, TheSentenceSetupStartsFromItsDefaultsEveryTime) {
  TfrmPrintList window(TfrmPrintList::TKind::kSentences, *learner, sentences, dialogs);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("打印句子"));
  EXPECT_EQ(window.Books()->currentText(), QStringLiteral("日常句子"));
  // Listening material is offered for words only, so the button is hidden for sentences.
  EXPECT_TRUE(window.ListeningButton()->isHidden());
  window.Comparison()->setCurrentIndex(1);
  ASSERT_GT(window.Grid()->rowCount(), 0);
  EXPECT_EQ(window.Grid()->item(0, 0)->text(), QStringLiteral("Good morning."));
  std::vector<std::pair<bool, bool>> seen;  // explanation, analysis as the dialog opened
  std::vector<int> columns;
  window.run_setup = [&](TfrmPrintSetup& setup) {
    seen.emplace_back(setup.Options()[0]->isChecked(), setup.Options()[1]->isChecked());
    columns.push_back(setup.Columns()->value());
    setup.Options()[1]->setChecked(true);
    setup.Columns()->setValue(1);
    return true;
  };
  std::vector<TSentencePrintRow> previewed;
  window.preview_sentences = [&](const std::vector<TSentencePrintRow>& rows, const TPrintLayout&) { previewed = rows; };
  window.Print();
  WaitForBuild(window);
  window.Print();
  WaitForBuild(window);
  // Both openings show explanation on, analysis off and two columns, although the first run chose
  // analysis and one column, so sentence choices are not carried over.
  EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>>{{true, false}, {true, false}}));
  EXPECT_EQ(columns, (std::vector<int>{2, 2}));
  ASSERT_GE(previewed.size(), 3u);
  // Sentences are numbered from 1 in the shown order.
  EXPECT_EQ(previewed[0].number, 1);
  EXPECT_EQ(previewed[0].content, "Good morning.");
}

}  // namespace
}  // namespace zidezo::app
