#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/DataRoot.h"
#include "data/SqlValue.h"

namespace zidezo {

class TAdoChannel;

// One word of a library word list.
struct TLibraryWord {
  std::string word;
  std::string symbol;       // phonetic symbols (Unicode IPA)
  std::string translation;  // part of speech and Chinese meaning
  std::string example;
  std::string example_translation;
  int frequency = 1;
  int line = 0;  // the line of the word list it came from (0: not from a file)
};

struct TLibrarySentence {
  std::string sentence;
  std::string explanation;
  std::string analysis;
};

// A library book as the user-books panel lists it (table LibraryBooks).
struct TLibraryBook {
  int number = 0;
  int kind = 1;  // 1 words, 2 sentences
  std::string group;
  std::string name;
};

// A line of a word list that was not imported, and why.
struct TRefusedLine {
  int line = 0;
  std::string reason;
};

// A word listed again in a word list: its meanings were joined to the first listing's.
struct TMergedLine {
  int line = 0;
  int first_line = 0;
  std::string word;
};

struct TImportCounts {
  int added = 0;     // words new to the library
  int reused = 0;    // words the library already held
  int replaced = 0;  // of those, words whose meaning the list replaced
  int book = 0;      // the new library book
  int user_book = 0;  // the learner's new book (0 when none was asked for)
  std::vector<TMergedLine> merged;
  std::vector<TRefusedLine> refused;
  int Stored() const { return added + reused; }
};

// Thrown when the learner cancelled an import; nothing of it was stored.
class TImportCancelled : public std::runtime_error {
 public:
  TImportCancelled() : std::runtime_error("导入已取消，什么也没有改变") {}
};

// Writes library books into Config.db (and their examples into Example.db when given).
// Callers run it inside a transaction; every failure throws std::runtime_error.
class TLibraryWriter {
 public:
  TLibraryWriter(TAdoChannel& config, TAdoChannel* examples);
  // Examples go into Config.db's PendingExamples table instead of Example.db, so that they
  // commit together with their words; FinishPendingExamples moves them on.
  void KeepExamplesPending() { pending_examples_ = true; }
  // Words the library already holds get the list's meaning instead of keeping theirs.
  void ReplaceMeanings() { replace_meanings_ = true; }
  // Called every few hundred words with the words written so far and all of them; returning
  // false cancels: AddWordBook throws TImportCancelled and the caller's transaction rolls back.
  void SetProgress(std::function<bool(int done, int total)> progress) { progress_ = std::move(progress); }

  // Adds a word book; words already in the library keep their row and are reused.
  TImportCounts AddWordBook(const TLibraryBook& book, const std::vector<TLibraryWord>& words);
  void AddSentenceBook(const TLibraryBook& book, const std::vector<TLibrarySentence>& sentences);
  // The next free library book number of a kind (word books below 1000, sentence books from 1001).
  int NextBookNumber(int kind);

 private:
  int WordNumber(const TLibraryWord& word, TImportCounts& counts);
  // Reads the library's word names once, with room for more to come.
  void LoadNames(std::size_t more);
  void Run(TAdoChannel& channel, const std::string& sql, const SqlParams& params);

  TAdoChannel& config_;
  TAdoChannel* examples_;
  // The library's words by lower-case name, read once.
  std::unordered_map<std::string, int> word_numbers_;
  bool names_loaded_ = false;
  int next_word_ = 0;
  bool pending_examples_ = false;
  bool replace_meanings_ = false;
  std::function<bool(int, int)> progress_;
};

// The library books of data/library (books.tsv and the files it names), in file order.
// Throws std::runtime_error naming the file and line of a malformed entry.
void LoadShippedLibrary(TLibraryWriter& writer, const std::filesystem::path& data_dir);

// The library books of an installation, in their order.
std::vector<TLibraryBook> LibraryBooks(TAdoChannel& config);

// Reads a word list for import: one word per line, tab-separated word, phonetic symbols,
// translation, and optionally an example and its translation. UTF-8 (with or without a byte-order
// mark) or GBK. Only regular files up to kMaxWordListBytes are read. Throws std::runtime_error
// naming the file, the line and what is wrong: control characters other than tab, a word listed
// twice (both lines), missing fields.
std::vector<TLibraryWord> ReadWordList(const std::filesystem::path& file);
inline constexpr std::uintmax_t kMaxWordListBytes = 256u * 1024 * 1024;
// Refuses, before anything is read, what is no regular file of sensible size (a folder, a device,
// a pipe, a file beyond kMaxWordListBytes): throws std::runtime_error naming it.
void CheckWordListFile(const std::filesystem::path& file);

struct TWordListChoice;

struct TWordImport {
  std::filesystem::path file;  // read with ReadWordListFile when words is empty
  std::string book_name;      // must be new and not blank
  bool without_examples = false;  // import even when Example.db is missing or damaged
  // Runs after the words are committed and before the examples reach Example.db; tests throw
  // from it to show what a crash at that moment leaves.
  std::function<void()> after_words_committed;
  std::vector<TLibraryWord> words;  // words already read (from another kind of file)
};

// What a learner may add to an import.
struct TWordImportOptions {
  // How the file is read where detection should not decide (encoding, separator, columns).
  std::shared_ptr<const TWordListChoice> choice;
  bool replace_meanings = false;  // words already in the library take the list's meaning
  // The learner (name or number) whose books gain the new book, in the same transaction.
  std::string user;
  // Progress of the writing; returning false cancels the import (TImportCancelled, nothing stored).
  std::function<bool(int done, int total)> progress;
};

// Throws std::runtime_error when the name (trimmed) is blank or already a book's in config.
void RefuseUsedBookName(TAdoChannel& config, const std::string& name);

// Imports a word list as a new library book. A word listed twice is merged (meanings joined) and
// a line that cannot be stored is refused; both are reported in the counts, with their lines. Atomic across Config.db and Example.db: the words,
// the book and the examples commit together in Config.db (the examples in PendingExamples), then
// the examples move into Example.db. A crash at any moment leaves the whole import or nothing:
// examples still pending are moved by the next import or start of the program. Refuses a
// Config.db of another version. Throws std::runtime_error saying what and where; changes nothing
// then.
TImportCounts ImportWordBook(const DataPaths& paths, const TWordImport& import, const TWordImportOptions& options = {});

// What an import did, for the learner: the book, how many words were stored, merged and refused,
// and the merged and refused lines (at most most_lines of each, then how many more).
std::string ImportSummaryText(const TImportCounts& counts, const std::string& book_name, std::size_t most_lines = 20);

// Moves examples a committed import left pending into Example.db (idempotent); false with error
// set when that fails (the examples stay pending, nothing is lost).
bool FinishPendingExamples(TAdoChannel& config, TAdoChannel& examples, std::string& error);
// The number of examples still pending (0 when there is no such table).
int PendingExampleCount(TAdoChannel& config);

}  // namespace zidezo
