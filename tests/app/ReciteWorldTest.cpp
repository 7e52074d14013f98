#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include "TestSupport.h"
#include "controls/KorvanaStringGrid.h"
#include "data/AdoChannel.h"
#include "learners/UserBook.h"
#include "reciting/engine/ScreenNames.h"
#include "shell/DataCenterLink.h"
#include "shell/MainWindow.h"
#include "views/ReciteWorld.h"

namespace zidezo::app {
namespace {

class SilentDialogs : public IDialogs {
 public:
  void Message(QWidget*, const QString&, const QString&, TMessageKind) override {}
};

// The ready learner of a new installation logs in; the main window hosts his reciting world.
class ReciteWorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(link.Open(error)) << error;
    const int student = static_cast<int>(link.LearnerNames().indexOf("学生"));
    ASSERT_GE(student, 0);
    ASSERT_TRUE(link.Login(student, ""));
    TfrmZavoDuzade::TOptions options;
    options.data_root = link.DataRoot();
    options.world_factory = ReciteWorldFactory(link.Center());
    options.use_tray = false;
    options.use_hot_key = false;
    window = std::make_unique<TfrmZavoDuzade>(link, dialogs, options);
    window->show();
    window->StartWorld();
    world = dynamic_cast<TReciteWorld*>(window->World());
    ASSERT_NE(world, nullptr);
  }

  QString StatusText(const char* name) {
    auto* label = qobject_cast<QLabel*>(world->Renderer().WidgetOf(screen::Status(name)));
    return label ? label->text() : QStringLiteral("<none>");
  }

  testing::ManualClockScope clock{45000.5};
  testing::TemporaryFolder folder;
  TDataCenterLink link{DataPaths{folder.Path()}};
  SilentDialogs dialogs;
  std::unique_ptr<TfrmZavoDuzade> window;
  TReciteWorld* world = nullptr;
};

TEST_F(ReciteWorldTest, TheLearnersBookOpensWithItsFirstScreenDrawnFromTheWorldsModel) {
  ASSERT_EQ(world->Engine().ModeCount(), 1);
  TKorvanaStringGrid* grid = world->Renderer().Grid();
  EXPECT_EQ(&grid->Model(), &world->Screen().Grid()) << "the grid draws the world's model, not a copy";
  EXPECT_TRUE(grid->isVisible());
  EXPECT_FALSE(grid->Model().Cells(0, 0).empty());
  EXPECT_EQ(window->size(), QSize(800, 720)) << "the layout record sizes the window";
  EXPECT_TRUE(StatusText(screen::kBookName).startsWith("[学生]"));
  EXPECT_TRUE(world->Renderer().CommandBar()->isVisible());
}

TEST_F(ReciteWorldTest, KeysOfTheWindowAndOfTheGridReachTheWorld) {
  TKorvanaStringGrid* grid = world->Renderer().Grid();
  ASSERT_TRUE(grid->Model().Cells(1, 0).empty());
  window->HandleKey(Qt::Key_Space, Qt::NoModifier);
  EXPECT_FALSE(grid->Model().Cells(1, 0).empty()) << "Space revealed the answer";
  QTest::keyClick(grid, Qt::Key_Down);
  QApplication::processEvents();
  EXPECT_EQ(grid->Model().Row(), 1) << "a key the grid forwarded moved the cursor";
  QTest::keyClick(grid, Qt::Key_2);
  QApplication::processEvents();
  EXPECT_EQ(world->Engine().CurrentItem()->grade, 2);
  EXPECT_NE(grid->Model().CellProperty(0, 1).BackgroundColour(), grid->Model().Colour);
}

TEST_F(ReciteWorldTest, ACommandBarButtonSendsItsKey) {
  QToolButton* reveal = nullptr;
  for (auto* button : world->Renderer().CommandBar()->findChildren<QToolButton*>()) {
    if (button->isVisible() && button->text().contains("空格")) reveal = button;
  }
  ASSERT_NE(reveal, nullptr);
  reveal->click();
  QApplication::processEvents();
  EXPECT_FALSE(world->Renderer().Grid()->Model().Cells(1, 0).empty());
}

TEST_F(ReciteWorldTest, LeavingTheScreenRecordsTheStatesGiven) {
  TUserBook* book = world->Engine().CurrentBook();
  ASSERT_NE(book, nullptr);
  window->HandleKey(Qt::Key_1, Qt::NoModifier);
  window->HandleKey(Qt::Key_K, Qt::NoModifier);
  const auto rounds = link.Center().Channel().QueryInteger(
      "select count(*) from Zidezo where User_ID = ? and BOOK_ID = ? and WORD_ROUND = 1",
      {Int(book->User().Number()), Int(book->Number())});
  EXPECT_GT(rounds.value_or(0), 1);
}

}  // namespace
}  // namespace zidezo::app
