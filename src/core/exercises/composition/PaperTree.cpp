/*
 * Loads what the exercise screens show: the subject tree from List, the classes and papers of the
 * learner and of the shared template learner, answer sheets, and question detail rows with the
 * learner's history. Each loader fills its output parameter and returns false with a message in
 * error when a query fails. Detail rows from a paper or from sheets go through ReadDetails and are
 * then stable-sorted on the text key from DetailSortKey.
 */
#include "exercises/composition/PaperTree.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

#include "data/AdoChannel.h"
#include "data/ResultSet.h"
#include "exercises/bank/Vocabulary.h"
#include "exercises/session/Scoring.h"

namespace zidezo::exercises {

bool LoadSubjectTree(TAdoChannel& bank, TSubjectNode& root, std::string& error) {
  // The root is reset before querying, so on failure the caller gets a bare root.
  root = TSubjectNode{kRootSubject, kRootSubjectTitle, {}};
  auto rows = bank.Query("select ID, PID, TITLE from List where ID like ? escape '\\' order by PID, SortID",
                         {Text(SubjectLikePattern(kRootSubject, true))});
  if (!rows) {
    error = "无法读取题目分类：" + bank.LastError();
    return false;
  }
  // Rows arrive ordered by PID and SortID, and a multimap keeps equal keys in insertion order, so
  // siblings keep their SortID order.
  std::multimap<std::string, std::pair<std::string, std::string>> by_parent;
  std::vector<std::string> order;
  for (rows->First(); !rows->Eof(); rows->Next()) {
    // The root row is skipped because the root node is built by hand above.
    if (rows->AsText("ID") == kRootSubject) continue;
    by_parent.emplace(rows->AsText("PID"), std::make_pair(rows->AsText("ID"), rows->AsText("TITLE")));
  }
  // A node that names itself or a descendant as its parent is never reached: no endless tree.
  std::function<void(TSubjectNode&, int)> grow = [&](TSubjectNode& node, int depth) {
    // Beyond 64 levels a branch is cut, which bounds recursion through a cycle such as A under B
    // and B under A.
    if (depth > 64) return;
    auto [first, last] = by_parent.equal_range(node.code);
    for (auto it = first; it != last; ++it) {
      // A row naming itself as its own parent would recurse at once, so it is skipped.
      if (it->second.first == node.code) continue;
      node.children.push_back(TSubjectNode{it->second.first, it->second.second, {}});
      grow(node.children.back(), depth + 1);
    }
  };
  grow(root, 0);
  return true;
}

bool LoadPaperTree(TAdoChannel& bank, int learner, TPaperTree& tree, std::string& error) {
  tree.classes.clear();
  // Classes are ordered by owner, then Sequence, then ID.
  auto classes = bank.Query("select * from SuiteClass where UserID in (?, ?) order by UserID, Sequence, ID", {Int(kSharedLearner), Int(learner)});
  // The join requires paper and class to have the same owner, and SuiteID > 0 leaves out browse
  // paper 0.
  auto papers = bank.Query(
      "select Suite.* from Suite, SuiteClass where TheClass = ID and SuiteClass.UserID = Suite.UserID "
      "and SuiteClass.UserID in (?, ?) and SuiteID > 0 order by Suite.Sequence, SuiteID",
      {Int(kSharedLearner), Int(learner)});
  if (!classes || !papers) {
    error = "无法读取试卷：" + bank.LastError();
    return false;
  }
  for (classes->First(); !classes->Eof(); classes->Next()) {
    tree.classes.push_back(TPaperClassNode{
        TBookClass{classes->AsInt("ID"), classes->AsText("Title"), classes->AsInt("Sequence"), classes->AsInt("UserID")}, {}});
  }
  for (papers->First(); !papers->Eof(); papers->Next()) {
    // Each paper goes under the first class node with the same ID and owner, a search over all
    // classes for each paper.
    for (TPaperClassNode& node : tree.classes) {
      if (node.info.ID != papers->AsInt("TheClass") || node.info.UserID != papers->AsInt("UserID")) continue;
      node.papers.push_back(TQuestionSuite{papers->AsInt("SuiteID"), papers->AsText("Title"), node.info.ID, papers->AsInt("UserID"),
                                           papers->AsInt("Sequence"), papers->AsInt("HaveAnswer") == 1});
      break;
    }
  }
  return true;
}

// A paper without answers shows the title with the marker "(无答案)" appended.
std::string PaperText(const TQuestionSuite& paper) { return paper.HaveAnswer ? paper.Title : paper.Title + "(无答案)"; }

TSheetRow SheetRowOf(const TResultSet& row) {
  return TSheetRow{row.AsInt("ID"),         row.AsInt("SuiteID"),      row.AsInt("QuestionCount"), row.AsInt("CorrectCount"),
                   row.AsInt("TotalTime"),  row.AsFloat("FinishDate"), row.AsInt("AMend")};
}

int TSheetRow::Score() const { return SheetScore(CorrectCount, QuestionCount); }

bool LoadSheets(TAdoChannel& bank, int learner, int class_id, int suite_id, std::vector<TSheetRow>& sheets, std::string& error) {
  std::unique_ptr<TResultSet> rows;
  // suite_id >= 0 picks one paper, including browse paper 0. Otherwise a class number above 0
  // other than INT_MAX filters through the papers of that class, and anything else lists all the
  // learner's sheets.
  if (suite_id >= 0) {
    rows = bank.Query("select * from AnswerSuite where UserID = ? and SuiteID = ? order by ID", {Int(learner), Int(suite_id)});
  } else if (class_id > 0 && class_id != INT_MAX) {
    rows = bank.Query(
        "select * from AnswerSuite where UserID = ? and exists (select 1 from Suite where " + std::string(kSheetPaperJoin) +
            " and Suite.TheClass = ?) order by ID",
        {Int(learner), Int(class_id)});
  } else {
    rows = bank.Query("select * from AnswerSuite where UserID = ? order by ID", {Int(learner)});
  }
  if (!rows) {
    error = "无法读取答卷：" + bank.LastError();
    return false;
  }
  // The list is cleared only after the query succeeds, so a failed load leaves the previous sheets
  // in place.
  sheets.clear();
  for (rows->First(); !rows->Eof(); rows->Next()) sheets.push_back(SheetRowOf(*rows));
  return true;
}

namespace {

// One statement per list: the question's list columns and the learner's history beside it.
constexpr const char* kDetailColumns =
    "select Question.QuestionID, QuestionTitle, QuestionType, QuestionOrder, QuestionSuiteFlag, MaterialID, QuestionSubject, "
    "coalesce(i.Hardness, 0) as Hardness, coalesce(i.AnswerCount, 0) as AnswerCount, coalesce(i.Accuracy, 0) as Accuracy, "
    "coalesce(i.LastDate, 40544) as LastDate";

// Rows are appended, not cleared, so sheet details gather across several sheets.
bool ReadDetails(TResultSet* set, bool marked, std::vector<std::unique_ptr<TQuestion>>& rows, std::string& error, TAdoChannel& bank) {
  if (set == nullptr) {
    error = "无法读取题目明细：" + bank.LastError();
    return false;
  }
  for (set->First(); !set->Eof(); set->Next()) {
    auto question = LoadListQuestion(*set);
    if (marked) {
      question->SheetID = set->AsInt("SheetID");
      // Only an AnswerScore of 1 counts as right.
      question->Right = set->AsInt("AnswerScore") == 1;
    }
    rows.push_back(std::move(question));
  }
  return true;
}

void SortDetails(std::vector<std::unique_ptr<TQuestion>>& rows) {
  // The sort is stable, so rows with equal keys keep the order the queries returned.
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
    return DetailSortKey(a->SheetID, a->QuestionType, a->QuestionOrder) < DetailSortKey(b->SheetID, b->QuestionType, b->QuestionOrder);
  });
}

}  // namespace

bool LoadPaperDetails(TAdoChannel& bank, int learner, int paper, std::vector<std::unique_ptr<TQuestion>>& rows, std::string& error) {
  rows.clear();
  // The left join gives questions the learner never answered the defaults from kDetailColumns,
  // including LastDate 40544, the day number of "never".
  auto set = bank.Query(std::string(kDetailColumns) +
                            " from Question join SuiteQuestion on Question.QuestionID = SuiteQuestion.QuestionID "
                            "left join QuestionInfo i on i.QuestionID = Question.QuestionID and i.UserID = ? "
                            "where SuiteQuestion.SuiteID = ? and SuiteQuestion.UserID in (?, ?)",
                        {Int(learner), Int(paper), Int(learner), Int(kSharedLearner)});
  if (!ReadDetails(set.get(), false, rows, error, bank)) return false;
  SortDetails(rows);
  return true;
}

bool LoadSheetDetails(TAdoChannel& bank, int learner, const std::vector<int>& sheets, std::vector<std::unique_ptr<TQuestion>>& rows,
                      std::string& error) {
  rows.clear();
  // One query per sheet. The first failure returns false, leaving the rows read so far in rows.
  for (int sheet : sheets) {
    auto set = bank.Query(std::string(kDetailColumns) +
                              ", Answer.AnswerScore as AnswerScore, Answer.SuiteID as SheetID "
                              "from Question join Answer on Answer.QuestionID = Question.QuestionID "
                              "left join QuestionInfo i on i.QuestionID = Question.QuestionID and i.UserID = ? "
                              "where Answer.UserID = ? and Answer.SuiteID = ?",
                          {Int(learner), Int(learner), Int(sheet)});
    if (!ReadDetails(set.get(), true, rows, error, bank)) return false;
  }
  SortDetails(rows);
  return true;
}

std::string DetailSortKey(int sheet, int type, int question_order) {
  char text[64];
  // Zero padding makes text order match numeric order, for non-negative sheets and orders below
  // 100000 and types below 100: sheet 3, type 4, order 12 gives "00003_04_00012", which sorts
  // before "00003_10_00001".
  std::snprintf(text, sizeof text, "%05d_%02d_%05d", sheet, type, question_order);
  return text;
}

}  // namespace zidezo::exercises
