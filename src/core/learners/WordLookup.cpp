/*
 * Turns a typed word or phrase into candidate dictionary forms, and serves word data from the main
 * channel and two optional databases. The candidates come from the text itself, from irregular
 * forms looked up in table Irregular and from hand-written suffix rules. TWordLookup keeps a
 * reference to the main channel for its whole life. It opens the example and dictionary channels
 * lazily through OpenOnce and remembers a failed open, so that open is not tried again. Values are
 * passed as bound parameters, and a missing count or row becomes 0, an empty list or null.
 */
#include "learners/WordLookup.h"

#include <algorithm>

#include "base/Text.h"
#include "data/AdoChannel.h"
#include "data/ServerSettings.h"

namespace zidezo {
namespace {

// Returns false when the text is shorter than the suffix, so the substr start can never wrap below
// zero; the comparison ignores letter case.
bool EndsNoCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

// Asking for more letters than the word has gives an empty string; without the check, size minus
// count would wrap around and substr would return the whole word.
std::string Minus(std::string_view word, std::size_t count) {
  return std::string(word.substr(0, word.size() >= count ? word.size() - count : 0));
}

// "stopped": the two letters before the ending are the same, so the doubled one goes too.
bool DoubledBefore(std::string_view word, std::size_t ending) {
  // Words of four letters or fewer never count as doubled; with a 3-letter ending this keeps last
  // - 1 from wrapping below zero.
  if (word.size() <= 4) return false;
  // For "running" (7 letters, ending 3) last is 3 and last - 1 is 2, both 'n', so the caller adds
  // "run".
  const std::size_t last = word.size() - ending - 1;
  return ToLowerAscii(word.substr(last, 1)) == ToLowerAscii(word.substr(last - 1, 1));
}

// Wraps the word as "/word/" and searches the slash-bordered column text for it, so only a whole
// alternative matches: "/was/" is found in "/was/were/" but "/as/" is not. Every matching row's
// WordName is appended, trimmed, and repeats are kept.
void AddIrregularForms(TAdoChannel& channel, const std::string& word, std::vector<std::string>& forms) {
  std::string probe("/");
  probe += ToLowerAscii(word);
  probe += "/";
  auto rows = channel.Query(
      "select WordName from Irregular where instr('/' || lower(PastStyle) || '/', ?) > 0 "
      "or instr('/' || lower(FinishStyle) || '/', ?) > 0",
      {Text(probe), Text(probe)});
  for (; rows && !rows->Eof(); rows->Next()) forms.push_back(Trim(rows->AsText("WordName")));
}

// The suffix rules, tried in order until one applies.
void AddSuffixForms(const std::string& w, std::vector<std::string>& forms) {
  // Only the first branch whose ending matches runs, so the order decides; for example, an "ies"
  // word is handled only in the final "s" branch.
  if (EndsNoCase(w, "al")) {
    forms.push_back(Minus(w, 2));
  } else if (EndsNoCase(w, "ed")) {
    // "studied" gives "study". Other "ed" words give the stems without "ed" and without "d":
    // "hoped" gives "hop" and "hope". A doubled consonant adds a third stem, so "stopped" also
    // gives "stop".
    if (EndsNoCase(w, "ied")) {
      forms.push_back(Minus(w, 3) + "y");
    } else {
      forms.push_back(Minus(w, 2));
      forms.push_back(Minus(w, 1));
      if (DoubledBefore(w, 2)) forms.push_back(Minus(w, 3));
    }
  } else if (EndsNoCase(w, "er")) {
    // "happier" gives "happy"; otherwise two letters go, so "faster" gives "fast".
    forms.push_back(EndsNoCase(w, "ier") ? Minus(w, 3) + "y" : Minus(w, 2));
  } else if (EndsNoCase(w, "est")) {
    // "busiest" gives "busy", "fastest" gives "fast".
    forms.push_back(EndsNoCase(w, "iest") ? Minus(w, 4) + "y" : Minus(w, 3));
  } else if (EndsNoCase(w, "ing")) {
    // "making" gives "mak" and "make"; "running" adds "run" as well.
    forms.push_back(Minus(w, 3));
    forms.push_back(Minus(w, 3) + "e");
    if (DoubledBefore(w, 3)) forms.push_back(Minus(w, 4));
  } else if (EndsNoCase(w, "ly")) {
    // "happily" gives "happy", "slowly" gives "slow".
    forms.push_back(EndsNoCase(w, "ily") ? Minus(w, 3) + "y" : Minus(w, 2));
  } else if (EndsNoCase(w, "ment")) {
    forms.push_back(Minus(w, 4));
  } else if (EndsNoCase(w, "s")) {
    // The stem without the final "s" always comes first, then at most one more: "kindness" adds
    // "kindnes" and "kind", "cities" adds "citie" and "city", "boxes" adds "boxe" and "box".
    forms.push_back(Minus(w, 1));
    if (EndsNoCase(w, "ness")) {
      forms.push_back(Minus(w, 4));
    } else if (EndsNoCase(w, "ies")) {
      forms.push_back(Minus(w, 3) + "y");
    } else if (EndsNoCase(w, "es")) {
      forms.push_back(Minus(w, 2));
    }
  }
}

// The typed text always comes first. A possessive adds its form without "'s" and skips the suffix
// rules, although the irregular lookup still uses the full text. Repeats are not removed.
std::vector<std::string> FormsOfWord(TAdoChannel& channel, const std::string& w) {
  std::vector<std::string> forms{w};
  const bool possessive = EndsNoCase(w, "'s");
  if (possessive) forms.push_back(Minus(w, 2));
  AddIrregularForms(channel, w, forms);
  if (!possessive) AddSuffixForms(w, forms);
  return forms;
}

}  // namespace

std::string LibraryItemColumns() {
  return "TotalWords.*, TotalWords.WORD_ID as REFERENCE_ID, 0 as ABILITY, 0 as WORD_ROUND, 1 as Word_Frequency, "
         "12 as Speed, 0 as UPDATE_DATE, 0 as Real_Date, 0 as BOOK_INDEX";
}

// Only the first blank-separated word is inflected, and the trimmed rest is appended after one
// blank to every form. "looked up" gives "looked up", "look up" and "looke up", plus any irregular
// matches. Blank-only input gives an empty list and runs no query.
std::vector<std::string> WordForms(TAdoChannel& channel, std::string_view text) {
  const std::string trimmed = Trim(text);
  if (trimmed.empty()) return {};
  const std::size_t space = trimmed.find(' ');
  if (space == std::string::npos) return FormsOfWord(channel, trimmed);
  const std::string rest = Trim(trimmed.substr(space));
  auto forms = FormsOfWord(channel, Trim(trimmed.substr(0, space)));
  for (auto& form : forms) {
    form += ' ';
    form += rest;
  }
  return forms;
}

// Whether each optional database exists is decided once, here, so a file that appears later is
// never opened. The error_code overload keeps a bad path from throwing, and a ServerTargetFor
// value also counts as present.
TWordLookup::TWordLookup(TAdoChannel& main, const DataPaths& paths)
    : main_(main), example_file_(paths.ExampleDatabase()), dictionary_file_(paths.DictionaryDatabase()) {
  std::error_code ignored;
  has_examples_ = std::filesystem::is_regular_file(example_file_, ignored) || ServerTargetFor(example_file_).has_value();
  has_dictionary_ =
      std::filesystem::is_regular_file(dictionary_file_, ignored) || ServerTargetFor(dictionary_file_).has_value();
}

TWordLookup::~TWordLookup() = default;

std::vector<std::unique_ptr<TWord>> TWordLookup::FindWords(int user, const std::vector<std::string>& names,
                                                           const std::string& typed, TUserBook* book) {
  std::vector<std::unique_ptr<TWord>> words;
  // One placeholder is bound per name; an empty list skips the query and goes straight to the
  // single typed-name word below.
  if (!names.empty()) {
    SqlParams params(names.begin(), names.end());
    auto rows = main_.Query("select " + LibraryItemColumns() + " from TotalWords where WORD_NAME in (" +
                                Placeholders(names.size()) + ") order by WORD_ID",
                            params);
    TWordLoad load;
    load.book = book;
    load.user = user;
    for (; rows && !rows->Eof(); rows->Next()) {
      // Each word gets the main channel and the book; the shared load settings carry the user and
      // book into LoadFromWordRow.
      words.push_back(std::make_unique<TWord>(main_, book));
      words.back()->LoadFromWordRow(*rows, load);
    }
  }
  // Reached when names is empty or no row matched: the caller still gets exactly one word,
  // carrying the user and the typed text.
  if (words.empty()) {
    words.push_back(std::make_unique<TWord>(main_, book));
    words.back()->user = user;
    words.back()->name = typed;
  }
  return words;
}

// True only when the update ran and changed at least one row, so an unknown word number gives
// false.
bool TWordLookup::SaveWordClass(const TWord& word) {
  return main_.ExecSql("update TotalWords set WORD_CLASS = ? where Word_ID = ?",
                       {Text(word.sharedCategories), Int(word.number)}) &&
         main_.Changes() > 0;
}

int TWordLookup::WordCountOfBook(int libraryBook) {
  return static_cast<int>(
      main_.QueryInteger("select Count(*) as WordCount from Words where BOOK_ID = ?", {Int(libraryBook)}).value_or(0));
}

int TWordLookup::SentenceCountOfBook(int libraryBook) {
  return static_cast<int>(main_.QueryInteger("select Count(*) from Sentences where BOOK_ID = ?", {Int(libraryBook)}).value_or(0));
}

TAdoChannel* TWordLookup::OpenOnce(std::unique_ptr<TAdoChannel>& channel, bool exists,
                                   const std::filesystem::path& file, bool& failed) {
  // Returns the cached channel when one is open. Otherwise it opens only if the file was seen at
  // construction and no earlier attempt failed. The channel is stored only after OpenDatabase
  // succeeds.
  if (channel) return channel.get();
  if (!exists || failed) return nullptr;
  auto opened = std::make_unique<TAdoChannel>();
  if (!opened->OpenDatabase(file.string())) {
    failed = true;  // asked once; the services answer empty from then on
    return nullptr;
  }
  channel = std::move(opened);
  return channel.get();
}

TAdoChannel* TWordLookup::ExampleChannel() {
  return OpenOnce(example_, has_examples_, example_file_, example_failed_);
}

TAdoChannel* TWordLookup::DictionaryChannel() {
  return OpenOnce(dictionary_, has_dictionary_, dictionary_file_, dictionary_failed_);
}

int TWordLookup::CountOn(TAdoChannel* channel, const std::string& sql, int word) {
  // A missing channel, or a query that yields no value, counts as 0.
  if (!channel) return 0;
  return static_cast<int>(channel->QueryInteger(sql, {Int(word)}).value_or(0));
}

std::vector<TExample> TWordLookup::Examples(int word) {
  std::vector<TExample> examples;
  TAdoChannel* channel = ExampleChannel();
  if (!channel) return examples;
  auto rows = channel->Query("select EXAMPLE_Content from Example where WORD_ID = ? order by Example_Index ASC",
                             {Int(word)});
  // Rows arrive in Example_Index order, and each text is trimmed.
  for (; rows && !rows->Eof(); rows->Next()) examples.push_back({Trim(rows->AsText("EXAMPLE_Content")), true});
  return examples;
}

bool TWordLookup::HasExamples(int word) {
  return CountOn(ExampleChannel(), "select Count(*) as ExampleCount from Example where WORD_ID = ?", word) > 0;
}

std::unique_ptr<TMemoryStream> TWordLookup::DictionaryNote(int word) {
  TAdoChannel* channel = DictionaryChannel();
  if (!channel) return nullptr;
  auto rows = channel->Query("select WORD_NOTE from Dictionary where WORD_ID = ?", {Int(word)});
  // Only the first matching row's blob is used; no row gives null, the same as a missing
  // dictionary.
  if (!rows || rows->Eof()) return nullptr;
  return std::make_unique<TMemoryStream>(rows->AsBlob("WORD_NOTE"));
}

bool TWordLookup::HasDictionaryNote(int word) {
  return CountOn(DictionaryChannel(), "select Count(*) as ExplainCount from Dictionary where WORD_ID = ?", word) > 0;
}

int TWordLookup::NewSharedCategory(const std::string& name) {
  int number = 0;
  // The next number is read and inserted inside one transaction. With no shared rows yet, Max
  // yields no value, so 0 + 1 is raised to kFirstSharedCategory (100001). After 100005 the next
  // number is 100006. If the transaction fails, the method returns 0.
  const bool stored = main_.InTransaction([&] {
    const auto highest = main_.QueryInteger("select Max(Sequence) as MaxSequence from Category where User_ID = ?",
                                            {Int(kSharedCategoryUser)});
    number = std::max<int>(static_cast<int>(highest.value_or(0)) + 1, kFirstSharedCategory);
    return main_.RunSql("insert into Category(User_ID, Sequence, Class_Name) values(?, ?, ?)",
                        {Int(kSharedCategoryUser), Int(number), Text(name)});
  });
  return stored ? number : 0;
}

}  // namespace zidezo
