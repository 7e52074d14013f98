/*
 * Drives the program's shell (entry, login, main window, tool bar, hot key, user switch, backdrop,
 * window shape and the user dialog) against in-memory implementations of its interfaces. FakeData
 * answers IProgramData with two learners and counts opens, logins and marks. ScriptedDialogs
 * records every message instead of showing it, and FakeWorld records the keys and redisplays a
 * window passes on. The fixture's Window builds the main window with tray and hot key off, logged
 * in as learner 0. The RunEntry tests turn the event loop off and, where a login is reached, play
 * it through a run_login callback.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QSignalSpy>

#include "TestSupport.h"
#include "controls/ForwardedKey.h"
#include "controls/InputText.h"
#include "reciting/VirtualKeys.h"
#include "shell/Entry.h"
#include "shell/LoginDialog.h"
#include "shell/MainWindow.h"
#include "shell/SingleInstance.h"
#include "shell/UserDialog.h"

namespace zidezo::app {
namespace {

// One recorded message: its caption and text, in the order the code under test asked for them.
struct Shown {
  QString caption, text;
};

// Keeps each Message call in shown instead of opening a box, so a test can check how many messages
// came and their words. The parent and message kind are dropped.
class ScriptedDialogs : public IDialogs {
 public:
  std::vector<Shown> shown;
  void Message(QWidget*, const QString& caption, const QString& text, TMessageKind) override {
    shown.push_back({caption, text});
  }
};

// Two learners; the login rule of the learners: trimmed, without regard to case.
class FakeData : public IProgramData {
 public:
  explicit FakeData(QString root) : root_(std::move(root)) {}
  // The names and passwords are parallel by index. Learner 0 has the empty password and learner 1
  // has "Secret".
  QStringList names{"学生", "Tom"};
  QStringList passwords{"", "Secret"};
  // -1 means nobody is logged in. It changes only through a successful Login or through the
  // fixture's Window setting it to 0.
  int current = -1;
  int major = 2, minor = 0;
  // These counters show how far a flow got. For example, opens staying 0 proves RunEntry stopped
  // before opening the data.
  int opens = 0, logins = 0, marks = 0;
  TLearnerDisplay display;

  // It always succeeds and counts the call.
  bool Open(std::string&) override { return ++opens > 0; }
  int MajorVersion() const override { return major; }
  int MinorVersion() const override { return minor; }
  QString PublisherName() const override { return "出版社"; }
  QString WebSite() const override { return {}; }
  QString DataRoot() const override { return root_; }
  QStringList LearnerNames() const override { return names; }
  // It is always learner 1, so the login dialog should preselect Tom.
  int LastActiveLearnerIndex() const override { return 1; }
  int CurrentLearnerIndex() const override { return current; }
  bool Login(int index, const QString& password) override {
    ++logins;
    // For example, "  sECRET " trims to "sECRET" and matches "Secret" without regard to case, so
    // learner 1 becomes current. A failed login leaves current as it was.
    if (password.trimmed().compare(passwords[index], Qt::CaseInsensitive) != 0) return false;
    current = index;
    return true;
  }
  void MarkCurrentActive() override { ++marks; }
  TLearnerDisplay CurrentDisplay() const override { return display; }
  TUser* CurrentUser() const override { return nullptr; }

 private:
  QString root_;
};

class FakeWorld : public IWorld {
 public:
  // These point at variables owned by the test, so the test can read what the window's world
  // received. The tests declare them before the window, which keeps them alive until the window is
  // gone.
  std::vector<std::pair<int, int>>* keys;
  int* redisplays;
  explicit FakeWorld(std::vector<std::pair<int, int>>* k, int* r) : keys(k), redisplays(r) {}
  const TUser* User() const override { return nullptr; }
  void Start() override {}
  void Redisplay() override { ++*redisplays; }
  void KeyDown(int key, int modifiers) override { keys->push_back({key, modifiers}); }
  QColor BackgroundColour() const override { return Qt::white; }
};

class ShellTest : public ::testing::Test {
 protected:
  // Each test gets its own temporary folder as the data root.
  ShellTest() : data(QString::fromStdString(folder.Path().string())) {}
  // An empty factory leaves the window without a world, so keys fall to the window's own handling.
  std::unique_ptr<TfrmZavoDuzade> Window(TWorldFactory factory = {}) {
    TfrmZavoDuzade::TOptions options;
    options.data_root = data.DataRoot();
    options.world_factory = std::move(factory);
    options.use_tray = false;
    options.use_hot_key = false;
    // Set before construction, so the window opens on learner 0, whom the user-menu test expects
    // ticked.
    data.current = 0;
    auto window = std::make_unique<TfrmZavoDuzade>(data, dialogs, options);
    window->move(50, 40);
    window->show();
    return window;
  }
  testing::TemporaryFolder folder;
  FakeData data;
  ScriptedDialogs dialogs;
};

TEST_F(ShellTest, AWrongDatabaseVersionIsRefusedWithItsMessageBeforeTheLogin) {
  // With the minor version changed, RunEntry must report kVersionMessage under the caption "提醒"
  // and return 1 before any login. login_shown stays false because run_login is never called.
  data.minor = 1;
  TEntryOptions options;
  options.run_loop = false;
  bool login_shown = false;
  options.run_login = [&](TfrmLogin&) { return login_shown = true; };
  EXPECT_EQ(RunEntry(*qApp, data, dialogs, options), 1);
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].caption, "提醒");
  EXPECT_EQ(dialogs.shown[0].text, kVersionMessage);
  EXPECT_FALSE(login_shown);
}

TEST_F(ShellTest, ASecondCopyOnTheSameDataRootLeavesSilentlyAndAsksTheFirstToShow) {
  // The first instance takes the data root and declares its window ready. Only then is a second
  // copy expected to leave without a word.
  TSingleInstance first(data.DataRoot());
  ASSERT_EQ(first.Acquire(), TSingleInstance::TResult::kFirst);
  first.SetWindowReady();
  QSignalSpy asked(&first, &TSingleInstance::showRequested);
  TEntryOptions options;
  options.run_loop = false;
  // The second copy returns 0 without opening the data or showing a message.
  EXPECT_EQ(RunEntry(*qApp, data, dialogs, options), 0);
  EXPECT_EQ(data.opens, 0);
  EXPECT_TRUE(dialogs.shown.empty());
  // The request to show may arrive asynchronously, so the spy waits up to two seconds if it has
  // not fired yet.
  EXPECT_TRUE(asked.count() == 1 || asked.wait(2000));
}

// A second copy used to vanish while the first still showed its login dialog.
TEST_F(ShellTest, ASecondCopySaysSoWhileTheFirstIsAtItsLogin) {
  // Without SetWindowReady the first copy counts as still at its login, so the second copy reports
  // kAlreadyRunningMessage instead of leaving silently.
  TSingleInstance first(data.DataRoot());
  ASSERT_EQ(first.Acquire(), TSingleInstance::TResult::kFirst);
  TEntryOptions options;
  options.run_loop = false;
  EXPECT_EQ(RunEntry(*qApp, data, dialogs, options), 0);
  EXPECT_EQ(data.opens, 0);
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, kAlreadyRunningMessage);
}

// A data root that is a file, or cannot be written, used to pass for another running copy: the
// program exited silently with code 0.
TEST_F(ShellTest, ADataRootThatIsAFileOrCannotBeWrittenIsReportedAndFails) {
  // The first case is a plain file used as the data root, expected to be reported as a file and
  // not a folder.
  const QString file = QString::fromStdString(folder.File("plain-file"));
  testing::WriteFile(folder.File("plain-file"), "x");
  std::vector<std::pair<QString, QString>> cases = {{file, "是文件，不是文件夹"}};
  const QString locked = QString::fromStdString(folder.File("locked"));
  QDir().mkpath(locked);
  // Owner read and execute only, so the folder exists but cannot be written.
  QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  if (geteuid() != 0) cases.push_back({locked, "不能写入"});  // root writes anywhere
  for (const auto& [root, message] : cases) {
    // Each case gets its own data and dialogs. It must return 1 without opening the data, with one
    // message naming both the root and the reason.
    FakeData at(root);
    ScriptedDialogs said;
    TEntryOptions options;
    options.run_loop = false;
    EXPECT_EQ(RunEntry(*qApp, at, said, options), 1) << root.toStdString();
    EXPECT_EQ(at.opens, 0);
    ASSERT_EQ(said.shown.size(), 1u) << root.toStdString();
    EXPECT_TRUE(said.shown[0].text.contains(message)) << said.shown[0].text.toStdString();
    EXPECT_TRUE(said.shown[0].text.contains(root)) << said.shown[0].text.toStdString();
  }
  // Write permission is given back so the temporary folder can be removed.
  QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(ShellTest, TheEntryShowsTheLoginWithTheLastActiveLearnerThenTheMainWindow) {
  TEntryOptions options;
  options.run_loop = false;
  options.use_tray = false;
  options.use_hot_key = false;
  int preselected = -1;
  // Plays the login: it records the preselected row, types Tom's password with spaces and other
  // case, and reports acceptance unless the dialog ended cancelled.
  options.run_login = [&](TfrmLogin& login) {
    login.show();
    preselected = login.UserBox()->currentIndex();
    login.PasswordEdit()->setText("  sECRET ");
    login.TryLogin();
    return !login.Cancelled();
  };
  std::unique_ptr<TfrmZavoDuzade> window;
  // Passing &window hands the main window out, because run_loop is off and the test must see it.
  EXPECT_EQ(RunEntry(*qApp, data, dialogs, options, &window), 0);
  // The preselection comes from LastActiveLearnerIndex.
  EXPECT_EQ(preselected, 1);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(data.current, 1);
}

TEST_F(ShellTest, LoginKeepsTheDialogOpenOnAWrongPasswordAndCancelsOnTheCancelPosition) {
  // The third argument is the current learner, here -1 for none, so any choice leads to a login
  // attempt.
  TfrmLogin login(data, 1, -1);
  login.show();
  EXPECT_EQ(login.windowTitle(), "登录");
  EXPECT_EQ(login.Hint()->text(), "初始密码为空，回车即可。退出按ESC。");
  login.PasswordEdit()->setText("wrong");
  // A wrong password leaves the dialog cancelled, clears the password and keeps the dialog visible
  // for another try.
  login.TryLogin();
  EXPECT_TRUE(login.Cancelled());
  EXPECT_TRUE(login.PasswordEdit()->text().isEmpty());
  EXPECT_TRUE(login.isVisible());
  login.UserBox()->setCurrentIndex(0);
  login.TryLogin();  // empty password of the ready learner
  EXPECT_FALSE(login.Cancelled());

  // Learner 0 is current here, and the caption replaces the default "登录".
  TfrmLogin switching(data, 1, 0, "切换用户");
  switching.show();
  EXPECT_EQ(switching.windowTitle(), "切换用户");
  switching.UserBox()->setCurrentIndex(0);
  const int logins = data.logins;
  // Choosing the current learner in the switching dialog cancels without calling Login, so the
  // login count does not move.
  switching.TryLogin();
  EXPECT_TRUE(switching.Cancelled());
  EXPECT_EQ(data.logins, logins);
}

TEST_F(ShellTest, EscapeWithoutAWorldClosesTheWindow) {
  auto window = Window();
  QSignalSpy closed(window.get(), &TfrmZavoDuzade::closed);
  // Without a world, ordinary keys do nothing and only Escape emits closed.
  window->HandleKey(Qt::Key_A, Qt::NoModifier);
  EXPECT_EQ(closed.count(), 0);
  window->HandleKey(Qt::Key_Escape, Qt::NoModifier);
  EXPECT_EQ(closed.count(), 1);
}

TEST_F(ShellTest, KeysAndForwardedKeysGoToTheWorldWithTheCtrlModifier) {
  std::vector<std::pair<int, int>> keys;
  int redisplays = 0;
  auto window = Window([&](TfrmZavoDuzade&) { return std::make_unique<FakeWorld>(&keys, &redisplays); });
  ASSERT_NE(window->World(), nullptr);
  // With a world, Escape goes to the world as vk::kEscape with no modifier and does not close the
  // window.
  window->HandleKey(Qt::Key_Escape, Qt::NoModifier);
  // A forwarded key arrives as a posted event, so processEvents must run before it is seen. Qt's
  // Control modifier becomes vk::kModifierCtrl.
  QCoreApplication::postEvent(window.get(), new TForwardedKeyEvent(Qt::Key_Home, Qt::ControlModifier, {}));
  QCoreApplication::processEvents();
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0], std::make_pair(vk::kEscape, 0));
  EXPECT_EQ(keys[1], std::make_pair(vk::kHome, vk::kModifierCtrl));
  EXPECT_TRUE(window->isVisible());
}

TEST_F(ShellTest, ToolBarShowsOnTheTopStripAndHidesAtTheFirstTickAfterUnlessPinned) {
  auto window = Window();
  QPoint pointer;
  // The timer reads the pointer through this hook, so the test moves the "cursor" by setting
  // pointer.
  window->CursorPosition = [&] { return pointer; };
  const QRect frame = window->frameGeometry();
  // 5 pixels below the frame top lies in the top strip, and 200 pixels below lies outside it.
  const QPoint on_strip = frame.topLeft() + QPoint(100, 5);
  const QPoint below = frame.topLeft() + QPoint(100, 200);
  window->UpdateToolBarVisibility(on_strip);
  EXPECT_TRUE(window->ToolBar()->isVisible());
  EXPECT_TRUE(window->ToolBarTimerActive());
  pointer = below;
  // The first tick with the pointer off the strip hides the tool bar and stops the timer.
  window->OnToolBarTimer();
  EXPECT_FALSE(window->ToolBar()->isVisible());
  EXPECT_FALSE(window->ToolBarTimerActive());
  // The strip's edges themselves do not count.
  window->UpdateToolBarVisibility(QPoint(frame.left(), on_strip.y()));
  EXPECT_FALSE(window->ToolBar()->isVisible());

  window->UpdateToolBarVisibility(on_strip);
  // With the pin button down, the tick keeps the tool bar shown but still stops the timer.
  window->Button("btnToobarVisible")->SetDown(true);
  window->OnToolBarTimer();
  EXPECT_TRUE(window->ToolBar()->isVisible());
  EXPECT_FALSE(window->ToolBarTimerActive());
}

TEST_F(ShellTest, ToolBarButtonsStandInTheirOrderWithTheirHints) {
  auto window = Window();
  // The buttons in tool-bar order with their tooltips. An empty name marks a separator.
  const std::vector<std::pair<const char*, const char*>> expected{
      {"btnUser", "选择用户"},          {"btnBooks", "选择书本"}, {"", ""},
      {"btnExercise", "做练习"},        {"", ""},
      {"btnFirst", "第一页(Home键)"},   {"btnPrior", "前一页(左方向键)"},
      {"btnNext", "后一页(右方向键)"}, {"btnLast", "最后页(End键)"},
      {"", ""},                         {"btnTimeStatistics", "使用时间统计"},
      {"btnToobarVisible", "固定工具条"}, {"btnManageHelp", "管理快捷键"},
      {"btnSetup", "设置当前用户"},     {"", ""},
      {"btnHelp", "查看使用手册"},      {"", ""},
      {"btnReturn", "退出程序"}};
  const auto& buttons = window->ToolBar()->Buttons();
  ASSERT_EQ(buttons.size(), expected.size());
  // s is the right edge so far. Each item sits 1 pixel after it: a first button 24 wide stands at
  // x 1, s becomes 25, and the next stands at 26. The bar is s plus 20 wide.
  int s = 0;
  for (size_t i = 0; i < buttons.size(); ++i) {
    EXPECT_EQ(buttons[i]->objectName(), expected[i].first) << i;
    EXPECT_EQ(buttons[i]->toolTip(), QString::fromUtf8(expected[i].second)) << i;
    EXPECT_EQ(buttons[i]->Style(), *expected[i].first ? ktbsButton : ktbsSeperate) << i;
    EXPECT_EQ(buttons[i]->x(), s + 1);
    s += buttons[i]->width() + 1;
  }
  EXPECT_EQ(window->ToolBar()->width(), s + 20);
}

TEST_F(ShellTest, HotKeyHidesAVisibleWindowAndCentresAHiddenOneWhenTheLearnerWantsIt) {
  auto window = Window();
  // The first press hides the visible window. With centre_on_hot_key set, the next press shows it
  // centred on its screen.
  window->HotKeyPressed();
  EXPECT_FALSE(window->isVisible());
  data.display.centre_on_hot_key = true;
  window->HotKeyPressed();
  EXPECT_TRUE(window->isVisible());
  const QRect screen = window->screen()->geometry();
  // This uses integer halves. For example, a 1920-wide screen and an 800-wide window put the left
  // edge at 560.
  EXPECT_EQ(window->pos(), QPoint(screen.left() + (screen.width() - window->width()) / 2,
                                  screen.top() + (screen.height() - window->height()) / 2));
}

TEST_F(ShellTest, ChoosingTheTickedUserOpensNoDialogAnotherOneSwitches) {
  std::vector<std::pair<int, int>> keys;
  int redisplays = 0;
  auto window = Window([&](TfrmZavoDuzade&) { return std::make_unique<FakeWorld>(&keys, &redisplays); });
  // The menu has one action per learner, named mmiUser plus its index. Learner 0 is ticked because
  // the window opened on him.
  window->BuildUserMenu();
  EXPECT_EQ(window->TickedUserIndex(), 0);
  ASSERT_EQ(window->UserMenu()->actions().size(), 2);
  EXPECT_EQ(window->UserMenu()->actions()[1]->objectName(), "mmiUser1");
  int dialogs_run = 0;
  QString caption;
  int cancel_choice_logins = -1;
  // Replaces the modal run. The dialog picks the current learner, which cancels without a login,
  // and meanwhile hiding the window is not allowed.
  window->RunLoginDialog = [&](TfrmLogin& dialog) {
    ++dialogs_run;
    caption = dialog.windowTitle();
    dialog.show();
    EXPECT_FALSE(window->HideAllowed());
    dialog.UserBox()->setCurrentIndex(0);  // the current learner again: cancels
    const int before = data.logins;
    dialog.TryLogin();
    cancel_choice_logins = data.logins - before;
    return !dialog.Cancelled();
  };
  // Choosing the ticked learner opens no dialog.
  window->SwitchUser(0);
  EXPECT_EQ(dialogs_run, 0);
  const int shown_before = redisplays;
  window->SwitchUser(1);
  EXPECT_EQ(dialogs_run, 1);
  EXPECT_EQ(caption, "切换用户");
  EXPECT_EQ(cancel_choice_logins, 0);
  EXPECT_EQ(redisplays, shown_before + 1);  // the cancelled switch redisplays the world
  // The cancelled switch keeps learner 0 and allows hiding again.
  EXPECT_EQ(data.current, 0);
  EXPECT_TRUE(window->HideAllowed());

  const int started_before = redisplays;
  window->RunLoginDialog = [&](TfrmLogin& dialog) {
    dialog.show();
    dialog.PasswordEdit()->setText("secret");
    dialog.TryLogin();
    return !dialog.Cancelled();
  };
  // "secret" logs Tom in, marks him active once and starts a world shown once.
  window->SwitchUser(1);
  EXPECT_EQ(data.current, 1);
  EXPECT_EQ(data.marks, 1);
  EXPECT_EQ(redisplays, started_before + 1);  // a new world for the new learner, shown once
}

TEST_F(ShellTest, BackdropPicturePressesAreIgnoredForTheFirstSecondAfterAWorldStart) {
  // An 8 by 8 blue PNG in the temporary folder serves as the desktop picture, with picture mode 1.
  const QString picture = QString::fromStdString(folder.File("desk.png"));
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::blue);
  ASSERT_TRUE(image.save(picture));
  data.display.show_desktop = true;
  data.display.desktop_picture_mode = 1;
  data.display.desktop_picture = picture;
  auto window = Window();
  ASSERT_TRUE(window->Desktop()->isVisible());
  ASSERT_TRUE(window->Desktop()->HasPicture());
  // The progress timer runs after the world starts. Until it fires, a press on the picture is
  // ignored and the window stays.
  EXPECT_TRUE(window->ProgressTimerActive());
  EXPECT_FALSE(window->Desktop()->PressAt(QPoint(3, 3)));
  EXPECT_TRUE(window->isVisible());
  window->FireProgressTimer();
  // After the timer, a press is taken: it hides both the window and the desktop, and the hot key
  // brings the window back.
  EXPECT_TRUE(window->Desktop()->PressAt(QPoint(3, 3)));
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(window->Desktop()->isVisible());
  window->HotKeyPressed();
  EXPECT_TRUE(window->isVisible());
}

TEST_F(ShellTest, MissingTempFolderIsCreatedAndTheLeftStripIsSeeThrough) {
  auto window = Window();
  // The window creates a missing Temp folder under the data root.
  EXPECT_TRUE(std::filesystem::is_directory(folder.Path() / "Temp"));
  const QRegion shape = window->ShapeRegion();
  // x 5 lies in the left strip the shape leaves out, while x 100 lies inside it.
  EXPECT_FALSE(shape.contains(QPoint(5, 100)));
  EXPECT_TRUE(shape.contains(QPoint(100, 100)));
}

// Without a sound device the program once stopped at a modal message; it now starts silently and
// says so in the status area the first time a sound is asked for.
TEST_F(ShellTest, NoSoundDeviceIsNoMessageAtStart) {
  auto window = Window();
  // Nothing is recorded at start, whatever sound device the machine has.
  EXPECT_TRUE(dialogs.shown.empty());
}

// The window grabbed into a picture, as the screen shows it through its shape: no pixel the shape
// keeps may carry the see-through key colour, and the page edges end in black at the outermost
// kept pixels.
TEST_F(ShellTest, GreenHairlinesRegressionNoKeyColourInsideTheWindowShape) {
  auto window = Window();
  // Converting to RGB32 makes each pixel comparable with the key colour's rgb value.
  const QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(image.size(), window->size());
  const QRegion shape = window->ShapeRegion();
  const QRgb key = window->KeyColour().rgb();
  int keyed = 0;
  QPoint first(-1, -1);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      // Counts key-coloured pixels only where the shape keeps them, and remembers the first one
      // for the failure message.
      if (!shape.contains(QPoint(x, y)) || image.pixel(x, y) != key) continue;
      if (keyed++ == 0) first = QPoint(x, y);
    }
  }
  EXPECT_EQ(keyed, 0) << "first key-coloured pixel at " << first.x() << "," << first.y();
  const int w = window->width(), h = window->height();
  const QRect bounds = shape.boundingRect();
  // The right and bottom edges and the bottom-left corner that showed the hairlines.
  for (const QPoint edge : {QPoint(bounds.right(), h / 2), QPoint(w / 2, bounds.bottom()),
                            QPoint(bounds.left() + 9, bounds.bottom())}) {
    EXPECT_TRUE(shape.contains(edge)) << edge.x() << "," << edge.y();
    EXPECT_EQ(image.pixel(edge), qRgb(0, 0, 0)) << edge.x() << "," << edge.y();
  }
  // The shape stops short of the window's last column.
  EXPECT_FALSE(shape.contains(QPoint(w - 1, h / 2)));
  EXPECT_FALSE(shape.contains(QPoint(5, h - 10)));  // the stub below the see-through strip
}

TEST(UserDialog, InputFiltersAndTheMessagesOfConfirm) {
  ScriptedDialogs dialogs;
  // Mirrors the login rule: an empty trimmed name fails, and passwords must match after trimming
  // without regard to case.
  const TUserValidator validate = [](const std::string& name, const std::string& password, const std::string& confirmation) {
    if (QString::fromStdString(name).trimmed().isEmpty()) return std::string("用户名不能为空！ ");
    if (QString::fromStdString(password).trimmed().compare(QString::fromStdString(confirmation).trimmed(),
                                                           Qt::CaseInsensitive) != 0) {
      return std::string("密码输入不一致！");
    }
    return std::string();
  };
  // nullptr opens the dialog for a new user, and false means editing rather than viewing. OK stays
  // disabled until a name is typed.
  TfrmUser dialog(nullptr, false, validate, dialogs);
  EXPECT_EQ(dialog.windowTitle(), "用户信息维护");
  EXPECT_FALSE(dialog.OkButton()->isEnabled());
  // The name filter drops ' and " but keeps the spaces. Any non-empty name enables OK.
  dialog.NameEdit()->setText(" o'ne\" ");
  EXPECT_EQ(dialog.NameEdit()->text(), " one ");
  EXPECT_TRUE(dialog.OkButton()->isEnabled());
  dialog.RealNameEdit()->setText("a/b:c*d");
  EXPECT_EQ(dialog.RealNameEdit()->text(), "abcd");
  dialog.NumberEdit()->setText("123");
  EXPECT_EQ(dialog.NumberEdit()->text(), "123");
  // Text that is not all digits is refused as a whole, so the number field ends empty rather than
  // holding "12".
  dialog.NumberEdit()->setText("12a");
  EXPECT_EQ(dialog.NumberEdit()->text(), "");
  EXPECT_EQ(dialog.NameEdit()->maxLength(), 30);
  EXPECT_EQ(dialog.RealNameEdit()->maxLength(), 200);
  EXPECT_EQ(dialog.NumberEdit()->maxLength(), 20);
  EXPECT_EQ(dialog.PasswordEdit()->maxLength(), 50);
  dialog.PasswordEdit()->setText("abc");
  dialog.ConfirmationEdit()->setText("abd");
  // The mismatch gives one "提示" message, and the dialog stays open with result 0.
  dialog.Confirm();
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].caption, "提示");
  EXPECT_EQ(dialogs.shown[0].text, "密码输入不一致！");
  EXPECT_EQ(dialog.result(), 0);
  dialog.ConfirmationEdit()->setText(" ABC ");
  // " ABC " matches "abc" under the rule, so the dialog is accepted. Its fields hold the trimmed
  // name "one".
  dialog.Confirm();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.Fields().name, "one");

  TUserFields someone;
  someone.name = "Tom";
  // On a learner's own record the dictionary box is hidden. Viewing it (true) shows the box and
  // makes the name read-only.
  TfrmUser own(&someone, false, validate, dialogs);
  EXPECT_TRUE(own.DictionaryBox()->isHidden());
  TfrmUser viewed(&someone, true, validate, dialogs);
  EXPECT_FALSE(viewed.DictionaryBox()->isHidden());
  EXPECT_TRUE(viewed.NameEdit()->isReadOnly());
}

}  // namespace
}  // namespace zidezo::app
