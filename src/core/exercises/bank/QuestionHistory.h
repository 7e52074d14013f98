#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zidezo {
class TAdoChannel;
}

namespace zidezo::exercises {

// One learner's history of one question (a "QuestionInfo" row).
struct TQuestionInfoRow {
  int AnswerCount = 0;
  int Hardness = 0;
  double Accuracy = 0;  // 0 .. 1, full precision
  int LastDate = 0;

  bool operator==(const TQuestionInfoRow&) const = default;
};

// Right answers a row stands for: round(Accuracy x AnswerCount), ties to even.
long CorrectAnswers(const TQuestionInfoRow& row);

// The rules are plain functions of the stored row (none for a question never answered or graded).
// An objective answer: one more answer, one more right one when right.
TQuestionInfoRow ObjectiveRule(const std::optional<TQuestionInfoRow>& stored, bool right, int today);
// A written answer: a new answer counts one more; a re-mark moves the right count by one.
TQuestionInfoRow WrittenRule(const std::optional<TQuestionInfoRow>& stored, bool new_answer, bool right, int today);
// A material's share: the right answers of its questions over their answers; 0 with no answers.
double MaterialAccuracy(const std::vector<TQuestionInfoRow>& question_rows);
// A grade given by hand; a new row is never answered and carries the date given.
TQuestionInfoRow GradeRule(const std::optional<TQuestionInfoRow>& stored, int hardness, int new_row_date);

// The store of the rules: reads and writes one learner's rows. Writes run in the caller's transaction.
class TQuestionHistoryStore {
 public:
  TQuestionHistoryStore(TAdoChannel& bank, int learner) : bank_(bank), learner_(learner) {}

  std::optional<TQuestionInfoRow> Read(int question_id);
  bool Write(int question_id, const TQuestionInfoRow& row);

  bool ApplyObjective(int question_id, bool right, int today);
  // The material rule: the objective rule on the material, then its share from its questions.
  bool ApplyMaterial(int material_id, bool right, int today);
  // The written rule on the question and, when it belongs to a material, on the material, whose
  // share is then recomputed from its questions.
  bool ApplyWritten(int question_id, int material_id, bool new_answer, bool right, int today);
  bool SetHardness(const std::vector<int>& question_ids, int hardness, int new_row_date);
  bool Clear(const std::vector<int>& question_ids);
  // The questions of a subject code, with those below it when include_below is set.
  bool ClearSubject(const std::string& subject, bool include_below);

 private:
  bool RecomputeMaterialShare(int material_id);

  TAdoChannel& bank_;
  int learner_;
};

}  // namespace zidezo::exercises
