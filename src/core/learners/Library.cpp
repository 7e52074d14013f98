#include "learners/Library.h"


#include <charconv>
#include <cstdio>
#include <stdexcept>

#include "base/CodePage.h"
#include "base/Files.h"
#include "base/Text.h"
#include "learners/UserBook.h"
#include "data/AdoChannel.h"
#include "data/Installation.h"
#include "data/ReferenceContent.h"

namespace zidezo {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines = Split(text, '\n');
  for (std::string& line : lines) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
  }
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

std::string WordExample(const TLibraryWord& word) {
  if (word.example_translation.empty()) return word.example;
  return word.example + "\r\n" + word.example_translation;
}

int ParseNumber(const std::string& text, const std::string& where) {
  int value = 0;
  auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) {
    throw std::runtime_error(where + "：\"" + text + "\" 不是整数");
  }
  return value;
}

}  // namespace

TLibraryWriter::TLibraryWriter(TAdoChannel& config, TAdoChannel* examples) : config_(config), examples_(examples) {}

void TLibraryWriter::Run(TAdoChannel& channel, const std::string& sql, const SqlParams& params) {
  if (!channel.RunSql(sql, params)) throw std::runtime_error(channel.LastError());
}

int TLibraryWriter::WordNumber(const TLibraryWord& word, TImportCounts& counts) {
  if (!names_loaded_) {
    auto rows = config_.Query("select WORD_ID, WORD_NAME from TotalWords");
    if (!rows) throw std::runtime_error(config_.LastError());
    for (rows->First(); !rows->Eof(); rows->Next()) {
      word_numbers_.emplace(ToLowerAscii(rows->TextViewAt(1)), rows->IntegerAt(0));
      next_word_ = std::max(next_word_, static_cast<int>(rows->IntegerAt(0)));
    }
    names_loaded_ = true;
  }
  const std::string key = ToLowerAscii(word.word);
  if (auto found = word_numbers_.find(key); found != word_numbers_.end()) {
    ++counts.reused;
    return found->second;
  }
  const int number = ++next_word_;
  Run(config_,
      "insert into TotalWords (WORD_ID, WORD_NAME, WORD_SYMBOL, WORD_NEWSYMBOL, WORD_TRANS, WORD_EXPLAIN, WORD_SYNONYMY, "
      "WORD_ANTONYM, WORD_GREANTONYM, WORD_ANALOPY, WORD_EXAMPLE, WORD_AFFIX, WORD_AIDS, WORD_USAGE, WORD_CLASS) "
      "values (?, ?, ?, ?, ?, '', '', '', '', '', ?, '', '', 0, ',')",
      {Int(number), Text(word.word), Text(word.symbol), Text(word.symbol), Text(word.translation), Text(WordExample(word))});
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

int TLibraryWriter::NextBookNumber(int kind) {
  const auto highest = config_.QueryInteger("select Max(BOOK_ID) from LibraryBooks where Category = ?", {Int(kind)});
  const int first = kind == 2 ? 1001 : 1;
  return std::max(first, static_cast<int>(highest.value_or(0)) + 1);
}

TImportCounts TLibraryWriter::AddWordBook(const TLibraryBook& book, const std::vector<TLibraryWord>& words) {
  TImportCounts counts;
  counts.book = book.number;
  const int sequence = static_cast<int>(config_.QueryInteger("select count(*) from LibraryBooks").value_or(0));
  Run(config_, "insert into LibraryBooks (BOOK_ID, Category, GroupName, BOOK_NAME, Sequence) values (?, 1, ?, ?, ?)",
      {Int(book.number), Text(book.group), Text(book.name), Int(sequence)});
  int index = 0;
  for (const TLibraryWord& word : words) {
    const int number = WordNumber(word, counts);
    Run(config_, "insert into Words (BOOK_ID, REFERENCE_ID, Word_Index, Word_Frequency) values (?, ?, ?, ?)",
        {Int(book.number), Int(number), Int(++index), Int(word.frequency)});
  }
  return counts;
}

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

void LoadShippedLibrary(TLibraryWriter& writer, const std::filesystem::path& data_dir) {
  const auto folder = data_dir / "library";
  const TableFile books = ReadTableFile(folder / "books.tsv");
  for (std::size_t row = 0; row < books.rows.size(); ++row) {
    const auto& values = books.rows[row];
    const std::string where = (folder / "books.tsv").string() + " 第" + std::to_string(books.line_numbers[row]) + "行";
    if (values.size() < 5) throw std::runtime_error(where + "：字段不足");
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

std::vector<TLibraryBook> LibraryBooks(TAdoChannel& config) {
  std::vector<TLibraryBook> books;
  auto rows = config.Query("select BOOK_ID, Category, GroupName, BOOK_NAME from LibraryBooks order by Sequence, BOOK_ID");
  if (!rows) return books;
  for (rows->First(); !rows->Eof(); rows->Next()) {
    books.push_back({rows->AsInt("BOOK_ID"), rows->AsInt("Category"), rows->AsText("GroupName"), rows->AsText("BOOK_NAME")});
  }
  return books;
}

namespace {

// Only a regular file of sensible size is a word list: a folder, a device or a pipe is refused
// before anything is read.
void CheckWordListFile(const std::filesystem::path& file) {
  namespace fs = std::filesystem;
  std::error_code failure;
  const fs::file_status status = fs::status(file, failure);
  if (failure || !fs::exists(status)) throw std::runtime_error("词表文件不存在：" + file.string());
  if (fs::is_directory(status)) throw std::runtime_error("词表不是文件，而是文件夹：" + file.string());
  if (!fs::is_regular_file(status)) throw std::runtime_error("词表不是普通文件（设备、管道或套接字）：" + file.string());
  const std::uintmax_t size = fs::file_size(file, failure);
  if (failure) throw std::runtime_error("读不到词表文件的大小：" + file.string() + "：" + failure.message());
  if (size > kMaxWordListBytes) {
    throw std::runtime_error("词表文件太大（" + std::to_string(size / (1024 * 1024)) + " MB，最多 256 MB）：" + file.string());
  }
}

// The 1-based line of the first byte sequence that is no UTF-8.
std::size_t FirstLineNotUtf8(const std::string& text) {
  std::size_t line = 1;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (!IsValidUtf8(std::string_view(text).substr(start, end - start))) return line;
    start = end + 1;
    ++line;
  }
  return 0;
}

std::string ControlCharacterIn(std::string_view line) {
  for (const char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && byte != '\t') || byte == 0x7F) {
      char code[8];
      std::snprintf(code, sizeof code, "0x%02X", byte);
      return code;
    }
  }
  return {};
}

}  // namespace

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
    TLibraryWord word{fields[0], fields[1], fields[2], fields.size() > 3 ? fields[3] : "", fields.size() > 4 ? fields[4] : "", 1, line};
    words.push_back(std::move(word));
  }
  if (words.empty()) throw std::runtime_error("文件中没有单词：" + file.string());
  return words;
}

namespace {

constexpr const char* kCreatePendingExamples =
    "create table if not exists PendingExamples (WORD_ID INTEGER, Example_Index INTEGER, EXAMPLE_Content TEXT)";

bool HasPendingTable(TAdoChannel& config) {
  return config.HasTable("PendingExamples");
}

}  // namespace

int PendingExampleCount(TAdoChannel& config) {
  if (!HasPendingTable(config)) return 0;
  return static_cast<int>(config.QueryInteger("select count(*) from PendingExamples").value_or(0));
}

bool FinishPendingExamples(TAdoChannel& config, TAdoChannel& examples, std::string& error) {
  if (PendingExampleCount(config) == 0) return true;
  auto rows = config.Query("select WORD_ID, Example_Index, EXAMPLE_Content from PendingExamples");
  if (!rows) {
    error = config.FileName() + "：" + config.LastError();
    return false;
  }
  // Replaying after a crash between the two commits must not double an example.
  const bool copied = examples.InTransaction([&] {
    for (rows->First(); !rows->Eof(); rows->Next()) {
      const SqlParams key{Int(rows->IntegerAt(0)), Int(rows->IntegerAt(1))};
      if (!examples.RunSql("delete from Example where WORD_ID = ? and Example_Index = ?", key) ||
          !examples.RunSql("insert into Example (WORD_ID, Example_Index, EXAMPLE_Content) values (?, ?, ?)",
                           {key[0], key[1], Text(rows->TextAt(2))})) {
        return false;
      }
    }
    return true;
  });
  if (!copied || !config.ExecSql("delete from PendingExamples")) {
    error = copied ? config.FileName() + "：" + config.LastError() : examples.FileName() + "：" + examples.LastError();
    return false;
  }
  return true;
}

TImportCounts ImportWordBook(const DataPaths& paths, const TWordImport& import) {
  const std::string name = Trim(import.book_name);
  if (name.empty()) throw std::runtime_error("书名不能为空");
  TAdoChannel config;
  std::string error;
  if (!OpenConfigForWriting(paths, config, error)) throw std::runtime_error(error);
  TAdoChannel examples;
  const bool has_examples = !import.without_examples && OpenExampleDatabase(paths, examples, error);
  if (!import.without_examples && !has_examples) {
    throw std::runtime_error(error + "（不要例句时加 --no-examples）");
  }
  // What an earlier import left pending goes first, so that its word numbers are settled.
  if (has_examples && !FinishPendingExamples(config, examples, error)) throw std::runtime_error(error);
  if (config.QueryInteger("select count(*) from LibraryBooks where BOOK_NAME = ?", {Text(name)}).value_or(0) > 0) {
    throw std::runtime_error("词库中已有名为「" + name + "」的书本");
  }
  TLibraryWriter writer(config, nullptr);
  writer.KeepExamplesPending();
  TImportCounts counts;
  std::vector<TLibraryWord> kept = import.words.empty() ? ReadWordList(import.file) : import.words;
  if (!has_examples) {
    for (TLibraryWord& word : kept) word.example.clear(), word.example_translation.clear();
  }
  const bool ok = config.InTransaction([&] {
    if (!config.RunSql(kCreatePendingExamples)) return false;
    counts = writer.AddWordBook({writer.NextBookNumber(kWordBook), kWordBook, "导入词表", name}, kept);
    return true;
  });
  if (!ok) throw std::runtime_error(config.FileName() + "：" + config.LastError());
  if (import.after_words_committed) import.after_words_committed();
  if (has_examples && !FinishPendingExamples(config, examples, error)) {
    throw std::runtime_error("单词已导入，例句暂未写入（下次导入或启动程序时写入）：" + error);
  }
  return counts;
}

}  // namespace zidezo
