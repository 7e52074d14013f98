#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "base/Bytes.h"
#include "data/DataRoot.h"
#include "learners/WordNet.h"

namespace zidezo {

class TWord;
class TWordLookup;

// Said where an English explanation is asked for and neither source has one.
inline constexpr const char* kNoEnglishExplanation = "没有英英解释";
// Where WordNet is looked for when the settings file names no folder.
inline constexpr const char* kDefaultWordNetFolder = "/usr/share/wordnet";

// A word's English explanation and where it came from.
struct TEnglishExplanation {
  enum class TSource { kNone, kStored, kWordNet };
  TSource source = TSource::kNone;
  Bytes stored;           // kStored: the installation's entry as stored (a compressed blob)
  TEnglishEntry wordNet;  // kWordNet: WordNet's senses of the word's base forms
};

// The English dictionary of the program: the installation's own entries (table Dictionary of
// REVeru.db, by word number) win; a word without one is explained by WordNet (by its name and its
// base forms). Without either source a word simply has no explanation.
class TEnglishDictionary {
 public:
  TEnglishDictionary(TWordLookup& stored, const std::filesystem::path& wordNetFolder);
  ~TEnglishDictionary();

  // number is the library's word number (0 or less for a word that is not in the library).
  bool Has(int number, std::string_view name);
  TEnglishExplanation Explain(int number, std::string_view name);
  // An item of a book or list: a sentence is explained only by a stored entry.
  bool Has(const TWord& item);
  TEnglishExplanation Explain(const TWord& item);
  // The explanation as one line of plain text (for printed lists and the word information):
  // a stored entry's text, or WordNet's first senses per part of speech as "v. definition; ...".
  // Empty when there is none.
  std::string Summary(int number, std::string_view name, std::size_t sensesPerClass = 2);

  const TWordNet& WordNet() const { return *wordnet_; }
  // Looks for WordNet in another folder from now on (a missing folder turns WordNet off).
  void UseWordNetFolder(const std::filesystem::path& folder);

 private:
  TWordLookup& stored_;
  std::unique_ptr<TWordNet> wordnet_;
};

// The WordNet folder of an installation: key WordNetFolder of section [Dictionary] of its settings
// file, else $ZIDEZO_WORDNET_DIR, else kDefaultWordNetFolder.
std::filesystem::path WordNetFolder(const DataPaths& paths);

// WordNet's senses as a document for the reading view: the word, then per part of speech and base
// form the numbered senses with their examples, synonyms ("近义：") and antonyms ("反义："), and
// the source at the end.
std::string WordNetHtml(const TEnglishEntry& entry);
// The first senses of each part of speech as one line: "v. move ...; travel ... n. ...".
std::string WordNetSummary(const TEnglishEntry& entry, std::size_t sensesPerClass);

}  // namespace zidezo
