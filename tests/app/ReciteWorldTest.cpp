/*
 * Drives the reciting world hosted by the main window with keys, mouse clicks and scripted
 * dialogs, then checks the screen model, the stored layouts, the database rows and the virtual
 * audio outputs that result. Each test starts from the fixture: a fresh data folder, the ready
 * learner logged in, a manual clock, and a window whose world a factory builds with virtual sound
 * outputs. Modal dialogs are answered in one of two ways. Either the world's RunDialog or
 * book-setup hook is replaced by a lambda, or a zero-delay single-shot timer finds the active
 * modal widget once the dialog's event loop runs. Free helpers reopen the current book in another
 * format and find the first link in a reading view, and tests needing a voice or WordNet skip when
 * it is unavailable.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <map>
#include <QTextCursor>
#include <QTextDocument>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <optional>
#include <tuple>

#include "ExerciseButton.h"
#include "ReadyLearner.h"
#include "WorldWindow.h"
#include "ScriptedDialogs.h"
#include "TestSupport.h"
#include "controls/Colours.h"
#include "controls/KorvanaStringGrid.h"
#include "data/AdoChannel.h"
#include "dialogs/BookSetupDialog.h"
#include "dialogs/SetupDialog.h"
#include "dialogs/UserBooksPanel.h"
#include "dialogs/DesignInterfaceDialog.h"
#include "dialogs/ManageHelpDialog.h"
#include "dialogs/NewTestDialog.h"
#include "dialogs/QuestionSuiteFrame.h"
#include "exercises/session/NewTestStrategy.h"
#include "learners/UserBook.h"
#include "reciting/modes/BookModes.h"
#include "reciting/modes/CardStrategies.h"
#include "reciting/modes/SpellStrategy.h"
#include "learners/ScreenNames.h"
#include "media/AudioOutput.h"
#include "reciting/engine/InterfaceDesign.h"
#include "reciting/help/HelpStrategy.h"
#include "shell/DataCenterLink.h"
#include "shell/MainWindow.h"
#include "audio/QtAudioOutput.h"
#include "views/ReciteWorld.h"
#include "views/ShowWordForm.h"

namespace zidezo::app {
namespace {

// The ready learner of a new installation logs in; the main window hosts his reciting world.
class ReciteWorldTest : public ::testing::Test {
 protected:
  // The order matters. Login must succeed before the window opens, because the world factory takes
  // link.Center(). sound.failing must be set before the factory makes any output, which is why the
  // derived fixture sets no_sound_device before calling this SetUp. A failed ASSERT ends SetUp,
  // and gtest then skips the test body.
  void SetUp() override {
    ASSERT_TRUE(testing::LoginReadyLearner(link));
    sound.failing = no_sound_device;
    window = testing::OpenWorldWindow(link, dialogs, ReciteWorldFactory(link.Center(), sound.Factory()));
    // dynamic_cast gives null if the window hosts some other kind of world, and the assertion
    // below stops the test there.
    world = dynamic_cast<TReciteWorld*>(window->World());
    ASSERT_NE(world, nullptr);
  }

  QString StatusText(const char* name) {
    auto* label = qobject_cast<QLabel*>(world->Renderer().WidgetOf(screen::Status(name)));
    return label ? label->text() : QStringLiteral("<none>");
  }

  // Declared before link and window, so the clock and the data folder exist while those are built.
  // Members are destroyed in reverse order, so both also outlive them.
  testing::ManualClockScope clock{45000.5};
  testing::TemporaryFolder folder;
  TDataCenterLink link{DataPaths{folder.Path()}};
  testing::ScriptedDialogs dialogs;
  // Copied into sound.failing by SetUp; ReciteWorldWithoutSound sets it to true first.
  bool no_sound_device = false;
  // The word output and the music output of each world made, in order; the last two are alive.
  testing::TVirtualOutputs sound;
  // Each world adds its word output and then its music output to made, so the second-to-last entry
  // is the live word output. After SetUp, made holds two: index 0 is the word output and index 1
  // the music output.
  TVirtualAudioOutput& WordOutput() { return *sound.made[sound.made.size() - 2]; }
  TVirtualAudioOutput& MusicOutput() { return *sound.made.back(); }
  std::unique_ptr<TfrmZavoDuzade> window;
  TReciteWorld* world = nullptr;
};

// The grid is compared by address with the world's screen grid, so a renderer drawing from a copy
// would fail even when both show the same cells.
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

// design_run scripts the design dialog opened by key I. It selects only the page-number and
// page-count entries, sets their top to 640 when confirming or 10 when cancelling, picks an
// overall colour, and returns Accepted or Rejected.
TEST_F(ReciteWorldTest, IOpensTheDesignAndItsChangesStayAfterARestartOnlyWhenConfirmed) {
  const std::string page_label = screen::Status(screen::kPageNumber), count_label = screen::Status(screen::kPageCount);
  auto design_run = [&](bool confirm) {
    world->RunDialog = [&, confirm](QDialog& shown) {
      auto& design = dynamic_cast<TfrmDesignInterface&>(shown);
      design.Elements()->clearSelection();
      for (int row = 0; row < design.Elements()->count(); ++row) {
        const QString name = design.Elements()->item(row)->text();
        // The list shows names without the layout prefix, so entries are matched by their ending.
        if (name.endsWith(QString::fromUtf8(screen::kPageNumber)) || name.endsWith(QString::fromUtf8(screen::kPageCount))) {
          design.Elements()->item(row)->setSelected(true);
        }
      }
      // The two values differ so the cancelled run is visible. If 取消 did not restore the stored
      // place, the check after it would read 10 instead of 640.
      design.Box(kAttrTop)->setValue(confirm ? 640 : 10);
      design.ChooseColour = [](const QColor&) { return QColor(0x20, 0x40, 0x60); };
      design.PickOverallColour();
      return confirm ? QDialog::Accepted : QDialog::Rejected;
    };
    window->HandleKey(Qt::Key_I, Qt::NoModifier);
    // Clearing the hook keeps later dialogs from being answered by this lambda, whose captures
    // belong to this test.
    world->RunDialog = nullptr;
  };
  design_run(true);
  EXPECT_EQ(world->Screen().Find(page_label)->top, 640);
  EXPECT_EQ(world->Screen().Find(count_label)->top, 640);
  // The checks expect the overall colour pick to mark the selected elements transparent.
  EXPECT_TRUE(world->Screen().Find(page_label)->transparent);
  design_run(false);
  EXPECT_EQ(world->Screen().Find(page_label)->top, 640) << "取消 puts the stored place back";
  // A restart reads the stored layout.
  window->StartWorld();
  world = dynamic_cast<TReciteWorld*>(window->World());
  ASSERT_NE(world, nullptr);
  EXPECT_EQ(world->Screen().Find(count_label)->top, 640);
  EXPECT_EQ(world->BackgroundColour(), QColor(0x20, 0x40, 0x60));
}

// The overall-colour panel showed no colour at opening, and a main window width or height typed
// below 712 x 718 stayed in its box while the window kept the least size.
TEST_F(ReciteWorldTest, TheDesignShowsTheStoredOverallColourAndTheMainWindowsLeastSize) {
  // The dialog is shown and made active because the mouse and key clicks below go through real
  // widget events, which need a visible window that has focus.
  world->RunDialog = [&](QDialog& shown) {
    auto& design = dynamic_cast<TfrmDesignInterface&>(shown);
    shown.show();
    shown.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&shown));
    // The list shows the names without the layout prefix.
    const TScreenElement* first = world->Screen().Find(screen::kLayoutPrefix + design.Elements()->item(0)->text().toStdString());
    EXPECT_NE(first, nullptr) << design.Elements()->item(0)->text().toStdString();
    if (first != nullptr) {
      EXPECT_EQ(design.OverallColour(), static_cast<int>(first->colour));
    }
    EXPECT_TRUE(design.OverallPanel()->styleSheet().contains(ColourOf(design.OverallColour()).name()));
    for (int row = 0; row < design.Elements()->count(); ++row) {
      if (design.Elements()->item(row)->text() == QString::fromUtf8(screen::kMainWindow)) {
        // Clicking the centre of the item's rectangle makes it current, as a learner would, rather
        // than setting the selection through the API.
        QTest::mouseClick(design.Elements()->viewport(), Qt::LeftButton, {},
                          design.Elements()->visualItemRect(design.Elements()->item(row)).center());
      }
    }
    EXPECT_EQ(design.Elements()->currentItem()->text(), QString::fromUtf8(screen::kMainWindow));
    // Typed 500 and 600 are below the least size, so after Return the boxes are expected to hold
    // 712 and 718.
    for (const auto& [attribute, typed, stored] : {std::tuple{kAttrWidth, "500", 712}, std::tuple{kAttrHeight, "600", 718}}) {
      QSpinBox* box = design.Box(attribute);
      box->setFocus();
      // Ctrl+A selects the number already in the box, so the typed digits replace it instead of
      // being appended.
      QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(box, typed);
      QTest::keyClick(box, Qt::Key_Return);  // confirms the number
      EXPECT_EQ(box->value(), stored) << typed;
    }
    shown.hide();
    // Rejected, so nothing typed here is stored.
    return static_cast<int>(QDialog::Rejected);
  };
  window->HandleKey(Qt::Key_I, Qt::NoModifier);
  world->RunDialog = nullptr;
}

TEST_F(ReciteWorldTest, TheFontSampleGivesSizeAndColourToEverySelectedEntry) {
  const std::string page_label = screen::Status(screen::kPageNumber);
  world->RunDialog = [&](QDialog& shown) {
    auto& design = dynamic_cast<TfrmDesignInterface&>(shown);
    design.Elements()->clearSelection();
    for (int row = 0; row < design.Elements()->count(); ++row) {
      const QString name = design.Elements()->item(row)->text();
      if (name == QString::fromUtf8(screen::kMainWindow) || name.endsWith(QString::fromUtf8(screen::kPageNumber))) {
        design.Elements()->item(row)->setSelected(true);
      }
    }
    // The font chooser is replaced to return size 14 and red 0x80 with no green or blue. Stored
    // blue-green-red, that red lands in the low byte, which is why the layouts are expected to
    // hold 0x000080.
    design.ChooseFont = [](int, const QColor&) { return std::pair{14, QColor(0x80, 0, 0)}; };
    design.PickFont();
    return static_cast<int>(QDialog::Accepted);
  };
  window->HandleKey(Qt::Key_I, Qt::NoModifier);
  world->RunDialog = nullptr;
  std::map<std::string, TLayoutRecord> stored;
  // Layouts are keyed by name so each selected element can be looked up directly. A missing name
  // fails the ASSERT before operator[] would insert an empty record.
  for (const TLayoutRecord& record : link.Center().CurrentUser()->LoadLayouts(0)) stored[record.name] = record;
  for (const std::string& name : {screen::Element(screen::kMainWindow), page_label}) {
    ASSERT_TRUE(stored.count(name)) << name;
    EXPECT_EQ(stored[name].font_size, 14) << name;
    EXPECT_EQ(stored[name].font_colour, 0x000080) << name << ": blue-green-red order";
  }
  EXPECT_EQ(world->Screen().Find(screen::Element(screen::kMainWindow))->fontSize, 14);
  EXPECT_EQ(world->Screen().Find(screen::Element(screen::kMainWindow))->fontColour, 0x000080u);
}

// Space goes through the window's HandleKey, while Down and 2 are real key events on the grid.
// processEvents lets whatever the grid queued reach the world before the checks.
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
  // A given state should change the row's cell background away from the grid's default colour.
  EXPECT_NE(grid->Model().CellProperty(0, 1).BackgroundColour(), grid->Model().Colour);
}

// The book of the window reopened in another format.
void Reopen(TReciteWorld& world, int format) {
  // A failed ASSERT here returns from Reopen alone, so the calling test keeps running. The engine
  // is reset before OpenBook so that the book is opened again with the new kReciteFormat.
  TUserBook* book = world.Engine().CurrentBook();
  ASSERT_NE(book, nullptr);
  book->Config().Set(BookKey::kReciteFormat, format);
  world.Engine().Reset();
  ASSERT_TRUE(world.Engine().OpenBook(*book));
  QApplication::processEvents();
}

TEST_F(ReciteWorldTest, TheSpellingBoxTakesTypingAndEnterShowsTheWrongPartInRed) {
  // In "K3x", the letters are typed into the box while the digit goes to the mode as grade 3. That
  // leaves "Kx" in the box, and Enter then shows the result label with a red part.
  Reopen(*world, kSpellingFormat);
  auto& mode = dynamic_cast<TSpellStrategy&>(*world->Engine().TopMode());
  auto* box = qobject_cast<QLineEdit*>(world->Renderer().WidgetOf(mode.BoxName()));
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isVisible());
  EXPECT_TRUE(box->hasFocus());
  QTest::keyClicks(box, "K3x");
  QApplication::processEvents();
  EXPECT_EQ(box->text(), "Kx") << "letters are typing, a state digit is the mode's";
  EXPECT_EQ(world->Engine().CurrentItem()->grade, 3);
  QTest::keyClick(box, Qt::Key_Return);
  QApplication::processEvents();
  auto* result = qobject_cast<QLabel*>(world->Renderer().WidgetOf(mode.ResultName()));
  ASSERT_NE(result, nullptr);
  EXPECT_TRUE(result->isVisible());
  EXPECT_TRUE(result->text().contains("color:#ff0000")) << result->text().toStdString();
}

// Regression: "确定" in the book setup after a change of "背记方式" only reset the open mode, which
// kept its old format until the program was started again.
TEST_F(ReciteWorldTest, ANewFormatInTheBookSetupNeededARestartFaultShowsAtOnce) {
  // The check after SetupUser expects the spelling mode on top, a single mode, and the book opened
  // exactly once.
  TUserBook* book = world->Engine().CurrentBook();
  ASSERT_NE(book, nullptr);
  ASSERT_EQ(dynamic_cast<TSpellStrategy*>(world->Engine().TopMode()), nullptr);
  // The book-setup hook moves the format box to its last entry with End, clicks OK, and hands back
  // the dialog's own result.
  world->BookSetupHooks.run = [](QDialog& shown) {
    auto& setup = dynamic_cast<TfrmBookSetup&>(shown);
    setup.show();
    auto* format = qobject_cast<QComboBox*>(setup.Control(BookKey::kReciteFormat));
    EXPECT_NE(format, nullptr);
    // EXPECT does not leave the lambda, so a missing combo box returns Rejected here rather than
    // dereferencing null.
    if (format == nullptr) return static_cast<int>(QDialog::Rejected);
    format->setFocus();
    QTest::keyClick(format, Qt::Key_End);  // the last way, "单词拼写"
    EXPECT_EQ(format->currentText(), "单词拼写");
    QTest::mouseClick(setup.OkButton(), Qt::LeftButton);
    return setup.result();
  };
  // "设置当前用户", the book in the word books, "书本设置…", then the setup is left.
  QTimer::singleShot(0, [&] {
    auto* setup = qobject_cast<TfrmSetup*>(QApplication::activeModalWidget());
    ASSERT_NE(setup, nullptr);
    TfmeUserBooks* panel = setup->WordBooks();
    for (int row = 0; row < panel->Books()->count(); ++row) {
      panel->Books()->item(row)->setSelected(panel->Books()->item(row)->text().toStdString() == book->Name());
    }
    panel->findChild<QAction*>("actBookSetup")->trigger();
    setup->reject();
  });
  // SetupUser returns only after the timer has rejected the setup dialog; processEvents then lets
  // any queued work finish before the mode is checked.
  world->SetupUser();
  QApplication::processEvents();
  auto* mode = dynamic_cast<TSpellStrategy*>(world->Engine().TopMode());
  ASSERT_NE(mode, nullptr) << "the spelling mode shows at once";
  EXPECT_EQ(world->Engine().ModeCount(), 1);
  EXPECT_EQ(book->OpenCount(), 1);
  auto* box = qobject_cast<QLineEdit*>(world->Renderer().WidgetOf(mode->BoxName()));
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isVisible());
}

TEST_F(ReciteWorldTest, TheCardButtonsTurnTheCard) {
  // In the card format the right button first reads 认识. A click moves the phase to kKnown and
  // changes the caption to 正确, which the command bar's Space button is expected to echo as 正确(空格).
  Reopen(*world, kLikeOtherFormat);
  auto& mode = dynamic_cast<TLikeOtherStrategy&>(*world->Engine().TopMode());
  auto* known = qobject_cast<QToolButton*>(world->Renderer().WidgetOf(mode.RightButtonName()));
  ASSERT_NE(known, nullptr);
  EXPECT_EQ(known->text(), "认识");
  QTest::mouseClick(known, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(mode.Phase(), TCardPhase::kKnown);
  EXPECT_EQ(known->text(), "正确");
  EXPECT_FALSE(known->autoRaise()) << "a raised button, not a line of text";
  // The command bar names Space as the button now reads.
  bool named = false;
  // The loop keeps named true once any visible button matches.
  for (auto* button : world->Renderer().CommandBar()->findChildren<QToolButton*>()) {
    named = named || (button->isVisible() && button->text() == "正确(空格)");
  }
  EXPECT_TRUE(named);
}

TEST_F(ReciteWorldTest, StatusLabelsShowTheirOwnWordsAndNameThemselvesInATooltip) {
  const QString count = StatusText(screen::kPageCount);
  EXPECT_TRUE(count.startsWith("共") && count.endsWith("页")) << count.toStdString();
  auto* label = qobject_cast<QLabel*>(world->Renderer().WidgetOf(screen::Status(screen::kPageCount)));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->toolTip(), "总页数");
  // Tool tips need mouse hover events, so a label that is transparent to the mouse could never
  // show its 总页数 tip.
  EXPECT_FALSE(label->testAttribute(Qt::WA_TransparentForMouseEvents)) << "the tool tip can show";
}

TEST_F(ReciteWorldTest, ThePopupsNotebookButtonPutsTheWordIntoTheReadingNotebook) {
  TAdoChannel& channel = link.Center().Channel();
  const int user = link.Center().CurrentUser()->Number();
  // The word's id is read first so the notebook row can be looked up by REFERENCE_ID after the
  // click.
  const auto word = channel.QueryInteger("select WORD_ID from TotalWords where WORD_NAME = 'the'");
  ASSERT_TRUE(word);
  world->Engine().OpenWordPopup("the");
  QApplication::processEvents();
  QPushButton* button = world->WordPopup().Button(TWordPopupButton::Notebook);
  ASSERT_TRUE(button->isVisible());
  EXPECT_EQ(button->text(), "加入阅读笔记本");
  QTest::mouseClick(button, Qt::LeftButton);
  QApplication::processEvents();
  // Exactly one row is expected, keyed by user, BOOK_ID 1 and the word's id; the popup closes
  // after the click.
  EXPECT_EQ(channel.QueryInteger("select count(*) from Zidezo where User_ID = ? and BOOK_ID = 1 and REFERENCE_ID = ?",
                                 {Int(user), Int(*word)}),
            1);
  EXPECT_FALSE(world->WordPopup().isVisible());
}

TEST_F(ReciteWorldTest, ACommandBarButtonSendsItsKey) {
  QToolButton* reveal = nullptr;
  // The last visible button whose caption mentions 空格 is kept; clicking it should act like Space
  // and reveal the answer cell.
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
  // State 1 then K; more than one row is expected with WORD_ROUND 1. value_or(0) makes a failed
  // query fail the check instead of throwing.
  window->HandleKey(Qt::Key_1, Qt::NoModifier);
  window->HandleKey(Qt::Key_K, Qt::NoModifier);
  const auto rounds = link.Center().Channel().QueryInteger(
      "select count(*) from Zidezo where User_ID = ? and BOOK_ID = ? and WORD_ROUND = 1",
      {Int(book->User().Number()), Int(book->Number())});
  EXPECT_GT(rounds.value_or(0), 1);
}

TEST_F(ReciteWorldTest, CtrlZInTheWorldTakesBackTheAnswerAndPutsTheWordBackOnTheScreen) {
  TUserBook* book = world->Engine().CurrentBook();
  ASSERT_NE(book, nullptr);
  TKorvanaStringGrid* grid = world->Renderer().Grid();
  const std::string first = grid->Model().Cells(0, 0);
  // SQLite's quote() renders NULL as the text NULL, so the concatenated row still compares exactly
  // when a date is unset.
  const std::string record_sql =
      "select WORD_ROUND || ' ' || ABILITY || ' ' || State || ' ' || quote(UPDATE_DATE) || ' ' || quote(Real_Date) "
      "from Zidezo where User_ID = ? and BOOK_ID = ? and WORD_NAME = ?";
  const SqlParams key{Int(book->User().Number()), Int(book->Number()), Text(first)};
  const auto before = link.Center().Channel().QueryText(record_sql, key);
  const QString counts = StatusText(screen::kLearnedToday);
  // 3 gives a state and Return records it. The three ASSERTs prove that the record, the screen and
  // today's counts all changed, so the later equalities show Ctrl+Z undid each of them.
  QTest::keyClick(grid, Qt::Key_3);
  QTest::keyClick(grid, Qt::Key_Return);
  QApplication::processEvents();
  ASSERT_NE(grid->Model().Cells(0, 0), first) << "Enter recorded the word and took it off the screen";
  ASSERT_NE(link.Center().Channel().QueryText(record_sql, key), before);
  ASSERT_NE(StatusText(screen::kLearnedToday), counts);
  QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_EQ(link.Center().Channel().QueryText(record_sql, key), before);
  EXPECT_EQ(grid->Model().Cells(0, 0), first);
  EXPECT_EQ(grid->Model().Row(), 0);
  EXPECT_EQ(world->Engine().CurrentItem()->grade, 0) << "the word is back without a state";
  EXPECT_EQ(StatusText(screen::kLearnedToday), counts) << "today's counts as before";
}

}  // namespace
}  // namespace zidezo::app

namespace zidezo::app {
namespace {

// The screen point of the first link of a reading view.
std::optional<QPoint> FirstLinkPoint(QTextBrowser& browser) {
  // Blocks and their fragments are walked in document order, and the first anchor fragment ends
  // the search. Setting the cursor one past the fragment's start puts the cursor rectangle over
  // the link text rather than on the boundary before it. With no anchor anywhere, nullopt is
  // returned.
  for (QTextBlock block = browser.document()->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.charFormat().isAnchor()) continue;
      QTextCursor cursor(browser.document());
      cursor.setPosition(fragment.position() + 1);
      return browser.cursorRect(cursor).center();
    }
  }
  return std::nullopt;
}

TEST_F(ReciteWorldTest, TheManualButtonShowsTheManualAndAClickOnALinkLeadsToItsTopic) {
  // Emitting clicked runs the button's handlers directly. The help mode is pushed over the book
  // (two modes), the reading view replaces the grid, and Esc pops back to one mode with the grid
  // shown.
  emit window->Button("btnHelp")->clicked();
  auto* help = dynamic_cast<THelpStrategy*>(world->Engine().TopMode());
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(world->Engine().ModeCount(), 2);
  auto* browser = qobject_cast<QTextBrowser*>(world->Renderer().WidgetOf(screen::Element(screen::kReading)));
  ASSERT_NE(browser, nullptr);
  EXPECT_TRUE(browser->isVisible());
  EXPECT_FALSE(world->Renderer().Grid()->isVisible());
  EXPECT_TRUE(browser->toPlainText().contains("Zidezo"));
  const auto link = FirstLinkPoint(*browser);
  ASSERT_TRUE(link);
  QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, *link);
  ASSERT_NE(help->ShownTopic(), nullptr);
  // The expected code is that of the topic the first link leads to; a second check looks for text
  // of that topic.
  EXPECT_EQ(help->ShownTopic()->code, "E8E257B54C45500F4612392DB7B2030D") << "the first link of the first topic";
  EXPECT_TRUE(browser->toPlainText().contains("缺省状态"));
  window->HandleKey(Qt::Key_Escape, Qt::NoModifier);
  EXPECT_EQ(world->Engine().ModeCount(), 1);
  EXPECT_FALSE(browser->isVisible());
  EXPECT_TRUE(world->Renderer().Grid()->isVisible());
}

TEST_F(ReciteWorldTest, ARightClickOnAWordOfTheManualLooksItUpAndALeftClickClosesThePopup) {
  emit window->Button("btnHelp")->clicked();
  auto* browser = qobject_cast<QTextBrowser*>(world->Renderer().WidgetOf(screen::Element(screen::kReading)));
  ASSERT_NE(browser, nullptr);
  const QTextCursor found = browser->document()->find(QStringLiteral("Zidezo"));
  ASSERT_FALSE(found.isNull());
  QTextCursor inside(browser->document());
  // Two characters past the start places the point inside "Zidezo", so the word under the mouse is
  // that word and not a neighbour.
  inside.setPosition(found.selectionStart() + 2);
  const QPoint at = browser->cursorRect(inside).center();
  QTest::mouseClick(browser->viewport(), Qt::RightButton, {}, at);
  EXPECT_TRUE(world->WordPopup().isVisible()) << "the word under the mouse is looked up";
  QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, at);
  EXPECT_FALSE(world->WordPopup().isVisible());
}

TEST_F(ReciteWorldTest, TheTipsManagerHidesTheChosenButtonAsSoonAsItCloses) {
  // Captions are gathered from visible command-bar buttons and from the overflow menu, so a button
  // counts as shown wherever it is placed.
  const auto captions = [&] {
    QStringList texts;
    for (auto* button : world->Renderer().CommandBar()->findChildren<QToolButton*>()) {
      if (button->isVisible()) texts << button->text();
    }
    for (QAction* action : world->Renderer().OverflowMenu()->actions()) texts << action->text();
    return texts;
  };
  ASSERT_TRUE(captions().contains("通过(K)"));
  // The timer answers the modal 维护帮助 dialog. It checks that the first layer starts chosen, chooses
  // the standard layer, selects the 通过(K) row, and clicks the invisible button. It then expects
  // 不可视 in the third column and accepts.
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<TfrmManageHelp*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "维护帮助");
    // The first layer is chosen; the standard layer is chosen by hand.
    EXPECT_EQ(dialog->Layers()->currentRow(), 0);
    const auto standard = dialog->Layers()->findItems("标准层(4)", Qt::MatchExactly);
    ASSERT_EQ(standard.size(), 1);
    dialog->Layers()->setCurrentItem(standard.front());
    QTableWidget* tips = dialog->Tips();
    for (int row = 0; row < tips->rowCount(); ++row) {
      if (tips->item(row, 0)->text() == "通过(K)") tips->selectRow(row);
    }
    dialog->InvisibleButton()->click();
    EXPECT_EQ(tips->item(tips->currentRow(), 2)->text(), "不可视");
    dialog->accept();
  });
  emit window->Button("btnManageHelp")->clicked();
  // Checked right after the emit returns: the button must be gone without reopening anything,
  // while 隐藏(F) stays.
  EXPECT_FALSE(captions().contains("通过(K)"));
  EXPECT_TRUE(captions().contains("隐藏(F)"));
}

}  // namespace
}  // namespace zidezo::app

namespace zidezo::app {
namespace {

TEST_F(ReciteWorldTest, WSpeaksTheSelectedWordOnTheWordOutputAndThePopupsButtonDoesToo) {
  TVirtualAudioOutput& words = WordOutput();
  // The key is pressed before the voice check, so even a skipped run exercises the path without a
  // voice. starts counts each playback begun on the word output.
  window->HandleKey(Qt::Key_W, Qt::NoModifier);
  if (!link.Center().Voices().Available()) GTEST_SKIP() << "no espeak-ng voice: the first word has no recording";
  EXPECT_EQ(words.starts, 1);
  EXPECT_EQ(words.CurrentState(), IAudioOutput::State::Playing);
  world->Engine().OpenWordPopup("art");
  ASSERT_TRUE(world->WordPopup().isVisible());
  QTest::mouseClick(world->WordPopup().Button(TWordPopupButton::Pronounce), Qt::LeftButton);
  EXPECT_EQ(words.starts, 2);
  EXPECT_EQ(MusicOutput().starts, 0) << "words never play on the music output";
}

TEST_F(ReciteWorldTest, WPlaysAListeningQuestionsAudioOnTheWordOutputAndWAgainStopsIt) {
  if (!link.Center().Voices().Available()) GTEST_SKIP() << "no espeak-ng voice: the sample bank has no listening audio";
  // The first paper's listening question may not sit on the first row. The loop presses W on each
  // of up to four rows and moves down only while nothing has started.
  ASSERT_NE(testing::TakePaperFromToolBar(*window, *world, 1), nullptr);
  TVirtualAudioOutput& words = WordOutput();
  // The first paper opens with a listening question: W on its row plays the question's audio.
  for (int row = 0; row < 4 && words.starts == 0; ++row) {
    window->HandleKey(Qt::Key_W, Qt::NoModifier);
    if (words.starts == 0) window->HandleKey(Qt::Key_Down, Qt::NoModifier);
  }
  ASSERT_EQ(words.starts, 1);
  EXPECT_EQ(words.CurrentState(), IAudioOutput::State::Playing);
  // A second W on the same row stops the playback rather than starting it again, so starts stays
  // 1.
  window->HandleKey(Qt::Key_W, Qt::NoModifier);
  EXPECT_NE(words.CurrentState(), IAudioOutput::State::Playing);
  EXPECT_EQ(words.starts, 1);
}

class ReciteWorldWithoutSound : public ReciteWorldTest {
 protected:
  void SetUp() override {
    // The no-device notice is shown once, so its record is cleared first to let this test see it
    // whatever ran before. no_sound_device is set before the base SetUp so the outputs are made
    // failing.
    TWorldSound::ForgetNoDeviceNotice();
    no_sound_device = true;
    ReciteWorldTest::SetUp();
  }
};

TEST_F(ReciteWorldWithoutSound, TheFirstWordSaysOnceInTheStatusThatTheProgramRunsWithoutSound) {
  if (!link.Center().Voices().Available()) GTEST_SKIP() << "no espeak-ng voice: nothing would sound anyway";
  window->HandleKey(Qt::Key_W, Qt::NoModifier);
  EXPECT_EQ(StatusText(screen::kBookName), NoSoundMessage());
  int notices = 0;
  // After the first notice, later notices are counted here; a second W on another word must add
  // none, and the world keeps its single mode.
  world->Sound().OnNotice = [&](const std::string&) { ++notices; };
  window->HandleKey(Qt::Key_Down, Qt::NoModifier);
  window->HandleKey(Qt::Key_W, Qt::NoModifier);
  EXPECT_EQ(notices, 0);
  EXPECT_EQ(world->Engine().ModeCount(), 1) << "the world goes on";
}

}  // namespace
}  // namespace zidezo::app

namespace zidezo::app {
namespace {

TEST_F(ReciteWorldTest, ThePopupsEnglishButtonForWentShowsWordNetsSensesOfGo) {
  if (!link.Center().Dictionary().WordNet().Available()) GTEST_SKIP() << "WordNet (wordnet-base) is not installed";
  // The popup is opened for "went", and the dictionary page is expected to show the senses and
  // synonyms listed under "go".
  world->Engine().OpenWordPopup("went");
  QApplication::processEvents();
  ASSERT_TRUE(world->WordPopup().isVisible());
  QPushButton* button = world->WordPopup().Button(TWordPopupButton::Dictionary);
  ASSERT_TRUE(button->isVisible());
  EXPECT_EQ(button->text(), "英英词典解释");
  QTest::mouseClick(button, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(world->Engine().TopMode()->Title(), "英英");
  auto* browser = qobject_cast<QTextBrowser*>(world->Renderer().WidgetOf(screen::Element(screen::kReading)));
  ASSERT_NE(browser, nullptr);
  ASSERT_TRUE(browser->isVisible());
  const QString shown = browser->toPlainText();
  EXPECT_TRUE(shown.contains("动词 v. go")) << shown.left(400).toStdString();
  EXPECT_TRUE(shown.contains("change location; move, travel, or proceed")) << shown.left(400).toStdString();
  EXPECT_TRUE(shown.contains("近义：travel, move, locomote"));
  EXPECT_TRUE(shown.contains("WordNet 3.0"));
  // Esc goes back to the book.
  QTest::keyClick(window.get(), Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_EQ(world->Engine().ModeCount(), 1);
}

}  // namespace
}  // namespace zidezo::app
