#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

#include "data/DataRoot.h"
#include "decks/AnkiDeck.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace zidezo {
class TAdoChannel;
class TUser;
class TUserBook;
class TVoices;
}  // namespace zidezo

namespace zidezo::app {

// "导入 Anki 卡组": a deck file, what each field of each note type becomes, with the first notes
// as they would be stored, the new book's name, the progress and a summary. A deck imported
// becomes a library word book and a book of the learner.
class TfrmAnkiImport final : public QDialog {
  Q_OBJECT
 public:
  TfrmAnkiImport(const DataPaths& paths, TUser& user, QWidget* parent = nullptr);
  ~TfrmAnkiImport() override;

  // Where "..." asks for the file; tests answer instead of the file dialog.
  std::function<QString()> chooseFile;
  // The learner's new book after an import, or nullptr.
  TUserBook* AddedBook() const { return added_; }

  // Reads the deck named in the file field; false (and the reason shown) when it is refused.
  bool LoadDeck();
  // Imports with the mapping and the name shown; false (and the reason shown) on failure.
  bool Import();

 private:
  void ShowType();
  void ShowPreview();
  void ShowMessage(const QString& text, bool failure);
  decks::TRoles& Roles();

  DataPaths paths_;
  TUser& user_;
  std::unique_ptr<decks::TAnkiDeck> deck_;
  decks::TMapping mapping_;
  TUserBook* added_ = nullptr;
  QLineEdit* file_ = nullptr;
  QComboBox* type_ = nullptr;
  QTableWidget* fields_ = nullptr;
  QTableWidget* preview_ = nullptr;
  QLineEdit* name_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* summary_ = nullptr;
  QPushButton* import_ = nullptr;
};

// "导出为 Anki 卡组…": writes the book as a deck to the file, with sounds when asked; the
// message to show (what was written, or why not).
QString ExportBookAsDeck(const DataPaths& paths, TAdoChannel& config, TUserBook& book, const QString& file,
                         TVoices* voices);

}  // namespace zidezo::app
