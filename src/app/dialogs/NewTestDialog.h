#pragma once

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "exercises/composition/Composition.h"
#include "exercises/composition/QuestionFilter.h"
#include "exercises/session/NewTestStrategy.h"

class QAction;
class QCheckBox;
class QLabel;
class QStackedWidget;
class QTableView;
class QTreeWidget;

namespace zidezo {
class TAdoChannel;
class TDataCenter;
class TUser;
class IEngineDialogs;
}  // namespace zidezo

namespace zidezo::app {

class TFmeQuestionSuite;
class TMailWindows;
class TQuestionListModel;

// The test dialog ("文章"): opens an exercise bank, shows its subject tree and the filtered
// question list with the learner's history, builds papers from chosen questions, manages papers
// in the paper manager, and closes with what to take (Result). Cancel starts nothing, and nothing
// is written but what a command the learner gave wrote.
class TfrmNewTest final : public QDialog {
  Q_OBJECT
 public:
  TfrmNewTest(TDataCenter& center, TUser& learner, IEngineDialogs& dialogs, QWidget* parent = nullptr);
  ~TfrmNewTest() override;

  // Opens a bank; a missing file does nothing, a file that is no bank shows "您选择的不是习题库！"
  // and keeps the bank that was open.
  bool OpenBank(const std::string& path);
  const std::string& BankPath() const { return bank_path_; }
  TAdoChannel& Bank() { return *bank_; }
  const exercises::TTestStart& Result() const { return result_; }

  TQuestionListModel& ListModel() { return *model_; }
  QTableView* List() const { return list_; }
  QTreeWidget* Subjects() const { return subjects_; }
  TFmeQuestionSuite* PaperManager() const { return papers_; }
  // The learner's mail windows for the paper manager's "接收试卷和批改信息".
  void SetMailWindows(TMailWindows* mail);
  QAction* Action(const QString& name) const;

  bool SelectSubject(const std::string& code);
  void SetIncludeBelow(bool on);
  void SetScope(exercises::TListScope scope);
  void SetFilter(const exercises::TQuestionFilter& filter);
  const exercises::TQuestionFilter& Filter() const { return filter_; }
  // Selects list rows in the order given (the order the questions are added in).
  void SelectRows(const std::vector<int>& rows);
  // "已有试题" (true) or "所有的题目".
  void ShowPapers(bool papers);

  // The commands of the tool bar and the menus.
  void TakeTest();
  void Browse();
  void NewEmptyPaper();
  void AddToCurrentPaper();
  // Adds the questions to the learner's current paper.
  void AddQuestions(const std::vector<exercises::TChosenQuestion>& chosen);
  void SetGrade(int grade);
  void ClearHistory();
  void ClearRelations();
  void ClearSubjectHistory();
  void EditFilter();
  void RefreshList();

 private:
  void BuildWidgets();
  void BuildSubjects();
  void ReplacePaperManager();
  void UpdateActions();
  std::vector<exercises::TChosenQuestion> Chosen() const;
  std::vector<int> ChosenRows() const;
  void Finish(exercises::TSourceKind kind, int id, std::vector<std::pair<int, std::vector<int>>> answers = {});
  // Asks for a title (the proposal prefilled), makes the paper of the questions and takes it.
  void ComposeAndTake(const std::vector<exercises::TChosenQuestion>& chosen, const std::string& proposal);

  TDataCenter& center_;
  TUser& learner_;
  IEngineDialogs& dialogs_;
  exercises::TExerciseSettings settings_;
  std::unique_ptr<TAdoChannel> bank_;
  std::string bank_path_;
  exercises::TQuestionFilter filter_;
  exercises::TListScope scope_ = exercises::TListScope::All;
  exercises::TTestStart result_;
  TQuestionListModel* model_ = nullptr;
  QTableView* list_ = nullptr;
  QTreeWidget* subjects_ = nullptr;
  QCheckBox* include_below_ = nullptr;
  QLabel* count_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  TFmeQuestionSuite* papers_ = nullptr;
  TMailWindows* mail_ = nullptr;
  std::vector<int> selection_order_;
};

}  // namespace zidezo::app
