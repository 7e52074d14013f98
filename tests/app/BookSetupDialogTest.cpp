/*
 * Tests the book setup dialog, its state sub-dialog and the algorithm editor on the ready
 * learner's library book. The fixture routes every message box, input box, colour choice and
 * sub-dialog through TDialogHooks. Answers come from answer, typed and chosen_colour; shown texts
 * are gathered in asked and told; script drives each sub-dialog that is run. Checks dump a table
 * before and after and compare the two with ChangedRows, so each test proves both which rows
 * changed and that no other row did. The last tests reach the dialog the way a learner would:
 * Ctrl+B, the command bar, the book chooser and the setup panel.
 */
#include <gtest/gtest.h>

#include <Qsci/qsciscintilla.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QToolButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <functional>

#include "ReadyLearner.h"
#include "ScriptedDialogs.h"
#include "TableRows.h"
#include "TestSupport.h"
#include "WorldWindow.h"
#include "base/Clock.h"
#include "controls/KorvanaStringGrid.h"
#include "dialogs/AlgorithmEditor.h"
#include "dialogs/BookSetupDialog.h"
#include "dialogs/ReciteStateInfoDialog.h"
#include "dialogs/SetupDialog.h"
#include "dialogs/UserBooksPanel.h"
#include "learners/DataCenter.h"
#include "learners/Lookup.h"
#include "learners/User.h"
#include "learners/UserBook.h"
#include "learners/UserBookConfig.h"
#include "learners/UserConfig.h"
#include "script/AlgorithmStore.h"
#include "shell/DataCenterLink.h"
#include "shell/MainWindow.h"
#include "views/ReciteWorld.h"

namespace zidezo::app {
namespace {

using namespace BookKey;
using testing::ChangedRows;
using testing::DumpRows;
using testing::TableRows;

// The ready learner's library book (his first word books are empty notebooks) with scripted message boxes, input boxes, colour dialog and
// sub-dialogs; every row the dialogs may touch can be dumped.
class BookSetupTest : public ::testing::Test {
 protected:
  // The library book is looked up by name, because the learner's first word books are empty. Every
  // hook reads the fixture's fields when it is called, so a test can change answer, typed or
  // script between two steps.
  void SetUp() override {
    ASSERT_TRUE(testing::LoginReadyLearner(link));
    user = link.Center().CurrentUser();
    ASSERT_NE(user, nullptr);
    book = FindBookByName(*user, "基础词汇（一）");
    ASSERT_NE(book, nullptr);
    hooks.ask = [this](QWidget*, const QString& text) {
      asked.push_back(text);
      return answer;
    };
    hooks.inform = [this](QWidget*, const QString& text) { told.push_back(text); };
    // An empty typed acts as Cancel in the input box. The value is set only when something was
    // typed.
    hooks.input = [this](QWidget*, const QString&, const QString&, QString& value, int) {
      if (typed.isEmpty()) return false;
      value = typed;
      return true;
    };
    hooks.choose_colour = [this](QWidget*, int& bgr) {
      bgr = chosen_colour;
      return true;
    };
    // Shows the dialog, lets script accept or reject it, then hides it. The result returned is
    // whatever the script left; with no script, it is the dialog's result as it stood.
    hooks.run = [this](QDialog& dialog) {
      dialog.show();
      if (script) script(dialog);
      const int result = dialog.result();
      dialog.hide();
      return result;
    };
  }

  TAdoChannel& Channel() { return link.Center().Channel(); }
  // The rows are keyed by the first three columns, user, book and sequence, the form Key builds.
  // Each remaining value is joined with '|', so a grade row reads "77|生疏".
  TableRows BookRows() {
    return DumpRows(Channel(), "select User_ID, USERBOOK_ID, SEQUENCE, NUMBEREX, CHOICE from UserBookConfig", 3);
  }
  // The rows are keyed by user and sequence. For example, "7,32" would be user 7's row 32.
  TableRows ConfigRows() { return DumpRows(Channel(), "select USER_ID, SEQUENCE, NUMBEREX, CHOICE from Config", 2); }
  // The rows are keyed by ID alone, so a new algorithm shows up as one new key.
  TableRows AlgorithmRows() {
    return DumpRows(Channel(), "select ID, User_ID, AlgorithmType, Title, Content, UseShare from Algorithm", 1);
  }
  // Builds a key for BookRows. For example, user 1, book 3 and key 20 give "1,3,20".
  std::string Key(int book_number, int key) const {
    return std::to_string(user->Number()) + "," + std::to_string(book_number) + "," + std::to_string(key);
  }
  // Writes the stored row and also the loaded config, so a dialog opened afterwards sees the
  // value. The ASSERT returns only from this helper; the test goes on.
  void StoreKey(int key, int value) {
    ASSERT_TRUE(book->Config().SetKey(user->Number(), book->Number(), value, key));
    book->Config().Set(key, value);
  }
  // qobject_cast gives null when the control for key is not a T. The failure then names the key,
  // and the caller dereferences the pointer right after.
  template <class T>
  T* Control(TfrmBookSetup& dialog, int key) {
    auto* widget = qobject_cast<T*>(dialog.Control(key));
    EXPECT_NE(widget, nullptr) << key;
    return widget;
  }

  // Day 45000 is the base of the date-picker check and of the dates the dialogs show.
  testing::ManualClockScope clock{45000.5};
  testing::TemporaryFolder folder;
  TDataCenterLink link{DataPaths{folder.Path()}};
  TUser* user = nullptr;
  TUserBook* book = nullptr;
  TDialogHooks hooks;
  // Questions are answered yes unless a test sets false before the click.
  bool answer = true;
  std::vector<QString> asked, told;
  QString typed;
  // The colour hook hands back this value in BGR order.
  int chosen_colour = 0x00FF00;
  std::function<void(QDialog&)> script;
};

// The learner's own hand: a tab clicked, a number typed over, a button clicked.
void OpenPage(QTabWidget* pages, const QString& title) {
  // Clicks every tab whose text matches. The assert then fails at once if no tab had that title.
  QTabBar* bar = pages->tabBar();
  for (int i = 0; i < bar->count(); ++i) {
    if (bar->tabText(i) == title) QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
  }
  ASSERT_EQ(pages->tabText(pages->currentIndex()), title);
}
void TypeNumber(QSpinBox* box, const QString& digits) {
  box->setFocus();
  // Ctrl+A selects the old number, so the typed digits replace it.
  QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(box, digits);
  QTest::keyClick(box, Qt::Key_Tab);  // Return would press the dialog's default button
}
void Click(QAbstractButton* button) {
  // A check box answers on its box and its text, which need not reach the middle of a wide row.
  const QPoint at = qobject_cast<QCheckBox*>(button) ? QPoint(6, button->height() / 2) : button->rect().center();
  QTest::mouseClick(button, Qt::LeftButton, {}, at);
}

// Neither the controls' edits nor "缺省" touch the store. Only OK writes, so a cancel leaves
// UserBookConfig unchanged and BookChanged false.
TEST_F(BookSetupTest, CancelStoresNoKeyEvenAfterDefaults) {
  const TableRows before = BookRows();
  TfrmBookSetup dialog(link.Center(), *book, hooks);
  dialog.show();
  Control<QSpinBox>(dialog, kWordFontSize)->setValue(20);
  Control<QComboBox>(dialog, kReviewAnswer)->setCurrentIndex(2);
  dialog.DefaultsButton()->click();
  dialog.reject();
  EXPECT_EQ(ChangedRows(before, BookRows()), std::set<std::string>{});
  EXPECT_FALSE(dialog.BookChanged());
}

TEST_F(BookSetupTest, OkStoresExactlyTheChangedKeysAndStateNames) {
  // The stored 0 makes index 2 a real change that must be written.
  StoreKey(kReviewAnswer, 0);
  const TableRows before = BookRows();
  TfrmBookSetup dialog(link.Center(), *book, hooks);
  dialog.show();
  Control<QSpinBox>(dialog, kWordFontSize)->setValue(20);
  Control<QComboBox>(dialog, kReviewAnswer)->setCurrentIndex(2);
  Control<QComboBox>(dialog, kFirstLetter)->setCurrentIndex(2);
  // Picking a date five days back sets "顺延时间" and 5.
  dialog.DayOffsetDate()->setDate(QDate(1899, 12, 30).addDays(45000 - 5));
  EXPECT_EQ(dialog.DayDirection()->currentText(), "顺延时间");
  EXPECT_EQ(Control<QSpinBox>(dialog, kDayOffset)->value(), 5);
  script = [](QDialog& shown) {
    auto& state = dynamic_cast<TfrmReciteStateInfo&>(shown);
    state.ValueBox()->setValue(77);
    // The surrounding spaces are dropped: the label and the stored row both read 生疏.
    state.NameBox()->setText("  生疏  ");
    state.OkButton()->click();
  };
  dialog.EditState(1);
  EXPECT_EQ(dialog.StateLabel(1)->text(), "生疏(77)");
  dialog.OkButton()->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(dialog.BookChanged());
  const int me = book->Number();
  // Exactly the five edited keys are written, the grade of state 1 among them, and no untouched
  // key is rewritten.
  EXPECT_EQ(ChangedRows(before, BookRows()),
            (std::set<std::string>{Key(me, kFirstLetter), Key(me, kDayOffset), Key(me, kReviewAnswer),
                                   Key(me, TUserBookConfig::GradeKey(1)), Key(me, kWordFontSize)}));
  const TableRows after = BookRows();
  // The delay direction is stored as a negative offset: five days later in the picker becomes -5.
  EXPECT_EQ(after.at(Key(me, kDayOffset)).substr(0, 3), "-5|");
  EXPECT_EQ(after.at(Key(me, TUserBookConfig::GradeKey(1))), "77|生疏");
  EXPECT_EQ(book->Config().Key(kWordFontSize), 20) << "the book object takes the stored keys";
  EXPECT_EQ(book->GradeCaption(1), "生疏");
}

// Stored values outside a list's range show as that list's first entry. A number beyond the spin
// box's maximum shows as 500 but stays 1000 in the store, because accept writes only numbers the
// learner changed.
TEST_F(BookSetupTest, ValuesOutsideTheControlsShowTheirFirstEntryAndNumbersStayUntilChanged) {
  StoreKey(kReviewAnswer, 7);
  StoreKey(kBookMode, 4);  // "特定" is not offered: the list shows "计划"
  StoreKey(kFirstLetter, 0);
  StoreKey(kLastLetter, 200);
  StoreKey(kItemsPerPage, 1000);
  TfrmBookSetup dialog(link.Center(), *book, hooks);
  dialog.show();
  EXPECT_EQ(Control<QComboBox>(dialog, kReviewAnswer)->currentIndex(), 0);
  EXPECT_EQ(Control<QComboBox>(dialog, kBookMode)->currentText(), "计划");
  EXPECT_EQ(Control<QComboBox>(dialog, kFirstLetter)->currentText(), "A");
  EXPECT_EQ(Control<QComboBox>(dialog, kLastLetter)->currentText(), "Z");
  EXPECT_EQ(Control<QSpinBox>(dialog, kItemsPerPage)->value(), 500);
  dialog.accept();
  TUserBookConfig stored(Channel());
  ASSERT_TRUE(stored.Load(user->Number(), book->Number()));
  // Lists are written as they show, so the out-of-range values come back as the first entries: 0,
  // 0, 'A' and 'Z'.
  EXPECT_EQ(stored.Key(kReviewAnswer), 0);
  EXPECT_EQ(stored.Key(kBookMode), 0);
  EXPECT_EQ(stored.Key(kFirstLetter), 'A');
  EXPECT_EQ(stored.Key(kLastLetter), 'Z');
  EXPECT_EQ(stored.Key(kItemsPerPage), 1000) << "an untouched number is not rewritten";
}

// "保存成缺省" writes only the word-book default rows, whose book number is -1. "缺省" followed by OK
// then takes those defaults but keeps the book's own study seconds, 3600 here.
TEST_F(BookSetupTest, SavingAsDefaultChangesOnlyTheShownDefaultsAndDefaultsKeepStudySeconds) {
  StoreKey(kStudySecondsTotal, 3600);
  const TableRows before = BookRows();
  TfrmBookSetup dialog(link.Center(), *book, hooks);
  dialog.show();
  Control<QSpinBox>(dialog, kTranslationFontSize)->setValue(23);
  dialog.SaveDefaultsButton()->click();
  EXPECT_TRUE(told.empty()) << told.front().toStdString();
  for (const std::string& changed : ChangedRows(before, BookRows())) {
    // The prefix up to the second comma is "user,book". Every changed key must start "user,-1".
    EXPECT_EQ(changed.substr(0, changed.find(',', changed.find(',') + 1)), std::to_string(user->Number()) + ",-1")
        << changed << ": only the learner's word-book defaults change";
  }
  EXPECT_EQ(BookRows().at(Key(kWordBookDefaults, kTranslationFontSize)).substr(0, 3), "23|");
  // "缺省" then "确定": the defaults, with the book's own study seconds.
  dialog.DefaultsButton()->click();
  EXPECT_EQ(Control<QSpinBox>(dialog, kTranslationFontSize)->value(), 23);
  dialog.OkButton()->click();
  EXPECT_EQ(book->Config().Key(kTranslationFontSize), 23);
  EXPECT_EQ(book->Config().Key(kStudySecondsTotal), 3600);
}

TEST_F(BookSetupTest, FocusModeShowsTheGroupsPageAndCannotStore) {
  // Each focus group number opens its page. 99 matches no group and falls back to the first page,
  // 基  本.
  const struct {
    int group;
    const char* page;
  } cases[] = {{15, "复  习"}, {18, "其  它"}, {13, "高  级"}, {7, "初始化"}, {23, "基  本"}, {99, "基  本"}};
  const TableRows before = BookRows();
  for (const auto& test : cases) {
    TfrmBookSetup dialog(link.Center(), *book, hooks);
    dialog.SetFocusGroup(test.group);
    dialog.show();
    EXPECT_EQ(dialog.Pages()->tabText(dialog.Pages()->currentIndex()), test.page) << test.group;
    EXPECT_FALSE(dialog.OkButton()->isVisible());
    EXPECT_FALSE(dialog.SaveDefaultsButton()->isVisible());
    EXPECT_FALSE(dialog.DefaultsButton()->isVisible());
    Control<QSpinBox>(dialog, kWordFontSize)->setValue(21);
    // In focus mode accept leaves the dialog open and stores nothing, so reject has to close it.
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible()) << "focus mode stores nothing";
    dialog.reject();
  }
  EXPECT_EQ(ChangedRows(before, BookRows()), std::set<std::string>{});
  TfrmBookSetup review(link.Center(), *book, hooks);
  ASSERT_NE(review.Group(15), nullptr);
  EXPECT_EQ(review.Group(15)->title(), "复习取词条件") << "the number is the group's code, not its caption";
}

TEST_F(BookSetupTest, TheStatePanelFollowsTheStateCount) {
  TfrmBookSetup dialog(link.Center(), *book, hooks);
  dialog.show();
  auto* count = Control<QComboBox>(dialog, kGradesInUse);
  // Index 0 shows three state slots, 0 to 2, and offers three default grades. Index 8 offers
  // eleven; in both cases the count is the index plus 3.
  count->setCurrentIndex(0);  // "三个": states 11, 1 and 2
  std::vector<int> shown;
  for (int slot = 0; slot < kStateSlots; ++slot) {
    if (dialog.StateLabel(slot)->isVisible()) shown.push_back(slot);
  }
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(Control<QComboBox>(dialog, kDefaultGrade)->count(), 3);
  count->setCurrentIndex(8);
  EXPECT_EQ(Control<QComboBox>(dialog, kDefaultGrade)->count(), 11);
  // The review window's day labels.
  auto* start = Control<QSpinBox>(dialog, kReviewWindowStart);
  // A negative start is shown as 前N days before; zero is shown as 今天.
  start->setValue(-3);
  EXPECT_EQ(dialog.DayLabel(kReviewWindowStart)->text(), "前3天");
  start->setValue(0);
  EXPECT_EQ(dialog.DayLabel(kReviewWindowStart)->text(), "今天");
  dialog.reject();
}

// The state dialog's colour is stored in the learner's Config row 32 as soon as it is chosen, so
// cancelling the book dialog does not undo it. A name of spaces only must keep the state dialog's
// OK disabled.
TEST_F(BookSetupTest, AStateColourIsTheLearnersAtOnceAndABlankNameCannotBeConfirmed) {
  const TableRows before = ConfigRows();
  TfrmBookSetup dialog(link.Center(), *book, hooks);
  dialog.show();
  bool ok_enabled = true;
  script = [&](QDialog& shown) {
    auto& state = dynamic_cast<TfrmReciteStateInfo&>(shown);
    state.NameBox()->setText("   ");
    ok_enabled = state.OkButton()->isEnabled();
    state.NameBox()->setText("熟悉");
    // The colour field calls hooks.choose_colour, which returns chosen_colour, 0x00FF00.
    state.ColourField()->click();
    state.OkButton()->click();
  };
  dialog.EditState(2);
  EXPECT_FALSE(ok_enabled);
  dialog.reject();
  const std::set<std::string> changed = ChangedRows(before, ConfigRows());
  const std::string colour_row = std::to_string(user->Number()) + ",32";
  // When the row was missing before, the colour is not stored at all, so the check depends on
  // whether it was there.
  if (before.count(colour_row) != 0) {
    EXPECT_EQ(changed, std::set<std::string>{colour_row}) << "kept although the book dialog was cancelled";
    EXPECT_EQ(user->Config().ColourKey(2), chosen_colour);
  } else {
    EXPECT_EQ(changed, std::set<std::string>{}) << "a missing row stays missing";
  }
}

TEST_F(BookSetupTest, InitialisationAsksThenResetsRecordsAndStudyTimeEverywhere) {
  StoreKey(kStudySecondsTotal, 5000);
  // Four rounds are written first, so that clearing them can be seen. The sum checks all of the
  // book's records at once.
  ASSERT_TRUE(Channel().ExecSql("update Zidezo set WORD_ROUND = 4 where USER_ID = ? and BOOK_ID = ?",
                                {Int(user->Number()), Int(book->Number())}));
  const auto rounds = [&] {
    return Channel().QueryInteger("select Sum(WORD_ROUND) from Zidezo where USER_ID = ? and BOOK_ID = ?",
                                  {Int(user->Number()), Int(book->Number())});
  };
  TfrmBookSetup dialog(link.Center(), *book, hooks);
  dialog.show();
  dialog.InitialiseOption("遍数清零")->setChecked(true);
  dialog.InitialiseOption("清空背记总时间")->setChecked(true);
  // The option for words without voice files is hidden for this book.
  EXPECT_FALSE(dialog.InitialiseOption("设置无语音文件单词分值")->isVisibleTo(&dialog));
  answer = false;
  dialog.InitialiseButton()->click();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "这可能需要几分钟时间,是否继续？");
  // Answering no runs nothing: the rounds stay, and BookChanged stays false.
  EXPECT_GT(rounds().value_or(0), 0);
  EXPECT_FALSE(dialog.BookChanged());
  answer = true;
  dialog.InitialiseButton()->click();
  EXPECT_EQ(told.back(), "书本初始化完成！") << "a successful initialisation says so";
  EXPECT_EQ(rounds().value_or(-1), 0);
  EXPECT_TRUE(dialog.BookChanged());
  EXPECT_EQ(book->Config().Key(kStudySecondsTotal), 0);
  // Initialisation clears the study time in the loaded config too, so OK writes 0 and not the 5000
  // the dialog opened with.
  dialog.OkButton()->click();  // "确定" after it does not write the old study time back
  TUserBookConfig stored(Channel());
  ASSERT_TRUE(stored.Load(user->Number(), book->Number()));
  EXPECT_EQ(stored.Key(kStudySecondsTotal), 0);
}

// A sentence book's "保存成缺省" overwrote the word-book defaults: every later word book then
// recited with the sentence book's 40 items a page. Each kind keeps its own defaults.
TEST_F(BookSetupTest, ASentenceBookSavesAndShowsTheDefaultsOfSentenceBooks) {
  // Sentence-book defaults are stored under book number 0, kSentenceDefaultsBook, apart from the
  // word-book defaults under -1. The word-book value is kept to prove it is left alone.
  ASSERT_FALSE(user->SentenceBooks().empty());
  TUserBook& sentences = *user->SentenceBooks().front();
  const std::string word_default = BookRows().at(Key(kWordBookDefaults, kItemsPerPage));
  const TableRows before = BookRows();
  {
    TfrmBookSetup dialog(link.Center(), sentences, hooks);
    dialog.show();
    OpenPage(dialog.Pages(), "其  它");
    // The numbers go in through tab clicks, key presses and button clicks, as a learner's hand
    // would enter them, rather than through setters.
    TypeNumber(Control<QSpinBox>(dialog, kItemsPerPage), "40");
    Click(dialog.SaveDefaultsButton());
    EXPECT_TRUE(told.empty()) << told.front().toStdString();
    for (const std::string& changed : ChangedRows(before, BookRows())) {
      EXPECT_EQ(changed.substr(0, changed.find(',', changed.find(',') + 1)), std::to_string(user->Number()) + ",0")
          << changed << ": only the learner's sentence-book defaults change";
    }
    EXPECT_EQ(BookRows().at(Key(kSentenceDefaultsBook, kItemsPerPage)).substr(0, 3), "40|");
    // "缺省" shows the defaults of sentence books.
    TypeNumber(Control<QSpinBox>(dialog, kItemsPerPage), "7");
    Click(dialog.DefaultsButton());
    EXPECT_EQ(Control<QSpinBox>(dialog, kItemsPerPage)->value(), 40);
    Click(dialog.CancelButton());
  }
  EXPECT_EQ(BookRows().at(Key(kWordBookDefaults, kItemsPerPage)), word_default);
  // A word book's "缺省" still shows the word-book defaults.
  TfrmBookSetup words(link.Center(), *book, hooks);
  words.show();
  Click(words.DefaultsButton());
  // Only the part before '|' holds the number, so the spin box value is compared with that part.
  EXPECT_EQ(std::to_string(Control<QSpinBox>(words, kItemsPerPage)->value()) + "|", word_default.substr(0, word_default.find('|') + 1));
  words.reject();
}

// Restored from the task bar, the dialog read every control again: edits were lost, and after
// "初始化" the flag that makes the book's modes start again was cleared.
TEST_F(BookSetupTest, ShownAgainAfterMinimisingKeepsTheEditsAndTheInitialisation) {
  // Hiding and showing the dialog again must not reload the controls. The edit, the BookChanged
  // flag and the open page all survive.
  TfrmBookSetup dialog(link.Center(), *book, hooks);
  dialog.show();
  OpenPage(dialog.Pages(), "其  它");
  TypeNumber(Control<QSpinBox>(dialog, kWordFontSize), "21");
  OpenPage(dialog.Pages(), "初始化");
  Click(dialog.InitialiseOption("遍数清零"));
  Click(dialog.InitialiseButton());
  ASSERT_TRUE(dialog.BookChanged());
  dialog.hide();  // what minimising and restoring do to the window
  dialog.show();
  EXPECT_EQ(Control<QSpinBox>(dialog, kWordFontSize)->value(), 21);
  EXPECT_TRUE(dialog.BookChanged());
  EXPECT_EQ(dialog.Pages()->tabText(dialog.Pages()->currentIndex()), "初始化");
  Click(dialog.OkButton());
  EXPECT_EQ(book->Config().Key(kWordFontSize), 21);
  // The next opening reads the book afresh.
  dialog.show();
  EXPECT_FALSE(dialog.BookChanged());
  EXPECT_EQ(dialog.Pages()->tabText(dialog.Pages()->currentIndex()), "基  本");
  dialog.reject();
}

// A whole program around one statement.
QString Program(const QString& statement) {
  // Wraps the statement in the Korvana function returning Integer, with CRLF line ends, e.g.
  // Program("Result := 3;").
  return QStringLiteral("function Korvana: Integer;\r\nbegin\r\n  %1\r\nend;").arg(statement);
}

// A shipped algorithm is read-only: "共享" is hidden and "删除" is disabled. "另存" copies it under the
// typed name; the copy can be edited, is stored only when it compiles, and can be tested, chosen
// and run.
TEST_F(BookSetupTest, AnEditedCopyOfTheShippedAlgorithmIsSavedTestedAndChosen) {
  const TableRows before = AlgorithmRows();
  TfrmBookSetup dialog(link.Center(), *book, hooks);
  dialog.show();
  int new_id = 0;
  script = [&](QDialog& shown) {
    auto& editor = dynamic_cast<TfrmSetCodeFormat&>(shown);
    EXPECT_EQ(editor.windowTitle(), "设置算法");
    ASSERT_GE(editor.Selected(), 0);
    const TAlgorithm shipped = editor.Algorithms()[static_cast<std::size_t>(editor.Selected())];
    ASSERT_EQ(shipped.user_id, kSharedAlgorithmOwner);
    EXPECT_TRUE(editor.Editor()->isReadOnly());
    EXPECT_FALSE(editor.PopupItem("共享")->isVisible());
    EXPECT_FALSE(editor.Button("删除")->isEnabled());
    // "另存" makes the learner's own copy, which can be edited.
    typed = "我的算法";
    editor.Button("另存")->click();
    new_id = editor.Algorithms()[static_cast<std::size_t>(editor.Selected())].id;
    EXPECT_FALSE(editor.Editor()->isReadOnly());
    // A text that does not compile is refused with the compiler's message.
    editor.Editor()->setText(Program("Result := ;"));
    EXPECT_TRUE(editor.ChangeMark()->isVisible());
    editor.Button("保存")->click();
    ASSERT_FALSE(told.empty());
    EXPECT_NE(told.back().indexOf("行出错了"), -1) << told.back().toStdString();
    // One that compiles is stored, and "测试" shows its result.
    editor.Editor()->setText(Program("Result := Ability1 + 100;"));
    editor.Button("保存")->click();
    EXPECT_FALSE(editor.ChangeMark()->isVisible());
    editor.Button("测试")->click();
    EXPECT_TRUE(editor.TestPanel()->isVisible());
    // 108 is the Ability1 + 100 program run on the test panel's Ability1 input of 8.
    EXPECT_EQ(editor.TestResult()->text(), "108");
    editor.Button("退出")->click();
  };
  // The button opens the editor through hooks.run, so script drives it and returns when "退出"
  // closes it.
  dialog.AlgorithmButton(zidezo::kAbilityAlgorithm)->click();
  ASSERT_NE(new_id, 0);
  EXPECT_EQ(ChangedRows(before, AlgorithmRows()), std::set<std::string>{std::to_string(new_id)});
  // The new row holds the user, algorithm type 1, the name, the saved text and UseShare 1.
  EXPECT_EQ(AlgorithmRows().at(std::to_string(new_id)),
            std::to_string(user->Number()) + "|1|我的算法|" + Program("Result := Ability1 + 100;").toStdString() + "|1");
  // The list offers it; chosen and confirmed, the book's score program runs it.
  QComboBox* list = dialog.AlgorithmList(zidezo::kAbilityAlgorithm);
  const int entry = list->findData(new_id);
  ASSERT_GE(entry, 0);
  list->setCurrentIndex(entry);
  dialog.OkButton()->click();
  EXPECT_EQ(book->Config().Key(BookKey::kAbilityAlgorithm), new_id);
  TAbilityProgram& program = book->AbilityProgram();
  program.Compile();
  program.SetAbility1(5);
  program.Run();
  // With Ability1 set to 5, the chosen program gives 5 + 100.
  EXPECT_EQ(program.GetResult(), 105);
}

// The learner's own algorithms are listed first, by ID. Deleting is refused while a book uses the
// algorithm. The change mark ignores letter case, renaming stores only the name, choosing another
// entry with unsaved edits asks whether to save, and an unused algorithm is deleted.
TEST_F(BookSetupTest, TheEditorMarksChangesDeletesOnlyUnusedAlgorithmsAndRenamesWithTheStoredText) {
  TAlgorithmStore store(Channel(), user->Number());
  const std::string used_text = Program("Result := Speed;").toStdString();
  const std::string spare_text = Program("Result := Ability;").toStdString();
  const int used = store.AddAlgorithm(zidezo::kSpeedAlgorithm, "在用", used_text);
  const int spare = store.AddAlgorithm(zidezo::kSpeedAlgorithm, "备用", spare_text);
  StoreKey(BookKey::kSpeedAlgorithm, used);
  TfrmSetCodeFormat editor(link.Center(), *book, zidezo::kSpeedAlgorithm, hooks);
  editor.show();
  ASSERT_EQ(editor.Algorithms()[0].id, used) << "own algorithms first, by ID";
  ASSERT_EQ(editor.Algorithms()[1].id, spare);
  // Speed algorithms offer the Ability test input; the message explains why.
  EXPECT_FALSE(editor.TestInput("Ability")->isHidden()) << "speed algorithms read this round's score";
  EXPECT_TRUE(editor.PopupItem("当前记忆分值")->isVisible());
  EXPECT_NE(editor.PopupItem("实数乘方值--Power"), nullptr);
  // The one in use cannot be deleted.
  editor.Button("删除")->click();
  EXPECT_EQ(asked.back(), "您是否删除这个算法？");
  EXPECT_EQ(told.back(), "删除失败。这个算法正在使用！");
  EXPECT_EQ(editor.Algorithms()[0].id, used);
  EXPECT_EQ(store.LoadAlgorithmContent(used), used_text);
  // Typing shows the mark; the stored text back in other letter case hides it.
  editor.List()->setCurrentIndex(1);
  EXPECT_FALSE(editor.ChangeMark()->isVisible());
  editor.Editor()->setText(Program("Result := Ability + 1;"));
  EXPECT_TRUE(editor.ChangeMark()->isVisible());
  // Only letter case differs from the stored text, so the mark hides.
  editor.Editor()->setText(Program("RESULT := ability;"));
  EXPECT_FALSE(editor.ChangeMark()->isVisible());
  // Renaming keeps the stored text even with unsaved edits.
  editor.Editor()->setText(Program("Result := 3;"));
  typed = "改名";
  editor.Rename();
  EXPECT_EQ(editor.List()->itemText(1), "改名");
  // The rename writes only the name; the stored text stays the old one, not the unsaved "Result :=
  // 3;".
  EXPECT_EQ(store.LoadAlgorithmContent(spare), spare_text);
  // Choosing another algorithm offers to save; Cancel drops the edits.
  answer = false;
  editor.List()->setCurrentIndex(0);
  EXPECT_EQ(editor.Selected(), 0);
  EXPECT_EQ(asked.back(), "算法“改名”已经修改，是否保存？");
  EXPECT_EQ(store.LoadAlgorithmContent(spare), spare_text);
  // An unused one of the learner's own is deleted.
  answer = true;
  editor.List()->setCurrentIndex(1);
  const std::size_t listed = editor.Algorithms().size();
  editor.Button("删除")->click();
  EXPECT_EQ(editor.Algorithms().size(), listed - 1);
  // A deleted algorithm loads as the empty string, and the selection moves back to the first
  // entry.
  EXPECT_EQ(store.LoadAlgorithmContent(spare), "");
  EXPECT_EQ(editor.Selected(), 0);
  editor.reject();
}

// "配置编译环境" turns the editor into the format editor, whose window title changes. Saving writes the
// class 1 colour rows of FormatInfo; the check expects nine rows and only class 1 changes.
TEST_F(BookSetupTest, TheColourSchemeStoresTheNineClassOneRows) {
  const TableRows before = DumpRows(Channel(), "select Class, Type, TypeName, Color from FormatInfo", 2);
  TfrmSetCodeFormat editor(link.Center(), *book, zidezo::kAbilityAlgorithm, hooks);
  editor.show();
  editor.PopupItem("配置编译环境")->trigger();
  EXPECT_EQ(editor.windowTitle(), "设置编辑格式");
  chosen_colour = 0x123456;
  // The swatch asks the colour hook, which now returns 0x123456.
  editor.Swatch(TCodeFormat::kComment)->click();
  editor.SaveFormatButton()->click();
  const TableRows after = DumpRows(Channel(), "select Class, Type, TypeName, Color from FormatInfo", 2);
  ASSERT_EQ(after.size(), 9u);
  EXPECT_EQ(after.at("1," + std::to_string(TCodeFormat::kComment)), "FCommentColor|" + std::to_string(0x123456));
  for (const std::string& changed : ChangedRows(before, after)) {
    EXPECT_EQ(changed.substr(0, 2), "1,") << changed;
  }
  TCodeFormat stored;
  ASSERT_TRUE(stored.Load(Channel()));
  EXPECT_EQ(stored.Colour(TCodeFormat::kComment), 0x123456);
  // A colour that was not changed keeps its initial value.
  EXPECT_EQ(stored.Colour(TCodeFormat::kBack), TCodeFormat::InitialColour(TCodeFormat::kBack));
}

// The world's host opens the dialog in focus mode for group 15, on the 复习 page. Opened for a book
// with OK, it stores the edit. The setup panel's "书本设置…" opens it for the selected book.
TEST_F(BookSetupTest, TheHelpLinkOpensBookSetupInFocusModeAndOkResetsTheBooksModes) {
  testing::ScriptedDialogs messages;
  const auto window = testing::OpenWorldWindow(link, messages, ReciteWorldFactory(link.Center()));
  auto* world = dynamic_cast<TReciteWorld*>(window->World());
  ASSERT_NE(world, nullptr);
  // A copy of the hooks is taken, so its run still calls the fixture's script.
  world->BookSetupHooks = hooks;
  int focus = -1;
  QString page;
  script = [&](QDialog& shown) {
    auto& setup = dynamic_cast<TfrmBookSetup&>(shown);
    focus = setup.FocusGroup();
    page = setup.Pages()->tabText(setup.Pages()->currentIndex());
    setup.reject();
  };
  world->BookSetupHooks.run = hooks.run;
  EXPECT_TRUE(world->Engine().Host().OpenBookSetup(15));
  EXPECT_EQ(focus, 15);
  EXPECT_EQ(page, "复  习");
  // Opened for a book with "确定": the modes showing it redo.
  script = [&](QDialog& shown) {
    auto& setup = dynamic_cast<TfrmBookSetup&>(shown);
    qobject_cast<QSpinBox*>(setup.Control(kWordFontSize))->setValue(19);
    setup.OkButton()->click();
  };
  world->OpenBookSetup(*book, 0);
  EXPECT_EQ(book->Config().Key(kWordFontSize), 19);
  // "书本设置…" of the setup dialog's book panel opens it for the selected book.
  TUserBook* opened = nullptr;
  script = [&](QDialog& shown) {
    opened = &dynamic_cast<TfrmBookSetup&>(shown).Book();
    shown.reject();
  };
  // SetupUser blocks in the modal setup dialog. The timer runs inside its event loop, selects the
  // book's row by text, triggers the action and then closes the setup dialog.
  QTimer::singleShot(0, [&] {
    auto* setup = qobject_cast<TfrmSetup*>(QApplication::activeModalWidget());
    ASSERT_NE(setup, nullptr);
    TfmeUserBooks* panel = setup->WordBooks();
    for (int row = 0; row < panel->Books()->count(); ++row) {
      panel->Books()->item(row)->setSelected(panel->Books()->item(row)->text() == "基础词汇（一）");
    }
    panel->findChild<QAction*>("actBookSetup")->trigger();
    setup->reject();
  });
  world->SetupUser();
  EXPECT_EQ(opened, book);
}

// Book setup was reachable only through 设置 → 词库; the reciting screen offers it for the book on
// it: Ctrl+B, its tip on the command bar and the book chooser's menu.
TEST_F(BookSetupTest, TheRecitingScreenOpensBookSetupOfTheBookOnIt) {
  testing::ScriptedDialogs messages;
  const auto window = testing::OpenWorldWindow(link, messages, ReciteWorldFactory(link.Center()));
  auto* world = dynamic_cast<TReciteWorld*>(window->World());
  ASSERT_NE(world, nullptr);
  // All three ways must open the dialog for this book, the one on the reciting screen.
  TUserBook* on_screen = world->Engine().CurrentBook();
  ASSERT_NE(on_screen, nullptr);
  world->BookSetupHooks = hooks;
  std::vector<TUserBook*> opened;
  script = [&](QDialog& shown) {
    opened.push_back(&dynamic_cast<TfrmBookSetup&>(shown).Book());
    shown.reject();
  };
  // The key goes to the grid, the widget that has the focus while reciting.
  QTest::keyClick(world->Renderer().Grid(), Qt::Key_B, Qt::ControlModifier);
  QApplication::processEvents();  // the grid hands its keys on to the window
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened.back(), on_screen);
  // The tip.
  QToolButton* tip = nullptr;
  // Only a visible button counts: a tip that is only in the overflow menu is not found.
  for (auto* button : world->Renderer().CommandBar()->findChildren<QToolButton*>()) {
    if (button->isVisible() && button->text() == "书本设置(Ctrl+B)") tip = button;
  }
  ASSERT_NE(tip, nullptr) << "the tip shows on the bar, not only in its overflow menu";
  QTest::mouseClick(tip, Qt::LeftButton, {}, tip->rect().center());
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened.back(), on_screen);
  // The book chooser's menu.
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    auto* action = menu->findChild<QAction*>("actBookSetup");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), "书本设置…");
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
  });
  world->ChooseBook(window->mapToGlobal(QPoint(50, 50)));
  ASSERT_EQ(opened.size(), 3u);
  EXPECT_EQ(opened.back(), on_screen);
}

// A shared algorithm a learner made could never be deleted; once no book uses it, it may go.
TEST_F(BookSetupTest, TheEditorDeletesASharedAlgorithmNoBookUses) {
  // The algorithm is shared, made by this learner and used by no book. "删除" must be enabled and
  // remove its text, and the "in use" message must not appear.
  TAlgorithmStore store(Channel(), user->Number());
  const int shared = store.AddAlgorithm(zidezo::kSpeedAlgorithm, "大家的", Program("Result := Speed;").toStdString());
  ASSERT_TRUE(store.ShareAlgorithm(shared));
  TfrmSetCodeFormat editor(link.Center(), *book, zidezo::kSpeedAlgorithm, hooks);
  editor.show();
  int row = -1;
  for (int i = 0; i < editor.List()->count(); ++i) {
    if (editor.List()->itemText(i) == "大家的") row = i;
  }
  ASSERT_GE(row, 0);
  editor.List()->setCurrentIndex(row);
  QPushButton* remove = editor.Button("删除");
  ASSERT_TRUE(remove->isEnabled());
  QTest::mouseClick(remove, Qt::LeftButton, {}, remove->rect().center());
  EXPECT_EQ(store.LoadAlgorithmContent(shared), "");
  EXPECT_TRUE(told.empty() || told.back() != "删除失败。这个算法正在使用！");
  editor.reject();
}

}  // namespace
}  // namespace zidezo::app
