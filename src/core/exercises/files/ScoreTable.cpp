/*
 * Marks a learner's answer file against the teacher's bank, turns the result into a row of a score
 * table, and writes that table as CSV. CorrectAnswerFile parses the bytes and finds the answered
 * paper. It passes both to MarkAnswerFile for the correction and then to ScoreRowOf for the row.
 * ScoreRowOf keys answers and marks by question GUID without letter case and walks the paper's
 * questions, giving one cell per question. ScoreTableCsv builds the header from the longest row,
 * pads each row to it through Fields, and passes every field through SpreadsheetText and then
 * CsvField.
 */
#include "exercises/files/ScoreTable.h"

#include <algorithm>

#include "base/Text.h"
#include "data/AdoChannel.h"
#include "exercises/bank/Vocabulary.h"
#include "exercises/session/Scoring.h"

namespace zidezo::exercises {
namespace {

// Shown for a missing answer, a blank answer, and an objective number that maps to no letters.
constexpr const char* kNoAnswer = "（未答）";

std::string AnswerShown(int type, int sub_type, const TFileAnswer* answer) {
  if (answer == nullptr) return kNoAnswer;
  const std::string text = Trim(answer->text);
  // A written answer keeps its untrimmed text. Only the blank test uses the trimmed copy.
  if (!IsObjective(type, sub_type)) return text.empty() ? kNoAnswer : answer->text;
  // An objective answer is a number: the teacher reads its letters, as the paper shows them.
  const std::optional<int> number = WholeNumber(text);
  if (!number) return text.empty() ? kNoAnswer : text;  // not ours: shown as it came
  const std::string letters = AnswerLetters(type, *number);
  // Empty letters mean the number names no option of this question type, so it shows as
  // unanswered.
  return letters.empty() ? kNoAnswer : letters;
}

}  // namespace

std::string TScoreCell::Text() const {
  // An unmarked answer is shown alone. A marked one gets MarkTitle appended in full-width
  // parentheses.
  if (!right) return answer;
  return answer + "（" + MarkTitle(*right) + "）";
}

int TScoreRow::Score() const { return SheetScore(correctCount, questionCount); }

std::vector<std::string> TScoreTable::Header() const {
  std::vector<std::string> header = {"姓名", "学号", "试卷", "得分", "答对", "题数"};
  std::size_t columns = 0;
  // Rows may come from papers of different lengths, so the widest row sets the question columns.
  // Rows of 3 and 5 cells give 第1题 to 第5题.
  for (const TScoreRow& row : rows) columns = std::max(columns, row.cells.size());
  for (std::size_t i = 1; i <= columns; ++i) header.push_back("第" + std::to_string(i) + "题");
  return header;
}

std::vector<std::string> TScoreTable::Fields(const TScoreRow& row, std::size_t width) {
  std::vector<std::string> fields = {row.studentName, row.studentNumber, row.paperTitle, std::to_string(row.Score()),
                                     std::to_string(row.correctCount), std::to_string(row.questionCount)};
  for (const TScoreCell& cell : row.cells) fields.push_back(cell.Text());
  // resize pads a shorter row with empty fields up to the header's width.
  fields.resize(width);
  return fields;
}

TScoreRow ScoreRowOf(const TAnsweredPaper& paper, const TAnswerDocument& answers, const TCorrection& correction) {
  // A question answered twice counts its last answer, as the marking does.
  std::map<std::string, const TFileAnswer*, NoCaseLess> answer_of;
  // Later entries overwrite earlier ones, so the last answer given to a GUID is the one used.
  for (const TFileAnswer& answer : answers.answers) answer_of[answer.questionGuid] = &answer;
  std::map<std::string, bool, NoCaseLess> mark_of;
  // Only a trimmed "1" counts as right. Any other mark text, including "0" or "", is recorded as
  // marked wrong.
  for (const TQuestionMark& mark : correction.marks) mark_of[mark.questionGuid] = Trim(mark.mark) == "1";

  TScoreRow row;
  row.studentName = Trim(answers.studentName);
  row.studentNumber = Trim(answers.studentNumber);
  row.paperTitle = paper.title;
  // Cells follow the paper's question order, not the order of the file. Answers to GUIDs that are
  // not in the paper are ignored.
  for (const TBankQuestion& question : paper.questions) {
    const std::string& guid = question.guid;
    const auto answer = answer_of.find(guid);
    TScoreCell cell;
    cell.answer = AnswerShown(question.type, question.subType,
                              answer == answer_of.end() ? nullptr : answer->second);
    // A question with no mark keeps right empty and adds nothing to correctCount.
    if (const auto mark = mark_of.find(guid); mark != mark_of.end()) {
      cell.right = mark->second;
      row.correctCount += mark->second ? 1 : 0;
    }
    row.cells.push_back(std::move(cell));
  }
  // Every question of the paper is counted, whether it was marked or not.
  row.questionCount = static_cast<int>(row.cells.size());
  return row;
}

std::optional<TCorrectedAnswers> CorrectAnswerFile(TAdoChannel& bank, std::string_view bytes,
                                                   const std::map<std::string, bool>& written_marks, const std::string& remark,
                                                   std::string& error) {
  auto answers = ParseAnswerFile(bytes, error);
  if (!answers) return std::nullopt;
  const auto paper = AnsweredPaperOf(bank, *answers, error);
  if (!paper) return std::nullopt;
  TCorrectedAnswers corrected;
  // The correction is built first because ScoreRowOf reads its marks. Warnings collect what
  // MarkAnswerFile reports.
  corrected.correction = MarkAnswerFile(*paper, *answers, written_marks, remark, corrected.warnings);
  corrected.row = ScoreRowOf(*paper, *answers, corrected.correction);
  // Moved last, because both calls above still read *answers.
  corrected.answers = std::move(*answers);
  return corrected;
}

std::string CsvField(std::string_view field) {
  // For example, Li "Jr" becomes "Li ""Jr""" and a,b becomes "a,b". A plain field comes back
  // unchanged.
  const bool quoted = field.find_first_of(",\"\r\n") != std::string_view::npos ||
                      (!field.empty() && (field.front() == ' ' || field.back() == ' '));
  if (!quoted) return std::string(field);
  std::string text = "\"";
  for (const char c : field) {
    if (c == '"') text += '"';
    text += c;
  }
  return text + "\"";
}

std::string SpreadsheetText(std::string_view field) {
  // Only the first byte is tested: "-5" becomes "'-5", while "a=b" is left as it is.
  if (!field.empty() && std::string_view("=+-@\t\r").find(field.front()) != std::string_view::npos) {
    return "'" + std::string(field);
  }
  return std::string(field);
}

std::string ScoreTableCsv(const TScoreTable& table) {
  // The UTF-8 mark opens the file, followed directly by the header line.
  std::string csv = "\xEF\xBB\xBF";
  const auto line = [&](const std::vector<std::string>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i > 0) csv += ',';
      // SpreadsheetText runs first, so any added "'" ends up inside the quotes CsvField may add.
      csv += CsvField(SpreadsheetText(fields[i]));
    }
    csv += "\r\n";
  };
  const std::vector<std::string> header = table.Header();
  line(header);
  for (const TScoreRow& row : table.rows) line(TScoreTable::Fields(row, header.size()));
  return csv;
}

}  // namespace zidezo::exercises
