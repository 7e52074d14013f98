#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "learners/Shower.h"

namespace zidezo {
class TAdoChannel;
class TResultSet;
}  // namespace zidezo

namespace zidezo::exercises {

class TLayoutTool;

// One option of a choice question.
class TChoice : public TShowerBase {
 public:
  TChoice(std::string text, int index, bool is_key) : Text(std::move(text)), ChoiceIndex(index), IsKey(is_key) {}
  std::string DisplayText() const override { return Text; }

  std::string Text;
  int ChoiceIndex = 0;  // 1-based; its letter is OptionLetter(ChoiceIndex)
  bool IsKey = false;
};

// A question, a material, a section heading or the teacher's remark, as a page lays it out.
class TQuestion : public TShowerBase {
 public:
  TQuestion();
  ~TQuestion() override;
  TQuestion(const TQuestion&) = delete;
  TQuestion& operator=(const TQuestion&) = delete;

  std::string DisplayText() const override { return Text; }
  void SetDisplayText(const std::string& text) override { Text = text; }

  int ChoiceCount() const { return static_cast<int>(Choices.size()); }
  // None outside 0 .. ChoiceCount() - 1.
  TChoice* Choice(int index) const;
  // The parts of a written answer joined in order.
  std::string JoinedAnswer() const;
  // Replaces the layout tool and points it back to this question.
  void SetTool(std::unique_ptr<TLayoutTool> tool);
  TLayoutTool* Tool() const { return tool_.get(); }

  bool IsAnswerable() const { return QuestionSuiteFlag != 0 && QuestionType > 0 && !Remark; }
  // An answerable question the learner answers: not an item whose place an ordering task gives.
  bool TakesAnswer() const;
  bool IsMaterial() const { return QuestionSuiteFlag == 0 && QuestionType > 0 && !Remark; }
  bool Objective() const;
  bool Written() const;

  int QuestionID = 0;
  int QuestionType = 0;
  int SubType = 0;
  int QuestionSuiteFlag = 0;
  int MaterialID = 0;
  int Hardness = 0;
  int QuestionOrder = 0;
  std::string QuestionTitle;    // list loaders only
  std::string QuestionSubject;  // list loaders only
  std::string Text;             // deciphered content (a material's content as stored)
  std::string Explain;          // deciphered explanation
  std::string KeyText;          // "答案：" + QuestionKey
  int KeyIndex = 0;
  int AnswerKey = 0;
  int HeadingNumber = 0;
  double Accuracy = 0;
  int AnswerCount = 0;
  int LastDate = 0;
  int QuestionCategory = 0;
  int Number = 0;
  int CharCount = 0;
  int Versatile = 0;
  std::string AnswerContent;
  bool Right = false;
  int SheetID = 0;
  bool Remark = false;
  std::vector<std::unique_ptr<TChoice>> Choices;
  std::vector<std::string> AnswerParts;

 private:
  std::unique_ptr<TLayoutTool> tool_;
};

// A paper node of the paper tree.
struct TQuestionSuite {
  int SuiteID = 0;
  std::string Title;
  int ClassID = 0;
  int UserID = 0;
  int Sequence = 0;
  bool HaveAnswer = true;
};

// A class node; the root carries the largest integer as its ID.
struct TBookClass {
  int ID = 0;
  std::string Title;
  int Sequence = 0;
  int UserID = 0;
};

// Per question type: the questions and the right ones.
struct TObjectiveQuestionInfo {
  int Count = 0;
  int Right = 0;
};

// Deciphers an enciphered column: an empty or NULL column is an empty text; text that does not
// decipher gives nullopt and an error naming the question and the column.
std::optional<std::string> DecipherColumn(const std::string& stored, const std::string& key, int question_id,
                                          const char* column, std::string& error);

// The full loader of test taking: every column of "Question" plus Hardness, AnswerKey,
// AnswerScore, AnswerContent and SuiteID. Nothing on a malformed column (error names it).
std::unique_ptr<TQuestion> LoadFullQuestion(const TResultSet& row, const std::string& key, std::string& error);
// The list loader of question lists: no deciphering.
std::unique_ptr<TQuestion> LoadListQuestion(const TResultSet& row);
// Options from "Choice" (or the program's Yes / No / NG); false when the read failed.
bool LoadChoices(TAdoChannel& bank, TQuestion& question);

}  // namespace zidezo::exercises
