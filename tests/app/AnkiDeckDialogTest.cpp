/*
 * Tests the Anki deck import and export of the learner's word-book panel and of the main window's
 * book chooser. The fixture logs in the ready learner, opens the setup dialog and replaces the
 * panel's prompts. Messages are gathered in messages, the deck dialog is handed to work, and the
 * export always goes to out.apkg in the temporary folder. Each test sets work before it clicks the
 * import button, and the checks after the click use values that work saved while the dialog was
 * open. The chooser test drives the same dialog through the reciting world's RunDialog and the
 * chooser's pop-up menu instead.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include "../core/decks/DeckFiles.h"
#include "ReadyLearner.h"
#include "ScriptedDialogs.h"
#include "WorldWindow.h"
#include "TestSupport.h"
#include "dialogs/AnkiImportDialog.h"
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

using ::testing::HasSubstr;

// The word-book panel of the ready learner's setup dialog; the deck dialog and the file chooser
// are worked by the test.
class AnkiDeckPanelTest : public ::testing::Test {
 protected:
  // The order matters: the learner must be logged in before CurrentUser has someone to return, and
  // the panel must exist before its prompts are replaced.
  void SetUp() override {
    ASSERT_TRUE(testing::LoginReadyLearner(link));
    user = link.Center().CurrentUser();
    dialog = std::make_unique<TfrmSetup>(link.Center(), *user);
    dialog->show();
    panel = dialog->WordBooks();
    TBookPrompts prompts = MessageBoxPrompts(panel);
    prompts.ask = [](const QString&) { return false; };  // no sounds: the voice is not needed here
    prompts.message = [this](const QString& text) { messages.push_back(text); };
    prompts.importDeck = [this](TfrmAnkiImport& deck_dialog) { work(deck_dialog); };
    prompts.exportFile = [this](const QString&) { return QString::fromStdString(folder.File("out.apkg")); };
    panel->SetPrompts(prompts);
  }
  // Counts the reciting records of the fixture's user in the given book. A query with no value
  // gives -1, which cannot be mistaken for an empty book's 0.
  int Records(const TUserBook& book) {
    return static_cast<int>(link.Center()
                                .Channel()
                                .QueryInteger("select count(*) from Zidezo where User_ID = ? and BOOK_ID = ?",
                                              {Int(user->Number()), Int(book.Number())})
                                .value_or(-1));
  }

  // The clock is fixed, so every date the import writes is the same on each run.
  testing::ManualClockScope clock{45000.5};
  testing::TemporaryFolder folder;
  // The data root is a home folder inside the temporary folder, next to the exported out.apkg.
  TDataCenterLink link{DataPaths{folder.Path() / "home"}};
  TUser* user = nullptr;
  std::unique_ptr<TfrmSetup> dialog;
  TfmeUserBooks* panel = nullptr;
  // Set by each test before the import button is clicked. The panel calls it through
  // prompts.importDeck with the dialog it made.
  std::function<void(TfrmAnkiImport&)> work;
  std::vector<QString> messages;
};

TEST_F(AnkiDeckPanelTest, ADeckChosenMappedAndImportedBecomesABookThatExportsAgain) {
  // MakeDeck builds a deck file of the named format and content in the folder. An empty path means
  // no deck could be made.
  const std::string deck = testing::MakeDeck(folder.Path(), "anki21b", "good");
  ASSERT_FALSE(deck.empty());
  QString preview_meaning, summary;
  work = [&](TfrmAnkiImport& deck_dialog) {
    // Replacing chooseFile means btnBrowse loads this deck without a file dialog.
    deck_dialog.chooseFile = [&] { return QString::fromStdString(deck); };
    deck_dialog.show();
    QTest::mouseClick(deck_dialog.findChild<QPushButton*>("btnBrowse"), Qt::LeftButton);
    auto* types = deck_dialog.findChild<QComboBox*>("cbNoteType");
    // The deck's three note types fill the list. Key_Down from the first one selects index 1.
    ASSERT_EQ(types->count(), 3);
    // The second type, Vocabulary: its fourth field (Example) taken as the meaning instead.
    types->setFocus();
    QTest::keyClick(types, Qt::Key_Down);
    ASSERT_EQ(types->currentIndex(), 1);
    // cbRole3 is the role list of the fourth field, counting from zero, as the comment above names
    // it.
    auto* example_role = deck_dialog.findChild<QComboBox*>("cbRole3");
    ASSERT_NE(example_role, nullptr);
    EXPECT_EQ(example_role->currentText(), QStringLiteral("例句"));
    example_role->setFocus();
    // In the role list, 释义 sits one entry above 例句, so Key_Up switches the field from example to
    // meaning.
    QTest::keyClick(example_role, Qt::Key_Up);
    ASSERT_EQ(example_role->currentText(), QStringLiteral("释义"));
    auto* preview = deck_dialog.findChild<QTableWidget*>("tblPreview");
    ASSERT_EQ(preview->rowCount(), 1);
    // Column 2 of the preview is the meaning. It is kept so it can be compared with the text
    // stored after the import.
    preview_meaning = preview->item(0, 2)->text();
    auto* name = deck_dialog.findChild<QLineEdit*>("txtBookName");
    name->setFocus();
    // Ctrl+A selects the proposed book name, so the text that follows replaces it instead of being
    // appended.
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
    // Chinese arrives as the input method hands it over: a key event with its text.
    QTest::sendKeyEvent(QTest::Click, name, Qt::Key_unknown, QStringLiteral("动物"), Qt::NoModifier);
    QTest::mouseClick(deck_dialog.findChild<QPushButton*>("btnImport"), Qt::LeftButton);
    // The summary is read inside work, while the dialog still exists.
    summary = deck_dialog.findChild<QLabel*>("lblSummary")->text();
  };
  const int before = panel->Books()->count();
  QTest::mouseClick(panel->findChild<QPushButton*>("btnImportAnki"), Qt::LeftButton);
  // Both meaning fields of the note, in field order.
  EXPECT_EQ(preview_meaning, QStringLiteral("n. 袋熊\na burrowing animal\nI like wombats."));
  // The summary counts the deck's three notes as words. Records must then find the same three rows
  // for the new book.
  EXPECT_THAT(summary.toStdString(), HasSubstr("导入 3 个单词"));
  ASSERT_EQ(panel->Books()->count(), before + 1);
  EXPECT_EQ(panel->Books()->item(before)->text(), QStringLiteral("动物"));
  // The imported book is appended to the end of the learner's word books, matching the new last
  // entry of the panel's list.
  const TUserBook& added = *user->WordBooks().back();
  EXPECT_EQ(added.Name(), "动物");
  EXPECT_EQ(Records(added), 3);
  // The meaning stored is the one the chosen mapping previewed.
  EXPECT_EQ(QString::fromStdString(link.Center()
                                       .Channel()
                                       .QueryText("select WORD_TRANS from TotalWords where WORD_NAME = 'wombat'")
                                       .value_or("<none>")),
            preview_meaning);

  // Out again from the list's pop-up.
  QListWidgetItem* entry = panel->Books()->item(before);
  panel->Books()->scrollToItem(entry);
  // The click selects the new entry, so the pop-up menu's export acts on that book. scrollToItem
  // makes sure its rectangle is inside the viewport before the click.
  QTest::mouseClick(panel->Books()->viewport(), Qt::LeftButton, {}, panel->Books()->visualItemRect(entry).center());
  QAction* export_deck = panel->PopupMenu()->findChild<QAction*>("actExportAnki");
  ASSERT_NE(export_deck, nullptr);
  ASSERT_TRUE(export_deck->isEnabled());
  // The export asks prompts.exportFile for a path, gets out.apkg, and reports through
  // prompts.message. Exactly one message must come back.
  export_deck->trigger();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_THAT(messages[0].toStdString(), HasSubstr("3 条笔记"));
  // The Python script reads the exported package and prints it as JSON. Its output shows the deck
  // names and the wombat note, with the meaning's line breaks written as <br>.
  const std::string json = testing::CommandOutput(
      "python3 '" + (testing::SourceDir() / "tests/core/decks/read_deck.py").string() + "' '" + folder.File("out.apkg") + "'",
      folder.Path());
  EXPECT_THAT(json, HasSubstr("\"decks\": [\"Default\", \"动物\"]"));
  EXPECT_THAT(json, HasSubstr("[\"wombat\", \"/ˈwɒmbæt/\", \"n. 袋熊<br>a burrowing animal<br>I like wombats.\", \"\""));
}

// A deck that fails the dialog's safety check must show its reason in the summary and leave the
// import button disabled. No book may be added.
TEST_F(AnkiDeckPanelTest, AHostileDeckIsRefusedInTheDialogWithItsReason) {
  const std::string deck = testing::MakeDeck(folder.Path(), "anki2", "traversal");
  ASSERT_FALSE(deck.empty());
  QString summary;
  bool import_enabled = true;
  work = [&](TfrmAnkiImport& deck_dialog) {
    auto* file = deck_dialog.findChild<QLineEdit*>("txtFile");
    file->setFocus();
    QTest::keyClicks(file, QString::fromStdString(deck));
    // Return in the file field loads the typed path, as btnBrowse does with a chosen one.
    QTest::keyClick(file, Qt::Key_Return);
    summary = deck_dialog.findChild<QLabel*>("lblSummary")->text();
    import_enabled = deck_dialog.findChild<QPushButton*>("btnImport")->isEnabled();
  };
  const int before = panel->Books()->count();
  QTest::mouseClick(panel->findChild<QPushButton*>("btnImportAnki"), Qt::LeftButton);
  EXPECT_THAT(summary.toStdString(), HasSubstr("不安全"));
  EXPECT_FALSE(import_enabled);
  EXPECT_EQ(panel->Books()->count(), before);
}

// The book chooser of the main window offers the import too; the book it makes is one to choose.
TEST(AnkiDeckChooserTest, TheBookChoosersMenuImportsADeckAsABookOfTheLearner) {
  testing::ManualClockScope clock{45000.5};
  testing::TemporaryFolder folder;
  TDataCenterLink link{DataPaths{folder.Path() / "home"}};
  ASSERT_TRUE(testing::LoginReadyLearner(link));
  testing::ScriptedDialogs dialogs;
  // The window is opened on the reciting world, whose RunDialog is replaced below so that the
  // modal deck dialog is driven in place.
  auto window = testing::OpenWorldWindow(link, dialogs, ReciteWorldFactory(link.Center()));
  auto* world = dynamic_cast<TReciteWorld*>(window->World());
  ASSERT_NE(world, nullptr);
  const std::string deck = testing::MakeDeck(folder.Path(), "anki2", "good");
  ASSERT_FALSE(deck.empty());
  bool shown = false;
  // Any dialog other than the deck dialog fails the check and is rejected. For the deck dialog,
  // the value returned stands for the dialog's result.
  world->RunDialog = [&](QDialog& dialog) {
    auto* deck_dialog = dynamic_cast<TfrmAnkiImport*>(&dialog);
    EXPECT_NE(deck_dialog, nullptr);
    if (deck_dialog == nullptr) return static_cast<int>(QDialog::Rejected);
    shown = true;
    deck_dialog->chooseFile = [&] { return QString::fromStdString(deck); };
    deck_dialog->show();
    QTest::mouseClick(deck_dialog->findChild<QPushButton*>("btnBrowse"), Qt::LeftButton);
    QTest::mouseClick(deck_dialog->findChild<QPushButton*>("btnImport"), Qt::LeftButton);
    return static_cast<int>(QDialog::Accepted);
  };
  // ChooseBook blocks while its pop-up menu is open. The zero-delay timer runs inside that menu's
  // event loop and clicks the import action at its place on the menu.
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    auto* action = menu->findChild<QAction*>("actImportAnki");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QStringLiteral("导入 Anki 卡组…"));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
  });
  world->ChooseBook(window->mapToGlobal(QPoint(50, 50)));
  EXPECT_TRUE(shown);
  // The file's name is the book's name unless another is typed.
  ASSERT_FALSE(link.Center().CurrentUser()->WordBooks().empty());
  // No name was typed in this test, so the book takes the deck file's name.
  EXPECT_EQ(link.Center().CurrentUser()->WordBooks().back()->Name(), "anki2-good");
}

}  // namespace
}  // namespace zidezo::app
