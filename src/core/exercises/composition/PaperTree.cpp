#include "exercises/composition/PaperTree.h"

#include <cstdio>
#include <functional>
#include <map>

#include "data/AdoChannel.h"
#include "exercises/bank/Vocabulary.h"
#include "exercises/session/Scoring.h"

namespace zidezo::exercises {

bool LoadSubjectTree(TAdoChannel& bank, TSubjectNode& root, std::string& error) {
  root = TSubjectNode{kRootSubject, kRootSubjectTitle, {}};
  auto rows = bank.Query("select ID, PID, TITLE from List where ID like ? escape '\\' order by PID, SortID",
                         {Text(SubjectLikePattern(kRootSubject, true))});
  if (!rows) {
    error = "无法读取题目分类：" + bank.LastError();
    return false;
  }
  std::multimap<std::string, std::pair<std::string, std::string>> by_parent;
  std::vector<std::string> order;
  for (rows->First(); !rows->Eof(); rows->Next()) {
    if (rows->AsText("ID") == kRootSubject) continue;
    by_parent.emplace(rows->AsText("PID"), std::make_pair(rows->AsText("ID"), rows->AsText("TITLE")));
  }
  // A node that names itself or a descendant as its parent is never reached: no endless tree.
  std::function<void(TSubjectNode&, int)> grow = [&](TSubjectNode& node, int depth) {
    if (depth > 64) return;
    auto [first, last] = by_parent.equal_range(node.code);
    for (auto it = first; it != last; ++it) {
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
  auto classes = bank.Query("select * from SuiteClass where UserID in (?, ?) order by UserID, Sequence, ID", {Int(kSharedLearner), Int(learner)});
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
    for (TPaperClassNode& node : tree.classes) {
      if (node.info.ID != papers->AsInt("TheClass") || node.info.UserID != papers->AsInt("UserID")) continue;
      node.papers.push_back(TQuestionSuite{papers->AsInt("SuiteID"), papers->AsText("Title"), node.info.ID, papers->AsInt("UserID"),
                                           papers->AsInt("Sequence"), papers->AsInt("HaveAnswer") == 1});
      break;
    }
  }
  return true;
}

std::string PaperText(const TQuestionSuite& paper) { return paper.HaveAnswer ? paper.Title : paper.Title + "(无答案)"; }

int TSheetRow::Score() const { return SheetScore(CorrectCount, QuestionCount); }

bool LoadSheets(TAdoChannel& bank, int learner, int class_id, int suite_id, std::vector<TSheetRow>& sheets, std::string& error) {
  std::unique_ptr<TResultSet> rows;
  if (suite_id >= 0) {
    rows = bank.Query("select * from AnswerSuite where UserID = ? and SuiteID = ? order by ID", {Int(learner), Int(suite_id)});
  } else if (class_id > 0 && class_id != INT_MAX) {
    rows = bank.Query(
        "select * from AnswerSuite where UserID = ? and exists (select 1 from Suite s where s.SuiteID = AnswerSuite.SuiteID and s.TheClass = ?) order by ID",
        {Int(learner), Int(class_id)});
  } else {
    rows = bank.Query("select * from AnswerSuite where UserID = ? order by ID", {Int(learner)});
  }
  if (!rows) {
    error = "无法读取答卷：" + bank.LastError();
    return false;
  }
  sheets.clear();
  for (rows->First(); !rows->Eof(); rows->Next()) {
    sheets.push_back(TSheetRow{rows->AsInt("ID"), rows->AsInt("SuiteID"), rows->AsInt("QuestionCount"), rows->AsInt("CorrectCount"),
                               rows->AsInt("TotalTime"), rows->AsFloat("FinishDate"), rows->AsInt("AMend")});
  }
  return true;
}

std::string DetailSortKey(int sheet, int type, int question_order) {
  char text[64];
  std::snprintf(text, sizeof text, "%05d_%02d_%05d", sheet, type, question_order);
  return text;
}

}  // namespace zidezo::exercises
