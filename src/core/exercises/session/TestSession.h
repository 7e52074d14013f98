#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "exercises/bank/Question.h"
#include "exercises/session/LayoutTools.h"

namespace zidezo {
class TAdoChannel;
}

namespace zidezo::exercises {

// What a test is made of: a paper (new answers), one answer sheet, or chosen answers of sheets.
// It is also what the test dialog hands back when it closes with OK.
enum class TSourceKind { Paper = 0, Sheet = 1, ChosenAnswers = 2 };

struct TSessionSource {
  TSourceKind kind = TSourceKind::Paper;
  int id = 0;  // the paper, the answer sheet, or (chosen answers) the paper
  // Chosen answers: per answer sheet the questions to show.
  std::vector<std::pair<int, std::vector<int>>> answers;
  bool record = false;  // the answering record of one question
};

// A test without a screen: the question list in page order, answers, hand-in, self-marking.
// Memory changes only after the database has taken the change.
class TTestSession {
 public:
  TTestSession(TAdoChannel& bank, int learner, std::string key, std::vector<std::string> type_order);

  // Loads everything or nothing: a malformed column names the question and nothing opens.
  bool Load(const TSessionSource& source, std::string& error);

  const std::string& Title() const { return title_; }
  TPageMode Mode() const { return mode_; }
  bool Empty() const { return questions_.empty(); }
  // Headings, materials, questions and the remark row in page order.
  const std::vector<std::unique_ptr<TQuestion>>& Questions() const { return questions_; }
  std::vector<TQuestion*> Answerable() const;
  TQuestion* FindByNumber(int heading_number) const;

  // Answering (page mode 0): option k (1-based; type 15 toggles its bit), a letter, a written answer.
  bool ChooseOption(TQuestion& question, int option);
  bool SetWrittenAnswer(TQuestion& question, const std::string& text);

  // The letters (1 for "A") a matching or ordering item offers: the same for every item of its task.
  const std::vector<int>& OfferedLetters(const TQuestion& question) const;

  std::vector<int> UnansweredNumbers() const;
  std::string UnansweredPrompt() const;

  // Marks the objective answers, records the sheet, its answers and the history in one
  // transaction. On a paper without keys the objective answers stay unmarked (no history) until a
  // correction brings the teacher's marks. On failure the answers stay as they were and error says why.
  bool HandIn(double now, int total_seconds, std::string& error);
  // Self-marking of a written answer after hand-in; false when nothing changed (error set on failure).
  bool MarkWritten(TQuestion& question, bool right, double now, std::string& error);
  void ShowAnalysis() { mode_ = TPageMode::Analysis; }

  int QuestionCount() const { return question_count_; }
  int RightCount() const { return right_count_; }
  int SheetID() const { return sheet_id_; }
  bool HaveAnswer() const { return have_answer_; }
  int StatusFigure() const;
  // The status line's figure, or "未批改" while the objective answers wait for the teacher's keys.
  std::string StatusText() const;
  bool ObjectiveUnmarked() const { return objective_unmarked_; }
  const std::map<int, TObjectiveQuestionInfo>& Figures() const { return figures_; }

  // The pages of the current mode, with the headline first and the button row last.
  std::vector<TPage> Layout(const ITextMetrics& metrics, const TPageGeometry& geometry) const;

 private:
  bool ReadRows(const TSessionSource& source, std::vector<std::unique_ptr<TQuestion>>& rows, std::string& error);
  bool Build(std::vector<std::unique_ptr<TQuestion>> rows, const TSessionSource& source, std::string& error);
  void RefreshHeadings();
  bool ReadLetters(const TQuestion& material, std::map<int, std::vector<int>>& letters, std::string& error);

  TAdoChannel& bank_;
  int learner_;
  std::string key_;
  std::vector<std::string> type_order_;
  std::string title_;
  TPageMode mode_ = TPageMode::Answering;
  int paper_ = 0;
  int owner_ = 0;
  bool have_answer_ = true;
  bool objective_unmarked_ = false;
  std::vector<std::unique_ptr<TQuestion>> questions_;
  std::map<int, TObjectiveQuestionInfo> figures_;
  std::map<int, std::vector<int>> letters_;  // by material
  int question_count_ = 0;
  int right_count_ = 0;
  int sheet_id_ = 0;
};

}  // namespace zidezo::exercises
