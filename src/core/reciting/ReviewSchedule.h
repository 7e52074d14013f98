#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/SqlValue.h"
#include "reciting/RecordRule.h"
#include "script/AbilityProgram.h"

namespace zidezo {

class TAdoChannel;
class TResultSet;
class TUserBook;
class TWord;

// The book modes (book key 61), in the order of their names.
enum TBookMode : int { kPlanMode = 0, kReviewMode = 1, kRememberedMode = 2, kAllMode = 3, kSpecificMode = 4 };
inline constexpr int kBookModeCount = 5;
// "计划", "复习", "牢记", "全部", "特定"; an unknown mode has no name.
std::string BookModeName(int mode);

inline constexpr const char* kHistoryFailedMessage = "保存记忆历史出错！";
inline constexpr const char* kDiskFullAnswerMessage = "磁盘已满，答案没有保存";
// Followed by the database's reason.
inline constexpr const char* kAnswerNotStoredMessage = "答案没有保存：";

// A selection statement and the values bound to it, in order.
struct TSelection {
  std::string sql;
  SqlParams params;
};

// The statement that selects the items a book mode draws, in the book's order (the item columns
// the loaders read). The clock is the program clock shifted by the book's day offset.
TSelection BuildSelection(TUserBook& book, int mode);

// Opens the selection of the book's own mode as the named query result_name on the book's
// channel; the rows are a snapshot, so answers recorded meanwhile do not move its pages.
// nullptr (with the reason in error) when the statement fails.
TResultSet* SelectDueItems(TUserBook& book, const std::string& result_name, std::string* error = nullptr);

// How many items the given mode would select now; nullopt when the statement fails.
std::optional<int> CountSelection(TUserBook& book, int mode, std::string* error = nullptr);

// The selection of a book mode, read lazily: the item numbers in the book's order a stretch at a
// time, all at the clock of its opening, so that it lists what BuildSelection would have selected
// then. Each stretch goes on from the last item read (its key and number), not from a position:
// items answered since keep their places, as in a snapshot. The count is learnt when the last
// item is read or when Count() is asked, so a large book shows its first page at once.
class TDueSelection {
 public:
  // The first stretch read is long enough to hold a whole ordinary selection, whose count is then
  // known at once.
  static constexpr int kFirstStretch = 1000;
  TDueSelection(TUserBook& book, int mode, int first_stretch = kFirstStretch);
  ~TDueSelection();
  TDueSelection(const TDueSelection&) = delete;
  TDueSelection& operator=(const TDueSelection&) = delete;

  // The numbers at positions [first, first + count), fewer at the end; reads on as needed.
  std::vector<int> Numbers(int first, int count);
  // How many items it selects (counting them when not known yet); nullopt when that fails.
  std::optional<int> Count();
  bool CountKnown() const { return count_.has_value(); }
  // The count when known, else the items read so far.
  int KnownCount() const;
  bool Complete() const { return complete_; }
  // The reason of the last failure.
  const std::string& Error() const { return error_; }

 private:
  bool ReadMore(int wanted);

  TAdoChannel& channel_;
  TSelection rows_;
  int order_;
  int first_stretch_;
  std::vector<int> numbers_;
  SqlValue last_key_;
  // Items without a key are listed apart from the others (first in a rising order, last in a
  // falling one); last_in_part_ tells whether the part being read has given an item yet.
  bool second_part_ = false;
  bool last_in_part_ = false;
  bool complete_ = false;
  std::optional<int> count_;
  std::string error_;
};

// The reciting values of an item in memory that recording an answer changes.
struct TItemProgress {
  int round = 0;
  int ability = 0;
  int ability1 = 0, state1 = 0, ability2 = 0, state2 = 0, ability3 = 0, state3 = 0;
  int speed = 0;
  double updateDate = 0;
  double realDate = 0;
  double abilityPerRound = 0;
  int presentations = 0;
};
TItemProgress ProgressOf(const TWord& item);
void RestoreProgress(TWord& item, const TItemProgress& progress);

// What recording one answer changed, kept so that the answer can be taken back exactly: the
// record's answer columns and the item's history row, before and after, as stored.
struct TRecordedAnswer {
  int item = 0;
  bool sentence = false;
  bool newItem = false;  // it counted as a new item of today
  TItemProgress before;  // the item in memory
  bool stored = false;   // false where the book mode only shows the items
  SqlParams recordBefore, recordAfter;
  SqlParams historyBefore, historyAfter;  // empty when there is no history row
};

// Stores the pending state (item.grade) of one answered item as the book's mode asks and raises
// the book's counts of today. The record is read, recomputed, updated and its history entry
// appended in one transaction: on any failure nothing is stored, the item and today's counts are
// unchanged and error says why (kDiskFullAnswerMessage when the disk is full). With recorded,
// what the answer changed is kept there for TakeBackAnswers. Inside the caller's transaction
// the answer becomes durable with it.
bool RecordAnswer(TUserBook& book, TWord& item, std::string& error, TRecordedAnswer* recorded = nullptr);

// Puts the records and histories of the given answers (the latest first) back as they were
// before them, in one transaction, and lowers today's counts; the items in memory are the
// caller's. Refused (nothing changed, error says why) when a record or history has changed since.
bool TakeBackAnswers(TUserBook& book, const std::vector<const TRecordedAnswer*>& answers, std::string& error);
// The answers RecordAnswer could not store since the program started (a command reports them).
int FailedAnswers();
// Answers that seemed stored were lost after all (the transaction they were part of failed).
void CountFailedAnswers(int count);
// The message for an answer that was not stored: error, or the channel's reason when error is
// empty, and kDiskFullAnswerMessage when the disk is full.
std::string DescribeAnswerFailure(const TAdoChannel& channel, const std::string& error);

// Score previews: the score an item would get for a state, computed on programs of their own
// (one per book, compiled from the book's score algorithm), so that a preview never changes
// what a recorded answer computes.
class TReviewSchedule {
 public:
  TReviewSchedule();
  ~TReviewSchedule();

  // nullopt (with the reason in error) when the score program does not compile or run.
  std::optional<int> PreviewScore(TUserBook& book, const TWord& item, int state, std::string* error = nullptr);
  // The same on the program compiled for the book before, without reading its algorithm again: for
  // modes that preview on every turn. Forget drops it when the algorithm may have changed.
  std::optional<int> KeptPreviewScore(TUserBook& book, const TWord& item, int state, std::string* error = nullptr);
  // Drops a book's preview program (when the book closes or its algorithm changes).
  void Forget(const TUserBook& book);

 private:
  struct TPreviewProgram {
    std::string text;
    TAbilityProgram program;
  };
  TAbilityProgram& ProgramFor(TUserBook& book, bool read_text = true);

  std::map<const TUserBook*, std::unique_ptr<TPreviewProgram>> programs_;
};

}  // namespace zidezo
