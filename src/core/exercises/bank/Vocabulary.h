#pragma once

#include <string>

namespace zidezo::exercises {

// Stored question types (QuestionType); 0 is only the in-memory section heading.
enum QuestionTypeNumber : int {
  kSectionHeading = 0,
  kListeningChoice = 1,
  kListeningMaterial = 2,
  kSingleChoice = 3,
  kReading = 4,
  kCloze = 5,
  kDictation = 6,
  kMaterialTranslation = 7,
  kFillIn = 8,
  kTranslation = 9,
  kInformationMatch = 10,
  kMaterialQuestion = 11,
  kCorrection = 12,
  kComprehensive = 13,
  kOrdering = 14,
  kMultiChoice = 15,
};
inline constexpr int kQuestionTypeCount = 15;

// Sub-types of type 13 (comprehensive) and type 14 (ordering).
inline constexpr int kComprehensiveChoice = 1;
inline constexpr int kComprehensiveYesNo = 2;
inline constexpr int kComprehensiveWritten = 3;
inline constexpr int kOrderingGiven = 1;

inline constexpr int kNeverAnswered = 40544;       // the day number of "never"
inline constexpr int kSharedLearner = 2;           // the template learner whose classes and papers all see
inline constexpr int kFirstHandMadeClass = 100001;  // classes made by hand take 100001 .. 199999
inline constexpr int kLastHandMadeClass = 199999;
inline constexpr const char* kRootSubject = "0000";
inline constexpr const char* kRootSubjectTitle = "我的题库";
inline constexpr const char* kImportSubject = "000099";
inline constexpr const char* kBrowsePaperTitle = "查看试题试卷";
inline constexpr int kBrowsePaper = 0;
inline constexpr int kMaxOptions = 26;  // option letters A to Z
// The paper an answer sheet ("AnswerSuite") answers: his own or one of the shared template learner
// (2); every learner has a browse paper 0 of his own.
inline constexpr const char* kSheetPaperJoin =
    "Suite.SuiteID = AnswerSuite.SuiteID and (Suite.UserID = AnswerSuite.UserID or (Suite.SuiteID <> 0 and Suite.UserID = 2))";

bool IsKnownType(int type);
// "" for 0 and for unknown numbers.
const std::string& QuestionTypeTitle(int type);
// Position 1 .. 15 of a title, 0 when it names no type.
int QuestionTypeOfTitle(const std::string& title);

// Answered by options, letters or bit sets (marked by the program).
bool IsObjective(int type, int sub_type);
// Answered in writing (marked by the learner or the teacher).
bool IsWritten(int type, int sub_type);
// Options stored in "Choice".
bool HasStoredChoices(int type, int sub_type);
// Answered by a letter (types 10 and 14).
bool IsLetterAnswer(int type);

const std::string& HardnessTitle(int hardness);  // 0 .. 5; "" outside
const std::string& MarkTitle(bool right);
const std::string& AmendTitle(int amend);

// Chinese numerals for any positive count: 一 .. 九, 十, 十一, 二十一, 一百零五 ...
std::string SectionNumeral(int number);
// Option letter of a 1-based index: A, B, ... Z; "" outside 1 .. 26.
std::string OptionLetter(int index);
// The letters of an answer: one letter, or for type 15 the letters of the set bits in order; "" for 0.
std::string AnswerLetters(int type, int answer);
// The inverse of AnswerLetters; nullopt-like -1 for text that is not letters of the options.
int ParseAnswerLetters(int type, const std::string& letters);

// A LIKE pattern (escape character '\\') matching the subject code literally, and the nodes below
// it when include_below is set.
std::string SubjectLikePattern(const std::string& subject, bool include_below);

// "%d学年%s" of a class number year * 100 + term.
std::string YearTermClassTitle(int class_id);

// Rounding of figures: half to even (headings, history), and half away from zero (scores).
long RoundHalfEven(double value);
long RoundHalfUp(double value);

}  // namespace zidezo::exercises
