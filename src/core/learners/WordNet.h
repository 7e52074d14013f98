#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zidezo {

// WordNet's four parts of speech, in the order its files and our entries list them.
enum class TWordClass { kNoun, kVerb, kAdjective, kAdverb };
inline constexpr std::array<TWordClass, 4> kWordClasses{TWordClass::kNoun, TWordClass::kVerb, TWordClass::kAdjective,
                                                        TWordClass::kAdverb};

// One sense of a word: its definition, the example sentences of its gloss, the other words of its
// synonym set and the word's own antonyms in that sense (words as WordNet writes them, "_" made blanks).
struct TWordSense {
  std::string definition;
  std::vector<std::string> examples;
  std::vector<std::string> synonyms;
  std::vector<std::string> antonyms;
};

// The senses of one base form in one part of speech, most frequent first.
struct TWordSenseGroup {
  TWordClass wordClass = TWordClass::kNoun;
  std::string lemma;
  std::vector<TWordSense> senses;
};

// A word's English explanation: every base form the word has, grouped by part of speech.
struct TEnglishEntry {
  std::string word;
  std::vector<TWordSenseGroup> groups;
  bool Empty() const { return groups.empty(); }
};

// The WordNet 3.0 database in its documented text format (index.*, data.*, *.exc). The sorted index
// files are searched on disk, each data record read at its offset; only the small exception lists
// are held in memory (read on first use). Safe to use from several threads.
class TWordNet {
 public:
  explicit TWordNet(std::filesystem::path folder);
  ~TWordNet();
  TWordNet(const TWordNet&) = delete;
  TWordNet& operator=(const TWordNet&) = delete;

  // True when the folder holds the index and data files of all four parts of speech.
  bool Available() const { return available_; }
  const std::filesystem::path& Folder() const { return folder_; }

  // The base forms of the word in the part of speech that the database knows, as morphy finds them:
  // the word itself, the forms of the exception list, then the forms the detachment rules give;
  // lower case, blanks for "_", no repeats. Empty when nothing is found.
  std::vector<std::string> BaseForms(std::string_view word, TWordClass wordClass) const;
  // The base forms over all parts of speech (the word's own form first where it is one).
  std::vector<std::string> BaseForms(std::string_view word) const;
  bool Has(std::string_view word) const;
  // The senses of every base form of the word; empty when there are none or the database is missing.
  TEnglishEntry Entry(std::string_view word) const;

 private:
  struct TFile {
    int descriptor = -1;
    long long size = 0;
  };

  std::optional<std::string> IndexLine(TWordClass wordClass, std::string_view key) const;
  std::string DataLine(TWordClass wordClass, long long offset) const;
  const std::multimap<std::string, std::string>& Exceptions(TWordClass wordClass) const;
  TWordSense ReadSense(TWordClass wordClass, long long offset, const std::string& lemma) const;
  std::vector<std::string> FormsOf(const std::string& key, TWordClass wordClass) const;

  std::filesystem::path folder_;
  bool available_ = false;
  std::array<TFile, 4> index_{}, data_{};
  mutable std::once_flag exceptions_once_;
  mutable std::array<std::multimap<std::string, std::string>, 4> exceptions_;
};

// The Chinese name with the abbreviation: "名词 n.", "动词 v.", "形容词 adj.", "副词 adv.".
std::string WordClassCaption(TWordClass wordClass);
// The abbreviation alone: "n.", "v.", "adj.", "adv.".
std::string WordClassAbbreviation(TWordClass wordClass);

}  // namespace zidezo
