/*
 * Builds and fills the word library of Config.db. TLibraryWriter appends word and sentence books
 * to LibraryBooks, TotalWords, Words, TotalSentences and Sentences, and reuses a word's number
 * whenever its name already exists, ignoring ASCII case. LoadShippedLibrary feeds the writer from
 * shipped TSV tables. ImportWordBook takes a user's word list, optionally through a learner's data
 * center so that his book is created in the same transaction. New words' examples wait in
 * PendingExamples inside that transaction, and FinishPendingExamples then moves them to
 * Example.db, also replaying what an earlier run left.
 */
#include "learners/Library.h"


#include <charconv>
#include <cstdio>
#include <stdexcept>

#include "base/CodePage.h"
#include "base/Files.h"
#include "base/Text.h"
#include "learners/User.h"
#include "learners/UserBook.h"
#include "learners/WordListFile.h"
#include "learners/DataCenter.h"
#include "learners/Lookup.h"
#include "data/AdoChannel.h"
#include "data/Installation.h"
#include "data/ReferenceContent.h"

namespace zidezo {
namespace {

// Splits on '\n' and strips one trailing '\r' per line, so CRLF and LF files read alike. Only a
// final empty piece is dropped: "a\nb\n" gives two lines, while inner empty lines stay so that
// line numbers remain true.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines = Split(text, '\n');
  for (std::string& line : lines) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
  }
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// The example and its translation share one text separated by CRLF; without a translation only the
// example is kept.
std::string WordExample(const TLibraryWord& word) {
  if (word.example_translation.empty()) return word.example;
  return word.example + "\r\n" + word.example_translation;
}

constexpr int kProgressStep = 500;  // words between two progress reports

// from_chars must consume the whole text, so "", " 5", "+5", "5x" and a value beyond int are all
// refused with the location.
int ParseNumber(const std::string& text, const std::string& where) {
  int value = 0;
  auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) {
    throw std::runtime_error(where + "：\"" + text + "\" 不是整数");
  }
  return value;
}

}  // namespace

// examples may be null; a new word's example text still goes into TotalWords.WORD_EXAMPLE either
// way.
TLibraryWriter::TLibraryWriter(TAdoChannel& config, TAdoChannel* examples) : config_(config), examples_(examples) {}

// Turns a failed statement into an exception carrying the channel's error, so each write of the
// writer either succeeds or ends the current import by throwing.
void TLibraryWriter::Run(TAdoChannel& channel, const std::string& sql, const SqlParams& params) {
  if (!channel.RunSql(sql, params)) throw std::runtime_error(channel.LastError());
}

// Loads the stored names once per writer; later calls return at once, ignoring their more. Names
// are keyed in lower ASCII case, and when two stored names differ only in case, the first row read
// keeps the key. next_word_ ends as the highest WORD_ID seen.
void TLibraryWriter::LoadNames(std::size_t more) {
  if (names_loaded_) return;
  auto rows = config_.Query("select WORD_ID, WORD_NAME from TotalWords");
  if (!rows) throw std::runtime_error(config_.LastError());
  // Room for the words to come, so that a large list does not rehash the map again and again.
  word_numbers_.reserve(static_cast<std::size_t>(rows->RowCount()) + more);
  for (rows->First(); !rows->Eof(); rows->Next()) {
    word_numbers_.emplace(ToLowerAscii(rows->TextViewAt(1)), rows->IntegerAt(0));
    next_word_ = std::max(next_word_, static_cast<int>(rows->IntegerAt(0)));
  }
  names_loaded_ = true;
}

// A name found ignoring case reuses its number, and its meaning is overwritten only when
// replace_meanings_ is set and the new translation is not empty. Otherwise the word gets a new
// TotalWords row: both phonetic fields take the symbol, and the other explanatory fields are
// empty.
int TLibraryWriter::WordNumber(const TLibraryWord& word, TImportCounts& counts) {
  LoadNames(0);
  const std::string key = ToLowerAscii(word.word);
  if (auto found = word_numbers_.find(key); found != word_numbers_.end()) {
    ++counts.reused;
    if (replace_meanings_ && !word.translation.empty()) {
      Run(config_, "update TotalWords set WORD_TRANS = ? where WORD_ID = ?", {Text(word.translation), Int(found->second)});
      ++counts.replaced;
    }
    return found->second;
  }
  // Example: stored numbers up to 4200 make the first new word 4201. The name then enters the map,
  // so a repeat later in the same import reuses 4201.
  const int number = ++next_word_;
  Run(config_,
      "insert into TotalWords (WORD_ID, WORD_NAME, WORD_SYMBOL, WORD_NEWSYMBOL, WORD_TRANS, WORD_EXPLAIN, WORD_SYNONYMY, "
      "WORD_ANTONYM, WORD_GREANTONYM, WORD_ANALOPY, WORD_EXAMPLE, WORD_AFFIX, WORD_AIDS, WORD_USAGE, WORD_CLASS) "
      "values (?, ?, ?, ?, ?, '', '', '', '', '', ?, '', '', 0, ',')",
      {Int(number), Text(word.word), Text(word.symbol), Text(word.symbol), Text(word.translation), Text(WordExample(word))});
  // Pending mode takes precedence over examples_: with both set, the example goes only to
  // PendingExamples. Either table receives it as Example_Index 1.
  if (pending_examples_ && !word.example.empty()) {
    Run(config_, "insert into PendingExamples (WORD_ID, Example_Index, EXAMPLE_Content) values (?, 1, ?)",
        {Int(number), Text(WordExample(word))});
  } else if (examples_ != nullptr && !word.example.empty()) {
    Run(*examples_, "insert into Example (WORD_ID, Example_Index, EXAMPLE_Content) values (?, 1, ?)",
        {Int(number), Text(WordExample(word))});
  }
  word_numbers_.emplace(key, number);
  ++counts.added;
  return number;
}

// Sentence books (kind 2) start at 1001 and others at 1; beyond that, numbering continues after
// the highest BOOK_ID of the same category. Example: word books up to 7 give 8, and no sentence
// books give 1001.
int TLibraryWriter::NextBookNumber(int kind) {
  const auto highest = config_.QueryInteger("select Max(BOOK_ID) from LibraryBooks where Category = ?", {Int(kind)});
  const int first = kind == 2 ? 1001 : 1;
  return std::max(first, static_cast<int>(highest.value_or(0)) + 1);
}

// Sequence is the current count of library books, so the new book sorts after them in
// LibraryBooks(). The row gets Category 1 whatever book.kind holds. Progress is asked before words
// 0, 500, 1000 and so on, and once at the end as (total, total). A false answer throws
// TImportCancelled and leaves the rows already written to the caller.
TImportCounts TLibraryWriter::AddWordBook(const TLibraryBook& book, const std::vector<TLibraryWord>& words) {
  TImportCounts counts;
  counts.book = book.number;
  const int sequence = static_cast<int>(config_.QueryInteger("select count(*) from LibraryBooks").value_or(0));
  Run(config_, "insert into LibraryBooks (BOOK_ID, Category, GroupName, BOOK_NAME, Sequence) values (?, 1, ?, ?, ?)",
      {Int(book.number), Text(book.group), Text(book.name), Int(sequence)});
  LoadNames(words.size());
  int index = 0;
  const int total = static_cast<int>(words.size());
  for (const TLibraryWord& word : words) {
    if (progress_ && index % kProgressStep == 0 && !progress_(index, total)) throw TImportCancelled();
    const int number = WordNumber(word, counts);
    // Word_Index counts from 1 in list order. A name repeated in the list gets two Words rows with
    // the same REFERENCE_ID.
    Run(config_, "insert into Words (BOOK_ID, REFERENCE_ID, Word_Index, Word_Frequency) values (?, ?, ?, ?)",
        {Int(book.number), Int(number), Int(++index), Int(word.frequency)});
  }
  if (progress_ && !progress_(total, total)) throw TImportCancelled();
  return counts;
}

// Sentences are always new rows: numbering continues after the highest Sentence_ID, User_ID is 0,
// and Sentence_Index counts from 1.
void TLibraryWriter::AddSentenceBook(const TLibraryBook& book, const std::vector<TLibrarySentence>& sentences) {
  const int sequence = static_cast<int>(config_.QueryInteger("select count(*) from LibraryBooks").value_or(0));
  Run(config_, "insert into LibraryBooks (BOOK_ID, Category, GroupName, BOOK_NAME, Sequence) values (?, 2, ?, ?, ?)",
      {Int(book.number), Text(book.group), Text(book.name), Int(sequence)});
  int next = static_cast<int>(config_.QueryInteger("select Max(Sentence_ID) from TotalSentences").value_or(0));
  int index = 0;
  for (const TLibrarySentence& sentence : sentences) {
    Run(config_,
        "insert into TotalSentences (Sentence_ID, User_ID, Sentence_Content, Sentence_Explain, Sentence_Analyse) "
        "values (?, 0, ?, ?, ?)",
        {Int(++next), Text(sentence.sentence), Text(sentence.explanation), Text(sentence.analysis)});
    Run(config_, "insert into Sentences (BOOK_ID, Sentence_ID, Sentence_Index) values (?, ?, ?)",
        {Int(book.number), Int(next), Int(++index)});
  }
}

// Each books.tsv row gives kind, book number, group, name and the file of its items in the same
// folder. Word items need six fields: word, symbol, translation, example, example translation and
// frequency. Sentence items take the sentence, then an optional explanation and analysis.
void LoadShippedLibrary(TLibraryWriter& writer, const std::filesystem::path& data_dir) {
  const auto folder = data_dir / "library";
  const TableFile books = ReadTableFile(folder / "books.tsv");
  for (std::size_t row = 0; row < books.rows.size(); ++row) {
    const auto& values = books.rows[row];
    const std::string where = (folder / "books.tsv").string() + " 第" + std::to_string(books.line_numbers[row]) + "行";
    if (values.size() < 5) throw std::runtime_error(where + "：字段不足");
    // Any first field other than "sentence" makes a word book (kind 1).
    TLibraryBook book{ParseNumber(values[1], where), values[0] == "sentence" ? 2 : 1, values[2], values[3]};
    const TableFile items = ReadTableFile(folder / values[4]);
    if (book.kind == 2) {
      std::vector<TLibrarySentence> sentences;
      for (const auto& item : items.rows) sentences.push_back({item[0], item.size() > 1 ? item[1] : "", item.size() > 2 ? item[2] : ""});
      writer.AddSentenceBook(book, sentences);
    } else {
      std::vector<TLibraryWord> words;
      for (std::size_t i = 0; i < items.rows.size(); ++i) {
        const auto& item = items.rows[i];
        const std::string item_where = (folder / values[4]).string() + " 第" + std::to_string(items.line_numbers[i]) + "行";
        if (item.size() < 6) throw std::runtime_error(item_where + "：应有 6 个字段");
        words.push_back({item[0], item[1], item[2], item[3], item[4], ParseNumber(item[5], item_where)});
      }
      writer.AddWordBook(book, words);
    }
  }
}

// A failed query gives an empty list rather than an error; books are ordered by Sequence, then by
// BOOK_ID among equal sequences.
std::vector<TLibraryBook> LibraryBooks(TAdoChannel& config) {
  std::vector<TLibraryBook> books;
  auto rows = config.Query("select BOOK_ID, Category, GroupName, BOOK_NAME from LibraryBooks order by Sequence, BOOK_ID");
  if (!rows) return books;
  for (rows->First(); !rows->Eof(); rows->Next()) {
    books.push_back({rows->AsInt("BOOK_ID"), rows->AsInt("Category"), rows->AsText("GroupName"), rows->AsText("BOOK_NAME")});
  }
  return books;
}

// Only a regular file of sensible size is a word list: a folder, a device or a pipe is refused
// before anything is read.
void CheckWordListFile(const std::filesystem::path& file) {
  namespace fs = std::filesystem;
  std::error_code failure;
  // status follows symbolic links, so a link to a regular file passes; an error from status is
  // reported as a missing file.
  const fs::file_status status = fs::status(file, failure);
  if (failure || !fs::exists(status)) throw std::runtime_error("词表文件不存在：" + file.string());
  if (fs::is_directory(status)) throw std::runtime_error("词表不是文件，而是文件夹：" + file.string());
  if (!fs::is_regular_file(status)) throw std::runtime_error("词表不是普通文件（设备、管道或套接字）：" + file.string());
  const std::uintmax_t size = fs::file_size(file, failure);
  if (failure) throw std::runtime_error("读不到词表文件的大小：" + file.string() + "：" + failure.message());
  // The limit is compared in bytes, and the message shows the size in whole megabytes, rounded
  // down.
  if (size > kMaxWordListBytes) {
    throw std::runtime_error("词表文件太大（" + std::to_string(size / (1024 * 1024)) + " MB，最多 256 MB）：" + file.string());
  }
}

// A UTF-8 byte order mark is dropped. Text that is not valid UTF-8 is converted from GBK, and if
// both fail, the first non-UTF-8 line is named. Each non-blank line needs 3 or 5 tab-separated
// fields after trimming: word, symbol and meaning, then example and translation together. The
// symbol may be empty.
std::vector<TLibraryWord> ReadWordList(const std::filesystem::path& file) {
  CheckWordListFile(file);
  std::string text = ReadWholeFile(file);
  const std::string in_file = "词表 " + file.string() + " ";
  if (StartsWith(text, "\xEF\xBB\xBF")) {
    text.erase(0, 3);
  } else if (!IsValidUtf8(text)) {
    std::optional<std::string> decoded = GbkToUtf8(text);
    if (!decoded) {
      throw std::runtime_error(in_file + "第" + std::to_string(FirstLineNotUtf8(text)) + "行：既不是 UTF-8 也不是 GBK 编码");
    }
    text = std::move(*decoded);
  }
  std::vector<TLibraryWord> words;
  std::unordered_map<std::string, int> first_lines;  // lower-case word -> its line
  const auto lines = Lines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int line = static_cast<int>(i) + 1;
    const std::string where = in_file + "第" + std::to_string(line) + "行";
    // The control-character check comes before the blank-line skip, so it covers every line.
    if (const std::string control = ControlCharacterIn(lines[i]); !control.empty()) {
      throw std::runtime_error(where + "：含有控制字符 " + control + "（只允许制表符）");
    }
    if (Trim(lines[i]).empty()) continue;
    std::vector<std::string> fields = Split(lines[i], '\t');
    for (std::string& field : fields) field = Trim(field);
    if (fields.size() < 3) {
      throw std::runtime_error(where + "：应有至少 3 个用制表符分隔的字段（单词、音标、释义），实有 " +
                               std::to_string(fields.size()) + " 个");
    }
    if (fields.size() > 5) throw std::runtime_error(where + "：字段太多（最多 5 个），实有 " + std::to_string(fields.size()) + " 个");
    if (fields[0].empty()) throw std::runtime_error(where + "：单词为空");
    if (fields[2].empty()) throw std::runtime_error(where + "：释义为空");
    if (fields.size() == 4) throw std::runtime_error(where + "：有例句却没有例句译文");
    const auto [first, added] = first_lines.emplace(ToLowerAscii(fields[0]), line);
    if (!added) {
      throw std::runtime_error(in_file + "第" + std::to_string(first->second) + "行和第" + std::to_string(line) +
                               "行：单词 " + fields[0] + " 重复");
    }
    // Every word of a list gets frequency 1; the line number is kept for later messages.
    TLibraryWord word{fields[0], fields[1], fields[2], fields.size() > 3 ? fields[3] : "", fields.size() > 4 ? fields[4] : "", 1, line};
    words.push_back(std::move(word));
  }
  // A file of only blank lines is an error, not an empty list.
  if (words.empty()) throw std::runtime_error("文件中没有单词：" + file.string());
  return words;
}

namespace {

// Same columns as the Example table, so rows can be copied across unchanged.
constexpr const char* kCreatePendingExamples =
    "create table if not exists PendingExamples (WORD_ID INTEGER, Example_Index INTEGER, EXAMPLE_Content TEXT)";

bool HasPendingTable(TAdoChannel& config) {
  return config.HasTable("PendingExamples");
}

}  // namespace

// Gives 0 when the table does not exist yet; it is created only inside an import's transaction.
int PendingExampleCount(TAdoChannel& config) {
  if (!HasPendingTable(config)) return 0;
  return static_cast<int>(config.QueryInteger("select count(*) from PendingExamples").value_or(0));
}

// With nothing pending, nothing is attached or written. Otherwise the delete and the copy run in
// one transaction on Config.db's connection. PendingExamples is emptied only after that copy
// succeeded.
bool FinishPendingExamples(TAdoChannel& config, TAdoChannel& examples, std::string& error) {
  if (PendingExampleCount(config) == 0) return true;
  // Example.db is attached to Config.db's connection so that the examples move in two set
  // statements rather than a round trip per example. Replaying after a crash between the two
  // commits must not double an example, hence the delete of what is already there.
  if (!config.RunSql("attach database ? as PendingTarget", {Text(examples.FileName())})) {
    error = examples.FileName() + "：" + config.LastError();
    return false;
  }
  const bool copied = config.InTransaction([&] {
    return config.RunSql(
               "delete from PendingTarget.Example where rowid in (select e.rowid from PendingExamples p "
               "join PendingTarget.Example e on e.WORD_ID = p.WORD_ID and e.Example_Index = p.Example_Index)") &&
           config.RunSql(
               "insert into PendingTarget.Example (WORD_ID, Example_Index, EXAMPLE_Content) "
               "select WORD_ID, Example_Index, EXAMPLE_Content from PendingExamples");
  });
  if (!copied) error = examples.FileName() + "：" + config.LastError();
  // Detached on both outcomes before any return, so a later call can attach under the same name
  // again; the result of the detach is not checked.
  config.RunSql("detach database PendingTarget");
  if (!copied) return false;
  // If emptying fails, the rows stay pending and the Config.db error is reported, although
  // Example.db already holds them.
  if (!config.ExecSql("delete from PendingExamples")) {
    error = config.FileName() + "：" + config.LastError();
    return false;
  }
  return true;
}

// The candidate is trimmed before both the emptiness test and the lookup. A name already in
// LibraryBooks stops the import before anything is written.
void RefuseUsedBookName(TAdoChannel& config, const std::string& name) {
  const std::string trimmed = Trim(name);
  if (trimmed.empty()) throw std::runtime_error("书名不能为空");
  if (config.QueryInteger("select count(*) from LibraryBooks where BOOK_NAME = ?", {Text(trimmed)}).value_or(0) > 0) {
    throw std::runtime_error("词库中已有名为「" + trimmed + "」的书本");
  }
}

// Steps: open Config.db, or for a named learner a full data center; refuse a used name; open
// Example.db unless examples are unwanted; settle earlier pending examples; read the list; write
// library book, words, pending examples and the learner's book in one transaction; finally move
// the examples. A failure before the transaction throws with no row of this import written, and a
// failure after it throws with the words kept.
TImportCounts ImportWordBook(const DataPaths& paths, const TWordImport& import, const TWordImportOptions& options) {
  const std::string name = Trim(import.book_name);
  TAdoChannel own;
  std::string error;
  if (!OpenConfigForWriting(paths, own, error)) throw std::runtime_error(error);
  // A learner's book is added through his data center, on its channel, so that the library book
  // and his book commit together.
  std::unique_ptr<TDataCenter> center;
  TUser* learner = nullptr;
  if (!Trim(options.user).empty()) {
    // The own channel is closed before the center opens the database, so the whole import runs on
    // the center's single connection.
    own.Close();
    center = std::make_unique<TDataCenter>(paths);
    if (!center->Open(error)) throw std::runtime_error(error);
    learner = FindLearnerByName(*center, Trim(options.user));
    if (learner == nullptr) throw std::runtime_error("没有用户：" + Trim(options.user));
  }
  TAdoChannel& config = center ? center->Channel() : own;
  RefuseUsedBookName(config, name);
  TAdoChannel examples;
  // OpenExampleDatabase runs only when examples are wanted; if it fails, the import stops with its
  // error and a hint naming the --no-examples option.
  const bool has_examples = !import.without_examples && OpenExampleDatabase(paths, examples, error);
  if (!import.without_examples && !has_examples) {
    throw std::runtime_error(error + "（不要例句时加 --no-examples）");
  }
  // What an earlier import left pending goes first, so that its word numbers are settled.
  if (has_examples && !FinishPendingExamples(config, examples, error)) throw std::runtime_error(error);
  // The writer gets no Example channel. With pending mode on, new words' examples go to
  // PendingExamples inside the transaction and reach Example.db only through
  // FinishPendingExamples.
  TLibraryWriter writer(config, nullptr);
  writer.KeepExamplesPending();
  if (options.replace_meanings) writer.ReplaceMeanings();
  if (options.progress) writer.SetProgress(options.progress);
  TImportCounts counts;
  std::vector<TLibraryWord> kept;
  std::vector<TMergedLine> merged;
  std::vector<TRefusedLine> refused;
  // Words given directly bypass the file reader, so merged and refused stay empty for them.
  if (import.words.empty()) {
    TWordListReading reading = ReadWordListFile(import.file, options.choice ? *options.choice : TWordListChoice{});
    kept = std::move(reading.words);
    merged = std::move(reading.merged);
    refused = std::move(reading.refused);
  } else {
    kept = import.words;
  }
  // Without Example.db the examples are cleared, so neither TotalWords nor PendingExamples
  // receives them.
  if (!has_examples) {
    for (TLibraryWord& word : kept) word.example.clear(), word.example_translation.clear();
  }
  // A page cache large enough for the indexes a big list grows keeps SQLite from spilling pages
  // to the log in the middle of the transaction.
  config.RunSql("pragma cache_size = -65536");
  const bool ok = config.InTransaction([&] {
    // Created inside the same transaction, so the pending table commits with the words.
    if (!config.RunSql(kCreatePendingExamples)) return false;
    // The book number is chosen inside the transaction, just before the book is inserted.
    counts = writer.AddWordBook({writer.NextBookNumber(kWordBook), kWordBook, "导入词表", name}, kept);
    if (learner != nullptr) {
      // If the learner's book cannot be made, the throw leaves the lambda with error holding his
      // message.
      TUserBook* book = learner->AddLibraryBook(kWordBook, counts.book, name, error);
      if (book == nullptr) throw std::runtime_error("无法把书本加入用户 " + learner->Name() + " 的书本：" + error);
      counts.user_book = book->Number();
    }
    return true;
  });
  // Inside the lambda only the pending-table statement returns false; every other failure throws.
  if (!ok) throw std::runtime_error(config.FileName() + "：" + config.LastError());
  counts.merged = std::move(merged);
  counts.refused = std::move(refused);
  // Runs once the words are committed and before the examples move, so it runs even when moving
  // the examples fails next.
  if (import.after_words_committed) import.after_words_committed();
  // A failure here throws after the words are committed; the examples stay in PendingExamples for
  // the next FinishPendingExamples.
  if (has_examples && !FinishPendingExamples(config, examples, error)) {
    throw std::runtime_error("单词已导入，例句暂未写入（下次导入或启动程序时写入）：" + error);
  }
  return counts;
}

// The header reports counts.Stored(), the new and reused counts, the replaced count when there is
// one, and the merged and refused line counts. Each list shows at most most_lines entries, refused
// before merged, plus one line for the rest. Example: most_lines 3 with 5 refused lines lists 3
// and reports 2 more. An empty list adds nothing, not even its title.
std::string ImportSummaryText(const TImportCounts& counts, const std::string& book_name, std::size_t most_lines) {
  std::string text = "已创建书本「" + book_name + "」：存入 " + std::to_string(counts.Stored()) + " 个单词（新增 " +
                     std::to_string(counts.added) + " 个，沿用词库已有的 " + std::to_string(counts.reused) + " 个";
  if (counts.replaced > 0) text += "，其中 " + std::to_string(counts.replaced) + " 个换了释义";
  text += "），合并重复的 " + std::to_string(counts.merged.size()) + " 行，拒绝 " + std::to_string(counts.refused.size()) + " 行。\n";
  auto list = [&](const std::string& title, std::size_t size, const std::function<std::string(std::size_t)>& line) {
    if (size == 0) return;
    text += title + "\n";
    for (std::size_t i = 0; i < size && i < most_lines; ++i) text += "  " + line(i) + "\n";
    if (size > most_lines) text += "  ……还有 " + std::to_string(size - most_lines) + " 行\n";
  };
  list("拒绝的行：", counts.refused.size(), [&](std::size_t i) {
    return "第" + std::to_string(counts.refused[i].line) + "行：" + counts.refused[i].reason;
  });
  list("合并的行：", counts.merged.size(), [&](std::size_t i) {
    return "第" + std::to_string(counts.merged[i].line) + "行：" + counts.merged[i].word + " 并入第" +
           std::to_string(counts.merged[i].first_line) + "行";
  });
  return text;
}

}  // namespace zidezo
