// The book operations of a user: his two book lists, new and removed books, merging, note books.
#include <algorithm>
#include <climits>
#include <unordered_map>

#include "base/Clock.h"
#include "base/Text.h"
#include "data/AdoChannel.h"
#include "data/LightCommit.h"
#include "learners/User.h"
#include "learners/UserBook.h"
#include "learners/Word.h"

namespace zidezo {
namespace {

// "1." to "20." at the very start of a noted sentence are list numbers, not part of the text.
std::string WithoutLeadingNumber(std::string text) {
  // Trimming first lets a number behind leading spaces still be found.
  text = Trim(text);
  // At most one prefix is removed: " 7.  Hello " becomes "Hello", "3. 4. x" becomes "4. x", and
  // "21. x" stays unchanged.
  for (int number = 20; number >= 1; --number) {
    const std::string prefix = std::to_string(number) + ".";
    if (StartsWith(text, prefix)) return Trim(text.substr(prefix.size()));
  }
  return text;
}

}  // namespace

std::vector<std::unique_ptr<TUserBook>>& TUser::BookList(int kind) {
  // Any kind other than kSentenceBook selects the word list.
  return kind == kSentenceBook ? sentence_books_ : word_books_;
}

TUserBook* TUser::FindBook(int number) const {
  // Word books are searched before sentence books, and the first book with the number is returned.
  for (const auto* list : {&word_books_, &sentence_books_}) {
    for (const auto& book : *list) {
      if (book->Number() == number) return book.get();
    }
  }
  return nullptr;
}

std::unique_ptr<TUserBook> TUser::BookFromRow(const TResultSet& row) {
  auto book = std::make_unique<TUserBook>(*this, channel_);
  book->LoadFromRow(row);
  // A failed config load is not reported, so the book is kept with an empty configuration, for
  // which DefaultGrade is 1.
  book->Config().Load(number_, book->Number());
  return book;
}

bool TUser::LoadBooks() {
  word_books_.clear();
  sentence_books_.clear();
  auto rows = channel_.Query("select * from USERBOOKS where USER_ID = ? order by SEQUENCE, BOOK_ID", {Int(number_)});
  if (!rows) return false;
  for (rows->First(); !rows->Eof(); rows->Next()) {
    auto book = BookFromRow(*rows);
    // book_activity_ is raised to at least the highest Active_Sequence and is never lowered here,
    // so MarkBookActive's next number is above every loaded book's.
    book_activity_ = std::max(book_activity_, book->ActiveSequence());
    // Kinds other than the sentence kind are put in the word list.
    const int kind = book->Kind() == kSentenceBook ? kSentenceBook : kWordBook;
    BookList(kind).push_back(std::move(book));
  }
  return true;
}

std::unique_ptr<TUserBook> TUser::NewUserBook() {
  auto book = std::make_unique<TUserBook>(*this, channel_);
  // The book has number 0 until CreateBook gives it one from NextBookNumber.
  book->SetNumber(0);
  book->SetDeletable(1);
  book->SetActiveSequence(0);
  const auto highest = channel_.QueryInteger("select Max(SEQUENCE) from USERBOOKS where User_ID = ?", {Int(number_)});
  // The sequence is one past the user's highest stored SEQUENCE, or 1 when the query yields no
  // value.
  book->SetSequence(static_cast<int>(highest.value_or(0)) + 1);
  return book;
}

int TUser::NextBookNumber() {
  int number = 0;
  // The increment and the read happen in one transaction. The result is 0 when either step fails,
  // and CreateBook treats any number <= 0 as failure.
  channel_.InTransaction([&] {
    if (!channel_.RunSql("update USERS set BookMaxID = BookMaxID + 1 where USER_ID = ?", {Int(number_)})) return false;
    number = static_cast<int>(channel_.QueryInteger("select BookMaxID from USERS where User_ID = ?", {Int(number_)}).value_or(0));
    return number > 0;
  });
  return number;
}

std::unique_ptr<TUserBook> TUser::CreateBook(int kind, const std::string& name, bool existing, int deletable,
                                             int template_book, int template_user, std::string& error) {
  auto book = NewUserBook();
  const bool ok = channel_.InTransaction([&] {
    // With existing set, no USERBOOKS row is written. The template configuration is stored for
    // this user under template_book itself, which reinitialises that book's settings.
    if (!existing) {
      book->SetName(name);
      book->SetNumber(NextBookNumber());
      book->SetDeletable(deletable);
      book->SetKind(kind);
      book->SetRelationBook(kind == kWordBook ? 3 : 1);
      if (book->Number() <= 0 || !book->Save()) return false;
    }
    TUserBookConfig& config = book->Config();
    // An empty template counts as failure here, and StoreAll would also refuse it.
    if (!config.Load(template_user, template_book) || config.Empty()) {
      error = "找不到书本模板配置（用户 " + std::to_string(template_user) + "，书本 " + std::to_string(template_book) + "）";
      return false;
    }
    // Day offset, activation day (today) and both study-second counters start fresh instead of
    // carrying over the template's values.
    config.Set(BookKey::kDayOffset, 0);
    config.Set(BookKey::kLastActivationDay, DayOf(Now()));
    config.Set(BookKey::kStudySecondsTotal, 0);
    config.Set(BookKey::kStudySecondsToday, 0);
    const int stored_as = existing ? template_book : book->Number();
    if (!config.StoreAll(number_, stored_as)) return false;
    // Reloading makes memory hold what StoreAll actually wrote, including texts replaced by the
    // template's.
    return config.Load(number_, stored_as);
  });
  if (!ok) {
    // The channel's error is used only when no more specific message was already set.
    if (error.empty()) error = channel_.LastError();
    return nullptr;
  }
  return book;
}

TUserBook* TUser::AddBook(int kind, const std::string& name, bool existing, int deletable, int template_book,
                          int template_user, std::string& error) {
  auto book = CreateBook(kind, name, existing, deletable, template_book, template_user, error);
  // The book is not kept when deletable is not 1 or when existing is set. The object is then
  // destroyed and null is returned, although its rows were stored.
  if (!book || deletable != 1 || existing) return nullptr;
  TUserBook* added = book.get();
  AppendToBookList(kind, std::move(book));
  return added;
}

TUserBook* TUser::AddLibraryBook(int kind, int library_book, const std::string& name, std::string& error) {
  // The contents are filled inside the same transaction that creates the book, once the book has
  // its number.
  return AddDefaultBook(kind, name, error, [&](TUserBook& book) { return book.AddBookContents(kind, book.Number(), library_book); });
}

TUserBook* TUser::AddNoteBook(int kind, const std::string& name, std::string& error) {
  const std::string trimmed = Trim(name);
  if (trimmed.empty()) {
    error = "书本名称不能为空。";
    return nullptr;
  }
  return AddDefaultBook(kind, trimmed, error, [](TUserBook&) { return true; });
}

TUserBook* TUser::AddDefaultBook(int kind, const std::string& name, std::string& error, const std::function<bool(TUserBook&)>& fill) {
  std::unique_ptr<TUserBook> book;
  const bool ok = channel_.InTransaction([&] {
    // The new book copies this user's own defaults book for its kind: -1 for word books, 0 for
    // sentence books.
    book = CreateBook(kind, name, false, 1, kind == kWordBook ? kWordDefaultsBook : kSentenceDefaultsBook, number_,
                      error);
    // The extra passed to StoreBookOrder gives the new book the last SEQUENCE of its list before
    // it is appended. Any false result fails the transaction, and the book is then not added to a
    // list.
    return book && StoreBookOrder(book.get()) && fill(*book);
  });
  if (!ok) {
    if (error.empty()) error = "无法添加书本“" + name + "”：" + channel_.LastError();
    return nullptr;
  }
  TUserBook* added = book.get();
  AppendToBookList(kind, std::move(book));
  // Copies the list positions into the objects, matching the SEQUENCE values StoreBookOrder
  // stored.
  AdoptBookOrder();
  return added;
}

TUserBook* TUser::MergeIntoNewBook(int kind, const std::vector<TUserBook*>& sources, const std::string& name,
                                   std::string& error) {
  const std::string trimmed = Trim(name);
  if (trimmed.empty()) {
    error = "书本名称不能为空。";
    return nullptr;
  }
  if (sources.empty()) {
    error = "没有选定要合并的书本。";
    return nullptr;
  }
  std::unique_ptr<TUserBook> book;
  int seconds = 0;
  const bool ok = channel_.InTransaction([&] {
    // The merged book's configuration is copied from this user's first source book.
    book = CreateBook(kind, trimmed, false, 1, sources.front()->Number(), number_, error);
    if (!book || !StoreBookOrder(book.get())) return false;
    for (const TUserBook* source : sources) {
      if (!MergeBooks(book->Number(), source->Number())) return false;
      // Study seconds are summed across the sources: sources with 3600 and 1800 give the new book
      // 5400.
      seconds += source->Config().Key(BookKey::kStudySecondsTotal);
    }
    return book->Config().SetKey(number_, book->Number(), seconds, BookKey::kStudySecondsTotal);
  });
  if (!ok) {
    if (error.empty()) error = "无法合并成书本“" + trimmed + "”：" + channel_.LastError();
    return nullptr;
  }
  book->Config().Set(BookKey::kStudySecondsTotal, seconds);
  TUserBook* added = book.get();
  AppendToBookList(kind, std::move(book));
  AdoptBookOrder();
  return added;
}

void TUser::AppendToBookList(int kind, std::unique_ptr<TUserBook> book) { BookList(kind).push_back(std::move(book)); }

bool TUser::RemoveBook(TUserBook* book) {
  if (book == nullptr) return false;
  const int kind = book->Kind();
  const int number = book->Number();
  // Books of the other kind that named this one as relation book fall back to book 1 when a word
  // book is removed, and to book 3 otherwise.
  const int replacement = kind == kWordBook ? 1 : 3;
  // The book row, its configuration and all its reciting records go together, along with the
  // repointing of relation books.
  const bool ok = channel_.ExecSqlList(
      {{"delete from USERBOOKS where USER_ID = ? and BOOK_ID = ?", {Int(number_), Int(number)}},
       {"delete from UserBookConfig where User_ID = ? and USERBOOK_ID = ?", {Int(number_), Int(number)}},
       {"delete from Zidezo where User_ID = ? and BOOK_ID = ?", {Int(number_), Int(number)}},
       {"update USERBOOKS set RelationBook_ID = ? where USER_ID = ? and RelationBook_ID = ?",
        {Int(replacement), Int(number_), Int(number)}}});
  if (!ok) return false;
  // In memory only the other kind's list is repointed, while the update above covers all of the
  // user's books.
  for (auto& other : BookList(kind == kWordBook ? kSentenceBook : kWordBook)) {
    if (other->RelationBook() == number) other->SetRelationBook(replacement);
  }
  auto& list = BookList(kind);
  // The TUserBook is destroyed here, so the pointer passed in must not be used afterwards.
  list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& b) { return b.get() == book; }), list.end());
  return true;
}

bool TUser::StoreBookOrder(const TUserBook* extra) {
  return channel_.InTransaction([&] {
    // Each list is numbered from 0 by position, so a word book and a sentence book can share a
    // SEQUENCE. With 3 word books plus an extra word book, the extra gets 3.
    for (auto* list : {&word_books_, &sentence_books_}) {
      std::vector<const TUserBook*> books;
      for (const auto& book : *list) books.push_back(book.get());
      // The extra's kind is matched by comparing list addresses, with any kind other than the
      // sentence kind counted as a word book.
      if (extra != nullptr && &BookList(extra->Kind() == kSentenceBook ? kSentenceBook : kWordBook) == list) {
        books.push_back(extra);
      }
      for (std::size_t i = 0; i < books.size(); ++i) {
        if (!channel_.RunSql("update USERBOOKS set SEQUENCE = ? where USER_ID = ? and BOOK_ID = ?",
                             {Int(static_cast<int>(i)), Int(number_), Int(books[i]->Number())})) {
          return false;
        }
      }
    }
    return true;
  });
}

// Memory only; call it after a successful StoreBookOrder so the objects match the stored order.
void TUser::AdoptBookOrder() {
  for (auto* list : {&word_books_, &sentence_books_}) {
    for (std::size_t i = 0; i < list->size(); ++i) (*list)[i]->SetSequence(static_cast<int>(i));
  }
}

bool TUser::SaveBookOrder() {
  if (!StoreBookOrder(nullptr)) return false;
  AdoptBookOrder();
  return true;
}

void TUser::ExchangeBooks(int kind, int i, int j) {
  auto& list = BookList(kind);
  const int size = static_cast<int>(list.size());
  // Out-of-range positions are ignored silently, and the swap touches memory only.
  if (i < 0 || j < 0 || i >= size || j >= size) return;
  std::swap(list[static_cast<std::size_t>(i)], list[static_cast<std::size_t>(j)]);
}

bool TUser::MoveBook(int kind, int i, int j) {
  const int size = static_cast<int>(BookList(kind).size());
  if (i < 0 || j < 0 || i >= size || j >= size) return false;
  ExchangeBooks(kind, i, j);
  if (SaveBookOrder()) return true;
  // When storing fails, swapping back restores the order from before the move.
  ExchangeBooks(kind, i, j);
  return false;
}

bool TUser::ClearBook(int book) {
  // Only the reciting records are deleted; the book's row and configuration stay.
  return channel_.ExecSql("delete from Zidezo where User_ID = ? and BOOK_ID = ?", {Int(number_), Int(book)});
}

bool TUser::MergeBooks(int target, int source) {
  const SqlParams scratch{Int(number_), Int(kMergeScratchBook)};
  return channel_.InTransaction([&] {
    if (!channel_.RunSql("delete from Zidezo where User_ID = ? and BOOK_ID = ?", scratch)) return false;
    // One past the highest BOOK_INDEX among all the user's records, so this merge's copies can be
    // told apart from every other record.
    const int generation =
        static_cast<int>(channel_.QueryInteger("select Max(BOOK_INDEX) from Zidezo where User_ID = ?", {Int(number_)}).value_or(0)) + 1;
    // The copies are placed 1000 past the target's highest Word_Index, so they sort after its own
    // records. An empty target gives an offset of 1000.
    const int offset = static_cast<int>(channel_
                                            .QueryInteger("select Max(Word_Index) from Zidezo where User_ID = ? and BOOK_ID = ?",
                                                          {Int(number_), Int(target)})
                                            .value_or(0)) +
                       1000;
    const SqlStatement copy = CopyRecordsStatement(number_, source, number_, target, generation, offset);
    // Scratch book 600000 gets one row per item of the target, with ABILITY holding that item's
    // record count. Copies from this merge whose item is counted at least twice are then deleted.
    // For example, with target item 7 and source items 7 and 9, the target keeps its old 7 and
    // gains only the new 9.
    return channel_.RunSql(copy.sql, copy.params) &&
           channel_.RunSql(
               "insert into Zidezo (User_ID, REFERENCE_ID, BOOK_ID, ABILITY) select ?, REFERENCE_ID, ?, "
               "count(REFERENCE_ID) from Zidezo where User_ID = ? and BOOK_ID = ? group by REFERENCE_ID",
               {Int(number_), Int(kMergeScratchBook), Int(number_), Int(target)}) &&
           channel_.RunSql(
               "delete from Zidezo where User_ID = ? and BOOK_ID = ? and BOOK_INDEX = ? and REFERENCE_ID in "
               "(select REFERENCE_ID from Zidezo recite where User_ID = ? and BOOK_ID = ? and ABILITY >= 2)",
               {Int(number_), Int(target), Int(generation), Int(number_), Int(kMergeScratchBook)}) &&
           channel_.RunSql("delete from Zidezo where User_ID = ? and BOOK_ID = ?", scratch);
  });
}

bool TUser::SetRelationBook(int book, int relation_book) {
  // Memory is updated only after the database write succeeds.
  if (!channel_.ExecSql("update USERBOOKS set RelationBook_ID = ? where USER_ID = ? and BOOK_ID = ?",
                        {Int(relation_book), Int(number_), Int(book)})) {
    return false;
  }
  if (TUserBook* found = FindBook(book)) found->SetRelationBook(relation_book);
  return true;
}

bool TUser::MarkBookActive(int book) {
  // The counter and the object change in memory even when the write below fails.
  ++book_activity_;
  if (TUserBook* found = FindBook(book)) found->SetActiveSequence(book_activity_);
  // Which book was opened last only chooses the book to start with: no sync of the log for it.
  return InTransactionWithoutSync(channel_, [&] {
    return channel_.RunSql("update USERBOOKS set Active_Sequence = ? where USER_ID = ? and BOOK_ID = ?",
                           {Int(book_activity_), Int(number_), Int(book)});
  });
}

std::unique_ptr<TUserBook> TUser::LoadHelpBook() {
  // The help book is loaded on its own and put in neither list. The result is null when the user
  // has no such row.
  auto row = channel_.Query("select * from USERBOOKS where USER_ID = ? and BOOK_ID = ?", {Int(number_), Int(kHelpBook)});
  if (!row || row->Eof()) return nullptr;
  return BookFromRow(*row);
}

namespace {

// A notebook record of a library item, from its table: the new record goes to the front.
bool AddRecordToNoteBook(TAdoChannel& channel, int user, int note_book, int item, bool sentence) {
  if (item <= 0) return false;
  return channel.InTransaction([&] {
    // The record goes 1000 below the book's lowest Word_Index, so it sorts first. A book with no
    // records yields no value, 0 is used, and the index becomes -1000.
    const int lowest = static_cast<int>(
        channel.QueryInteger("select Min(Word_Index) from Zidezo where User_ID = ? and BOOK_ID = ?", {Int(user), Int(note_book)})
            .value_or(0));
    const int index = lowest - 1000;
    const SqlParams record{Int(user), Int(note_book), Int(item)};
    // An item the note book already holds is not added twice; it is only moved to the front.
    if (channel.QueryInteger("select REFERENCE_ID from Zidezo where User_ID = ? and BOOK_ID = ? and REFERENCE_ID = ?", record)) {
      return channel.RunSql("update Zidezo set Word_Index = ? where User_ID = ? and BOOK_ID = ? and REFERENCE_ID = ?",
                            {Int(index), Int(user), Int(note_book), Int(item)});
    }
    const std::string id = sentence ? "Sentence_ID" : "WORD_ID";
    // The record is copied from the library table and starts with zero progress, speed 12,
    // never-dates and a random key. Changes() > 0 turns a missing library item, for which the
    // select inserts nothing, into a failure.
    return channel.RunSql(
               "insert into Zidezo (User_ID, REFERENCE_ID, ABILITY, State, ABILITY2, State2, ABILITY3, State3, WORD_ROUND, "
               "RANDOM_NUM, UPDATE_DATE, Real_Date, BOOK_ID, BOOK_INDEX, WORD_NAME, Speed, Word_Index, Word_Frequency) "
               "select ?, " + id + ", 0, 0, 0, 0, 0, 0, 0, ?, ?, ?, ?, ?, " + (sentence ? "''" : "WORD_NAME") +
                   ", 12, ?, 1 from " + (sentence ? "TotalSentences where Sentence_ID = ?" : "TotalWords where WORD_ID = ?"),
               {Int(user), Int(RandomRecordKey()), Real(kNeverDate), Real(kNeverDate), Int(note_book), Int(note_book), Int(index),
                Int(item)}) &&
           channel.Changes() > 0;
  });
}

}  // namespace

bool TUser::AddWordToNoteBook(int note_book, int word) {
  return AddRecordToNoteBook(channel_, number_, note_book, word, false);
}

bool TUser::AddSentenceRecordToNoteBook(int note_book, int sentence) {
  return AddRecordToNoteBook(channel_, number_, note_book, sentence, true);
}

bool TUser::LinkWordToSentence(int sentence, int word) {
  if (sentence <= 0 || word <= 0) return false;
  const SqlParams key{Int(number_), Int(sentence), Int(word)};
  return channel_.InTransaction([&] {
    const auto present =
        channel_.QueryInteger("select count(*) from SentenceLinks where User_ID = ? and Sentence_ID = ? and Word_ID = ?", key);
    // A failed count query gives false. A link that already exists counts as success and is not
    // inserted again.
    if (!present) return false;
    return *present > 0 ||
           channel_.RunSql("insert into SentenceLinks(User_ID, Sentence_ID, Word_ID) values(?, ?, ?)", key);
  });
}

bool TUser::AddSentenceToNoteBook(const TUserBook* source, const std::string& text) {
  // The note goes to the source book's relation book, or to book 3 when there is no source.
  const int note_book = source ? source->RelationBook() : 3;
  // The first line is the sentence, the rest its explanation, whatever the line ends.
  const auto line_end = text.find_first_of("\r\n");
  const std::string sentence = WithoutLeadingNumber(text.substr(0, line_end));
  // The explanation starts at the first line break and is trimmed: "1. Hi\r\nGreeting" gives
  // sentence "Hi" and explanation "Greeting".
  const std::string explanation = line_end == std::string::npos ? "" : Trim(text.substr(line_end));
  if (sentence.empty()) return false;
  return channel_.InTransaction([&] {
    // The new sentence id is 1000 above the highest in the table, or 1000 when the query yields no
    // value.
    const int id =
        static_cast<int>(channel_.QueryInteger("select Max(Sentence_ID) from TotalSentences").value_or(0)) + 1000;
    int index = static_cast<int>(
        channel_.QueryInteger("select Min(Word_Index) from Zidezo where User_ID = ? and BOOK_ID = ?", {Int(number_), Int(note_book)})
            .value_or(0));
    // A book whose lowest Word_Index is 0, or that has no records, starts at 6000000. Otherwise
    // the note goes 1000 below the lowest, so it sorts first.
    index = index == 0 ? 6000000 : index - 1000;
    return channel_.RunSql("insert into TotalSentences (User_ID, Sentence_ID, Sentence_Content, Sentence_Explain) values (?, ?, ?, ?)",
                           {Int(number_), Int(id), Text(sentence), Text(explanation)}) &&
           channel_.RunSql(
               "insert into Zidezo (User_ID, REFERENCE_ID, ABILITY, State, ABILITY2, State2, ABILITY3, State3, WORD_ROUND, "
               "RANDOM_NUM, UPDATE_DATE, Real_Date, BOOK_ID, BOOK_INDEX, WORD_NAME, Speed, Word_Index, Word_Frequency) "
               "values (?, ?, 0, 0, 0, 0, 0, 0, 0, ?, ?, ?, ?, ?, '', 12, ?, 1)",
               {Int(number_), Int(id), Int(RandomRecordKey()), Real(kNeverDate), Real(kNeverDate), Int(note_book), Int(note_book),
                Int(index)});
  });
}

namespace {

// The full item rows of the given records of a book, and where each record's row is.
struct TItemRows {
  std::unique_ptr<TResultSet> rows;
  // Maps an item's REFERENCE_ID to the record number of its row in rows. For a repeated
  // REFERENCE_ID, emplace keeps the first row.
  std::unordered_map<int, int> row_of;
};

TItemRows ReadItemRows(TAdoChannel& channel, int user, const TUserBook& book, const std::vector<int>& numbers) {
  TItemRows found;
  SqlParams params{Int(user), Int(book.Number())};
  // The parameters must follow the order of the query's placeholders: user and book for the base
  // selection, then one per number for the IN list.
  for (int number : numbers) params.push_back(Int(number));
  const char* select = book.IsSentenceBook() ? kSentenceItemSelect : kWordItemSelect;
  found.rows = channel.Query(std::string(select) + " and recite.REFERENCE_ID in (" + Placeholders(numbers.size()) + ")",
                             params);
  if (found.rows) {
    for (found.rows->First(); !found.rows->Eof(); found.rows->Next()) {
      found.row_of.emplace(found.rows->AsInt("REFERENCE_ID"), found.rows->RecNo());
    }
  }
  return found;
}

}  // namespace

std::vector<std::unique_ptr<TWord>> TUser::LoadItems(const std::vector<int>& numbers, bool full_example,
                                                     TUserBook& book, bool answered) {
  std::vector<std::unique_ptr<TWord>> items;
  if (numbers.empty()) return items;
  TItemRows found = ReadItemRows(channel_, number_, book, numbers);
  const TWordLoad load = book.ItemLoad(answered, full_example);
  items.reserve(numbers.size());
  // The result follows the order of numbers, not the query's order. Numbers without a row are
  // skipped, so the result can be shorter.
  for (int number : numbers) {
    auto at = found.row_of.find(number);
    if (at == found.row_of.end()) continue;
    found.rows->SetRecNo(at->second);
    auto word = std::make_unique<TWord>(channel_, &book);
    if (book.IsSentenceBook()) {
      word->LoadFromSentenceRow(*found.rows, load);
    } else {
      word->LoadFromWordRow(*found.rows, load);
    }
    items.push_back(std::move(word));
  }
  return items;
}

std::vector<std::unique_ptr<TWord>> TUser::LoadItemPage(const std::string& query, int page_size, bool full_example,
                                                         TUserBook& book, bool answered, int page_index) {
  std::vector<std::unique_ptr<TWord>> items;
  TResultSet* rows = channel_.FindNamedQuery(query);
  // An unknown query name or a page_size <= 0 gives an empty page.
  if (rows == nullptr || page_size <= 0) return items;
  rows->First();
  // The skip is computed in long long and capped at INT_MAX before MoveBy: page 3 with 50 items
  // per page skips 150 rows.
  const long long skip = static_cast<long long>(page_size) * page_index;
  rows->MoveBy(static_cast<int>(std::min<long long>(skip, INT_MAX)));
  const TWordLoad load = book.ItemLoad(answered, full_example);
  // A record-only word selection gets the page's library texts in one query.
  TItemRows found;
  std::unique_ptr<TResultSet>& texts = found.rows;
  std::unordered_map<int, int>& text_row = found.row_of;
  // A word selection without WORD_TRANS is the record-only form. Up to page_size REFERENCE_IDs are
  // collected from the page start, then the cursor goes back to that start before the main loop.
  if (!book.IsSentenceBook() && !rows->HasField("WORD_TRANS")) {
    const int first = rows->RecNo();
    std::vector<int> numbers;
    for (int i = 0; !rows->Eof() && i < page_size; ++i, rows->Next()) numbers.push_back(rows->AsInt("REFERENCE_ID"));
    rows->SetRecNo(first);
    found = ReadItemRows(channel_, number_, book, numbers);
  }
  // Stops after page_size items or at the end of the selection.
  while (!rows->Eof() && static_cast<int>(items.size()) < page_size) {
    auto word = std::make_unique<TWord>(channel_, &book);
    if (book.IsSentenceBook()) {
      word->LoadFromSentenceRow(*rows, load);
    } else if (auto found = text_row.find(rows->AsInt("REFERENCE_ID")); found != text_row.end()) {
      texts->SetRecNo(found->second);
      word->LoadFromWordRow(*texts, load);
      word->LoadRecord(*rows, load);  // the record as the selection took it
    } else {
      word->LoadFromWordRow(*rows, load);
    }
    items.push_back(std::move(word));
    rows->Next();
  }
  return items;
}

}  // namespace zidezo
