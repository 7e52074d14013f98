/*
 * Reads, checks, applies and writes correction files: answer keys and explanations for a paper,
 * plus, optionally, marks for one answer sheet with a remark. On the teacher's side,
 * AnsweredPaperOf finds the paper by hash, MarkAnswerFile marks an answer document against its
 * keys and the given written marks, and WriteCorrectionFile serialises the result. On the
 * learner's side, ParseCorrectionFile reads that file. ApplyCorrection then matches it to the
 * learner's own paper and sheet and validates every key and mark before anything is written. Only
 * after that does it store all changes, history updates and the recount inside one InTransaction
 * call.
 */
#include "exercises/files/CorrectionFile.h"

#include <charconv>
#include <set>

#include "base/Text.h"
#include "crypto/Cipher.h"
#include "data/AdoChannel.h"
#include "exercises/bank/QuestionHistory.h"
#include "exercises/bank/Vocabulary.h"
#include "exercises/files/AnswerFile.h"
#include "exercises/files/PaperXml.h"
#include "exercises/session/Scoring.h"

namespace zidezo::exercises {

// The text is trimmed and must parse completely as a non-negative int: " 12 " gives 12, while "",
// "1a", "-3" and out-of-range values give nothing.
std::optional<int> WholeNumber(std::string_view text) {
  const std::string trimmed = Trim(text);
  int value = 0;
  const auto [end, status] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
  if (trimmed.empty() || status != std::errc() || end != trimmed.data() + trimmed.size() || value < 0) return std::nullopt;
  return value;
}

namespace {

// A question of the learner's paper, as far as its key is concerned.
struct TPaperQuestion {
  int id = 0;
  int type = 0;
  int subType = 0;
};

// A checked key, ready to store.
struct TKeyChange {
  int questionID = 0;
  bool choice = false;
  int keyIndex = 0;
  std::vector<int> keyChoices;  // the options marked as keys
  std::string keyText;
  std::string explain;
};

// A checked mark of one answer of the sheet.
struct TMarkChange {
  int questionID = 0;
  int materialID = 0;
  bool right = false;
  bool firstMark = false;  // an objective answer of a paper without keys: its first mark is its answer in the history
};

// Checks a choice key against the question's options; the options it marks, or the reason.
std::optional<std::vector<int>> KeyChoices(TAdoChannel& bank, const TPaperQuestion& question, int key, std::string& why) {
  if (!IsObjective(question.type, question.subType)) {
    why = "不是客观题，不能给出选项答案";
    return std::nullopt;
  }
  std::set<int> options;
  if (auto rows = bank.Query("select ChoiceIndex from Choice where QuestionID = ?", {Int(question.id)})) {
    for (rows->First(); !rows->Eof(); rows->Next()) options.insert(rows->AsInt("ChoiceIndex"));
  }
  std::vector<int> chosen;
  // A multiple-choice key is a bit set in which bit n marks option n + 1, so key 5 marks options 1
  // and 3. Only bits 0..30 are read.
  if (question.type == kMultiChoice) {
    for (int bit = 0; bit < 31; ++bit) {
      if ((key >> bit) & 1) chosen.push_back(bit + 1);
    }
  } else if (HasStoredChoices(question.type, question.subType)) {
    chosen.push_back(key);
  } else if (key >= 1 && key <= 26) {
    return chosen;  // a letter answer: no stored options to mark
  }
  // An empty list starts as "not within", so a key that marks nothing is refused.
  bool within = !chosen.empty();
  for (int option : chosen) within = within && options.contains(option);
  if (!within) {
    why = "答案 " + std::to_string(key) + " 不在选项之内";
    return std::nullopt;
  }
  return chosen;
}

}  // namespace

std::optional<TCorrection> ParseCorrectionFile(std::string_view bytes, TFileOutcome& refused) {
  pugi::xml_document xml;
  std::string error;
  // Unreadable XML is reported as damage; a readable file of another kind is skipped instead.
  if (!LoadPaperXml(bytes, xml, error)) {
    refused = TFileOutcome::Damage(error);
    return std::nullopt;
  }
  const pugi::xml_node root = xml.document_element();
  if (!EqualsNoCase(Trim(AttributeNoCase(root, "Feature").value()), kCorrectionFileMark)) {
    refused = TFileOutcome::Skip("不是答案和批改信息文件");
    return std::nullopt;
  }
  TCorrection correction;
  // The first element child is taken as the key section, whatever its name. Within each key, the
  // first child is read as the key and the second as the explanation, by position.
  const pugi::xml_node keys = ElementChild(root, 0);
  correction.paperHash = Trim(AttributeNoCase(keys, "QuestionSuiteHashCode").value());
  for (pugi::xml_node item : keys.children()) {
    if (item.type() != pugi::node_element) continue;
    TQuestionKey key;
    key.questionGuid = Trim(AttributeNoCase(item, "QuestionGUID").value());
    // Here only "1" counts as a choice key, whereas ParseAnswerFile treats anything but "3" as
    // objective.
    key.choice = Trim(AttributeNoCase(item, "QuestionType").value()) == "1";
    key.key = ElementChild(item, 0).text().get();
    key.explain = ElementChild(item, 1).text().get();
    correction.keys.push_back(std::move(key));
  }
  // The marks are read wherever the teacher's program put them; a file of three sections without
  // names carries them second, with the remark third.
  const bool by_position = ElementChildCount(root) > 2;
  // A section found by name wins; the positional fallback applies only when the root has more than
  // two element children.
  pugi::xml_node marks = ElementChildNoCase(root, "AnswerMarkInfo");
  if (!marks && by_position) marks = ElementChild(root, 1);
  pugi::xml_node remark = ElementChildNoCase(root, "Remark");
  if (!remark && by_position) remark = ElementChild(root, 2);
  // Without a marks section, hasMarks stays false and any remark is not read.
  if (marks) {
    correction.hasMarks = true;
    correction.sheetHash = Trim(AttributeNoCase(marks, "AnswerSuiteHashCode").value());
    correction.correctCount = Trim(AttributeNoCase(marks, "CorrectCount").value());
    for (pugi::xml_node item : marks.children()) {
      if (item.type() != pugi::node_element) continue;
      correction.marks.push_back({Trim(AttributeNoCase(item, "QuestionGUID").value()), Trim(item.text().get())});
    }
    // A missing remark element yields an empty text from pugixml.
    correction.remark = remark.text().get();
  }
  return correction;
}

TFileOutcome ApplyCorrection(TAdoChannel& bank, int learner, const TCorrection& correction, const std::string& key, int today) {
  // Find what the file is for, and check all of it, before anything changes.
  int paper_id = 0;
  std::string title;
  // Question identities are compared without regard to case, as the bank compares them.
  std::map<std::string, TPaperQuestion, NoCaseLess> paper_questions;
  // The paper is looked up by its hash among the learner's own papers only.
  if (auto paper = bank.Query("select SuiteID, Title from Suite where HashCode = ? and UserID = ?", {Text(correction.paperHash), Int(learner)});
      paper && !paper->IsEmpty()) {
    paper_id = paper->AsInt("SuiteID");
    title = paper->AsText("Title");
    auto rows = bank.Query(
        "select Question.QuestionID, QuestionGUID, QuestionType, SubType from Question, SuiteQuestion "
        "where Question.QuestionID = SuiteQuestion.QuestionID and SuiteQuestion.SuiteID = ? and SuiteQuestion.UserID = ?",
        {Int(paper_id), Int(learner)});
    if (!rows) return TFileOutcome::Damage("无法读取试卷的题目：" + bank.LastError());
    for (rows->First(); !rows->Eof(); rows->Next()) {
      paper_questions[rows->AsText("QuestionGUID")] = {rows->AsInt("QuestionID"), rows->AsInt("QuestionType"), rows->AsInt("SubType")};
    }
  }
  int sheet_id = 0;
  std::map<std::string, std::pair<TMarkChange, int>, NoCaseLess> sheet_answers;  // by GUID: the answer and its stored score
  if (correction.hasMarks) {
    if (auto sheet = bank.Query("select ID, AnswerSuite.SuiteID, AMend, HaveAnswer from AnswerSuite left join Suite on " +
                                    std::string(kSheetPaperJoin) + " where AnswerSuite.HashCode = ? and AnswerSuite.UserID = ?",
                                {Text(correction.sheetHash), Int(learner)});
        sheet && !sheet->IsEmpty()) {
      sheet_id = sheet->AsInt("ID");
      // When only the sheet is found, paper_id comes from it, but title stays empty. The
      // HaveAnswer update is then skipped, and since no question map is built, no keys apply.
      if (paper_id == 0) paper_id = sheet->AsInt("SuiteID");
      // A sheet of a paper without keys stored its objective answers unmarked and out of the history.
      const bool waiting = sheet->AsInt("AMend") != 1 && !sheet->IsNull("HaveAnswer") && sheet->AsInt("HaveAnswer") != 1;
      auto rows = bank.Query(
          "select Question.QuestionID, QuestionGUID, MaterialID, QuestionType, SubType, AnswerScore from Question, Answer "
          "where Question.QuestionID = Answer.QuestionID and Answer.SuiteID = ? and Answer.UserID = ?",
          {Int(sheet_id), Int(learner)});
      if (!rows) return TFileOutcome::Damage("无法读取答卷的答案：" + bank.LastError());
      for (rows->First(); !rows->Eof(); rows->Next()) {
        const bool first_mark = waiting && IsObjective(rows->AsInt("QuestionType"), rows->AsInt("SubType"));
        sheet_answers[rows->AsText("QuestionGUID")] = {{rows->AsInt("QuestionID"), rows->AsInt("MaterialID"), false, first_mark},
                                                       rows->AsInt("AnswerScore")};
      }
    }
  }
  // Nothing of the learner's matches either hash, so the file is skipped rather than refused.
  if (paper_questions.empty() && title.empty() && sheet_id == 0) return TFileOutcome::Skip("没有与之对应的试卷或答卷");

  std::vector<TKeyChange> keys;
  for (const TQuestionKey& given : correction.keys) {
    const auto question = paper_questions.find(given.questionGuid);
    if (question == paper_questions.end()) continue;  // not a question of this paper
    const std::string where = "题目 " + given.questionGuid + " ";
    TKeyChange change{question->second.id, given.choice, 0, {}, given.key, given.explain};
    if (given.choice) {
      const std::optional<int> number = WholeNumber(given.key);
      // This message is used when the key is not a whole number; KeyChoices overwrites it with its
      // own reason otherwise.
      std::string why = "答案“" + given.key + "”不是选项号";
      std::optional<std::vector<int>> chosen;
      if (number) chosen = KeyChoices(bank, question->second, *number, why);
      if (!chosen) return TFileOutcome::Damage(where + why);
      change.keyIndex = *number;
      change.keyChoices = std::move(*chosen);
    }
    if (!Trim(given.explain).empty()) {
      try {
        // The explanation must decipher with the given key, but the deciphered text is discarded,
        // and the explanation is stored as the file gives it.
        DecipherText(Trim(given.explain), key);
      } catch (const std::exception&) {
        return TFileOutcome::Damage(where + "的解析不是有效的加密文本");
      }
    }
    keys.push_back(std::move(change));
  }
  std::vector<TMarkChange> marks;
  std::size_t marks_matched = 0;
  if (sheet_id > 0) {
    // The correct count is only checked; the stored CorrectCount is recounted from the answers in
    // the transaction.
    if (!correction.correctCount.empty() && !WholeNumber(correction.correctCount)) {
      return TFileOutcome::Damage("答对题数“" + correction.correctCount + "”不是数字");
    }
    for (const TQuestionMark& given : correction.marks) {
      // Every mark must be "0" or "1", even for questions not on this sheet, because the check
      // comes before the lookup.
      if (given.mark != "0" && given.mark != "1") {
        return TFileOutcome::Damage("题目 " + given.questionGuid + " 的评分“" + given.mark + "”不是 0 或 1");
      }
      const auto answer = sheet_answers.find(given.questionGuid);
      if (answer == sheet_answers.end()) continue;  // not answered on this sheet
      ++marks_matched;
      const bool right = given.mark == "1";
      const bool first_mark = answer->second.first.firstMark;
      // First marks are always applied, because their answers still have to enter the history.
      if (!first_mark && (answer->second.second == 1) == right) continue;  // already so: applying again changes nothing
      TMarkChange change = answer->second.first;
      change.right = right;
      marks.push_back(change);
    }
  }

  // A file whose questions are none of the paper's would report success and change nothing.
  const std::size_t given = correction.keys.size() + (sheet_id > 0 ? correction.marks.size() : 0);
  // marks_matched also counts marks that are unchanged, so applying the same file a second time is
  // not refused.
  if (given > 0 && keys.empty() && marks_matched == 0) {
    return TFileOutcome::Damage("文件中的 " + std::to_string(given) + " 个题目标识都不是试卷《" + title + "》的题目，没有导入");
  }

  TQuestionHistoryStore history(bank, learner);
  // Each write returns false at its first failure, and InTransaction then reports stored as false.
  const bool stored = bank.InTransaction([&] {
    // HaveAnswer is set only when the paper itself was found by its hash.
    if (!title.empty() && !bank.RunSql("update Suite set HaveAnswer = 1 where SuiteID = ? and UserID = ?", {Int(paper_id), Int(learner)})) {
      return false;
    }
    for (const TKeyChange& change : keys) {
      const SqlValue id = Int(change.questionID);
      if (!change.keyChoices.empty()) {
        // All options are cleared before the new ones are set, so options no longer in the key
        // lose their mark; a multiple-choice key of 6 leaves only options 2 and 3 as keys.
        if (!bank.RunSql("update Choice set IsKey = 0 where QuestionID = ?", {id})) return false;
        for (int option : change.keyChoices) {
          if (!bank.RunSql("update Choice set IsKey = 1 where QuestionID = ? and ChoiceIndex = ?", {id, Int(option)})) return false;
        }
      }
      // KeyIndex is written only for choice keys, while key text and explanation are written for
      // every matched question.
      if (change.choice && !bank.RunSql("update Question set KeyIndex = ? where QuestionID = ?", {Int(change.keyIndex), id})) return false;
      if (!bank.RunSql("update Question set QuestionKey = ?, QuestionExplain = ? where QuestionID = ?",
                       {Text(change.keyText), Text(change.explain), id})) {
        return false;
      }
    }
    if (sheet_id == 0) return true;
    const SqlParams sheet = {Int(sheet_id), Int(learner)};
    // The sheet is marked as amended and its remark replaced even when no mark changed.
    if (!bank.RunSql("update AnswerSuite set AMend = 1, Remark = ? where ID = ? and UserID = ?", {Text(correction.remark), Int(sheet_id), Int(learner)})) {
      return false;
    }
    std::set<int> answered_materials;
    for (const TMarkChange& change : marks) {
      if (!bank.RunSql("update Answer set AnswerScore = ? where SuiteID = ? and UserID = ? and QuestionID = ?",
                       {Int(change.right ? 1 : 0), Int(sheet_id), Int(learner), Int(change.questionID)})) {
        return false;
      }
      // A first mark enters the history as an objective answer. Its material is collected into a
      // set, so each material gets one ApplyMaterial call after the loop.
      if (change.firstMark) {
        if (!history.ApplyObjective(change.questionID, change.right, today)) return false;
        if (change.materialID > 0) answered_materials.insert(change.materialID);
      } else if (!history.ApplyWritten(change.questionID, change.materialID, false, change.right, today)) {
        return false;
      }
    }
    for (int material : answered_materials) {
      if (!history.ApplyMaterial(material, false, today)) return false;
    }
    // ?1 and ?2 reuse the sheet id and learner from the two values in sheet. The count comes from
    // the stored scores, not from the file.
    return bank.RunSql(
        "update AnswerSuite set CorrectCount = (select count(*) from Answer where SuiteID = ?1 and UserID = ?2 and AnswerScore = 1) "
        "where ID = ?1 and UserID = ?2",
        sheet);
  });
  if (!stored) return TFileOutcome::Damage("无法保存批改信息：" + bank.LastError());
  TFileOutcome outcome;
  outcome.paperID = paper_id;
  // The reason counts the keys applied and only those marks that changed a score.
  outcome.reason = "已导入批改信息：" + std::to_string(keys.size()) + " 题答案" +
                   (sheet_id > 0 ? "，" + std::to_string(marks.size()) + " 题评分有变" : std::string());
  return outcome;
}

std::optional<TAnsweredPaper> AnsweredPaperOf(TAdoChannel& bank, const TAnswerDocument& answers, std::string& error) {
  // The paper is found by hash alone, whatever its owner; when several papers share the hash, the
  // lowest SuiteID is used.
  auto paper = bank.Query("select SuiteID, Title from Suite where HashCode = ? order by SuiteID limit 1", {Text(answers.paperHash)});
  if (!paper || paper->IsEmpty()) {
    error = "习题库中没有这份试卷：《" + answers.paperTitle + "》（" + answers.paperHash + "）";
    return std::nullopt;
  }
  TAnsweredPaper found;
  found.suiteID = paper->AsInt("SuiteID");
  found.title = paper->AsText("Title");
  // This query does not restrict SuiteQuestion to one user, so distinct collapses repeated rows of
  // the same question.
  auto rows = bank.Query(
      "select distinct Question.QuestionID, QuestionGUID, QuestionType, SubType, KeyIndex, QuestionKey, QuestionExplain "
      "from Question, SuiteQuestion where Question.QuestionID = SuiteQuestion.QuestionID and SuiteQuestion.SuiteID = ? "
      "order by Question.QuestionID",
      {Int(found.suiteID)});
  if (!rows) {
    error = "无法读取试卷的题目：" + bank.LastError();
    return std::nullopt;
  }
  for (rows->First(); !rows->Eof(); rows->Next()) {
    found.questions.push_back({rows->AsInt("QuestionID"), rows->AsText("QuestionGUID"), rows->AsInt("QuestionType"),
                               rows->AsInt("SubType"), rows->AsInt("KeyIndex"), rows->AsText("QuestionKey"),
                               rows->AsText("QuestionExplain")});
  }
  return found;
}

std::optional<TCorrection> MarkAnswerFile(TAdoChannel& bank, const TAnswerDocument& answers,
                                          const std::map<std::string, bool>& written_marks, const std::string& remark,
                                          std::vector<std::string>& warnings, std::string& error) {
  const auto paper = AnsweredPaperOf(bank, answers, error);
  if (!paper) return std::nullopt;
  return MarkAnswerFile(*paper, answers, written_marks, remark, warnings);
}

TCorrection MarkAnswerFile(const TAnsweredPaper& paper, const TAnswerDocument& answers,
                           const std::map<std::string, bool>& written_marks, const std::string& remark,
                           std::vector<std::string>& warnings) {
  TCorrection correction;
  correction.paperHash = answers.paperHash;
  std::map<std::string, int, NoCaseLess> key_of;  // objective questions by GUID
  for (const TBankQuestion& question : paper.questions) {
    TQuestionKey key;
    key.questionGuid = question.guid;
    key.choice = IsObjective(question.type, question.subType);
    // An objective key is its KeyIndex in decimal; a written key is the stored key text.
    key.key = key.choice ? std::to_string(question.keyIndex) : question.key;
    key.explain = question.explain;
    if (key.choice) key_of[key.questionGuid] = question.keyIndex;
    correction.keys.push_back(std::move(key));
  }
  correction.hasMarks = true;
  correction.sheetHash = answers.sheetHash;
  correction.remark = remark;
  // One answer per question: a file that repeats a question counts its last answer, and says so.
  std::map<std::string, std::size_t, NoCaseLess> last_of;
  for (std::size_t i = 0; i < answers.answers.size(); ++i) {
    // insert_or_assign reports false for a repeat. With answers to G at 0 and 2, last_of[G]
    // becomes 2, one warning is added and answer 0 is skipped below.
    const auto [at, first] = last_of.insert_or_assign(answers.answers[i].questionGuid, i);
    if (!first) warnings.push_back("题目 " + answers.answers[i].questionGuid + " 有多个答案，只评最后一个");
  }
  int right = 0;
  for (std::size_t i = 0; i < answers.answers.size(); ++i) {
    const TFileAnswer& answer = answers.answers[i];
    if (last_of.at(answer.questionGuid) != i) continue;
    std::optional<bool> mark;
    if (const auto objective = key_of.find(answer.questionGuid); objective != key_of.end()) {
      // An objective answer that is not a whole number is marked as answer 0.
      mark = IsRightAnswer(WholeNumber(answer.text).value_or(0), objective->second);
    } else if (const auto written = written_marks.find(answer.questionGuid); written != written_marks.end()) {
      mark = written->second;
    }
    // A written answer the caller gave no mark for, or an answer to a question outside the paper,
    // gets no mark at all.
    if (!mark) continue;
    right += *mark ? 1 : 0;
    correction.marks.push_back({answer.questionGuid, *mark ? "1" : "0"});
  }
  // The correct count is the number of "1" marks written.
  correction.correctCount = std::to_string(right);
  return correction;
}

std::string WriteCorrectionFile(const TCorrection& correction) {
  pugi::xml_document xml;
  pugi::xml_node root = xml.append_child("Korvana");
  root.append_attribute("Feature") = kCorrectionFileMark;
  root.append_attribute("Version") = "1";
  pugi::xml_node keys = root.append_child("QuestionKeyInfo");
  keys.append_attribute("QuestionSuiteHashCode") = correction.paperHash.c_str();
  for (const TQuestionKey& key : correction.keys) {
    pugi::xml_node item = keys.append_child("QuestionKey");
    item.append_attribute("QuestionGUID") = key.questionGuid.c_str();
    item.append_attribute("QuestionType") = key.choice ? "1" : "3";
    item.append_child("Key").text().set(key.key.c_str());
    item.append_child("Explain").text().set(key.explain.c_str());
  }
  if (correction.hasMarks) {
    pugi::xml_node marks = root.append_child("AnswerMarkInfo");
    marks.append_attribute("AnswerSuiteHashCode") = correction.sheetHash.c_str();
    marks.append_attribute("CorrectCount") = correction.correctCount.c_str();
    for (const TQuestionMark& mark : correction.marks) {
      pugi::xml_node item = marks.append_child("AnswerMark");
      item.append_attribute("QuestionGUID") = mark.questionGuid.c_str();
      item.text().set(mark.mark.c_str());
    }
    root.append_child("Remark").text().set(correction.remark.c_str());
  }
  // This file is declared and written as UTF-8, and its texts go in without the control-character
  // filtering that the answer file applies.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + RawXml(xml);
}

}  // namespace zidezo::exercises
