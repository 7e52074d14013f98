/*
 * Keeps one learner's answer history per question in the QuestionInfo table. Plain rule functions
 * turn a stored row, or none, plus an answer's outcome into the next row. TQuestionHistoryStore
 * reads the row, applies a rule and writes the result back, updating first and inserting when no
 * row matched. The count of right answers is never stored: each rule rebuilds it from Accuracy ×
 * AnswerCount, adjusts it and divides again. A material's row then gets a further pass that
 * replaces its Accuracy with the pooled share of its questions' rows.
 */
#include "exercises/bank/QuestionHistory.h"

#include <algorithm>
#include <string>

#include "data/AdoChannel.h"
#include "exercises/bank/Vocabulary.h"

namespace zidezo::exercises {
namespace {

// A zero or negative count gives 0 instead of dividing, and the clamp keeps the share within 0 ..
// 1 even when correct exceeds count (5 right of 4 gives 1.0).
double Share(long correct, int count) {
  if (count <= 0) return 0;
  return std::clamp(static_cast<double>(correct) / count, 0.0, 1.0);
}

// A first answer: one answer, hardness 0, accuracy 1.0 or 0.0, dated today.
TQuestionInfoRow FirstAnswer(bool right, int today) { return TQuestionInfoRow{1, 0, right ? 1.0 : 0.0, today}; }

}  // namespace

// Rebuilds the whole number of right answers from the stored share. Accuracy 0.5 over 3 answers is
// 1.5, which rounds to 2. Over 5 answers it is 2.5, which rounds to 2.
long CorrectAnswers(const TQuestionInfoRow& row) { return RoundHalfEven(row.Accuracy * row.AnswerCount); }

TQuestionInfoRow ObjectiveRule(const std::optional<TQuestionInfoRow>& stored, bool right, int today) {
  if (!stored) return FirstAnswer(right, today);
  TQuestionInfoRow row = *stored;
  // Stored 0.75 over 4 answers gives 3 right; a right answer makes 4 right of 5, so Accuracy
  // becomes 0.8.
  const long correct = CorrectAnswers(row) + (right ? 1 : 0);
  row.AnswerCount = std::max(0, row.AnswerCount) + 1;
  row.Accuracy = Share(correct, row.AnswerCount);
  row.LastDate = today;
  return row;
}

TQuestionInfoRow WrittenRule(const std::optional<TQuestionInfoRow>& stored, bool new_answer, bool right, int today) {
  if (!stored) return FirstAnswer(right, today);
  TQuestionInfoRow row = *stored;
  long correct = CorrectAnswers(row);
  // A new answer adds to the count. A re-mark changes an answer already counted, so the count
  // stays and the right answers move by one either way.
  if (new_answer) {
    correct += right ? 1 : 0;
    row.AnswerCount += 1;
  } else {
    correct += right ? 1 : -1;
  }
  // The count is floored at 1 so the share always has a divisor, and the right answers are held to
  // 0 .. count. For example, a re-mark to wrong at 0 right stays 0 instead of going to -1.
  row.AnswerCount = std::max(1, row.AnswerCount);
  correct = std::clamp<long>(correct, 0, row.AnswerCount);
  row.Accuracy = Share(correct, row.AnswerCount);
  row.LastDate = today;
  return row;
}

// Pools answers instead of averaging shares: rows of 1 right of 1 and 1 right of 3 give 2 of 4 =
// 0.5, not 0.67.
double MaterialAccuracy(const std::vector<TQuestionInfoRow>& question_rows) {
  long answers = 0, correct = 0;
  for (const TQuestionInfoRow& row : question_rows) {
    answers += row.AnswerCount;
    correct += CorrectAnswers(row);
  }
  return answers <= 0 ? 0.0 : std::clamp(static_cast<double>(correct) / answers, 0.0, 1.0);
}

// Only Hardness changes, clamped to 0 .. 5 (7 is stored as 5); a stored row keeps its counts,
// share and date.
TQuestionInfoRow GradeRule(const std::optional<TQuestionInfoRow>& stored, int hardness, int new_row_date) {
  TQuestionInfoRow row = stored ? *stored : TQuestionInfoRow{0, 0, 0.0, new_row_date};
  row.Hardness = std::clamp(hardness, 0, 5);
  return row;
}

// Both a failed query and a missing row give nullopt, so the rules then treat the question as
// never answered.
std::optional<TQuestionInfoRow> TQuestionHistoryStore::Read(int question_id) {
  auto rows = bank_.Query("select AnswerCount, Hardness, Accuracy, LastDate from QuestionInfo where UserID = ? and QuestionID = ?",
                          {Int(learner_), Int(question_id)});
  if (!rows || rows->IsEmpty()) return std::nullopt;
  return TQuestionInfoRow{rows->AsInt("AnswerCount"), rows->AsInt("Hardness"), rows->AsFloat("Accuracy"), rows->AsInt("LastDate")};
}

// One parameter list serves both statements because their placeholders come in the same order. The
// insert runs only when the update matched no row.
bool TQuestionHistoryStore::Write(int question_id, const TQuestionInfoRow& row) {
  const SqlParams values = {Int(row.AnswerCount), Int(row.Hardness), Real(row.Accuracy), Int(row.LastDate), Int(learner_), Int(question_id)};
  if (!bank_.RunSql("update QuestionInfo set AnswerCount = ?, Hardness = ?, Accuracy = ?, LastDate = ? where UserID = ? and QuestionID = ?",
                    values)) {
    return false;
  }
  if (bank_.Changes() > 0) return true;
  return bank_.RunSql("insert into QuestionInfo (AnswerCount, Hardness, Accuracy, LastDate, UserID, QuestionID) values (?, ?, ?, ?, ?, ?)",
                      values);
}

bool TQuestionHistoryStore::ApplyObjective(int question_id, bool right, int today) {
  return Write(question_id, ObjectiveRule(Read(question_id), right, today));
}

// Uses the rows of the questions whose MaterialID is this material. The final update only changes
// a row that already exists for the material; it inserts none.
bool TQuestionHistoryStore::RecomputeMaterialShare(int material_id) {
  auto rows = bank_.Query(
      "select AnswerCount, Accuracy from QuestionInfo where UserID = ? and QuestionID in "
      "(select QuestionID from Question where MaterialID = ?)",
      {Int(learner_), Int(material_id)});
  if (!rows) return false;
  std::vector<TQuestionInfoRow> question_rows;
  for (rows->First(); !rows->Eof(); rows->Next()) {
    question_rows.push_back(TQuestionInfoRow{rows->AsInt("AnswerCount"), 0, rows->AsFloat("Accuracy"), 0});
  }
  return bank_.RunSql("update QuestionInfo set Accuracy = ? where UserID = ? and QuestionID = ?",
                      {Real(MaterialAccuracy(question_rows)), Int(learner_), Int(material_id)});
}

bool TQuestionHistoryStore::ApplyMaterial(int material_id, bool right, int today) {
  // The objective rule runs first so the material's row exists. Its Accuracy is then overwritten
  // by the pooled share, while its count and date stay as the rule set them.
  return ApplyObjective(material_id, right, today) && RecomputeMaterialShare(material_id);
}

bool TQuestionHistoryStore::ApplyWritten(int question_id, int material_id, bool new_answer, bool right, int today) {
  if (!Write(question_id, WrittenRule(Read(question_id), new_answer, right, today))) return false;
  // A material_id of zero or less means the question belongs to no material, so only its own row
  // changes.
  if (material_id <= 0) return true;
  return Write(material_id, WrittenRule(Read(material_id), new_answer, right, today)) && RecomputeMaterialShare(material_id);
}

// All ids are graded in one transaction body, which stops and returns false at the first failed
// write.
bool TQuestionHistoryStore::SetHardness(const std::vector<int>& question_ids, int hardness, int new_row_date) {
  return bank_.InTransaction([&] {
    for (int id : question_ids) {
      if (!Write(id, GradeRule(Read(id), hardness, new_row_date))) return false;
    }
    return true;
  });
}

bool TQuestionHistoryStore::Clear(const std::vector<int>& question_ids) {
  return bank_.InTransaction([&] {
    for (int id : question_ids) {
      if (!bank_.RunSql("delete from QuestionInfo where UserID = ? and QuestionID = ?", {Int(learner_), Int(id)})) return false;
    }
    return true;
  });
}

// Deletes the learner's rows for every question whose subject matches the pattern from
// SubjectLikePattern. The escape clause lets a backslash in the pattern mark a wildcard as a
// literal character.
bool TQuestionHistoryStore::ClearSubject(const std::string& subject, bool include_below) {
  return bank_.ExecSql(
      "delete from QuestionInfo where UserID = ? and exists (select 1 from Question q where q.QuestionID = QuestionInfo.QuestionID "
      "and q.QuestionSubject like ? escape '\\')",
      {Int(learner_), Text(SubjectLikePattern(subject, include_below))});
}

}  // namespace zidezo::exercises
