/*
 * Checks that the main reciting window and the dialogs it can open fit a 1280 x 800 screen. The
 * fixture logs in a prepared learner, finds a book and opens the main window with a reciting world
 * whose sound goes to virtual outputs. It asserts the screen size first, so the suite needs that
 * screen configured. ShownFits shows a widget, lets Qt place it and measures its frame against the
 * work area less a panel and a title bar; each dialog case builds its dialog through a lambda. The
 * placement helpers and the texts of standard buttons are checked on their own.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <functional>
#include <memory>

#include "ReadyLearner.h"
#include "ScriptedDialogs.h"
#include "TestSupport.h"
#include "WorldWindow.h"
#include "dialogs/AdjustQuestionOrderDialog.h"
#include "dialogs/AlgorithmEditor.h"
#include "dialogs/BookSetupDialog.h"
#include "dialogs/DesignInterfaceDialog.h"
#include "dialogs/ListenMaterialDialog.h"
#include "dialogs/ManageHelpDialog.h"
#include "dialogs/NewTestDialog.h"
#include "dialogs/PrintDialogs.h"
#include "dialogs/ReciteStateInfoDialog.h"
#include "dialogs/SetupDialog.h"
#include "learners/DataCenter.h"
#include "learners/Lookup.h"
#include "learners/User.h"
#include "learners/UserBook.h"
#include "reciting/engine/InterfaceDesign.h"
#include "script/AlgorithmStore.h"
#include "shell/DataCenterLink.h"
#include "shell/LoginDialog.h"
#include "shell/MainWindow.h"
#include "shell/Placement.h"
#include "shell/UserDialog.h"
#include "views/EngineDevices.h"
#include "views/ReciteWorld.h"

namespace zidezo::app {
namespace {

// What a desktop takes from a 1280 x 800 screen: a panel, and a title bar above each dialog.
constexpr int kPanel = 32;
// ShownFits adds this to the measured frame height as the room a desktop title bar takes.
constexpr int kTitleBar = 32;

// The primary screen's available geometry, which leaves out what the platform reports as taken.
// SetUp requires it to be 1280 x 800.
QRect ScreenArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

::testing::AssertionResult Inside(const QRect& shown, const QRect& area) {
  // On failure the message gives the rectangle's place and size against the area's size, so a
  // failing dialog can be read off the log.
  if (area.contains(shown)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "at " << shown.x() << "," << shown.y() << " size " << shown.width() << "x"
                                       << shown.height() << " is not inside " << area.width() << "x" << area.height();
}

// The learner's reciting window on the small screen, with every dialog it opens at hand.
class ScreenFitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp skips the test body, so the bodies use user, book, window and world
    // without checking them for null.
    ASSERT_EQ(ScreenArea().size(), QSize(1280, 800));
    ASSERT_TRUE(testing::LoginReadyLearner(link));
    user = link.Center().CurrentUser();
    ASSERT_NE(user, nullptr);
    book = FindBookByName(*user, "基础词汇（一）");
    ASSERT_NE(book, nullptr);
    window = testing::OpenWorldWindow(link, window_dialogs, ReciteWorldFactory(link.Center(), sound.Factory()));
    // A factory that made any other kind of world gives null here and stops the test.
    world = dynamic_cast<TReciteWorld*>(window->World());
    ASSERT_NE(world, nullptr);
  }

  // A dialog shown over the main window lies on the screen, and with a title bar it is no larger
  // than the screen less a panel (where a desktop has them, Qt keeps it inside what is left).
  ::testing::AssertionResult ShownFits(QWidget& dialog) {
    dialog.show();
    // Processing events lets layout and placement run before the frame is read. Hiding afterwards
    // leaves the widget shown only while it is measured.
    QApplication::processEvents();
    const QRect frame = dialog.frameGeometry();
    dialog.hide();
    // With the 1280 x 800 area the room is 1280 x 768. A frame passes only if it is at most 1280
    // wide and at most 768 - 32 = 736 tall.
    const QRect room = ScreenArea().adjusted(0, 0, 0, -kPanel);
    if (frame.width() > room.width() || frame.height() + kTitleBar > room.height()) {
      return ::testing::AssertionFailure() << "size " << frame.width() << "x" << frame.height() << " with a title bar of "
                                           << kTitleBar << " does not fit " << room.width() << "x" << room.height();
    }
    // Size alone is not enough: the frame must also lie inside the full work area.
    return Inside(frame, ScreenArea());
  }

  // Fields are built in this order and destroyed in reverse. The link needs the folder's path
  // first, and the window, declared after the link, is destroyed before the link and the folder.
  testing::ManualClockScope clock{45000.5};
  testing::TemporaryFolder folder;
  TDataCenterLink link{DataPaths{folder.Path()}};
  testing::ScriptedDialogs window_dialogs;
  testing::TVirtualOutputs sound;
  TUser* user = nullptr;
  TUserBook* book = nullptr;
  std::unique_ptr<TfrmZavoDuzade> window;
  // Not owned; it points into the world held by the window.
  TReciteWorld* world = nullptr;
};

// The main window sat 80 px below the middle: the layout made it taller after it was centred, and
// its status bar was off a 1280 x 800 screen.
TEST_F(ScreenFitTest, TheMainWindowLiesWhollyInsideTheScreensWorkArea) {
  QApplication::processEvents();
  EXPECT_TRUE(Inside(window->frameGeometry(), ScreenArea()));
  // 718 is the height the reciting layout gives the window, so the window must stay inside the
  // area at full size.
  EXPECT_GE(window->height(), 718) << "the reciting layout's height";
  // A window dragged partly off the screen comes back when the layout sizes it again.
  window->move(ScreenArea().right() - 100, ScreenArea().bottom() - 100);
  world->Engine().TopMode()->Layout();
  EXPECT_TRUE(Inside(window->frameGeometry(), ScreenArea()));
}

// One row of the EveryDialog table: a name that becomes the test's suffix, and a maker that builds
// the dialog from the fixture's window, learner, book and link.
struct TDialogCase {
  const char* name;
  std::function<std::unique_ptr<QWidget>(ScreenFitTest& test, TfrmZavoDuzade& window, TUser& user, TUserBook& book,
                                         TDataCenterLink& link)>
      make;
};

class EveryDialog : public ScreenFitTest, public ::testing::WithParamInterface<TDialogCase> {};

// The book setup dialog was 928 px tall: its "确定" and "取消" lay below a 1280 x 800 screen.
TEST_P(EveryDialog, FitsTheScreenWithItsTitleBar) {
  std::unique_ptr<QWidget> dialog = GetParam().make(*this, *window, *user, *book, link);
  // A maker that returns null fails here. So a learner without a sentence book fails the
  // BookSetupOfASentenceBook row rather than skipping it.
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(ShownFits(*dialog));
}

// A function-local static: built on first use, shared by every row that asks for it, and alive
// until the program ends.
TMessageBoxes& Boxes() {
  static TMessageBoxes boxes;
  return boxes;
}
// Also a function-local static. Only the first call's parent reaches the constructor; later calls
// return the same object, whatever parent they pass.
TQtEngineDialogs& EngineDialogs(QWidget* parent) {
  static TQtEngineDialogs dialogs(parent);
  return dialogs;
}

// The last argument names each case by its name field, for example
// OnASmallScreen/EveryDialog.FitsTheScreenWithItsTitleBar/BookSetup.
INSTANTIATE_TEST_SUITE_P(
    OnASmallScreen, EveryDialog,
    ::testing::Values(
        TDialogCase{"BookSetup",
                    [](auto&, auto& window, auto& user, auto& book, auto& link) -> std::unique_ptr<QWidget> {
                      (void)user;
                      return std::make_unique<TfrmBookSetup>(link.Center(), book, TDialogHooks::Real(), &window);
                    }},
        TDialogCase{"BookSetupOfASentenceBook",
                    [](auto&, auto& window, auto& user, auto&, auto& link) -> std::unique_ptr<QWidget> {
                      if (user.SentenceBooks().empty()) return nullptr;
                      return std::make_unique<TfrmBookSetup>(link.Center(), *user.SentenceBooks().front(),
                                                             TDialogHooks::Real(), &window);
                    }},
        TDialogCase{"Setup",
                    [](auto&, auto& window, auto& user, auto&, auto& link) -> std::unique_ptr<QWidget> {
                      return std::make_unique<TfrmSetup>(link.Center(), user, &window);
                    }},
        TDialogCase{"AlgorithmEditor",
                    [](auto&, auto& window, auto&, auto& book, auto& link) -> std::unique_ptr<QWidget> {
                      return std::make_unique<TfrmSetCodeFormat>(link.Center(), book, zidezo::kAbilityAlgorithm,
                                                                 TDialogHooks::Real(), &window);
                    }},
        TDialogCase{"StateInfo",
                    [](auto&, auto& window, auto&, auto&, auto&) -> std::unique_ptr<QWidget> {
                      return std::make_unique<TfrmReciteStateInfo>(TDialogHooks::Real(), 5, QStringLiteral("记得"), 0x0000FF,
                                                                   &window);
                    }},
        TDialogCase{"NewTest",
                    [](auto&, auto& window, auto& user, auto&, auto& link) -> std::unique_ptr<QWidget> {
                      return std::make_unique<TfrmNewTest>(link.Center(), user, EngineDialogs(&window), &window);
                    }},
        TDialogCase{"PrintWords",
                    [](auto&, auto& window, auto& user, auto& book, auto&) -> std::unique_ptr<QWidget> {
                      return std::make_unique<TfrmPrintList>(TfrmPrintList::TKind::kWords, user, &book, Boxes(), &window);
                    }},
        TDialogCase{"ManageHelp",
                    [](auto&, auto& window, auto& user, auto&, auto& link) -> std::unique_ptr<QWidget> {
                      return std::make_unique<TfrmManageHelp>(link.Center().Channel(), user.Number(), &window);
                    }},
        TDialogCase{"QuestionOrder",
                    [](auto&, auto& window, auto& user, auto&, auto&) -> std::unique_ptr<QWidget> {
                      return std::make_unique<TfrmAdjustQuestionOrder>(user.QuestionOrder(), &window);
                    }},
        TDialogCase{"ListeningMaterial",
                    [](auto&, auto& window, auto&, auto&, auto& link) -> std::unique_ptr<QWidget> {
                      return std::make_unique<TfrmListenMaterial>(TListeningOptions{}, link.DataRoot(), &window);
                    }},
        TDialogCase{"User",
                    [](auto&, auto& window, auto&, auto&, auto&) -> std::unique_ptr<QWidget> {
                      return std::make_unique<TfrmUser>(nullptr, false, TUserValidator{}, Boxes(), &window);
                    }},
        TDialogCase{"Login",
                    [](auto&, auto&, auto&, auto&, auto& link) -> std::unique_ptr<QWidget> {
                      return std::make_unique<TfrmLogin>(link, 0);
                    }}),
    [](const ::testing::TestParamInfo<TDialogCase>& info) { return std::string(info.param.name); });

// The design is built on the running world's engine. Cancel is called on it before the dialog and
// then the design are destroyed.
TEST_F(ScreenFitTest, TheInterfaceDesignFitsTheScreen) {
  TInterfaceDesign design(world->Engine());
  TfrmDesignInterface dialog(design, window.get());
  EXPECT_TRUE(ShownFits(dialog));
  design.Cancel();
}

TEST(PlacedInside, MovesAWindowIntoTheAreaWithoutResizingIt) {
  const QRect area(0, 0, 1280, 768);
  // Against a 1280 x 768 area: a window at y 120 with height 718 would end at 838, so it moves up
  // to 768 - 718 = 50. One at x 900 with width 800 moves left to 1280 - 800 = 480. One 900 tall
  // cannot fit, so it goes to y 0 and keeps its top. In every row the size stays the same.
  const struct {
    const char* name;
    QRect window;
    QPoint placed;
  } rows[] = {
      {"inside stays", QRect(100, 50, 800, 700), QPoint(100, 50)},
      {"below comes up", QRect(240, 120, 800, 718), QPoint(240, 50)},
      {"right comes left", QRect(900, 10, 800, 600), QPoint(480, 10)},
      {"above and left come in", QRect(-30, -40, 800, 600), QPoint(0, 0)},
      {"too tall keeps its top strip", QRect(100, 300, 800, 900), QPoint(100, 0)},
  };
  for (const auto& row : rows) {
    const QRect placed = PlacedInside(row.window, area);
    EXPECT_EQ(placed.topLeft(), row.placed) << row.name;
    EXPECT_EQ(placed.size(), row.window.size()) << row.name;
  }
  // Centring 800 x 718 in 1280 x 768 gives x (1280 - 800) / 2 = 240 and y (768 - 718) / 2 = 25.
  EXPECT_EQ(CentredIn(QSize(800, 718), area), QRect(240, 25, 800, 718));
}

// Standard buttons and Qt's own dialogs spoke English ("OK", "Cancel").
TEST(ChineseTexts, StandardButtonsReadInChinese) {
  QMessageBox box(QMessageBox::Question, QStringLiteral("提醒"), QStringLiteral("是否继续？"),
                  QMessageBox::Ok | QMessageBox::Cancel);
  EXPECT_EQ(box.button(QMessageBox::Ok)->text(), "确定");
  EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), "取消");
  QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes | QDialogButtonBox::No);
  EXPECT_EQ(buttons.button(QDialogButtonBox::Ok)->text(), "确定");
  EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), "取消");
  // For Yes and No the test requires only that the English words are absent, not any particular
  // text.
  EXPECT_FALSE(buttons.button(QDialogButtonBox::Yes)->text().contains("Yes"));
  EXPECT_FALSE(buttons.button(QDialogButtonBox::No)->text().contains("No"));
}

}  // namespace
}  // namespace zidezo::app
