#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exercises/files/AnswerFile.h"
#include "exercises/files/CorrectionFile.h"

namespace zidezo {
class TAdoChannel;
}

namespace zidezo::exercises {

// One answer as the teacher reads it: the option letters or the written text, and its mark when
// the answer was marked (written answers without the teacher's mark carry none).
struct TScoreCell {
  std::string answer;
  std::optional<bool> right;
  // The answer followed by its mark: "B（对）", "（未答）（错）", or the answer alone.
  std::string Text() const;
};

// One learner's corrected answer file.
struct TScoreRow {
  std::string studentName;
  std::string studentNumber;
  std::string paperTitle;
  int questionCount = 0;  // the answerable questions of the paper
  int correctCount = 0;
  std::vector<TScoreCell> cells;  // one per question of the paper, in question order
  // Right answers out of the paper's questions, in percent, rounded; 0 for a paper without questions.
  int Score() const;
};

// The score table of a correction run: a row per corrected file.
struct TScoreTable {
  std::vector<TScoreRow> rows;
  // "姓名", "学号", "试卷", "得分", "答对", "题数", then "第1题" ... up to the longest paper.
  std::vector<std::string> Header() const;
  // The fields of a row as a header of width columns names them; missing questions are empty fields.
  static std::vector<std::string> Fields(const TScoreRow& row, std::size_t width);
};

// An answer file corrected against the teacher's bank: what it said, the correction to send back
// and the learner's row of the score table.
struct TCorrectedAnswers {
  TAnswerDocument answers;
  TCorrection correction;
  TScoreRow row;
  std::vector<std::string> warnings;
};

// Reads the answer file bytes and marks them against the paper of the bank (MarkAnswerFile); the
// written answers take written_marks where given. Nothing with the reason when the bytes are no
// answer file or the paper is not in the bank.
std::optional<TCorrectedAnswers> CorrectAnswerFile(TAdoChannel& bank, std::string_view bytes,
                                                   const std::map<std::string, bool>& written_marks, const std::string& remark,
                                                   std::string& error);

// The learner's row for a correction of his answers to that paper.
TScoreRow ScoreRowOf(const TAnsweredPaper& paper, const TAnswerDocument& answers, const TCorrection& correction);

// One field as RFC 4180 writes it: quoted when it holds a comma, a quote, a line break or
// leading or trailing spaces, quotes doubled inside.
std::string CsvField(std::string_view field);
// Names and answers come from learners' files: a text a spreadsheet would run as a formula (one
// starting with "=", "+", "-", "@", a tab or a carriage return) gets a leading "'" and stays text.
std::string SpreadsheetText(std::string_view field);
// The table as a CSV file spreadsheet programs open as it is: UTF-8 with its byte-order mark,
// CR LF line ends, the header first, every field through SpreadsheetText.
std::string ScoreTableCsv(const TScoreTable& table);

}  // namespace zidezo::exercises
