/*
 * Builds the reciting world around a TQueueWorld engine and wires it to the Qt side in both
 * directions: renderer events and host requests go into the engine, while every screen-model
 * change comes back out to the renderer, the page buttons and a repaint of the window. The
 * constructor's order matters, because sound_, the popup and the devices must exist before the
 * engine is made, and callbacks that reach engine_ are assigned while it is still null. Start then
 * logs the learner in, opens the start book and starts the music timer. The book menu, imports,
 * setup, book setup and exercises run modal dialogs, most of them inside
 * engine_->WhileCommandRuns, and afterwards tell the engine what changed.
 */
#include "views/ReciteWorld.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>

#include "controls/Colours.h"
#include "dialogs/ImportWordsDialog.h"
#include "dialogs/AnkiImportDialog.h"
#include "dialogs/DesignInterfaceDialog.h"
#include "dialogs/ManageHelpDialog.h"
#include "dialogs/NewTestDialog.h"
#include "exercises/session/NewTestStrategy.h"
#include "dialogs/PrintDialogs.h"
#include "dialogs/BookSetupDialog.h"
#include "dialogs/SetupDialog.h"
#include "dialogs/UserBooksPanel.h"
#include "shell/DataCenterLink.h"
#include "learners/DataCenter.h"
#include "learners/UserBook.h"
#include "learners/ScreenNames.h"
#include "reciting/VirtualKeys.h"
#include "reciting/engine/InterfaceDesign.h"
#include "audio/QtAudioInput.h"
#include "media/SpeakingMedia.h"
#include "reciting/modes/OralStrategy.h"
#include "shell/MainWindow.h"

namespace zidezo::app {

// dialogs_ and host_ get the main window in the initializer list; the remaining parts are made in
// the body in dependency order.
TReciteWorld::TReciteWorld(TDataCenter& center, TUser& user, TfrmZavoDuzade& window,
                           const TAudioOutputFactory& outputs,
                           const TAudioInputFactory& inputs)
    : center_(center), user_(user), window_(window), dialogs_(&window), host_(&window) {
  renderer_ = std::make_unique<TScreenRenderer>(screen_, &window);
  practice_output_ = outputs();
  // An empty input factory falls back to the Qt microphone, so audio_input_ is never null.
  audio_input_ = inputs ? inputs() : std::make_unique<TQtAudioInput>();
  sound_ = std::make_unique<TWorldSound>(center, user, timers_, outputs);
  // Wraps the word output of sound_, which is why sound_ is made first.
  test_audio_ = std::make_unique<TTestAudio>(sound_->WordOutput());
  word_popup_ = std::make_unique<TfrmShowWord>(&window);
  host_.OnPronounce = [this](const std::string& word) { sound_->Pronounce(word); };
  host_.OnSpeak = [this](const std::string& text) { sound_->Speak(text); };
  host_.OnStopPronouncing = [this] { sound_->StopWord(); };
  host_.OnShowWordPopup = [this](const TWordPopup& popup) { word_popup_->ShowPopup(popup, QCursor::pos()); };
  host_.OnCloseWordPopup = [this] { word_popup_->hide(); };
  // engine_ is still null at this point; this callback and the popup's button callback dereference
  // it only when they fire, so neither may fire before the engine is made below.
  sound_->OnNotice = [this](const std::string& text) { engine_->ShowNotice(text); };
  word_popup_->OnButton = [this](TWordPopupButton button, const std::string& name) {
    engine_->WordPopupButton(button, name);
  };
  // One tick a second drives the background music; the timer itself starts only in Start.
  music_timer_.setInterval(1000);
  QObject::connect(&music_timer_, &QTimer::timeout, [this] { sound_->MusicTick(); });
  // The engine gets raw pointers to member devices; those members are declared before engine_ and
  // are therefore destroyed after it.
  TEngineServices services{&metrics_, &timers_, &dialogs_, &host_, center.Paths().root};
  services.practiceOutput = practice_output_.get();
  services.audioInput = audio_input_.get();
  // From here on, every callback that goes through engine_ has a live engine.
  engine_ = std::make_unique<TQueueWorld>(center, user, screen_, services);
  // A key from the screen counts as user activity, so the idle timer is reset before the engine
  // sees the key; modifiers are passed as 0.
  renderer_->OnKey = [this](int key) {
    UserActed();
    engine_->KeyDown(key, 0);
  };
  // Polled by the renderer: the level comes from the top mode only when that mode is an oral
  // practice with media, and is 0 otherwise.
  renderer_->RecordingLevel = [this] {
    const TOralPractice* practice = OralPracticeOf(engine_->TopMode());
    return practice && practice->Media() ? practice->Media()->RecordingLevel() : 0;
  };
  renderer_->OnTip = [this](const TTip& tip, bool ctrl) { engine_->TipClicked(tip, ctrl); };
  renderer_->OnGridMouse = [this](const TGridMouse& mouse) { engine_->GridMouse(mouse); };
  renderer_->OnLink = [this](const std::string& target) { engine_->ReadingLink(target); };
  renderer_->OnReadingMouse = [this](const TReadingMouse& mouse) { engine_->ReadingMouse(mouse); };
  renderer_->OnRowClick = [this](const std::string& name, int value) { engine_->RowControlClicked(name, value); };
  renderer_->OnRowEdit = [this](const std::string& name, const std::string& text) { engine_->RowControlEdited(name, text); };
  renderer_->OnInputEdit = [this](const std::string& name, const std::string& text) { engine_->InputEdited(name, text); };
  renderer_->OnElementClick = [this](const std::string& name) { engine_->ElementClicked(name); };
  // Another program took the focus: the timed modes pause.
  QObject::connect(qApp, &QGuiApplication::applicationStateChanged, renderer_.get(), [this](Qt::ApplicationState state) {
    if (state != Qt::ApplicationActive) engine_->FocusLost();
  });
  host_.OnOpenBookSetup = [this](int focus_group) {
    // The link names no book: the book being recited, else the learner's first word book;
    // without either nothing opens.
    if (TUserBook* book = engine_->RecitedBook()) {
      OpenBookSetup(*book, focus_group);
    } else if (!user_.WordBooks().empty()) {
      OpenBookSetup(*user_.WordBooks().front(), focus_group);
    }
  };
  // The user-setup link runs the same dialog as the menu, opened on the requested group.
  host_.OnOpenUserSetup = [this](int focus_group) { RunSetup(focus_group); };
  // A book named by the engine always opens on focus group 0.
  host_.OnOpenBookSetupOf = [this](TUserBook& book) { OpenBookSetup(book, 0); };
  TMailServices mail;
  mail.paths = center.Paths();
  mail.transport = [] { return exercises::MakeCurlTransport(); };
  mail.dialogs = &dialogs_;
  // Opens the learner's dialog straight on its mail page as a modal dialog.
  mail.editLearner = [this] {
    TMessageBoxes boxes;
    EditUser(center_, &user_, false, boxes, &window_, [](TfrmUser& dialog) {
      dialog.ShowMailPage();
      dialog.exec();
    });
  };
  // mail was moved into the mail windows and is not used after this line.
  mail_ = std::make_unique<TMailWindows>(user, std::move(mail));
  host_.OnSendAnswerSheet = [this](TAdoChannel& bank, int sheet) { mail_->SendAnswerSheet(bank, sheet, &window_); };
  host_.OnOpenPrinting = [this](TUserBook& book) {
    TMessageBoxes messages;
    // A sentence book prints as a sentence list; any other book prints as a word list.
    TfrmPrintList print(book.IsSentenceBook() ? TfrmPrintList::TKind::kSentences : TfrmPrintList::TKind::kWords,
                        user_, &book, messages, &window_);
    print.exec();
  };
  // The design edits the engine live, and Refresh redraws after each change; rejecting cancels,
  // accepting keeps the changes unless Accept fails, which shows the error and cancels. Either way
  // the last Changed redraws the final state.
  host_.OnOpenInterfaceDesign = [this] {
    TInterfaceDesign design(*engine_);
    TfrmDesignInterface dialog(design, &window_);
    dialog.Refresh = [this] { screen_.Changed(); };
    // A RunDialog set by tests replaces the real exec.
    if ((RunDialog ? RunDialog(dialog) : dialog.exec()) == QDialog::Accepted) {
      std::string error;
      if (!design.Accept(error)) {
        engine_->Dialogs().Message(error, "提醒");
        design.Cancel();
      }
    } else {
      design.Cancel();
    }
    screen_.Changed();
  };
  // Assigned last, once the renderer and engine exist: every screen change syncs the renderer,
  // updates the page buttons and repaints the window.
  screen_.OnChanged = [this] {
    renderer_->Sync();
    SyncPageButtons();
    window_.update();
  };
}

TReciteWorld::~TReciteWorld() {
  // Stopped first, so no MusicTick can run while the world is being torn down.
  music_timer_.stop();
  // The modes record what is still given before the screen goes.
  engine_.reset();
  // screen_ is destroyed after renderer_, so its callback is cleared to keep a later change from
  // reaching a destroyed renderer.
  screen_.OnChanged = nullptr;
}

void TReciteWorld::Start() {
  // Logging in happens only once, even if Start is called for a learner already logged in.
  if (!user_.IsLoggedIn()) user_.LoggedIn();
  engine_->OpenStartBook();
  // One tick right away, so the music does not wait a whole second for the first timer tick.
  sound_->MusicTick();
  music_timer_.start();
}

// Forcing a change runs OnChanged, which redraws everything.
void TReciteWorld::Redisplay() { screen_.Changed(); }

// Unlike keys from the renderer, window keys keep their modifiers and do not reset the idle timer.
void TReciteWorld::KeyDown(int virtual_key, int modifiers) { engine_->KeyDown(virtual_key, modifiers); }

QColor TReciteWorld::BackgroundColour() const {
  const TScreenElement* window = screen_.Find(screen::Element(screen::kMainWindow));
  // A colour of 0, or no main-window element at all, means the fixed default colour is used.
  return window && window->colour != 0 ? ColourOf(window->colour) : QColor(0xfb, 0xf8, 0xee);
}

void TReciteWorld::UserActed() { engine_->ResetIdle(); }

void TReciteWorld::ShowHint(const QString& text) { engine_->ShowHint(text.toStdString()); }

// The popup menu lists the books the engine offers, with the current one checked; each action
// captures a raw book pointer and is tied to the menu, so it can only fire while the menu is
// running.
void TReciteWorld::ChooseBook(QPoint global) {
  QMenu menu(&window_);
  menu.setObjectName("pmBooks");
  const auto books = engine_->ChoosableBooks();
  for (TUserBook* book : books) {
    const QString kind = book->IsSentenceBook() ? QStringLiteral("（句子）") : QString();
    QAction* action = menu.addAction(QString::fromStdString(book->Name()) + kind);
    action->setCheckable(true);
    action->setChecked(engine_->CurrentBook() == book);
    QObject::connect(action, &QAction::triggered, &menu, [this, book] { engine_->OpenBook(*book); });
  }
  // With no books, a disabled placeholder keeps the list part of the menu from being empty.
  if (books.empty()) menu.addAction(QStringLiteral("没有书本"))->setEnabled(false);
  // The settings of the book on screen, without going through 设置 → 词库.
  menu.addSeparator();
  QAction* setup = menu.addAction(QStringLiteral("书本设置…"));
  setup->setObjectName("actBookSetup");
  // The current book is captured when the menu is built; without one the setup entry is disabled.
  TUserBook* current = engine_->CurrentBook();
  setup->setEnabled(current != nullptr);
  QObject::connect(setup, &QAction::triggered, &menu, [this, current] {
    if (current != nullptr) OpenBookSetup(*current, 0);
  });
  // A learner's own word list becomes a book of his, opened at once.
  QAction* import = menu.addAction(QStringLiteral("导入单词表…"));
  import->setObjectName("actImportWords");
  QObject::connect(import, &QAction::triggered, &menu, [this] { ImportWordList(); });
  QAction* import_deck = menu.addAction(QStringLiteral("导入 Anki 卡组…"));
  import_deck->setObjectName("actImportAnki");
  QObject::connect(import_deck, &QAction::triggered, &menu, [this] {
    TfrmAnkiImport dialog(center_.Paths(), user_, &window_);
    // Runs the Anki import as an engine command, through RunDialog when tests set it.
    engine_->WhileCommandRuns([&] { return RunDialog ? RunDialog(dialog) : dialog.exec(); });
  });
  menu.exec(global);
}

void TReciteWorld::ImportWordList() {
  TfrmImportWords dialog(center_, user_, &window_);
  // A successful import opens the new book at once.
  dialog.BookImported = [this](TUserBook& book) { engine_->OpenBook(book); };
  engine_->WhileCommandRuns([&] { return RunDialog ? RunDialog(dialog) : dialog.exec(); });
}

void TReciteWorld::ShowManual() { engine_->ShowHelp({}); }

void TReciteWorld::ShowTimeStatistics() { engine_->ShowTimeStatistics(); }

void TReciteWorld::ManageTips() {
  TfrmManageHelp dialog(center_.Channel(), user_.Number(), &window_);
  // Runs directly, without RunDialog or WhileCommandRuns.
  dialog.exec();
  // Whatever changed shows at once: the tip lists are read again.
  if (dialog.Changed()) engine_->TipsChanged();
}

// Only an accepted dialog starts a test; the test is given test_audio_, and the screen is redrawn
// afterwards.
void TReciteWorld::StartExercise() {
  TfrmNewTest dialog(center_, user_, dialogs_, &window_);
  dialog.SetMailWindows(mail_.get());
  const int result = engine_->WhileCommandRuns([&] { return RunDialog ? RunDialog(dialog) : dialog.exec(); });
  if (result != QDialog::Accepted) return;
  exercises::StartTest(*engine_, dialog.Result(), test_audio_.get());
  screen_.Changed();
}

// Closing is allowed only when the engine agrees for all of its modes.
bool TReciteWorld::MayClose() { return engine_->MayCloseAll(); }

void TReciteWorld::SetupUser() { RunSetup(0); }

void TReciteWorld::RunSetup(int focus_group) {
  // The setup dialog and its panel connections are made only once, on first use, with setup_ as
  // the context object; later calls reuse them.
  if (!setup_) {
    setup_ = std::make_unique<TfrmSetup>(center_, user_, &window_);
    setup_->ApplyUserSettings = [this] { window_.ApplyUserSettings(); };
    setup_->UsersChanged = [this] { window_.BuildUserMenu(); };
    // "书本设置…" of the book panels.
    for (TfmeUserBooks* panel : {setup_->WordBooks(), setup_->SentenceBooks()}) {
      // A missing panel is skipped.
      if (panel == nullptr) continue;
      QObject::connect(panel, &TfmeUserBooks::bookSetupRequested, setup_.get(), [this](TUserBook* book) {
        if (book != nullptr) OpenBookSetup(*book, 0);
      });
      QObject::connect(panel, &TfmeUserBooks::bookImported, setup_.get(), [this](TUserBook* book) {
        if (book != nullptr) engine_->OpenBook(*book);
      });
    }
  }
  // The focus group applies to this run only; resetting it to 0 makes later opens start at the
  // default group.
  setup_->SetFocusGroup(focus_group);
  const int result = setup_->exec();
  setup_->SetFocusGroup(0);
  // A cancelled setup changes nothing in the engine; the screen is just redrawn.
  if (result != QDialog::Accepted) {
    Redisplay();
    return;
  }
  // Modes that show what changed are redone when they next come to the top.
  if (setup_->ChangeMask() > 0) engine_->RequestReset(setup_->ChangeMask());
  // The three "更改…" boxes say which of the pictures and the music start afresh.
  window_.ApplyUserSettings((setup_->ChangeDesktopPicture() ? TfrmZavoDuzade::kDesktopPicture : 0) |
                            (setup_->ChangeBookPicture() ? TfrmZavoDuzade::kBookPicture : 0));
  // The music is reloaded only when its box asks for it.
  if (setup_->ChangeMusic()) sound_->ReloadMusic();
  // The top mode is activated again so it picks up the new settings.
  engine_->ActivateTop();
  // false shows all relations and true shows all categories; both can run after one setup.
  if (setup_->ShowAllRelations()) engine_->ShowAllRelations(false);
  if (setup_->ShowAllCategories()) engine_->ShowAllRelations(true);
}

void TReciteWorld::OpenBookSetup(TUserBook& book, int focus_group) {
  // Built with BookSetupHooks, so tests can script both the dialog and its modal pieces.
  TfrmBookSetup dialog(center_, book, BookSetupHooks, &window_);
  dialog.SetFocusGroup(focus_group);
  engine_->WhileCommandRuns([&] { return BookSetupHooks.run(dialog); });
  // The engine is told only when the dialog reports that the book changed.
  if (dialog.BookChanged()) engine_->BookSettingsChanged(book);
}

void TReciteWorld::SyncPageButtons() {
  const TPageButtons& pages = screen_.PageButtons();
  const std::pair<const char*, bool> buttons[] = {
      {"btnFirst", pages.first}, {"btnPrior", pages.prior}, {"btnNext", pages.next}, {"btnLast", pages.last}};
  // Each page button is enabled from the screen model's state; a button the window does not have
  // is skipped.
  for (const auto& [name, enabled] : buttons) {
    if (auto* button = window_.Button(name)) button->setEnabled(enabled);
  }
}

TWorldFactory ReciteWorldFactory(TDataCenter& center, TAudioOutputFactory outputs, TAudioInputFactory inputs) {
  // center is captured by reference and must outlive the factory, while the two device factories
  // are copied; with no current user no world is made and null is returned.
  return [&center, outputs, inputs](TfrmZavoDuzade& window) -> std::unique_ptr<IWorld> {
    TUser* user = center.CurrentUser();
    if (user == nullptr) return nullptr;
    return std::make_unique<TReciteWorld>(center, *user, window, outputs, inputs);
  };
}

}  // namespace zidezo::app
