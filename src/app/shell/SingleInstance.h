#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <memory>

namespace zidezo::app {

// One running copy per data root: a lock file in the data root, and a local socket named after the
// root through which a second copy asks the first to show its window.
class TSingleInstance : public QObject {
  Q_OBJECT
 public:
  explicit TSingleInstance(const QString& data_root, QObject* parent = nullptr);
  ~TSingleInstance() override;

  enum class TResult {
    kFirst,              // this is the first copy; it now listens
    kShownByOtherCopy,   // another copy runs and has shown its window
    kOtherCopyBusy,      // another copy runs but has no window to show yet (its login dialog)
    kFailed,             // the data root cannot hold the lock: Error() says what and where
  };
  TResult Acquire();
  const QString& Error() const { return error_; }
  // The main window exists: requests to show it are answered from now on.
  void SetWindowReady() { window_ready_ = true; }
  static QString ServerName(const QString& data_root);

 signals:
  void showRequested();

 private:
  // The running copy's answer: "shown", "busy", or empty when it did not answer.
  QByteArray AskRunningCopy();

  QString data_root_;
  QString error_;
  bool window_ready_ = false;
  std::unique_ptr<QLockFile> lock_;
  std::unique_ptr<QLocalServer> server_;
};

}  // namespace zidezo::app
