#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zidezo {

class TEnglishDictionary;
class TUser;
class TUserBook;

// One item of a book's printable set: the texts that are printed and the reciting figures by
// which the print windows filter and sort.
struct TPrintableItem {
  int reference = 0;
  std::string name;         // words: the word
  std::string symbol;       // words: the phonetic transcription
  std::string translation;  // words
  std::string example;      // words
  std::string english;      // words without translation: the English dictionary's explanation
  std::string content;      // sentences: the sentence
  std::string explanation;  // sentences
  std::string analysis;     // sentences
  int ability = 0;
  int round = 0;
  int random = 0;
};

// The category choice of the word-list window: every word, the words in any of the learner's
// own categories, the words the dictionary classes, or the words of one category.
struct TCategoryChoice {
  enum class TKind { kAll, kUser, kDictionary, kCategory };
  TKind kind = TKind::kAll;
  int category = 0;  // for kCategory
  std::string caption;
};

// "所有分类", "用户分类", "词典分类", then the learner's categories (his own first, then the shared ones).
std::vector<TCategoryChoice> CategoryChoices(TUser& user);

// The book's printable set in the book's order (word books within the book's letter range and
// narrowed by the category; the category is ignored for sentence books). nullopt with an error
// text when the book cannot be read.
std::optional<std::vector<TPrintableItem>> ReadPrintableSet(TUserBook& book, const TCategoryChoice& category,
                                                            std::string& error);

// Gives each word without a translation the dictionary's English explanation (when it has one),
// so that the list prints that instead of "没有释义。".
void AddEnglishExplanations(std::vector<TPrintableItem>& items, TEnglishDictionary& dictionary);

// The filter group of the print windows: the memory score between two bounds and the reciting
// count compared with a number.
struct TPrintFilter {
  enum class TComparison { kAtLeast, kAtMost, kEqual };  // " >=", " <=", " =="
  int min_ability = 0;
  int max_ability = 4;
  TComparison comparison = TComparison::kAtLeast;
  int rounds = 3;

  bool Passes(const TPrintableItem& item) const;
  // The items that pass, in their order.
  std::vector<TPrintableItem> Apply(const std::vector<TPrintableItem>& items) const;
};

// The sortable columns of the print windows' grid.
enum class TPrintColumn { kName, kAbility, kRound, kRandom };

// Sorts by the column, ascending or descending; items that compare equal keep their order. Names
// compare without regard to letter case (sentence books sort by the sentence).
void SortPrintable(std::vector<TPrintableItem>& items, TPrintColumn column, bool descending);

}  // namespace zidezo
