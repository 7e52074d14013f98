#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exercises/files/FileOutcome.h"

namespace zidezo {
class TAdoChannel;
}

namespace zidezo::exercises {

struct TAnswerDocument;

inline constexpr const char* kCorrectionFileMark = "812733A723F433B8FE7344781E0501ED";
inline constexpr const char* kCorrectionFileExtension = ".Key";

// The key of one question: a choice key ("1") carries the option number (a bit set for multiple
// choice); any other carries the key text. The explanation is in the stored enciphered form.
struct TQuestionKey {
  std::string questionGuid;
  bool choice = false;
  std::string key;
  std::string explain;
};

struct TQuestionMark {
  std::string questionGuid;
  std::string mark;  // "1" right, "0" wrong
};

// A correction file: the keys of a paper and, when present, the marks of one answer sheet.
struct TCorrection {
  std::string paperHash;
  std::vector<TQuestionKey> keys;
  bool hasMarks = false;
  std::string sheetHash;
  std::string correctCount;
  std::vector<TQuestionMark> marks;
  std::string remark;
};

// Reads a correction file by the position of its elements; the marks ("AnswerMarkInfo") and the
// remark ("Remark") are also found by name wherever they stand. Skipped: a
// document without the correction mark (compared without regard to case). Damaged: anything the
// bounded XML reader refuses.
std::optional<TCorrection> ParseCorrectionFile(std::string_view bytes, TFileOutcome& refused);

// Applies a correction to the learner's own paper and sheet, in one transaction, after every key
// and mark was checked (a choice key within the question's options, a mark 0 or 1, an explanation
// that deciphers under key). Only questions of that paper are touched; a changed mark moves the
// learner's history of the question as a re-mark does, so applying a file again changes nothing. On a
// sheet of a paper without keys that was not corrected yet, each objective mark enters the history
// as the answer it marks (right or wrong), since the hand-in left those answers out.
// The sheet's right count is the count of its right answers afterwards. Question identities match
// without regard to case; a file none of whose questions is the paper's is refused.
TFileOutcome ApplyCorrection(TAdoChannel& bank, int learner, const TCorrection& correction, const std::string& key, int today);

// A whole number as the files write it: digits only, spaces around allowed; nothing otherwise.
std::optional<int> WholeNumber(std::string_view text);

// One question of a paper in the bank, with its stored key.
struct TBankQuestion {
  int id = 0;
  std::string guid;
  int type = 0;
  int subType = 0;
  int keyIndex = 0;
  std::string key;
  std::string explain;
};

// The paper an answer file was written on, as the bank holds it: its questions in question order.
struct TAnsweredPaper {
  int suiteID = 0;
  std::string title;
  std::vector<TBankQuestion> questions;
};

// Finds the paper of an answer file in the bank by its hash code; nothing with the reason when
// the paper is not there or its questions cannot be read.
std::optional<TAnsweredPaper> AnsweredPaperOf(TAdoChannel& bank, const TAnswerDocument& answers, std::string& error);

// The teacher's side: marks the answers of an answer file against the paper of the bank (the
// paper found by its hash code). Objective answers are marked by the stored keys; written ones
// take marks[guid] when given and are left out otherwise. A question answered more than once is
// marked by its last answer, with a warning. Nothing with the reason when the paper is not in the
// bank.
std::optional<TCorrection> MarkAnswerFile(TAdoChannel& bank, const TAnswerDocument& answers,
                                          const std::map<std::string, bool>& written_marks, const std::string& remark,
                                          std::vector<std::string>& warnings, std::string& error);
// The same against a paper already read from the bank.
TCorrection MarkAnswerFile(const TAnsweredPaper& paper, const TAnswerDocument& answers,
                           const std::map<std::string, bool>& written_marks, const std::string& remark,
                           std::vector<std::string>& warnings);

// The correction file: UTF-8, no indentation, the element names of the answer file's kind.
std::string WriteCorrectionFile(const TCorrection& correction);

}  // namespace zidezo::exercises
