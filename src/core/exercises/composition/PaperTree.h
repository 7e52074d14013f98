#pragma once

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "exercises/bank/Question.h"

namespace zidezo {
class TAdoChannel;
class TResultSet;
}  // namespace zidezo

namespace zidezo::exercises {

// The subject tree: the root "0000" ("我的题库") and the "List" rows hung under their parents.
struct TSubjectNode {
  std::string code;
  std::string title;
  std::vector<TSubjectNode> children;
};
bool LoadSubjectTree(TAdoChannel& bank, TSubjectNode& root, std::string& error);

// The paper manager's tree: the root ("试题汇总"), the classes of the template learner and of the
// learner, each with the papers shown to him (paper 0 is never shown).
struct TPaperClassNode {
  TBookClass info;
  std::vector<TQuestionSuite> papers;
};
struct TPaperTree {
  TBookClass root{INT_MAX, "试题汇总", 0, 0};
  std::vector<TPaperClassNode> classes;
};
bool LoadPaperTree(TAdoChannel& bank, int learner, TPaperTree& tree, std::string& error);
// A paper's text in the tree: its title, with "(无答案)" when it carries no keys.
std::string PaperText(const TQuestionSuite& paper);

// A row of the answer-sheet list.
struct TSheetRow {
  int ID = 0;
  int SuiteID = 0;
  int QuestionCount = 0;
  int CorrectCount = 0;
  int TotalTime = 0;
  double FinishDate = 0;
  int AMend = 0;
  int Score() const;
  int Minutes() const { return TotalTime / 60; }
};
// The current row of an "AnswerSuite" result.
TSheetRow SheetRowOf(const TResultSet& row);
// The learner's sheets: of every paper (class and paper 0), of a class, or of one paper.
bool LoadSheets(TAdoChannel& bank, int learner, int class_id, int suite_id, std::vector<TSheetRow>& sheets, std::string& error);

// The detail list ("题目明细") with the learner's history: the questions of a paper (no marks), or
// the answered questions of the learner's sheets, each carrying its sheet and mark, in the order
// of DetailSortKey.
bool LoadPaperDetails(TAdoChannel& bank, int learner, int paper, std::vector<std::unique_ptr<TQuestion>>& rows, std::string& error);
bool LoadSheetDetails(TAdoChannel& bank, int learner, const std::vector<int>& sheets, std::vector<std::unique_ptr<TQuestion>>& rows,
                      std::string& error);

// The sort key of a detail row: sheet "%0.5d", "_", type "%0.2d", "_", QuestionOrder "%0.5d".
std::string DetailSortKey(int sheet, int type, int question_order);

}  // namespace zidezo::exercises
