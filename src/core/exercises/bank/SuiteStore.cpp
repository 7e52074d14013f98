/*
 * Keeps a learner's papers (Suite rows), their classes (SuiteClass), the questions filed on each
 * paper (SuiteQuestion), answer sheets and LinkWords relations, and imports the questions of a
 * paper file into the bank. Hand-made class numbers come from a fixed range searched across all
 * learners' rows, and paper numbers from the highest SuiteID of any learner. Changes of several
 * steps run in bank_.InTransaction bodies that return false to give up. Two comparators at the end
 * order loaded TQuestion objects for a paper page or a question list, keyed by type positions that
 * TTypePositions builds.
 */
#include "exercises/bank/SuiteStore.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "base/Text.h"
#include "crypto/Cipher.h"
#include "data/AdoChannel.h"
#include "exercises/bank/Question.h"
#include "exercises/bank/Vocabulary.h"

namespace zidezo::exercises {
namespace {

// Reduces a difference to -1, 0 or 1 so each comparator returns a normalised result; taking a long
// long lets callers pass the difference of two ints.
int Sign(long long difference) { return difference < 0 ? -1 : (difference > 0 ? 1 : 0); }

}  // namespace

// A failed count query is read as "no class", so the insert is tried. The new row's title comes
// from YearTermClassTitle of the ID, and its Sequence is 1.
bool TSuiteStore::EnsureSuiteClass(int learner, int class_id) {
  if (bank_.QueryInteger("select count(*) from SuiteClass where ID = ? and UserID = ?", {Int(class_id), Int(learner)}).value_or(0) > 0) {
    return true;
  }
  return bank_.RunSql("insert into SuiteClass (ID, UserID, Title, Sequence) values (?, ?, ?, 1)",
                      {Int(class_id), Int(learner), Text(YearTermClassTitle(class_id))});
}

// Searches every learner's classes in kFirstHandMadeClass .. kLastHandMadeClass. While the top of
// the range is free, the next number is the highest plus one, e.g. a highest of
// kFirstHandMadeClass + 4 gives kFirstHandMadeClass + 5.
std::optional<int> TSuiteStore::NextHandMadeClassID() {
  const SqlParams range = {Int(kFirstHandMadeClass), Int(kLastHandMadeClass)};
  const auto highest = bank_.QueryInteger("select max(ID) from SuiteClass where ID between ? and ?", range);
  // With no value for the highest ID, the range starts at its first number.
  if (!highest) return kFirstHandMadeClass;
  if (*highest < kLastHandMadeClass) return static_cast<int>(*highest + 1);
  // The top of the range is taken: the lowest free number below it.
  const auto gap = bank_.QueryInteger(
      "select min(c.ID) + 1 from SuiteClass c where c.ID between ? and ? and not exists "
      "(select 1 from SuiteClass d where d.ID = c.ID + 1)",
      range);
  // The gap query only finds a free number just above a taken one, so a free first number is
  // checked on its own. A failed count gives 1 here, so a failed query never claims that number is
  // free.
  if (bank_.QueryInteger("select count(*) from SuiteClass where ID = ?", {Int(kFirstHandMadeClass)}).value_or(1) == 0) {
    return kFirstHandMadeClass;
  }
  // When every number in the range is taken, the gap found is kLastHandMadeClass + 1, which lies
  // outside the range and gives nullopt.
  if (!gap || *gap > kLastHandMadeClass) return std::nullopt;
  return static_cast<int>(*gap);
}

// Reuses the learner's lowest hand-made class. A new one is made, with a fixed title and Sequence
// 1, only when the learner has none.
std::optional<int> TSuiteStore::NewPaperClass(int learner) {
  const auto found = bank_.QueryInteger("select min(ID) from SuiteClass where ID between ? and ? and UserID = ?",
                                        {Int(kFirstHandMadeClass), Int(kLastHandMadeClass), Int(learner)});
  if (found) return static_cast<int>(*found);
  const auto id = NextHandMadeClassID();
  if (!id) return std::nullopt;
  if (!bank_.RunSql("insert into SuiteClass (ID, UserID, Title, Sequence) values (?, ?, '新增试卷类', 1)", {Int(*id), Int(learner)})) {
    return std::nullopt;
  }
  return id;
}

// Trims, keeps at most kMaxPaperTitle characters, then trims again so a cut leaves no trailing
// space. With a limit of 2, "abc" stops at the lead byte of 'c' and gives "ab". A break only
// happens on a lead byte, so a multi-byte character is never split.
std::string ClipPaperTitle(std::string_view title) {
  const std::string_view trimmed = TrimView(title);
  std::size_t characters = 0, at = 0;
  for (; at < trimmed.size(); ++at) {
    // A character starts at every byte that is not a UTF-8 continuation byte.
    if ((static_cast<unsigned char>(trimmed[at]) & 0xC0) != 0x80 && characters++ == kMaxPaperTitle) break;
  }
  return std::string(TrimView(trimmed.substr(0, at)));
}

// The number is taken over all learners' papers; an empty table gives 1.
int TSuiteStore::NextSuiteID() {
  return static_cast<int>(bank_.QueryInteger("select max(SuiteID) from Suite").value_or(0) + 1);
}

// made is set only after the insert succeeds, so any failure returns nullopt. The new paper's
// Sequence equals its SuiteID, and the title is clipped.
std::optional<int> TSuiteStore::CreatePaper(int learner, const std::string& title) {
  std::optional<int> made;
  bank_.InTransaction([&] {
    const auto class_id = NewPaperClass(learner);
    if (!class_id) return false;
    const int suite_id = NextSuiteID();
    if (!bank_.RunSql("insert into Suite (SuiteID, UserID, Title, HashCode, Sequence, TheClass, HaveAnswer) values (?, ?, ?, ?, ?, ?, 1)",
                      {Int(suite_id), Int(learner), Text(ClipPaperTitle(title)), Text(NewHashCode()), Int(suite_id), Int(*class_id)})) {
      return false;
    }
    made = suite_id;
    return true;
  });
  return made;
}

// A failed query counts as not owned.
bool TSuiteStore::OwnsPaper(int learner, int suite_id) {
  return bank_.QueryInteger("select count(*) from Suite where SuiteID = ? and UserID = ?", {Int(suite_id), Int(learner)}).value_or(0) > 0;
}

// A failed count gives Failed, a row already filed gives AlreadyThere, and only a successful
// insert gives Added, so filing the same question twice adds one row.
TAddResult TSuiteStore::AddAnswerable(int learner, int suite_id, int question_id) {
  const auto present = bank_.QueryInteger("select count(*) from SuiteQuestion where UserID = ? and SuiteID = ? and QuestionID = ?",
                                          {Int(learner), Int(suite_id), Int(question_id)});
  if (!present) return TAddResult::Failed;
  if (*present > 0) return TAddResult::AlreadyThere;
  return bank_.RunSql("insert into SuiteQuestion (UserID, SuiteID, QuestionID) values (?, ?, ?)", {Int(learner), Int(suite_id), Int(question_id)})
             ? TAddResult::Added
             : TAddResult::Failed;
}

// *why receives reason only for AlreadyThere; other results passed through told clear it.
TAddResult TSuiteStore::AddQuestionToPaper(int learner, int suite_id, bool expand_ordering, bool answerable, int question_id,
                                           std::string* why) {
  std::string reason;
  const auto told = [&](TAddResult result) {
    if (why != nullptr) *why = result == TAddResult::AlreadyThere ? reason : std::string();
    return result;
  };
  // Headings and the remark row carry no stored question.
  if (question_id <= 0) return told(TAddResult::AlreadyThere);
  if (!OwnsPaper(learner, suite_id)) return TAddResult::Failed;
  auto row = bank_.Query("select QuestionType, QuestionSuiteFlag, MaterialID from Question where QuestionID = ?", {Int(question_id)});
  if (!row) return TAddResult::Failed;
  // Set before the emptiness check so a question missing from the bank reports kNotInBank.
  reason = kNotInBank;
  if (row->IsEmpty()) return told(TAddResult::AlreadyThere);  // nothing stored to add
  const int type = row->AsInt("QuestionType");
  const bool stored_answerable = row->AsInt("QuestionSuiteFlag") != 0;
  const int material = row->AsInt("MaterialID");
  TAddResult result = TAddResult::AlreadyThere;
  // From here the default result is AlreadyThere with kAlreadyOnPaper. It becomes Added only if
  // some question is newly filed.
  reason = kAlreadyOnPaper;
  bank_.InTransaction([&] {
    int expand = 0;
    // Ordering expansion files the whole task: an answerable item expands its material, and a
    // material expands itself. An answerable question asked for as answerable is filed alone, and
    // any other material expands to its questions. A stored answerable question not asked for as
    // answerable, outside ordering expansion, leaves expand at 0, so nothing is filed.
    if (expand_ordering && type == kOrdering) {
      expand = stored_answerable ? material : question_id;
    } else if (answerable && stored_answerable) {
      result = AddAnswerable(learner, suite_id, question_id);
      return result != TAddResult::Failed;
    } else if (!stored_answerable) {
      expand = question_id;
    }
    if (expand <= 0) return true;
    // An ordering task files only its SubType 0 items in Number order; any other material files
    // its answerable questions in QuestionOrder. Both break ties by QuestionID.
    auto items = bank_.Query(type == kOrdering
                                 ? "select QuestionID from Question where MaterialID = ? and SubType = 0 and QuestionSuiteFlag <> 0 order by Number, QuestionID"
                                 : "select QuestionID from Question where MaterialID = ? and QuestionSuiteFlag <> 0 order by QuestionOrder, QuestionID",
                             {Int(expand)});
    if (!items) {
      result = TAddResult::Failed;
      return false;
    }
    // A material without answerable questions has nothing to put on a paper.
    if (!stored_answerable && items->IsEmpty()) reason = kNothingToAnswer;
    for (items->First(); !items->Eof(); items->Next()) {
      const TAddResult item = AddAnswerable(learner, suite_id, items->AsInt("QuestionID"));
      if (item == TAddResult::Failed) {
        result = TAddResult::Failed;
        return false;
      }
      // One newly filed question makes the whole call Added. Questions already there never lower
      // it: of three questions with one new, the result is Added.
      if (item == TAddResult::Added) result = TAddResult::Added;
    }
    return true;
  });
  return told(result);
}

// Answers go first because they are found through AnswerSuite rows of this paper, which must still
// exist. Then the filed questions, the sheets and the paper are deleted.
bool TSuiteStore::DeletePaper(int learner, int suite_id) {
  if (!OwnsPaper(learner, suite_id)) return false;
  return bank_.ExecSqlList({
      {"delete from Answer where exists (select 1 from AnswerSuite s where s.ID = Answer.SuiteID and s.SuiteID = ? and s.UserID = ?)",
       {Int(suite_id), Int(learner)}},
      {"delete from SuiteQuestion where SuiteID = ? and UserID = ?", {Int(suite_id), Int(learner)}},
      {"delete from AnswerSuite where SuiteID = ? and UserID = ?", {Int(suite_id), Int(learner)}},
      {"delete from Suite where SuiteID = ? and UserID = ?", {Int(suite_id), Int(learner)}},
  });
}

// Refuses a sheet that is not the learner's. Answer.SuiteID holds the sheet's AnswerSuite.ID, so
// its answers go first, then the sheet.
bool TSuiteStore::DeleteSheet(int learner, int sheet_id) {
  if (bank_.QueryInteger("select count(*) from AnswerSuite where ID = ? and UserID = ?", {Int(sheet_id), Int(learner)}).value_or(0) == 0) {
    return false;
  }
  return bank_.ExecSqlList({
      {"delete from Answer where SuiteID = ? and UserID = ?", {Int(sheet_id), Int(learner)}},
      {"delete from AnswerSuite where ID = ? and UserID = ?", {Int(sheet_id), Int(learner)}},
  });
}

// Each of the learner's papers in the class is deleted through DeletePaper, and the first failure
// ends the body with false. Only the learner's own class row is removed, and only when no paper of
// his is left in it.
bool TSuiteStore::DeleteClass(int learner, int class_id) {
  return bank_.InTransaction([&] {
    auto papers = bank_.Query("select SuiteID from Suite where TheClass = ? and UserID = ? order by Sequence desc, SuiteID desc",
                              {Int(class_id), Int(learner)});
    if (!papers) return false;
    for (papers->First(); !papers->Eof(); papers->Next()) {
      if (!DeletePaper(learner, papers->AsInt("SuiteID"))) return false;
    }
    // Year-and-term numbers are shared by learners: only the learner's own papers keep his class.
    const auto left = bank_.QueryInteger("select count(*) from Suite where TheClass = ? and UserID = ?", {Int(class_id), Int(learner)});
    if (!left) return false;
    if (*left == 0) return bank_.RunSql("delete from SuiteClass where ID = ? and UserID = ?", {Int(class_id), Int(learner)});
    return true;
  });
}

// Rebuilds the learner's browse paper from scratch: any old one is deleted, a new paper row is
// inserted, and the questions are filed from the last pair to the first with ordering expansion
// on.
bool TSuiteStore::MakeBrowsePaper(int learner, const std::vector<std::pair<int, bool>>& questions_and_answerable) {
  return bank_.InTransaction([&] {
    if (OwnsPaper(learner, kBrowsePaper) && !DeletePaper(learner, kBrowsePaper)) return false;
    const auto class_id = NewPaperClass(learner);
    if (!class_id) return false;
    if (!bank_.RunSql("insert into Suite (SuiteID, UserID, Title, HashCode, Sequence, TheClass, HaveAnswer) values (0, ?, ?, ?, 1, ?, 1)",
                      {Int(learner), Text(kBrowsePaperTitle), Text(NewHashCode()), Int(*class_id)})) {
      return false;
    }
    for (auto it = questions_and_answerable.rbegin(); it != questions_and_answerable.rend(); ++it) {
      if (AddQuestionToPaper(learner, kBrowsePaper, true, it->second, it->first) == TAddResult::Failed) return false;
    }
    return true;
  });
}

// A blank title gives nullopt. Sequence is the count of all learners' classes plus one. made is
// reset whenever no number is free or the insert fails, so a failed call returns nullopt.
std::optional<int> TSuiteStore::AddClass(int learner, const std::string& title) {
  if (Trim(title).empty()) return std::nullopt;
  std::optional<int> made;
  bank_.InTransaction([&] {
    made = NextHandMadeClassID();
    const int sequence = static_cast<int>(bank_.QueryInteger("select count(*) from SuiteClass").value_or(0)) + 1;
    if (made && bank_.RunSql("insert into SuiteClass (ID, UserID, Title, Sequence) values (?, ?, ?, ?)",
                             {Int(*made), Int(learner), Text(Trim(title)), Int(sequence)})) {
      return true;
    }
    made.reset();
    return false;
  });
  return made;
}

// The title is checked trimmed but stored as given. The result is true only when a row changed, so
// an unknown class or another learner's class gives false.
bool TSuiteStore::RenameClass(int learner, int class_id, const std::string& title) {
  if (Trim(title).empty()) return false;
  return bank_.ExecSql("update SuiteClass set Title = ? where ID = ? and UserID = ?", {Text(title), Int(class_id), Int(learner)}) &&
         bank_.Changes() > 0;
}

bool TSuiteStore::RenamePaper(int learner, int suite_id, const std::string& title) {
  if (Trim(title).empty()) return false;
  return bank_.ExecSql("update Suite set Title = ? where SuiteID = ? and UserID = ?", {Text(title), Int(suite_id), Int(learner)}) &&
         bank_.Changes() > 0;
}

// The shared learner may not move papers. The target class must belong to the shared learner or to
// this learner.
bool TSuiteStore::MovePaper(int learner, int suite_id, int class_id) {
  if (learner == kSharedLearner || !OwnsPaper(learner, suite_id)) return false;
  if (bank_.QueryInteger("select count(*) from SuiteClass where ID = ? and UserID in (?, ?)",
                         {Int(class_id), Int(kSharedLearner), Int(learner)}).value_or(0) == 0) {
    return false;
  }
  return bank_.ExecSql("update Suite set TheClass = ? where SuiteID = ? and UserID = ?", {Int(class_id), Int(suite_id), Int(learner)});
}

// Each class's position in the list becomes its Sequence, starting at 1. An ID that is not the
// learner's matches no row and does not fail the loop.
bool TSuiteStore::RenumberClasses(int learner, const std::vector<int>& class_ids) {
  return bank_.InTransaction([&] {
    for (std::size_t i = 0; i < class_ids.size(); ++i) {
      if (!bank_.RunSql("update SuiteClass set Sequence = ? where ID = ? and UserID = ?",
                        {Int(static_cast<int>(i) + 1), Int(class_ids[i]), Int(learner)})) {
        return false;
      }
    }
    return true;
  });
}

// Same numbering as for classes, applied to the learner's papers.
bool TSuiteStore::RenumberPapers(int learner, const std::vector<int>& suite_ids) {
  return bank_.InTransaction([&] {
    for (std::size_t i = 0; i < suite_ids.size(); ++i) {
      if (!bank_.RunSql("update Suite set Sequence = ? where SuiteID = ? and UserID = ?",
                        {Int(static_cast<int>(i) + 1), Int(suite_ids[i]), Int(learner)})) {
        return false;
      }
    }
    return true;
  });
}

// Counts the learner's LinkWords rows whose Link_ID is the question; a failed query gives 0.
int TSuiteStore::RelationCount(int learner, int question_id) {
  return static_cast<int>(
      bank_.QueryInteger("select count(*) from LinkWords where User_ID = ? and Link_ID = ?", {Int(learner), Int(question_id)}).value_or(0));
}

bool TSuiteStore::RemoveRelations(int learner, const std::vector<int>& question_ids) {
  return bank_.InTransaction([&] {
    for (int id : question_ids) {
      if (!bank_.RunSql("delete from LinkWords where User_ID = ? and Link_ID = ?", {Int(learner), Int(id)})) return false;
    }
    return true;
  });
}

// Matches questions by subject pattern in the same way as ClearSubject, but deletes the learner's
// relations instead.
bool TSuiteStore::RemoveSubjectRelations(int learner, const std::string& subject, bool include_below) {
  return bank_.ExecSql(
      "delete from LinkWords where User_ID = ? and exists (select 1 from Question q where q.QuestionID = LinkWords.Link_ID "
      "and q.QuestionSubject like ? escape '\\')",
      {Int(learner), Text(SubjectLikePattern(subject, include_below))});
}

namespace {

// How a refusal names a question of a paper file: its number in the file and its title.
std::string FileQuestionName(const TResultSet& row) {
  // Uses the ID the file gives, not the bank's new one; the title is appended in parentheses only
  // when not blank.
  const std::string title = Trim(row.AsText("QuestionTitle"));
  return "题目 " + std::to_string(row.AsInt("QuestionID")) + (title.empty() ? "" : "（" + title + "）");
}

// An item whose place an ordering task gives is shown, never answered.
bool IsGivenItem(const TResultSet& row) { return row.AsInt("QuestionType") == kOrdering && row.AsInt("SubType") == kOrderingGiven; }

}  // namespace

// Runs in two phases: the whole file is checked with nothing written, then every write happens in
// one transaction, so a malformed file changes nothing.
bool TSuiteStore::ImportQuestions(TAdoChannel& source, int learner, int suite_id, const std::string& key, std::string& error) {
  // Materials first, so that their questions find their new numbers.
  auto rows = source.Query("select * from Question order by QuestionSuiteFlag <> 0, QuestionID");
  auto choices = source.Query("select * from Choice");
  auto audio = source.Query("select * from Material");
  if (!rows || !choices || !audio) {
    error = "无法读取试卷的题目：" + source.LastError();
    return false;
  }
  // These columns are read by name below, so a file without any of them is refused before anything
  // else.
  for (const char* needed : {"QuestionID", "QuestionGUID", "QuestionSuiteFlag", "MaterialID", "QuestionType"}) {
    if (!rows->HasField(needed)) {
      error = std::string("试卷的题目表缺少 ") + needed + " 列";
      return false;
    }
  }
  // The bank's own columns, and where the file holds each; columns the bank does not know stay behind.
  std::vector<std::pair<std::string, int>> columns;
  // Pairs each bank column with its index in the file. A negative index means the file lacks that
  // column, which is later inserted as NULL; file columns the bank lacks are never read.
  if (auto info = bank_.Query("select name from pragma_table_info('Question')")) {
    for (info->First(); !info->Eof(); info->Next()) columns.emplace_back(info->AsText("name"), rows->FieldIndex(info->AsText("name")));
  }
  if (columns.empty()) {
    error = "无法读取习题库的题目表：" + bank_.LastError();
    return false;
  }

  // Check the whole file before anything changes: every question once, every material present,
  // every enciphered text readable.
  std::set<int> materials, seen;
  std::vector<bool> taken;
  for (rows->First(); !rows->Eof(); rows->Next()) {
    const int id = rows->AsInt("QuestionID");
    // Only the first row of each question ID is taken. Repeats are skipped in both later passes,
    // and only taken materials enter materials.
    taken.push_back(seen.insert(id).second);  // a repeated row would file the question twice
    if (taken.back() && rows->AsInt("QuestionSuiteFlag") == 0) materials.insert(id);
  }
  std::size_t index = 0;
  for (rows->First(); !rows->Eof(); rows->Next(), ++index) {
    if (!taken[index]) continue;
    const int material = rows->AsInt("MaterialID");
    // Refuses a question whose material is not in the file, and a material that names a material
    // of its own.
    if (material != 0 && (!materials.contains(material) || rows->AsInt("QuestionSuiteFlag") == 0)) {
      error = FileQuestionName(*rows) + " 所属的材料 " + std::to_string(material) + " 不在试卷文件中，文件已损坏";
      return false;
    }
    std::string why;
    // Content is deciphered only for answerable rows, since a material's content is stored as is.
    // The explanation is checked on every row. The deciphered texts are discarded: this pass only
    // proves them readable.
    if ((rows->AsInt("QuestionSuiteFlag") != 0 &&
         !DecipherColumn(rows->AsText("QuestionContent"), key, rows->AsInt("QuestionID"), "QuestionContent", why)) ||
        !DecipherColumn(rows->AsText("QuestionExplain"), key, rows->AsInt("QuestionID"), "QuestionExplain", why)) {
      error = FileQuestionName(*rows) + " 无法解密，试卷文件已损坏或者不是给本程序的";
      return false;
    }
  }

  const bool ok = bank_.InTransaction([&] {
    // New IDs run on from the bank's highest. next_id also advances for questions matched by GUID,
    // so new IDs can leave gaps.
    int next_id = static_cast<int>(bank_.QueryInteger("select max(QuestionID) from Question").value_or(0)) + 1;
    std::map<int, int> new_ids;
    std::map<int, bool> copied;
    std::set<int> filed;
    std::size_t row_index = 0;
    for (rows->First(); !rows->Eof(); rows->Next(), ++row_index) {
      if (!taken[row_index]) continue;
      const int old_id = rows->AsInt("QuestionID");
      const std::string guid = rows->AsText("QuestionGUID");
      auto stored = bank_.Query("select QuestionID, Version, QuestionSubject from Question where QuestionGUID = ?", {Text(guid)});
      if (!stored) return false;
      int id = next_id++;
      std::string subject = kImportSubject;
      bool copy = true;
      // A question already in the bank under the same GUID keeps its ID and subject. It is
      // replaced, with its old Question, Choice and Material rows deleted, only when the file's
      // Version is higher. An empty GUID always makes a new question.
      if (!guid.empty() && !stored->IsEmpty()) {
        id = stored->AsInt("QuestionID");
        subject = stored->AsText("QuestionSubject");
        copy = stored->AsInt("Version") < rows->AsInt("Version");
        if (copy) {
          for (const char* table : {"Question", "Choice", "Material"}) {
            if (!bank_.RunSql(std::string("delete from ") + table + " where QuestionID = ?", {Int(id)})) return false;
          }
        }
      }
      new_ids[old_id] = id;
      copied[old_id] = copy;
      if (copy) {
        std::string names, marks;
        SqlParams values;
        // Builds the insert over every bank column, quoted. The ID, subject and MaterialID are
        // rewritten for the bank, and the other values are copied as text or as NULL.
        for (const auto& [name, field] : columns) {
          if (!names.empty()) { names += ", "; marks += ", "; }
          names += "\"" + name + "\"";
          marks += "?";
          if (EqualsNoCase(name, "QuestionID")) values.push_back(Int(id));
          else if (EqualsNoCase(name, "QuestionSubject")) values.push_back(Text(subject));
          else if (EqualsNoCase(name, "MaterialID")) {
            const int material = rows->AsInt("MaterialID");
            values.push_back(Int(material == 0 ? 0 : new_ids.at(material)));
          } else if (field < 0 || rows->IsNullAt(field)) values.push_back(Null());
          else values.push_back(Text(rows->TextAt(field)));
        }
        if (!bank_.RunSql("insert into Question (" + names + ") values (" + marks + ")", values)) return false;
      }
      // A material comes onto the page with its questions (filed in the paper itself it would show
      // twice), and a given item of an ordering task with the items the learner places.
      const bool answerable = rows->AsInt("QuestionSuiteFlag") != 0 && !IsGivenItem(*rows);
      if (answerable && filed.insert(id).second &&
          !bank_.RunSql("insert into SuiteQuestion (UserID, SuiteID, QuestionID) values (?, ?, ?)", {Int(learner), Int(suite_id), Int(id)})) {
        return false;
      }
    }
    // Choices and audio are copied only for questions copied above. operator[] yields false for an
    // ID not in the file, so such rows are skipped.
    for (TResultSet* table : {choices.get(), audio.get()}) {
      const bool is_choice = table == choices.get();
      for (table->First(); !table->Eof(); table->Next()) {
        const int old_id = table->AsInt("QuestionID");
        if (!copied[old_id]) continue;
        if (is_choice) {
          if (!bank_.RunSql("insert into Choice (QuestionID, ChoiceIndex, ChoiceContent, IsKey) values (?, ?, ?, ?)",
                            {Int(new_ids[old_id]), Int(table->AsInt("ChoiceIndex")), Text(table->AsText("ChoiceContent")),
                             Int(table->AsInt("IsKey"))})) {
            return false;
          }
        } else if (!bank_.RunSql("insert into Material (QuestionID, Mp3) values (?, ?)", {Int(new_ids[old_id]), Blob(table->AsBlob("Mp3"))})) {
          return false;
        }
      }
    }
    return true;
  });
  // The error carries the bank's last error text; the file has already passed the checks above.
  if (!ok) error = "导入题目失败：" + bank_.LastError();
  return ok;
}

// Maps each type 0 .. 15 to the position of its title in type_order, or -1 when absent. Type 0 is
// always -1.
TTypePositions::TTypePositions(const std::vector<std::string>& type_order) {
  for (int type = 0; type < 16; ++type) {
    positions_[type] = -1;
    for (std::size_t i = 0; i < type_order.size(); ++i) {
      if (type > 0 && type_order[i] == QuestionTypeTitle(type)) {
        positions_[type] = static_cast<int>(i);
        break;
      }
    }
  }
}

// Orders by the type's position, then groups a material's questions. Inside an ordering task it
// orders by Number, then by SubType, QuestionOrder and QuestionID, and only with with_sheet by
// SheetID. E.g. two ordering items of one material with Numbers 3 and 1 give 1 (a after b).
int ComparePaperOrder(const TQuestion& a, const TQuestion& b, const TTypePositions& types, bool with_sheet) {
  if (int c = Sign(types.Of(a.QuestionType) - types.Of(b.QuestionType))) return c;
  if (int c = Sign(a.MaterialID - b.MaterialID)) return c;
  if (a.QuestionType == kOrdering && b.QuestionType == kOrdering) {
    if (int c = Sign(a.Number - b.Number)) return c;
  }
  if (int c = Sign(a.SubType - b.SubType)) return c;
  if (int c = Sign(a.QuestionOrder - b.QuestionOrder)) return c;
  if (int c = Sign(a.QuestionID - b.QuestionID)) return c;
  return with_sheet ? Sign(a.SheetID - b.SheetID) : 0;
}

// Orders questions by subject first, compared byte by byte, and then in paper order without
// sheets.
int CompareListOrder(const TQuestion& a, const TQuestion& b, const TTypePositions& types) {
  if (int c = a.QuestionSubject.compare(b.QuestionSubject)) return Sign(c);
  return ComparePaperOrder(a, b, types, false);
}

}  // namespace zidezo::exercises
