/*
 * Tests of the setup dialog and its word-book panel, run against a real data center that a freshly
 * logged-in ready learner opens inside a temporary folder, under a manual clock and with virtual
 * sound outputs. Most tests dump every Config row before and after working the dialog, and compare
 * the dumps to see exactly which (user, key) rows were written. Window-level tests first open the
 * main window with StartWindow. They then press the tool bar button, and a zero-delay timer runs a
 * script against the modal dialog while its event loop is running. The parameterised ChangeBoxes
 * suite and UserBooksPanelTest build on the same fixture; the panel tests answer every question
 * the panel asks from fields the test sets.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QTreeWidget>
#include <QRegularExpression>
#include <fstream>
#include <QSpinBox>
#include <QTabWidget>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <map>

#include "ReadyLearner.h"
#include "ScriptedDialogs.h"
#include "WorldWindow.h"
#include "TestSupport.h"
#include "data/AdoChannel.h"
#include "dialogs/SetupDialog.h"
#include "dialogs/UserBooksPanel.h"
#include "learners/DataCenter.h"
#include "learners/User.h"
#include "learners/UserBook.h"
#include "learners/UserConfig.h"
#include "reciting/modes/LookupModes.h"
#include "media/AudioOutput.h"
#include "media/WaveFile.h"
#include "shell/DataCenterLink.h"
#include "shell/MainWindow.h"
#include "views/ReciteWorld.h"

namespace zidezo::app {
namespace {

using namespace UserKey;

// The ready learner of a new installation, logged in, with every Config row at hand.
class SetupDialogTest : public ::testing::Test {
 protected:
  // A failed ASSERT here ends the test before its body runs, so every test body can use user
  // without checking it again.
  void SetUp() override {
    ASSERT_TRUE(testing::LoginReadyLearner(link));
    user = link.Center().CurrentUser();
    ASSERT_NE(user, nullptr);
  }

  using Rows = std::map<std::pair<int, int>, std::string>;
  // Covers every user's rows, not just the learner's, so writes to the template user also show up.
  // The key is (USER_ID, SEQUENCE) and the value is "NUMBEREX|CHOICE"; for example, user 1 with
  // key 5, number 12 and an empty choice becomes {1,5} → "12|". A null result gives an empty map.
  Rows ConfigRows() {
    Rows rows;
    auto result = link.Center().Channel().Query("select USER_ID, SEQUENCE, NUMBEREX, CHOICE from Config");
    for (; result && !result->Eof(); result->Next()) {
      rows[{result->AsInt("USER_ID"), result->AsInt("SEQUENCE")}] =
          std::to_string(result->AsInt("NUMBEREX")) + "|" + result->AsText("CHOICE");
    }
    return rows;
  }
  // The rows that differ between two dumps, as (user, key).
  static std::vector<std::pair<int, int>> Changed(const Rows& before, const Rows& after) {
    // Rows that are new or changed come first, then rows that are gone. Both come in std::map
    // order, which sorts by user and then by key number, so the expected vectors in the tests must
    // list keys in that order.
    std::vector<std::pair<int, int>> changed;
    for (const auto& [where, value] : after) {
      const auto old = before.find(where);
      if (old == before.end() || old->second != value) changed.push_back(where);
    }
    for (const auto& [where, value] : before) {
      if (after.count(where) == 0) changed.push_back(where);
    }
    return changed;
  }
  // The ASSERT only returns from this helper; the calling test keeps running after a failed write,
  // and gtest records the failure.
  void StoreKey(int key, int value) {
    ASSERT_TRUE(user->Config().SetKey(key, value));
  }
  template <class T>
  T* Control(TfrmSetup& dialog, int key) {
    // qobject_cast yields null both when the dialog has no control for the key and when the
    // control is another widget type. EXPECT is used because ASSERT cannot return a value.
    auto* widget = qobject_cast<T*>(dialog.Control(key));
    EXPECT_NE(widget, nullptr) << key;
    return widget;
  }

  // The main window with the learner's reciting world, sound on virtual outputs (the music's is
  // the last one made).
  TReciteWorld* StartWindow() {
    // The world's sound goes through sound.Factory(), so every audio output the world makes is
    // recorded in sound.made. The window is kept in the fixture so that it stays alive after this
    // call.
    window = testing::OpenWorldWindow(link, window_dialogs, ReciteWorldFactory(link.Center(), sound.Factory()));
    auto* world = dynamic_cast<TReciteWorld*>(window->World());
    EXPECT_NE(world, nullptr);
    return world;
  }
  // Runs the setup dialog from the tool bar; the script works it and closes it.
  void RunSetupFromToolBar(const std::function<void(TfrmSetup& dialog)>& script) {
    bool opened = false;
    // The zero-delay timer fires only once an event loop runs, and that loop is the dialog's modal
    // loop started by the click below. The script therefore finds the dialog as the active modal
    // widget, and it must close the dialog so the click can return.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<TfrmSetup*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      opened = true;
      script(*dialog);
    });
    // Emitting clicked calls the connected slot straight away; it returns only after the script
    // has closed the dialog. If no modal dialog opened, opened is still false here.
    emit window->Button("btnSetup")->clicked();
    EXPECT_TRUE(opened);
  }

  // Members are built in declaration order, so the clock and the folder exist before link opens
  // its data paths. Because window is declared last, it is destroyed first, before the sound
  // outputs and the link it uses.
  testing::ManualClockScope clock{45000.5};
  testing::TemporaryFolder folder;
  TDataCenterLink link{DataPaths{folder.Path()}};
  TUser* user = nullptr;
  testing::ScriptedDialogs window_dialogs;
  testing::TVirtualOutputs sound;
  std::unique_ptr<TfrmZavoDuzade> window;
};

// Even the defaults button only changes the controls, so rejecting the dialog leaves both the
// stored rows and the in-memory value at the ready learner's 12.
TEST_F(SetupDialogTest, CancelChangesNothing) {
  const Rows before = ConfigRows();
  TfrmSetup dialog(link.Center(), *user);
  dialog.show();
  Control<QSpinBox>(dialog, kReadingFontSize)->setValue(15);
  Control<QCheckBox>(dialog, kShowReciteState)->toggle();
  Control<QComboBox>(dialog, kPronunciation)->setCurrentIndex(2);
  dialog.DefaultsButton()->click();
  dialog.reject();
  EXPECT_EQ(Changed(before, ConfigRows()), (std::vector<std::pair<int, int>>{}));
  EXPECT_EQ(user->Config().Key(kReadingFontSize), 12);
}

// Three controls change, so exactly three of the learner's rows change. The change mask gains the
// reading and recite-state bits, while the voice bit stays clear.
TEST_F(SetupDialogTest, OkStoresExactlyTheChangedKeysAndReportsThem) {
  const Rows before = ConfigRows();
  const int shown_state = user->Config().Key(kShowReciteState);
  TfrmSetup dialog(link.Center(), *user);
  dialog.show();
  Control<QSpinBox>(dialog, kReadingFontSize)->setValue(14);
  Control<QCheckBox>(dialog, kShowReciteState)->toggle();
  Control<QCheckBox>(dialog, kExaminationMode)->toggle();
  dialog.OkButton()->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  const int me = user->Number();
  EXPECT_EQ(Changed(before, ConfigRows()),
            (std::vector<std::pair<int, int>>{{me, kShowReciteState}, {me, kReadingFontSize}, {me, kExaminationMode}}));
  // toggle flips the box, so a stored 1 becomes 0 and anything else becomes 1.
  EXPECT_EQ(user->Config().Key(kShowReciteState), shown_state == 1 ? 0 : 1);
  EXPECT_EQ(dialog.ChangeMask() & (ChangeBit::kReading | ChangeBit::kReciteState | ChangeBit::kVoice),
            ChangeBit::kReading | ChangeBit::kReciteState);
}

// The stored values 9 and -1 match no combo entry, so each combo shows entry 0 and OK stores 0.
// The spin box shows 200 clamped to 100, but its row keeps 200 because the control was never
// edited.
TEST_F(SetupDialogTest, ValuesOutsideTheControlsShowTheirFirstEntryAndNumbersStayUntilChanged) {
  StoreKey(kLookUpWindowTime, 9);
  StoreKey(kReadingFont, -1);
  StoreKey(kSubtitleHeight, 200);
  TfrmSetup dialog(link.Center(), *user);
  dialog.show();
  EXPECT_EQ(Control<QComboBox>(dialog, kLookUpWindowTime)->currentIndex(), 0);
  EXPECT_EQ(Control<QComboBox>(dialog, kReadingFont)->currentIndex(), 0);
  EXPECT_EQ(Control<QSpinBox>(dialog, kSubtitleHeight)->value(), 100);
  dialog.accept();
  // A fresh TUserConfig loaded from the channel shows what reached the database, not what the
  // learner's in-memory copy holds.
  TUserConfig stored(link.Center().Channel());
  ASSERT_TRUE(stored.Load(user->Number()));
  EXPECT_EQ(stored.Key(kLookUpWindowTime), 0);
  EXPECT_EQ(stored.Key(kReadingFont), 0);
  EXPECT_EQ(stored.Key(kSubtitleHeight), 200) << "an untouched number is not rewritten";
}

// The study counter of 77 must not be copied to the template. Only the subtitle font size, the one
// value changed, may show up as a changed row of kConfigTemplateUser.
TEST_F(SetupDialogTest, SavingAsDefaultChangesOnlyTheTemplatesShownRows) {
  StoreKey(kFirstStudyTime, 77);  // the learner's study counter is not a default
  const Rows before = ConfigRows();
  TfrmSetup dialog(link.Center(), *user);
  dialog.show();
  Control<QSpinBox>(dialog, kSubtitleFontSize)->setValue(13);
  dialog.SaveDefaultsButton()->click();
  EXPECT_EQ(Changed(before, ConfigRows()), (std::vector<std::pair<int, int>>{{kConfigTemplateUser, kSubtitleFontSize}}));
  dialog.reject();
}

TEST_F(SetupDialogTest, FocusModeShowsTheGroupsPageAndCannotStore) {
  const Rows before = ConfigRows();
  TfrmSetup dialog(link.Center(), *user);
  // Setting the focus group before show makes the dialog open on the page that holds group 9.
  dialog.SetFocusGroup(9);
  dialog.show();
  EXPECT_EQ(dialog.Pages()->tabText(dialog.Pages()->currentIndex()), "其  它");
  EXPECT_FALSE(dialog.OkButton()->isVisible());
  EXPECT_FALSE(dialog.DefaultsButton()->isVisible());
  EXPECT_FALSE(dialog.SaveDefaultsButton()->isVisible());
  ASSERT_NE(dialog.Group(9), nullptr);
  // The group's code, 9, is not part of its caption.
  EXPECT_EQ(dialog.Group(9)->title(), "所有分类选择范围") << "the number is the group's code, not its caption";
  Control<QSpinBox>(dialog, kReadingFontSize)->setValue(16);
  // In focus mode accept keeps the dialog open and stores nothing; only reject closes it.
  dialog.accept();
  EXPECT_TRUE(dialog.isVisible());
  dialog.reject();
  EXPECT_EQ(Changed(before, ConfigRows()), (std::vector<std::pair<int, int>>{}));
  // Without a focus group every page has a tab and the first, "基  本", shows.
  TfrmSetup full(link.Center(), *user);
  // A second dialog built without a focus group opens in full mode.
  full.show();
  EXPECT_EQ(full.Pages()->tabText(full.Pages()->currentIndex()), "基  本");
  EXPECT_EQ(full.Group(4)->title(), "声音");
  for (int i = 0; i < full.Pages()->count(); ++i) EXPECT_TRUE(full.Pages()->isTabVisible(i)) << i;
  full.reject();
}

// Clicks at the centre of the tab with the matching text, as a user would. The ASSERT fails if no
// tab has that text or if the click did not switch pages.
void ClickTab(QTabWidget* pages, const QString& title) {
  QTabBar* bar = pages->tabBar();
  for (int i = 0; i < bar->count(); ++i) {
    if (bar->tabText(i) == title) QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
  }
  ASSERT_EQ(pages->tabText(pages->currentIndex()), title);
}
// x = 6 lands near the left edge, where the check indicator is, at half the box's height.
void ClickBox(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }

// Restored from the task bar, the dialog read every control again and the edits were lost.
TEST_F(SetupDialogTest, ShownAgainAfterMinimisingKeepsTheEdits) {
  TfrmSetup dialog(link.Center(), *user);
  dialog.show();
  // The state the box should have after one click.
  const bool ticked = !Control<QCheckBox>(dialog, kShowReciteState)->isChecked();
  ClickBox(Control<QCheckBox>(dialog, kShowReciteState));
  ASSERT_EQ(Control<QCheckBox>(dialog, kShowReciteState)->isChecked(), ticked);
  ClickTab(dialog.Pages(), "其  它");
  auto* size = Control<QSpinBox>(dialog, kReadingFontSize);
  size->setFocus();
  // Ctrl+A selects the spin box's text, so typing "15" replaces the value instead of adding to it.
  QTest::keyClick(size, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(size, "15");
  dialog.hide();  // what minimising and restoring do to the window
  // Showing the dialog again must not reload its controls from the stored config; the typed size,
  // the ticked box and the current page all stay.
  dialog.show();
  EXPECT_EQ(size->value(), 15);
  EXPECT_EQ(Control<QCheckBox>(dialog, kShowReciteState)->isChecked(), ticked);
  EXPECT_EQ(dialog.Pages()->tabText(dialog.Pages()->currentIndex()), "其  它");
  // A real mouse click on OK stores the value typed before the hide.
  QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  EXPECT_EQ(user->Config().Key(kReadingFontSize), 15);
}

// "取消" after ticking "使用桌布" and choosing "桌布颜色" left the backdrop on the screen while the
// stored setting was off again.
TEST_F(SetupDialogTest, CancelPutsTheBackdropBackAsStored) {
  // The key is written and then the config is reloaded, so the in-memory config agrees with the
  // stored 0 before the window reads it.
  StoreKey(kShowBackdrop, 0);
  user->Config().Load(user->Number());
  ASSERT_NE(StartWindow(), nullptr);
  ASSERT_FALSE(window->Desktop()->isVisible());
  // The colour is captured before the dialog opens, so it can be compared after cancelling.
  const QColor stored_colour = window->Desktop()->palette().color(QPalette::Window);
  RunSetupFromToolBar([&](TfrmSetup& dialog) {
    ClickTab(dialog.Pages(), "高  级");
    // Ticking the box shows the backdrop in the main window at once, before any OK.
    ClickBox(Control<QCheckBox>(dialog, kShowBackdrop));
    EXPECT_TRUE(window->Desktop()->isVisible()) << "使用桌布 shows at once";
    QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
  });
  // After cancelling, the backdrop's visibility, the stored key and the colour all match what they
  // were before the dialog opened.
  EXPECT_FALSE(window->Desktop()->isVisible());
  EXPECT_EQ(user->Config().Key(kShowBackdrop), 0);
  EXPECT_EQ(window->Desktop()->palette().color(QPalette::Window), stored_colour);
}

// A focus group that had flashed stayed painted when the same dialog next opened in full.
TEST_F(SetupDialogTest, AFlashedGroupHasItsOwnBackgroundAgainInTheNextFullDialog) {
  TfrmSetup dialog(link.Center(), *user);
  // The group's own colour is taken before focus mode starts any flashing.
  const QColor own = dialog.Group(4)->palette().color(QPalette::Window);
  dialog.SetFocusGroup(4);
  dialog.show();
  // qWaitFor keeps processing events for up to 3000 ms, so timer-driven flashing can repaint the
  // group.
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.Group(4)->palette().color(QPalette::Window) != own; }, 3000))
      << "the group flashes";
  QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
  // A focus group of 0 means the full dialog, as the last check of the show-all test also expects.
  dialog.SetFocusGroup(0);
  dialog.show();
  EXPECT_EQ(dialog.Group(4)->palette().color(QPalette::Window), own);
  dialog.reject();
}

// The injected question records its text and returns answer. With false, nothing is cleared; with
// true, both the learner's in-memory key and the stored row drop to 0.
TEST_F(SetupDialogTest, ClearingStudyTimeAsksAndClearsTheTableAndTheLearner) {
  StoreKey(kFirstStudyTime, 500);
  TfrmSetup dialog(link.Center(), *user);
  QString asked;
  bool answer = false;
  dialog.SetQuestion([&](const QString& text) {
    asked = text;
    return answer;
  });
  dialog.show();
  dialog.ClearStudyTimeButton()->click();
  EXPECT_EQ(asked, "是否清空所有的学习时间？");
  EXPECT_EQ(user->Config().Key(kFirstStudyTime), 500);
  answer = true;
  dialog.ClearStudyTimeButton()->click();
  EXPECT_EQ(user->Config().Key(kFirstStudyTime), 0);
  TUserConfig stored(link.Center().Channel());
  ASSERT_TRUE(stored.Load(user->Number()));
  EXPECT_EQ(stored.Key(kFirstStudyTime), 0);
  dialog.reject();
}

// The world keeps the dialog after it closes, so its change mask can still be read. A plain OK
// pushes no mode, so the mode count stays 1.
TEST_F(SetupDialogTest, TheToolBarButtonOpensTheDialogAndResetsWhatChanged) {
  TReciteWorld* world = StartWindow();
  ASSERT_NE(world, nullptr);
  RunSetupFromToolBar([](TfrmSetup& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "设置");
    qobject_cast<QSpinBox*>(dialog.Control(kReadingFontSize))->setValue(16);
    dialog.OkButton()->click();
  });
  ASSERT_NE(world->SetupDialog(), nullptr);
  EXPECT_NE(world->SetupDialog()->ChangeMask() & ChangeBit::kReading, 0);
  EXPECT_EQ(user->Config().Key(kReadingFontSize), 16);
  EXPECT_EQ(world->Engine().ModeCount(), 1);
}

// "显示所有关联" and "显示所有分类" push their mode over the book after "确定", each replacing
// one of its kind on top; the manual's link "$ReciteUser$:N" opens the dialog in focus mode.
TEST_F(SetupDialogTest, TheShowAllBoxesPushTheirModesAndTheManualsLinkOpensTheDialogInFocusMode) {
  TReciteWorld* world = StartWindow();
  ASSERT_NE(world, nullptr);
  // Makes a script that ticks every check box whose caption matches exactly and then presses OK.
  const auto tick = [](const char* caption) {
    return [caption](TfrmSetup& dialog) {
      for (QCheckBox* box : dialog.findChildren<QCheckBox*>()) {
        if (box->text() == QString::fromUtf8(caption)) box->setChecked(true);
      }
      dialog.OkButton()->click();
    };
  };
  RunSetupFromToolBar(tick("显示所有关联"));
  // The book's own mode plus the relation mode on top makes 2.
  EXPECT_EQ(world->Engine().ModeCount(), 2);
  EXPECT_NE(dynamic_cast<TAllRelationStrategy*>(world->Engine().TopMode()), nullptr);
  // A second relation mode takes the place of the one already on top instead of being stacked
  // above it.
  RunSetupFromToolBar(tick("显示所有关联"));
  EXPECT_EQ(world->Engine().ModeCount(), 2) << "the one on top gives way";
  RunSetupFromToolBar(tick("显示所有分类"));
  EXPECT_NE(dynamic_cast<TAllCategoryStrategy*>(world->Engine().TopMode()), nullptr);
  // OK with no boxes ticked leaves the category mode on top.
  RunSetupFromToolBar([](TfrmSetup& dialog) { dialog.OkButton()->click(); });
  EXPECT_NE(dynamic_cast<TAllCategoryStrategy*>(world->Engine().TopMode()), nullptr) << "unticked boxes push nothing";

  // Stays -1 if the dialog never opens, so the check below fails.
  int focus = -1;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<TfrmSetup*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    focus = dialog->FocusGroup();
    dialog->reject();
  });
  // OpenUserSetup runs the dialog modally; the timer reads the dialog's focus group and then
  // rejects it.
  EXPECT_TRUE(world->Engine().Host().OpenUserSetup(3)) << "what the manual's link \"$ReciteUser$:3\" asks for";
  EXPECT_EQ(focus, 3);
  EXPECT_EQ(world->SetupDialog()->FocusGroup(), 0) << "the next opening is the whole dialog again";
}

// Which of the three "更改…" boxes is ticked when the dialog closes with "确定".
struct TChangeBoxCase {
  const char* name;
  // The index of the chkChange box to tick, or -1 to tick none.
  int box;  // 0 desktop picture, 1 book picture, 2 music; -1 none
};

// Combines the fixture with the parameter, so each case gets its own logged-in learner and
// temporary folder.
class ChangeBoxes : public SetupDialogTest, public ::testing::WithParamInterface<TChangeBoxCase> {};

// The learner shows his chosen desktop picture d1.jpg, book picture b1.jpg and music m1.wav; in
// the dialog he chooses d2.jpg and b2.jpg and ticks one box: only what that box names starts
// afresh (the music from its start), the rest stays as it was shown.
TEST_P(ChangeBoxes, ReapplyOnlyThePictureOrMusicTheyName) {
  const int box = GetParam().box;
  // Creates two small green JPG pictures in both the desktop folder and the book folder, so that
  // both the first and the second choice exist on disk.
  for (const auto& [folder_of, names] : {std::pair{user->DesktopFolder(), std::pair{"d1.jpg", "d2.jpg"}},
                                         std::pair{user->BookFolder(), std::pair{"b1.jpg", "b2.jpg"}}}) {
    std::filesystem::create_directories(folder_of);
    for (const char* name : {names.first, names.second}) {
      QImage picture(4, 4, QImage::Format_RGB32);
      picture.fill(Qt::green);
      ASSERT_TRUE(picture.save(QString::fromStdString((folder_of / name).string()), "JPG"));
    }
  }
  std::filesystem::create_directories(user->MusicFolder());
  // A silent PCM wave file, enough for the music to start.
  testing::WriteFile(user->MusicFolder() / "m1.wav", ToText(WaveBytes(TWaveFormat::Pcm(1, 8000, 16), Bytes(16000, 0))));
  // The first choices are stored as the learner's pictures and music before the window opens.
  user->SetPictures("d1.jpg", "b1.jpg", "m1.wav");
  ASSERT_TRUE(user->SavePictures());
  // With all four keys at 1, the window shows the backdrop and the book picture and plays the
  // music.
  for (int key : {kShowBackdrop, kBackdropPicture, kBookPicture, kBackgroundMusic}) StoreKey(key, 1);

  TReciteWorld* world = StartWindow();
  ASSERT_NE(world, nullptr);
  const auto shown = [](const std::filesystem::path& folder_of, const char* name) {
    return QString::fromStdString((folder_of / name).string());
  };
  ASSERT_EQ(window->Desktop()->PictureFile(), shown(user->DesktopFolder(), "d1.jpg"));
  ASSERT_EQ(window->BookPictureFile(), shown(user->BookFolder(), "b1.jpg"));
  // One tick starts the music; its output is the last one made, and it has started once.
  world->Sound().MusicTick();
  TVirtualAudioOutput& music = *sound.made.back();
  ASSERT_EQ(music.starts, 1);

  // Sets both file fields and then sets each of the three boxes, ticking only the one whose index
  // equals box. With box = -1, all stay clear.
  RunSetupFromToolBar([box](TfrmSetup& dialog) {
    dialog.FileField(0)->setText("d2.jpg");
    dialog.FileField(1)->setText("b2.jpg");
    for (int index = 0; index < 3; ++index) {
      auto* change = dialog.findChild<QCheckBox*>(QStringLiteral("chkChange%1").arg(index));
      ASSERT_NE(change, nullptr) << index;
      EXPECT_FALSE(change->isChecked()) << "each opening starts with the boxes clear";
      change->setChecked(index == box);
    }
    dialog.OkButton()->click();
  });
  // A tick after OK lets a restart that the music box asked for take place.
  world->Sound().MusicTick();

  EXPECT_EQ(user->DeskTopPicture(), "d2.jpg") << "the choice is stored whatever the boxes say";
  EXPECT_EQ(window->Desktop()->PictureFile(), shown(user->DesktopFolder(), box == 0 ? "d2.jpg" : "d1.jpg"));
  EXPECT_EQ(window->BookPictureFile(), shown(user->BookFolder(), box == 1 ? "b2.jpg" : "b1.jpg"));
  // For box 2 the count becomes 2; in every other case it stays 1.
  EXPECT_EQ(music.starts, box == 2 ? 2 : 1) << "only the music box starts the music again";
}

// Each case's test name comes from its name field, for example ChangeBoxes/NoBox.
INSTANTIATE_TEST_SUITE_P(SetupDialogTest, ChangeBoxes,
                         ::testing::Values(TChangeBoxCase{"NoBox", -1}, TChangeBoxCase{"DesktopPicture", 0},
                                           TChangeBoxCase{"BookPicture", 1}, TChangeBoxCase{"Music", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zidezo::app

namespace zidezo::app {
namespace {

// The word-book panel of the ready learner's setup dialog, answering its questions from a script.
class UserBooksPanelTest : public SetupDialogTest {
 protected:
  // The base SetUp runs first, so the learner exists before the dialog is built. The dialog is
  // shown before its panel is taken, and the prompts are installed before any test calls the
  // panel.
  void SetUp() override {
    SetupDialogTest::SetUp();
    dialog = std::make_unique<TfrmSetup>(link.Center(), *user);
    dialog->show();
    panel = dialog->WordBooks();
    TBookPrompts prompts;
    // Every question is recorded, and the answer is whatever agree holds at that moment.
    prompts.ask = [this](const QString& text) {
      asked.push_back(text);
      return agree;
    };
    // Returns typed whatever the caption and text are; an empty optional acts as a cancelled
    // input.
    prompts.input = [this](const QString&, const QString&, const QString&, int) -> std::optional<QString> { return typed; };
    // Picks row 1 and moves it up, so the second selected book comes first. The name is given with
    // blanks on both sides; the merge test expects the stored name without them.
    prompts.merge = [this](TfrmMergeBook& merge) {
      merge.List()->setCurrentRow(1);
      merge.Move(-1);  // the second book first
      merge.NameEdit()->setText(QStringLiteral(" 合订本 "));
      return true;
    };
    prompts.message = [this](const QString& text) { messages.push_back(text); };
    panel->SetPrompts(prompts);
  }
  // Only Category 1 books count, taken in SEQUENCE order, which is the order the panel stores.
  std::vector<int> StoredOrder() {
    std::vector<int> books;
    auto rows = link.Center().Channel().Query("select BOOK_ID from USERBOOKS where USER_ID = ? and Category = 1 order by SEQUENCE",
                                              {Int(user->Number())});
    for (; rows && !rows->Eof(); rows->Next()) books.push_back(rows->AsInt("BOOK_ID"));
    return books;
  }
  void SelectRows(std::initializer_list<int> rows) {
    // Clears the selection first, so only the given rows end up selected.
    panel->Books()->clearSelection();
    for (int row : rows) panel->Books()->item(row)->setSelected(true);
  }
  QTreeWidgetItem* FirstLibraryBook() {
    QTreeWidgetItem* group = panel->Library()->topLevelItem(0);
    // The first book in the library's first group, or null when the library has no groups.
    return group ? group->child(0) : nullptr;
  }
  int Count(const std::string& sql, const SqlParams& params) {
    // -1 when the query yields no value, so a failed query never equals a real count.
    return static_cast<int>(link.Center().Channel().QueryInteger(sql, params).value_or(-1));
  }

  std::unique_ptr<TfrmSetup> dialog;
  TfmeUserBooks* panel = nullptr;
  bool agree = true;
  std::optional<QString> typed;
  std::vector<QString> asked, messages;
};

TEST_F(UserBooksPanelTest, TakingALibraryBookAddsItWithItsWordsAndTheListShowsItLast) {
  QTreeWidgetItem* library_book = FirstLibraryBook();
  ASSERT_NE(library_book, nullptr);
  panel->Library()->setCurrentItem(library_book);
  // Once a library book is current, the count label shows a non-zero digit.
  EXPECT_TRUE(panel->CountLabel()->text().contains(QRegularExpression("[1-9]")));
  const int before = panel->Books()->count();
  panel->AddSelectedLibraryBook();
  ASSERT_EQ(panel->Books()->count(), before + 1);
  EXPECT_EQ(panel->Books()->item(before)->text(), library_book->text(0));
  const TUserBook* added = user->WordBooks().back().get();
  EXPECT_EQ(added->Name(), library_book->text(0).toStdString());
  // Adding the library book also copies its word records for this learner.
  EXPECT_GT(Count("select count(*) from Zidezo where User_ID = ? and BOOK_ID = ?", {Int(user->Number()), Int(added->Number())}), 0);
  EXPECT_EQ(StoredOrder().back(), added->Number());
}

TEST_F(UserBooksPanelTest, ControlsFollowTheSelection) {
  typed = QStringLiteral("笔记本");
  // Adding a note book makes sure there are at least two books to select.
  panel->AddNoteBook();
  ASSERT_GE(panel->Books()->count(), 2);
  SelectRows({0, 1});
  panel->RefreshControls();
  EXPECT_TRUE(panel->Button("btnMerge")->isEnabled());
  EXPECT_FALSE(panel->Button("btnRename")->isEnabled());
  // Up and down are hidden while more than one row is selected.
  EXPECT_FALSE(panel->UpButton()->isVisibleTo(panel));
  EXPECT_FALSE(panel->DownButton()->isVisibleTo(panel));
  SelectRows({0});
  panel->RefreshControls();
  EXPECT_TRUE(panel->Button("btnRename")->isEnabled());
  EXPECT_FALSE(panel->UpButton()->isVisibleTo(panel)) << "the first book does not go up";
  EXPECT_TRUE(panel->DownButton()->isVisibleTo(panel));
  // A book open in a reciting mode is neither removed nor cleared.
  user->WordBooks().front()->Opened();
  // While the first book is marked as open in a mode, it cannot be removed. It is closed again
  // right after this check.
  panel->RefreshControls();
  EXPECT_FALSE(panel->Button("btnRemove")->isEnabled());
  user->WordBooks().front()->Closed();
}

TEST_F(UserBooksPanelTest, RenamingKeepsTheNameAsTypedAndABlankNameChangesNothing) {
  SelectRows({0});
  TUserBook* book = user->WordBooks().front().get();
  const std::string before = book->Name();
  // An input of only blanks changes nothing, but leading blanks in a real name are kept exactly as
  // typed.
  typed = QStringLiteral("   ");
  panel->RenameSelected();
  EXPECT_EQ(book->Name(), before);
  typed = QStringLiteral("  新名字");
  panel->RenameSelected();
  EXPECT_EQ(book->Name(), "  新名字");
  EXPECT_EQ(panel->Books()->item(0)->text(), QStringLiteral("  新名字"));
  EXPECT_EQ(Count("select count(*) from USERBOOKS where USER_ID = ? and BOOK_NAME = ?", {Int(user->Number()), Text("  新名字")}), 1);
}

TEST_F(UserBooksPanelTest, ArrowsStoreTheOrderAtOnce) {
  typed = QStringLiteral("第二本");
  panel->AddNoteBook();
  const std::vector<int> before = StoredOrder();
  ASSERT_GE(before.size(), 2u);
  SelectRows({static_cast<int>(before.size()) - 1});
  // Moves the last book up one place. The stored order changes at once, which equals the old order
  // with its last two entries swapped.
  panel->MoveSelected(-1);
  std::vector<int> expected = before;
  std::swap(expected[expected.size() - 1], expected[expected.size() - 2]);
  EXPECT_EQ(StoredOrder(), expected);
  EXPECT_EQ(panel->Books()->item(static_cast<int>(before.size()) - 2)->text(), QStringLiteral("第二本"));
}

TEST_F(UserBooksPanelTest, RemovingAsksFirstAndRemovesOnlyOnOk) {
  typed = QStringLiteral("要去除的");
  panel->AddNoteBook();
  const int row = panel->Books()->count() - 1;
  const int number = user->WordBooks().back()->Number();
  SelectRows({row});
  panel->RefreshControls();
  // With agree false the question is refused and the book's row stays in the table.
  agree = false;
  panel->RemoveSelected();
  EXPECT_EQ(Count("select count(*) from USERBOOKS where USER_ID = ? and BOOK_ID = ?", {Int(user->Number()), Int(number)}), 1);
  agree = true;
  panel->RemoveSelected();
  EXPECT_EQ(asked.back(), QStringLiteral("您确定要去除选定的书本？"));
  EXPECT_EQ(Count("select count(*) from USERBOOKS where USER_ID = ? and BOOK_ID = ?", {Int(user->Number()), Int(number)}), 0);
  // The removed book was the last row, so the count drops back to that row's index.
  EXPECT_EQ(panel->Books()->count(), row);
}

TEST_F(UserBooksPanelTest, MergingInTheDialogsOrderMakesOneNewBook) {
  // A library book, which brings word records, and an empty note book are merged. The new book
  // must hold as many records as the library book alone.
  panel->Library()->setCurrentItem(FirstLibraryBook());
  panel->AddSelectedLibraryBook();
  typed = QStringLiteral("空本");
  panel->AddNoteBook();
  const int count = panel->Books()->count();
  SelectRows({count - 2, count - 1});
  panel->MergeSelected();
  // messages.front() is only read when messages is not empty, because the stream is evaluated only
  // when the assertion fails.
  ASSERT_TRUE(messages.empty()) << messages.front().toStdString();
  EXPECT_EQ(asked.back(), QStringLiteral("这可能需要几分钟时间,是否继续？"));
  ASSERT_EQ(panel->Books()->count(), count + 1);
  const TUserBook* merged = user->WordBooks().back().get();
  EXPECT_EQ(merged->Name(), "合订本");
  const int library_records =
      Count("select count(*) from Zidezo where User_ID = ? and BOOK_ID = ?", {Int(user->Number()), Int(user->WordBooks()[count - 2]->Number())});
  EXPECT_EQ(Count("select count(*) from Zidezo where User_ID = ? and BOOK_ID = ?", {Int(user->Number()), Int(merged->Number())}),
            library_records);
}

// The entry mmiBook0 stands for the first sentence book. Triggering it sets the selected word
// book's relation in memory and in USERBOOKS; a menu built again shows the entry ticked.
TEST_F(UserBooksPanelTest, TheRelationMenuTicksTheRelationBookAndSetsIt) {
  ASSERT_FALSE(user->SentenceBooks().empty());
  SelectRows({0});
  const int sentence_book = user->SentenceBooks().front()->Number();
  QMenu* menu = panel->PopupMenu();
  QAction* entry = menu->findChild<QAction*>("mmiBook0");
  ASSERT_NE(entry, nullptr);
  entry->trigger();
  EXPECT_EQ(user->WordBooks().front()->RelationBook(), sentence_book);
  EXPECT_EQ(Count("select RelationBook_ID from USERBOOKS where USER_ID = ? and BOOK_ID = ?",
                  {Int(user->Number()), Int(user->WordBooks().front()->Number())}),
            sentence_book);
  EXPECT_TRUE(panel->PopupMenu()->findChild<QAction*>("mmiBook0")->isChecked());
}

// The "..." filters named *.bmp *.jpg *.BMP *.JPG *.Jpg: "a.Bmp" was accepted but never listed.
TEST(SetupFileFilter, ListsTheirKindInAnyLetterCase) {
  // Each row gives the kind of filter, a file name and whether that filter should list the file.
  const struct {
    bool picture;
    const char* file;
    bool listed;
  } rows[] = {{true, "a.bmp", true}, {true, "a.Bmp", true}, {true, "b.jPG", true}, {true, "c.png", false},
              {true, "d.bmp.txt", false}, {false, "e.Mp3", true}, {false, "f.WAV", true}, {false, "g.ogg", false}};
  for (const auto& row : rows) {
    const QString filter = SetupFileFilter(row.picture);
    // The patterns are the blank-separated words between the first '(' and the next ')' of the
    // filter text.
    const QString patterns = filter.section('(', 1).section(')', 0, 0);
    bool listed = false;
    for (const QString& pattern : patterns.split(' ', Qt::SkipEmptyParts)) {
      // Matched as a file system with letter case would match it.
      const QRegularExpression expression(QRegularExpression::wildcardToRegularExpression(pattern));
      listed = listed || expression.match(QString::fromUtf8(row.file)).hasMatch();
    }
    EXPECT_EQ(listed, row.listed) << row.file << " in " << filter.toStdString();
  }
  EXPECT_TRUE(SetupFileFilter(true).startsWith("图片文件 ("));
  EXPECT_TRUE(SetupFileFilter(false).startsWith("音乐文件 ("));
}

// The PNG is refused, so the field keeps the stored picture. a.JPG already exists in the desktop
// folder, so the new file is copied as a1.JPG, and OK stores that name in the learner and in
// USERS.
TEST_F(SetupDialogTest, AChosenPictureIsCopiedUnderAFreeNameAndStoredOnOk) {
  TfrmSetup dialog(link.Center(), *user);
  dialog.show();
  const auto elsewhere = folder.Path() / "elsewhere";
  std::filesystem::create_directories(elsewhere);
  std::filesystem::create_directories(user->DesktopFolder());
  std::ofstream(elsewhere / "a.JPG") << "new";
  std::ofstream(user->DesktopFolder() / "a.JPG") << "old";
  std::ofstream(elsewhere / "a.png") << "png";
  QString chosen;
  // Replaces the file chooser with one that returns whatever path chosen holds.
  dialog.ChooseFile = [&](const QString&, const QString&, const QString&) { return chosen; };
  chosen = QString::fromStdString((elsewhere / "a.png").string());
  dialog.ChooseFileFor(0);
  EXPECT_EQ(dialog.FileField(0)->text(), QString::fromStdString(user->DeskTopPicture())) << "another kind of file is ignored";
  chosen = QString::fromStdString((elsewhere / "a.JPG").string());
  dialog.ChooseFileFor(0);
  EXPECT_EQ(dialog.FileField(0)->text(), "a1.JPG");
  EXPECT_TRUE(std::filesystem::exists(user->DesktopFolder() / "a1.JPG"));
  dialog.OkButton()->click();
  EXPECT_EQ(user->DeskTopPicture(), "a1.JPG");
  EXPECT_EQ(link.Center().Channel().QueryText("select DeskTopPicture from USERS where User_ID = ?", {Int(user->Number())}), "a1.JPG");
}

TEST_F(SetupDialogTest, SlidersShowTheirValueAndTheQuestionOrderIsStored) {
  TfrmSetup dialog(link.Center(), *user);
  dialog.show();
  // Moving the slider updates the label next to it to the value as text.
  Control<QSlider>(dialog, kSpeechRate)->setValue(-7);
  EXPECT_EQ(dialog.SliderValue(kSpeechRate)->text(), "-7");
  std::vector<std::string> order = user->QuestionOrder();
  ASSERT_GE(order.size(), 2u);
  std::swap(order[0], order[1]);
  // Replaces the order dialog with one that hands back the first two questions swapped and reports
  // OK; the button stores that order.
  dialog.RunQuestionOrder = [&](std::vector<std::string>& shown) {
    shown = order;
    return true;
  };
  dialog.AdjustOrderButton()->click();
  EXPECT_EQ(user->QuestionOrder(), order);
}

// A plain learner's dialog hides the users page, while an administrator's shows it. An
// administrator's row cannot be deleted. Deleting the other learner asks first, and UsersChanged
// fires once, only for the deletion that happens.
TEST_F(SetupDialogTest, UserMaintenanceIsForAdministratorsAndNeverDeletesOne) {
  TUserFields fields;
  fields.name = "管理员甲";
  fields.administrator = true;
  std::string error;
  TUser* admin = link.Center().CreateUser(fields, error);
  ASSERT_NE(admin, nullptr) << error;
  fields = TUserFields{};
  fields.name = "学生乙";
  TUser* other = link.Center().CreateUser(fields, error);
  ASSERT_NE(other, nullptr) << error;
  {
    // Kept inside its own block, so this dialog is destroyed before the administrator's dialog is
    // built.
    TfrmSetup dialog(link.Center(), *other);
    dialog.show();
    EXPECT_FALSE(dialog.Pages()->isTabVisible(static_cast<int>(TSetupPage::Users)));
  }
  TfrmSetup dialog(link.Center(), *admin);
  bool agree = true;
  dialog.SetQuestion([&](const QString&) { return agree; });
  int rebuilt = 0;
  dialog.UsersChanged = [&] { ++rebuilt; };
  dialog.show();
  EXPECT_TRUE(dialog.Pages()->isTabVisible(static_cast<int>(TSetupPage::Users)));
  auto row_of = [&](const char* name) {
    const auto found = dialog.UserList()->findItems(QString::fromUtf8(name), Qt::MatchExactly);
    // -1 when no row has exactly that name.
    return found.isEmpty() ? -1 : dialog.UserList()->row(found.front());
  };
  dialog.UserList()->setCurrentRow(row_of("管理员甲"));
  EXPECT_FALSE(dialog.UserButton("删除")->isEnabled());
  dialog.UserList()->setCurrentRow(row_of("学生乙"));
  EXPECT_TRUE(dialog.UserButton("删除")->isEnabled());
  agree = false;
  dialog.DeleteSelectedUser();
  EXPECT_NE(row_of("学生乙"), -1);
  agree = true;
  dialog.DeleteSelectedUser();
  EXPECT_EQ(row_of("学生乙"), -1);
  EXPECT_EQ(rebuilt, 1);
}

}  // namespace
}  // namespace zidezo::app
