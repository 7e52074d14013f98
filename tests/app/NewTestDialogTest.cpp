/*
 * Exercises the test dialog TfrmNewTest over the sample bank of a ready learner: its subjects and
 * question list, recent banks, composing, browsing and cancelling papers, the paper manager's
 * classes, moves and drags, sheets, details, grades and clearing commands, plus the filter and
 * question-order dialogs. A second fixture opens the main window and takes papers from its
 * exercise button to check the test mode's option boxes, rich-text rows, typed answers, hand-in
 * marks, grammar links and its use of the world's mail windows. The last tests have the teacher
 * correct answer files and export a score table and a keyless paper, both read back with Python.
 * Message boxes and prompts answer from TScriptedDialogs queues in the order they are asked, and
 * bank state is checked with direct SQL counts.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QTabWidget>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QHeaderView>
#include <QToolBar>
#include <QTest>
#include <QTextBrowser>
#include <QTextCursor>
#include <QPushButton>
#include <QTreeWidget>
#include <set>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTableWidget>
#include <QStackedWidget>
#include <gmock/gmock.h>

#include "ExerciseButton.h"
#include "ReadyLearner.h"
#include "WorldWindow.h"
#include "ScriptedDialogs.h"
#include "TestSupport.h"
#include "controls/KorvanaStringGrid.h"
#include "data/AdoChannel.h"
#include "dialogs/AdjustQuestionOrderDialog.h"
#include "dialogs/CorrectAnswersDialog.h"
#include "dialogs/NewTestDialog.h"
#include "dialogs/QuestionFilterDialog.h"
#include "dialogs/QuestionListModel.h"
#include "dialogs/QuestionSuiteFrame.h"
#include "exercises/bank/ExerciseBank.h"
#include "exercises/bank/Vocabulary.h"
#include "exercises/composition/PaperTree.h"
#include "exercises/files/AnswerFile.h"
#include "exercises/files/ImportFiles.h"
#include "exercises/files/PaperFile.h"
#include "exercises/mail/MailAccount.h"
#include "exercises/grammar/GrammarStrategy.h"
#include "exercises/session/NewTestStrategy.h"
#include "exercises/session/Scoring.h"
#include "exercises/session/TestSession.h"
#include "learners/ScreenNames.h"
#include "learners/User.h"
#include "reciting/engine/HeadlessDevices.h"
#include "shell/DataCenterLink.h"
#include "shell/MainWindow.h"
#include "views/ReciteWorld.h"

namespace zidezo::app {
namespace {

using namespace zidezo::exercises;

// The ready learner of a new installation with the sample bank; the test dialog answers its
// questions from a script.
class NewTestDialogTest : public ::testing::Test {
 protected:
  // Logs in the ready learner and opens the dialog over the exercise database; the other tests
  // rely on that bank being the sample one.
  void SetUp() override {
    ASSERT_TRUE(testing::LoginReadyLearner(link));
    learner = link.Center().CurrentUser();
    ASSERT_NE(learner, nullptr);
    dialog = std::make_unique<TfrmNewTest>(link.Center(), *learner, answers);
    ASSERT_EQ(dialog->BankPath(), link.Center().Paths().ExerciseDatabase().string());
  }

  // A query with no row gives -1, so a missing row fails its comparison instead of stopping the
  // test.
  int BankCount(const std::string& sql, const SqlParams& params = {}) {
    return static_cast<int>(dialog->Bank().QueryInteger(sql, params).value_or(-1));
  }
  // The learner's classes "甲类" and "乙类", made in the paper manager; their IDs in that order.
  std::pair<int, int> AddTwoClasses() {
    // The two queued texts answer the two title prompts in order: the first AddClass takes "甲类",
    // the second "乙类".
    TFmeQuestionSuite& papers = *dialog->PaperManager();
    answers.texts = {"甲类", "乙类"};
    papers.AddClass();
    // Selects the root before the second AddClass, so both classes are added from the root.
    papers.Select(TFmeQuestionSuite::kRoot, 0);
    papers.AddClass();
    // IDs are looked up by title afterwards, since AddClass returns nothing.
    return {BankCount("select ID from SuiteClass where Title = '甲类'"), BankCount("select ID from SuiteClass where Title = '乙类'")};
  }
  // Everything a composition could write.
  std::vector<int> Written() {
    // The counts of papers, paper questions, classes and sheets; comparing two snapshots shows
    // whether anything was written.
    return {BankCount("select count(*) from Suite"), BankCount("select count(*) from SuiteQuestion"),
            BankCount("select count(*) from SuiteClass"), BankCount("select count(*) from AnswerSuite")};
  }

  testing::ManualClockScope clock{45000.5};
  testing::TemporaryFolder folder;
  TDataCenterLink link{DataPaths{folder.Path()}};
  TUser* learner = nullptr;
  TScriptedDialogs answers;
  std::unique_ptr<TfrmNewTest> dialog;
};

// One root "我的题库" with five subjects; including subjects below shows every question, and the
// answerable scope keeps only those with QuestionSuiteFlag 1.
TEST_F(NewTestDialogTest, OpensTheSampleBankWithItsSubjectsAndEveryQuestionInTheList) {
  EXPECT_EQ(dialog->windowTitle(), "做练习 — Exercise");
  ASSERT_EQ(dialog->Subjects()->topLevelItemCount(), 1);
  EXPECT_EQ(dialog->Subjects()->topLevelItem(0)->text(0), "我的题库");
  EXPECT_EQ(dialog->Subjects()->topLevelItem(0)->childCount(), 5);
  dialog->SetIncludeBelow(true);
  EXPECT_EQ(dialog->ListModel().Count(), BankCount("select count(*) from Question"));
  // Question ids are shown as seven-character text.
  EXPECT_EQ(dialog->ListModel().data(dialog->ListModel().index(0, TQuestionListModel::kId), Qt::DisplayRole).toString().size(), 7);
  dialog->SetScope(TListScope::Answerable);
  EXPECT_EQ(dialog->ListModel().Count(), BankCount("select count(*) from Question where QuestionSuiteFlag = 1"));
}

// The dialog was titled with the bank's absolute path, opened on an empty root, hid the import
// command in the toolbar's overflow and cut the column "最后做题时间".
TEST_F(NewTestDialogTest, OpensOnAllQuestionsWithTheImportCommandInViewAndNoColumnCut) {
  // Asserts that the title carries no path, that every shown column with a title is at least as
  // wide as its title text and that the import command has its own visible toolbar button.
  EXPECT_EQ(dialog->windowTitle(), "做练习 — Exercise");
  EXPECT_EQ(dialog->ListModel().Count(), BankCount("select count(*) from Question"));
  dialog->show();
  QApplication::processEvents();
  auto* list = dialog->findChild<QTableView*>("lvQuestion");
  ASSERT_NE(list, nullptr);
  QHeaderView* header = list->horizontalHeader();
  for (int column = 0; column < header->count(); ++column) {
    const QString title = list->model()->headerData(column, Qt::Horizontal).toString();
    // Hidden or untitled columns have no title text to fit.
    if (header->isSectionHidden(column) || title.isEmpty()) continue;
    EXPECT_GE(header->sectionSize(column), header->fontMetrics().horizontalAdvance(title)) << title.toStdString();
  }
  dialog->ShowPapers(true);
  QApplication::processEvents();
  auto* arrivals = dialog->PaperManager()->findChild<QToolBar*>("tbArrivals");
  ASSERT_NE(arrivals, nullptr);
  QWidget* import = arrivals->widgetForAction(dialog->PaperManager()->findChild<QAction*>(QStringLiteral("导入试卷和批改信息")));
  ASSERT_NE(import, nullptr);
  // An action folded into the overflow menu has no visible button.
  EXPECT_TRUE(import->isVisible()) << "not folded into the overflow";
}

// Opening the grammar bank and then the sample bank puts both into the recent menu, which is
// filled when it is about to show.
TEST_F(NewTestDialogTest, TheRecentlyOpenedBanksAreOfferedAndOpenAgain) {
  const std::string sample = link.Center().Paths().ExerciseDatabase().string();
  const std::string grammar = link.Center().Paths().GrammarDatabase().string();
  ASSERT_TRUE(dialog->OpenBank(grammar));
  ASSERT_TRUE(dialog->OpenBank(sample));
  QMenu* recent = dialog->Action("actRecent")->menu();
  ASSERT_NE(recent, nullptr);
  // Emitted by hand, since the menu is never popped up in the test.
  emit recent->aboutToShow();
  QStringList offered;
  for (QAction* action : recent->actions()) offered << action->text();
  EXPECT_TRUE(offered.contains(QString::fromStdString(grammar))) << offered.join('|').toStdString();
  EXPECT_TRUE(offered.contains(QString::fromStdString(sample)));
  for (QAction* action : recent->actions()) {
    if (action->text() == QString::fromStdString(grammar)) action->trigger();
  }
  EXPECT_EQ(dialog->BankPath(), grammar);
  // A new dialog of the same learner starts with the bank he opened last.
  TfrmNewTest again(link.Center(), *learner, answers);
  EXPECT_EQ(again.BankPath(), grammar);
}

TEST_F(NewTestDialogTest, AFileThatIsNotABankIsRefusedAndTheOpenBankStays) {
  const std::string bank = dialog->BankPath();
  // The configuration database is a database but not a bank; opening it fails and says so.
  EXPECT_FALSE(dialog->OpenBank(link.Center().Paths().ConfigDatabase().string()));
  ASSERT_FALSE(answers.messages.empty());
  EXPECT_EQ(answers.messages.back(), kNotABankMessage);
  EXPECT_EQ(dialog->BankPath(), bank);
  EXPECT_GT(BankCount("select count(*) from Question"), 0);
}

// A single-choice filter leaves two answerable questions; both rows selected and the title
// answered, TakeTest makes a paper with both and returns it as the start.
TEST_F(NewTestDialogTest, ComposesAPaperFromFilteredQuestionsInOneGo) {
  dialog->SetIncludeBelow(true);
  dialog->SetScope(TListScope::Answerable);
  TQuestionFilter filter;
  filter.types.fill(false);
  // The types array is indexed by question type minus one.
  filter.types[kSingleChoice - 1] = true;
  dialog->SetFilter(filter);
  ASSERT_EQ(dialog->ListModel().Count(), 2);
  // Rows may be given in any order.
  dialog->SelectRows({1, 0});
  answers.texts = {"我的单选卷"};
  dialog->TakeTest();
  ASSERT_EQ(dialog->result(), QDialog::Accepted);
  const TTestStart& start = dialog->Result();
  EXPECT_EQ(start.source.kind, TSourceKind::Paper);
  EXPECT_EQ(start.bankFile, dialog->BankPath());
  EXPECT_EQ(dialog->Bank().QueryText("select Title from Suite where SuiteID = ? and UserID = ?",
                                     {Int(start.source.id), Int(learner->Number())}).value_or(""),
            "我的单选卷");
  EXPECT_EQ(BankCount("select count(*) from SuiteQuestion where SuiteID = ?", {Int(start.source.id)}), 2);
}

// Each browse rebuilds the learner's temporary paper kBrowsePaper from the current selection: two
// questions and then one, each time exactly the selected ones.
TEST_F(NewTestDialogTest, BrowsingMakesTheLearnersTemporaryPaperOfTheChosenQuestionsAfresh) {
  dialog->SetIncludeBelow(true);
  dialog->SetScope(TListScope::Answerable);
  TQuestionFilter filter;  // single choices: each stands alone (an ordering item would bring its task)
  filter.types.fill(false);
  filter.types[kSingleChoice - 1] = true;
  dialog->SetFilter(filter);
  ASSERT_EQ(dialog->ListModel().Count(), 2);
  // Collects the selected rows' question ids before browsing, to compare them with the paper's
  // rows.
  const auto browse = [&](const std::vector<int>& rows) {
    std::set<int> ids;
    for (int row : rows) ids.insert(dialog->ListModel().At(row).QuestionID);
    dialog->SelectRows(rows);
    dialog->Browse();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->Result().source.kind, TSourceKind::Paper);
    EXPECT_EQ(dialog->Result().source.id, kBrowsePaper);
    std::set<int> held;
    auto rows_held = dialog->Bank().Query("select QuestionID from SuiteQuestion where SuiteID = ? and UserID = ?",
                                          {Int(kBrowsePaper), Int(learner->Number())});
    // The query may fail and give nothing; then held stays empty and the comparison fails.
    for (; rows_held && !rows_held->Eof(); rows_held->Next()) held.insert(rows_held->AsInt("QuestionID"));
    EXPECT_EQ(held, ids);
  };
  browse({0, 1});
  browse({1});
  // After two browses there is still one temporary paper with that id for this learner.
  EXPECT_EQ(BankCount("select count(*) from Suite where SuiteID = ? and UserID = ?", {Int(kBrowsePaper), Int(learner->Number())}), 1)
      << "one temporary paper, made anew";
  EXPECT_EQ(dialog->Bank().QueryText("select Title from Suite where SuiteID = ? and UserID = ?", {Int(kBrowsePaper), Int(learner->Number())})
                .value_or(""),
            "查看试题试卷");
}

// With no queued text, the title prompt is cancelled; TakeTest and NewEmptyPaper then write
// nothing, and closing the dialog writes nothing either.
TEST_F(NewTestDialogTest, CancelWritesNothing) {
  dialog->SetIncludeBelow(true);
  dialog->SelectRows({0, 1, 2});
  const std::vector<int> before = Written();
  answers.texts.clear();  // the title box is cancelled
  dialog->TakeTest();
  EXPECT_NE(dialog->result(), QDialog::Accepted);
  dialog->NewEmptyPaper();  // cancelled as well
  dialog->reject();
  EXPECT_EQ(Written(), before);
}

// Only the learner's own classes change order or take papers; the template learner's classes
// (UserID 2) and papers stay where they are, with a message for a refused move.
TEST_F(NewTestDialogTest, APaperMovesOnlyToAnotherOfTheLearnersOwnClasses) {
  dialog->ShowPapers(true);
  TFmeQuestionSuite& papers = *dialog->PaperManager();
  const auto [first, second] = AddTwoClasses();
  // The learner's classes carry ids above 100000, the second one higher.
  ASSERT_GT(first, 100000);
  ASSERT_GT(second, first);
  answers.texts = {"卷一"};
  dialog->NewEmptyPaper();
  const int paper = BankCount("select SuiteID from Suite where Title = '卷一'");
  ASSERT_EQ(BankCount("select TheClass from Suite where SuiteID = ?", {Int(paper)}), first);
  EXPECT_TRUE(dialog->Action("actAddToPaper")->isEnabled());
  // The add-to-paper command names the paper just made.
  EXPECT_EQ(dialog->Action("actAddToPaper")->text(), "添加到试卷(卷一)");

  // The learner's own classes change places; the shared ones keep theirs.
  ASSERT_TRUE(papers.Select(TFmeQuestionSuite::kClass, first));
  // MoveNode(1) moves the selected class one place down, so the second class's Sequence becomes
  // smaller than the first's, and the tree shows them in that order.
  papers.MoveNode(1);
  EXPECT_LT(BankCount("select Sequence from SuiteClass where ID = ?", {Int(second)}),
            BankCount("select Sequence from SuiteClass where ID = ?", {Int(first)}));
  QTreeWidgetItem* root = papers.FindNode(TFmeQuestionSuite::kRoot, 0);
  EXPECT_EQ(root->indexOfChild(papers.FindNode(TFmeQuestionSuite::kClass, second)) + 1,
            root->indexOfChild(papers.FindNode(TFmeQuestionSuite::kClass, first)));
  const int shared_sequence = BankCount("select Sequence from SuiteClass where UserID = 2 order by ID limit 1");
  papers.Select(TFmeQuestionSuite::kClass, BankCount("select ID from SuiteClass where UserID = 2 order by ID limit 1"));
  // The same move on a template learner's class leaves its Sequence unchanged.
  papers.MoveNode(1);
  EXPECT_EQ(BankCount("select Sequence from SuiteClass where UserID = 2 order by ID limit 1"), shared_sequence);

  ASSERT_TRUE(papers.MovePaper(paper, second));
  EXPECT_EQ(BankCount("select TheClass from Suite where SuiteID = ?", {Int(paper)}), second);
  QTreeWidgetItem* node = papers.FindNode(TFmeQuestionSuite::kPaper, paper);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->parent()->data(0, TFmeQuestionSuite::kIdRole).toInt(), second);

  // The template learner's class takes no drop: a message, and bank and tree stay.
  const int shared = BankCount("select ID from SuiteClass where UserID = 2 order by ID limit 1");
  ASSERT_GT(shared, 0);
  // A drop into the template learner's class is refused with a message; the bank row and the tree
  // node keep the paper in its class.
  EXPECT_FALSE(papers.MovePaper(paper, shared));
  EXPECT_FALSE(answers.messages.empty());
  EXPECT_EQ(BankCount("select TheClass from Suite where SuiteID = ?", {Int(paper)}), second);
  EXPECT_EQ(papers.FindNode(TFmeQuestionSuite::kPaper, paper)->parent()->data(0, TFmeQuestionSuite::kIdRole).toInt(), second);
  // Nor can a shared paper be moved or deleted.
  EXPECT_FALSE(papers.MovePaper(1, second));
  papers.Select(TFmeQuestionSuite::kPaper, 1);
  papers.DeleteNode();
  EXPECT_EQ(BankCount("select count(*) from Suite where SuiteID = 1"), 1);
  EXPECT_NE(papers.FindNode(TFmeQuestionSuite::kPaper, 1), nullptr);
}

// A drag of the learner's paper in the tree, as the mouse makes it: the tree's own drag data,
// entering the view, moving over the target row and dropped there. True when the move was taken.
bool DragPaperOnto(TSuiteTree& tree, QTreeWidgetItem* paper, QTreeWidgetItem* target) {
  // Expands every node and scrolls to the target so that it has a visible rectangle to aim at.
  tree.expandAll();
  tree.scrollToItem(target);
  // The tree's own drag data, owned here and freed when the function returns.
  const std::unique_ptr<QMimeData> data(tree.DragData(paper));
  EXPECT_NE(data, nullptr);
  // Every event is aimed at the centre of the target row.
  const QPoint at = tree.visualItemRect(target).center();
  QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(tree.viewport(), &enter);
  EXPECT_TRUE(enter.isAccepted()) << "the tree takes its own papers' drags";
  QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(tree.viewport(), &move);
  // The drop is sent even when the move was refused, to show that a refused drop changes nothing.
  QDropEvent drop(QPointF(at), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(tree.viewport(), &drop);
  // The move event's acceptance is what the cursor would show, and it stands for whether the drop
  // is taken.
  return move.isAccepted();
}

// Shown for real, since drag positions depend on laid-out rows; each refused target leaves the
// bank and the tree as they were, without a message.
TEST_F(NewTestDialogTest, DraggingAPaperOntoAnotherOfTheLearnersClassesMovesItAndOtherDropsAreRefused) {
  dialog->show();
  dialog->ShowPapers(true);
  TFmeQuestionSuite& papers = *dialog->PaperManager();
  const auto [first, second] = AddTwoClasses();
  answers.texts = {"卷一"};
  dialog->NewEmptyPaper();
  const int paper = BankCount("select SuiteID from Suite where Title = '卷一'");
  // The new paper lands in one of the two classes; the drags aim at the other.
  const int home = BankCount("select TheClass from Suite where SuiteID = ?", {Int(paper)});
  ASSERT_TRUE(home == first || home == second) << home;
  // The target class is whichever of the two the paper is not in.
  const int away = home == first ? second : first;
  const int shared_class = BankCount("select ID from SuiteClass where UserID = 2 order by ID limit 1");
  ASSERT_GT(shared_class, 0);
  TSuiteTree& tree = *papers.Tree();
  const auto node = [&](TFmeQuestionSuite::TNodeKind kind, int id) { return papers.FindNode(kind, id); };
  // The id held by the paper node's parent, i.e. the class the tree shows it in.
  const auto parent_of_paper = [&] { return node(TFmeQuestionSuite::kPaper, paper)->parent()->data(0, TFmeQuestionSuite::kIdRole).toInt(); };

  // Refused, and bank and tree stay: a template learner's class, a paper, the root, the paper's own class.
  const std::size_t messages = answers.messages.size();
  // Refused targets: a template learner's class, a paper, the root and the class the paper is
  // already in.
  for (QTreeWidgetItem* target : {node(TFmeQuestionSuite::kClass, shared_class), node(TFmeQuestionSuite::kPaper, 1),
                                  node(TFmeQuestionSuite::kRoot, 0), node(TFmeQuestionSuite::kClass, home)}) {
    ASSERT_NE(target, nullptr);
    EXPECT_FALSE(DragPaperOnto(tree, node(TFmeQuestionSuite::kPaper, paper), target)) << target->text(0).toStdString();
    EXPECT_EQ(BankCount("select TheClass from Suite where SuiteID = ?", {Int(paper)}), home);
    EXPECT_EQ(parent_of_paper(), home);
  }
  // A refused drop says nothing; the number of messages is unchanged.
  EXPECT_EQ(answers.messages.size(), messages) << "a refused drop says nothing: the cursor showed it";
  // A template learner's paper cannot be dragged to the learner's class either.
  EXPECT_FALSE(DragPaperOnto(tree, node(TFmeQuestionSuite::kPaper, 1), node(TFmeQuestionSuite::kClass, away)));
  EXPECT_EQ(BankCount("select count(*) from Suite where SuiteID = 1 and TheClass = ?", {Int(away)}), 0);

  EXPECT_TRUE(DragPaperOnto(tree, node(TFmeQuestionSuite::kPaper, paper), node(TFmeQuestionSuite::kClass, away)));
  EXPECT_EQ(BankCount("select TheClass from Suite where SuiteID = ?", {Int(paper)}), away);
  EXPECT_EQ(parent_of_paper(), away);
  // The moved paper stays selected after the tree is rebuilt.
  EXPECT_EQ(papers.SelectedPaper(), paper) << "the moved paper stays selected";

  // A drag of another tree (another dialog on the same bank) is not this tree's.
  TfrmNewTest other(link.Center(), *learner, answers);
  other.ShowPapers(true);
  const std::unique_ptr<QMimeData> foreign(other.PaperManager()->Tree()->DragData(other.PaperManager()->FindNode(TFmeQuestionSuite::kPaper, paper)));
  ASSERT_NE(foreign, nullptr);
  EXPECT_EQ(tree.DraggedPaper(foreign.get()), nullptr);
}

// The sheet is listed under its paper with its id padded to eight digits and a time of "1";
// deleting it asks first, and only a yes removes the sheet, its answers and its row.
TEST_F(NewTestDialogTest, ASheetIsDeletedWithItsAnswersOnlyAfterTheLearnerAgrees) {
  TTestSession session(dialog->Bank(), learner->Number(), TestContentKey(link.Center().Paths()), learner->QuestionOrder());
  std::string error;
  ASSERT_TRUE(session.Load({TSourceKind::Paper, 1, {}, false}, error)) << error;
  ASSERT_TRUE(session.HandIn(45000.5, 60, error)) << error;
  const int sheet = session.SheetID();
  dialog->ShowPapers(true);
  TFmeQuestionSuite& papers = *dialog->PaperManager();
  ASSERT_TRUE(papers.Select(TFmeQuestionSuite::kPaper, 1));
  ASSERT_EQ(papers.Sheets()->topLevelItemCount(), 1);
  // The id is zero-padded to eight digits, so sheet 12 shows as "00000012".
  EXPECT_EQ(papers.Sheets()->topLevelItem(0)->text(0), QStringLiteral("%1").arg(sheet, 8, 10, QLatin1Char('0')));
  EXPECT_EQ(papers.Sheets()->topLevelItem(0)->text(4), "1") << "a minute";
  papers.Sheets()->setCurrentItem(papers.Sheets()->topLevelItem(0));
  // A scripted no declines the deletion; the sheet row stays.
  answers.answers = {false};
  papers.DeleteSheet();
  EXPECT_EQ(BankCount("select count(*) from AnswerSuite where ID = ?", {Int(sheet)}), 1);
  answers.answers = {true};
  papers.DeleteSheet();
  EXPECT_EQ(BankCount("select count(*) from AnswerSuite where ID = ?", {Int(sheet)}), 0);
  EXPECT_EQ(BankCount("select count(*) from Answer where SuiteID = ?", {Int(sheet)}), 0);
  EXPECT_EQ(papers.Sheets()->topLevelItemCount(), 0);
}

TEST_F(NewTestDialogTest, ImportedPapersAppearSelectedInTheTreeAndTheImportSaysHowItWent) {
  dialog->ShowPapers(true);
  TFmeQuestionSuite& papers = *dialog->PaperManager();
  QAction* command = papers.findChild<QAction*>(QString::fromUtf8(kImportCommandCaption));
  ASSERT_NE(command, nullptr);
  std::string error;
  const auto packed = PackPaperFile(dialog->BankPath(), 2, true, folder.Path() / "pack", error);
  ASSERT_TRUE(packed) << error;
  const std::filesystem::path file = folder.Path() / "paper.crs";
  testing::WriteFile(file, *packed);

  papers.ImportPaperFiles({file});
  EXPECT_EQ(answers.messages.back(), kImportDoneMessage);
  const int paper = papers.SelectedPaper();
  ASSERT_GT(paper, 2);
  EXPECT_EQ(papers.FindNode(TFmeQuestionSuite::kPaper, paper)->text(0), "示例试卷二：写作、翻译和综合(无答案)");

  testing::WriteFile(folder.Path() / "broken.crs", "broken");
  papers.ImportPaperFiles({file, folder.Path() / "broken.crs"});
  EXPECT_NE(answers.messages.back().find("paper.crs：已跳过"), std::string::npos) << answers.messages.back();
  EXPECT_NE(answers.messages.back().find("broken.crs：已损坏"), std::string::npos) << answers.messages.back();
}

// Reviewing a sheet accepts the dialog with the sheet as the start, so the test mode opens the
// handed-in sheet.
TEST_F(NewTestDialogTest, ReviewingASheetClosesWithTheSheet) {
  TTestSession session(dialog->Bank(), learner->Number(), TestContentKey(link.Center().Paths()), learner->QuestionOrder());
  std::string error;
  ASSERT_TRUE(session.Load({TSourceKind::Paper, 2, {}, false}, error)) << error;
  ASSERT_TRUE(session.HandIn(45000.5, 0, error)) << error;
  dialog->ShowPapers(true);
  ASSERT_TRUE(dialog->PaperManager()->Select(TFmeQuestionSuite::kPaper, 2));
  dialog->PaperManager()->Sheets()->setCurrentItem(dialog->PaperManager()->Sheets()->topLevelItem(0));
  dialog->PaperManager()->ReviewSheet();
  ASSERT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(dialog->Result().source.kind, TSourceKind::Sheet);
  EXPECT_EQ(dialog->Result().source.id, session.SheetID());
}

// One question is answered right; the details show one row per question with its right/wrong mark
// in sort order, the score label matches, and a key review of two rows returns those questions for
// that sheet.
TEST_F(NewTestDialogTest, SheetDetailsShowMarksAndTheirKeyReviewClosesWithTheChosenAnswers) {
  TTestSession session(dialog->Bank(), learner->Number(), TestContentKey(link.Center().Paths()), learner->QuestionOrder());
  std::string error;
  ASSERT_TRUE(session.Load({TSourceKind::Paper, 1, {}, false}, error)) << error;
  TQuestion* first = session.Answerable().front();
  ASSERT_FALSE(first->Choices.empty());
  // KeyIndex is the right option, so this question is marked right.
  ASSERT_TRUE(session.ChooseOption(*first, first->KeyIndex));
  ASSERT_TRUE(session.HandIn(45000.5, 60, error)) << error;
  dialog->ShowPapers(true);
  TFmeQuestionSuite& papers = *dialog->PaperManager();
  ASSERT_TRUE(papers.Select(TFmeQuestionSuite::kPaper, 1));
  papers.Sheets()->setCurrentItem(papers.Sheets()->topLevelItem(0));
  papers.ShowSheetDetails();
  EXPECT_EQ(papers.Tabs()->currentIndex(), 1);
  const TQuestionListModel& details = papers.DetailModel();
  ASSERT_EQ(details.Count(), session.QuestionCount()) << "one row per answered question";
  EXPECT_EQ(papers.ScoreLabel()->text(), QStringLiteral("分数：%1").arg(SheetScore(session.RightCount(), session.QuestionCount())));
  const int mark = details.ColumnOf(TQuestionListModel::kMark);
  EXPECT_EQ(details.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "试题编号");
  EXPECT_EQ(details.headerData(mark, Qt::Horizontal, Qt::DisplayRole).toString(), "对/错");
  int right_rows = 0;
  for (int row = 0; row < details.Count(); ++row) {
    const QString text = details.data(details.index(row, mark), Qt::DisplayRole).toString();
    EXPECT_EQ(text.toStdString(), MarkTitle(details.At(row).Right));
    right_rows += details.At(row).Right ? 1 : 0;
    if (row > 0) {
      // Rows are ordered by DetailSortKey of sheet, question type and question order, so
      // neighbouring keys never decrease.
      EXPECT_LE(DetailSortKey(details.At(row - 1).SheetID, details.At(row - 1).QuestionType, details.At(row - 1).QuestionOrder),
                DetailSortKey(details.At(row).SheetID, details.At(row).QuestionType, details.At(row).QuestionOrder));
    }
  }
  EXPECT_EQ(right_rows, session.RightCount());

  // Rows 0 and 1 are selected together; the key review gets them in row order.
  papers.Details()->selectRow(0);
  papers.Details()->selectionModel()->select(papers.Details()->model()->index(1, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
  papers.findChild<QAction*>("actKeyReview")->trigger();
  ASSERT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(dialog->Result().source.kind, TSourceKind::ChosenAnswers);
  const std::vector<std::pair<int, std::vector<int>>> expected = {{session.SheetID(), {details.At(0).QuestionID, details.At(1).QuestionID}}};
  EXPECT_EQ(dialog->Result().source.answers, expected);
}

// A paper's details have no marks and no key review; choosing one answerable row and a title makes
// a new paper that holds that question.
TEST_F(NewTestDialogTest, APapersDetailsHaveNoMarksAndChosenQuestionsBecomeANewPaper) {
  dialog->ShowPapers(true);
  TFmeQuestionSuite& papers = *dialog->PaperManager();
  ASSERT_TRUE(papers.Select(TFmeQuestionSuite::kPaper, 2));
  papers.Tabs()->setCurrentIndex(1);
  const TQuestionListModel& details = papers.DetailModel();
  ASSERT_GE(details.Count(), 2);
  EXPECT_EQ(details.Count(), BankCount("select count(*) from SuiteQuestion where SuiteID = 2"));
  EXPECT_TRUE(details.data(details.index(0, details.ColumnOf(TQuestionListModel::kMark)), Qt::DisplayRole).toString().isEmpty());
  EXPECT_FALSE(papers.findChild<QAction*>("actKeyReview")->isVisible());

  // Finds the first row with a nonzero QuestionSuiteFlag, assumed to exist in sample paper 2.
  int answerable_row = 0;
  while (details.At(answerable_row).QuestionSuiteFlag == 0) ++answerable_row;
  papers.Details()->selectRow(answerable_row);
  const int papers_before = BankCount("select count(*) from Suite");
  answers.texts = {"选做的题"};
  // The queued text answers the new paper's title prompt.
  papers.findChild<QAction*>("actChooseQuestions")->trigger();
  ASSERT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(dialog->Result().source.kind, TSourceKind::Paper);
  const int made = dialog->Result().source.id;
  EXPECT_EQ(BankCount("select count(*) from Suite"), papers_before + 1);
  EXPECT_EQ(BankCount("select count(*) from SuiteQuestion where SuiteID = ? and QuestionID = ?",
                      {Int(made), Int(details.At(answerable_row).QuestionID)}),
            1);
}

// Setting a grade writes Hardness 5 for both selected questions, leaves LastDate at kNeverAnswered
// and shows the grade's title in the list.
TEST_F(NewTestDialogTest, GradesOfSelectedQuestionsAreStoredAndShown) {
  dialog->SetIncludeBelow(true);
  dialog->SelectRows({0, 2});
  dialog->SetGrade(5);
  for (int row : {0, 2}) {
    const int id = dialog->ListModel().At(row).QuestionID;
    EXPECT_EQ(BankCount("select Hardness from QuestionInfo where UserID = ? and QuestionID = ?", {Int(learner->Number()), Int(id)}), 5);
    EXPECT_EQ(BankCount("select LastDate from QuestionInfo where UserID = ? and QuestionID = ?", {Int(learner->Number()), Int(id)}),
              kNeverAnswered)
        << "a grade is no answer: a question never answered shows no date of today";
    EXPECT_EQ(dialog->ListModel().data(dialog->ListModel().index(row, TQuestionListModel::kGrade), Qt::DisplayRole).toString().toStdString(),
              HardnessTitle(5));
  }
}

// "删除做题历史记录" and the relations command: each asks first; Cancel deletes nothing; OK deletes
// the chosen question's rows of this learner in one go, and nothing of another question or learner.
TEST_F(NewTestDialogTest, ClearingHistoryOrWordRelationsAsksAndTouchesOnlyTheChosenQuestionsOfTheLearner) {
  // Seeds a history row and a word link for two questions of this learner and of learner 99, so
  // each command's reach can be seen.
  dialog->SetIncludeBelow(true);
  ASSERT_GE(dialog->ListModel().rowCount(), 2);
  const int chosen = dialog->ListModel().At(0).QuestionID;
  const int kept = dialog->ListModel().At(1).QuestionID;
  constexpr int kOtherLearner = 99;
  for (int user : {learner->Number(), kOtherLearner}) {
    for (int id : {chosen, kept}) {
      ASSERT_TRUE(dialog->Bank().ExecSql(
          "insert into QuestionInfo (UserID, QuestionID, AnswerCount, Hardness, Accuracy, LastDate) values (?, ?, 2, 3, 0.5, 45000)",
          {Int(user), Int(id)}));
      ASSERT_TRUE(dialog->Bank().ExecSql("insert into LinkWords (User_ID, Link_ID, Word_ID) values (?, ?, 7)", {Int(user), Int(id)}));
    }
  }
  // Each command names its table and its two key columns, which differ between the two tables, and
  // its member function.
  struct TCommand {
    const char* table;
    const char* user_column;
    const char* id_column;
    void (TfrmNewTest::*run)();
  };
  // Runs the same check for clearing history and for clearing relations.
  for (const TCommand& command : {TCommand{"QuestionInfo", "UserID", "QuestionID", &TfrmNewTest::ClearHistory},
                                  TCommand{"LinkWords", "User_ID", "Link_ID", &TfrmNewTest::ClearRelations}}) {
    SCOPED_TRACE(command.table);
    const std::string count = std::string("select count(*) from ") + command.table + " where " + command.user_column + " = ? and " +
                              command.id_column + " = ?";
    // Looks the row up again each time, as the list may be reloaded after a command; -1 when the
    // question is not listed.
    const auto row_of_chosen = [&] {
      for (int row = 0; row < dialog->ListModel().rowCount(); ++row) {
        if (dialog->ListModel().At(row).QuestionID == chosen) return row;
      }
      return -1;
    };
    dialog->SelectRows({row_of_chosen()});
    // The first run is answered no: one question asked and nothing deleted.
    answers.answers = {false};
    const std::size_t asked = answers.messages.size();
    (dialog.get()->*command.run)();
    EXPECT_EQ(answers.messages.size(), asked + 1) << "it asks first";
    EXPECT_EQ(BankCount(count, {Int(learner->Number()), Int(chosen)}), 1) << "Cancel deletes nothing";
    dialog->SelectRows({row_of_chosen()});
    // Answered yes: only the chosen question's rows of this learner go; the other question and the
    // other learner keep theirs.
    answers.answers = {true};
    (dialog.get()->*command.run)();
    EXPECT_EQ(BankCount(count, {Int(learner->Number()), Int(chosen)}), 0);
    EXPECT_EQ(BankCount(count, {Int(learner->Number()), Int(kept)}), 1);
    EXPECT_EQ(BankCount(count, {Int(kOtherLearner), Int(chosen)}), 1) << "another learner's rows stay";
  }
}

// The dialog shows the filter it is given and returns it with the accuracy bounds in order: low 80
// and high 20 come back as 20 and 80; values not touched, such as first_day, come back as given.
TEST(QuestionFilterDialog, ShowsTheConditionsAndGivesThemBackWithBoundsInOrder) {
  TQuestionFilter filter;
  filter.grades[0] = false;
  filter.accuracy_or = true;
  filter.types[14] = false;
  TfrmQuestionFilter dialog(filter);
  EXPECT_EQ(dialog.windowTitle(), "设置过滤条件");
  EXPECT_FALSE(dialog.grades[0]->isChecked());
  dialog.accuracyLow->setValue(80);
  dialog.accuracyHigh->setValue(20);
  dialog.countLimit->setChecked(true);
  const TQuestionFilter chosen = dialog.Filter();
  EXPECT_FALSE(chosen.grades[0]);
  EXPECT_TRUE(chosen.accuracy_or);
  EXPECT_FALSE(chosen.types[14]);
  EXPECT_EQ(chosen.accuracy_low, 20);
  EXPECT_EQ(chosen.accuracy_high, 80);
  EXPECT_TRUE(chosen.count_limit);
  EXPECT_EQ(chosen.first_day, filter.first_day);
}

// Taking item 2 and inserting it at 0 turns the order 听力, 单选, 阅读 into 阅读, 听力, 单选, which Order
// returns as shown.
TEST(AdjustQuestionOrderDialog, GivesTheListInItsShownOrder) {
  TfrmAdjustQuestionOrder dialog({"听力", "单选", "阅读"});
  EXPECT_EQ(dialog.windowTitle(), "调整习题顺序");
  QListWidgetItem* moved = dialog.List()->takeItem(2);
  dialog.List()->insertItem(0, moved);
  EXPECT_EQ(dialog.Order(), (std::vector<std::string>{"阅读", "听力", "单选"}));
}

// The exercise button in the main window: the dialog (scripted) takes the first paper, the mode
// draws its rows with option boxes, a click answers, and the hand-in button marks the paper.
class ExerciseButtonTest : public ::testing::Test {
 protected:
  // Opens the data fresh and logs in the learner named "学生" with an empty password, then opens the
  // main window on the reciting world.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(link.Open(error)) << error;
    ASSERT_TRUE(link.Login(static_cast<int>(link.LearnerNames().indexOf("学生")), ""));
    window = testing::OpenWorldWindow(link, dialogs, ReciteWorldFactory(link.Center()));
    world = dynamic_cast<TReciteWorld*>(window->World());
    ASSERT_NE(world, nullptr);
  }

  testing::ManualClockScope clock{45000.5};
  testing::TemporaryFolder folder;
  TDataCenterLink link{DataPaths{folder.Path()}};
  testing::ScriptedDialogs dialogs;
  std::unique_ptr<TfrmZavoDuzade> window;
  TReciteWorld* world = nullptr;
};

TEST_F(ExerciseButtonTest, TakesTheFirstPaperAndAnswersWithAClickOnAnOption) {
  // Taking paper 1 from the toolbar pushes exactly one mode on top of those already there.
  const int below = world->Engine().ModeCount();
  TNewTestStrategy* test = testing::TakePaperFromToolBar(*window, *world, 1);
  ASSERT_NE(test, nullptr);
  EXPECT_EQ(world->Engine().ModeCount(), below + 1);
  EXPECT_TRUE(world->Renderer().Grid()->isVisible());
  // The first option box of the page answers its question when clicked.
  const TRowControl* first = nullptr;
  // The first option control in the screen's row order, whose row and name are then used.
  for (const TRowControl& control : world->Screen().rowControls) {
    if (control.kind == TRowControlKind::Option && first == nullptr) first = &control;
  }
  ASSERT_NE(first, nullptr);
  const std::string name = first->name;
  const int row = first->row;
  auto* box = qobject_cast<QRadioButton*>(world->Renderer().RowControl(name));
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isVisible());
  box->click();
  QApplication::processEvents();
  // An option's choice is 0-based and the answer key 1-based, so clicking choice 0 must set
  // AnswerKey 1.
  const TPageRow& options = test->Pages()[test->Page()].rows[row];
  ASSERT_NE(options.question, nullptr);
  EXPECT_EQ(options.question->AnswerKey, options.options.front().choice + 1);
  EXPECT_TRUE(qobject_cast<QRadioButton*>(world->Renderer().RowControl(name))->isChecked());
}


// The world gives its mail windows to the test dialog's paper manager and answers the test mode's
// "发送" with them: a learner without mail settings is told so and sent to the learner dialog.
TEST_F(ExerciseButtonTest, TheWorldsMailWindowsServeThePaperManagerAndTheTestModesSend) {
  // Redirects the world's mail message boxes and learner dialog to local counters.
  TScriptedDialogs said;
  int learner_dialogs = 0;
  world->Mail().Services().dialogs = &said;
  world->Mail().Services().editLearner = [&] { ++learner_dialogs; };
  bool receive_shown = false;
  // Takes over the test dialog when it is run: shows its paper view, records whether the receive
  // command has a visible toolbar button and rejects it.
  world->RunDialog = [&](QDialog& shown) {
    auto& test_dialog = static_cast<TfrmNewTest&>(shown);
    test_dialog.ShowPapers(true);
    test_dialog.show();
    QApplication::processEvents();
    QAction* receive = test_dialog.PaperManager()->findChild<QAction*>(QStringLiteral("接收试卷和批改信息"));
    auto* arrivals = test_dialog.PaperManager()->findChild<QToolBar*>("tbArrivals");
    // In view, not folded into the toolbar's overflow.
    receive_shown = receive != nullptr && arrivals != nullptr && arrivals->widgetForAction(receive) != nullptr &&
                    arrivals->widgetForAction(receive)->isVisible();
    return static_cast<int>(QDialog::Rejected);
  };
  world->StartExercise();
  EXPECT_TRUE(receive_shown);

  // Only the name and number are saved, so the learner has no mail settings.
  TUser& learner = *link.Center().CurrentUser();
  TUserFields fields = learner.Fields();
  fields.real_name = "王小明";
  fields.learner_number = "2026001";
  ASSERT_TRUE(learner.Save(fields));
  TAdoChannel bank;
  std::string error;
  ASSERT_TRUE(OpenBank(bank, link.Center().Paths().ExerciseDatabase().string(), error)) << error;
  // The host's send returns true although nothing is sent; the learner is told what is missing and
  // sent to the learner dialog once.
  EXPECT_TRUE(world->Engine().Host().SendAnswerSheet(bank, 1));
  ASSERT_FALSE(said.messages.empty());
  EXPECT_EQ(said.messages.back(), kMissingSendSettingsMessage);
  EXPECT_EQ(learner_dialogs, 1);
}

// Finds the first row with HTML, checks its rich-text pane is shown over its row with a bold
// title, then answers every question right and hands in.
TEST_F(ExerciseButtonTest, TheReadyLearnerSeesTheFormattedMaterialHandsInWithTheButtonAndSeesHisScore) {
  TNewTestStrategy* test = testing::TakePaperFromToolBar(*window, *world, 1);
  ASSERT_NE(test, nullptr);
  // The reading material's page: its first row is drawn by a rich-text pane, its title in bold.
  bool found = false;
  // Stops at the first row with HTML on any page.
  for (int page = 0; page < test->PageCount() && !found; ++page) {
    const auto& rows = test->Pages()[page].rows;
    for (std::size_t row = 0; row < rows.size() && !found; ++row) {
      if (rows[row].html.empty()) continue;
      found = true;
      // GoTo with a redraw and pumped events, so the row controls of that page exist.
      test->GoTo(page, 0);
      world->Screen().Changed();
      QApplication::processEvents();
      auto* pane = qobject_cast<QTextBrowser*>(world->Renderer().RowControl(TNewTestStrategy::ControlName("RichEdit", static_cast<int>(row))));
      ASSERT_NE(pane, nullptr);
      EXPECT_TRUE(pane->isVisible());
      EXPECT_TRUE(pane->toPlainText().startsWith("City Library")) << pane->toPlainText().toStdString();
      QTextCursor title(pane->document());
      // The cursor's format is that of the character before it, so one step in gives the first
      // character's format.
      title.movePosition(QTextCursor::NextCharacter);
      EXPECT_GE(title.charFormat().fontWeight(), QFont::Bold);
      // The pane starts one pixel below the top of its grid cell in column 1.
      EXPECT_EQ(pane->geometry().top(), world->Renderer().Grid()->CellRect(1, static_cast<int>(row)).top() + 1) << "over its row";
    }
  }
  ASSERT_TRUE(found) << "the sample paper has a formatted material";
  for (TQuestion* question : test->Session().Answerable()) {
    if (question->Written()) {
      question->AnswerParts.assign(std::max<std::size_t>(1, question->AnswerParts.size()), std::string());
      question->AnswerParts[0] = "My answer.";
    } else if (question->QuestionType == kMultiChoice) {
      // KeyIndex of a multiple choice is a bit mask: bit b set means option b+1 is right, so 5
      // (binary 101) chooses options 1 and 3.
      for (int bit = 0; bit < 9; ++bit) {
        if (question->KeyIndex & (1 << bit)) test->Session().ChooseOption(*question, bit + 1);
      }
    } else {
      test->Session().ChooseOption(*question, question->KeyIndex);
    }
  }
  // The hand-in button sits on the last page.
  test->GoTo(test->PageCount() - 1, 0);
  world->Screen().Changed();
  QApplication::processEvents();
  auto* hand_in = qobject_cast<QPushButton*>(world->Renderer().RowControl("TestButton0"));
  ASSERT_NE(hand_in, nullptr);
  EXPECT_EQ(hand_in->text(), "交卷对答案");
  hand_in->click();
  QApplication::processEvents();
  ASSERT_EQ(test->Session().Mode(), TPageMode::Marked);
  EXPECT_GT(test->Session().SheetID(), 0);
  auto* score = qobject_cast<QLabel*>(world->Renderer().WidgetOf(screen::Status(screen::kMemoryState)));
  ASSERT_NE(score, nullptr);
  // The figure follows the label's separator, so that it cannot merge with its neighbour.
  EXPECT_EQ(score->text().toStdString(), "｜" + std::to_string(test->Session().StatusFigure()));
  EXPECT_GT(test->Session().StatusFigure(), 0);
  EXPECT_NE(world->Screen().Grid().Cells(1, 1).find("正确率"), std::string::npos) << "the heading carries its figures";
}

// A learner clicks into the answer box of a written question and types: the letters are his answer,
// not commands of the page (before, the redraw that followed the click gave the focus back to the
// list, so "y" showed a hint and the box stayed empty). Everything else is answered, so hand-in
// asks nothing, and the sheet keeps what was typed.
TEST_F(ExerciseButtonTest, TypedLettersGoIntoTheClickedAnswerBoxAndReachTheSheet) {
  // Each row names a written question by paper and question id and the text to type into its
  // answer box.
  struct TTyped {
    const char* row;
    int paper;
    int question;
    const char* text;
  };
  const TTyped typed[] = {{"fill-in \"The day after Monday is ____.\" of the first sample paper", 1, 17, "Tuesday"},
                          {"translation of \"谢谢你的帮助。\" of the second sample paper", 2, 18, "Thank you for your help."}};
  for (const TTyped& row : typed) {
    SCOPED_TRACE(row.row);
    TNewTestStrategy* test = testing::TakePaperFromToolBar(*window, *world, row.paper);
    ASSERT_NE(test, nullptr);
    // Every other question is answered right, so hand-in has nothing to ask.
    for (TQuestion* question : test->Session().Answerable()) {
      if (question->QuestionID == row.question) continue;
      if (question->Written()) {
        ASSERT_TRUE(test->Session().SetWrittenAnswer(*question, "My answer."));
      } else if (question->QuestionType == kMultiChoice) {
        for (int bit = 0; bit < 9; ++bit) {
          if (question->KeyIndex & (1 << bit)) test->Session().ChooseOption(*question, bit + 1);
        }
      } else {
        test->Session().ChooseOption(*question, question->KeyIndex);
      }
    }
    const int modes = world->Engine().ModeCount();
    // The page of the question's answer box.
    int page = -1, box_row = -1;
    // Searches all pages for the answer-box row of the target question.
    for (int at = 0; at < test->PageCount() && page < 0; ++at) {
      const auto& rows = test->Pages()[at].rows;
      for (std::size_t line = 0; line < rows.size(); ++line) {
        if (rows[line].kind == TRowKind::AnswerBox && rows[line].question != nullptr && rows[line].question->QuestionID == row.question) {
          page = at;
          box_row = static_cast<int>(line);
          break;
        }
      }
    }
    ASSERT_GE(page, 0) << "the sample paper has the question";
    test->GoTo(page, 0);
    world->Screen().Changed();
    QApplication::processEvents();
    auto* memo = qobject_cast<QPlainTextEdit*>(world->Renderer().RowControl(TNewTestStrategy::ControlName("Memo", box_row)));
    ASSERT_NE(memo, nullptr);
    ASSERT_TRUE(memo->isVisible());
    // Clicks inside the box's viewport, where a user's click lands.
    QTest::mouseClick(memo->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QApplication::processEvents();
    ASSERT_EQ(window->focusWidget(), memo) << "the click leaves the focus in the box";
    // Types into whatever holds the focus, so a focus taken back by the page would send the
    // letters elsewhere.
    QTest::keyClicks(window->focusWidget(), QString::fromUtf8(row.text));
    QApplication::processEvents();
    EXPECT_EQ(memo->toPlainText().toStdString(), row.text);
    // No typed letter opened a mode.
    EXPECT_EQ(world->Engine().ModeCount(), modes) << "no letter opened anything";
    EXPECT_EQ(test->CurrentQuestion() != nullptr ? test->CurrentQuestion()->QuestionID : 0, row.question) << "its row is selected";

    test->GoTo(test->PageCount() - 1, 0);
    world->Screen().Changed();
    QApplication::processEvents();
    auto* hand_in = qobject_cast<QPushButton*>(world->Renderer().RowControl("TestButton0"));
    ASSERT_NE(hand_in, nullptr);
    QTest::mouseClick(hand_in, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(test->Session().Mode(), TPageMode::Marked);
    TAdoChannel bank;
    std::string error;
    ASSERT_TRUE(OpenBank(bank, link.Center().Paths().ExerciseDatabase().string(), error)) << error;
    // The sheet stores the typed text as the question's answer content.
    EXPECT_EQ(bank.QueryText("select AnswerContent from Answer where SuiteID = ? and QuestionID = ?",
                             {Int(test->Session().SheetID()), Int(row.question)}),
              std::optional<std::string>(row.text));
    // Back to the reciting mode underneath for the next paper.
    world->Engine().PopMode();
    QApplication::processEvents();
  }
}

// The result showed only the right options, with marks of two sizes, one clipped. A click chooses a
// wrong option; after hand-in it carries the red mark, the right option the green one, both drawn at
// one size inside their boxes.
TEST_F(ExerciseButtonTest, AfterHandInTheWrongChoiceAndTheRightOptionCarryMarksOfOneSizeNeverCut) {
  // A wrong option is chosen by a click; after hand-in it is drawn red, the right one green, both
  // with icons of one size and widths that fit their text.
  TNewTestStrategy* test = testing::TakePaperFromToolBar(*window, *world, 1);
  ASSERT_NE(test, nullptr);
  const TRowControl* first = nullptr;
  for (const TRowControl& control : world->Screen().rowControls) {
    if (control.kind == TRowControlKind::Option && first == nullptr) first = &control;
  }
  ASSERT_NE(first, nullptr);
  const int row = first->row;
  TQuestion* question = test->Pages()[test->Page()].rows[row].question;
  ASSERT_NE(question, nullptr);
  // Any option other than the key is wrong: key 1 gives option 2, any other key option 1.
  const int wrong = question->KeyIndex == 1 ? 2 : 1;
  // ControlName's last argument is the 0-based option index, one less than the option number.
  const std::string wrong_name = TNewTestStrategy::ControlName("Choice", row, wrong - 1);
  const std::string right_name = TNewTestStrategy::ControlName("Choice", row, question->KeyIndex - 1);
  auto* box = qobject_cast<QRadioButton*>(world->Renderer().RowControl(wrong_name));
  ASSERT_NE(box, nullptr);
  // Clicks at x 8, halfway down the box.
  QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, box->height() / 2));
  QApplication::processEvents();
  ASSERT_EQ(question->AnswerKey, wrong);
  for (TQuestion* other : test->Session().Answerable()) {
    if (other == question) continue;
    if (other->Written()) {
      test->Session().SetWrittenAnswer(*other, "My answer.");
    } else if (other->QuestionType == kMultiChoice) {
      for (int bit = 0; bit < 9; ++bit) {
        if (other->KeyIndex & (1 << bit)) test->Session().ChooseOption(*other, bit + 1);
      }
    } else {
      test->Session().ChooseOption(*other, other->KeyIndex);
    }
  }
  // The page of the chosen question, to return to after hand-in.
  const int page = test->Page();
  test->GoTo(test->PageCount() - 1, 0);
  world->Screen().Changed();
  QApplication::processEvents();
  QTest::mouseClick(qobject_cast<QPushButton*>(world->Renderer().RowControl("TestButton0")), Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_EQ(test->Session().Mode(), TPageMode::Marked);
  test->GoTo(page, 0);
  world->Screen().Changed();
  QApplication::processEvents();
  auto* chosen = qobject_cast<QRadioButton*>(world->Renderer().RowControl(wrong_name));
  auto* right = qobject_cast<QRadioButton*>(world->Renderer().RowControl(right_name));
  ASSERT_NE(chosen, nullptr);
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(chosen->palette().color(QPalette::WindowText), QColor(Qt::red));
  EXPECT_EQ(right->palette().color(QPalette::WindowText), QColor(0, 128, 0));
  for (QRadioButton* marked : {chosen, right}) {
    EXPECT_FALSE(marked->icon().isNull()) << marked->text().toStdString();
    EXPECT_EQ(marked->iconSize(), chosen->iconSize());
    // A width at least the size hint means the text and mark are not cut.
    EXPECT_GE(marked->width(), marked->sizeHint().width()) << "the mark is not cut: " << marked->text().toStdString();
    EXPECT_FALSE(marked->text().contains(QStringLiteral("✔")));
  }
}

// The sample grammar database opened in the test dialog: a question's grammar jump (G) shows its
// article, whose link "做本节练习" starts the article's paper.
TEST_F(ExerciseButtonTest, TheSampleGrammarBankLeadsFromAQuestionToItsArticleAndFromThereToItsPaper) {
  // Takes paper 3 of the sample grammar database, titled "冠词练习".
  TNewTestStrategy* test = testing::TakePaperFromToolBar(*window, *world, 3, link.Center().Paths().GrammarDatabase().string());
  ASSERT_NE(test, nullptr);
  EXPECT_EQ(test->Session().Title(), "冠词练习");
  const auto& rows = test->Pages().front().rows;
  for (std::size_t row = 0; row < rows.size(); ++row) {
    // Selects the first row whose question has a grammar category, which the G key needs.
    if (rows[row].question != nullptr && rows[row].question->QuestionCategory > 0) {
      test->SelectRow(static_cast<int>(row));
      break;
    }
  }
  window->HandleKey(Qt::Key_G, Qt::NoModifier);
  auto* article = dynamic_cast<TGrammarStrategy*>(world->Engine().TopMode());
  ASSERT_NE(article, nullptr);
  const std::string shown = article->Shown();
  EXPECT_NE(shown.find("不定冠词和定冠词"), std::string::npos);
  auto* view = qobject_cast<QTextBrowser*>(world->Renderer().WidgetOf(screen::Element(screen::kReading)));
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->isVisible());
  // What a click on the link hands to the world.
  const std::size_t at = shown.find("$GrammarSuite$:");
  ASSERT_NE(at, std::string::npos);
  const std::string target = shown.substr(at, shown.find('"', at) - at);
  const int below = world->Engine().ModeCount();
  // Passes the link to the engine as a click on it would, which starts the article's paper as a
  // new mode.
  world->Engine().ReadingLink(target);
  auto* paper = dynamic_cast<TNewTestStrategy*>(world->Engine().TopMode());
  ASSERT_NE(paper, nullptr);
  EXPECT_EQ(paper->Session().Title(), "冠词练习");
  EXPECT_EQ(world->Engine().ModeCount(), below + 1);
}

}  // namespace
}  // namespace zidezo::app

namespace zidezo::app {
namespace {

// Reads a CSV file with Python's csv module (an independent reader, as spreadsheet programs read
// it) and gives its rows, or nothing when Python refuses it.
std::optional<std::vector<std::vector<std::string>>> ReadCsvWithPython(const std::string& file) {
  // Runs python3 -c with the script and the file as its argument; sys.argv[1] is the file.
  QProcess python;
  // The script fails unless the file starts with the UTF-8 byte-order mark, and strict CSV parsing
  // fails on malformed quoting.
  python.start("python3", {"-c",
                           "import csv, json, sys\n"
                           "raw = open(sys.argv[1], 'rb').read()\n"
                           "assert raw.startswith(b'\\xef\\xbb\\xbf'), 'no byte-order mark'\n"
                           "rows = list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8-sig'), strict=True))\n"
                           "print(json.dumps(rows))\n",
                           QString::fromStdString(file)});
  // A timeout after 30 seconds or a nonzero exit records a failure with Python's error text and
  // gives nothing.
  if (!python.waitForFinished(30000) || python.exitCode() != 0) {
    ADD_FAILURE() << python.readAllStandardError().toStdString();
    return std::nullopt;
  }
  std::vector<std::vector<std::string>> rows;
  // Python prints the rows as a JSON list of lists of strings.
  for (const QJsonValue& row : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
    rows.emplace_back();
    for (const QJsonValue& field : row.toArray()) rows.back().push_back(field.toString().toStdString());
  }
  return rows;
}

// Clicks the toolbar button of an action, failing if it has no visible button, as for an action
// folded into the overflow menu.
void ClickAction(QToolBar& bar, QAction* action) {
  ASSERT_NE(action, nullptr);
  QWidget* button = bar.widgetForAction(action);
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->isVisible()) << action->text().toStdString();
  QTest::mouseClick(button, Qt::LeftButton);
}

// The teacher corrects two learners' answer files of the sample paper from the paper manager and
// exports the score table: one learner answered every objective question right, the other none;
// the first one's name holds a quote and a comma.
TEST_F(NewTestDialogTest, TheTeacherCorrectsTwoAnswerFilesAndExportsTheScoreTable) {
  TAdoChannel& bank = dialog->Bank();
  // The first paper with a positive id and its hash code, which the answer files must carry.
  auto paper = bank.Query("select SuiteID, Title, HashCode from Suite where SuiteID > 0 order by SuiteID limit 1");
  ASSERT_TRUE(paper && !paper->IsEmpty());
  const std::string title = paper->AsText("Title");
  // The paper's questions by question id, the order in which answers are written and columns are
  // expected.
  auto questions = bank.Query("select QuestionGUID, QuestionType, SubType, KeyIndex from Question, SuiteQuestion "
                              "where Question.QuestionID = SuiteQuestion.QuestionID and SuiteID = ? order by Question.QuestionID",
                              {Int(paper->AsInt("SuiteID"))});
  ASSERT_TRUE(questions);
  // The right learner answers each objective question with its KeyIndex and each written one with
  // "答案"; the wrong learner gives "0" or leaves it empty.
  TAnswerDocument right{"2026001", "王\"小\",明", title, paper->AsText("HashCode"), std::string(32, 'A'), {}};
  TAnswerDocument wrong{"2026002", "李四", title, paper->AsText("HashCode"), std::string(32, 'B'), {}};
  int objective = 0, count = 0;
  for (questions->First(); !questions->Eof(); questions->Next(), ++count) {
    const bool is_objective = IsObjective(questions->AsInt("QuestionType"), questions->AsInt("SubType"));
    objective += is_objective ? 1 : 0;
    const std::string guid = questions->AsText("QuestionGUID");
    right.answers.push_back({guid, is_objective, is_objective ? std::to_string(questions->AsInt("KeyIndex")) : "答案"});
    wrong.answers.push_back({guid, is_objective, is_objective ? "0" : ""});
  }
  ASSERT_GT(objective, 0);
  // WriteAnswerFile's text is written under the temporary folder as .ans files.
  testing::WriteFile(folder.File("right.ans"), WriteAnswerFile(right));
  testing::WriteFile(folder.File("wrong.ans"), WriteAnswerFile(wrong));

  dialog->show();
  // Switches the dialog to the paper manager by clicking the toolbar button, not by calling
  // ShowPapers.
  QAction* paper_mode = dialog->findChild<QAction*>("actPapers");
  for (QToolBar* bar : dialog->findChildren<QToolBar*>()) {
    if (bar->widgetForAction(paper_mode) != nullptr) ClickAction(*bar, paper_mode);
  }
  QApplication::processEvents();
  ASSERT_EQ(dialog->findChild<QStackedWidget*>()->currentWidget(), dialog->PaperManager()) << "“已有试题” shows the paper manager";
  TFmeQuestionSuite& papers = *dialog->PaperManager();
  auto* teacher = papers.findChild<QToolBar*>("tbTeacher");
  ASSERT_NE(teacher, nullptr);
  // The teacher toolbar's correction command opens the correction desk.
  ClickAction(*teacher, papers.findChild<QAction*>(QStringLiteral("批改答题信息")));
  TfrmCorrectAnswers* desk = papers.Corrections();
  ASSERT_NE(desk, nullptr);
  ASSERT_TRUE(desk->isVisible());
  // Replaces the desk's file chooser with the two answer files.
  desk->ChooseFiles = [&] { return std::vector<std::filesystem::path>{folder.File("right.ans"), folder.File("wrong.ans")}; };
  QTest::mouseClick(desk->findChild<QPushButton*>("btnAddAnswers"), Qt::LeftButton);

  // Correcting writes a .Key file beside each .ans file.
  EXPECT_TRUE(std::filesystem::exists(folder.File("right.Key")));
  EXPECT_TRUE(std::filesystem::exists(folder.File("wrong.Key")));
  QTableWidget* grid = desk->Grid();
  ASSERT_EQ(grid->rowCount(), 2);
  EXPECT_EQ(grid->item(0, 0)->text().toStdString(), "王\"小\",明");
  // The wrong learner's score column shows 0.
  EXPECT_EQ(grid->item(1, 3)->text().toStdString(), "0");

  const std::string csv = folder.File("成绩.csv");
  // The scripted save dialog returns this path for the export.
  answers.save_paths.push_back(csv);
  QTest::mouseClick(desk->findChild<QPushButton*>("btnExportScores"), Qt::LeftButton);
  ASSERT_FALSE(answers.messages.empty());
  EXPECT_EQ(answers.messages.back(), "导出成功！");
  const auto rows = ReadCsvWithPython(csv);
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 3u);
  const std::vector<std::string>& header = rows->at(0);
  // Six fixed columns plus one per question of the paper.
  ASSERT_EQ(header.size(), 6u + count);
  EXPECT_EQ(std::vector<std::string>(header.begin(), header.begin() + 7),
            (std::vector<std::string>{"姓名", "学号", "试卷", "得分", "答对", "题数", "第1题"}));
  const std::vector<std::string>& first = rows->at(1);
  EXPECT_EQ(first[0], "王\"小\",明");
  EXPECT_EQ(first[1], "2026001");
  EXPECT_EQ(first[2], title);
  // The right learner got every objective question, so the score is SheetScore of objective over
  // count.
  EXPECT_EQ(first[3], std::to_string(SheetScore(objective, count)));
  EXPECT_EQ(first[4], std::to_string(objective));
  EXPECT_EQ(first[5], std::to_string(count));
  const std::vector<std::string>& second = rows->at(2);
  EXPECT_EQ(second[0], "李四");
  EXPECT_EQ(second[1], "2026002");
  EXPECT_EQ(second[3], "0");
  EXPECT_EQ(second[4], "0");
  for (std::size_t column = 6; column < header.size(); ++column) {
    // A right answer's cell ends in "（对）"; a cell without "（" is accepted as well.
    EXPECT_THAT(first[column], ::testing::AnyOf(::testing::EndsWith("（对）"), ::testing::Not(::testing::HasSubstr("（"))))
        << header[column];
    // A wrong cell ends in "（错）" or is exactly "（未答）".
    EXPECT_THAT(second[column], ::testing::AnyOf(::testing::EndsWith("（错）"), ::testing::Eq("（未答）"))) << header[column];
  }

  // The same sheet corrected again keeps one row.
  desk->ChooseFiles = [&] { return std::vector<std::filesystem::path>{folder.File("wrong.ans")}; };
  QTest::mouseClick(desk->findChild<QPushButton*>("btnAddAnswers"), Qt::LeftButton);
  EXPECT_EQ(grid->rowCount(), 2);
}

// A paper leaves the paper manager as a paper file, here without its keys; Python's zlib and
// sqlite3 read it back.
TEST_F(NewTestDialogTest, APaperIsExportedWithoutKeysFromItsContextMenu) {
  // The first paper goes out through its context menu without keys; Python decompresses the file
  // after its first four bytes into a temporary SQLite database and finds HaveAnswer 0 and the
  // highest KeyIndex 0.
  TFmeQuestionSuite& papers = *dialog->PaperManager();
  const int paper = BankCount("select SuiteID from Suite where SuiteID > 0 order by SuiteID limit 1");
  ASSERT_TRUE(papers.Select(TFmeQuestionSuite::kPaper, paper));
  QAction* export_paper = papers.Tree()->findChild<QAction*>("actExportPaper");
  ASSERT_NE(export_paper, nullptr);
  // The action belongs to the tree's actions, which make up the paper's context menu.
  ASSERT_TRUE(papers.Tree()->actions().contains(export_paper)) << "in the paper's context menu";
  // Choice 1 answers the keys question with "without keys".
  answers.choices = {1};  // without keys
  answers.save_paths.push_back(folder.File("卷.crs"));
  export_paper->trigger();
  ASSERT_FALSE(answers.messages.empty());
  EXPECT_EQ(answers.messages.back(), "导出成功！");
  QProcess python;
  python.start("python3", {"-c",
                           "import sqlite3, sys, tempfile, zlib\n"
                           "raw = open(sys.argv[1], 'rb').read()\n"
                           "db = tempfile.NamedTemporaryFile(suffix='.db')\n"
                           "db.write(zlib.decompress(raw[4:])); db.flush()\n"
                           "c = sqlite3.connect(db.name)\n"
                           "print(c.execute('select HaveAnswer from Suite').fetchone()[0], c.execute('select max(KeyIndex) from Question').fetchone()[0])\n",
                           QString::fromStdString(folder.File("卷.crs"))});
  ASSERT_TRUE(python.waitForFinished(30000));
  // Python prints HaveAnswer and the highest KeyIndex separated by a space.
  EXPECT_EQ(python.readAllStandardOutput().trimmed().toStdString(), "0 0") << python.readAllStandardError().toStdString();

  // With no scripted choice the keys question is cancelled: no file name is proposed and the
  // queued path goes unused.
  answers.choices = {};  // Cancel at the question of keys asks no file and writes nothing
  const std::size_t asked = answers.proposed_names.size();
  answers.save_paths.push_back(folder.File("不要.crs"));
  export_paper->trigger();
  EXPECT_EQ(answers.proposed_names.size(), asked);
  EXPECT_FALSE(std::filesystem::exists(folder.File("不要.crs")));
}

}  // namespace
}  // namespace zidezo::app
