// The program without a mouse: the main window's functions through F10, the menu key and their
// shortcuts, and every dialog completed with Enter and cancelled with Esc.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <set>

#include "ReadyLearner.h"
#include "ScriptedDialogs.h"
#include "TestSupport.h"
#include "controls/InputText.h"
#include "dialogs/AdjustQuestionOrderDialog.h"
#include "dialogs/BookSetupDialog.h"
#include "dialogs/ManageHelpDialog.h"
#include "dialogs/NewTestDialog.h"
#include "dialogs/PrintDialogs.h"
#include "dialogs/QuestionFilterDialog.h"
#include "dialogs/ReceiveMailDialogs.h"
#include "dialogs/SetupDialog.h"
#include "dialogs/UserBooksPanel.h"
#include "learners/Lookup.h"
#include "learners/User.h"
#include "learners/UserBook.h"
#include "reciting/engine/HeadlessDevices.h"
#include "shell/DataCenterLink.h"
#include "shell/LoginDialog.h"
#include "shell/MainWindow.h"
#include "shell/Pictures.h"

namespace zidezo::app {
namespace {

// A world that only writes down which of the window's functions reached it.
class RecordingWorld : public IWorld {
 public:
  // Keeps references, not copies: the fixture's calls and may_close must outlive the world. A
  // may_close changed after the window is built still reaches MayClose.
  RecordingWorld(std::vector<std::string>& calls, const bool& may_close) : calls_(calls), may_close_(may_close) {}
  const TUser* User() const override { return nullptr; }
  void Start() override {}
  void Redisplay() override {}
  // Each key is logged as "key <key>/<modifiers>" in decimal, so a test can count whether a given
  // key reached the world; Qt::Key_O is 79.
  void KeyDown(int key, int modifiers) override {
    calls_.push_back("key " + std::to_string(key) + "/" + std::to_string(modifiers));
  }
  QColor BackgroundColour() const override { return Qt::white; }
  void ChooseBook(QPoint) override { calls_.push_back("ChooseBook"); }
  void ShowManual() override { calls_.push_back("ShowManual"); }
  void ManageTips() override { calls_.push_back("ManageTips"); }
  void ShowTimeStatistics() override { calls_.push_back("ShowTimeStatistics"); }
  void StartExercise() override { calls_.push_back("StartExercise"); }
  void SetupUser() override { calls_.push_back("SetupUser"); }
  // The call is logged before answering, so a test sees that the question was asked even when the
  // answer is no.
  bool MayClose() override {
    calls_.push_back("MayClose");
    return may_close_;
  }

 private:
  std::vector<std::string>& calls_;
  const bool& may_close_;
};

// One installation with the ready learner logged in, shared by the tests of this file.
class Keyboard : public ::testing::Test {
 protected:
  // Runs once for each suite built on this fixture, DialogKeys included, so every test shares one
  // folder and one logged-in link. The folder comes first because the link's data root is its
  // path.
  static void SetUpTestSuite() {
    folder_ = new testing::TemporaryFolder;
    link_ = new TDataCenterLink(DataPaths{folder_->Path()});
    ASSERT_TRUE(testing::LoginReadyLearner(*link_));
  }
  // Deleted in reverse order of creation: the link goes before the folder that holds its data.
  static void TearDownTestSuite() {
    delete link_;
    delete folder_;
  }

  // Each call builds a new window whose world writes into this test's calls, with the tray and the
  // hot key turned off. It waits until the window is active so that the key clicks that follow
  // reach it.
  std::unique_ptr<TfrmZavoDuzade> ActiveWindow() {
    TfrmZavoDuzade::TOptions options;
    options.data_root = link_->DataRoot();
    options.world_factory = [this](TfrmZavoDuzade&) { return std::make_unique<RecordingWorld>(calls, may_close); };
    options.use_tray = false;
    options.use_hot_key = false;
    auto window = std::make_unique<TfrmZavoDuzade>(*link_, dialogs, options);
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    return window;
  }

  // Opens the function menu with the key and runs the item that many Down presses reach.
  void RunFromMenu(TfrmZavoDuzade& window, Qt::Key opener, int downs) {
    QTest::keyClick(&window, opener);
    QMenu* menu = window.KeyboardMenu();
    // The menu must be the active popup, or the Down and Return clicks would not be the ones
    // choosing the item.
    ASSERT_TRUE(menu->isVisible());
    ASSERT_EQ(QApplication::activePopupWidget(), menu);
    for (int i = 0; i < downs; ++i) QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_FALSE(menu->isVisible());
  }

  static testing::TemporaryFolder* folder_;
  static TDataCenterLink* link_;
  // dialogs is the scripted dialog service handed to the window and to the print list. calls is
  // filled by RecordingWorld, and may_close is read by it on every MayClose.
  testing::ScriptedDialogs dialogs;
  std::vector<std::string> calls;
  bool may_close = true;
};

// Both stay null until SetUpTestSuite, and are freed again in TearDownTestSuite.
testing::TemporaryFolder* Keyboard::folder_ = nullptr;
TDataCenterLink* Keyboard::link_ = nullptr;

// With may_close true, Ctrl+Q asks MayClose, then closes the window: closed fires exactly once and
// the window is hidden.
TEST_F(Keyboard, F10AndTheArrowsReachExerciseAndSetupAndCtrlQQuitsAfterTheClosingQuestion) {
  auto window = ActiveWindow();
  RunFromMenu(*window, Qt::Key_F10, 2);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), "StartExercise");
  RunFromMenu(*window, Qt::Key_Menu, 5);
  EXPECT_EQ(calls.back(), "SetupUser");

  // The spy is made before the key press, so it records an emission that happens during keyClick.
  QSignalSpy closed(window.get(), &TfrmZavoDuzade::closed);
  QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(calls.back(), "MayClose");
  EXPECT_EQ(closed.count(), 1);
  EXPECT_FALSE(window->isVisible());
}

TEST_F(Keyboard, CtrlQLeavesTheWindowOpenWhenTheWorldSaysNo) {
  auto window = ActiveWindow();
  // Set after the window and its world exist; the world reads it through its reference when Ctrl+Q
  // asks.
  may_close = false;
  QSignalSpy closed(window.get(), &TfrmZavoDuzade::closed);
  QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(calls.back(), "MayClose");
  EXPECT_EQ(closed.count(), 0);
  EXPECT_TRUE(window->isVisible());
}

// The eight captions must appear in tool bar order. Each action's object name, with its first
// three characters replaced by "btn", must name a tool button on the tool bar.
TEST_F(Keyboard, TheMenuOffersTheToolBarsFunctionsInItsOrderWithTheirShortcutsAndCtrlOChoosesABook) {
  auto window = ActiveWindow();
  QStringList captions;
  for (QAction* action : window->KeyboardMenu()->actions()) captions << action->text();
  EXPECT_EQ(captions, QStringList({"选择用户", "选择书本", "做练习", "使用时间统计", "管理快捷键", "设置当前用户",
                                   "查看使用手册", "退出程序"}));
  for (QAction* action : window->KeyboardMenu()->actions()) {
    // Every item does what the tool button of the same caption does.
    ASSERT_NE(window->ToolBar()->findChild<TKorvanaToolButton*>("btn" + action->objectName().mid(3)), nullptr)
        << action->objectName().toStdString();
  }
  // FunctionAction looks the action up by its button's name, so the shortcuts are checked on the
  // very actions the menu shows.
  EXPECT_EQ(window->FunctionAction("btnBooks")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
  EXPECT_EQ(window->FunctionAction("btnReturn")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
  QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), "ChooseBook");
  // The keys the window keeps for itself never reach the world (Ctrl alone still does).
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "key 79/4"), 0);
}

// Only buttons of style ktbsButton carry a picture. set::insert returns false for an index already
// used, which flags two buttons sharing one picture, and each button must be at least 6 pixels
// wider than a picture.
TEST_F(Keyboard, ToolPicturesAreTwentyPixelsDrawnForScaleTwoAndNoTwoButtonsShareOne) {
  auto window = ActiveWindow();
  std::set<int> used;
  for (const TKorvanaToolButton* button : window->ToolBar()->Buttons()) {
    if (button->Style() != ktbsButton) continue;
    EXPECT_TRUE(used.insert(button->ImageIndex()).second) << button->objectName().toStdString();
    EXPECT_GE(button->width(), kToolPictureSize + 6) << button->objectName().toStdString();
  }
  EXPECT_NE(window->Button("btnBooks")->ImageIndex(), window->Button("btnManageHelp")->ImageIndex());
  // Every picture is drawn at device pixel ratio 2, so its pixel width is twice kToolPictureSize
  // while its logical width stays at least 20. Each pair is compared once, with j below i.
  const auto& pictures = ToolBarPictures();
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    EXPECT_GE(pictures[i].deviceIndependentSize().width(), 20.0) << i;
    EXPECT_EQ(pictures[i].devicePixelRatio(), 2.0) << i;
    EXPECT_EQ(pictures[i].width(), 2 * kToolPictureSize) << i;
    for (std::size_t j = 0; j < i; ++j) {
      EXPECT_TRUE(pictures[i].toImage() != pictures[j].toImage()) << i << " and " << j << " look the same";
    }
  }
}

// What a dialog of the table needs from the installation.
struct TDialogContext {
  TDataCenterLink& link;
  TUser& learner;
  TScriptedDialogs& engine_dialogs;
  testing::ScriptedDialogs& dialogs;
  TDialogHooks hooks;
  bool* asked;  // set by a dialog whose Enter starts something that asks first
};

// name serves both as the gtest parameter name and as the printed value. make builds a new dialog
// each time it is called.
struct TDialogCase {
  const char* name;
  std::function<std::unique_ptr<QDialog>(TDialogContext&)> make;
  // Enter completes it: the dialog closes with OK, or (print list) starts what its OK does.
  enum class TEnter { kAccepts, kAsks } enter = TEnter::kAccepts;
};

// gtest uses this to print a row as its name rather than as raw bytes.
void PrintTo(const TDialogCase& row, std::ostream* out) { *out << row.name; }

// Every hook answers without opening a window: ask says yes, input and colour choice cancel, and
// run rejects. A dialog using these hooks therefore leaves nothing modal behind.
TDialogHooks QuietHooks() {
  TDialogHooks hooks;
  hooks.ask = [](QWidget*, const QString&) { return true; };
  hooks.inform = [](QWidget*, const QString&) {};
  hooks.input = [](QWidget*, const QString&, const QString&, QString&, int) { return false; };
  hooks.choose_colour = [](QWidget*, int&) { return false; };
  hooks.run = [](QDialog&) { return static_cast<int>(QDialog::Rejected); };
  return hooks;
}

// Expects the ready learner to have this book; the pointer returned by FindBookByName is used as
// it is.
TUserBook& LibraryBook(TUser& learner) { return *FindBookByName(learner, "基础词汇（一）"); }

// One row for each dialog that has to complete with Enter and cancel with Esc. Every row except
// PrintList expects Enter to close the dialog with Accepted.
const TDialogCase kDialogs[] = {
    {"InputBox", [](TDialogContext&) { return std::make_unique<TInputBox>("书名", "请输入书名：", "英语", 20); }},
    {"Login", [](TDialogContext& c) {
       // indexOf returns qsizetype, so it is narrowed to the int the login dialog takes.
       return std::make_unique<TfrmLogin>(c.link, static_cast<int>(c.link.LearnerNames().indexOf("学生")));
     }},
    {"ManageTips", [](TDialogContext& c) {
       return std::make_unique<TfrmManageHelp>(c.link.Center().Channel(), c.learner.Number());
     }},
    {"Setup", [](TDialogContext& c) { return std::make_unique<TfrmSetup>(c.link.Center(), c.learner); }},
    {"BookSetup", [](TDialogContext& c) {
       return std::make_unique<TfrmBookSetup>(c.link.Center(), LibraryBook(c.learner), c.hooks);
     }},
    {"PrintSetup", [](TDialogContext&) { return std::make_unique<TfrmPrintSetup>(TWordPrintSettings{}); }},
    {"PrintList",
     [](TDialogContext& c) {
       auto list = std::make_unique<TfrmPrintList>(TfrmPrintList::TKind::kWords, c.learner, &LibraryBook(c.learner),
                                                   c.dialogs);
       // The assignment yields true, so the lambda sets *asked and returns !true, false. The print
       // setup is never actually run, and the print stops there. The pointer is copied into the
       // capture, so it stays valid after the context is gone.
       list->run_setup = [asked = c.asked](TfrmPrintSetup&) { return !(*asked = true); };
       return list;
     },
     TDialogCase::TEnter::kAsks},
    {"QuestionFilter", [](TDialogContext&) { return std::make_unique<TfrmQuestionFilter>(exercises::TQuestionFilter{}); }},
    {"QuestionOrder", [](TDialogContext&) {
       return std::make_unique<TfrmAdjustQuestionOrder>(std::vector<std::string>{"单选", "填空", "阅读"});
     }},
    {"ReceiveRange", [](TDialogContext&) { return std::make_unique<TfrmReceiveRange>(45000); }},
    {"MergeBook", [](TDialogContext& c) {
       return std::make_unique<TfrmMergeBook>(std::vector<TUserBook*>{&LibraryBook(c.learner)});
     }},
    {"NewTest",
     [](TDialogContext& c) {
       auto dialog = std::make_unique<TfrmNewTest>(c.link.Center(), c.learner, c.engine_dialogs);
       return dialog;
     }},
};

// Reuses the installation of Keyboard; gtest makes one instance for each row of kDialogs and each
// test.
class DialogKeys : public Keyboard, public ::testing::WithParamInterface<TDialogCase> {
 protected:
  // Shows the dialog active and presses the key on whatever has the focus, as a learner would.
  std::unique_ptr<QDialog> PressOnShown(Qt::Key key) {
    // asked points at this fixture, so the print list's run_setup sets the flag the tests read.
    TDialogContext context{*link_, *link_->CurrentUser(), engine_dialogs, dialogs, QuietHooks(), &asked};
    engine_dialogs.texts = {"键盘做的试卷"};  // the title a new paper asks for
    auto dialog = GetParam().make(context);
    dialog->show();
    dialog->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    QWidget* focus = QApplication::focusWidget();
    // The Down and then Home keys select the first question before Enter. Esc on NewTest still
    // goes to whatever had the focus.
    if (std::string(GetParam().name) == "NewTest" && key != Qt::Key_Escape) {
      // The test dialog completes on its question list: the first question chosen with the arrows.
      focus = dialog->findChild<QWidget*>("lvQuestion");
      focus->setFocus();
      QTest::keyClick(focus, Qt::Key_Down);
      QTest::keyClick(focus, Qt::Key_Home);
    }
    // Nothing the key starts may stay modal: a box left open would hold the run.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
      if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != dialog.get()) {
        left_open = modal->windowTitle().toStdString();
        modal->close();
      }
    });
    guard.start(3000);
    // A focus widget outside the dialog, or none at all, makes the key go to the dialog itself.
    QTest::keyClick(focus != nullptr && focus->window() == dialog.get() ? focus : dialog.get(), key);
    return dialog;
  }

  TScriptedDialogs engine_dialogs;
  bool asked = false;
  std::string left_open;
};

// Rows marked kAsks only have to reach their OK's first step, seen as asked being set; the others
// must close with Accepted. In both cases no other modal box may stay open.
TEST_P(DialogKeys, EnterCompletesIt) {
  auto dialog = PressOnShown(Qt::Key_Return);
  if (GetParam().enter == TDialogCase::TEnter::kAsks) {
    EXPECT_TRUE(asked) << "Enter starts what the dialog's OK starts";
  } else {
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
  }
  EXPECT_EQ(left_open, "");
}

// Esc must reject every row without starting anything, so asked stays false.
TEST_P(DialogKeys, EscCancelsIt) {
  auto dialog = PressOnShown(Qt::Key_Escape);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  EXPECT_FALSE(asked);
  EXPECT_EQ(left_open, "");
}

// Each test is named after its row's name, so these names must be unique and usable as gtest
// names.
INSTANTIATE_TEST_SUITE_P(EveryDialog, DialogKeys, ::testing::ValuesIn(kDialogs),
                         [](const ::testing::TestParamInfo<TDialogCase>& info) { return info.param.name; });

}  // namespace
}  // namespace zidezo::app
