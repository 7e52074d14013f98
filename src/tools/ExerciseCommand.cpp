// zidezo-admin exercise: papers of a learner, taking a paper from an answer file, printing a sheet.
#include <charconv>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "AdminCommand.h"
#include "ExerciseContext.h"
#include "base/Clock.h"
#include "base/Files.h"
#include "base/Text.h"
#include "data/AdoChannel.h"
#include "exercises/bank/ExerciseBank.h"
#include "exercises/bank/Vocabulary.h"
#include "exercises/composition/PaperTree.h"
#include "exercises/session/Scoring.h"
#include "exercises/session/TestSession.h"
#include "learners/DataCenter.h"

namespace zidezo::admin {
namespace {

using namespace zidezo::exercises;

// The whole text as a non-negative double: "45000.5" gives 45000.5, while "-1" and "12d" give
// nullopt. Empty text fails inside from_chars.
std::optional<double> ParseDay(const std::string& text) {
  double value = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (failure != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

// Opens the context only to read. Prints each class's id and title, then its papers indented
// beneath it.
int Papers(const Arguments& arguments) {
  if (arguments.positional.size() != 1) {
    std::cerr << "用法：zidezo-admin exercise papers USER [--bank FILE] [--home DIR]\n";
    return 2;
  }
  TExerciseContext context;
  if (!OpenContext(arguments, context, TContextUse::kReads)) return 1;
  TPaperTree tree;
  std::string error;
  if (!LoadPaperTree(context.bank, context.learner->Number(), tree, error)) {
    std::cerr << error << "\n";
    return 1;
  }
  for (const TPaperClassNode& node : tree.classes) {
    std::cout << "类别 " << node.info.ID << "\t" << node.info.Title << "\n";
    for (const TQuestionSuite& paper : node.papers) std::cout << "  试卷 " << paper.SuiteID << "\t" << PaperText(paper) << "\n";
  }
  return 0;
}

// The answer of one line for one question; false when the line does not fit the question.
bool ApplyAnswerLine(TTestSession& session, TQuestion& question, const std::string& line) {
  // A blank line leaves a written question unanswered and still counts as fitting. Any other text
  // goes to SetWrittenAnswer.
  if (question.Written()) return Trim(line).empty() || session.SetWrittenAnswer(question, line);
  const int answer = ParseAnswerLetters(question.QuestionType, line);
  // A negative result means the letters do not fit the question type. Zero means nothing chosen,
  // which is accepted as an empty answer.
  if (answer < 0) return false;
  if (answer == 0) return true;
  // For multiple choice the result is a bit set with bit 0 for option 1: 5 (bits 0 and 2) chooses
  // options 1 and 3. The first option the session refuses makes the whole line unfit.
  if (question.QuestionType == kMultiChoice) {
    for (int bit = 0; bit < 26; ++bit) {
      if ((answer & (1 << bit)) && !session.ChooseOption(question, bit + 1)) return false;
    }
    return true;
  }
  // For other types the parsed result is the option number itself.
  return session.ChooseOption(question, answer);
}

// Prints every section heading that is not a remark, with its section numeral, after the sheet is
// handed in.
void PrintHeadings(const TTestSession& session) {
  for (const auto& question : session.Questions()) {
    if (question->QuestionType == kSectionHeading && !question->Remark) {
      std::cout << SectionNumeral(question->HeadingNumber) << "、" << question->Text << "\n";
    }
  }
}

int Take(const Arguments& arguments) {
  constexpr const char* kUsage = "用法：zidezo-admin exercise take USER PAPER --answers FILE [--at DAYNUMBER] [--bank FILE] [--home DIR]\n";
  // PAPER must be the second of exactly two positional arguments and a whole integer, and
  // --answers must be given.
  const auto paper = arguments.positional.size() == 2 ? ParseNumber(arguments.positional[1]) : std::nullopt;
  if (!paper || arguments.Option("answers").empty()) {
    std::cerr << kUsage;
    return 2;
  }
  // Without --at the sheet is dated Now(). A given --at must be a non-negative day number.
  std::optional<double> at = arguments.options.count("at") ? ParseDay(arguments.Option("at")) : std::optional<double>(Now());
  if (!at) {
    std::cerr << "--at 需要一个日期数（从 1899-12-30 起的天数）：" << arguments.Option("at") << "\n";
    return 2;
  }
  std::istringstream file;
  try {
    // The answer file is read whole, up to kSmallTextFileBytes. A failure exits 1 before the
    // installation is opened.
    file.str(ReadWholeFile(arguments.Option("answers"), kSmallTextFileBytes));
  } catch (const std::exception& failure) {
    std::cerr << "无法读取答案文件：" << failure.what() << "\n";
    return 1;
  }
  TExerciseContext context;
  if (!OpenContext(arguments, context)) return 1;
  TTestSession session(context.bank, context.learner->Number(), context.key, context.learner->QuestionOrder());
  std::string error;
  if (!session.Load(TSessionSource{TSourceKind::Paper, *paper, {}, false}, error)) {
    std::cerr << error << "\n";
    return 1;
  }
  // Load can succeed and still leave a message in error. It is printed as a warning and the
  // command goes on.
  if (!error.empty()) std::cerr << error << "\n";
  // Answer lines go to the answerable questions in list order; "mark N right|wrong" lines come after hand-in.
  const std::vector<TQuestion*> answerable = session.Answerable();
  // Self-marks are checked before hand-in, so that a bad line stores nothing.
  std::vector<std::pair<TQuestion*, bool>> marks;
  std::string line;
  int line_number = 0;
  std::size_t next = 0;
  while (std::getline(file, line)) {
    ++line_number;
    // The trailing carriage return of a CRLF file is dropped, so answers and mark words compare
    // cleanly.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto words = Split(Trim(line), ' ');
    // N in a mark line is a 1-based position in the answerable list, not a question id: "mark 2
    // right" marks answerable[1]. Mark lines do not use up an answer position.
    if (words.size() == 3 && words[0] == "mark") {
      const auto position = ParseNumber(words[1]);
      if (!position || *position < 1 || *position > static_cast<int>(answerable.size()) ||
          (words[2] != "right" && words[2] != "wrong")) {
        std::cerr << "答案文件第 " << line_number << " 行：应为“mark N right”或“mark N wrong”，N 为 1 到 "
                  << answerable.size() << "\n";
        return 1;
      }
      TQuestion& question = *answerable[*position - 1];
      if (!question.Written()) {
        std::cerr << "答案文件第 " << line_number << " 行：第 " << *position << " 题不是主观题，不能自己批改\n";
        return 1;
      }
      marks.emplace_back(&question, words[2] == "right");
      continue;
    }
    // Once every answerable question has had a line, further blank lines are skipped and any other
    // line is an error. Before that, a blank line is an answer that leaves the question
    // unanswered.
    if (next >= answerable.size()) {
      if (Trim(line).empty()) continue;
      std::cerr << "答案文件第 " << line_number << " 行：试卷只有 " << answerable.size() << " 道题\n";
      return 1;
    }
    if (!ApplyAnswerLine(session, *answerable[next], line)) {
      std::cerr << "答案文件第 " << line_number << " 行：“" << line << "”不是第 " << next + 1 << " 题（"
                << QuestionTypeTitle(answerable[next]->QuestionType) << "）的答案\n";
      return 1;
    }
    ++next;
  }
  const std::string prompt = session.UnansweredPrompt();
  if (!prompt.empty()) std::cout << prompt << "\n";
  if (!session.HandIn(*at, 0, error)) {
    std::cerr << error << "\n";
    return 1;
  }
  for (const auto& [question, right] : marks) {
    error.clear();
    // The error is cleared for each mark. A false with no message is passed over; only a false
    // that leaves a message ends with exit 1.
    if (!session.MarkWritten(*question, right, *at, error) && !error.empty()) {
      std::cerr << error << "\n";
      return 1;
    }
  }
  PrintHeadings(session);
  // Prints one summary line: sheet id, question count, right count, status and the score from the
  // right and total counts.
  std::cout << "sheet " << session.SheetID() << " questions " << session.QuestionCount() << " right " << session.RightCount()
            << " status " << session.StatusFigure() << " score " << SheetScore(session.RightCount(), session.QuestionCount()) << "\n";
  return 0;
}

int Sheet(const Arguments& arguments) {
  // SHEET must be the second of exactly two positional arguments and a whole integer.
  const auto sheet = arguments.positional.size() == 2 ? ParseNumber(arguments.positional[1]) : std::nullopt;
  if (!sheet) {
    std::cerr << "用法：zidezo-admin exercise sheet USER SHEET [--bank FILE] [--home DIR]\n";
    return 2;
  }
  TExerciseContext context;
  if (!OpenContext(arguments, context)) return 1;
  TTestSession session(context.bank, context.learner->Number(), context.key, context.learner->QuestionOrder());
  std::string error;
  if (!session.Load(TSessionSource{TSourceKind::Sheet, *sheet, {}, false}, error)) {
    std::cerr << error << "\n";
    return 1;
  }
  std::vector<int> ids;
  int position = 0;
  for (TQuestion* question : session.Answerable()) {
    ids.push_back(question->QuestionID);
    // Each answerable question prints position, type, key, given answer and 1 or 0 for right. A
    // written question shows "-" as its key and its answer text as the answer.
    const std::string key = question->Written() ? "-" : AnswerLetters(question->QuestionType, question->KeyIndex);
    const std::string answer = question->Written() ? question->AnswerContent : AnswerLetters(question->QuestionType, question->AnswerKey);
    std::cout << ++position << "\t" << question->QuestionType << "\t" << key << "\t" << answer << "\t" << (question->Right ? 1 : 0) << "\n";
  }
  // The learner's number comes first, then the ids in the order of the IN-list placeholders,
  // matching the query text.
  SqlParams params = {Int(context.learner->Number())};
  for (const SqlValue& value : InListParams(ids)) params.push_back(value);
  // History rows come back in QuestionID order, not in sheet order.
  auto history = context.bank.Query("select QuestionID, AnswerCount, Hardness, Accuracy, LastDate from QuestionInfo where UserID = ? and QuestionID in (" +
                                        InListPlaceholders(ids) + ") order by QuestionID",
                                    params);
  if (!history) {
    std::cerr << "无法读取做题历史：" << context.bank.LastError() << "\n";
    return 1;
  }
  for (history->First(); !history->Eof(); history->Next()) {
    std::cout << "history\t" << history->AsInt("QuestionID") << "\t" << history->AsInt("AnswerCount") << "\t" << history->AsInt("Hardness")
              << "\t" << history->AsFloat("Accuracy") << "\t" << history->AsInt("LastDate") << "\n";
  }
  return 0;
}

// Only exercise take is registered as writing; papers and sheet only read.
const AdminCommand papers_command("exercise papers", "exercise papers USER [--bank FILE] [--home DIR]  列出类别和试卷",
                                  {"home", "bank"}, Papers);
const AdminCommand take_command("exercise take",
                                "exercise take USER PAPER --answers FILE [--at DAYNUMBER] [--bank FILE] [--home DIR]  按答案文件做题、交卷并打印答卷",
                                {"home", "bank", "answers", "at"}, Take, TDataAccess::kWrites);
const AdminCommand sheet_command("exercise sheet", "exercise sheet USER SHEET [--bank FILE] [--home DIR]  打印一份答卷和做题历史",
                                 {"home", "bank"}, Sheet);

}  // namespace
}  // namespace zidezo::admin
