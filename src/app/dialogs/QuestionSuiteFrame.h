#pragma once

#include <QTreeWidget>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "exercises/composition/Composition.h"
#include "exercises/files/ImportFiles.h"

namespace zidezo {
class TAdoChannel;
class IEngineDialogs;
}  // namespace zidezo

class QLabel;
class QTabWidget;
class QTableView;

namespace zidezo::app {

class TMailWindows;
class TQuestionListModel;
class TfrmCorrectAnswers;

// The paper tree: a drop of a paper onto a class is handed to the frame, which moves the paper in
// the bank first and then shows the tree as the bank has it. Drops onto anything else are refused.
// A drag carries the paper's number and this tree's mark, so only its own papers are taken.
class TSuiteTree final : public QTreeWidget {
  Q_OBJECT
 public:
  explicit TSuiteTree(QWidget* parent);
  // Decides a drop: true when the paper may go to the class.
  std::function<bool(QTreeWidgetItem* paper, QTreeWidgetItem* target)> CanDrop;
  std::function<void(QTreeWidgetItem* paper, QTreeWidgetItem* target)> OnDrop;
  // What a drag of the paper carries (the caller owns it); nullptr for a node that is no paper.
  QMimeData* DragData(QTreeWidgetItem* paper) const;
  // The paper node a drag of this tree carries; nullptr for anything else.
  QTreeWidgetItem* DraggedPaper(const QMimeData* data) const;

  static constexpr const char* kPaperFormat = "application/x-zidezo-paper";

 protected:
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
};

// The paper manager ("已有试题"): the root "试题汇总", the classes and their papers of the learner
// and of the template learner, the commands on them, the answer sheets of the selected node ("试题答卷")
// and the questions of a paper or of sheets with their marks ("题目明细"). Every command changes the
// tree only after the bank took the change; a failure shows its message.
class TFmeQuestionSuite final : public QWidget {
  Q_OBJECT
 public:
  enum TNodeKind { kRoot = 0, kClass = 1, kPaper = 2 };
  static constexpr int kKindRole = Qt::UserRole;
  static constexpr int kIdRole = Qt::UserRole + 1;
  static constexpr int kOwnerRole = Qt::UserRole + 2;

  TFmeQuestionSuite(TAdoChannel& bank, int learner, std::vector<std::string> type_order, IEngineDialogs& dialogs, QWidget* parent);

  // Reads the tree again, keeping the selected node when it is still there.
  bool Reload();
  TSuiteTree* Tree() const { return tree_; }
  QTreeWidget* Sheets() const { return sheets_; }
  QTabWidget* Tabs() const { return tabs_; }
  QTableView* Details() const { return details_; }
  TQuestionListModel& DetailModel() const { return *detail_model_; }
  QLabel* ScoreLabel() const { return score_; }
  QTreeWidgetItem* FindNode(TNodeKind kind, int id) const;
  bool Select(TNodeKind kind, int id);
  // The selected paper, class or sheet; 0 when none (the root counts as no class).
  int SelectedPaper() const;
  int SelectedClass() const;
  int SelectedSheet() const;

  // Commands.
  void AddClass();
  void Rename();
  void DeleteNode();
  void MoveNode(int step);  // -1 up, +1 down
  // Moves the learner's own paper to one of his classes; false (with a message) otherwise.
  bool MovePaper(int paper, int class_id);
  void DeleteSheet();
  void ReviewSheet();
  // "答卷详情": the questions of every selected sheet with their marks, on the detail tab.
  void ShowSheetDetails();
  // The questions of the selected paper, without marks.
  void ShowPaperDetails();
  // Where imported files are read with: the installation's key of question texts and its
  // temporary folder (papers are unpacked there, privately).
  void SetFileImport(std::string key, std::filesystem::path temp_folder);
  // "导入试卷和批改信息": asks for files, then imports them.
  void ChooseFilesToImport();
  // Imports papers and corrections, shows the tree as the bank has it with the last added paper
  // selected, and says how it went ("接收或导入完成！" when nothing failed, else each file's line).
  void ImportPaperFiles(const std::vector<std::filesystem::path>& files);
  // The learner's mail windows; without them (outside the test dialog) "接收试卷和批改信息" is hidden.
  void SetMail(TMailWindows* mail);
  // "接收试卷和批改信息": papers and corrections from the learner's mailbox, imported as files are.
  void ReceiveMail();
  // "导出试卷…" (the selected paper's context menu): with or without keys, as the teacher answers,
  // packed into a paper file where he saves it.
  void ExportPaper();
  // "发送试卷…": the paper packed as for export and mailed to the addresses the teacher gives,
  // through the send window.
  void SendPaper();
  // "批改答题信息…": opens the teacher's correction window (one per frame, kept while it lives).
  TfrmCorrectAnswers* OpenCorrections();
  TfrmCorrectAnswers* Corrections() const { return corrections_; }
  // The selected detail rows as questions to add to a paper.
  std::vector<exercises::TChosenQuestion> SelectedDetails() const;
  // "重点复习": per sheet among the selected detail rows, their questions.
  std::vector<std::pair<int, std::vector<int>>> SelectedAnswers() const;

 signals:
  void paperChosen(int paper);
  void sheetReview(int sheet);
  void selectionChanged();
  void keyReview(const std::vector<std::pair<int, std::vector<int>>>& answers);  // "重点复习"
  void questionsChosen(const std::vector<exercises::TChosenQuestion>& chosen);   // "选做"
  void addToPaper(const std::vector<exercises::TChosenQuestion>& chosen);        // "添加到试卷"

 private:
  bool MayDrop(QTreeWidgetItem* paper, QTreeWidgetItem* target) const;
  bool RenumberSiblings(QTreeWidgetItem* parent);
  void LoadSheets();
  void FillDetails(bool sheets, const std::vector<int>& ids);
  std::vector<int> SelectedDetailRows() const;
  QWidget* BuildDetailPage();
  bool Own(const QTreeWidgetItem* item) const;
  void Fail(const std::string& what);
  exercises::TImportReport ImportQuietly(const std::vector<std::filesystem::path>& files);
  // Shows the tree as the bank has it with the last added paper selected, and the report.
  void ShowImport(const exercises::TImportReport& report);
  // The selected paper packed after asking whether its keys go with it; nothing when cancelled or
  // failed (said). title receives the paper's title.
  std::optional<std::string> PackSelectedPaper(std::string& title);

  TAdoChannel& bank_;
  int learner_;
  IEngineDialogs& dialogs_;
  TSuiteTree* tree_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QTreeWidget* sheets_ = nullptr;
  QTableView* details_ = nullptr;
  TQuestionListModel* detail_model_ = nullptr;
  QLabel* score_ = nullptr;
  QAction* key_review_ = nullptr;
  QAction* receive_ = nullptr;
  QAction* export_paper_ = nullptr;
  QAction* send_paper_ = nullptr;
  TfrmCorrectAnswers* corrections_ = nullptr;
  std::string paper_addresses_;  // the addresses a paper was last sent to
  TMailWindows* mail_ = nullptr;
  bool switching_ = false;  // "答卷详情" turns to its own tab
  std::string import_key_;
  std::filesystem::path import_temp_;
};

}  // namespace zidezo::app
