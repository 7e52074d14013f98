#pragma once

#include <QDialog>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "learners/Library.h"
#include "learners/WordListFile.h"

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTextBrowser;

namespace zidezo {
class TDataCenter;
class TUser;
class TUserBook;
}  // namespace zidezo

namespace zidezo::app {

// "导入单词表": a learner's own word list becomes a library book and one of his books. The file's
// encoding, separator, header and columns are detected (and may be changed); the preview shows
// the first rows as they will be stored. The import runs off the interface thread with a progress
// bar and "取消" (which leaves nothing); the summary names the merged and refused lines.
class TfrmImportWords final : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kPreviewRows = 20;

  TfrmImportWords(TDataCenter& center, TUser& user, QWidget* parent = nullptr);
  ~TfrmImportWords() override;

  // Reads the file's first rows again with what the controls say (the file edit's Enter does it).
  void Preview();
  // The learner's new book once an import succeeded (it is already in his list); nullptr before.
  TUserBook* ImportedBook() const { return imported_; }
  bool Running() const { return worker_ != nullptr; }
  // Called once the learner's new book is in his list (the reciting screen opens it).
  std::function<void(TUserBook&)> BookImported;

  QLineEdit* FileEdit() const { return file_; }
  QLineEdit* NameEdit() const { return name_; }
  QComboBox* EncodingBox() const { return encoding_; }
  QComboBox* SeparatorBox() const { return separator_; }
  QCheckBox* HeaderBox() const { return header_; }
  QCheckBox* ReplaceBox() const { return replace_; }
  QComboBox* ColumnBox(int column) const;
  int ColumnCount() const { return static_cast<int>(columns_.size()); }
  QTableWidget* PreviewTable() const { return table_; }
  QLabel* Status() const { return status_; }
  QProgressBar* Progress() const { return progress_; }
  QTextBrowser* Summary() const { return summary_; }
  QPushButton* ImportButton() const { return import_; }
  QPushButton* CancelButton() const { return cancel_; }
  QPushButton* CloseButton() const { return close_; }

 protected:
  void reject() override;

 private:
  void Browse();
  void ChooseFile(const QString& file);
  // What the controls choose; detection decides what is left on "自动".
  TWordListChoice Choice(bool with_columns) const;
  void ShowFormat(const TWordListFormat& format, int fields);
  void ShowRows(const TWordListReading& reading);
  void StartImport();
  void Finished(std::optional<TImportCounts> counts, const QString& failure);
  void SetRunning(bool running);

  TDataCenter& center_;
  TUser& user_;
  QLineEdit* file_ = nullptr;
  QComboBox* encoding_ = nullptr;
  QComboBox* separator_ = nullptr;
  QCheckBox* header_ = nullptr;
  QHBoxLayout* column_row_ = nullptr;
  std::vector<QComboBox*> columns_;
  QTableWidget* table_ = nullptr;
  QLineEdit* name_ = nullptr;
  QCheckBox* replace_ = nullptr;
  QLabel* status_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QTextBrowser* summary_ = nullptr;
  QPushButton* import_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* close_ = nullptr;
  bool previewed_ = false;  // the file read and its columns importable
  bool filling_ = false;    // the controls are being set from a detection
  std::unique_ptr<QThread> worker_;
  std::atomic<bool> cancelled_{false};
  TUserBook* imported_ = nullptr;
};

}  // namespace zidezo::app
