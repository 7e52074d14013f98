/*
 * Runs the program's start in order: splash, single-copy guard, opening and version check of the
 * data, login, main window and event loop. Each refusal shows its message through the dialogs
 * interface and returns early, and the splash is dropped first so no message sits under it. The
 * guard's show request is wired to the main window before the guard is marked ready. Quitting
 * follows the window's closed signal rather than the last window closing.
 */
#include "shell/Entry.h"

#include "controls/Fonts.h"
#include "shell/LoginDialog.h"
#include "shell/Logo.h"
#include "shell/SingleInstance.h"

namespace zidezo::app {

namespace {

// A login counts only when exec accepts and the dialog's cancelled flag is clear.
bool RunLoginModally(TfrmLogin& dialog) { return dialog.exec() == QDialog::Accepted && !dialog.Cancelled(); }

}  // namespace

int RunEntry(QApplication& application, IProgramData& data, IDialogs& dialogs, const TEntryOptions& options,
             std::unique_ptr<TfrmZavoDuzade>* window_out) {
  InstallFontSubstitutions();
  auto splash = std::make_unique<TfrmLogo>(data.PublisherName());
  splash->show();
  // Lets the splash paint before the guard and the data open.
  QCoreApplication::processEvents();

  auto guard = std::make_unique<TSingleInstance>(data.DataRoot());
  switch (guard->Acquire()) {
    case TSingleInstance::TResult::kFirst: break;
    case TSingleInstance::TResult::kShownByOtherCopy: return 0;  // the running copy shows its window
    case TSingleInstance::TResult::kOtherCopyBusy:
      splash.reset();
      dialogs.Message(nullptr, QStringLiteral("提醒"), kAlreadyRunningMessage, TMessageKind::kInformation);
      return 0;
    case TSingleInstance::TResult::kFailed:
      splash.reset();
      dialogs.Message(nullptr, QStringLiteral("提醒"), QStringLiteral("程序无法启动：%1").arg(guard->Error()),
                      TMessageKind::kError);
      return 1;
  }

  std::string error;
  const bool opened = data.Open(error);
  splash.reset();
  if (!opened) {
    dialogs.Message(nullptr, QStringLiteral("提醒"),
                    QStringLiteral("无法打开数据文件，程序即将退出。\n%1").arg(QString::fromStdString(error)),
                    TMessageKind::kError);
    return 1;
  }
  // Only data version 2.0 starts; 2.1 or 1.0 ends with exit code 1.
  if (data.MajorVersion() != 2 || data.MinorVersion() != 0) {
    dialogs.Message(nullptr, QStringLiteral("提醒"), kVersionMessage, TMessageKind::kWarning);
    return 1;
  }
  // The program goes on without examples and dictionary, but says once why they are missing.
  if (const QString warning = data.StartWarning(); !warning.isEmpty()) {
    dialogs.Message(nullptr, QStringLiteral("提醒"), warning, TMessageKind::kWarning);
  }

  {
    // The block destroys the login dialog before the main window is built.
    TfrmLogin login(data, data.LastActiveLearnerIndex());
    const bool logged_in = options.run_login ? options.run_login(login) : RunLoginModally(login);
    if (!logged_in) return 0;
  }

  TfrmZavoDuzade::TOptions window_options;
  window_options.data_root = data.DataRoot();
  window_options.web_site = data.WebSite();
  window_options.world_factory = options.world_factory;
  window_options.use_tray = options.use_tray;
  window_options.use_hot_key = options.use_hot_key;
  auto window = std::make_unique<TfrmZavoDuzade>(data, dialogs, window_options);
  QObject::connect(guard.get(), &TSingleInstance::showRequested, window.get(), &TfrmZavoDuzade::ShowFromTray);
  guard->SetWindowReady();
  // Hiding to the tray closes no window; only closing the main window ends the program.
  application.setQuitOnLastWindowClosed(false);
  QObject::connect(window.get(), &TfrmZavoDuzade::closed, &application, &QCoreApplication::quit,
                   Qt::QueuedConnection);
  window->show();
  if (options.on_main_window) options.on_main_window(*window);
  int code = 0;
  if (options.run_loop) code = application.exec();
  if (window_out != nullptr) {
    // The window takes ownership of the guard, so both outlive the call instead of being destroyed
    // at return.
    guard.release()->setParent(window.get());
    *window_out = std::move(window);
  }
  return code;
}

}  // namespace zidezo::app
