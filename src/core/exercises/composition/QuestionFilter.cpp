/*
 * Builds and runs one learner's filtered question list. Condition turns the filter and scope into
 * a SQL fragment with its bound values. It is built once over the learner's QuestionInfo columns
 * and once with constants in their place. ListQuestions splices the two fragments into the halves
 * of a union all, so values must be bound in the order the placeholders appear: learner, pattern,
 * first half's values, pattern, second half's values, learner. The rows are then loaded as list
 * questions and stably sorted by CompareListOrder using the caller's type order.
 */
#include "exercises/composition/QuestionFilter.h"

#include <algorithm>

#include "data/AdoChannel.h"
#include "exercises/bank/Question.h"
#include "exercises/bank/SuiteStore.h"
#include "exercises/bank/Vocabulary.h"

namespace zidezo::exercises {
namespace {

// One half's condition: the fragments are fixed texts, the values bound in order.
struct TCondition {
  std::string sql;
  SqlParams params;
};

// Builds the condition of either half. Without history, a row stands as grade 0, accuracy 0,
// no answers and last day "never".
TCondition Condition(const TListRequest& request, bool with_history) {
  const TQuestionFilter& filter = request.filter;
  TCondition condition;
  // These column names or constants are spliced into the SQL text rather than bound, which lets
  // one builder serve both halves; each is one of the fixed strings chosen here.
  const std::string hardness = with_history ? "QuestionInfo.Hardness" : "0";
  const std::string accuracy = with_history ? "QuestionInfo.Accuracy" : "0";
  const std::string count = with_history ? "QuestionInfo.AnswerCount" : "0";
  const std::string last = with_history ? "QuestionInfo.LastDate" : "40544";
  // When every grade box is on, the grade test is the constant "1 = 1" and binds nothing.
  const bool all_grades = std::all_of(filter.grades.begin(), filter.grades.end(), [](bool on) { return on; });
  std::string grades = "1 = 1";
  SqlParams grade_params;
  if (!all_grades) {
    // The list opens with -1 so the "in" list stays valid SQL even when no grade is on; with only
    // grades 2 and 4 on it reads "in (-1, ?, ?)" and binds 2 and 4.
    grades = hardness + " in (-1";
    for (int grade = 0; grade < 6; ++grade) {
      if (!filter.grades[grade]) continue;
      grades += ", ?";
      grade_params.push_back(Int(grade));
    }
    grades += ")";
  }
  const std::string range = "(? <= " + accuracy + " and " + accuracy + " <= ?)";
  // The grade test and the accuracy range are joined by "or" or "and" as accuracy_or says, and the
  // whole is bracketed so the later "and" clauses apply to both. The percent bounds become
  // fractions, so 0..100 binds 0.0 and 1.0.
  condition.sql = "((" + grades + ")" + (filter.accuracy_or ? " or " : " and ") + range + ")";
  condition.params = grade_params;
  condition.params.push_back(Real(filter.accuracy_low / 100.0));
  condition.params.push_back(Real(filter.accuracy_high / 100.0));
  if (filter.count_limit) {
    condition.sql += " and (? <= " + count + " and " + count + " <= ?)";
    condition.params.push_back(Int(filter.count_low));
    condition.params.push_back(Int(filter.count_high));
  }
  if (filter.date_limit) {
    // The last day is included, so the upper bound is last_day + 1 with a strict "<": days
    // 100..102 bind 100 and 103.
    condition.sql += " and (? <= " + last + " and " + last + " < ?)";
    condition.params.push_back(Int(filter.first_day));
    condition.params.push_back(Int(filter.last_day + 1));
  }
  if (request.scope == TListScope::TopLevel) condition.sql += " and Question.MaterialID = 0";
  if (request.scope == TListScope::Answerable) condition.sql += " and Question.QuestionSuiteFlag = 1";
  // filter.types[i] stands for question type i + 1. The list opens with 0 for the same reason the
  // grade list opens with -1.
  if (!std::all_of(filter.types.begin(), filter.types.end(), [](bool on) { return on; })) {
    condition.sql += " and Question.QuestionType in (0";
    for (int type = 1; type <= kQuestionTypeCount; ++type) {
      if (!filter.types[type - 1]) continue;
      condition.sql += ", ?";
      condition.params.push_back(Int(type));
    }
    condition.sql += ")";
  }
  return condition;
}

}  // namespace

bool ListQuestions(TAdoChannel& bank, int learner, const TListRequest& request, const std::vector<std::string>& type_order,
                   std::vector<std::unique_ptr<TQuestion>>& questions, std::string& error) {
  // An empty subject falls back to the root subject.
  const std::string pattern = SubjectLikePattern(request.subject.empty() ? kRootSubject : request.subject, request.include_below);
  const TCondition with = Condition(request, true);
  const TCondition without = Condition(request, false);
  // The order of these pushes must match the placeholders of the query below, half by half.
  SqlParams params = {Int(learner), Text(pattern)};
  params.insert(params.end(), with.params.begin(), with.params.end());
  params.push_back(Text(pattern));
  params.insert(params.end(), without.params.begin(), without.params.end());
  params.push_back(Int(learner));
  // The second half drops any question the learner has any QuestionInfo row for, not just the rows
  // the first half kept. A question with a history that fails the filter therefore appears in
  // neither half.
  auto rows = bank.Query(
      "select Question.QuestionID, QuestionTitle, QuestionType, QuestionInfo.Hardness as Hardness, QuestionOrder, "
      "QuestionInfo.AnswerCount as AnswerCount, QuestionInfo.Accuracy as Accuracy, QuestionInfo.LastDate as LastDate, "
      "QuestionSuiteFlag, QuestionSubject, MaterialID, SubType, Number "
      "from Question join QuestionInfo on Question.QuestionID = QuestionInfo.QuestionID "
      "where QuestionInfo.UserID = ? and Question.QuestionSubject like ? escape '\\' and " + with.sql +
      " union all "
      "select QuestionID, QuestionTitle, QuestionType, 0 as Hardness, QuestionOrder, 0 as AnswerCount, 0 as Accuracy, "
      "40544 as LastDate, QuestionSuiteFlag, QuestionSubject, MaterialID, SubType, Number from Question "
      "where Question.QuestionSubject like ? escape '\\' and " + without.sql +
      " and not exists (select 1 from QuestionInfo i where i.QuestionID = Question.QuestionID and i.UserID = ?)",
      params);
  if (!rows) {
    error = "无法读取题目列表：" + bank.LastError();
    return false;
  }
  std::vector<std::unique_ptr<TQuestion>> list;
  // RowCount sizes the reservation only; the loop itself walks until Eof.
  list.reserve(rows->RowCount());
  for (rows->First(); !rows->Eof(); rows->Next()) {
    auto question = LoadListQuestion(*rows);
    question->SubType = rows->AsInt("SubType");
    question->Number = rows->AsInt("Number");
    list.push_back(std::move(question));
  }
  const TTypePositions types(type_order);
  // stable_sort keeps the query's order among rows that CompareListOrder calls equal.
  std::stable_sort(list.begin(), list.end(), [&](const auto& a, const auto& b) { return CompareListOrder(*a, *b, types) < 0; });
  // The output is replaced only on success; on a failed query the caller's vector is left as it
  // was.
  questions = std::move(list);
  return true;
}

}  // namespace zidezo::exercises
