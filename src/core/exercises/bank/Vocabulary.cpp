/*
 * Turns question-type, hardness, mark and amend numbers into their display titles, and sorts types
 * by how they are answered. It also converts between option indexes or bit sets and letters,
 * writes Chinese section numerals, builds escaped LIKE patterns and year-and-term class titles,
 * and rounds figures. The title tables are function-local statics built on first use. Numbers
 * outside a table's range return the shared empty string instead of indexing past its end.
 */
#include "exercises/bank/Vocabulary.h"

#include <cfenv>
#include <cmath>
#include <vector>

#include "base/Text.h"

namespace zidezo::exercises {
namespace {

// The index is the type number, and entry 0 is the empty title of the section heading, so the
// vector has kQuestionTypeCount + 1 entries.
const std::vector<std::string>& TypeTitles() {
  static const std::vector<std::string> titles = {
      "",           "听力单选题", "材料听力题", "单项选择题", "阅读理解",   "完型填空",   "材料听写题", "材料翻译题",
      "填空问答题", "单个翻译题", "信息匹配题", "材料问答题", "材料改错题", "材料综合题", "材料排序题", "多项选择题"};
  return titles;
}

// The lookups return references, so a number outside a table needs a lasting empty string to point
// at.
const std::string kEmpty;

}  // namespace

bool IsKnownType(int type) { return type >= 1 && type <= kQuestionTypeCount; }

const std::string& QuestionTypeTitle(int type) {
  return type >= 0 && type <= kQuestionTypeCount ? TypeTitles()[type] : kEmpty;
}

int QuestionTypeOfTitle(const std::string& title) {
  for (int type = 1; type <= kQuestionTypeCount; ++type) {
    // The input is trimmed and then compared exactly, so " 阅读理解 " gives 4, while the empty title
    // of entry 0 can never match.
    if (TypeTitles()[type] == Trim(title)) return type;
  }
  return 0;
}

bool IsObjective(int type, int sub_type) {
  switch (type) {
    case kListeningChoice: case kListeningMaterial: case kSingleChoice: case kReading: case kCloze:
    case kInformationMatch: case kOrdering: case kMultiChoice:
      return true;
    // The choice and yes-no sub-types of type 13 are marked by the program; only sub-type 3 is
    // written.
    case kComprehensive:
      return sub_type != kComprehensiveWritten;
    default:
      return false;
  }
}

// Unknown numbers and the heading 0 are neither objective nor written.
bool IsWritten(int type, int sub_type) { return IsKnownType(type) && !IsObjective(type, sub_type); }

bool HasStoredChoices(int type, int sub_type) {
  // Types 1 to 5, type 15, and the choice sub-type of type 13.
  return (type >= kListeningChoice && type <= kCloze) || type == kMultiChoice ||
         (type == kComprehensive && sub_type == kComprehensiveChoice);
}

bool IsLetterAnswer(int type) { return type == kInformationMatch || type == kOrdering; }

const std::string& HardnessTitle(int hardness) {
  static const std::vector<std::string> titles = {"未定", "极易", "容易", "中等", "困难", "很难"};
  return hardness >= 0 && hardness < 6 ? titles[hardness] : kEmpty;
}

const std::string& MarkTitle(bool right) {
  static const std::string titles[] = {"错", "对"};
  return titles[right ? 1 : 0];
}

const std::string& AmendTitle(int amend) {
  static const std::string titles[] = {"未批改", "已批改"};
  return titles[amend == 1 ? 1 : 0];
}

std::string SectionNumeral(int number) {
  static const char* digits[] = {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
  static const char* units[] = {"", "十", "百", "千"};
  if (number <= 0) return "";
  // Numbers of 10000 and up split at 万, and 零 joins a remainder under 1000: 10005 gives 一万零五.
  if (number >= 10000) return SectionNumeral(number / 10000) + "万" + (number % 10000 == 0 ? "" : (number % 10000 < 1000 ? "零" : "") + SectionNumeral(number % 10000));
  std::string text;
  bool pending_zero = false;
  for (int unit = 3; unit >= 0; --unit) {
    int scale = 1;
    for (int i = 0; i < unit; ++i) scale *= 10;
    const int digit = number / scale % 10;
    if (digit == 0) {
      // A zero counts only after a higher digit has been written. Runs of zeros give one 零, and
      // trailing zeros none: 1005 gives 一千零五, and 1200 gives 一千二百.
      if (!text.empty()) pending_zero = true;
      continue;
    }
    if (pending_zero) text += digits[0];
    pending_zero = false;
    // Ten to nineteen read 十, 十一 ... without a leading 一.
    if (!(unit == 1 && digit == 1 && text.empty())) text += digits[digit];
    text += units[unit];
  }
  return text;
}

std::string OptionLetter(int index) {
  if (index < 1 || index > 26) return "";
  return std::string(1, static_cast<char>('A' + index - 1));
}

// For type 15, bit k stands for option k + 1, so 5 (bits 0 and 2) gives "AC". For other types the
// answer is the index itself, so 3 gives "C".
std::string AnswerLetters(int type, int answer) {
  if (answer <= 0) return "";
  if (type != kMultiChoice) return OptionLetter(answer);
  std::string letters;
  for (int bit = 0; bit < 26; ++bit) {
    if (answer & (1 << bit)) letters += OptionLetter(bit + 1);
  }
  return letters;
}

// Empty text gives 0, and any character other than A to Z gives -1. For type 15 repeated letters
// set the same bit, so "CA" and "ACA" both give 5. Other types accept exactly one letter.
int ParseAnswerLetters(int type, const std::string& text) {
  const std::string letters = ToUpperAscii(Trim(text));
  if (letters.empty()) return 0;
  int answer = 0;
  for (char letter : letters) {
    if (letter < 'A' || letter > 'Z') return -1;
    const int index = letter - 'A' + 1;
    if (type == kMultiChoice) {
      answer |= 1 << (index - 1);
    } else {
      if (letters.size() != 1) return -1;
      answer = index;
    }
  }
  return answer;
}

// '%', '_' and '\' in the code are escaped. The trailing '%' also matches longer codes beginning
// with it: "0000" with include_below gives "0000%".
std::string SubjectLikePattern(const std::string& subject, bool include_below) {
  std::string pattern;
  for (char c : subject) {
    if (c == '%' || c == '_' || c == '\\') pattern += '\\';
    pattern += c;
  }
  return include_below ? pattern + "%" : pattern;
}

// 202401 gives "2024学年下学期"; any term other than 1 reads 上学期.
std::string YearTermClassTitle(int class_id) {
  const int term = class_id % 100;
  return std::to_string(class_id / 100) + "学年" + (term == 1 ? "下学期" : "上学期");
}

long RoundHalfEven(double value) {
  const int mode = std::fegetround();
  // lrint follows the current rounding mode, so it is forced to nearest (ties to even) and
  // restored afterwards: 2.5 gives 2 and 3.5 gives 4.
  std::fesetround(FE_TONEAREST);
  const long result = std::lrint(value);
  std::fesetround(mode);
  return result;
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
long RoundHalfUp(double value) { return std::lround(value); }

}  // namespace zidezo::exercises
