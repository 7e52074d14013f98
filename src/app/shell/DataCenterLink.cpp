/*
 * Adapts the data center and its installation on the data root to the program-data interface that
 * the entry uses. That interface covers opening, company settings, the learner list, login and the
 * current learner's display settings. EditUser runs the user dialog and stores input through the
 * learner or, for a new learner, the center. RunProgram parses the options, chooses message boxes
 * or error-stream messages, and passes the data link and entry options to RunEntry. With
 * --screenshot DIR it swaps the login and main-window hooks for a scripted tour that saves each
 * window as a PNG in DIR and then closes the main window. A fake microphone goes in through the
 * world factory, and its address is shared through a shared_ptr cell.
 */
#include "shell/DataCenterLink.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCommandLineParser>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QSpinBox>
#include <QPrintPreviewDialog>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <cmath>
#include <functional>
#include <random>

#include "base/Clock.h"
#include "data/Ini.h"
#include "dialogs/ImportWordsDialog.h"
#include "dialogs/BookSetupShots.h"
#include "dialogs/DesignInterfaceDialog.h"
#include "dialogs/ListenMaterialDialog.h"
#include "dialogs/ManageHelpDialog.h"
#include "dialogs/ReceiveMailDialogs.h"
#include "dialogs/SendMailDialog.h"
#include "dialogs/NewTestDialog.h"
#include "dialogs/QuestionSuiteFrame.h"
#include "dialogs/SetupDialog.h"
#include "shell/Translations.h"
#include "exercises/bank/Vocabulary.h"
#include "exercises/bank/ExerciseBank.h"
#include "exercises/grammar/GrammarStrategy.h"
#include "exercises/session/NewTestStrategy.h"
#include "dialogs/PrintDialogs.h"
#include "learners/Lookup.h"
#include "learners/UserBook.h"
#include "learners/User.h"
#include "reciting/modes/BookModes.h"
#include "views/Report.h"
#include "learners/NewInstallation.h"
#include "learners/ScreenNames.h"
#include "reciting/engine/InterfaceDesign.h"
#include "media/AudioInput.h"
#include "media/Background.h"
#include "reciting/modes/BookModes.h"
#include "shell/Entry.h"
#include "reciting/modes/LookupModes.h"
#include "views/ReciteWorld.h"
#include "shell/LoginDialog.h"
#include "shell/Pictures.h"

namespace zidezo::app {

namespace {

QString PathText(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// The picture of a background setting (user key 27 or 28): none, the chosen file, or a random
// picture of the folder, new at every show.
QString PictureOf(int mode, const std::filesystem::path& folder, const std::string& chosen) {
  // One generator, seeded once from random_device on the first call and shared by both pictures
  // and every later show, so calls never reseed it.
  static std::mt19937 generator{std::random_device{}()};
  // Draws an index in [0, count-1]; for count 3 it yields 0, 1 or 2, so the range assumes count is
  // at least 1.
  const auto random = [](std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(generator); };
  const auto file = ChooseBackgroundFile(mode, folder, chosen, kPictureKinds, random);
  // When no file is chosen the result is an empty QString.
  return file ? PathText(*file) : QString();
}

}  // namespace

// paths_ is declared before center_, so it is initialised first; it copies paths before the move
// into center_, and both get the full paths.
TDataCenterLink::TDataCenterLink(DataPaths paths) : paths_(paths), center_(std::move(paths)) {
  // Points the default settings file at this root's settings file at construction, before Open is
  // called.
  SetDefaultSettingsFile(paths_.SettingsFile().string());
}

bool TDataCenterLink::Open(std::string& error) {
  // Installation comes first, and the center is opened only if it succeeds, by short-circuit;
  // error is left to whichever step failed.
  return EnsureInstallation(paths_, error) && center_.Open(error);
}

QString TDataCenterLink::CompanyValue(const char* key) const {
  // The settings file is read anew on each call, so a value changed on disk shows on the next
  // call.
  TIni settings(paths_.SettingsFile().string());
  settings.Section = "Company";
  return QString::fromStdString(settings.ReadString(key));
}

QString TDataCenterLink::PublisherName() const { return CompanyValue("Name"); }
QString TDataCenterLink::WebSite() const { return CompanyValue("WebSite"); }
QString TDataCenterLink::StartWarning() const {
  QStringList lines;
  for (const std::string& problem : OptionalDatabaseProblems(paths_)) lines << QString::fromStdString(problem);
  // Empty when no optional database reports a problem; otherwise a line saying the sentence or
  // dictionary database is unavailable but the program runs without them, then one problem per
  // line.
  if (lines.isEmpty()) return {};
  return QStringLiteral("例句或词典数据库不可用，程序没有例句和词典也能运行：\n") + lines.join('\n');
}

QString TDataCenterLink::DataRoot() const { return PathText(paths_.root); }

QStringList TDataCenterLink::LearnerNames() const {
  QStringList names;
  // Names come in the center's learner order, the order that CurrentLearnerIndex and Login index
  // into.
  for (const TUser* user : center_.Learners()) names << QString::fromStdString(user->Name());
  return names;
}

int TDataCenterLink::CurrentLearnerIndex() const {
  const auto learners = center_.Learners();
  for (size_t i = 0; i < learners.size(); ++i) {
    // Matches by pointer identity; -1 when nobody is logged in or the current user is not in the
    // list.
    if (learners[i] == center_.CurrentUser()) return static_cast<int>(i);
  }
  return -1;
}

bool TDataCenterLink::Login(int index, const QString& password) {
  // Cleared first, so an out-of-range index returns false with an empty LoginFailure instead of an
  // old message.
  login_failure_.clear();
  const auto learners = center_.Learners();
  if (index < 0 || index >= static_cast<int>(learners.size())) return false;
  std::string failure;
  const bool logged_in = center_.Login(learners[static_cast<size_t>(index)], password.toStdString(), &failure);
  // The center's reason is kept even on success, where it may be empty.
  login_failure_ = QString::fromStdString(failure);
  return logged_in;
}

void TDataCenterLink::MarkCurrentActive() {
  // Does nothing when nobody is logged in.
  if (const TUser* user = center_.CurrentUser()) center_.MarkUserActive(user->Number());
}

TLearnerDisplay TDataCenterLink::CurrentDisplay() const {
  TLearnerDisplay display;
  const TUser* user = center_.CurrentUser();
  // With no current user, every field keeps TLearnerDisplay's defaults.
  if (user == nullptr) return display;
  const TUserConfig& config = user->Config();
  display.desktop_colour = config.Key(22);
  display.show_desktop = config.Flag(21);
  display.desktop_picture_mode = config.Key(27);
  display.book_picture_mode = config.Key(28);
  display.centre_on_hot_key = config.Flag(14);
  // Pictures are chosen on each call, so with a random mode two calls can give different files.
  display.desktop_picture = PictureOf(display.desktop_picture_mode, user->DesktopFolder(), user->DeskTopPicture());
  display.book_picture = PictureOf(display.book_picture_mode, user->BookFolder(), user->BookPicture());
  return display;
}

TUser* EditUser(TDataCenter& center, TUser* user, bool view_only, IDialogs& dialogs, QWidget* parent,
                const TUserDialogRun& run) {
  // Starts as the given learner; only a successful create in the store callback replaces it, so a
  // cancelled new-learner dialog returns null and an edit returns the same pointer.
  TUser* result = user;
  // A null user gives the dialog no fields: a blank form for a new learner.
  TfrmUser dialog(user != nullptr ? &user->Fields() : nullptr, view_only, ValidateUserInput, dialogs, parent);
  // An empty return means stored; any text is the refusal the dialog shows. A duplicate-name error
  // passes through as it is, and other errors are prefixed with a note that the user data or new
  // user was not saved. The captures by reference stay valid because the dialog runs inside this
  // function.
  dialog.SetStore([&](const TUserFields& fields) -> std::string {
    std::string error;
    if (user != nullptr) {
      if (user->Save(fields, &error)) return {};
      return error == kDuplicateUserNameMessage ? error : "用户信息没有保存：" + error;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TUser* created = center.CreateUser(fields, error);
    // The cursor is restored before the result is checked, so a failed create also resets it.
    QApplication::restoreOverrideCursor();
    if (created == nullptr) return error == kDuplicateUserNameMessage ? error : "新用户没有保存：" + error;
    result = created;
    return {};
  });
  if (run) {
    // The run hook replaces exec() and must drive the dialog itself.
    run(dialog);
  } else {
    dialog.exec();
  }
  return result;
}

namespace {

// Lets the windows of a screenshot lay themselves out and paint before they are grabbed.
void Settle(int rounds = 20) {
  // Twenty rounds by default; callers pass 5, 10 or 40 where a window needs fewer or more.
  for (int i = 0; i < rounds; ++i) QCoreApplication::processEvents();
}

// Messages of an unattended run go to the error stream instead of waiting for a click.
class TPrintedMessages : public IDialogs {
 public:
  void Message(QWidget*, const QString& caption, const QString& text, TMessageKind) override {
    // The message kind is ignored; each message becomes one warning line, "caption: text".
    qWarning("%s: %s", qUtf8Printable(caption), qUtf8Printable(text));
  }
};

// --screenshot DIR: saves the login dialog and the main window as pictures, then ends.
void SaveShot(QWidget& widget, const QString& file) {
  // ARGB32 so that pixels outside the widget's mask can be made fully transparent.
  QImage shot = widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  const QRegion shape = widget.mask();
  // Only shaped widgets are touched; their check costs one contains() per pixel.
  if (!shape.isEmpty()) {
    for (int y = 0; y < shot.height(); ++y) {
      for (int x = 0; x < shot.width(); ++x) {
        if (!shape.contains(QPoint(x, y))) shot.setPixel(x, y, qRgba(0, 0, 0, 0));
      }
    }
  }
  shot.save(file);
}

// Each word-book format on its own screen (scripts/screenshot): book key 6 of the open book set in
// turn, the book opened afresh, a step of the mode taken; mode-<name>.png. The format is put back.
void SaveFormatShots(TfrmZavoDuzade& window, TReciteWorld& world, const QString& shots) {
  TQueueWorld& engine = world.Engine();
  TUserBook* book = engine.CurrentBook();
  // Nothing is shot without an open book or on a sentence book.
  if (book == nullptr || book->IsSentenceBook()) return;
  const int user = book->User().Number();
  // The book's own format is remembered so it can be put back after the loop.
  const int before = book->Config().Key(BookKey::kReciteFormat);
  struct TShot {
    int format;
    const char* name;
    std::vector<int> keys;
    const char* typed;
  };
  // Each entry gives the format, the file-name part, the keys pressed after opening, and optional
  // text typed first; "listen-selected" reuses the listen format and moves the selection down
  // twice.
  const std::vector<TShot> formats = {
      {kReverseFormat, "reverse", {Qt::Key_Space}, nullptr},
      {kListenFormat, "listen", {Qt::Key_2}, nullptr},
      {kListenFormat, "listen-selected", {Qt::Key_Down, Qt::Key_Down}, nullptr},
      {kDictationFormat, "dictation", {Qt::Key_Return}, "teh"},
      {kPictureFormat, "picture", {Qt::Key_Space}, nullptr},
      {kLikeOtherFormat, "cards", {Qt::Key_Space}, nullptr},
      {kTimedLoopFormat, "timed-loop", {Qt::Key_Return}, nullptr},
      {kTimedListeningFormat, "timed-listening", {Qt::Key_Return, Qt::Key_Space}, nullptr},
      {kSpellingFormat, "spelling", {Qt::Key_Return}, "appel"},
  };
  for (const TShot& shot : formats) {
    // After the format is written, Reset and OpenBook rebuild the screen in the new format instead
    // of keeping the old mode.
    book->Config().SetKey(user, book->Number(), shot.format, BookKey::kReciteFormat);
    engine.Reset();
    engine.OpenBook(*book);
    QCoreApplication::processEvents();
    // The text is typed before the keys, so Return then submits the typed word.
    if (shot.typed != nullptr) engine.TypeText(shot.typed);
    for (int key : shot.keys) window.HandleKey(key, Qt::NoModifier);
    Settle(10);
    SaveShot(window, QDir(shots).filePath(QStringLiteral("mode-%1.png").arg(shot.name)));
  }
  // The remembered format is restored and the book reopened, so later shots see it as it was.
  book->Config().SetKey(user, book->Number(), before, BookKey::kReciteFormat);
  engine.Reset();
  engine.OpenBook(*book);
  QCoreApplication::processEvents();
}

namespace {

// The test dialog, a test page with a material and its options, the marked paper and the review
// with explanations: the ready learner takes the first sample paper with every key right.
void ShootExercises(TfrmZavoDuzade& window, const QString& shots) {
  auto* world = dynamic_cast<TReciteWorld*>(window.World());
  if (world == nullptr) return;
  // This stands in for exec: it shoots the dialog with lower levels included, shows the papers,
  // selects paper 1, takes the test and returns the dialog's result.
  world->RunDialog = [shots](QDialog& shown) {
    auto& dialog = static_cast<TfrmNewTest&>(shown);
    dialog.SetIncludeBelow(true);
    dialog.show();
    Settle();
    SaveShot(dialog, QDir(shots).filePath("test-dialog.png"));
    dialog.ShowPapers(true);
    dialog.PaperManager()->Select(TFmeQuestionSuite::kPaper, 1);
    dialog.TakeTest();
    return dialog.result();
  };
  world->StartExercise();
  // Cleared at once so later dialogs run normally.
  world->RunDialog = nullptr;
  auto* test = dynamic_cast<exercises::TNewTestStrategy*>(world->Engine().TopMode());
  // The rest runs only when the test strategy is the top mode, that is, when the test started.
  if (test == nullptr) return;
  // Goes to the first page that has a row matching wanted, at position 0, and repaints; when no
  // row matches, the page stays.
  auto show_page = [&](auto wanted) {
    for (int page = 0; page < test->PageCount(); ++page) {
      for (const exercises::TPageRow& row : test->Pages()[page].rows) {
        if (wanted(row)) {
          test->GoTo(page, 0);
          world->Screen().Changed();
          Settle();
          return;
        }
      }
    }
  };
  auto shoot = [&](const char* name) { SaveShot(window, QDir(shots).filePath(name)); };
  show_page([](const exercises::TPageRow& row) { return row.question != nullptr && row.question->IsMaterial() && row.kind == exercises::TRowKind::Text; });
  shoot("test-page.png");
  // Answers with each key. A written question gets "My answer." in its first part, and at least
  // one part is made. A multi-choice question chooses every option whose bit is set in KeyIndex,
  // with bit 0 as option 1: KeyIndex 5 (binary 101) chooses options 1 and 3. Any other question
  // chooses KeyIndex directly.
  for (exercises::TQuestion* question : test->Session().Answerable()) {
    if (question->Written()) {
      question->AnswerParts.assign(std::max<std::size_t>(1, question->AnswerParts.size()), std::string());
      question->AnswerParts[0] = "My answer.";
    } else if (question->QuestionType == exercises::kMultiChoice) {
      // Only bits 0 to 8 are tested, so at most nine options.
      for (int bit = 0; bit < 9; ++bit) {
        if (question->KeyIndex & (1 << bit)) test->Session().ChooseOption(*question, bit + 1);
      }
    } else {
      test->Session().ChooseOption(*question, question->KeyIndex);
    }
  }
  // The first press marks the paper; the second goes on to the review, where the explanation page
  // is then sought.
  test->PressButton();
  world->Screen().Changed();
  Settle();
  shoot("test-result.png");
  test->PressButton();
  show_page([](const exercises::TPageRow& row) { return row.kind == exercises::TRowKind::Explanation; });
  shoot("test-review.png");
  // The first article of the sample grammar database, as its questions' grammar jump opens it.
  const std::string grammar = world->Engine().Center().Paths().GrammarDatabase().string();
  // Opens article 1; the grammar shot is saved only when the jump succeeds.
  if (exercises::JumpToGrammar(world->Engine(), grammar, exercises::TestContentKey(world->Engine().Center().Paths()), nullptr, 1)) {
    world->Screen().Changed();
    Settle();
    shoot("grammar.png");
  }
}

// The mail windows as a learner sees them: the answer file to his two teachers, the range of a
// receive and the mails a teacher sent. No network is touched.
void ShootMail(TfrmZavoDuzade& window, const QString& shots) {
  auto* world = dynamic_cast<TReciteWorld*>(window.World());
  if (world == nullptr) return;
  exercises::TSendJob job;
  const std::string answers = "示例试卷一：听力、词汇和阅读答题信息(学生)";
  for (const char* teacher : {"wang.laoshi@school.example", "li.laoshi@school.example"}) {
    // Both recipients get the same attachment: the answer title plus ".ans" in the attachment
    // folder.
    job.recipients.push_back({"None", teacher, answers, {world->Engine().Center().Paths().Attachment() / (answers + ".ans")}});
  }
  // Shown rather than exec'd, so it is grabbed and closed without sending.
  TfrmSendMail send(job, world->Engine().Dialogs(), &window);
  send.Body()->setPlainText(QStringLiteral("王老师好：\n这是我第一单元测验的答案，请批改。"));
  send.show();
  Settle();
  SaveShot(send, QDir(shots).filePath("mail-send.png"));
  send.close();

  // The range starts at today; checking Period shows the period choice.
  TfrmReceiveRange range(DayOf(Now()), &window);
  range.Period()->setChecked(true);
  range.show();
  Settle();
  SaveShot(range, QDir(shots).filePath("mail-range.png"));
  range.close();

  std::vector<exercises::TOfferedMail> offered;
  const struct {
    const char* title;
    const char* sent;
    const char* size;
    const char* body;
  } mails[] = {{"第二单元测验", "2026-12-11_16:20:05", "215K", "第二单元测验，周五交。"},
               {"第一单元测验答案和批改", "2026-12-09_09:12:44", "3K", "答案和批改都在附件里，请导入。"},
               {"第一单元测验", "2026-12-02_17:45:10", "188K", "第一单元测验，周五交。"}};
  // The three mails are numbered 7, 6 and 5 in list order.
  int number = 7;
  for (const auto& mail : mails) {
    exercises::TOfferedMail offer;
    offer.number = number--;
    offer.title = mail.title;
    offer.sender = "wang.laoshi@school.example";
    offer.sentText = mail.sent;
    offer.sizeText = mail.size;
    offer.body = mail.body;
    offered.push_back(offer);
  }
  TfrmReceiveChoice choice(offered, &window);
  choice.show();
  // The first mail is made current so the shot shows a selection.
  choice.List()->setCurrentItem(choice.List()->topLevelItem(0));
  Settle();
  SaveShot(choice, QDir(shots).filePath("mail-receive.png"));
  choice.close();
}

// "设计界面" over the reciting screen (design.png): two status labels selected and moved, shown
// opaque as the dialog shows them; closed with "取消", so nothing is stored.
void ShootDesign(TfrmZavoDuzade& window, const QString& shots) {
  auto* world = dynamic_cast<TReciteWorld*>(window.World());
  if (world == nullptr) return;
  // Stands in for exec: selects the page-number and page-count labels, sets their top to 600,
  // composes the picture and returns Rejected, as "取消" would.
  world->RunDialog = [&window, shots](QDialog& shown) {
    auto& design = dynamic_cast<TfrmDesignInterface&>(shown);
    design.show();
    design.Elements()->clearSelection();
    for (int row = 0; row < design.Elements()->count(); ++row) {
      const QString name = design.Elements()->item(row)->text();
      if (name.endsWith(QString::fromUtf8(screen::kPageNumber)) || name.endsWith(QString::fromUtf8(screen::kPageCount))) {
        design.Elements()->item(row)->setSelected(true);
      }
    }
    design.Box(kAttrTop)->setValue(600);
    Settle();
    // One picture of both windows: the screen behind, the dialog where it stands over it.
    QImage shot = window.grab().toImage();
    QPainter painter(&shot);
    // The dialog's pixmap is drawn at its frame offset from the window's frame, so it appears
    // where it stands on screen.
    painter.drawPixmap(design.frameGeometry().topLeft() - window.frameGeometry().topLeft(), design.grab());
    painter.end();
    shot.save(QDir(shots).filePath("design.png"));
    return static_cast<int>(QDialog::Rejected);
  };
  window.HandleKey(Qt::Key_I, Qt::NoModifier);
  world->RunDialog = nullptr;
  Settle(10);
}

// The speaking practice on the learner's library sentence book: the model's waveform, and the
// learner's own after a recording (a made-up voice on the screenshot's microphone).
void ShootSpeaking(TfrmZavoDuzade& window, TDataCenter& center, TFakeAudioInput* microphone, const QString& shots) {
  auto* world = dynamic_cast<TReciteWorld*>(window.World());
  TUser* user = center.CurrentUser();
  // A missing world, learner or fake microphone skips the shot.
  if (world == nullptr || user == nullptr || microphone == nullptr) return;
  std::string error;
  TUserBook* book = user->AddLibraryBook(kSentenceBook, 1001, "日常实用句子", error);
  if (book == nullptr) return;
  // The oral format makes opening the book start the speaking practice.
  book->Config().Set(BookKey::kReciteFormat, kOralFormat);
  if (!world->Engine().OpenBook(*book)) return;
  // The Return presses before and after Deliver bracket the made-up recording.
  window.HandleKey(Qt::Key_Return, Qt::NoModifier);
  const TPcmFormat format = microphone->format;
  std::vector<std::int16_t> voice;
  // Two seconds of frames at the microphone's sample rate.
  const int frames = format.sampleRate * 2;
  for (int frame = 0; frame < frames; ++frame) {
    const double t = static_cast<double>(frame) / format.sampleRate;
    // A rectified envelope with a period of 2/3 s gives three humps of 1/3 s in two seconds; at t
    // = 1/6 s it is sin(π/2) = 1, so the 180 Hz tone peaks at 12000, within int16.
    const double syllables = std::max(0.0, std::sin(t * 3.1415926 * 3.0));
    const auto sample = static_cast<std::int16_t>(12000 * syllables * std::sin(t * 2 * 3.1415926 * 180));
    // The same sample goes to every channel, frame by frame.
    for (int channel = 0; channel < format.channels; ++channel) voice.push_back(sample);
  }
  microphone->Deliver(voice);
  window.HandleKey(Qt::Key_Return, Qt::NoModifier);
  Settle();
  SaveShot(window, QDir(shots).filePath("speaking.png"));
  window.HandleKey(Qt::Key_Space, Qt::NoModifier);  // quiet for the shots after it
}

// "导入单词表": the preview of a class list (a merged and a refused line among its first rows), the
// progress of its import, and the summary.
void ShootImportWords(TfrmZavoDuzade& window, TDataCenter& center, const QString& shots) {
  TUser* user = center.CurrentUser();
  if (user == nullptr) return;
  // The list is written to the center's temp folder.
  const QString file = QDir(QString::fromStdString(center.Paths().Temp().string())).filePath("第三单元单词.csv");
  QFile out(file);
  if (!out.open(QIODevice::WriteOnly)) return;
  // A header, a repeated word in another case and a row without a word among the first rows, then
  // 60000 made-up rows so the import lasts long enough for a progress shot.
  QString text = QStringLiteral(
      "单词,音标,释义\nharvest,/ˈhɑːvɪst/,\"n. 收获, 收成\"\nmeadow,/ˈmedəʊ/,n. 草地\norchard,/ˈɔːtʃəd/,n. 果园\n"
      "Harvest,,v. 收割\nbarn,/bɑːn/,n. 谷仓\n,/ə/,n. 没有单词的一行\nscarecrow,/ˈskeəkrəʊ/,n. 稻草人\n");
  for (int i = 0; i < 60000; ++i) text += QStringLiteral("unitword%1,,n. 单词%1\n").arg(i);
  out.write(text.toUtf8());
  out.close();
  TfrmImportWords dialog(center, *user, &window);
  dialog.show();
  dialog.FileEdit()->setText(file);
  // Emitting returnPressed acts like Enter in the file box, which loads the preview.
  emit dialog.FileEdit()->returnPressed();
  Settle();
  SaveShot(dialog, QDir(shots).filePath("import-preview.png"));
  dialog.ImportButton()->click();
  while (dialog.Running() && dialog.Progress()->value() < dialog.Progress()->maximum() / 3) QCoreApplication::processEvents();
  Settle(5);
  SaveShot(dialog, QDir(shots).filePath("import-progress.png"));
  while (dialog.Running()) QCoreApplication::processEvents();
  Settle();
  SaveShot(dialog, QDir(shots).filePath("import-summary.png"));
  dialog.close();
}

}  // namespace

// The word-list window on the learner's first book with words, every word shown, and the first
// page of its preview.
void SavePrintShots(TDataCenter& center, const std::string& learner, IDialogs& dialogs, QWidget& window,
                    const QString& shots) {
  TUser* user = FindLearnerByName(center, learner);
  if (user == nullptr) return;
  TUserBook* book = nullptr;
  for (const auto& each : user->WordBooks()) {
    // The first word book with a nonzero total; when none has words, book stays null and the list
    // gets null.
    if (book == nullptr && each->Statistics().total > 0) book = each.get();
  }
  TfrmPrintList list(TfrmPrintList::TKind::kWords, *user, book, dialogs, &window);
  list.Comparison()->setCurrentIndex(1);  // " <=": every new word
  list.show();
  Settle();
  SaveShot(list, QDir(shots).filePath("print-words.png"));
  const TWordPrintSettings settings = TWordPrintSettings::Load(user->Config());
  // The print table is built from the rows the list shows, with the learner's stored word-print
  // settings.
  const auto rows = BuildWordPrintTable(list.Shown(), settings, TReportMetrics());
  auto preview = TdmReport::WordsPreview(rows, ReportOptions(settings.layout), &window);
  // A fixed 900×720 so the preview shot has a set size.
  preview->resize(900, 720);
  preview->show();
  Settle(40);
  SaveShot(*preview, QDir(shots).filePath("print-preview.png"));
  // Default listening options, and the folder remembered by the list's listening run.
  TfrmListenMaterial listening(TListeningOptions{}, list.ListeningRun().RememberedFolder(), &list);
  listening.WordTrans()->setChecked(true);
  listening.show();
  Settle();
  SaveShot(listening, QDir(shots).filePath("listening-material.png"));
}

// Every page of the setup dialog the learner sees, as "setup-1.png" onwards in tab order.
void SaveSetupShots(TDataCenter& center, TUser& user, QWidget& window, const QString& shots) {
  TfrmSetup setup(center, user, &window);
  setup.show();
  Settle();
  // A whole-screen shot while setup is shown.
  SaveScreen(QDir(shots).filePath("screen-setup.png"));
  int shown = 0;
  // Hidden tabs are skipped and not counted, so numbers stay consecutive: with tab 1 of 0–3
  // hidden, tabs 0, 2 and 3 become setup-1, -2 and -3.
  for (int page = 0; page < setup.Pages()->count(); ++page) {
    if (!setup.Pages()->isTabVisible(page)) continue;
    setup.Pages()->setCurrentIndex(page);
    Settle();
    SaveShot(setup, QDir(shots).filePath(QStringLiteral("setup-%1.png").arg(++shown)));
  }
  // reject closes setup as Cancel does.
  setup.reject();
  // A question as the program asks it, with Qt's standard buttons in Chinese.
  QMessageBox question(QMessageBox::Question, QStringLiteral("提醒"), QStringLiteral("您确实要删除当前用户吗？"),
                       QMessageBox::Ok | QMessageBox::Cancel, &window);
  // Shown modeless, grabbed and hidden, so no click is needed.
  question.show();
  Settle();
  SaveShot(question, QDir(shots).filePath("message-box.png"));
  question.hide();
}

// The statistics and look-up modes over the reciting screen, each shot and closed again.
void SaveLookupShots(TfrmZavoDuzade& window, const QString& shots) {
  auto* world = dynamic_cast<TReciteWorld*>(window.World());
  if (world == nullptr) return;
  TQueueWorld& engine = world->Engine();
  // Notes the mode depth, opens, shoots, then pops back to that depth; the loop stops early if
  // PopMode refuses.
  auto shoot = [&](const char* file, const std::function<void()>& open) {
    const int depth = engine.ModeCount();
    open();
    Settle(10);
    SaveShot(window, QDir(shots).filePath(file));
    while (engine.ModeCount() > depth && engine.PopMode()) {
    }
    QCoreApplication::processEvents();
  };
  shoot("book-statistics.png", [&] { window.HandleKey(Qt::Key_U, Qt::NoModifier); });
  shoot("time-statistics.png", [&] { engine.ShowTimeStatistics(); });
  shoot("word-info.png", [&] { window.HandleKey(Qt::Key_Q, Qt::NoModifier); });
  // "the" matches the word used for the pop-up shot.
  shoot("examples.png", [&] { engine.WordPopupButton(TWordPopupButton::AllExamples, "the"); });
  shoot("dictionary.png", [&] { engine.WordPopupButton(TWordPopupButton::Dictionary, "the"); });
  shoot("dictionary-went.png", [&] { engine.WordPopupButton(TWordPopupButton::Dictionary, "went"); });
  shoot("search.png", [&] {
    TSearchRequest request;
    request.text = "th*";
    request.wholeDictionary = true;
    engine.PushMode(std::make_unique<TSearchStrategy>(engine, engine.CurrentBook(), request));
  });
  // A relation of the search's results, then every relation and every category of the learner.
  shoot("relations.png", [&] {
    TSearchRequest request;
    request.text = "an*";
    engine.PushMode(std::make_unique<TSearchStrategy>(engine, engine.CurrentBook(), request));
    // Ctrl+S over the search results opens a relation of them.
    window.HandleKey(Qt::Key_S, Qt::ControlModifier);
  });
  // false lists relations and true lists categories.
  shoot("all-relations.png", [&] { engine.ShowAllRelations(false); });
  shoot("all-categories.png", [&] { engine.ShowAllRelations(true); });
}

}  // namespace

int RunProgram(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName("zidezo");
  QApplication::setWindowIcon(ProgramIcon());
  InstallQtTranslations(application);
  QCommandLineParser parser;
  parser.addHelpOption();
  // --home DIR chooses the data folder; --screenshot DIR is hidden from the help.
  parser.addOption({"home", QStringLiteral("数据文件夹"), "DIR"});
  QCommandLineOption screenshot("screenshot", "", "DIR");
  screenshot.setFlags(QCommandLineOption::HiddenFromHelp);
  parser.addOption(screenshot);
  // process() prints help and exits on --help, and exits on an unknown option.
  parser.process(application);

  TMessageBoxes message_boxes;
  // An empty --home is a mistake (an unset variable), never the default data root.
  if (parser.isSet("home") && parser.value("home").isEmpty()) {
    message_boxes.Message(nullptr, QStringLiteral("提醒"), QStringLiteral("选项 --home 的值不能为空。"), TMessageKind::kError);
    // Exit code 2 for this usage error.
    return 2;
  }
  // An unset --home hands ResolveDataRoot an empty string.
  DataPaths paths{ResolveDataRoot(parser.value("home").toStdString())};
  TDataCenterLink data(paths);
  TPrintedMessages printed;
  TEntryOptions options;
  // The default world factory; a screenshot run replaces it.
  options.world_factory = ReciteWorldFactory(data.Center());
  const QString shots = parser.value(screenshot);
  // Normal runs show message boxes; screenshot runs print messages so that nothing waits for a
  // click.
  IDialogs& dialogs = shots.isEmpty() ? static_cast<IDialogs&>(message_boxes) : printed;
  if (!shots.isEmpty()) {
    QDir().mkpath(shots);
    options.use_hot_key = false;
    // Shoots the login dialog, tries the login without waiting, and carries on only when it was
    // not cancelled.
    options.run_login = [shots](TfrmLogin& login) {
      login.show();
      Settle();
      SaveShot(login, QDir(shots).filePath("login.png"));
      login.TryLogin();
      return !login.Cancelled();
    };
    // No microphone under the virtual X server: the speaking shot records a made-up voice.
    auto microphone = std::make_shared<TFakeAudioInput*>(nullptr);
    options.world_factory = ReciteWorldFactory(data.Center(), QtAudioOutputs(), [microphone] {
      auto made = std::make_unique<TFakeAudioInput>();
      *microphone = made.get();
      return made;
    });
    // data and printed are RunProgram locals captured by reference; they live until RunEntry
    // returns.
    options.on_main_window = [shots, &data, &dialogs_for_shots = printed, microphone](TfrmZavoDuzade& window) {
      window.ToolBar()->show();  // what the pointer on the top strip shows
      // After a 1.5 s delay for the main window to show, the whole tour runs in this order and
      // ends by closing the window.
      QTimer::singleShot(1500, &window, [&window, &data, shots, &dialogs_for_shots, microphone] {
        SaveShot(window, QDir(shots).filePath("main.png"));
        SaveScreen(QDir(shots).filePath("screen-main.png"));
        window.ToolBar()->hide();
        // A reciting screen with every answer shown, then with states given to its first rows.
        window.HandleKey(Qt::Key_S, Qt::NoModifier);
        QCoreApplication::processEvents();
        SaveShot(window, QDir(shots).filePath("reciting-answers.png"));
        // Keys 1 to 4 give the first four rows states, with Down moving between them.
        for (const int key : {Qt::Key_1, Qt::Key_Down, Qt::Key_2, Qt::Key_Down, Qt::Key_3, Qt::Key_Down, Qt::Key_4}) {
          window.HandleKey(key, Qt::NoModifier);
        }
        QCoreApplication::processEvents();
        SaveShot(window, QDir(shots).filePath("reciting-states.png"));
        // The status line of that screen, twice its size so that every label can be read.
        {
          const QImage whole = window.grab().toImage();
          // The bottom 60 pixels scaled to double size: 1024×60 becomes 2048×120.
          const int strip = 60;
          whole.copy(0, whole.height() - strip, whole.width(), strip)
              .scaled(whole.width() * 2, strip * 2, Qt::KeepAspectRatio, Qt::SmoothTransformation)
              .save(QDir(shots).filePath("status-line.png"));
        }
        // The word pop-up of a word met in an answer (the first word's), at the middle of the window.
        if (auto* world = dynamic_cast<TReciteWorld*>(window.World())) {
          // The pointer goes to the window's centre so the pop-up opens there.
          QCursor::setPos(window.mapToGlobal(window.rect().center()));
          world->Engine().OpenWordPopup("the");
          Settle();
          SaveShot(world->WordPopup(), QDir(shots).filePath("word-popup.png"));
          world->WordPopup().hide();
          SaveFormatShots(window, *world, shots);
        }
        // The manual at the topic of the reciting mode, then the tips manager over the window.
        window.HandleKey(Qt::Key_F1, Qt::NoModifier);
        QCoreApplication::processEvents();
        SaveShot(window, QDir(shots).filePath("help.png"));
        // Escape closes the manual before the look-up shots.
        window.HandleKey(Qt::Key_Escape, Qt::NoModifier);
        SaveLookupShots(window, shots);
        if (const TUser* user = data.Center().CurrentUser()) {
          TfrmManageHelp tips(data.Center().Channel(), user->Number(), &window);
          tips.show();
          tips.Tips()->selectRow(1);
          Settle();
          SaveShot(tips, QDir(shots).filePath("tips-manager.png"));
          SavePrintShots(data.Center(), user->Name(), dialogs_for_shots, window, shots);
          SaveBookSetupShots(data.Center(), *data.Center().CurrentUser(), &window, shots, SaveShot);
        }
        if (TUser* user = data.Center().CurrentUser()) SaveSetupShots(data.Center(), *user, window, shots);
        ShootDesign(window, shots);
        // Read only now, after the world factory has run; it is still null if the factory never
        // ran, and then the speaking shot is skipped.
        ShootSpeaking(window, data.Center(), *microphone, shots);
        ShootExercises(window, shots);
        ShootMail(window, shots);
        ShootImportWords(window, data.Center(), shots);
        window.close();
      });
    };
  }
  // The entry runs with these options, and its result is the program's exit code.
  return RunEntry(application, data, dialogs, options);
}

}  // namespace zidezo::app
