/*
 * Takes the screenshots of book setup for the learner's first word book that has items: the whole
 * screen, each page of the setup dialog, the state dialog and the algorithm editor. Every window
 * is shown, given time to draw through Settle, handed to save and then hidden. The state dialog
 * and the editor are children of the setup dialog, so they are closed before it.
 */
#include "dialogs/BookSetupShots.h"

#include <Qsci/qsciscintilla.h>

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QStackedWidget>
#include <QTabWidget>

#include "dialogs/AlgorithmEditor.h"
#include "dialogs/BookSetupDialog.h"
#include "dialogs/ReciteStateInfoDialog.h"
#include "learners/User.h"
#include "learners/UserBook.h"

namespace zidezo::app {

namespace {

// Runs twenty rounds of pending events so that layout and painting can finish before a window is
// grabbed.
void Settle() {
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
}

}  // namespace

// Window id 0 grabs the whole primary screen. With no primary screen, no file is written.
void SaveScreen(const QString& file) {
  if (QScreen* screen = QGuiApplication::primaryScreen()) screen->grabWindow(0).save(file);
}

void SaveBookSetupShots(TDataCenter& center, TUser& user, QWidget* parent, const QString& folder,
                        const std::function<void(QWidget&, const QString&)>& save) {
  // Takes the first word book whose statistics count more than zero items. If there is none, no
  // shot is taken.
  TUserBook* book = nullptr;
  for (const auto& each : user.WordBooks()) {
    if (book == nullptr && each->Statistics().total > 0) book = each.get();
  }
  if (book == nullptr) return;
  const QDir shots(folder);
  // Nothing here waits for an answer: the windows are shown, grabbed and closed.
  const TDialogHooks hooks = TDialogHooks::Real();
  TfrmBookSetup setup(center, *book, hooks, parent);
  setup.show();
  Settle();
  SaveScreen(shots.filePath("screen-book-setup.png"));
  for (int page = 0; page < setup.Pages()->count(); ++page) {
    setup.Pages()->setCurrentIndex(page);
    Settle();
    save(setup, shots.filePath(QStringLiteral("book-setup-%1.png").arg(page + 1)));
  }
  // The state dialog is filled from grade 1: its value, its caption and the user's colour key 1.
  TfrmReciteStateInfo state(hooks, book->GradeValue(1), QString::fromStdString(book->GradeCaption(1)),
                            user.Config().ColourKey(1), &setup);
  state.show();
  Settle();
  save(state, shots.filePath("state-info.png"));
  state.hide();

  TfrmSetCodeFormat editor(center, *book, kSpeedAlgorithm, hooks, &setup);
  editor.show();
  // Test runs before the first grab, so algorithm-editor.png shows the editor after its test.
  // Frame index 1 is the editor's second page.
  editor.Test();
  Settle();
  save(editor, shots.filePath("algorithm-editor.png"));
  editor.Frames()->setCurrentIndex(1);
  Settle();
  save(editor, shots.filePath("algorithm-format.png"));
  editor.hide();
  setup.hide();
}

}  // namespace zidezo::app
