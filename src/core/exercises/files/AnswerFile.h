#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zidezo {
class TAdoChannel;
struct TUserFields;
}  // namespace zidezo

namespace zidezo::exercises {

inline constexpr const char* kAnswerFileMark = "C494AA80C82ED697A1C87FA1B97E58AD";
inline constexpr const char* kAnswerFileExtension = ".ans";
inline constexpr const char* kMissingNameMessage = "当前的用户真实姓名和学号不能为空！";

// One answer of a sheet: the question's identity, whether it is objective ("1") or written ("3"),
// and the answer: the option number or bit set, or the text.
struct TFileAnswer {
  std::string questionGuid;
  bool objective = true;
  std::string text;
};

// What an answer file carries.
struct TAnswerDocument {
  std::string studentNumber;
  std::string studentName;
  std::string paperTitle;
  std::string paperHash;
  std::string sheetHash;
  std::vector<TFileAnswer> answers;  // in question order
};

// The learner's own answer sheet with his name and number; nothing with the reason when the sheet
// is not his, or his real name or student number is blank (kMissingNameMessage).
std::optional<TAnswerDocument> ReadAnswerSheet(TAdoChannel& bank, int learner, const TUserFields& fields, int sheet_id,
                                               std::string& error);

// The file: declared GB2312 and written so, characters beyond it as character references, no
// indentation.
std::string WriteAnswerFile(const TAnswerDocument& document);
// Reads an answer file (for the teacher's side); nothing with the reason when it is none.
std::optional<TAnswerDocument> ParseAnswerFile(std::string_view bytes, std::string& error);

// "%s答题信息(%s)" with the paper title and the learner's real name, cleaned for a file name.
std::string AnswerFileBaseName(const std::string& paper_title, const std::string& real_name);

}  // namespace zidezo::exercises
