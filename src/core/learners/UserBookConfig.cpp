/*
 * Keeps one book's numbered settings from USERBOOKCONFIG in two maps keyed by SEQUENCE: NUMBEREX
 * values and CHOICE texts, where a missing key reads as 0 and an empty text. Set and SetText
 * change memory only, and StoreAll later rewrites all of a book's rows from these maps. SetKey and
 * SetKeyText write one row at once and copy the change into memory only when they target the
 * loaded (user, book). Grade numbers map to keys through a fixed table of eleven keys.
 * LoadDefaults and SaveAsDefault move settings between a book and the user's defaults book.
 */
#include "learners/UserBookConfig.h"

#include <algorithm>

#include "data/AdoChannel.h"

namespace zidezo {

namespace {

// Text returns a reference, so a missing key needs an empty string that outlives every caller;
// this static one does.
const std::string kNoText;

}  // namespace

TUserBookConfig::TUserBookConfig(TAdoChannel& channel) : channel_(channel) {}

const std::vector<int>& TUserBookConfig::GradeKeys() {
  // Indexed by grade - 1: grade 1 gives key 72, grade 5 gives key 41, grade 11 gives kAbilityLimit
  // (key 1).
  static const std::vector<int> keys = {72, 73, 74, 75, 41, 45, 46, 47, 48, 49, BookKey::kAbilityLimit};
  return keys;
}

int TUserBookConfig::GradeKey(int grade) {
  // Out-of-range grades such as 0 or 12 fall back to grade 1's key 72 instead of indexing past the
  // table.
  if (grade < 1 || grade > BookKey::kRememberedGrade) return GradeKeys().front();
  return GradeKeys()[grade - 1];
}

int TUserBookConfig::CaptionKey(int grade) {
  // The second modulo keeps negative grades in 0..10: grade -3 gives -3 % 11 = -3, then (-3 + 11)
  // % 11 = 8, which is key 47. Grade 22 gives 0, which is read as grade 11, which is key 1.
  const int within = ((grade % 11) + 11) % 11;
  return GradeKey(within == 0 ? BookKey::kRememberedGrade : within);
}

bool TUserBookConfig::IsGradeKey(int key) {
  const auto& keys = GradeKeys();
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// user_ and book_ are set before the query, so after a failed query the object is empty but names
// the new book.
bool TUserBookConfig::Load(int user, int book) {
  user_ = user;
  book_ = book;
  // Clearing first keeps keys of the previously loaded book from surviving into this one.
  values_.clear();
  texts_.clear();
  auto rows = channel_.Query(
      "select NUMBEREX, SEQUENCE, CHOICE from USERBOOKCONFIG where User_ID = ? and USERBOOK_ID = ? order by SEQUENCE",
      {Int(user), Int(book)});
  if (!rows) return false;
  for (; !rows->Eof(); rows->Next()) {
    const int key = rows->AsInt("SEQUENCE");
    values_[key] = rows->AsInt("NUMBEREX");
    texts_[key] = rows->AsText("CHOICE");
  }
  return true;
}

int TUserBookConfig::Key(int key) const {
  const auto found = values_.find(key);
  return found == values_.end() ? 0 : found->second;
}

const std::string& TUserBookConfig::Text(int key) const {
  const auto found = texts_.find(key);
  return found == texts_.end() ? kNoText : found->second;
}

void TUserBookConfig::Set(int key, int value) { values_[key] = value; }

void TUserBookConfig::SetText(int key, const std::string& text) {
  texts_[key] = text;
  // try_emplace keeps an existing number and gives a text-only key the number 0. StoreAll walks
  // values_, so without this entry the key's row would never be written.
  values_.try_emplace(key, 0);
}

bool TUserBookConfig::StoreAll(int user, int book) {
  // An object without keys would leave the book without any configuration.
  if (values_.empty()) return false;
  auto template_rows = channel_.Query(
      "select CHOICE, SEQUENCE from USERBOOKCONFIG where User_ID = ? and USERBOOK_ID = ? order by SEQUENCE",
      {Int(kBookTemplateUser), Int(kWordBookDefaults)});
  if (!template_rows) return false;
  // Template texts always come from the template user's word-book defaults, whatever kind of book
  // is being stored.
  std::map<int, std::string> template_text;
  for (; !template_rows->Eof(); template_rows->Next())
    template_text.emplace(template_rows->AsInt("SEQUENCE"), template_rows->AsText("CHOICE"));

  std::vector<SqlStatement> statements;
  // Deleting first means keys missing from values_ disappear from the book.
  statements.push_back({"delete from USERBOOKCONFIG where User_ID = ? and USERBOOK_ID = ?", {Int(user), Int(book)}});
  for (const auto& [key, value] : values_) {
    const auto from_template = template_text.find(key);
    // A grade key with its own non-empty caption keeps it. Any other key takes the template's text
    // when the template has that key, and otherwise keeps its own text, which may be empty.
    const bool own_caption = IsGradeKey(key) && !Text(key).empty();
    const std::string& text =
        own_caption || from_template == template_text.end() ? Text(key) : from_template->second;
    statements.push_back(
        {"insert into USERBOOKCONFIG(NUMBEREX, USERBOOK_ID, SEQUENCE, CHOICE, User_ID) values (?, ?, ?, ?, ?)",
         {Int(value), Int(book), Int(key), zidezo::Text(text), Int(user)}});
  }
  return channel_.ExecSqlList(statements);
}

bool TUserBookConfig::SetKey(int user, int book, int value, int key) {
  // Both statements always run and only one of them can touch a row. The update changes an
  // existing row. The insert runs only when the row is missing, and it takes its CHOICE from the
  // template user's word-book defaults for the same key, or '' when there is none.
  const bool stored = channel_.ExecSqlList({
      {"update USERBOOKCONFIG set NUMBEREX = ? where User_ID = ? and USERBOOK_ID = ? and SEQUENCE = ?",
       {Int(value), Int(user), Int(book), Int(key)}},
      {"insert into USERBOOKCONFIG(NUMBEREX, USERBOOK_ID, SEQUENCE, CHOICE, User_ID) "
       "select ?, ?, ?, coalesce((select CHOICE from USERBOOKCONFIG where User_ID = ? and USERBOOK_ID = ? "
       "and SEQUENCE = ? limit 1), ''), ? "
       "where not exists (select 1 from USERBOOKCONFIG where User_ID = ? and USERBOOK_ID = ? and SEQUENCE = ?)",
       {Int(value), Int(book), Int(key), Int(kBookTemplateUser), Int(kWordBookDefaults), Int(key), Int(user),
        Int(user), Int(book), Int(key)}},
  });
  // For any other book only the database changes, and the in-memory copy of that key stays as it
  // was.
  if (stored && user == user_ && book == book_) values_[key] = value;
  return stored;
}

bool TUserBookConfig::SetKeyText(int user, int book, int key, const std::string& text) {
  const bool stored = channel_.ExecSqlList({
      {"update USERBOOKCONFIG set CHOICE = ? where User_ID = ? and USERBOOK_ID = ? and SEQUENCE = ?",
       {::zidezo::Text(text), Int(user), Int(book), Int(key)}},
      {"insert into USERBOOKCONFIG(NUMBEREX, USERBOOK_ID, SEQUENCE, CHOICE, User_ID) select ?, ?, ?, ?, ? "
       "where not exists (select 1 from USERBOOKCONFIG where User_ID = ? and USERBOOK_ID = ? and SEQUENCE = ?)",
       {Int(Key(key)), Int(book), Int(key), ::zidezo::Text(text), Int(user), Int(user), Int(book), Int(key)}},
  });
  if (stored && user == user_ && book == book_) texts_[key] = text;
  return stored;
}

bool TUserBookConfig::LoadDefaults(int user, const TUserBookConfig& book, int defaults_book) {
  if (!Load(user, defaults_book)) return false;
  for (int key : {BookKey::kStudySecondsToday, BookKey::kStudySecondsTotal}) Set(key, book.Key(key));
  user_ = book.User();
  book_ = book.Book();
  return true;
}

bool TUserBookConfig::SaveAsDefault(int user) const {
  // The work is done on a copy, so the study seconds are zeroed there and this object stays
  // unchanged.
  TUserBookConfig defaults = *this;
  defaults.Set(BookKey::kStudySecondsToday, 0);
  defaults.Set(BookKey::kStudySecondsTotal, 0);
  // The defaults are always written to book -1, the word-book defaults.
  return defaults.StoreAll(user, kWordBookDefaults);
}

int TUserBookConfig::DefaultGrade() const {
  // A book with no keys at all gets grade 1 rather than the grade 11 that a stored 0 means.
  if (values_.empty()) return 1;  // a book without configuration
  const int grade = Key(BookKey::kDefaultGrade);
  return grade == 0 ? BookKey::kRememberedGrade : grade;
}

// With key 25 = 1 and key 26 = 3 the offset is 3. With key 25 = 0 or 2 it is 0, whatever key 26
// holds.
int TUserBookConfig::DayOffset() const { return Key(BookKey::kUseDayOffset) == 1 ? Key(BookKey::kDayOffset) : 0; }

}  // namespace zidezo
