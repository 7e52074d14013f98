#include "reciting/ReviewSchedule.h"

#include <algorithm>
#include <array>

#include "base/Clock.h"
#include "data/AdoChannel.h"
#include "data/DiskFull.h"
#include "learners/AnswerHistory.h"
#include "learners/User.h"
#include "learners/UserBook.h"
#include "learners/Word.h"
#include "learners/WordInfo.h"
#include "script/ScriptError.h"

namespace zidezo {
namespace {

int failed_answers = 0;

// The book's clock: now shifted by the day offset (book key 26, when key 25 is on).
double ClockTime(const TUserBook& book, double now) { return now + book.DayOffset(); }

void Append(TSelection& selection, const std::string& sql, const SqlParams& params = {}) {
  selection.sql += sql;
  selection.params.insert(selection.params.end(), params.begin(), params.end());
}

// Book key 5. REFERENCE_ID comes last so that equal keys keep one order.
std::string OrderClause(int order) {
  static const std::array<const char*, 7> keys = {
      "recite.Word_Index ASC",     "recite.Word_Index DESC",     "recite.WORD_NAME ASC", "recite.WORD_NAME DESC",
      "recite.Word_Frequency ASC", "recite.Word_Frequency DESC", "recite.RANDOM_NUM ASC"};
  const char* key = order >= 0 && order < static_cast<int>(keys.size()) ? keys[static_cast<std::size_t>(order)] : keys[0];
  return std::string(" order by ") + key + ", recite.REFERENCE_ID ASC";
}

// Mode 0: the item is due when the hours since its UPDATE_DATE, divided by its forgetting rate
// (or the book's, key 7 off), reach its score, and it is not yet remembered.
void AppendPlanCondition(TSelection& selection, const TUserBook& book, double clock) {
  const TUserBookConfig& config = book.Config();
  const int limit = config.Key(BookKey::kAbilityLimit);
  if (config.Flag(BookKey::kUseItemSpeed)) {
    Append(selection,
           " and ((? - recite.UPDATE_DATE) / (recite.Speed * 0.04167) >= recite.ABILITY) and (recite.ABILITY < ?)",
           {Real(clock), Int(limit)});
  } else {
    Append(selection, " and ((? - recite.UPDATE_DATE) / ? >= recite.ABILITY) and (recite.ABILITY < ?)",
           {Real(clock), Real(config.Key(BookKey::kFixedPeriodHours) * kDayPerHour), Int(limit)});
  }
}

// The averaged value of a column and its two predecessors (book keys 58 and 59).
std::string Averaged(int averaging, const char* first, const char* second, const char* third) {
  const std::string a = std::string("recite.") + first, b = std::string("recite.") + second,
                    c = std::string("recite.") + third;
  if (averaging == 1) return "Round((" + a + " + " + b + ") / 2.0)";
  if (averaging == 2) return "Round((" + a + " + " + b + " + " + c + ") / 3.0)";
  return a;
}

// Mode 1: round, score range, state set and (key 32) a window of update dates.
void AppendReviewCondition(TSelection& selection, const TUserBook& book, double clock) {
  const TUserBookConfig& config = book.Config();
  Append(selection, config.Key(BookKey::kRoundAtLeast) == 1 ? " and (recite.WORD_ROUND >= ?" : " and (recite.WORD_ROUND <= ?",
         {Int(config.Key(BookKey::kRoundBound))});
  const std::string ability = Averaged(config.Key(BookKey::kReviewAbilityAveraging), "ABILITY", "ABILITY2", "ABILITY3");
  Append(selection, " and ? <= " + ability + " and " + ability + " <= ?",
         {Int(config.Key(BookKey::kReviewAbilityLow)), Int(config.Key(BookKey::kReviewAbilityHigh))});
  // The list starts with -1, so an empty state set selects nothing rather than failing.
  const int states = config.Key(BookKey::kReviewGrades);
  std::string list = "-1";
  SqlParams values;
  if ((states & 0x800) != 0) list += ", 0";
  for (int state = 1; state <= BookKey::kRememberedGrade; ++state) {
    if ((states & (1 << (state - 1))) != 0) {
      list += ", ?";
      values.push_back(Int(state));
    }
  }
  Append(selection, " and " + Averaged(config.Key(BookKey::kReviewGradeAveraging), "State", "State2", "State3") + " in (" +
                        list + ")",
         values);
  if (config.Flag(BookKey::kReviewWindowOn)) {
    const double today = DayOf(clock);
    Append(selection, " and ? <= recite.UPDATE_DATE and recite.UPDATE_DATE < ?",
           {Real(today + config.Key(BookKey::kReviewWindowStart)), Real(today + config.Key(BookKey::kReviewWindowEnd) + 1)});
  }
  Append(selection, ")");
}

// Mode 4: the book's specific list; "-1" first, so an empty list selects nothing.
void AppendSpecificCondition(TSelection& selection, TUserBook& book) {
  std::string list = "[-1";
  for (int item : book.ChosenItems()) {
    list += ',';
    list += std::to_string(item);
  }
  Append(selection, " and recite.REFERENCE_ID in (select cast(value as integer) from json_each(?))", {Text(list + "]")});
}

// Book key 56: the n-th entry of the user's category list (own categories, then shared ones).
void AppendCategoryCondition(TSelection& selection, TUserBook& book) {
  const int position = book.Config().Key(BookKey::kCategoryFilter);
  if (position <= 0) return;
  const int category = book.User().WordInformation().CategoryAt(position);
  if (category == kNoCategory) return;
  const std::string pattern = "%," + std::to_string(category) + ",%";
  Append(selection, category < kOwnCategoryLimit ? " and UserWordInfo.CategoryContent like ?" : " and TotalWords.WORD_CLASS like ?",
         {Text(pattern)});
}

// Book keys 3 and 4: names from the first letter up to the last letter followed by "zz".
void AppendLetterRange(TSelection& selection, const TUserBook& book) {
  auto letter = [&](int key, char fallback) {
    const int code = book.Config().Key(key);
    return std::string(1, code > 0 && code < 128 ? static_cast<char>(code) : fallback);
  };
  Append(selection, " and (? <= recite.WORD_NAME and recite.WORD_NAME <= ?)",
         {Text(letter(BookKey::kFirstLetter, 'A')), Text(letter(BookKey::kLastLetter, 'Z') + "zz")});
}

void AppendModeCondition(TSelection& selection, TUserBook& book, int mode, double clock) {
  switch (mode) {
    case kPlanMode:
      if (!book.Config().Flag(BookKey::kFixedBook)) AppendPlanCondition(selection, book, clock);
      break;
    case kReviewMode: AppendReviewCondition(selection, book, clock); break;
    case kRememberedMode:
      Append(selection, " and (recite.ABILITY >= ?)", {Int(book.Config().Key(BookKey::kAbilityLimit))});
      break;
    case kSpecificMode:
      // Sentence books have no specific list: they draw every item, as in mode 3.
      if (!book.IsSentenceBook()) AppendSpecificCondition(selection, book);
      break;
    default: break;  // all items
  }
}

TAnswerInputs InputsFor(const TUserBook& book, const TWord& item, int state, double now) {
  const TUserBookConfig& config = book.Config();
  return {ClockTime(book, now), state, config.GradeValue(state), std::max(item.presentations, 1),
          config.Flag(BookKey::kUseItemSpeed) ? item.speed : config.Key(BookKey::kFixedPeriodHours)};
}

TRecordValues RecordOf(const TWord& item) {
  return {item.round, item.ability1, item.state1, item.ability2, item.state2, item.ability3, item.state3, item.speed,
          item.updateDate};
}

// The book compiles its programs when it opens; a program not compiled yet gets its text from
// the book's algorithm when it has none.
void EnsureCompiled(TAbilityProgram& program, const TUserBook& book, int algorithm_key) {
  if (program.Compiled()) return;
  if (program.UserText().empty()) program.SetText(book.AlgorithmText(book.Config().Key(algorithm_key)));
  program.Compile();
}

SqlParams RecordKey(const TUserBook& book, const TWord& item) {
  return {Int(book.User().Number()), Int(book.Number()), Int(item.number)};
}

// Runs one record update in the caller's transaction; a record that is gone is a failure too.
bool UpdateRecord(TAdoChannel& channel, const std::string& assignments, SqlParams params, const TUserBook& book,
                  const TWord& item, std::string& error) {
  const SqlParams key = RecordKey(book, item);
  params.insert(params.end(), key.begin(), key.end());
  if (!channel.RunSql("update Zidezo set " + assignments + " where USER_ID = ? and BOOK_ID = ? and REFERENCE_ID = ?",
                      params)) {
    error = "保存背记记录出错：" + channel.LastError();
    return false;
  }
  if (channel.Changes() == 0) {
    error = "书本中已没有这个条目，背记记录没有保存。";
    return false;
  }
  return true;
}

bool RecordDatesOnly(TUserBook& book, TWord& item, double now, std::string& error) {
  const double clock = ClockTime(book, now);
  const bool stored = book.Channel().InTransaction([&] {
    return UpdateRecord(book.Channel(), "UPDATE_DATE = ?, Real_Date = ?", {Real(clock), Real(now)}, book, item, error);
  });
  if (!stored) return false;
  item.updateDate = clock;
  item.realDate = now;
  return true;
}

bool RecordReset(TUserBook& book, TWord& item, std::string& error) {
  const bool stored = book.Channel().InTransaction([&] {
    return UpdateRecord(book.Channel(),
                        "UPDATE_DATE = ?, Real_Date = ?, WORD_ROUND = 0, Speed = ?, ABILITY = 0, State = 0, ABILITY2 = 0, "
                        "State2 = 0, ABILITY3 = 0, State3 = 0",
                        {Real(kNeverDate), Real(kNeverDate), Int(kInitialSpeed)}, book, item, error);
  });
  if (!stored) return false;
  item.updateDate = item.realDate = kNeverDate;
  item.round = 0;
  item.speed = kInitialSpeed;
  item.ability = item.ability1 = item.ability2 = item.ability3 = 0;
  item.state1 = item.state2 = item.state3 = 0;
  item.abilityPerRound = 0;
  return true;
}

// The record as stored now, read inside the caller's transaction: another session on the same
// book may have recorded an answer since this item was loaded, and its answer must count.
bool ReadStoredRecord(TAdoChannel& channel, const TUserBook& book, const TWord& item, TRecordValues& record,
                      std::string& error) {
  auto row = channel.Query(
      "select WORD_ROUND, ABILITY, State, ABILITY2, State2, ABILITY3, State3, Speed, UPDATE_DATE from Zidezo "
      "where USER_ID = ? and BOOK_ID = ? and REFERENCE_ID = ?",
      RecordKey(book, item));
  if (!row) {
    error = "保存背记记录出错：" + channel.LastError();
    return false;
  }
  if (row->Eof()) {
    error = "书本中已没有这个条目，背记记录没有保存。";
    return false;
  }
  // The row maps to a record as a loaded item's does.
  TWord stored(channel);
  stored.LoadRecord(*row, TWordLoad{});
  record = RecordOf(stored);
  return true;
}

bool RecordRecomputed(TUserBook& book, TWord& item, double now, std::string& error) {
  TAnswerInputs inputs;
  TRecordValues result;
  TAdoChannel& channel = book.Channel();
  bool stored = false;
  try {
    EnsureCompiled(book.AbilityProgram(), book, BookKey::kAbilityAlgorithm);
    EnsureCompiled(book.SpeedProgram(), book, BookKey::kSpeedAlgorithm);
    // The transaction holds the database's write lock from its start, so the row read here is
    // the row updated: two sessions answering the same item each count.
    stored = channel.InTransaction([&] {
      TRecordValues record;
      if (!ReadStoredRecord(channel, book, item, record, error)) return false;
      inputs = InputsFor(book, item, item.grade, now);
      if (book.Config().Flag(BookKey::kUseItemSpeed)) inputs.scoreSpeed = record.speed;
      result = ComputeAnswer(book.AbilityProgram(), book.SpeedProgram(), record, inputs);
      if (!UpdateRecord(channel,
                        "UPDATE_DATE = ?, Real_Date = ?, WORD_ROUND = ?, Speed = ?, ABILITY = ?, State = ?, ABILITY2 = ?, "
                        "State2 = ?, ABILITY3 = ?, State3 = ?",
                        {Real(result.updateDate), Real(now), Int(result.round), Int(result.speed), Int(result.ability1),
                         Int(result.state1), Int(result.ability2), Int(result.state2), Int(result.ability3),
                         Int(result.state3)},
                        book, item, error)) {
        return false;
      }
      const THistoryEntry entry{result.round, result.updateDate, now, result.ability1, result.state1,
                                inputs.stateValue, result.speed};
      std::string reason;
      if (!RecordHistoryEntry(channel, item.isSentence ? THistoryOwner::Sentence : THistoryOwner::Word,
                              book.User().Number(), item.number, entry, reason)) {
        error = std::string(kHistoryFailedMessage) + "\n" + reason;
        return false;
      }
      return true;
    });
  } catch (const ScriptError& failure) {
    error = failure.what();
    return false;
  }
  if (!stored) return false;
  item.round = result.round;
  item.ability = item.ability1 = result.ability1;
  item.ability2 = result.ability2;
  item.ability3 = result.ability3;
  item.state1 = result.state1;
  item.state2 = result.state2;
  item.state3 = result.state3;
  item.speed = result.speed;
  item.updateDate = result.updateDate;
  item.realDate = now;
  item.presentations = 0;
  item.abilityPerRound = static_cast<double>(item.ability) / item.round;
  return true;
}

}  // namespace

std::string BookModeName(int mode) {
  static const std::array<const char*, kBookModeCount> names = {"计划", "复习", "牢记", "全部", "特定"};
  return mode >= 0 && mode < kBookModeCount ? names[static_cast<std::size_t>(mode)] : "";
}

TSelection BuildSelection(TUserBook& book, int mode) {
  const double clock = ClockTime(book, Now());
  TSelection selection{book.IsSentenceBook() ? kSentenceItemSelect : kWordRecordSelect,
                       {Int(book.User().Number()), Int(book.Number())}};
  AppendModeCondition(selection, book, mode, clock);
  if (!book.IsSentenceBook() && mode != kSpecificMode) {
    AppendCategoryCondition(selection, book);
    AppendLetterRange(selection, book);
  }
  selection.sql += OrderClause(book.Config().Key(BookKey::kItemOrder));
  return selection;
}

TResultSet* SelectDueItems(TUserBook& book, const std::string& result_name, std::string* error) {
  const TSelection selection = BuildSelection(book, book.BookMode());
  TResultSet* rows = book.Channel().OpenNamedQuery(result_name, selection.sql, selection.params);
  if (rows == nullptr) {
    // A failed selection leaves no stale rows under the name: the mode shows no items.
    book.Channel().CloseNamedQuery(result_name);
    if (error != nullptr) *error = "无法选出书本的条目：" + book.Channel().LastError();
  }
  return rows;
}

std::optional<int> CountSelection(TUserBook& book, int mode, std::string* error) {
  const TSelection selection = BuildSelection(book, mode);
  auto count = book.Channel().QueryInteger("select count(*) from (" + selection.sql + ") as selection", selection.params);
  if (!count && error != nullptr) *error = "无法选出书本的条目：" + book.Channel().LastError();
  if (!count) return std::nullopt;
  return static_cast<int>(*count);
}

bool RecordAnswer(TUserBook& book, TWord& item, std::string& error) {
  if (!item.BelongsToBook()) return true;
  const int mode = book.BookMode();
  const int review = book.Config().Key(BookKey::kReviewAnswer);
  const bool new_item = item.round <= 0;
  const double now = Now();
  bool stored = true;
  if (mode == kAllMode || (mode == kReviewMode && review == 0)) {
    stored = true;  // these modes only show the items
  } else if (mode == kReviewMode && review == 1) {
    stored = RecordDatesOnly(book, item, now, error);
  } else if (mode == kRememberedMode) {
    stored = RecordReset(book, item, error);
  } else {
    stored = RecordRecomputed(book, item, now, error);
  }
  if (stored) {
    book.CountAnswer(new_item);
    return true;
  }
  ++failed_answers;
  // A failed COMMIT (which leaves error empty) or a statement the full disk refused is named: the
  // learner must know that this answer was not kept. The engine's own words for a full disk mark
  // the channel's failure; a script error never carries them.
  const std::string& cause = book.Channel().LastError();
  if ((error.empty() || NamesFullDisk(error)) && NamesFullDisk(cause)) {
    error = kDiskFullAnswerMessage;
  } else if (error.empty()) {
    error = std::string(kAnswerNotStoredMessage) + cause;
  }
  return false;
}

int FailedAnswers() { return failed_answers; }

TReviewSchedule::TReviewSchedule() = default;
TReviewSchedule::~TReviewSchedule() = default;

TAbilityProgram& TReviewSchedule::ProgramFor(TUserBook& book, bool read_text) {
  auto& slot = programs_[&book];
  if (!read_text && slot && slot->program.Compiled()) return slot->program;
  const std::string text = book.AlgorithmText(book.Config().Key(BookKey::kAbilityAlgorithm));
  if (!slot || slot->text != text) {
    slot = std::make_unique<TPreviewProgram>();
    slot->text = text;
  }
  if (!slot->program.Compiled()) {
    slot->program.SetText(text);
    slot->program.Compile();
  }
  return slot->program;
}

std::optional<int> TReviewSchedule::PreviewScore(TUserBook& book, const TWord& item, int state, std::string* error) {
  try {
    TAbilityProgram& program = ProgramFor(book);
    return ComputeScore(program, RecordOf(item), InputsFor(book, item, state, Now()));
  } catch (const ScriptError& failure) {
    if (error != nullptr) *error = failure.what();
    return std::nullopt;
  }
}

std::optional<int> TReviewSchedule::KeptPreviewScore(TUserBook& book, const TWord& item, int state,
                                                    std::string* error) {
  try {
    TAbilityProgram& program = ProgramFor(book, false);
    return ComputeScore(program, RecordOf(item), InputsFor(book, item, state, Now()));
  } catch (const ScriptError& failure) {
    if (error != nullptr) *error = failure.what();
    return std::nullopt;
  }
}

void TReviewSchedule::Forget(const TUserBook& book) { programs_.erase(&book); }

}  // namespace zidezo
