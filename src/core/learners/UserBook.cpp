/*
 * Represents one user's book: its USERBOOKS row, its configuration and its reciting records in the
 * Zidezo table. Free functions build the statements that copy records between books or fill a book
 * from a library book, and the methods add, rename and store the book. OpenForReciting must run
 * before reciting: it updates the day keys, compiles the ability and speed algorithms once and
 * counts today's work through CountToday. Statistics and Initialise read and reset the records,
 * and LoadItem and PrintQuery read items through the shared word and sentence selects.
 */
#include "learners/UserBook.h"

#include <filesystem>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "base/Clock.h"
#include "base/Text.h"
#include "base/WordFiles.h"
#include "data/AdoChannel.h"
#include "learners/AnswerHistory.h"
#include "learners/User.h"
#include "learners/Word.h"
#include "learners/WordInfo.h"
#include "script/ScriptError.h"

namespace zidezo {
// One generator for the process, seeded once from std::random_device; each call draws uniformly
// from 0 to kRandomKeys - 1.
int RandomRecordKey() {
  static std::mt19937 generator{std::random_device{}()};
  return std::uniform_int_distribution<int>(0, kRandomKeys - 1)(generator);
}

namespace {

// The columns of a new reciting record, in the order of the fill statements below.
constexpr const char* kRecordColumns =
    "User_ID, REFERENCE_ID, WORD_ROUND, RANDOM_NUM, UPDATE_DATE, Real_Date, BOOK_ID, BOOK_INDEX, WORD_NAME, "
    "ABILITY, State, ABILITY2, State2, ABILITY3, State3, Speed, Word_Index, Word_Frequency";

}  // namespace

// Copies every record of one book into another, keeping rounds, abilities, states and dates, with
// BOOK_INDEX set to book_index and each Word_Index shifted by index_offset (an offset of 100 turns
// index 5 into 105). The parameters follow the placeholders: target user, target book, book index,
// offset, source user, source book.
SqlStatement CopyRecordsStatement(int from_user, int from_book, int to_user, int to_book, int book_index,
                                  int index_offset) {
  return {std::string("insert into Zidezo (") + kRecordColumns +
              ") select ?, REFERENCE_ID, WORD_ROUND, RANDOM_NUM, UPDATE_DATE, Real_Date, ?, ?, WORD_NAME, ABILITY, "
              "State, ABILITY2, State2, ABILITY3, State3, Speed, Word_Index + ?, Word_Frequency from Zidezo "
              "where User_ID = ? and BOOK_ID = ?",
          {Int(to_user), Int(to_book), Int(book_index), Int(index_offset), Int(from_user), Int(from_book)}};
}

// config_ uses the same channel as the book.
TUserBook::TUserBook(TUser& user, TAdoChannel& channel) : user_(user), channel_(channel), config_(channel) {}

TUserBook::~TUserBook() = default;

// learned_today_ fills the first %d and new_today_ the one in brackets; both hold what the last
// CountToday found.
std::string TUserBook::TodayCountsText() const {
  return FormatMessage("%d(%d)W", {std::to_string(learned_today_), std::to_string(new_today_)});
}

// Sets only the row's columns; the configuration and the compiled algorithms are not loaded here.
void TUserBook::LoadFromRow(const TResultSet& row) {
  deletable_ = row.AsInt("Deletable");
  number_ = row.AsInt("BOOK_ID");
  name_ = row.AsText("BOOK_NAME");
  sequence_ = row.AsInt("SEQUENCE");
  active_sequence_ = row.AsInt("Active_Sequence");
  kind_ = row.AsInt("Category");
  relation_book_ = row.AsInt("RelationBook_ID");
}

// Delete then insert in one list, so the same call stores a new book and rewrites an existing one.
bool TUserBook::Save() {
  return channel_.ExecSqlList(
      {{"delete from USERBOOKS where USER_ID = ? and BOOK_ID = ?", {Int(user_.Number()), Int(number_)}},
       {"insert into USERBOOKS (USER_ID, BOOK_ID, SEQUENCE, Category, RelationBook_ID, Deletable, BOOK_NAME, "
        "Active_Sequence) values (?, ?, ?, ?, ?, ?, ?, ?)",
        {Int(user_.Number()), Int(number_), Int(sequence_), Int(kind_), Int(relation_book_), Int(deletable_),
         Text(name_), Int(active_sequence_)}}});
}

// The name in memory changes only after the database accepted it.
bool TUserBook::Rename(const std::string& name) {
  if (!channel_.ExecSql("update USERBOOKS set BOOK_NAME = ? where USER_ID = ? and BOOK_ID = ?",
                        {Text(name), Int(user_.Number()), Int(number_)})) {
    return false;
  }
  name_ = name;
  return true;
}

// Fills a book with fresh records from a library book in index order, up to limit items, each with
// round 0, zero abilities and states, speed 12, a random key from the database's random() and
// kNeverDate as both dates. BOOK_INDEX takes the library book's ID; word books take their names
// and frequencies from TotalWords, while sentence books get an empty name and frequency 1.
SqlStatement LibraryRecordsStatement(int kind, int to_user, int to_book, int library_book, int limit) {
  const std::string insert = std::string("insert into Zidezo (") + kRecordColumns + ") ";
  const SqlParams params{Int(to_user), Real(kNeverDate), Real(kNeverDate), Int(to_book), Int(library_book), Int(limit)};
  if (kind == kSentenceBook) {
    return {insert +
                "select ?, Sentence_ID, 0, abs(random()) % 100000, ?, ?, ?, BOOK_ID, '', 0, 0, 0, 0, 0, "
                "0, 12, Sentence_Index, 1 from Sentences where BOOK_ID = ? order by Sentence_Index limit ?",
            params};
  }
  return {insert +
              "select ?, Word_Id, 0, abs(random()) % 100000, ?, ?, ?, BOOK_ID, WORD_NAME, 0, 0, 0, 0, "
              "0, 0, 12, Word_Index, Word_Frequency from Words, TotalWords "
              "where REFERENCE_ID = Word_Id and BOOK_ID = ? order by Word_Index limit ?",
          params};
}

bool TUserBook::AddBookContents(int kind, int book_number, int library_book) {
  const SqlStatement fill = LibraryRecordsStatement(kind, user_.Number(), book_number, library_book);
  return channel_.ExecSql(fill.sql, fill.params);
}

bool TUserBook::OpenForReciting(std::string& error) {
  const int today = DayOf(Now());
  const int user = user_.Number();
  // Only keys that change are stored, all in one transaction: opening a book on the day it was
  // opened before writes nothing.
  std::vector<std::pair<int, int>> changed;
  // Today's study seconds restart whenever the book is opened on another day than its last
  // activation, even when it was activated before in this session.
  if (config_.Key(BookKey::kLastActivationDay) != today) {
    config_.Set(BookKey::kStudySecondsToday, 0);
    changed.emplace_back(BookKey::kStudySecondsToday, 0);
  }
  if (!activated_) {
    // Days between activations beyond the first are taken off the day offset: last activation on
    // day 100 and today 103 gives gap 2 and an offset 2 lower; day 101 gives gap 0 and no change.
    int gap = today - config_.Key(BookKey::kLastActivationDay);
    if (gap > 0) gap -= 1;
    const int offset = config_.Key(BookKey::kDayOffset) - gap;
    if (offset != config_.Key(BookKey::kDayOffset)) changed.emplace_back(BookKey::kDayOffset, offset);
    if (today != config_.Key(BookKey::kLastActivationDay)) changed.emplace_back(BookKey::kLastActivationDay, today);
    config_.Set(BookKey::kDayOffset, offset);
    config_.Set(BookKey::kLastActivationDay, today);
  }
  if (!changed.empty()) {
    // Only changed keys are written, all in one transaction; the values in memory are already set.
    channel_.InTransaction([&] {
      for (const auto& [key, value] : changed) {
        if (!config_.SetKey(user, number_, value, key)) return false;
      }
      return true;
    });
  }
  if (!activated_) {
    // When a script does not compile, error takes its message and activated_ stays false, so the
    // next call compiles again; the day keys then already show today, so the offset does not shift
    // twice.
    try {
      ability_program_.SetText(AlgorithmText(config_.Key(BookKey::kAbilityAlgorithm)));
      ability_program_.Compile();
      speed_program_.SetText(AlgorithmText(config_.Key(BookKey::kSpeedAlgorithm)));
      speed_program_.Compile();
    } catch (const ScriptError& failure) {
      error = failure.what();
      return false;
    }
    activated_ = true;
  }
  CountToday();
  return true;
}

// Counts records whose Real_Date lies in [today, today + 1): learned_today_ those with any round,
// new_today_ those in their first round; 0 when a query gives no value.
void TUserBook::CountToday() {
  const double today = DayOf(Now());
  const SqlParams params{Int(user_.Number()), Int(number_), Real(today), Real(today + 1)};
  learned_today_ = static_cast<int>(
      channel_
          .QueryInteger("select count(*) from Zidezo where User_ID = ? and BOOK_ID = ? and ? <= Real_Date and "
                        "Real_Date < ? and WORD_ROUND > 0",
                        params)
          .value_or(0));
  new_today_ = static_cast<int>(
      channel_
          .QueryInteger("select count(*) from Zidezo where WORD_ROUND = 1 and User_ID = ? and BOOK_ID = ? and "
                        "? <= Real_Date and Real_Date < ?",
                        params)
          .value_or(0));
}

// True when a record of the item exists in this book for this user.
bool TUserBook::ContainsItem(int item) const {
  return channel_
      .QueryInteger("select REFERENCE_ID from Zidezo where USER_ID = ? and BOOK_ID = ? and REFERENCE_ID = ?",
                    {Int(user_.Number()), Int(number_), Int(item)})
      .has_value();
}

namespace {

// The first characters of a text (whole UTF-8 characters), marked as cut when there is more.
std::string Beginning(const std::string& text) {
  constexpr int kShownCharacters = 24;
  std::size_t offset = 0;
  // Each step moves offset past one whole UTF-8 character; a 30-character text gives its first 24
  // characters and "…", a shorter one comes back unchanged.
  for (int i = 0; i < kShownCharacters && offset < text.size(); ++i) NextCodePoint(text, offset);
  return offset < text.size() ? text.substr(0, offset) + "…" : text;
}

}  // namespace

TBookStatistics TUserBook::Statistics() const {
  TBookStatistics statistics;
  statistics.limit = config_.Key(BookKey::kAbilityLimit);
  statistics.start_day = config_.Key(BookKey::kReciteStartDay);
  // One pass over the book's records; the word with the most rounds is the first of them in the
  // book's natural order. A sentence has no name: its text stands for it.
  const std::string name = IsSentenceBook()
                               ? "(select Sentence_Content from TotalSentences where Sentence_ID = REFERENCE_ID)"
                               : "WORD_NAME";
  // One statement computes the totals in a subquery and picks the word with the most rounds in a
  // correlated select, so the figures and the word come from one read; statistics.limit sets the
  // bar for Remembered.
  auto row = channel_.Query(
      "select figures.*, (select " + name + " from Zidezo where User_ID = ? and BOOK_ID = ? and WORD_ROUND > 0 and "
      "WORD_ROUND = figures.MostRounds order by Word_Index, REFERENCE_ID limit 1) as MostRoundsWord from ("
      "select count(*) as Total, coalesce(sum(case when ? <= ABILITY then 1 else 0 end), 0) as Remembered, "
      "coalesce(sum(case when ABILITY <= 0 then 1 else 0 end), 0) as Untouched, "
      "coalesce(sum(ABILITY), 0) as Scores, coalesce(sum(WORD_ROUND), 0) as Rounds, "
      "coalesce(max(WORD_ROUND), 0) as MostRounds from Zidezo where User_ID = ? and BOOK_ID = ?) figures",
      {Int(user_.Number()), Int(number_), Int(statistics.limit), Int(user_.Number()), Int(number_)});
  double abilities = 0, rounds = 0;
  if (row && !row->Eof()) {
    statistics.total = row->AsInt("Total");
    statistics.remembered = row->AsInt("Remembered");
    statistics.untouched = row->AsInt("Untouched");
    abilities = row->AsFloat("Scores");
    rounds = row->AsFloat("Rounds");
    statistics.most_rounds = row->AsInt("MostRounds");
    // A book nobody recited has no word with the most rounds.
    if (!row->IsNull("MostRoundsWord")) statistics.most_rounds_word = Beginning(Trim(row->AsText("MostRoundsWord")));
  }
  // Learned means any ability above 0; records with ability 0 or less are untouched.
  statistics.learned = statistics.total - statistics.untouched;
  // A divisor of 0, an empty book or one with nothing learned, gives 0 instead of dividing.
  auto ratio = [](double value, int divisor) { return divisor == 0 ? 0.0 : value / divisor; };
  statistics.mean_ability = ratio(abilities, statistics.total);
  statistics.mean_ability_learned = ratio(abilities, statistics.learned);
  statistics.mean_rounds = ratio(rounds, statistics.total);
  statistics.mean_rounds_learned = ratio(rounds, statistics.learned);
  statistics.study_seconds = config_.Key(BookKey::kStudySecondsTotal);
  // Whole hours and the remaining minutes: 3725 seconds gives 1 and 2.
  statistics.study_time_text = FormatMessage(
      "%d小时%d分钟", {std::to_string(statistics.study_seconds / 3600), std::to_string(statistics.study_seconds % 3600 / 60)});
  statistics.seconds_per_item = ratio(statistics.study_seconds, statistics.total);
  statistics.seconds_per_learned_item = ratio(statistics.study_seconds, statistics.learned);
  return statistics;
}

bool TUserBook::Initialise(const TInitialUserBook& options, const std::string& wav_folder,
                           const std::string& picture_folder) {
  const int user = user_.Number();
  const SqlParams book{Int(user), Int(number_)};
  // All resets run in one transaction; any failing statement returns false from the lambda, and
  // done reports the outcome.
  const bool done = channel_.InTransaction([&] {
    std::vector<SqlStatement> statements;
    if (options.reset_rounds) statements.push_back({"update Zidezo set WORD_ROUND = 0 where USER_ID = ? and BOOK_ID = ?", book});
    if (options.reset_grades) {
      statements.push_back({"update Zidezo set State = 0, State2 = 0, State3 = 0 where USER_ID = ? and BOOK_ID = ?", book});
    }
    if (options.reset_study_time) {
      for (int key : {BookKey::kStudySecondsTotal, BookKey::kStudySecondsToday}) {
        statements.push_back({"update UserBookConfig set NUMBEREX = 0 where User_ID = ? and USERBOOK_ID = ? and SEQUENCE = ?",
                              {Int(user), Int(number_), Int(key)}});
      }
    }
    if (options.reset_dates) {
      statements.push_back({"update Zidezo set UPDATE_DATE = ?, Real_Date = ? where USER_ID = ? and BOOK_ID = ?",
                            {Real(kNeverDate), Real(kNeverDate), Int(user), Int(number_)}});
    }
    if (options.set_speed) {
      statements.push_back({"update Zidezo set Speed = ? where USER_ID = ? and BOOK_ID = ?", {Int(options.speed), Int(user), Int(number_)}});
    }
    if (options.set_ability) {
      statements.push_back({"update Zidezo set ABILITY = ?, ABILITY2 = 0, ABILITY3 = 0 where USER_ID = ? and BOOK_ID = ?",
                            {Int(options.ability), Int(user), Int(number_)}});
    }
    if (options.clear_histories) {
      statements.push_back(
          ClearHistoriesStatement(IsSentenceBook() ? THistoryOwner::Sentence : THistoryOwner::Word, user, number_));
    }
    for (const SqlStatement& statement : statements) {
      if (!channel_.RunSql(statement.sql, statement.params)) return false;
    }
    // Only word books clean up their word information after their histories are cleared.
    if (options.clear_histories && !IsSentenceBook() && !TWordInformation(channel_, user).CleanUp()) return false;
    // The per-record pass below runs only when shuffling or one of the missing-file checks is
    // asked for.
    if (!options.shuffle && !options.no_recording && !options.no_picture) return true;
    auto records = channel_.Query("select REFERENCE_ID, WORD_NAME from Zidezo where User_ID = ? and BOOK_ID = ?", book);
    if (!records) return false;
    namespace fs = std::filesystem;
    for (records->First(); !records->Eof(); records->Next()) {
      const int item = records->AsInt("REFERENCE_ID");
      const std::string word = Trim(records->AsText("WORD_NAME"));
      const SqlParams where{Int(user), Int(number_), Int(item)};
      auto set = [&](const char* column, int value) {
        return channel_.RunSql(std::string("update Zidezo set ") + column +
                                   " = ? where User_ID = ? and BOOK_ID = ? and REFERENCE_ID = ?",
                               {Int(value), where[0], where[1], where[2]});
      };
      if (options.shuffle && !set("RANDOM_NUM", RandomRecordKey())) return false;
      // A word without a recording gets no_recording_ability; a word also without a picture then
      // gets no_picture_ability, which wins because it is written later.
      if (options.no_recording && !FindWordRecording(wav_folder, word) &&
          !set("ABILITY", options.no_recording_ability)) {
        return false;
      }
      const std::optional<fs::path> picture = WordFile(picture_folder, word, ".jpg");
      if (options.no_picture && !(picture && IsFile(*picture)) &&
          !set("ABILITY", options.no_picture_ability)) {
        return false;
      }
    }
    return true;
  });
  // The object too, or the next study second or a stored dialog would write the old total back.
  if (done && options.reset_study_time) {
    config_.Set(BookKey::kStudySecondsTotal, 0);
    config_.Set(BookKey::kStudySecondsToday, 0);
  }
  return done;
}

int TUserBook::DayOffset() const { return config_.DayOffset(); }

int TUserBook::DefaultGrade() const { return config_.DefaultGrade(); }

int TUserBook::GradeCount() const { return config_.GradeCount(); }

// Only the low seven bits count: a stored 0x85 reads as 5.
int TUserBook::BookMode() const { return config_.Key(BookKey::kBookMode) & 0x7F; }

// The same mask applies before storing, so memory and database hold the same value.
bool TUserBook::SetBookMode(int mode) {
  config_.Set(BookKey::kBookMode, mode & 0x7F);
  return config_.SetKey(user_.Number(), number_, mode & 0x7F, BookKey::kBookMode);
}

// Grade 0 stands for the book's default grade.
int TUserBook::GradeValue(int grade) const { return config_.GradeValue(grade == 0 ? DefaultGrade() : grade); }

std::string TUserBook::GradeCaption(int grade) const {
  // The loaded configuration holds the captions (every write goes through it); the reciting
  // modes show one on every turn.
  if (const int key = TUserBookConfig::CaptionKey(grade); config_.Has(key)) return config_.Text(key);
  return channel_
      .QueryText("select CHOICE from UserBookConfig where User_ID = ? and USERBOOK_ID = ? and SEQUENCE = ?",
                 {Int(user_.Number()), Int(number_), Int(TUserBookConfig::CaptionKey(grade))})
      .value_or("");
}

bool TUserBook::SetGradeCaption(int grade, const std::string& caption) {
  const int key = TUserBookConfig::CaptionKey(grade);
  if (!channel_.ExecSql("update UserBookConfig set CHOICE = ? where User_ID = ? and USERBOOK_ID = ? and SEQUENCE = ?",
                        {Text(caption), Int(user_.Number()), Int(number_), Int(key)})) {
    return false;
  }
  // Memory follows only after the database update succeeded.
  config_.SetText(key, caption);
  return true;
}

std::string TUserBook::AlgorithmText(int algorithm) const {
  // "" when no algorithm has that ID; OpenForReciting then compiles that empty text.
  return channel_.QueryText("select Content from Algorithm where ID = ?", {Int(algorithm)}).value_or("");
}

// Carries what an item load needs: the book, its owner, whether answers are shown, full examples,
// and the capital-names flag from the configuration.
TWordLoad TUserBook::ItemLoad(bool answered, bool full_example) {
  TWordLoad load;
  load.book = this;
  load.bookNumber = number_;
  load.user = user_.Number();
  load.answered = answered;
  load.fullExample = full_example;
  load.capitalNames = config_.Flag(BookKey::kShowCapitals);
  return load;
}

// nullptr when the book holds no record of the item; the select takes user and book first, then
// the item added by the appended condition.
std::unique_ptr<TWord> TUserBook::LoadItem(int item) {
  const SqlParams where{Int(user_.Number()), Int(number_), Int(item)};
  auto word = std::make_unique<TWord>(channel_, this);
  if (IsSentenceBook()) {
    auto row = channel_.Query(std::string(kSentenceItemSelect) + " and recite.REFERENCE_ID = ?", where);
    if (!row || row->Eof()) return nullptr;
    word->LoadFromSentenceRow(*row, ItemLoad(false, true));
  } else {
    auto row = channel_.Query(std::string(kWordItemSelect) + " and recite.REFERENCE_ID = ?", where);
    if (!row || row->Eof()) return nullptr;
    word->LoadFromWordRow(*row, ItemLoad(false, true));
  }
  return word;
}

TResultSet* TUserBook::PrintQuery(const std::string& category_condition, const SqlParams& condition_params) {
  const int user = user_.Number();
  if (IsSentenceBook()) {
    // Sentence books ignore the letter range and category_condition and are listed by index.
    return channel_.OpenNamedQuery("Print", std::string(kSentenceItemSelect) + " order by recite.Word_Index, recite.REFERENCE_ID",
                                   {Int(user), Int(number_)});
  }
  // A letter key of 0 or less means no limit on that side, 'a' and 'z' being the defaults.
  const char first = static_cast<char>(config_.Key(BookKey::kFirstLetter) > 0 ? config_.Key(BookKey::kFirstLetter) : 'a');
  const char last = static_cast<char>(config_.Key(BookKey::kLastLetter) > 0 ? config_.Key(BookKey::kLastLetter) : 'z');
  return channel_.OpenNamedQuery(
      "Print",
      std::string(kWordItemSelect) + " and ? <= recite.WORD_NAME and recite.WORD_NAME <= ?" + category_condition +
          " order by recite.BOOK_INDEX, recite.Word_Index, recite.REFERENCE_ID",
      [&] {
        // The upper bound is the last letter followed by "zz", so "zebra" passes with the default
        // 'z' as it sorts before "zzz"; category_condition's parameters come after these four, so
        // its placeholders must follow the range in the text.
        SqlParams params{Int(user), Int(number_), Text(std::string(1, first)), Text(std::string(1, last) + "zz")};
        params.insert(params.end(), condition_params.begin(), condition_params.end());
        return params;
      }());
}

}  // namespace zidezo
