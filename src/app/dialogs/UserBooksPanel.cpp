/*
 * Shows the learner's books of one kind next to a tree of library books of that kind, and runs the
 * commands on them. Each command calls TUser first and changes the list only after that call
 * succeeds; RefreshControls then recomputes the arrows, buttons and pop-up actions from the
 * current selection. List entries carry raw TUserBook pointers taken from user_.BookList(kind_),
 * and tree nodes carry library book numbers. Every question, input, message and modal run goes
 * through prompts_, so SetPrompts can replace the message boxes that MessageBoxPrompts installs.
 * TfrmMergeBook reorders its own copy of the selected pointers, and MergeSelected reads that order
 * back through Books().
 */
#include "dialogs/UserBooksPanel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "base/Text.h"
#include "controls/BusyCursor.h"
#include "controls/InputText.h"
#include "dialogs/ImportWordsDialog.h"
#include "dialogs/AnkiImportDialog.h"
#include "data/AdoChannel.h"
#include "learners/DataCenter.h"
#include "learners/Library.h"
#include "learners/User.h"
#include "learners/UserBook.h"
#include "learners/WordLookup.h"

namespace zidezo::app {

namespace {

constexpr const char* kCaption = "提醒";
constexpr int kBookRole = Qt::UserRole;         // list entries: the TUserBook
// The tree can reuse the list's role number because the two widgets have separate models. A value
// of 0 marks a group node, so every "> 0" test below separates real books from groups.
constexpr int kLibraryBookRole = Qt::UserRole;  // tree: the library book's number (0 on group nodes)

QString ToQt(const std::string& text) { return QString::fromStdString(text); }

// Only items made by NewEntry hold a book pointer; no other item kind is ever put in books_.
TUserBook* BookOf(const QListWidgetItem* item) { return static_cast<TUserBook*>(item->data(kBookRole).value<void*>()); }

// The item only refers to the book and does not own it. Its text is a copy of the name, so
// RenameSelected has to set it again.
QListWidgetItem* NewEntry(TUserBook* book) {
  auto* item = new QListWidgetItem(ToQt(book->Name()));
  item->setData(kBookRole, QVariant::fromValue(static_cast<void*>(book)));
  return item;
}

}  // namespace

// Cancel is the default button of the question box, so pressing Enter answers false.
TBookPrompts MessageBoxPrompts(QWidget* parent) {
  TBookPrompts prompts;
  prompts.ask = [parent](const QString& text) {
    return QMessageBox::question(parent, QString::fromUtf8(kCaption), text, QMessageBox::Ok | QMessageBox::Cancel,
                                 QMessageBox::Cancel) == QMessageBox::Ok;
  };
  // InputText edits value in place and returns false on Cancel, which becomes nullopt.
  prompts.input = [parent](const QString& caption, const QString& prompt, const QString& text, int max) -> std::optional<QString> {
    QString value = text;
    if (!InputText(caption, prompt, value, max, parent)) return std::nullopt;
    return value;
  };
  // The merge and import dialogs already have their own parents, so these lambdas only run them
  // modally.
  prompts.merge = [](TfrmMergeBook& dialog) { return dialog.exec() == QDialog::Accepted; };
  prompts.message = [parent](const QString& text) { QMessageBox::warning(parent, QString::fromUtf8(kCaption), text); };
  prompts.importDeck = [](TfrmAnkiImport& dialog) { dialog.exec(); };
  // QFileDialog returns an empty string on Cancel; ExportSelectedAsDeck reads that as cancelled.
  // The suggested file is the book name plus ".apkg".
  prompts.exportFile = [parent](const QString& book_name) {
    return QFileDialog::getSaveFileName(parent, QStringLiteral("导出为 Anki 卡组"), book_name + QStringLiteral(".apkg"),
                                        QStringLiteral("Anki 卡组 (*.apkg)"));
  };
  return prompts;
}

// The merge dialog.

TfrmMergeBook::TfrmMergeBook(const std::vector<TUserBook*>& books, QWidget* parent) : QDialog(parent), books_(books) {
  setObjectName("frmMergeBook");
  setWindowTitle(QStringLiteral("合并书本"));
  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("合并的书本及顺序：")), 0, 0);
  list_ = new QListWidget(this);
  list_->setObjectName("lbBooks");
  layout->addWidget(list_, 1, 0, 2, 1);
  up_ = new QToolButton(this);
  up_->setArrowType(Qt::UpArrow);
  down_ = new QToolButton(this);
  down_->setArrowType(Qt::DownArrow);
  layout->addWidget(up_, 1, 1);
  layout->addWidget(down_, 2, 1);
  layout->addWidget(new QLabel(QStringLiteral("生成书本名：")), 3, 0);
  name_ = new QLineEdit(QStringLiteral("新书本"), this);
  name_->setObjectName("edtName");
  name_->setMaxLength(60);
  layout->addWidget(name_, 4, 0, 1, 2);
  auto* buttons = new QHBoxLayout;
  ok_ = new QPushButton(QStringLiteral("确定"), this);
  auto* cancel = new QPushButton(QStringLiteral("取消"), this);
  ok_->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel);
  layout->addLayout(buttons, 5, 0, 1, 2);
  // The rows start in the same order as books_, and Move keeps the two in step.
  for (TUserBook* book : books_) list_->addItem(ToQt(book->Name()));
  // The first row is selected so its down arrow shows at once.
  if (!books_.empty()) list_->setCurrentRow(0);
  connect(up_, &QToolButton::clicked, this, [this] { Move(-1); });
  connect(down_, &QToolButton::clicked, this, [this] { Move(1); });
  connect(list_, &QListWidget::currentRowChanged, this, [this] { Refresh(); });
  // A blank name cannot be confirmed.
  connect(name_, &QLineEdit::textChanged, this, [this] { Refresh(); });
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // The default name "新书本" is not blank, so OK starts enabled.
  Refresh();
}

// The name is trimmed here, so a name of only blanks leaves OK disabled and gives an empty
// NewName.
QString TfrmMergeBook::NewName() const { return name_->text().trimmed(); }

// The pointer vector and the list rows are swapped together, so Books() returns the order the
// learner sees. Example with three books: current row 1 and step -1 swap books_[0] and books_[1]
// and move the item to row 0. Current row 2 and step +1 give other 3, which is out of range, so
// nothing changes.
void TfrmMergeBook::Move(int step) {
  const int row = list_->currentRow();
  const int other = row + step;
  if (row < 0 || other < 0 || other >= static_cast<int>(books_.size())) return;
  std::swap(books_[static_cast<std::size_t>(row)], books_[static_cast<std::size_t>(other)]);
  list_->insertItem(other, list_->takeItem(row));
  list_->setCurrentRow(other);
}

// The up arrow shows only when the row is not the first, and the down arrow only when it is not
// the last. With 3 rows and row 2 current, only up shows.
void TfrmMergeBook::Refresh() {
  const int row = list_->currentRow();
  up_->setVisible(row > 0);
  down_->setVisible(row >= 0 && row < list_->count() - 1);
  ok_->setEnabled(!NewName().isEmpty());
}

// The panel.

TfmeUserBooks::TfmeUserBooks(TDataCenter& center, TUser& user, int kind, QWidget* parent)
    : QWidget(parent), center_(center), user_(user), kind_(kind), prompts_(MessageBoxPrompts(this)) {
  setObjectName(kind == kWordBook ? "fmeUserBooks1" : "fmeSentenceBooks");
  auto* layout = new QHBoxLayout(this);

  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel(QStringLiteral("背记的书本及顺序：")));
  auto* list_row = new QHBoxLayout;
  books_ = new QListWidget(this);
  books_->setObjectName("lbUserBooks");
  // Extended selection allows several books at once, which merging, removing and clearing need.
  books_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  books_->setContextMenuPolicy(Qt::CustomContextMenu);
  list_row->addWidget(books_);
  auto* arrows = new QVBoxLayout;
  up_ = new QToolButton(this);
  up_->setObjectName("btnUp");
  up_->setArrowType(Qt::UpArrow);
  down_ = new QToolButton(this);
  down_->setObjectName("btnDown");
  down_->setArrowType(Qt::DownArrow);
  arrows->addStretch();
  arrows->addWidget(up_);
  arrows->addWidget(down_);
  arrows->addStretch();
  list_row->addLayout(arrows);
  left->addLayout(list_row);
  auto* commands = new QHBoxLayout;
  // Button() finds these buttons later by object name. The names must match the connects below and
  // RefreshControls.
  const std::pair<const char*, const char*> captions[] = {{"btnRemove", "去除"}, {"btnRename", "改名"}, {"btnMerge", "合并"}};
  for (const auto& [name, caption] : captions) {
    auto* button = new QPushButton(QString::fromUtf8(caption), this);
    button->setObjectName(name);
    commands->addWidget(button);
  }
  left->addLayout(commands);
  if (kind == kWordBook) {
    auto* import_deck = new QPushButton(QStringLiteral("导入 Anki 卡组…"), this);
    import_deck->setObjectName("btnImportAnki");
    connect(import_deck, &QPushButton::clicked, this, [this] { ImportAnkiDeck(); });
    left->addWidget(import_deck);
  }
  layout->addLayout(left, 3);

  auto* take = new QPushButton(QStringLiteral("←"), this);
  take->setObjectName("btnAdd");
  layout->addWidget(take);

  auto* right = new QVBoxLayout;
  right->addWidget(new QLabel(QStringLiteral("可以选择的书本：")));
  library_ = new QTreeWidget(this);
  library_->setObjectName("tvLibrary");
  library_->setHeaderHidden(true);
  right->addWidget(library_);
  count_ = new QLabel(this);
  count_->setObjectName("lblCount");
  right->addWidget(count_);
  if (kind == kWordBook) {
    auto* import = new QPushButton(QStringLiteral("导入单词表…"), this);
    import->setObjectName("btnImportWords");
    right->addWidget(import);
    connect(import, &QPushButton::clicked, this, [this] { ImportWordList(); });
  }
  layout->addLayout(right, 3);

  // RefreshControls finds these actions by object name with findChild<QAction*>, so each needs its
  // name.
  popup_ = new QMenu(this);
  popup_->addAction(QStringLiteral("添加笔记本"), this, [this] { AddNoteBook(); })->setObjectName("actAddNoteBook");
  popup_->addAction(QStringLiteral("清空书本或笔记本"), this, [this] { ClearSelected(); })->setObjectName("actClearBook");
  popup_->addSeparator();
  // The submenu lists books of the other kind; PopupMenu refills it each time the menu opens.
  relations_ = popup_->addMenu(QString::fromUtf8(kind == kWordBook ? "关联句库" : "关联词库"));
  relations_->setObjectName("mmiRelation");
  popup_->addSeparator();
  popup_->addAction(QStringLiteral("书本设置…"), this, [this] {
    const auto selected = SelectedBooks();
    // The action is also disabled unless exactly one book is selected.
    if (selected.size() == 1) emit bookSetupRequested(selected.front());
  })->setObjectName("actBookSetup");
  popup_->addAction(QStringLiteral("导出为 Anki 卡组…"), this, [this] { ExportSelectedAsDeck(); })->setObjectName("actExportAnki");

  connect(take, &QPushButton::clicked, this, [this] { AddSelectedLibraryBook(); });
  connect(library_, &QTreeWidget::itemDoubleClicked, this, [this] { AddSelectedLibraryBook(); });
  // A new tree item changes both the count label and whether "←" is enabled.
  connect(library_, &QTreeWidget::currentItemChanged, this, [this] {
    ShowLibraryCount();
    RefreshControls();
  });
  connect(Button("btnRemove"), &QPushButton::clicked, this, [this] { RemoveSelected(); });
  connect(Button("btnRename"), &QPushButton::clicked, this, [this] { RenameSelected(); });
  connect(Button("btnMerge"), &QPushButton::clicked, this, [this] { MergeSelected(); });
  connect(up_, &QToolButton::clicked, this, [this] { MoveSelected(-1); });
  connect(down_, &QToolButton::clicked, this, [this] { MoveSelected(1); });
  connect(books_, &QListWidget::itemSelectionChanged, this, [this] { RefreshControls(); });
  // The pop-up is fetched through PopupMenu() so the relation submenu matches the current
  // selection.
  connect(books_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { PopupMenu()->popup(books_->mapToGlobal(at)); });
  // Fill runs last because RefreshControls looks up the buttons and actions created above.
  Fill();
}

QPushButton* TfmeUserBooks::Button(const char* name) const { return findChild<QPushButton*>(QString::fromUtf8(name)); }

// Refilling drops the selection and rebuilds both the list and the tree from stored data.
void TfmeUserBooks::Fill() {
  books_->clear();
  for (const auto& book : user_.BookList(kind_)) books_->addItem(NewEntry(book.get()));
  FillLibrary();
  RefreshControls();
}

// The map holds one group node per group name, created at the first book of that group; an empty
// group name is shown as "书库". Example: A(g1), B(""), C(g1) gives g1 with A and C, then 书库 with B.
void TfmeUserBooks::FillLibrary() {
  library_->clear();
  std::map<std::string, QTreeWidgetItem*> groups;
  for (const TLibraryBook& book : LibraryBooks(center_.Channel())) {
    if (book.kind != kind_) continue;
    QTreeWidgetItem*& group = groups[book.group];
    if (group == nullptr) {
      group = new QTreeWidgetItem(library_, {ToQt(book.group.empty() ? std::string("书库") : book.group)});
      group->setData(0, kLibraryBookRole, 0);
    }
    auto* item = new QTreeWidgetItem(group, {ToQt(book.name)});
    item->setData(0, kLibraryBookRole, book.number);
  }
  library_->expandAll();
  count_->clear();
}

// A group node (0) or no current item clears the label instead of counting.
void TfmeUserBooks::ShowLibraryCount() {
  const QTreeWidgetItem* item = library_->currentItem();
  const int number = item ? item->data(0, kLibraryBookRole).toInt() : 0;
  if (number <= 0) {
    count_->clear();
    return;
  }
  TWordLookup& lookup = center_.Lookup();
  const int count = kind_ == kWordBook ? lookup.WordCountOfBook(number) : lookup.SentenceCountOfBook(number);
  count_->setText(QString::fromUtf8(kind_ == kWordBook ? "单词数：%1" : "句子数：%1").arg(count));
}

// Rows come in ascending order; RemoveSelected depends on this when it walks them backwards.
std::vector<int> TfmeUserBooks::SelectedRows() const {
  std::vector<int> rows;
  for (int row = 0; row < books_->count(); ++row) {
    if (books_->item(row)->isSelected()) rows.push_back(row);
  }
  return rows;
}

std::vector<TUserBook*> TfmeUserBooks::SelectedBooks() const {
  std::vector<TUserBook*> books;
  for (int row : SelectedRows()) books.push_back(BookOf(books_->item(row)));
  return books;
}

// An empty selection leaves removable and clearable true, which is why both checks also need
// !rows.empty(). Removing needs every selected book closed with Deletable() equal to 1; clearing
// needs only closed books. The arrows show only for a single selected row that can move that way.
void TfmeUserBooks::RefreshControls() {
  const std::vector<int> rows = SelectedRows();
  bool up = false, down = false, removable = true, clearable = true;
  for (int row : rows) {
    const TUserBook* book = BookOf(books_->item(row));
    up = up || row > 0;
    down = down || row < books_->count() - 1;
    // A book open in a reciting mode is neither removed nor cleared under it.
    removable = removable && book->OpenCount() <= 0 && book->Deletable() == 1;
    clearable = clearable && book->OpenCount() <= 0;
  }
  const bool one = rows.size() == 1;
  up_->setVisible(one && up);
  down_->setVisible(one && down);
  Button("btnMerge")->setEnabled(rows.size() > 1);
  Button("btnRename")->setEnabled(one);
  Button("btnRemove")->setEnabled(removable && !rows.empty());
  findChild<QAction*>("actClearBook")->setEnabled(clearable && !rows.empty());
  findChild<QAction*>("actBookSetup")->setEnabled(one);
  findChild<QAction*>("actExportAnki")->setEnabled(one);
  const QTreeWidgetItem* library_item = library_->currentItem();
  // "←" needs a real library book, not a group node.
  findChild<QPushButton*>("btnAdd")->setEnabled(library_item != nullptr && library_item->data(0, kLibraryBookRole).toInt() > 0);
}

// If the operation gives no reason, the channel's last error is used. If both are empty, only the
// caption is shown; otherwise the two are joined, as in "书本没有去除：" followed by the reason.
void TfmeUserBooks::Failed(const QString& what, const std::string& why) {
  const std::string reason = why.empty() ? center_.Channel().LastError() : why;
  prompts_.message(reason.empty() ? what : what + QStringLiteral("：") + ToQt(reason));
}

// The new book becomes the only selected row, at the end of the list.
void TfmeUserBooks::Append(TUserBook* book) {
  books_->addItem(NewEntry(book));
  books_->clearSelection();
  books_->setCurrentRow(books_->count() - 1);
  RefreshControls();
}

// An imported book also joins the library, so the tree is rebuilt as well.
void TfmeUserBooks::ImportWordList() {
  TfrmImportWords dialog(center_, user_, this);
  dialog.BookImported = [this](TUserBook& book) {
    Append(&book);
    FillLibrary();
    emit bookImported(&book);
  };
  dialog.exec();
}

void TfmeUserBooks::AddSelectedLibraryBook() {
  const QTreeWidgetItem* item = library_->currentItem();
  const int number = item ? item->data(0, kLibraryBookRole).toInt() : 0;
  if (number <= 0) return;
  std::string error;
  TUserBook* added = nullptr;
  {
    TBusyCursor busy;
    // The tree item's text becomes the new book's name.
    added = user_.AddLibraryBook(kind_, number, item->text(0).toStdString(), error);
  }
  if (added == nullptr) {
    Failed(QStringLiteral("书本没有添加"), error);
    return;
  }
  Append(added);
}

void TfmeUserBooks::RemoveSelected() {
  const std::vector<int> rows = SelectedRows();
  // This method is public and can be called directly, so it checks the button's enabled state
  // again.
  if (rows.empty() || !Button("btnRemove")->isEnabled()) return;
  if (!prompts_.ask(QStringLiteral("您确定要去除选定的书本？"))) return;
  TBusyCursor busy;
  // Rows go from last to first so the indices not yet handled stay valid. With rows 1 and 3, row 3
  // goes first. On a failure the loop stops, and books removed before it stay removed.
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    if (!user_.RemoveBook(BookOf(books_->item(*row)))) {
      Failed(QStringLiteral("书本没有去除"), {});
      break;
    }
    delete books_->takeItem(*row);
  }
  RefreshControls();
}

void TfmeUserBooks::RenameSelected() {
  const std::vector<TUserBook*> books = SelectedBooks();
  if (books.size() != 1) return;
  TUserBook* book = books.front();
  // The box limits input to 60 characters; only names that are blank after trimming are refused.
  const auto name = prompts_.input(QStringLiteral("修改书本"), QStringLiteral("新的书本名称:           "), ToQt(book->Name()), 60);
  if (!name || name->trimmed().isEmpty()) return;
  // The name as entered, blanks and all.
  if (!book->Rename(name->left(255).toStdString())) {
    Failed(QStringLiteral("书本没有改名"), {});
    return;
  }
  // The row shows the name the book kept after Rename, not the text that was typed.
  books_->item(SelectedRows().front())->setText(ToQt(book->Name()));
}

// The new order is stored before the item moves. Example: row 0 with step -1 gives other -1, so
// nothing is called.
void TfmeUserBooks::MoveSelected(int step) {
  const std::vector<int> rows = SelectedRows();
  if (rows.size() != 1) return;
  const int row = rows.front();
  const int other = row + step;
  if (other < 0 || other >= books_->count()) return;
  if (!user_.MoveBook(kind_, row, other)) {
    Failed(QStringLiteral("书本顺序没有保存"), {});
    return;
  }
  books_->insertItem(other, books_->takeItem(row));
  books_->clearSelection();
  books_->setCurrentRow(other);
  RefreshControls();
}

// The merge uses the order from the dialog, not the list's order, and the name trimmed by NewName.
void TfmeUserBooks::MergeSelected() {
  const std::vector<TUserBook*> books = SelectedBooks();
  if (books.size() < 2) return;
  TfrmMergeBook dialog(books, this);
  if (!prompts_.merge(dialog)) return;
  if (dialog.NewName().isEmpty()) return;
  if (!prompts_.ask(QStringLiteral("这可能需要几分钟时间,是否继续？"))) return;
  std::string error;
  TUserBook* merged = nullptr;
  {
    TBusyCursor busy;
    merged = user_.MergeIntoNewBook(kind_, dialog.Books(), dialog.NewName().toStdString(), error);
  }
  if (merged == nullptr) {
    Failed(QStringLiteral("书本没有合并"), error);
    return;
  }
  Append(merged);
}

// The name is passed as typed, untrimmed, unlike the blank check above it.
void TfmeUserBooks::AddNoteBook() {
  const auto name = prompts_.input(QStringLiteral("增加笔记本"), QStringLiteral("新笔记本的名称: "), QStringLiteral("笔记本"), 60);
  if (!name || name->trimmed().isEmpty()) return;
  std::string error;
  TUserBook* added = user_.AddNoteBook(kind_, name->toStdString(), error);
  if (added == nullptr) {
    Failed(QStringLiteral("笔记本没有添加"), error);
    return;
  }
  Append(added);
}

// Clearing changes the books' words, not the list. Books are cleared from last to first, and the
// first failure stops the rest.
void TfmeUserBooks::ClearSelected() {
  const std::vector<TUserBook*> books = SelectedBooks();
  if (books.empty() || !findChild<QAction*>("actClearBook")->isEnabled()) return;
  if (!prompts_.ask(QStringLiteral("您确定要清空选定书本笔记本当中的单词？"))) return;
  TBusyCursor busy;
  for (auto book = books.rbegin(); book != books.rend(); ++book) {
    if (!user_.ClearBook((*book)->Number())) {
      Failed(QStringLiteral("书本没有清空"), {});
      return;
    }
  }
}

// AddedBook() is null when the dialog added nothing. Otherwise the tree is refreshed before the
// book is appended.
void TfmeUserBooks::ImportAnkiDeck() {
  TfrmAnkiImport dialog(center_.Paths(), user_, this);
  prompts_.importDeck(dialog);
  if (dialog.AddedBook() == nullptr) return;
  FillLibrary();
  Append(dialog.AddedBook());
}

void TfmeUserBooks::ExportSelectedAsDeck() {
  const std::vector<TUserBook*> selected = SelectedBooks();
  if (selected.size() != 1) return;
  const QString file = prompts_.exportFile(ToQt(selected.front()->Name()));
  if (file.isEmpty()) return;
  // Cancel on this question means export without sounds; it does not stop the export.
  const bool sounds = prompts_.ask(QStringLiteral("导出时包含单词的发音吗？（有录音用录音，没有录音用合成语音）"));
  // Whatever text ExportBookAsDeck returns is shown to the learner.
  prompts_.message(ExportBookAsDeck(center_.Paths(), center_.Channel(), *selected.front(), file,
                                    sounds ? &center_.Voices() : nullptr));
}

QMenu* TfmeUserBooks::PopupMenu() {
  relations_->clear();
  const std::vector<TUserBook*> selected = SelectedBooks();
  // The tick follows the relation of the last selected book, or no book when nothing is selected.
  const int ticked = selected.empty() ? 0 : selected.back()->RelationBook();
  int position = 0;
  for (const auto& book : user_.BookList(kind_ == kWordBook ? kSentenceBook : kWordBook)) {
    QAction* entry = relations_->addAction(ToQt(book->Name()));
    entry->setObjectName(QStringLiteral("mmiBook%1").arg(position++));
    entry->setCheckable(true);
    entry->setChecked(book->Number() == ticked);
    const int number = book->Number();
    // The book number is captured by value, so the action keeps the number it had when the menu
    // was built.
    connect(entry, &QAction::triggered, this, [this, number] { SetRelation(number); });
  }
  relations_->setEnabled(!selected.empty());
  return popup_;
}

// The relation is stored for each selected book in turn. The first failure stops the loop, and
// books already handled keep the new relation.
void TfmeUserBooks::SetRelation(int relation_book) {
  for (TUserBook* book : SelectedBooks()) {
    if (!user_.SetRelationBook(book->Number(), relation_book)) {
      Failed(QStringLiteral("关联没有保存"), {});
      return;
    }
  }
}

}  // namespace zidezo::app
