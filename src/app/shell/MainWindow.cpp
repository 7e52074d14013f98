/*
 * Implements the frameless main window drawn as a stack of pages: a mask keeps only the page
 * pixels, the tool bar shows while the pointer is on the top strip, and one static function table
 * feeds both tool buttons and a keyboard menu. Keys, clicks and menu items go to the world made by
 * the options' world factory; without one most actions do nothing. Each show runs
 * ApplyUserSettings, which applies the learner's desktop and book pictures and restarts the world
 * only for a new learner. An application-wide event filter reports activity and tooltips to the
 * world and drives the tool bar.
 */
#include "shell/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QAudioDevice>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QUrl>
#include <QWindow>

#include "controls/Colours.h"
#include "controls/ForwardedKey.h"
#include "controls/KeyTable.h"
#include "reciting/VirtualKeys.h"
#include "shell/HotKey.h"
#include "shell/LoginDialog.h"
#include "shell/Pictures.h"
#include "shell/Placement.h"

namespace zidezo::app {

namespace {

constexpr int kWindowWidth = 800;
constexpr int kWindowHeight = 560;
constexpr int kEdge = 10;        // the page stack and the see-through strip
constexpr int kPageStep = 3;
constexpr int kKeyColour = 9237856;  // the see-through colour (blue-green-red)
const QColor kPageColour(0xfb, 0xf8, 0xee);
const QPoint kToolBarPlace(40, 2);
const QSize kToolBarSize(457, 25);
// Room for a picture of kToolPictureSize and the button's frame around it.
constexpr int kToolButtonSize = kToolPictureSize + 6;

}  // namespace

TfrmZavoDuzade::TfrmZavoDuzade(ILearnerDirectory& learners, IDialogs& dialogs, TOptions options)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      learners_(learners),
      dialogs_(dialogs),
      options_(std::move(options)),
      key_colour_(ColourOf(kKeyColour)) {
  setObjectName("frmZavoDuzade");
  setWindowTitle(QStringLiteral("背词"));
  setWindowIcon(ProgramIcon());
  resize(kWindowWidth, kWindowHeight);
  // Kept as replaceable members: the tool bar timer asks CursorPosition for the pointer, and
  // SwitchUser runs its dialog through RunLoginDialog, which counts only an accepted, uncancelled
  // dialog.
  CursorPosition = [] { return QCursor::pos(); };
  RunLoginDialog = [](TfrmLogin& dialog) { return dialog.exec() == QDialog::Accepted && !dialog.Cancelled(); };

  // Creation order sets stacking: the book picture comes first so the workspace, decoration and
  // tool bar lie above it, and it lets mouse events through to the window beneath.
  book_picture_ = new QLabel(this);
  book_picture_->setScaledContents(true);
  book_picture_->setAttribute(Qt::WA_TransparentForMouseEvents);
  workspace_ = new QWidget(this);
  workspace_->setObjectName("workspace");
  decoration_ = new QLabel(this);
  decoration_->setObjectName("Image1");
  CreateToolBar();
  CreateKeyboardMenu();
  // The pointer's moves over the body decide when the tool bar shows.
  for (QWidget* surface : {static_cast<QWidget*>(this), workspace_, static_cast<QWidget*>(decoration_)}) {
    surface->setMouseTracking(true);
  }
  tool_bar_timer_.setInterval(kToolBarTimerMs);
  connect(&tool_bar_timer_, &QTimer::timeout, this, &TfrmZavoDuzade::OnToolBarTimer);
  progress_timer_.setInterval(kProgressTimerMs);
  progress_timer_.setSingleShot(true);
  connect(&progress_timer_, &QTimer::timeout, this, &TfrmZavoDuzade::FireProgressTimer);

  user_menu_ = new QMenu(this);
  user_menu_->setObjectName("pmuBook");
  desktop_ = std::make_unique<TfrmDesktop>();
  // While hide_allowed_ is false, during a user switch, dismissing the desktop hides nothing.
  desktop_->OnDismiss = [this] {
    if (!hide_allowed_) return;
    desktop_->hide();
    hide();
  };
  if (options_.use_tray) CreateTray();
  if (options_.use_hot_key) {
    hot_key_ = std::make_unique<TGlobalHotKey>();
    connect(hot_key_.get(), &TGlobalHotKey::activated, this, &TfrmZavoDuzade::HotKeyPressed);
    hot_key_->Register();  // sessions without a global grab run without it, silently
  }
  // Sees the events of every widget in the application; the destructor removes it.
  qApp->installEventFilter(this);
  // Skipped with an empty data root.
  if (!options_.data_root.isEmpty()) QDir(options_.data_root).mkpath("Temp");
  // Lays out the children and sets the mask before the first show; the event argument is not read.
  resizeEvent(nullptr);
  KeepOnScreen(*this, true);
}

TfrmZavoDuzade::~TfrmZavoDuzade() {
  qApp->removeEventFilter(this);
  // Destroyed first, while the desktop, timers and other members still exist.
  world_.reset();
  if (tray_ != nullptr) tray_->hide();
}

// A function-local static built once and shared by every window; each entry's action takes the
// window as an argument, so the table holds no window. Clicks pass the pointer position, and
// keyboard menu items pass the place under the tool bar.
const std::vector<TfrmZavoDuzade::TFunction>& TfrmZavoDuzade::Functions() {
  using W = TfrmZavoDuzade;
  // The page buttons send the page keys to the world.
  auto page = [](int key) {
    return [key](W& w, QPoint) {
      if (w.world_) w.world_->KeyDown(key, 0);
    };
  };
  // An empty name marks a separator for CreateToolBar, and in_menu false keeps it out of the
  // keyboard menu.
  auto separator = [] { return TFunction{"", {}, -1, false, {}, {}}; };
  static const std::vector<TFunction> functions{
      {"btnUser", QStringLiteral("选择用户"), kPictureUser, true, {},
       [](W& w, QPoint place) {
         w.BuildUserMenu();
         w.user_menu_->popup(place);
       }},
      {"btnBooks", QStringLiteral("选择书本"), kPictureBooks, true, QKeySequence(Qt::CTRL | Qt::Key_O),
       [](W& w, QPoint place) {
         if (w.world_) w.world_->ChooseBook(place);
       }},
      separator(),
      {"btnExercise", QStringLiteral("做练习"), kPictureExercise, true, {},
       [](W& w, QPoint) {
         if (w.world_) w.world_->StartExercise();
       }},
      separator(),
      {"btnFirst", QStringLiteral("第一页(Home键)"), kPictureFirst, false, {}, page(vk::kHome)},
      {"btnPrior", QStringLiteral("前一页(左方向键)"), kPicturePrior, false, {}, page(vk::kLeft)},
      {"btnNext", QStringLiteral("后一页(右方向键)"), kPictureNext, false, {}, page(vk::kRight)},
      {"btnLast", QStringLiteral("最后页(End键)"), kPictureLast, false, {}, page(vk::kEnd)},
      separator(),
      {"btnTimeStatistics", QStringLiteral("使用时间统计"), kPictureTime, true, {},
       [](W& w, QPoint) {
         if (w.world_) w.world_->ShowTimeStatistics();
       }},
      {"btnToobarVisible", QStringLiteral("固定工具条"), kPicturePin, false, {},
       [](W& w, QPoint) {
         TKorvanaToolButton* pin = w.Button("btnToobarVisible");
         // Toggles the pinned state that UpdateToolBarVisibility reads.
         pin->SetDown(!pin->Down());
       }},
      {"btnManageHelp", QStringLiteral("管理快捷键"), kPictureKeys, true, {},
       [](W& w, QPoint) {
         if (w.world_) w.world_->ManageTips();
       }},
      {"btnSetup", QStringLiteral("设置当前用户"), kPictureSetup, true, {},
       [](W& w, QPoint) {
         if (w.world_) w.world_->SetupUser();
       }},
      separator(),
      {"btnHelp", QStringLiteral("查看使用手册"), kPictureHelp, true, {},
       [](W& w, QPoint) {
         if (w.world_) w.world_->ShowManual();
       }},
      separator(),
      // Quitting asks what closing the window asks.
      {"btnReturn", QStringLiteral("退出程序"), kPictureReturn, true, QKeySequence(Qt::CTRL | Qt::Key_Q),
       [](W& w, QPoint) { w.close(); }},
  };
  return functions;
}

TKorvanaToolButton* TfrmZavoDuzade::AddToolButton(const char* name, const QString& hint, int picture) {
  auto* button = new TKorvanaToolButton(tool_bar_);
  button->setObjectName(name);
  button->setToolTip(hint);
  button->SetImages(&ToolBarPictures());
  button->SetImageIndex(picture);
  button->resize(kToolButtonSize, kToolButtonSize);
  tool_bar_->AddButton(button);
  return button;
}

void TfrmZavoDuzade::AddSeparator() {
  auto* separator = new TKorvanaToolButton(tool_bar_);
  separator->SetStyle(ktbsSeperate);
  separator->resize(separator->width(), kToolButtonSize);
  tool_bar_->AddButton(separator);
}

void TfrmZavoDuzade::CreateToolBar() {
  tool_bar_ = new TKorvanaToolBar(this);
  tool_bar_->setObjectName("KorvanaToolBar");
  tool_bar_->setGeometry(QRect(kToolBarPlace, kToolBarSize));
  for (const TFunction& function : Functions()) {
    if (*function.name == '\0') {
      AddSeparator();
      continue;
    }
    auto* button = AddToolButton(function.name, function.caption, function.picture);
    // Capturing the entry by reference holds because it lives in the static table.
    connect(button, &TKorvanaToolButton::clicked, this, [this, &function] { function.run(*this, CursorPosition()); });
  }
  tool_bar_->hide();
}

void TfrmZavoDuzade::CreateKeyboardMenu() {
  keyboard_menu_ = new QMenu(this);
  keyboard_menu_->setObjectName("pmuFunctions");
  for (const TFunction& function : Functions()) {
    if (!function.in_menu) continue;
    QAction* action = keyboard_menu_->addAction(QIcon(ToolBarPictures()[static_cast<size_t>(function.picture)]),
                                                function.caption);
    // Drops the three-letter prefix: btnBooks becomes actBooks, which FunctionAction finds again
    // with mid(3).
    action->setObjectName(QStringLiteral("act") + QString::fromLatin1(function.name + 3));
    if (!function.shortcut.isEmpty()) {
      // The shortcut works wherever the focus is inside the window, menu open or not.
      action->setShortcut(function.shortcut);
      action->setShortcutContext(Qt::WindowShortcut);
      // Adding the action to the window lets its WindowShortcut fire while the menu is closed.
      addAction(action);
    }
    connect(action, &QAction::triggered, this, [this, &function] { function.run(*this, KeyboardPlace()); });
  }
  auto* open = new QAction(this);
  open->setObjectName("actFunctionMenu");
  open->setShortcuts({QKeySequence(Qt::Key_F10), QKeySequence(Qt::Key_Menu)});
  open->setShortcutContext(Qt::WindowShortcut);
  connect(open, &QAction::triggered, this, &TfrmZavoDuzade::OpenKeyboardMenu);
  addAction(open);
}

QPoint TfrmZavoDuzade::KeyboardPlace() const {
  return mapToGlobal(QPoint(kToolBarPlace.x(), kToolBarPlace.y() + tool_bar_->height()));
}

void TfrmZavoDuzade::OpenKeyboardMenu() {
  if (!isVisible()) return;
  keyboard_menu_->popup(KeyboardPlace());
  // The first item is chosen at once: the arrows move from it and Enter runs it.
  for (QAction* action : keyboard_menu_->actions()) {
    if (action->isEnabled() && !action->isSeparator()) {
      keyboard_menu_->setActiveAction(action);
      break;
    }
  }
}

QAction* TfrmZavoDuzade::FunctionAction(const QString& button_name) const {
  return keyboard_menu_->findChild<QAction*>(QStringLiteral("act") + button_name.mid(3));
}

TKorvanaToolButton* TfrmZavoDuzade::Button(const QString& name) const {
  return tool_bar_->findChild<TKorvanaToolButton*>(name);
}

void TfrmZavoDuzade::CreateTray() {
  tray_menu_ = new QMenu(this);
  tray_menu_->setObjectName("pmuWord");
  tray_menu_->addAction(QStringLiteral("界面"), this, &TfrmZavoDuzade::ShowFromTray);
  tray_menu_->addSeparator();
  web_site_item_ = tray_menu_->addAction(QStringLiteral("网站"), this, &TfrmZavoDuzade::OpenWebSite);
  web_site_item_->setVisible(!options_.web_site.trimmed().isEmpty());
  tray_menu_->addSeparator();
  tray_menu_->addAction(QStringLiteral("退出"), this, &QWidget::close);
  tray_ = new QSystemTrayIcon(ProgramIcon(), this);
  tray_->setToolTip(QStringLiteral("背词"));
  tray_->setContextMenu(tray_menu_);
  connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) ShowFromTray();
  });
  // Without a system tray the icon stays hidden, but the menu and icon objects still exist.
  if (QSystemTrayIcon::isSystemTrayAvailable()) tray_->show();
}

void TfrmZavoDuzade::OpenWebSite() {
  QString address = options_.web_site.trimmed();
  if (address.isEmpty()) return;
  if (!address.contains("://")) address.prepend("http://");
  QDesktopServices::openUrl(QUrl(address));
}

QRegion TfrmZavoDuzade::ShapeRegion() const {
  // Exactly the pixels the page stack covers: the front page, the three pages beneath it reaching
  // kStack pixels further right and down, cut at 45 degrees at the top-right and bottom-left
  // corners along the connectors. The strip left of the pages is see-through.
  const int right = width() - kEdge - 1, bottom = height() - kEdge - 1;
  // With kPageStep 3 the stack is 9 pixels. In an 800 by 560 window right is 789 and bottom 549,
  // so the body covers x 10 to 798 and y 9 to 549. Row 0 ends at x 789 and each row below it one
  // pixel further, and rows 550 to 558 each start one pixel further right.
  const int stack = 3 * kPageStep;
  QRegion shape(QRect(QPoint(kEdge, stack), QPoint(right + stack, bottom)));
  for (int k = 0; k < stack; ++k) shape += QRect(QPoint(kEdge, k), QPoint(right + k, k));
  for (int k = 1; k <= stack; ++k) shape += QRect(QPoint(kEdge + k, bottom + k), QPoint(right + stack, bottom + k));
  return shape;
}

void TfrmZavoDuzade::resizeEvent(QResizeEvent*) {
  const int w = width(), h = height();
  // Inside the front page's border lines: at 800 by 560 the page is x 11 to 788 and y 1 to 548,
  // between lines at 10, 789, 0 and 549.
  const QRect page(kEdge + 1, 1, w - 2 * kEdge - 2, h - kEdge - 2);
  book_picture_->setGeometry(page);
  workspace_->setGeometry(page.adjusted(4, 30, -4, -4));
  decoration_->setPixmap(DecoratePicture(page.width() - 40));
  decoration_->setGeometry(page.left() + 20, 28, page.width() - 40, 6);
  // Recomputed on every resize because the shape follows the size.
  setMask(ShapeRegion());
}

void TfrmZavoDuzade::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int w = width(), h = height();
  const int right = w - kEdge - 1, bottom = h - kEdge - 1;
  // The pages beneath are white paper: every pixel the shape keeps gets a real colour, never the
  // see-through key colour, which would show as a hairline.
  p.fillRect(rect(), Qt::white);
  // The world's background colour when one exists, else the default page colour.
  p.fillRect(QRect(QPoint(kEdge, 0), QPoint(right, bottom)), world_ ? world_->BackgroundColour() : kPageColour);
  p.setPen(Qt::black);
  p.drawLine(kEdge, 0, right, 0);
  p.drawLine(kEdge, 0, kEdge, bottom);
  p.drawLine(right, 0, right, bottom);
  p.drawLine(kEdge, bottom, right, bottom);
  // Three pages beneath: each edge 3 pixels further out, joined at the corners.
  for (int i = 1; i <= 3; ++i) {
    // step is this page's offset and last the one above it; the two diagonals join their corners.
    const int step = i * kPageStep, last = (i - 1) * kPageStep;
    p.drawLine(right + step, step, right + step, bottom + step);
    p.drawLine(kEdge + step, bottom + step, right + step, bottom + step);
    p.drawLine(right + last, last, right + step, step);
    p.drawLine(kEdge + last, bottom + last, kEdge + step, bottom + step);
  }
}

void TfrmZavoDuzade::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Runs on every show, including from the tray or the hot key.
  ApplyUserSettings();
}

void TfrmZavoDuzade::closeEvent(QCloseEvent* event) {
  // The world may veto: the window stays and closed is not emitted, so RunEntry's quit does not
  // run.
  if (world_ && !world_->MayClose()) {
    event->ignore();
    return;
  }
  desktop_->hide();
  if (tray_ != nullptr) tray_->hide();
  event->accept();
  emit closed();
}

QString TfrmZavoDuzade::PictureFor(int mode, const QString& file) const {
  // Mode 0, an empty path or a path that is not an existing file all mean no picture.
  if (mode == 0 || file.isEmpty() || !QFileInfo(file).isFile()) return {};
  return file;
}

void TfrmZavoDuzade::ApplyDesktopPicture(const TLearnerDisplay& display) {
  desktop_->ShowPicture(PictureFor(display.desktop_picture_mode, display.desktop_picture));
}

void TfrmZavoDuzade::ApplyBookPicture(const TLearnerDisplay& display) {
  const QString file = PictureFor(display.book_picture_mode, display.book_picture);
  if (file.isEmpty()) {
    book_picture_file_.clear();
    book_picture_->clear();
    return;
  }
  // The same file is not loaded again.
  if (file == book_picture_file_) return;
  book_picture_file_ = file;
  book_picture_->setPixmap(QPixmap(file));
}

void TfrmZavoDuzade::ApplyUserSettings(int pictures) {
  const TLearnerDisplay display = learners_.CurrentDisplay();
  desktop_->SetColour(ColourOf(display.desktop_colour));
  if (display.show_desktop) {
    if (const QScreen* screen = this->screen()) desktop_->setGeometry(screen->geometry());
    desktop_->show();
    if (pictures & kDesktopPicture) ApplyDesktopPicture(display);
    // Keeps the window above the desktop just shown across the screen.
    raise();
  } else {
    desktop_->hide();
  }
  update();
  if (pictures & kBookPicture) ApplyBookPicture(display);
  // The world restarts only on the first call or when the current learner changed; this also ends
  // the call StartWorld makes back into here.
  if (world_started_ && world_user_index_ == learners_.CurrentLearnerIndex()) return;
  StartWorld();
}

void TfrmZavoDuzade::StartWorld() {
  // The old world goes before the new one is made, and the pin is released.
  world_.reset();
  Button("btnToobarVisible")->SetDown(false);
  world_started_ = true;
  world_user_index_ = learners_.CurrentLearnerIndex();
  // The reciting world plugs in here; without a factory the window runs without a world.
  if (options_.world_factory) world_ = options_.world_factory(*this);
  if (world_) {
    world_->Start();
    world_->Redisplay();
  }
  // Until the single-shot progress timer fires, the desktop ignores presses on its picture,
  // including those handled by processEvents below.
  desktop_->IgnorePicturePresses = true;
  progress_timer_.start();
  QCoreApplication::processEvents();
  ApplyUserSettings();
}

void TfrmZavoDuzade::FireProgressTimer() {
  progress_timer_.stop();
  desktop_->IgnorePicturePresses = false;
}

void TfrmZavoDuzade::HideMainWindow() {
  // Blocked during a user switch and whenever the world refuses to hide.
  if (!hide_allowed_ || (world_ && !world_->AllowHide())) return;
  desktop_->hide();
  hide();
}

void TfrmZavoDuzade::HotKeyPressed() {
  if (isVisible()) {
    HideMainWindow();
    return;
  }
  show();
  // Whether to centre follows the learner's centre_on_hot_key setting.
  KeepOnScreen(*this, learners_.CurrentDisplay().centre_on_hot_key);
  raise();
  activateWindow();
}

void TfrmZavoDuzade::ShowFromTray() {
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
}

void TfrmZavoDuzade::BuildUserMenu() {
  user_menu_->clear();
  // Records the current learner's item, or -1 when no learner is current.
  ticked_user_index_ = -1;
  const QStringList names = learners_.LearnerNames();
  const int current = learners_.CurrentLearnerIndex();
  for (int i = 0; i < names.size(); ++i) {
    QAction* item = user_menu_->addAction(names[i]);
    item->setObjectName(QStringLiteral("mmiUser%1").arg(i));
    item->setData(i);
    item->setCheckable(true);
    item->setChecked(i == current);
    if (i == current) ticked_user_index_ = i;
    connect(item, &QAction::triggered, this, [this, i] { SwitchUser(i); });
  }
}

void TfrmZavoDuzade::SwitchUser(int index) {
  const int current = learners_.CurrentLearnerIndex();
  // Picking the current learner does nothing, and a world that refuses to close stops the switch.
  if (index == current) return;
  if (world_ && !world_->MayClose()) return;
  // Stops desktop dismissal and HideMainWindow from hiding the window while the dialog is open;
  // restored after either outcome.
  hide_allowed_ = false;
  // The chosen learner is preselected and the current one is the cancel position, so picking it
  // again in the dialog cancels.
  TfrmLogin dialog(learners_, index, current, QStringLiteral("切换用户"), this);
  if (!RunLoginDialog(dialog)) {
    // Cancelled: the same learner and world go on, redrawn.
    if (world_) world_->Redisplay();
  } else {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // StartWorld restarts unconditionally, and its ApplyUserSettings then sees the new learner
    // index, so the world is not started twice.
    ApplyBookPicture(learners_.CurrentDisplay());
    learners_.MarkCurrentActive();
    StartWorld();
    QApplication::restoreOverrideCursor();
  }
  hide_allowed_ = true;
}

void TfrmZavoDuzade::HandleKey(int qt_key, Qt::KeyboardModifiers modifiers) {
  // 0 means the key has no virtual key and is not sent.
  const int key = VirtualKeyOf(qt_key, modifiers);
  if (!world_) {
    // Without a world only Escape does anything: it closes the window.
    if (key == vk::kEscape) close();
    return;
  }
  if (key != 0) world_->KeyDown(key, CommandModifierOf(modifiers));
}

void TfrmZavoDuzade::keyPressEvent(QKeyEvent* event) {
  HandleKey(event->key(), event->modifiers());
  event->accept();
}

bool TfrmZavoDuzade::event(QEvent* event) {
  // Keys forwarded from other widgets take the same path as the window's own key presses.
  if (event->type() == TForwardedKeyEvent::kType) {
    const auto* forwarded = static_cast<TForwardedKeyEvent*>(event);
    HandleKey(forwarded->QtKey(), forwarded->Modifiers());
    return true;
  }
  return QWidget::event(event);
}

void TfrmZavoDuzade::UpdateToolBarVisibility(QPoint global) {
  const QRect frame = frameGeometry();
  const int x = global.x(), y = global.y();
  const bool pinned = Button("btnToobarVisible")->Down();
  // The strip lies strictly inside the frame, across the window's width and as tall as the tool
  // bar: with the frame at (100, 100) and a 25-pixel bar, y runs from 101 to 124.
  const bool on_strip =
      frame.left() < x && x < frame.left() + width() && frame.top() < y && y < frame.top() + tool_bar_->height();
  if (on_strip) {
    // Shown only while the decoration is visible.
    tool_bar_->setVisible(decoration_->isVisible());
    tool_bar_timer_.start();
  } else {
    tool_bar_->setVisible(pinned && decoration_->isVisible());
  }
  // The timer runs only while the bar shows unpinned, polling the pointer so the bar hides after
  // it leaves even with no move over the window.
  if (tool_bar_->isVisible() && !pinned) {
    if (!tool_bar_timer_.isActive()) tool_bar_timer_.start();
  } else {
    tool_bar_timer_.stop();
  }
}

void TfrmZavoDuzade::OnToolBarTimer() { UpdateToolBarVisibility(CursorPosition()); }

bool TfrmZavoDuzade::eventFilter(QObject* watched, QEvent* event) {
  // Any key or mouse press anywhere in the application counts as activity.
  if (world_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress)) world_->UserActed();
  if (world_ && event->type() == QEvent::ToolTip && watched->isWidgetType()) {
    const QString tip = static_cast<QWidget*>(watched)->toolTip();
    if (!tip.isEmpty()) world_->ShowHint(tip);
  }
  // Only moves over widgets of this window drive the tool bar.
  if (event->type() == QEvent::MouseMove && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->window() == this) {
    UpdateToolBarVisibility(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
  }
  // Never consumes the event.
  return QWidget::eventFilter(watched, event);
}

void TfrmZavoDuzade::mousePressEvent(QMouseEvent* event) {
  // A right press goes to the world and nothing more.
  if (event->button() == Qt::RightButton && world_) world_->CaptionMouse(true, false);
  if (event->button() != Qt::LeftButton) return;
  // The whole body drags the window.
  if (windowHandle() != nullptr && windowHandle()->startSystemMove()) return;
  dragging_ = true;
  // mouseMoveEvent keeps the pointer this far from the frame's top-left corner.
  drag_offset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void TfrmZavoDuzade::mouseDoubleClickEvent(QMouseEvent* event) {
  // A double-click ends any drag and goes to the world.
  dragging_ = false;
  if (event->button() == Qt::LeftButton && world_) world_->CaptionMouse(false, true);
}

void TfrmZavoDuzade::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_) move(event->globalPosition().toPoint() - drag_offset_);
}

void TfrmZavoDuzade::mouseReleaseEvent(QMouseEvent*) { dragging_ = false; }

}  // namespace zidezo::app
