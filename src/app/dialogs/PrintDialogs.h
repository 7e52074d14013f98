#pragma once

#include <QDialog>
#include <functional>
#include <vector>

#include "printing/PrintTable.h"
#include "printing/PrintableSet.h"
#include "shell/Dialogs.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTimer;

namespace zidezo {
class TUser;
class TUserBook;
}  // namespace zidezo

namespace zidezo::app {

class TListeningMaterialRun;

// "初始化设置" of the print windows: what is printed, the paper and the columns per page.
class TfrmPrintSetup : public QDialog {
  Q_OBJECT
 public:
  TfrmPrintSetup(const TWordPrintSettings& settings, QWidget* parent = nullptr);
  TfrmPrintSetup(const TSentencePrintSettings& settings, QWidget* parent = nullptr);

  TWordPrintSettings WordSettings() const;
  TSentencePrintSettings SentenceSettings() const;
  QComboBox* Paper() const { return paper_; }
  QSpinBox* Columns() const { return columns_; }
  // The check boxes in their order on the dialog.
  const std::vector<QCheckBox*>& Options() const { return options_; }

 private:
  void Build(const QStringList& captions, const std::vector<bool>& checked, const TPrintLayout& layout);
  void PaperChanged();
  TPrintLayout Layout() const;

  std::vector<QCheckBox*> options_;
  QComboBox* paper_ = nullptr;
  QSpinBox* columns_ = nullptr;
};

// The word-list window "打印单词" and the sentence-list window "打印句子": a book of the learner,
// its printable set narrowed by the filter group and sorted by a column, printed through the
// setup dialog and the report's preview.
class TfrmPrintList : public QDialog {
  Q_OBJECT
 public:
  enum class TKind { kWords, kSentences };
  // Opens on the given book when it is of the window's kind, else on the learner's first book.
  TfrmPrintList(TKind kind, TUser& user, TUserBook* book, IDialogs& dialogs, QWidget* parent = nullptr);
  ~TfrmPrintList() override;

  // How the steps of a print run are taken; tests answer them without windows.
  std::function<bool(TfrmPrintSetup& setup)> run_setup;  // true for "确定"
  std::function<void(const std::vector<TWordPrintRow>&, const TPrintLayout&)> preview_words;
  std::function<void(const std::vector<TSentencePrintRow>&, const TPrintLayout&)> preview_sentences;

  QComboBox* Books() const { return books_; }
  QComboBox* Categories() const { return categories_; }
  QComboBox* Comparison() const { return comparison_; }
  QSpinBox* Rounds() const { return rounds_; }
  QSpinBox* MinAbility() const { return min_ability_; }
  QSpinBox* MaxAbility() const { return max_ability_; }
  QTableWidget* Grid() const { return grid_; }
  QLabel* Count() const { return count_; }
  QPushButton* PrintButton() const { return print_; }
  QPushButton* ListeningButton() const { return listening_; }
  // "生成听力材料" over the shown words.
  TListeningMaterialRun& ListeningRun() const { return *listening_run_; }
  // The shown items, filtered and sorted, in the grid's order.
  const std::vector<TPrintableItem>& Shown() const { return shown_; }
  // Sorts as a click on the column's title does.
  void SortByColumn(int column);
  // "打印": the setup dialog, then the print table built in steps, then the preview.
  void Print();
  // True while a print table is being built.
  bool Building() const { return build_timer_ != nullptr; }

 private:
  std::vector<TUserBook*> BooksOfKind() const;
  void LoadBook();
  // The filter's bounds around every item of the loaded set, "背记遍数 >= 0".
  void SpanFilterOverSet();
  void Refilter();
  void FillGrid();
  template <typename Row>
  void BuildInSteps(std::shared_ptr<TPrintTableBuild<Row>> build, std::function<void(std::vector<Row>&)> done);

  TKind kind_;
  TUser& user_;
  IDialogs& dialogs_;
  std::vector<TPrintableItem> set_;
  std::vector<TPrintableItem> shown_;
  int sort_column_ = -1;
  bool descending_ = false;
  bool filter_chosen_ = false;  // the learner changed the filter: a new book keeps it
  std::unique_ptr<ITextMetrics> metrics_;
  QTimer* build_timer_ = nullptr;

  QComboBox* books_ = nullptr;
  QComboBox* categories_ = nullptr;
  QComboBox* comparison_ = nullptr;
  QSpinBox* rounds_ = nullptr;
  QSpinBox* min_ability_ = nullptr;
  QSpinBox* max_ability_ = nullptr;
  QTableWidget* grid_ = nullptr;
  QLabel* count_ = nullptr;
  QPushButton* print_ = nullptr;
  QPushButton* listening_ = nullptr;
  TListeningMaterialRun* listening_run_ = nullptr;
  std::vector<TCategoryChoice> category_choices_;
};

inline const QString kNotYetOffered = QStringLiteral("此功能尚未提供");

}  // namespace zidezo::app
