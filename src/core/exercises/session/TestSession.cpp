/*
 * Loads the rows of a test from the exercise bank and keeps them through answering, handing in and
 * marking. Load reads a paper, one handed-in sheet or the answers of several sheets, then Build
 * sorts them into paper order and adds section headings, materials, offered letters, numbers and a
 * teacher's remark. While the mode is Answering, answers change only in memory; HandIn stores
 * history, the sheet and its answers in one transaction and switches to Marked, after which
 * MarkWritten grades written answers. The counts and per-type figures feed RefreshHeadings, and
 * Layout turns the rows into pages.
 */
#include "exercises/session/TestSession.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "base/Clock.h"
#include "base/Text.h"
#include "data/AdoChannel.h"
#include "exercises/bank/QuestionHistory.h"
#include "exercises/bank/SuiteStore.h"
#include "exercises/bank/Vocabulary.h"
#include "exercises/session/Scoring.h"

namespace zidezo::exercises {
namespace {

// Rows of one handed-in sheet: each question joined with the learner's stored answer, Hardness
// fixed to 0; it binds the learner, then the sheet, and callers append further conditions and the
// order.
constexpr const char* kSheetRows =
    "select Question.*, 0 as Hardness, Answer.AnswerKey as AnswerKey, Answer.AnswerScore as AnswerScore, "
    "Answer.AnswerContent as AnswerContent, Answer.SuiteID as SuiteID from Question, Answer "
    "where Answer.QuestionID = Question.QuestionID and Answer.UserID = ? and Answer.SuiteID = ?";

// Cloze, dictation, translation, matching, question and correction items carry their own numbers.
bool NumberedByColumn(int type) {
  return type == kCloze || type == kDictation || type == kMaterialTranslation || type == kInformationMatch ||
         type == kMaterialQuestion || type == kCorrection;
}

// The letters a matching material lists for its items ("A. doctor  B. teacher ..."): how many run
// on from A.
int ListedLetters(const std::string& text) {
  // Collects capitals that stand alone and are followed by '.', ')', or the three-byte ideographic
  // comma or full-width stop; the A of "DNA." does not count, since a letter precedes it.
  std::set<char> listed;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    const char c = text[i], next = text[i + 1];
    const bool alone = i == 0 || !std::isalnum(static_cast<unsigned char>(text[i - 1]));
    if (c >= 'A' && c <= 'Z' && alone && (next == '.' || next == ')' || text.compare(i + 1, 3, "、") == 0 || text.compare(i + 1, 3, "．") == 0)) {
      listed.insert(c);
    }
  }
  // Counts the letters that run on from A without a gap, at most kMaxOptions: "A. doctor  B.
  // teacher  D. nurse" lists A, B and D and gives 2.
  int count = 0;
  while (count < kMaxOptions && listed.contains(static_cast<char>('A' + count))) ++count;
  return count;
}

}  // namespace

TTestSession::TTestSession(TAdoChannel& bank, int learner, std::string key, std::vector<std::string> type_order)
    : bank_(bank), learner_(learner), key_(std::move(key)), type_order_(std::move(type_order)) {}

// Reads one result set per source group and can return true with error holding a note about a
// skipped question; suffixes, filled only for the answering record, run parallel to the sets.
bool TTestSession::ReadRows(const TSessionSource& source, std::vector<std::unique_ptr<TQuestion>>& rows, std::string& error) {
  std::vector<std::unique_ptr<TResultSet>> sets;
  // The answering record tells the sheets apart by their dates: one suffix per set.
  std::vector<std::string> suffixes;
  if (source.kind == TSourceKind::Paper) {
    // A learner takes his own papers and the shared ones of the template learner; paper 0 is always his own.
    for (int owner : {learner_, kSharedLearner}) {
      if (owner == kSharedLearner && source.id == kBrowsePaper) break;
      auto paper = bank_.Query("select Title, HaveAnswer from Suite where SuiteID = ? and UserID = ?", {Int(source.id), Int(owner)});
      if (paper && !paper->IsEmpty()) {
        owner_ = owner;
        title_ = paper->AsText("Title");
        have_answer_ = paper->AsInt("HaveAnswer") == 1;
        break;
      }
    }
    // Relies on Load clearing owner_ beforehand: it stays 0 when neither owner has the paper.
    if (owner_ == 0) {
      error = "没有试卷 " + std::to_string(source.id);
      return false;
    }
    paper_ = source.id;
    // The answer columns are filled with zeros and an empty text so LoadFullQuestion reads paper
    // rows like sheet rows.
    sets.push_back(bank_.Query(
        "select Question.*, 0 as Hardness, 0 as AnswerKey, 0 as AnswerScore, '' as AnswerContent, 0 as SuiteID "
        "from Question, SuiteQuestion where Question.QuestionID = SuiteQuestion.QuestionID and SuiteQuestion.SuiteID = ? "
        "and SuiteQuestion.UserID = ?",
        {Int(source.id), Int(owner_)}));
  } else if (source.kind == TSourceKind::Sheet) {
    // The left join keeps a sheet whose paper row is missing; HaveAnswer is then null and the
    // sheet does not count as waiting for keys.
    auto sheet = bank_.Query(
        "select AnswerSuite.SuiteID, AMend, Title, HaveAnswer from AnswerSuite left join Suite on " + std::string(kSheetPaperJoin) +
            " where AnswerSuite.ID = ? and AnswerSuite.UserID = ?",
        {Int(source.id), Int(learner_)});
    if (!sheet || sheet->IsEmpty()) {
      error = "没有答卷 " + std::to_string(source.id);
      return false;
    }
    paper_ = sheet->AsInt("SuiteID");
    title_ = sheet->AsText("Title");
    // A sheet of a paper without keys waits for the teacher's marks of its objective answers.
    objective_unmarked_ = !sheet->IsNull("HaveAnswer") && sheet->AsInt("HaveAnswer") != 1 && sheet->AsInt("AMend") != 1;
    sets.push_back(bank_.Query(std::string(kSheetRows) + " order by Question.QuestionID", {Int(learner_), Int(source.id)}));
  } else {
    // Otherwise the source lists sheets with chosen question ids each, read with the sheet query
    // restricted to those ids; the parameters are the learner, the sheet, then the ids.
    paper_ = source.id;
    title_ = source.record ? "做题纪录" : "复习综合试卷";
    for (const auto& [sheet, ids] : source.answers) {
      sets.push_back(bank_.Query(std::string(kSheetRows) + " and Question.QuestionID in (" + InListPlaceholders(ids) + ") order by Question.QuestionID",
                                 [&] {
                                   SqlParams params = {Int(learner_), Int(sheet)};
                                   for (const SqlValue& value : InListParams(ids)) params.push_back(value);
                                   return params;
                                 }()));
      // A sheet without a finish date still gets an empty suffix, keeping suffixes index-aligned
      // with sets.
      if (source.record) {
        const auto finished = bank_.QueryFloat("select FinishDate from AnswerSuite where ID = ?", {Int(sheet)});
        suffixes.push_back(finished ? "(" + DateText(*finished) + ")" : std::string());
      }
    }
    // A single sheet outside the answering record takes its paper's title, keeping the fixed title
    // when the query yields nothing.
    if (source.answers.size() == 1 && !source.record) {
      title_ = bank_.QueryText("select Title from AnswerSuite, Suite where AnswerSuite.ID = ? and " + std::string(kSheetPaperJoin),
                               {Int(source.answers.front().first)}).value_or(title_);
    }
  }
  for (std::size_t index = 0; index < sets.size(); ++index) {
    const auto& set = sets[index];
    if (!set) {
      error = "无法读取试卷的题目：" + bank_.LastError();
      return false;
    }
    for (set->First(); !set->Eof(); set->Next()) {
      auto question = LoadFullQuestion(*set, key_, error);
      if (!question) return false;
      // An unknown type is skipped and reading goes on; only the message of the last such question
      // remains in error.
      if (!IsKnownType(question->QuestionType)) {
        error = "题目 " + std::to_string(question->QuestionID) + " 的题型 " + std::to_string(question->QuestionType) + " 未知，已略去";
        continue;
      }
      if (!LoadChoices(bank_, *question)) {
        error = "无法读取题目 " + std::to_string(question->QuestionID) + " 的选项：" + bank_.LastError();
        return false;
      }
      if (index < suffixes.size()) question->Text += suffixes[index];
      rows.push_back(std::move(question));
    }
  }
  return true;
}

// owner_ and objective_unmarked_ are reset here because ReadRows sets them only on some paths; a
// skipped-type note reaches error only after Build succeeds, and the call still returns true.
bool TTestSession::Load(const TSessionSource& source, std::string& error) {
  std::vector<std::unique_ptr<TQuestion>> rows;
  std::string note;
  owner_ = 0;
  objective_unmarked_ = false;
  if (!ReadRows(source, rows, note)) {
    error = note;
    return false;
  }
  if (!Build(std::move(rows), source, error)) return false;
  if (!note.empty()) error = note;  // a question of an unknown type was left out
  return true;
}

// The stable sort keeps the read order among rows that compare equal; one loop then counts answers
// per type, opens headings, inserts materials and numbers answerable rows.
bool TTestSession::Build(std::vector<std::unique_ptr<TQuestion>> rows, const TSessionSource& source, std::string& error) {
  const TTypePositions types(type_order_);
  std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) { return ComparePaperOrder(*a, *b, types) < 0; });
  std::vector<std::unique_ptr<TQuestion>> list;
  std::map<int, TObjectiveQuestionInfo> figures;
  std::map<int, std::vector<int>> letters;
  int count = 0, right = 0, heading = 0, running = 0, last_type = -1, last_material = 0;
  for (auto& question : rows) {
    const int type = question->QuestionType;
    if (question->TakesAnswer()) {
      ++count;
      if (question->Right) ++right;
      figures[type].Count += 1;
      figures[type].Right += question->Right ? 1 : 0;
    }
    // Heading numbers run 1, 2, ... over sections; resetting last_material makes a material that
    // spans a type change appear again under the new heading.
    if (type != last_type) {
      auto section = std::make_unique<TQuestion>();
      section->Text = QuestionTypeTitle(type);
      section->HeadingNumber = ++heading;
      section->Number = type;  // a heading's Number names the type it heads
      section->SetTool(ToolForType(kSectionHeading));
      list.push_back(std::move(section));
      last_type = type;
      last_material = 0;
    }
    // A material is fetched once per consecutive run of its questions; an empty result adds no
    // row, and a failed query stops the build.
    if (question->MaterialID > 0 && question->MaterialID != last_material) {
      last_material = question->MaterialID;
      auto material_rows = bank_.Query(
          "select Question.*, 0 as Hardness, 0 as AnswerKey, 0 as AnswerScore, '' as AnswerContent, 0 as SuiteID "
          "from Question where QuestionID = ?",
          {Int(question->MaterialID)});
      if (!material_rows) {
        error = "无法读取材料 " + std::to_string(question->MaterialID) + "：" + bank_.LastError();
        return false;
      }
      if (!material_rows->IsEmpty()) {
        auto material = LoadFullQuestion(*material_rows, key_, error);
        if (!material) return false;
        if (IsLetterAnswer(material->QuestionType) && !ReadLetters(*material, letters, error)) return false;
        material->SetTool(ToolForType(material->QuestionType));
        list.push_back(std::move(material));
      }
    }
    // running counts answerable rows over the whole list, not per section: the third answerable
    // row gets 3 under any heading, unless its type is numbered by its column.
    if (question->IsAnswerable()) {
      ++running;
      question->HeadingNumber = NumberedByColumn(type) ? question->Number : running;
    }
    question->SetTool(ToolForType(type));
    list.push_back(std::move(question));
  }
  // A teacher's remark becomes a final heading row numbered after the last section; its Remark
  // flag keeps RefreshHeadings from overwriting its text.
  if (source.kind == TSourceKind::Sheet) {
    const std::string remark = Trim(bank_.QueryText("select Remark from AnswerSuite where ID = ?", {Int(source.id)}).value_or(""));
    if (!remark.empty()) {
      auto row = std::make_unique<TQuestion>();
      row->Text = "老师批语：\r\n\r\n" + remark + "\r\n\r\n";
      row->Remark = true;
      row->HeadingNumber = heading + 1;
      row->SetTool(ToolForType(kSectionHeading));
      list.push_back(std::move(row));
    }
  }
  // The members change only after every row and material has loaded, so a failed build leaves the
  // previous questions and figures.
  questions_ = std::move(list);
  figures_ = std::move(figures);
  letters_ = std::move(letters);
  question_count_ = count;
  right_count_ = right;
  // The sheet id is the loaded sheet's, or the one sheet of a single-sheet review; the answering
  // record and multi-sheet reviews get 0.
  sheet_id_ = source.kind == TSourceKind::Sheet ? source.id : (source.answers.size() == 1 && !source.record ? source.answers.front().first : 0);
  mode_ = source.kind == TSourceKind::Paper ? TPageMode::Answering : TPageMode::Marked;
  if (mode_ != TPageMode::Answering) RefreshHeadings();
  return true;
}

// Fills the letters of one material from its items with a non-zero QuestionSuiteFlag; keys outside
// 1..kMaxOptions are ignored.
bool TTestSession::ReadLetters(const TQuestion& material, std::map<int, std::vector<int>>& letters, std::string& error) {
  // Every item of a task offers the same letters, whatever its own key: a menu sized by an item's
  // key would give that key away.
  auto items = bank_.Query("select KeyIndex, Versatile from Question where MaterialID = ? and QuestionSuiteFlag <> 0", {Int(material.QuestionID)});
  if (!items) {
    error = "无法读取材料 " + std::to_string(material.QuestionID) + " 的题目：" + bank_.LastError();
    return false;
  }
  std::set<int> keys, marked_keys;
  for (items->First(); !items->Eof(); items->Next()) {
    const int key = items->AsInt("KeyIndex");
    if (key < 1 || key > kMaxOptions) continue;
    keys.insert(key);
    if (items->AsInt("Versatile") == 1) marked_keys.insert(key);
  }
  std::vector<int>& offered = letters[material.QuestionID];
  // Example: an ordering task with keys 3, 1, 2 and no Versatile marks offers 1, 2, 3; one without
  // any keys falls through to the matching rule.
  if (material.QuestionType == kOrdering && !keys.empty()) {
    // The rows marked Versatile name the letters of an ordering task; without marks, every key does.
    const std::set<int>& chosen = marked_keys.empty() ? keys : marked_keys;
    offered.assign(chosen.begin(), chosen.end());
    return true;
  }
  // A matching task offers every letter its material lists, and at least its items and keys (a
  // paper without keys still offers one letter per item).
  int count = std::max<int>(ListedLetters(material.Text), items->RowCount());
  // Example: a material listing A to D, with five items and a highest key of 3, offers letters 1
  // to 5; the clamp keeps at least one letter and at most kMaxOptions.
  if (!keys.empty()) count = std::max(count, *keys.rbegin());
  for (int letter = 1; letter <= std::clamp(count, 1, kMaxOptions); ++letter) offered.push_back(letter);
  return true;
}

// A question whose material has no letters gets the static empty list, so ChooseOption refuses
// every letter for it.
const std::vector<int>& TTestSession::OfferedLetters(const TQuestion& question) const {
  static const std::vector<int> none;
  const auto found = letters_.find(question.MaterialID);
  return found == letters_.end() ? none : found->second;
}

// First gathers the types holding objective answers that wait for keys, then rewrites each section
// heading from the figures of the type in its Number; a type missing from figures_ shows zero
// counts.
void TTestSession::RefreshHeadings() {
  std::set<int> unmarked_types;
  for (const auto& question : questions_) {
    if (objective_unmarked_ && question->TakesAnswer() && question->Objective()) unmarked_types.insert(question->QuestionType);
  }
  for (auto& question : questions_) {
    if (question->QuestionType != kSectionHeading || question->Remark) continue;
    const auto found = figures_.find(question->Number);
    const TObjectiveQuestionInfo info = found == figures_.end() ? TObjectiveQuestionInfo{} : found->second;
    const bool marked = !unmarked_types.contains(question->Number);
    question->Text = QuestionTypeTitle(question->Number) + HeadingFigures(info.Count, info.Right, marked);
  }
}

std::vector<TQuestion*> TTestSession::Answerable() const {
  std::vector<TQuestion*> answerable;
  for (const auto& question : questions_) {
    if (question->IsAnswerable()) answerable.push_back(question.get());
  }
  return answerable;
}

TQuestion* TTestSession::FindByNumber(int heading_number) const {
  for (const auto& question : questions_) {
    if (question->IsAnswerable() && question->HeadingNumber == heading_number) return question.get();
  }
  return nullptr;
}

// Refuses outside Answering mode, on rows without an objective answer and on options below 1; a
// letter answer must be one the material offers, any other option at most the choice count and
// kMaxOptions.
bool TTestSession::ChooseOption(TQuestion& question, int option) {
  if (mode_ != TPageMode::Answering || !question.TakesAnswer() || !question.Objective() || option < 1) return false;
  if (IsLetterAnswer(question.QuestionType)) {
    const std::vector<int>& offered = OfferedLetters(question);
    if (std::find(offered.begin(), offered.end(), option) == offered.end()) return false;
  } else if (option > std::min(question.ChoiceCount(), kMaxOptions)) {
    return false;
  }
  // A multiple choice keeps a bit set: option 3 flips the bit of value 4, so choosing 1 then 3
  // gives 5, and 3 again gives 1.
  if (question.QuestionType == kMultiChoice) {
    question.AnswerKey ^= 1 << (option - 1);
  } else {
    question.AnswerKey = option;
  }
  return true;
}

bool TTestSession::SetWrittenAnswer(TQuestion& question, const std::string& text) {
  if (mode_ != TPageMode::Answering || !question.IsAnswerable() || !question.Written()) return false;
  question.AnswerParts = {text};
  return true;
}

std::vector<int> TTestSession::UnansweredNumbers() const {
  std::vector<int> numbers;
  for (const auto& question : questions_) {
    if (IsUnanswered(*question)) numbers.push_back(question->HeadingNumber);
  }
  return numbers;
}

std::string TTestSession::UnansweredPrompt() const { return exercises::UnansweredPrompt(UnansweredNumbers()); }

int TTestSession::StatusFigure() const { return exercises::StatusFigure(right_count_, question_count_); }

std::string TTestSession::StatusText() const {
  return objective_unmarked_ ? AmendTitle(0) : std::to_string(StatusFigure());
}

// Refuses a list already handed in; memory changes only after the store succeeds.
bool TTestSession::HandIn(double now, int total_seconds, std::string& error) {
  if (mode_ != TPageMode::Answering) {
    error = "这份试卷已经交过了";
    return false;
  }
  // Decide first, store next, change memory last. Without keys the objective answers wait for the
  // teacher's marks: nothing is marked wrong and nothing enters their history until then.
  const bool keyless = !have_answer_;
  // Everything is decided before storing: an objective answer counts right only with keys and a
  // match, a written one always starts wrong.
  std::vector<bool> right(questions_.size(), false);
  int count = 0, correct = 0;
  std::map<int, TObjectiveQuestionInfo> figures;
  for (std::size_t i = 0; i < questions_.size(); ++i) {
    const TQuestion& question = *questions_[i];
    if (!question.TakesAnswer()) continue;
    right[i] = question.Objective() && !keyless && IsRightAnswer(question.AnswerKey, question.KeyIndex);
    ++count;
    correct += right[i] ? 1 : 0;
    figures[question.QuestionType].Count += 1;
    figures[question.QuestionType].Right += right[i] ? 1 : 0;
  }
  const int today = DayOf(now);
  TQuestionHistoryStore history(bank_, learner_);
  int sheet = 0;
  // Every store runs inside one InTransaction call, and the in-memory rows change only when it
  // reports success.
  const bool stored = bank_.InTransaction([&] {
    // Last to first, so a material's questions are recorded before the material.
    for (std::size_t i = questions_.size(); i-- > 0;) {
      const TQuestion& question = *questions_[i];
      bool ok = true;
      // Without keys, objective rows, questions and materials alike, get no history entry.
      if (question.Objective() && keyless) continue;
      if (question.TakesAnswer()) {
        ok = question.Objective() ? history.ApplyObjective(question.QuestionID, right[i], today)
                                  : history.ApplyWritten(question.QuestionID, question.MaterialID, true, false, today);
      } else if (question.IsMaterial() && question.Objective()) {
        ok = history.ApplyMaterial(question.QuestionID, false, today);
      }
      if (!ok) return false;
    }
    // The new sheet id is one above the largest stored id, so an empty table gives 1.
    sheet = static_cast<int>(bank_.QueryInteger("select max(ID) from AnswerSuite").value_or(0)) + 1;
    // The sheet says "已批改" only when nothing waits for marks: no missing keys, no written answer
    // that the learner has still to mark (a sheet stored before the marks must not claim them).
    const bool marked = !keyless && std::none_of(questions_.begin(), questions_.end(),
                                                 [](const auto& question) { return question->TakesAnswer() && question->Written(); });
    if (!bank_.RunSql(
            "insert into AnswerSuite (ID, UserID, SuiteID, QuestionCount, CorrectCount, TotalTime, FinishDate, HashCode, AMend, Remark) "
            "values (?, ?, ?, ?, ?, ?, ?, ?, ?, '')",
            {Int(sheet), Int(learner_), Int(paper_), Int(count), Int(correct), Int(total_seconds), Real(now), Text(NewHashCode()),
             Int(marked ? 1 : 0)})) {
      return false;
    }
    // AnswerOrder is the row's index in the whole list, headings and materials included, so stored
    // orders can have gaps.
    for (std::size_t i = 0; i < questions_.size(); ++i) {
      const TQuestion& question = *questions_[i];
      if (!question.TakesAnswer()) continue;
      if (!bank_.RunSql("insert into Answer (UserID, SuiteID, QuestionID, AnswerKey, AnswerContent, AnswerScore, AnswerOrder) "
                        "values (?, ?, ?, ?, ?, ?, ?)",
                        {Int(learner_), Int(sheet), Int(question.QuestionID), Int(question.AnswerKey), Text(question.JoinedAnswer()),
                         Int(right[i] ? 1 : 0), Int(static_cast<int>(i))})) {
        return false;
      }
    }
    return true;
  });
  if (!stored) {
    error = "交卷失败，答案没有保存：" + bank_.LastError();
    return false;
  }
  // Copying the sheet id onto each answered row is what later lets MarkWritten find its stored
  // answer.
  for (std::size_t i = 0; i < questions_.size(); ++i) {
    TQuestion& question = *questions_[i];
    if (!question.TakesAnswer()) continue;
    question.Right = right[i];
    question.AnswerContent = question.JoinedAnswer();
    question.SheetID = sheet;
  }
  question_count_ = count;
  right_count_ = correct;
  figures_ = std::move(figures);
  sheet_id_ = sheet;
  objective_unmarked_ = keyless;
  mode_ = TPageMode::Marked;
  RefreshHeadings();
  return true;
}

// Grades one written answer of a stored sheet: refused while answering, on rows that are not
// written answers and on rows without a sheet id.
bool TTestSession::MarkWritten(TQuestion& question, bool right, double now, std::string& error) {
  if (mode_ == TPageMode::Answering || !question.IsAnswerable() || !question.Written() || question.SheetID <= 0) return false;
  // A learner's own mark makes the sheet marked, unless its objective answers still wait for keys.
  const int amend = objective_unmarked_ ? 0 : 1;
  // Example: an answer stored as wrong and marked wrong again changes no score and returns false,
  // but the sheet's AMend still becomes 1 when no keys are missing.
  if (question.Right == right) {
    // Marking twice counts once; a first mark that agrees with the stored score still marks the sheet.
    if (amend == 1 && !bank_.ExecSql("update AnswerSuite set AMend = 1 where ID = ? and UserID = ? and AMend <> 1",
                                     {Int(question.SheetID), Int(learner_)})) {
      error = "无法保存批改：" + bank_.LastError();
    }
    return false;
  }
  TQuestionHistoryStore history(bank_, learner_);
  // The step moves CorrectCount by one within 0..QuestionCount, in the database and in memory
  // alike: 4 right of 10 becomes 5 when a wrong answer is marked right. AMend never drops back
  // once it is 1.
  const int step = right ? 1 : -1;
  const bool stored = bank_.InTransaction([&] {
    return bank_.RunSql("update AnswerSuite set CorrectCount = max(0, min(QuestionCount, CorrectCount + ?)), AMend = max(AMend, ?) "
                        "where ID = ? and UserID = ?",
                        {Int(step), Int(amend), Int(question.SheetID), Int(learner_)}) &&
           bank_.RunSql("update Answer set AnswerScore = ? where SuiteID = ? and QuestionID = ? and UserID = ?",
                        {Int(right ? 1 : 0), Int(question.SheetID), Int(question.QuestionID), Int(learner_)}) &&
           history.ApplyWritten(question.QuestionID, question.MaterialID, false, right, DayOf(now));
  });
  if (!stored) {
    error = "无法保存批改：" + bank_.LastError();
    return false;
  }
  question.Right = right;
  right_count_ = std::clamp(right_count_ + step, 0, question_count_);
  TObjectiveQuestionInfo& info = figures_[question.QuestionType];
  info.Right = std::clamp(info.Right + step, 0, info.Count);
  RefreshHeadings();
  return true;
}

// The headline carries the title padded by ten spaces; rows without a tool add nothing, and every
// mode but Analysis ends with a button row eight units taller than a line.
std::vector<TPage> TTestSession::Layout(const ITextMetrics& metrics, const TPageGeometry& geometry) const {
  TPageBuilder pages(metrics, geometry, mode_);
  pages.AddText(TRowKind::Headline, nullptr, title_ + std::string(10, ' '));
  for (const auto& question : questions_) {
    if (question->Tool() != nullptr) question->Tool()->AddRows(pages);
  }
  if (mode_ != TPageMode::Analysis) {
    TPageRow buttons;
    buttons.kind = TRowKind::Buttons;
    buttons.text = mode_ == TPageMode::Answering ? "交卷对答案" : "答题分析";
    buttons.height = metrics.LineHeight(geometry.text_font) + 8;
    pages.Add(std::move(buttons));
  }
  return pages.TakePages();
}

}  // namespace zidezo::exercises
