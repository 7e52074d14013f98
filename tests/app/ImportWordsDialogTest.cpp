/*
 * Drives the word-list import dialog with real key presses and mouse clicks: from the book
 * chooser's menu, on its own, and from the setup dialog's word-books page. The fixture logs the
 * ready learner in over a temporary folder and keeps a manual clock while each test runs. Menus
 * and modal dialogs run their own event loop inside mouseClick, so the checks are queued with
 * zero-delay timers that fire once the menu or dialog is showing.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include "ReadyLearner.h"
#include "ScriptedDialogs.h"
#include "TestSupport.h"
#include "WorldWindow.h"
#include "base/CodePage.h"
#include "controls/KorvanaToolBar.h"
#include "dialogs/ImportWordsDialog.h"
#include "dialogs/SetupDialog.h"
#include "dialogs/UserBooksPanel.h"
#include "learners/DataCenter.h"
#include "learners/User.h"
#include "learners/UserBook.h"
#include "shell/DataCenterLink.h"
#include "shell/MainWindow.h"
#include "views/ReciteWorld.h"

namespace zidezo::app {
namespace {

class ImportWordsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testing::LoginReadyLearner(link));
    user = link.Center().CurrentUser();
    ASSERT_NE(user, nullptr);
  }

  // Key presses that carry the text (keyClicks takes only Latin-1 letters).
  static void Type(QWidget* widget, const QString& text) {
    for (const QChar character : text) {
      // Qt::Key_unknown carries the character as the event's text, so the edit inserts it whatever
      // the letter.
      QTest::sendKeyEvent(QTest::KeyAction::Click, widget, Qt::Key_unknown, QString(character), Qt::NoModifier);
    }
  }
  // Types the file's path into the dialog and presses Enter, as the learner does.
  static void TypeFile(TfrmImportWords& dialog, const std::string& file) {
    // Cleared first so that earlier text is not left in front of the path.
    dialog.FileEdit()->clear();
    Type(dialog.FileEdit(), QString::fromStdString(file));
    // The tests read the preview right after this, so Enter is what loads the file.
    QTest::keyClick(dialog.FileEdit(), Qt::Key_Return);
  }
  static QString Cell(const TfrmImportWords& dialog, int row, int column) {
    const QTableWidgetItem* item = dialog.PreviewTable()->item(row, column);
    return item ? item->text() : QString("<none>");
  }
  // Clicks "导入" and waits for the import to end.
  static void RunImport(TfrmImportWords& dialog) {
    QTest::mouseClick(dialog.ImportButton(), Qt::LeftButton);
    // qWaitFor processes events until Running turns false, giving up after 60000 ms.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.Running(); }, 60000));
  }

  testing::ManualClockScope clock{45000.5};
  testing::TemporaryFolder folder;
  // Members are built in declaration order, so folder exists before link uses its path.
  TDataCenterLink link{DataPaths{folder.Path()}};
  TUser* user = nullptr;
};

// The whole road: the book chooser's menu, the file typed in, the preview, "导入", the summary,
// and the learner's new book open on the reciting screen.
TEST_F(ImportWordsDialogTest, AListImportedFromTheBookChooserIsOpenedAsTheLearnersBook) {
  const std::string file = folder.File("我的单词.csv");
  testing::WriteFile(file, Utf8ToGbk("单词,释义\r\nokapi,\"n. 霍加狓, 长颈鹿的亲戚\"\r\nquagga,n. 斑驴\r\nOkapi,n. 欧卡皮鹿\r\n,n. 没有单词\r\n"));
  testing::ScriptedDialogs messages;
  const auto window = testing::OpenWorldWindow(link, messages, ReciteWorldFactory(link.Center()));
  auto* world = dynamic_cast<TReciteWorld*>(window->World());
  ASSERT_NE(world, nullptr);
  // The cursor is pinned 5 pixels below the frame's top edge so the tool bar is shown and its
  // button can be clicked.
  const QPoint on_strip = window->frameGeometry().topLeft() + QPoint(100, 5);
  window->CursorPosition = [&] { return on_strip; };
  window->UpdateToolBarVisibility(on_strip);
  ASSERT_TRUE(window->ToolBar()->isVisible());

  bool imported = false;
  // Queued before the click on btnBooks and run inside the popup menu's event loop.
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    auto* action = menu->findChild<QAction*>("actImportWords");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), "导入单词表…");
    // Queued before the menu action is clicked, so it runs once the import dialog is the active
    // modal widget.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<TfrmImportWords*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      TypeFile(*dialog, file);
      EXPECT_EQ(dialog->EncodingBox()->currentText(), "GBK");
      EXPECT_EQ(dialog->SeparatorBox()->currentText(), "逗号");
      EXPECT_TRUE(dialog->HeaderBox()->isChecked());
      ASSERT_EQ(dialog->ColumnCount(), 2);
      EXPECT_EQ(dialog->ColumnBox(1)->currentText(), "第2列：释义");
      EXPECT_EQ(dialog->NameEdit()->text(), "我的单词");
      // The preview shows the lines as they will be stored: the quoted comma kept, the
      // duplicate and the empty word named.
      ASSERT_EQ(dialog->PreviewTable()->rowCount(), 4);
      EXPECT_EQ(Cell(*dialog, 0, 1), "okapi");
      EXPECT_EQ(Cell(*dialog, 0, 3), "n. 霍加狓, 长颈鹿的亲戚；n. 欧卡皮鹿");
      EXPECT_EQ(Cell(*dialog, 2, 6), "并入第2行");
      EXPECT_EQ(Cell(*dialog, 3, 6), "不导入：单词为空");
      RunImport(*dialog);
      EXPECT_TRUE(dialog->Summary()->isVisible());
      const QString summary = dialog->Summary()->toPlainText();
      EXPECT_TRUE(summary.contains("存入 2 个单词")) << summary.toStdString();
      EXPECT_TRUE(summary.contains("第5行：单词为空")) << summary.toStdString();
      EXPECT_TRUE(summary.contains("第4行：Okapi 并入第2行")) << summary.toStdString();
      // An ASSERT inside the lambda would only leave the lambda, so the result is kept in a flag
      // and checked after the click returns.
      imported = dialog->ImportedBook() != nullptr;
      QTest::mouseClick(dialog->CloseButton(), Qt::LeftButton);
    });
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
  });
  QTest::mouseClick(window->Button("btnBooks"), Qt::LeftButton);
  ASSERT_TRUE(imported);
  TUserBook* open = world->Engine().CurrentBook();
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->Name(), "我的单词");
  EXPECT_EQ(user->WordBooks().back().get(), open);
  // Two rows are expected, okapi and quagga; the duplicate and the empty word are not stored.
  EXPECT_EQ(link.Center().Channel().QueryInteger("select count(*) from Zidezo where User_ID = ? and BOOK_ID = ?",
                                                 {Int(user->Number()), Int(open->Number())}),
            2);
}

// The columns chosen by hand decide; a choice without a meaning column cannot be imported.
TEST_F(ImportWordsDialogTest, ChangedColumnsArePreviewedAndABadChoiceCannotBeImported) {
  const std::string file = folder.File("list.txt");
  // Tab-separated, with no header line and three columns, the first holding numbers.
  testing::WriteFile(file, "1\tokapi\tn. 霍加狓\n2\tquagga\tn. 斑驴\n");
  TfrmImportWords dialog(link.Center(), *user);
  dialog.show();
  TypeFile(dialog, file);
  ASSERT_EQ(dialog.ColumnCount(), 3);
  // Detected as word, phonetic, meaning; the learner says the first column is to be ignored.
  EXPECT_EQ(Cell(dialog, 0, 1), "1");
  dialog.ColumnBox(0)->setCurrentIndex(5);  // 忽略
  // With no word column the button is disabled and the status line says why.
  EXPECT_FALSE(dialog.ImportButton()->isEnabled());
  EXPECT_TRUE(dialog.Status()->text().contains("没有「单词」列")) << dialog.Status()->text().toStdString();
  dialog.ColumnBox(1)->setCurrentIndex(0);  // 单词
  EXPECT_TRUE(dialog.ImportButton()->isEnabled());
  EXPECT_EQ(Cell(dialog, 0, 1), "okapi");
  EXPECT_EQ(Cell(dialog, 1, 3), "n. 斑驴");
  // An empty book name also disables the import.
  dialog.NameEdit()->clear();
  EXPECT_FALSE(dialog.ImportButton()->isEnabled());
  Type(dialog.NameEdit(), "编号表");
  RunImport(dialog);
  ASSERT_NE(dialog.ImportedBook(), nullptr);
  // Word_Index 1 holds okapi, and its meaning comes from the third column.
  EXPECT_EQ(link.Center().Channel().QueryText(
                "select t.WORD_TRANS from Words w join LibraryBooks b on b.BOOK_ID = w.BOOK_ID join TotalWords t on "
                "t.WORD_ID = w.REFERENCE_ID where b.BOOK_NAME = '编号表' and w.Word_Index = 1"),
            "n. 霍加狓");
}

// 设置 → 词库 offers the import too; the book joins the panel's list.
TEST_F(ImportWordsDialogTest, TheWordBooksPageImportsIntoItsList) {
  const std::string file = folder.File("unit1.txt");
  testing::WriteFile(file, "okapi\tn. 霍加狓\n");
  TfrmSetup setup(link.Center(), *user);
  TfmeUserBooks* panel = setup.WordBooks();
  ASSERT_NE(panel, nullptr);
  // The count taken before the import shows that the new book is added at the end of the list.
  const int before = panel->Books()->count();
  auto* button = panel->findChild<QPushButton*>("btnImportWords");
  ASSERT_NE(button, nullptr);
  TUserBook* signalled = nullptr;
  QObject::connect(panel, &TfmeUserBooks::bookImported, [&](TUserBook* book) { signalled = book; });
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<TfrmImportWords*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    TypeFile(*dialog, file);
    RunImport(*dialog);
    QTest::mouseClick(dialog->CloseButton(), Qt::LeftButton);
  });
  setup.show();
  // The queued timer runs inside the modal import dialog that this click opens.
  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_NE(signalled, nullptr);
  // The book is named after the file without its extension, as "我的单词.csv" gave "我的单词".
  EXPECT_EQ(signalled->Name(), "unit1");
  ASSERT_EQ(panel->Books()->count(), before + 1);
  EXPECT_EQ(panel->Books()->item(before)->text(), "unit1");
}

}  // namespace
}  // namespace zidezo::app
