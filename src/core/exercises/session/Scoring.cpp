#include "exercises/session/Scoring.h"

#include <algorithm>

#include "base/Text.h"
#include "exercises/bank/Question.h"
#include "exercises/bank/Vocabulary.h"

namespace zidezo::exercises {

bool IsRightAnswer(int answer, int key_index) { return answer > 0 && answer == key_index; }

long HeadingPercent(int right, int count) { return RoundHalfEven(right * 100.0 / std::max(1, count)); }

// One sheet shows one figure wherever it appears: the heading, the status line and the paper list.
int StatusFigure(int right, int count) { return count <= 0 ? 0 : static_cast<int>(HeadingPercent(right, count)); }

int SheetScore(int right, int count) { return StatusFigure(right, count); }

std::string HeadingFigures(int count, int right, bool marked) {
  if (!marked) return "(总题数：" + std::to_string(count) + "  " + AmendTitle(0) + ")";
  return "(总题数：" + std::to_string(count) + "  正确数：" + std::to_string(right) + "  正确率：" +
         std::to_string(HeadingPercent(right, count)) + "%)";
}

std::string UnansweredPrompt(const std::vector<int>& numbers) {
  if (numbers.empty()) return "";
  // "等" stands for the others of a list: one question is named alone.
  if (numbers.size() == 1) return FormatMessage("您还有第%s题没有完成,是否继续？", {std::to_string(numbers.front())});
  std::vector<std::string> texts;
  for (int number : numbers) texts.push_back(std::to_string(number));
  return FormatMessage("您还有%s等共%d道题没有完成,是否继续？", {Join(texts, ","), std::to_string(numbers.size())});
}

bool IsUnanswered(const TQuestion& question) {
  if (!question.TakesAnswer() || !IsKnownType(question.QuestionType)) return false;
  if (question.Objective()) return question.AnswerKey <= 0;
  return Trim(question.JoinedAnswer()).empty();
}

}  // namespace zidezo::exercises
