#pragma once

#include <string>
#include <vector>

namespace zidezo::exercises {

class TQuestion;

// An objective answer is right only when it was given and equals the key (type 15: the exact bit set).
bool IsRightAnswer(int answer, int key_index);
// The heading figure: right x 100 / max(1, count), ties to even.
long HeadingPercent(int right, int count);
// The status figure: the heading figure; 0 without questions.
int StatusFigure(int right, int count);
// The score of a sheet: CorrectCount / QuestionCount, as the status figure.
int SheetScore(int right, int count);
// "(总题数：%d  正确数：%d  正确率：%s)" appended to a section heading; "(总题数：%d  未批改)" while
// the section's answers wait for the teacher's keys.
std::string HeadingFigures(int count, int right, bool marked = true);
// The hand-in question: empty when every question is answered.
std::string UnansweredPrompt(const std::vector<int>& numbers);
// Unanswered: an objective question without a choice, a written one whose answer is blank.
bool IsUnanswered(const TQuestion& question);

}  // namespace zidezo::exercises
