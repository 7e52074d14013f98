#include "reciting/ReviewSchedule.h"

#include <algorithm>
#include <array>
#include <climits>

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

// Book key 5: the column items are sorted by and its direction.
struct TOrderKey {
  const char* column;
  bool descending;
};

TOrderKey OrderKey(int order) {
  static const std::array<TOrderKey, 7> keys = {{{"recite.Word_Index", false},
                                                 {"recite.Word_Index", true},
                                                 {"recite.WORD_NAME", false},
                                                 {"recite.WORD_NAME", true},
                                                 {"recite.Word_Frequency", false},
                                                 {"recite.Word_Frequency", true},
                                                 {"recite.RANDOM_NUM", false}}};
  return order >= 0 && order < static_cast<int>(keys.size()) ? keys[static_cast<std::size_t>(order)] : keys[0];
}

// REFERENCE_ID comes last so that equal keys keep one order.
std::string OrderClause(int order) {
  const TOrderKey key = OrderKey(order);
  return std::string(" order by ") + key.column + (key.descending ? " DESC" : " ASC") + ", recite.REFERENCE_ID ASC";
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

namespace {

// The rows a mode selects: "from ... where ..." with its values, without columns or order. Word
// books read the library and the word information only for a category filter: the left joins
// neither add nor drop records.
TSelection SelectionRows(TUserBook& book, int mode, double clock, bool joined) {
  TSelection selection{book.IsSentenceBook() ? kSentenceItemFrom
                       : joined              ? kWordItemFrom
                                             : "from Zidezo recite where recite.User_ID = ? and recite.BOOK_ID = ?",
                       {Int(book.User().Number()), Int(book.Number())}};
  AppendModeCondition(selection, book, mode, clock);
  if (!book.IsSentenceBook() && mode != kSpecificMode) {
    AppendCategoryCondition(selection, book);
    AppendLetterRange(selection, book);
  }
  return selection;
}

bool FiltersByCategory(TUserBook& book, int mode) {
  if (book.IsSentenceBook() || mode == kSpecificMode) return false;
  TSelection probe;
  AppendCategoryCondition(probe, book);
  return !probe.sql.empty();
}

}  // namespace

TSelection BuildSelection(TUserBook& book, int mode) {
  TSelection selection = SelectionRows(book, mode, ClockTime(book, Now()), true);
  const std::string select = book.IsSentenceBook() ? kSentenceItemSelect : kWordRecordSelect;
  const std::string from = book.IsSentenceBook() ? kSentenceItemFrom : kWordItemFrom;
  selection.sql = select.substr(0, select.size() - from.size()) + selection.sql;
  selection.sql += OrderClause(book.Config().Key(BookKey::kItemOrder));
  return selection;
}

TDueSelection::TDueSelection(TUserBook& book, int mode, int first_stretch)
    : channel_(book.Channel()),
      rows_(SelectionRows(book, mode, ClockTime(book, Now()), FiltersByCategory(book, mode))),
      order_(book.Config().Key(BookKey::kItemOrder)),
      first_stretch_(first_stretch) {}

TDueSelection::~TDueSelection() = default;

bool TDueSelection::ReadMore(int wanted) {
  const TOrderKey key = OrderKey(order_);
  const std::string column = key.column;
  // Items with no key come first in a rising order and last in a falling one.
  const bool nulls_first = !key.descending;
  while (!complete_ && wanted > 0) {
    const bool in_null_part = second_part_ != nulls_first;
    TSelection listing{"select recite.REFERENCE_ID, " + column + " as SortKey " + rows_.sql, rows_.params};
    if (in_null_part) {
      Append(listing, " and " + column + " is null");
      if (!numbers_.empty() && last_in_part_) Append(listing, " and recite.REFERENCE_ID > ?", {Int(numbers_.back())});
    } else {
      Append(listing, " and " + column + " is not null");
      if (!numbers_.empty() && last_in_part_) {
        // Rows after the last one read, in the book's order: the key column bounds the range so
        // that the index serves it.
        const char* beyond = key.descending ? " <= ?" : " >= ?";
        const char* strictly = key.descending ? " < ?" : " > ?";
        Append(listing, " and " + column + beyond + " and (" + column + strictly + " or recite.REFERENCE_ID > ?)",
               {last_key_, last_key_, Int(numbers_.back())});
      }
    }
    // Items without a key are in number order. Said as an expression, so that the planner finds
    // them through the index of the key instead of walking the whole book in number order.
    listing.sql += (in_null_part ? std::string(" order by +recite.REFERENCE_ID ASC") : OrderClause(order_)) + " limit ?";
    listing.params.push_back(Int(wanted));
    auto rows = channel_.Query(listing.sql, listing.params);
    if (!rows) {
      error_ = "无法选出书本的条目：" + channel_.LastError();
      return false;
    }
    int read = 0;
    for (rows->First(); !rows->Eof(); rows->Next(), ++read) {
      numbers_.push_back(rows->AsInt("REFERENCE_ID"));
      // The key is bound back as the value it is, so that it compares as the order compared it.
      last_key_ = rows->ValueAt(1);
    }
    last_in_part_ = last_in_part_ || read > 0;
    wanted -= read;
    if (wanted > 0) {
      // This part is read to its end: on to the other one, or the selection is complete.
      if (second_part_) {
        complete_ = true;
      } else {
        second_part_ = true;
        last_in_part_ = false;
      }
    }
  }
  if (complete_ && !count_) count_ = static_cast<int>(numbers_.size());
  return true;
}

std::vector<int> TDueSelection::Numbers(int first, int count) {
  if (first < 0 || count <= 0) return {};
  const long long end = static_cast<long long>(first) + count;
  const long long missing = end - static_cast<long long>(numbers_.size());
  // Read ahead a little, so that the page after this one is known without another statement.
  if (missing > 0 && !complete_) {
    const long long wanted = std::max<long long>(missing + count, numbers_.empty() ? first_stretch_ : 0);
    ReadMore(static_cast<int>(std::min<long long>(wanted, INT_MAX)));
  }
  if (first >= static_cast<int>(numbers_.size())) return {};
  const auto from = numbers_.begin() + first;
  const auto to = numbers_.begin() + static_cast<long>(std::min<long long>(end, static_cast<long long>(numbers_.size())));
  return {from, to};
}

std::optional<int> TDueSelection::Count() {
  if (count_) return count_;
  auto counted = channel_.QueryInteger("select count(*) " + rows_.sql, rows_.params);
  if (!counted) {
    error_ = "无法选出书本的条目：" + channel_.LastError();
    return std::nullopt;
  }
  count_ = static_cast<int>(*counted);
  return count_;
}

int TDueSelection::KnownCount() const { return count_ ? *count_ : static_cast<int>(numbers_.size()); }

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

TItemProgress ProgressOf(const TWord& item) {
  return {item.round,    item.ability, item.ability1,   item.state1,     item.ability2,        item.state2,
          item.ability3, item.state3,  item.speed,      item.updateDate, item.realDate,        item.abilityPerRound,
          item.presentations};
}

void RestoreProgress(TWord& item, const TItemProgress& progress) {
  item.round = progress.round;
  item.ability = progress.ability;
  item.ability1 = progress.ability1;
  item.state1 = progress.state1;
  item.ability2 = progress.ability2;
  item.state2 = progress.state2;
  item.ability3 = progress.ability3;
  item.state3 = progress.state3;
  item.speed = progress.speed;
  item.updateDate = progress.updateDate;
  item.realDate = progress.realDate;
  item.abilityPerRound = progress.abilityPerRound;
  item.presentations = progress.presentations;
}

namespace {

// The columns of a reciting record that an answer writes.
constexpr const char* kAnswerColumns[] = {"UPDATE_DATE", "Real_Date", "WORD_ROUND", "Speed", "ABILITY",
                                          "State",       "ABILITY2",  "State2",     "ABILITY3", "State3"};

std::optional<SqlParams> ReadAnswerColumns(TAdoChannel& channel, const TUserBook& book, int item) {
  std::string columns;
  for (const char* column : kAnswerColumns) columns += (columns.empty() ? "" : ", ") + std::string(column);
  return channel.QueryRow("select " + columns + " from Zidezo where USER_ID = ? and BOOK_ID = ? and REFERENCE_ID = ?",
                          {Int(book.User().Number()), Int(book.Number()), Int(item)});
}

THistoryOwner HistoryOwnerOf(bool sentence) { return sentence ? THistoryOwner::Sentence : THistoryOwner::Word; }

// The record and history of the item as stored now, into the record's before or after side.
bool ReadStoredAnswer(TAdoChannel& channel, const TUserBook& book, TRecordedAnswer& answer, bool after,
                      std::string& error) {
  auto record = ReadAnswerColumns(channel, book, answer.item);
  if (!record) {
    error = "保存背记记录出错：" + channel.LastError();
    return false;
  }
  auto history = ReadHistoryRow(channel, HistoryOwnerOf(answer.sentence), book.User().Number(), answer.item, error);
  if (!history) return false;
  (after ? answer.recordAfter : answer.recordBefore) = std::move(*record);
  (after ? answer.historyAfter : answer.historyBefore) = std::move(*history);
  return true;
}

bool RestoreRecord(TAdoChannel& channel, const TUserBook& book, const TRecordedAnswer& answer, std::string& error) {
  constexpr std::size_t kColumns = std::size(kAnswerColumns);
  if (answer.recordBefore.size() != kColumns || answer.recordAfter.size() != kColumns) {
    error = "书本中已没有这个条目，答案不能撤销。";
    return false;
  }
  std::string assignments, unchanged;
  SqlParams params = answer.recordBefore;
  for (const char* column : kAnswerColumns) {
    assignments += (assignments.empty() ? "" : ", ") + std::string(column) + " = ?";
    unchanged += std::string(" and ") + column + " is ?";
  }
  params.insert(params.end(), {Int(book.User().Number()), Int(book.Number()), Int(answer.item)});
  params.insert(params.end(), answer.recordAfter.begin(), answer.recordAfter.end());
  if (!channel.RunSql("update Zidezo set " + assignments + " where USER_ID = ? and BOOK_ID = ? and REFERENCE_ID = ?" +
                          unchanged,
                      params)) {
    error = channel.LastError();
    return false;
  }
  if (channel.Changes() == 0) {
    // Another session answered the item since, or it left the book: its record is not ours to reset.
    error = "这个条目的背记记录在这之后又有了变化。";
    return false;
  }
  return true;
}

}  // namespace

bool RecordAnswer(TUserBook& book, TWord& item, std::string& error, TRecordedAnswer* recorded) {
  if (!item.BelongsToBook()) return true;
  const int mode = book.BookMode();
  const int review = book.Config().Key(BookKey::kReviewAnswer);
  const bool new_item = item.round <= 0;
  const double now = Now();
  const TItemProgress before = ProgressOf(item);
  TRecordedAnswer answer;
  answer.item = item.number;
  answer.sentence = item.isSentence;
  answer.newItem = new_item;
  answer.before = before;
  bool stored = true;
  if (mode == kAllMode || (mode == kReviewMode && review == 0)) {
    stored = true;  // these modes only show the items
  } else {
    answer.stored = true;
    TAdoChannel& channel = book.Channel();
    stored = channel.InTransaction([&] {
      if (recorded != nullptr && !ReadStoredAnswer(channel, book, answer, false, error)) return false;
      bool written = false;
      if (mode == kReviewMode && review == 1) {
        written = RecordDatesOnly(book, item, now, error);
      } else if (mode == kRememberedMode) {
        written = RecordReset(book, item, error);
      } else {
        written = RecordRecomputed(book, item, now, error);
      }
      return written && (recorded == nullptr || ReadStoredAnswer(channel, book, answer, true, error));
    });
  }
  if (stored) {
    book.CountAnswer(new_item);
    if (recorded != nullptr) *recorded = std::move(answer);
    return true;
  }
  // The item in memory keeps what the database keeps.
  RestoreProgress(item, before);
  CountFailedAnswers(1);
  error = DescribeAnswerFailure(book.Channel(), error);
  return false;
}

std::string DescribeAnswerFailure(const TAdoChannel& channel, const std::string& error) {
  // A failed COMMIT (which leaves error empty) or a statement the full disk refused is named: the
  // learner must know that this answer was not kept. The engine's own words for a full disk mark
  // the channel's failure; a script error never carries them.
  const std::string& cause = channel.LastError();
  if ((error.empty() || NamesFullDisk(error)) && NamesFullDisk(cause)) return kDiskFullAnswerMessage;
  if (error.empty()) return std::string(kAnswerNotStoredMessage) + cause;
  return error;
}

void CountFailedAnswers(int count) { failed_answers += count; }

bool TakeBackAnswers(TUserBook& book, const std::vector<const TRecordedAnswer*>& answers, std::string& error) {
  TAdoChannel& channel = book.Channel();
  const bool restored = channel.InTransaction([&] {
    for (const TRecordedAnswer* answer : answers) {
      if (!answer->stored) continue;
      if (!RestoreRecord(channel, book, *answer, error)) return false;
      if (answer->historyBefore != answer->historyAfter &&
          !RestoreHistoryRow(channel, HistoryOwnerOf(answer->sentence), book.User().Number(), answer->item,
                             answer->historyBefore, answer->historyAfter, error)) {
        return false;
      }
    }
    return true;
  });
  if (!restored) {
    if (error.empty()) error = channel.LastError();
    return false;
  }
  for (const TRecordedAnswer* answer : answers) book.UncountAnswer(answer->newItem);
  return true;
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
