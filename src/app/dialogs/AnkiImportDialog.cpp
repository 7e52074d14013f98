/*
 * Runs a dialog that opens an Anki deck file, lets the learner choose what each field of each note
 * type becomes, previews the first notes of the chosen type as they would be stored, and then
 * imports the deck as a word book added to the learner's books. Choosing a file or pressing Return
 * calls LoadDeck, which fills the note-type list and calls ShowType. ShowType builds one role box
 * per field and calls ShowPreview. Role edits write into mapping_, which Import hands to the deck
 * importer. ExportBookAsDeck is the reverse direction and turns the outcome into a message.
 */
#include "dialogs/AnkiImportDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "base/Text.h"
#include "controls/BusyCursor.h"
#include "decks/AnkiExport.h"
#include "decks/AnkiImport.h"
#include "learners/User.h"
#include "learners/UserBook.h"

namespace zidezo::app {

namespace {

QString ToQt(const std::string& text) { return QString::fromStdString(text); }

// The order here is the order of the choices in every role box; ShowType finds a stored role's
// position with findData on its integer value.
constexpr decks::TFieldRole kRoles[] = {decks::TFieldRole::Word, decks::TFieldRole::Phonetic, decks::TFieldRole::Meaning,
                                        decks::TFieldRole::Example, decks::TFieldRole::ExampleTranslation,
                                        decks::TFieldRole::Ignore};
// The preview stops after this many notes of the chosen type, so a deck with 3 such notes shows 3
// rows.
constexpr int kPreviewNotes = 5;

}  // namespace

TfrmAnkiImport::TfrmAnkiImport(const DataPaths& paths, TUser& user, QWidget* parent)
    : QDialog(parent), paths_(paths), user_(user) {
  setObjectName("frmAnkiImport");
  setWindowTitle(QStringLiteral("导入 Anki 卡组"));
  // An empty result means the picker was cancelled, and the browse handler then leaves the field
  // and the loaded deck as they are.
  chooseFile = [this] {
    return QFileDialog::getOpenFileName(this, QStringLiteral("选择 Anki 卡组"), QString(),
                                        QStringLiteral("Anki 卡组 (*.apkg *.colpkg)"));
  };
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  auto* file_row = new QHBoxLayout;
  file_ = new QLineEdit(this);
  file_->setObjectName("txtFile");
  auto* browse = new QPushButton(QStringLiteral("..."), this);
  browse->setObjectName("btnBrowse");
  file_row->addWidget(file_);
  file_row->addWidget(browse);
  form->addRow(QStringLiteral("卡组文件："), file_row);
  type_ = new QComboBox(this);
  type_->setObjectName("cbNoteType");
  form->addRow(QStringLiteral("笔记类型："), type_);
  layout->addLayout(form);
  fields_ = new QTableWidget(0, 2, this);
  fields_->setObjectName("tblFields");
  fields_->setHorizontalHeaderLabels({QStringLiteral("字段"), QStringLiteral("导入为")});
  fields_->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(fields_);
  layout->addWidget(new QLabel(QStringLiteral("预览（前几条笔记导入后的样子）："), this));
  // The six columns match the six texts that ShowPreview writes for each word, in the same order.
  preview_ = new QTableWidget(0, 6, this);
  preview_->setObjectName("tblPreview");
  preview_->setHorizontalHeaderLabels({QStringLiteral("单词"), QStringLiteral("音标"), QStringLiteral("释义"),
                                       QStringLiteral("例句"), QStringLiteral("例句译文"), QStringLiteral("录音")});
  preview_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addWidget(preview_);
  auto* name_form = new QFormLayout;
  name_ = new QLineEdit(this);
  name_->setObjectName("txtBookName");
  name_->setMaxLength(60);
  name_form->addRow(QStringLiteral("书本名称："), name_);
  layout->addLayout(name_form);
  progress_ = new QProgressBar(this);
  progress_->setObjectName("pbImport");
  progress_->setValue(0);
  layout->addWidget(progress_);
  summary_ = new QLabel(this);
  summary_->setObjectName("lblSummary");
  summary_->setWordWrap(true);
  layout->addWidget(summary_);
  auto* buttons = new QDialogButtonBox(this);
  import_ = buttons->addButton(QStringLiteral("导入"), QDialogButtonBox::AcceptRole);
  import_->setObjectName("btnImport");
  // Only LoadDeck turns this on, and only for a deck that has notes.
  import_->setEnabled(false);
  buttons->addButton(QStringLiteral("关闭"), QDialogButtonBox::RejectRole)->setObjectName("btnClose");
  layout->addWidget(buttons);
  resize(640, 560);

  connect(browse, &QPushButton::clicked, this, [this] {
    // A null chooseFile is treated like a cancelled picker.
    const QString chosen = chooseFile ? chooseFile() : QString();
    if (chosen.isEmpty()) return;
    file_->setText(chosen);
    LoadDeck();
  });
  // Typing a path and pressing Return loads the deck in the same way as browsing does.
  connect(file_, &QLineEdit::returnPressed, this, [this] { LoadDeck(); });
  // Each change of note type rebuilds the field rows and the preview for the newly chosen type.
  connect(type_, &QComboBox::currentIndexChanged, this, [this] { ShowType(); });
  connect(import_, &QPushButton::clicked, this, [this] { Import(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

TfrmAnkiImport::~TfrmAnkiImport() = default;

void TfrmAnkiImport::ShowMessage(const QString& text, bool failure) {
  summary_->setText(text);
  summary_->setStyleSheet(failure ? QStringLiteral("color: #b00000") : QString());
}

// Everything from the previous deck is cleared first, so a failed open leaves no stale types, rows
// or enabled Import button behind.
bool TfrmAnkiImport::LoadDeck() {
  deck_.reset();
  mapping_.clear();
  type_->clear();
  fields_->setRowCount(0);
  preview_->setRowCount(0);
  import_->setEnabled(false);
  progress_->setValue(0);
  std::string error;
  {
    // The busy cursor is scoped to the open alone, so it is gone before the result message is
    // shown.
    TBusyCursor busy;
    deck_ = decks::TAnkiDeck::Open(file_->text().toStdString(), error);
  }
  if (!deck_) {
    ShowMessage(QStringLiteral("不能导入这个文件：") + ToQt(error), true);
    return false;
  }
  // The guessed mapping holds roles for each note type, keyed by type ID; ShowType and Import read
  // from it and role edits write into it.
  mapping_ = decks::GuessMapping(deck_->Collection());
  // A name the learner already typed is kept; otherwise the file's complete base name is used, so
  // "/d/French.apkg" gives "French" and "a.b.apkg" gives "a.b".
  if (name_->text().trimmed().isEmpty()) name_->setText(QFileInfo(file_->text()).completeBaseName());
  // While items are added, each one would emit currentIndexChanged and rebuild the rows; with
  // signals blocked, ShowType runs once below.
  const QSignalBlocker block(type_);
  for (const decks::TNoteType& type : deck_->Collection().types) {
    type_->addItem(ToQt(type.name) + QStringLiteral("（%1 个字段）").arg(type.fields.size()), QVariant::fromValue<qlonglong>(type.id));
  }
  ShowType();
  ShowMessage(QStringLiteral("卡组中有 %1 条笔记、%2 个媒体文件。").arg(deck_->Collection().notes.size()).arg(deck_->MediaCount()),
              false);
  // A deck with no notes loads and shows its counts, but it cannot be imported.
  import_->setEnabled(!deck_->Collection().notes.empty());
  return true;
}

// The current item's data is the note type ID. operator[] returns the stored roles, or inserts an
// empty entry when that ID has none yet.
decks::TRoles& TfrmAnkiImport::Roles() { return mapping_[type_->currentData().toLongLong()]; }

void TfrmAnkiImport::ShowType() {
  fields_->setRowCount(0);
  // With no deck or an empty type list, the field table stays empty.
  if (!deck_ || type_->currentIndex() < 0) return;
  const decks::TNoteType* type = deck_->Collection().Type(type_->currentData().toLongLong());
  if (type == nullptr) return;
  decks::TRoles& roles = Roles();
  fields_->setRowCount(static_cast<int>(type->fields.size()));
  for (int row = 0; row < static_cast<int>(type->fields.size()); ++row) {
    auto* name = new QTableWidgetItem(ToQt(type->fields[static_cast<std::size_t>(row)]));
    name->setFlags(Qt::ItemIsEnabled);
    fields_->setItem(row, 0, name);
    auto* role = new QComboBox(fields_);
    role->setObjectName(QStringLiteral("cbRole%1").arg(row));
    for (const decks::TFieldRole choice : kRoles) role->addItem(QString::fromUtf8(decks::RoleCaption(choice)), static_cast<int>(choice));
    // The roles are indexed by field position, so row n shows the role of the type's n-th field.
    role->setCurrentIndex(role->findData(static_cast<int>(roles[static_cast<std::size_t>(row)])));
    // Roles() is called when the box changes, so the edit goes to whichever type is selected at
    // that moment; the preview is then redrawn from the updated mapping.
    connect(role, &QComboBox::currentIndexChanged, this, [this, role, row] {
      Roles()[static_cast<std::size_t>(row)] = static_cast<decks::TFieldRole>(role->currentData().toInt());
      ShowPreview();
    });
    fields_->setCellWidget(row, 1, role);
  }
  ShowPreview();
}

void TfrmAnkiImport::ShowPreview() {
  preview_->setRowCount(0);
  // A small collection of the chosen type's first notes is passed through the same DeckWords
  // conversion that the import uses, so the preview shows stored values and not raw fields.
  if (!deck_) return;
  // The first notes of the type shown, reduced as the import stores them.
  decks::TCollection first;
  const std::int64_t shown = type_->currentData().toLongLong();
  for (const decks::TNote& note : deck_->Collection().notes) {
    if (note.type != shown) continue;
    first.notes.push_back(note);
    // Notes of other types are skipped, and the loop stops once kPreviewNotes notes are collected.
    if (first.notes.size() == kPreviewNotes) break;
  }
  const decks::TDeckWords words = decks::DeckWords(first, mapping_);
  preview_->setRowCount(static_cast<int>(words.words.size()));
  for (int row = 0; row < static_cast<int>(words.words.size()); ++row) {
    const decks::TDeckWord& word = words.words[static_cast<std::size_t>(row)];
    const std::string texts[] = {word.word.word, word.word.symbol, word.word.translation, word.word.example,
                                 word.word.example_translation, word.sound};
    for (int column = 0; column < 6; ++column) preview_->setItem(row, column, new QTableWidgetItem(ToQt(texts[column])));
  }
}

// Refuses to run without a loaded deck or with a blank book name, and reports the outcome in the
// summary label.
bool TfrmAnkiImport::Import() {
  if (!deck_) return false;
  // The name is trimmed first, so a name of only spaces counts as empty.
  const std::string name = Trim(name_->text().toStdString());
  if (name.empty()) {
    ShowMessage(QStringLiteral("请填写书本名称。"), true);
    return false;
  }
  decks::TAnkiImport import;
  import.book_name = name;
  import.mapping = mapping_;
  import.progress = [this](const std::string& stage, int done, int total) {
    progress_->setFormat(ToQt(stage) + QStringLiteral(" %p%"));
    progress_->setMaximum(std::max(total, 1));
    progress_->setValue(done);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  };
  // The button stays disabled after a successful import. Only an exception from the importer turns
  // it back on, so the learner can retry.
  import_->setEnabled(false);
  decks::TAnkiImportSummary summary;
  try {
    TBusyCursor busy;
    summary = decks::ImportAnkiDeck(paths_, *deck_, import);
  } catch (const std::exception& failure) {
    ShowMessage(QStringLiteral("导入失败：") + ToQt(failure.what()), true);
    import_->setEnabled(true);
    return false;
  }
  std::string error;
  // The deck import has already finished at this point. A failure here only adds the reason to the
  // summary and leaves added_ null.
  added_ = user_.AddLibraryBook(kWordBook, summary.counts.book, name, error);
  QString text = ToQt(decks::SummaryText(summary, name));
  if (added_ == nullptr) text += QStringLiteral("\n未能加入您的书本：") + ToQt(error);
  ShowMessage(text, added_ == nullptr);
  // Returns true only when the new book was also added to the learner's books.
  return added_ != nullptr;
}

// Every failure thrown as std::exception becomes the returned message. The progress callback
// ignores its counts and only keeps the window repainting.
QString ExportBookAsDeck(const DataPaths& paths, TAdoChannel& config, TUserBook& book, const QString& file, TVoices* voices) {
  try {
    TBusyCursor busy;
    const decks::TExportSummary summary = decks::ExportBookDeck(
        config, book.User().Number(), book.Number(), book.Name(), book.IsSentenceBook(), paths.Wav(), voices,
        file.toStdString(), [](int, int) { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    return QStringLiteral("已导出「%1」：%2 条笔记，声音 %3 个（其中合成 %4 个）。")
        .arg(ToQt(book.Name()))
        .arg(summary.notes)
        .arg(summary.sounds)
        .arg(summary.spoken);
  } catch (const std::exception& failure) {
    return QStringLiteral("导出失败：") + ToQt(failure.what());
  }
}

}  // namespace zidezo::app
