/*
 * Builds TQuestion objects from bank rows and loads their choices. LoadFullQuestion fills a
 * question for answering from one row: it deciphers the content only for flagged questions and
 * always runs the explanation through DecipherColumn. LoadListQuestion fills only the fields a
 * question list shows. LoadChoices then fills Choices, either with fixed Yes/No/NG options or from
 * the Choice table. Failures surface as nullptr or false, and a deciphering failure also sets
 * error.
 */
#include "exercises/bank/Question.h"

#include <stdexcept>

#include "base/Text.h"
#include "crypto/Cipher.h"
#include "data/AdoChannel.h"
#include "exercises/bank/Vocabulary.h"
#include "exercises/session/LayoutTools.h"

namespace zidezo::exercises {

TQuestion::TQuestion() = default;
TQuestion::~TQuestion() = default;

TChoice* TQuestion::Choice(int index) const {
  // Indexes out of range, negative ones included, give nullptr.
  return index >= 0 && index < ChoiceCount() ? Choices[index].get() : nullptr;
}

std::string TQuestion::JoinedAnswer() const {
  std::string joined;
  // The parts are joined with no separator.
  for (const std::string& part : AnswerParts) joined += part;
  return joined;
}

void TQuestion::SetTool(std::unique_ptr<TLayoutTool> tool) {
  tool_ = std::move(tool);
  // The question owns the tool, and the tool gets a pointer back to the question; passing null
  // drops the current tool.
  if (tool_) tool_->SetQuestion(this);
}

// An ordering question of the given sub type is answerable yet takes no answer.
bool TQuestion::TakesAnswer() const { return IsAnswerable() && !(QuestionType == kOrdering && SubType == kOrderingGiven); }

bool TQuestion::Objective() const { return IsObjective(QuestionType, SubType); }
bool TQuestion::Written() const { return IsWritten(QuestionType, SubType); }

std::optional<std::string> DecipherColumn(const std::string& stored, const std::string& key, int question_id,
                                          const char* column, std::string& error) {
  // Blank input gives an empty string without calling DecipherText, so an empty column never
  // fails.
  if (Trim(stored).empty()) return std::string();
  try {
    // The text is trimmed both before and after deciphering. Any exception from DecipherText turns
    // into an error naming the question and saying whether its explanation or its content failed.
    return Trim(DecipherText(Trim(stored), key));
  } catch (const std::exception&) {
    const std::string what = std::string_view(column) == "QuestionExplain" ? "解析" : "内容";
    error = "题目 " + std::to_string(question_id) + " 的" + what + "不是有效的加密文本，无法解密";
    return std::nullopt;
  }
}

std::unique_ptr<TQuestion> LoadFullQuestion(const TResultSet& row, const std::string& key, std::string& error) {
  auto question = std::make_unique<TQuestion>();
  question->QuestionID = row.AsInt("QuestionID");
  question->QuestionType = row.AsInt("QuestionType");
  question->SubType = row.AsInt("SubType");
  question->QuestionSuiteFlag = row.AsInt("QuestionSuiteFlag");
  // Only questions with a nonzero QuestionSuiteFlag hold enciphered content; the others are taken
  // as stored, trimmed.
  if (question->QuestionSuiteFlag != 0) {
    auto text = DecipherColumn(row.AsText("QuestionContent"), key, question->QuestionID, "QuestionContent", error);
    if (!text) return nullptr;
    question->Text = *text;
  } else {
    question->Text = Trim(row.AsText("QuestionContent"));
  }
  // The explanation goes through DecipherColumn whatever the flag says.
  auto explain = DecipherColumn(row.AsText("QuestionExplain"), key, question->QuestionID, "QuestionExplain", error);
  if (!explain) return nullptr;
  question->Explain = *explain;
  question->Hardness = row.AsInt("Hardness");
  question->MaterialID = row.AsInt("MaterialID");
  question->AnswerKey = row.AsInt("AnswerKey");
  question->QuestionCategory = row.AsInt("QuestionCategory");
  question->Number = row.AsInt("Number");
  question->QuestionOrder = row.AsInt("QuestionOrder");
  question->CharCount = row.AsInt("CharCount");
  question->Versatile = row.AsInt("Versatile");
  question->AnswerContent = row.AsText("AnswerContent");
  // The stored answer becomes the single first part; an empty answer leaves no parts.
  if (!question->AnswerContent.empty()) question->AnswerParts.push_back(question->AnswerContent);
  question->KeyText = "答案：" + row.AsText("QuestionKey");
  question->SheetID = row.AsInt("SuiteID");
  // Only a score of exactly 1 marks the answer right.
  question->Right = row.AsInt("AnswerScore") == 1;
  question->KeyIndex = row.AsInt("KeyIndex");
  return question;
}

std::unique_ptr<TQuestion> LoadListQuestion(const TResultSet& row) {
  auto question = std::make_unique<TQuestion>();
  question->QuestionID = row.AsInt("QuestionID");
  question->QuestionTitle = row.AsText("QuestionTitle");
  question->Hardness = row.AsInt("Hardness");
  question->QuestionType = row.AsInt("QuestionType");
  question->AnswerCount = row.AsInt("AnswerCount");
  question->Accuracy = row.AsFloat("Accuracy");
  // Dates below kNeverAnswered are raised to it.
  question->LastDate = std::max(row.AsInt("LastDate"), kNeverAnswered);
  question->QuestionSuiteFlag = row.AsInt("QuestionSuiteFlag");
  question->MaterialID = row.AsInt("MaterialID");
  question->QuestionSubject = row.AsText("QuestionSubject");
  question->QuestionOrder = row.AsInt("QuestionOrder");
  return question;
}

bool LoadChoices(TAdoChannel& bank, TQuestion& question) {
  question.Choices.clear();
  // Yes/no questions have no stored choices: three fixed ones are numbered 1 to 3, and the one
  // whose number equals KeyIndex is the key, so KeyIndex 2 marks "No".
  if (question.QuestionType == kComprehensive && question.SubType == kComprehensiveYesNo) {
    int index = 0;
    for (const char* text : {"Yes", "No", "NG"}) {
      ++index;
      question.Choices.push_back(std::make_unique<TChoice>(text, index, index == question.KeyIndex));
    }
    return true;
  }
  // Types without stored choices succeed with an empty list.
  if (!HasStoredChoices(question.QuestionType, question.SubType)) return true;
  auto rows = bank.Query("select * from Choice where QuestionID = ? order by ChoiceIndex ASC", {Int(question.QuestionID)});
  // If the query fails, Choices stays empty.
  if (!rows) return false;
  // A multiple choice answer is a bit set in an int, one bit per option letter A to Z: options
  // beyond the letters could never be told apart or stored.
  for (rows->First(); !rows->Eof(); rows->Next()) {
    if (question.QuestionType == kMultiChoice && question.ChoiceCount() >= kMaxOptions) break;
    // Rows come in ChoiceIndex order, and IsKey marks the key only when it is exactly 1.
    question.Choices.push_back(
        std::make_unique<TChoice>(Trim(rows->AsText("ChoiceContent")), rows->AsInt("ChoiceIndex"), rows->AsInt("IsKey") == 1));
  }
  return true;
}

}  // namespace zidezo::exercises
