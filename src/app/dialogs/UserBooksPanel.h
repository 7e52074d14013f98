#pragma once

#include <QDialog>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace zidezo {
class TDataCenter;
class TUser;
class TUserBook;
}  // namespace zidezo

namespace zidezo::app {

// What the panel asks the learner; tests answer instead of message boxes.
struct TBookPrompts {
  // A question answered by OK (true) or Cancel.
  std::function<bool(const QString& text)> ask;
  // The input box: caption, prompt, starting text, at most max characters; nothing on Cancel.
  std::function<std::optional<QString>(const QString& caption, const QString& prompt, const QString& text, int max)> input;
  // Runs the merge dialog; true when it closed with "确定".
  std::function<bool(class TfrmMergeBook& dialog)> merge;
  std::function<void(const QString& text)> message;
  // Runs the deck import dialog; the file a book is exported to (empty: cancelled).
  std::function<void(class TfrmAnkiImport& dialog)> importDeck;
  std::function<QString(const QString& book_name)> exportFile;
};
TBookPrompts MessageBoxPrompts(QWidget* parent);

// "合并书本": the books to merge in their order, arrows to reorder them, and the new book's name.
class TfrmMergeBook final : public QDialog {
  Q_OBJECT
 public:
  TfrmMergeBook(const std::vector<TUserBook*>& books, QWidget* parent = nullptr);
  std::vector<TUserBook*> Books() const { return books_; }
  QString NewName() const;
  QListWidget* List() const { return list_; }
  QLineEdit* NameEdit() const { return name_; }
  // Moves the selected book one place up (-1) or down (+1).
  void Move(int step);

 private:
  void Refresh();

  std::vector<TUserBook*> books_;
  QListWidget* list_ = nullptr;
  QLineEdit* name_ = nullptr;
  QToolButton* up_ = nullptr;
  QToolButton* down_ = nullptr;
  QPushButton* ok_ = nullptr;
};

// The user-books panel of one kind (1 word books, 2 sentence books): the learner's books in his
// order, the library's books to take from, and the operations on them. Every operation writes at
// once through the learner's book operations; the list changes only after they succeeded.
class TfmeUserBooks final : public QWidget {
  Q_OBJECT
 public:
  TfmeUserBooks(TDataCenter& center, TUser& user, int kind, QWidget* parent = nullptr);

  void SetPrompts(TBookPrompts prompts) { prompts_ = std::move(prompts); }
  // Fills the list with the learner's books of the panel's kind and the library tree.
  void Fill();
  void RefreshControls();

  QListWidget* Books() const { return books_; }
  QTreeWidget* Library() const { return library_; }
  QLabel* CountLabel() const { return count_; }
  QPushButton* Button(const char* name) const;
  QToolButton* UpButton() const { return up_; }
  QToolButton* DownButton() const { return down_; }
  // The list's pop-up, with the relation submenu rebuilt for the current selection.
  QMenu* PopupMenu();
  std::vector<TUserBook*> SelectedBooks() const;

  // The operations.
  void AddSelectedLibraryBook();  // "←"
  void RemoveSelected();          // "去除"
  void RenameSelected();          // "改名"
  void MergeSelected();           // "合并"
  void MoveSelected(int step);    // the arrows
  void AddNoteBook();             // "添加笔记本"
  void ClearSelected();           // "清空书本或笔记本"
  void SetRelation(int relation_book);
  // "导入单词表…" (word books only): the imported book joins the list and the library tree.
  void ImportWordList();
  void ImportAnkiDeck();          // "导入 Anki 卡组…"
  void ExportSelectedAsDeck();    // "导出为 Anki 卡组…"

 signals:
  // "书本设置…" on the pop-up.
  void bookSetupRequested(TUserBook* book);
  // A word list was imported as a new book of the learner.
  void bookImported(TUserBook* book);

 private:
  void FillLibrary();
  void ShowLibraryCount();
  void Append(TUserBook* book);
  std::vector<int> SelectedRows() const;
  void Failed(const QString& what, const std::string& why);

  TDataCenter& center_;
  TUser& user_;
  int kind_;
  TBookPrompts prompts_;
  QListWidget* books_ = nullptr;
  QTreeWidget* library_ = nullptr;
  QLabel* count_ = nullptr;
  QToolButton* up_ = nullptr;
  QToolButton* down_ = nullptr;
  QMenu* popup_ = nullptr;
  QMenu* relations_ = nullptr;
};

}  // namespace zidezo::app
