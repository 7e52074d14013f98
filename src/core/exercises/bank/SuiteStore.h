#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/SampleBank.h"

namespace zidezo {
class TAdoChannel;
}

namespace zidezo::exercises {

// Why adding a question put nothing on a paper.
inline constexpr const char* kAlreadyOnPaper = "已在试卷中";
inline constexpr const char* kNotInBank = "不在题库中";
inline constexpr const char* kNothingToAnswer = "没有可作答的小题";

class TQuestion;

// What adding a question to a paper did: a failed statement is told apart from a question that is
// already there (or adds nothing), so that a composition never goes on with rows missing.
enum class TAddResult { Added, AlreadyThere, Failed };

// The paper operations of one bank. Every write that takes several statements is one transaction.
// Learners are kept apart: a learner changes only his own papers and classes.
// A paper's title is at most this many characters, however it arrives.
inline constexpr std::size_t kMaxPaperTitle = 120;
// The title trimmed and cut after kMaxPaperTitle characters (never inside a character).
std::string ClipPaperTitle(std::string_view title);

class TSuiteStore {
 public:
  explicit TSuiteStore(TAdoChannel& bank) : bank_(bank) {}

  // Appends the learner's year-and-term class when he has none with that number.
  bool EnsureSuiteClass(int learner, int class_id);
  // The next free number for a class made by hand (100001 .. 199999); nullopt when all are taken.
  std::optional<int> NextHandMadeClassID();
  // The learner's first hand-made class, made ("新增试卷类") when he has none.
  std::optional<int> NewPaperClass(int learner);
  // The number the next paper gets.
  int NextSuiteID();
  // Appends a paper with the given title (the caller asked for it), keys included; nullopt on failure.
  std::optional<int> CreatePaper(int learner, const std::string& title);
  // Adds a question (or every answerable question of a stored material, or every item an
  // ordering task asks for) to the learner's own paper. Failed (nothing added) on a database error
  // or a paper that is not his. When nothing was added to a stored question, why (if given) says
  // why: kNotInBank, kNothingToAnswer or kAlreadyOnPaper; a heading (no stored question) leaves it empty.
  TAddResult AddQuestionToPaper(int learner, int suite_id, bool expand_ordering, bool answerable, int question_id,
                                std::string* why = nullptr);
  // Deletes the learner's own paper with its questions, sheets and answers; false for another's.
  bool DeletePaper(int learner, int suite_id);
  // Deletes one of the learner's answer sheets with its answers; false for another's or on failure.
  bool DeleteSheet(int learner, int sheet_id);
  // Deletes the learner's papers of the class, then the class when it is his and left empty.
  bool DeleteClass(int learner, int class_id);
  // Makes the learner's browse paper 0 afresh from the questions (last selected first).
  bool MakeBrowsePaper(int learner, const std::vector<std::pair<int, bool>>& questions_and_answerable);
  // "增加类别": a class of the learner with the next hand-made number, last in the list;
  // a blank title adds nothing.
  std::optional<int> AddClass(int learner, const std::string& title);
  // Blank titles change nothing.
  bool RenameClass(int learner, int class_id, const std::string& title);
  bool RenamePaper(int learner, int suite_id, const std::string& title);
  // Moves the learner's paper to another class shown to him.
  bool MovePaper(int learner, int suite_id, int class_id);
  // Rewrites Sequence 1, 2, 3 ... of the learner's own classes or papers in the given order.
  bool RenumberClasses(int learner, const std::vector<int>& class_ids);
  bool RenumberPapers(int learner, const std::vector<int>& suite_ids);

  // Copies the questions of another bank (a paper's content) into this one and files each answerable
  // one once in the paper (materials and the given items of ordering tasks come with their
  // questions): identities by QuestionGUID, a higher Version replaces the stored question with its
  // options and audio, only the columns this bank has are copied. The file is refused, with the
  // question named and nothing changed, when a question's material is not in it or a text does not
  // decipher under key. False (nothing changed) on failure.
  bool ImportQuestions(TAdoChannel& source, int learner, int suite_id, const std::string& key, std::string& error);

  bool OwnsPaper(int learner, int suite_id);

  // Word relations of questions ("单词关联"): the count of one question, and their removal.
  int RelationCount(int learner, int question_id);
  bool RemoveRelations(int learner, const std::vector<int>& question_ids);
  bool RemoveSubjectRelations(int learner, const std::string& subject, bool include_below);

 private:
  TAddResult AddAnswerable(int learner, int suite_id, int question_id);
  TAdoChannel& bank_;
};

// Positions of the question types in a learner's type order (titles missing from it get -1).
class TTypePositions {
 public:
  explicit TTypePositions(const std::vector<std::string>& type_order);
  int Of(int type) const { return type >= 0 && type < 16 ? positions_[type] : -1; }

 private:
  int positions_[16];
};

// The order of questions on a paper: the type's position in the learner's type order (missing
// titles first), MaterialID, Number (ordering tasks), SubType, QuestionOrder, QuestionID, sheet.
int ComparePaperOrder(const TQuestion& a, const TQuestion& b, const TTypePositions& types, bool with_sheet = true);
// Question lists sort by subject first, then as papers do without the sheet.
int CompareListOrder(const TQuestion& a, const TQuestion& b, const TTypePositions& types);

}  // namespace zidezo::exercises
