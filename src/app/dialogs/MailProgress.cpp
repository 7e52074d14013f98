/*
 * Runs mail work on a worker thread behind a modal progress window and carries progress and cancel
 * requests between the two threads. RunMailWork builds the window and a TWorkOnThread context,
 * then starts a QThread that calls the work with that context. It blocks in the window's event
 * loop until the thread's finished signal calls Finish. Progress reports are queued to the
 * window's thread, while the worker reads cancelled_ directly, which is why that flag is atomic.
 * Esc and the close box only set the flag until done_ is true.
 */
#include "dialogs/MailProgress.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

namespace zidezo::app {

TfrmMailProgress::TfrmMailProgress(const QString& caption, QWidget* parent) : QDialog(parent) {
  setObjectName("frmMailProgress");
  setWindowTitle(caption);
  setModal(true);
  setMinimumWidth(360);
  auto* layout = new QVBoxLayout(this);
  text_ = new QLabel(QString::fromUtf8(exercises::kConnectingText), this);
  text_->setObjectName("lblProgress");
  text_->setWordWrap(true);
  layout->addWidget(text_);
  bar_ = new QProgressBar(this);
  bar_->setObjectName("pbProgress");
  bar_->setRange(0, 0);  // busy until the work says how long it is
  layout->addWidget(bar_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  cancel_ = new QPushButton(QStringLiteral("取消"), this);
  cancel_->setObjectName("btnCancel");
  connect(cancel_, &QPushButton::clicked, this, &TfrmMailProgress::Cancel);
  buttons->addWidget(cancel_);
  layout->addLayout(buttons);
}

void TfrmMailProgress::Show(const QString& text, int step, int total) {
  // After a cancel, later step texts are dropped so the cancelling message stays visible, while
  // the bar still moves. A total of 0 or less leaves the bar as it is; for example, Show("x", 5,
  // 3) sets the range to 0..3 and the value to 3.
  if (!cancelled_) text_->setText(text);
  if (total > 0) {
    bar_->setRange(0, total);
    bar_->setValue(std::clamp(step, 0, total));
  }
}

void TfrmMailProgress::Cancel() {
  // exchange returns the previous value, so a second press or Esc after cancelling returns without
  // touching the widgets again.
  if (cancelled_.exchange(true)) return;
  cancel_->setEnabled(false);
  text_->setText(QStringLiteral("正在取消，请稍候..."));
}

void TfrmMailProgress::Finish() {
  // done_ is set first so that from now on reject closes the window instead of cancelling.
  done_ = true;
  accept();
}

void TfrmMailProgress::reject() {
  // The work holds connections and files: it stops at its next safe point, then the window closes.
  if (!done_) {
    Cancel();
    return;
  }
  QDialog::reject();
}

namespace {

class TWorkOnThread final : public TMailWork {
 public:
  explicit TWorkOnThread(TfrmMailProgress& window) : window_(window) {
    // Runs on the worker thread. It queues Show with the text already copied into a QString, so
    // the call does not depend on the caller's std::string. It returns at once; false tells the
    // work to stop.
    progress_ = [this](const std::string& text, int step, int total) {
      QMetaObject::invokeMethod(
          &window_, [window = &window_, shown = QString::fromStdString(text), step, total] { window->Show(shown, step, total); },
          Qt::QueuedConnection);
      return !window_.Cancelled();
    };
  }
  const exercises::TMailProgress& Progress() const override { return progress_; }
  void OnWindowThread(const std::function<void()>& job) override {
    // The blocking connection waits until job has run on the window's thread, which lets the
    // lambda capture job by reference. Calling this from the window's own thread would deadlock
    // under Qt's rules.
    QMetaObject::invokeMethod(&window_, [&job] { job(); }, Qt::BlockingQueuedConnection);
  }

 private:
  TfrmMailProgress& window_;
  exercises::TMailProgress progress_;
};

}  // namespace

std::string RunMailWork(QWidget* parent, const QString& caption, const std::function<void(TMailWork& work)>& work,
                        const std::function<void(TfrmMailProgress& window)>& shown) {
  TfrmMailProgress window(caption, parent);
  TWorkOnThread context(window);
  std::string failure;
  // failure is written only by the thread and read only after wait(), which orders the two.
  // Exceptions are caught here because one escaping the thread function would terminate the
  // program.
  std::unique_ptr<QThread> thread(QThread::create([&] {
    try {
      work(context);
    } catch (const std::exception& error) {
      failure = error.what();
    } catch (...) {
      failure = "邮件处理意外中止";
    }
  }));
  // window lives on the calling thread, so Finish is delivered there and ends exec().
  QObject::connect(thread.get(), &QThread::finished, &window, &TfrmMailProgress::Finish);
  // A zero timeout fires only once exec() runs its event loop, so shown sees an open window.
  if (shown) QTimer::singleShot(0, &window, [&] { shown(window); });
  thread->start();
  window.exec();
  // The work refers to window and context; waiting for the thread to end keeps them alive until it
  // no longer uses them.
  thread->wait();
  return failure;
}

}  // namespace zidezo::app
