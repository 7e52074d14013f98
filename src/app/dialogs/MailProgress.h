#pragma once

#include <QDialog>
#include <atomic>
#include <functional>
#include <string>

#include "exercises/mail/MailExchange.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace zidezo::app {

// The progress window of mail work ("发送邮件", "接收邮件"): a text, a bar and "取消". Cancelling
// (the button or closing the window) only asks the work to stop; the window closes when it has.
class TfrmMailProgress final : public QDialog {
  Q_OBJECT
 public:
  TfrmMailProgress(const QString& caption, QWidget* parent);

  // Shows a step of the work; called on the window's thread.
  void Show(const QString& text, int step, int total);
  void Cancel();
  bool Cancelled() const { return cancelled_; }
  // The work ended: the window closes.
  void Finish();
  // Esc and the close box cancel instead, until the work ended.
  void reject() override;

  QLabel* Text() const { return text_; }
  QProgressBar* Bar() const { return bar_; }
  QPushButton* CancelButton() const { return cancel_; }

 private:
  QLabel* text_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QPushButton* cancel_ = nullptr;
  std::atomic<bool> cancelled_{false};
  bool done_ = false;
};

// What a piece of mail work may ask of the window while it runs on its worker thread.
class TMailWork {
 public:
  // The callback the mail operations report to: shown on the window, false once cancelled.
  virtual const exercises::TMailProgress& Progress() const = 0;
  // Runs job on the window's thread and waits for it (the bank is only touched there).
  virtual void OnWindowThread(const std::function<void()>& job) = 0;

 protected:
  ~TMailWork() = default;
};

// Runs work on a worker thread while the progress window shows how far it came; the window stays
// responsive and returns when the work ended. shown, when set, is told of the window as it opens
// (tests press its buttons). Returns "" or the reason the work threw.
std::string RunMailWork(QWidget* parent, const QString& caption, const std::function<void(TMailWork& work)>& work,
                 const std::function<void(TfrmMailProgress& window)>& shown = {});

}  // namespace zidezo::app
