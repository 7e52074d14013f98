#pragma once

#include <memory>
#include <string>
#include <vector>

#include "reciting/modes/TwoLineStrategy.h"

namespace zidezo {

class TWordInformation;

// Help topics of the look-up modes.
inline constexpr const char* kSearchTopic = "6C1F0B8E2A7D4C3F9E5B1A0D8C7E6F21";
inline constexpr const char* kRelationTopic = "7D2A1C9F3B8E4D5A0F6C2B1E9D8A7F32";
inline constexpr const char* kCategoryTopic = "8E3B2DA04C9F5E6B1A7D3C2F0E9B8A43";

// Difficulty of a relation group or category: 0 "未定", 1 "极易" ... 5 "很难"; "" outside.
std::string DifficultyName(int difficulty);
// Text shown in a status label as it stands: "&" would otherwise mark a shortcut.
std::string LiteralAmpersands(const std::string& text);
// Group names are cut at 120 characters (not bytes).
inline constexpr std::size_t kGroupNameCharacters = 120;

// A list of words found in the library: its result holds only word numbers, and each page reads
// its words' texts when it is first shown.
class TLookupListStrategy : public TTwoLineStrategy {
 public:
  TLookupListStrategy(TQueueWorld& world, TUserBook* book);

  std::vector<std::unique_ptr<TWord>> ReadPage(int size, int page, bool revealed) override;

 protected:
  TWordInformation& Information() const;
  // Words of a page keep the answer shown as the mode's show state says.
  std::vector<std::unique_ptr<TWord>> WordsOf(const std::vector<int>& numbers);
};

enum class TSearchKind : int { kText = 0, kSynonyms = 1, kAntonyms = 2, kSentence = 3 };

struct TSearchRequest {
  TSearchKind kind = TSearchKind::kText;
  std::string text;       // what the learner typed, or the sentence
  std::string wordName;   // the word of a synonym or antonym search
  std::string wordList;   // its synonyms or antonyms
  bool wholeDictionary = false;
  bool wholeWord = false;
};

// Ctrl+F, Z, B and A: the words a text, a word's synonyms or antonyms or a sentence name.
class TSearchStrategy : public TLookupListStrategy {
 public:
  TSearchStrategy(TQueueWorld& world, TUserBook* book, TSearchRequest request);

  void Reset() override;
  void Show() override;

  const std::string& SearchText() const { return search_text_; }
  bool DictionaryWide() const;
  // Every result (not only the pages shown) as a new relation group named by the search text, in
  // one transaction; its number, or 0 (and error) when nothing was stored.
  int SaveAsRelation(int& saved, std::string& error);

 private:
  TSearchRequest request_;
  std::string search_text_;
};

// Key R and Ctrl+S on a search: the word's relation groups, one group per page.
class TRelationStrategy : public TLookupListStrategy {
 public:
  // The word's groups (word may be null only with a group); with a group, just that group.
  TRelationStrategy(TQueueWorld& world, TUserBook* book, const TWord* word, int group = 0);

  void Reset() override;
  void Command(int code) override;
  void Display(int page, int part) override;
  int PageCount() override { return static_cast<int>(groups_.size()); }
  int PageSize() override { return 1 << 30; }
  std::vector<std::unique_ptr<TWord>> ReadPage(int size, int page, bool revealed) override;

  // Starts at the second group when the first is the one the learner came from.
  void StartAfter(int group) { start_after_ = group; }
  int CurrentGroup() const;
  const std::vector<int>& Groups() const { return groups_; }
  // Key N: asks, then deletes the current group; false when it was not deleted. The list keeps
  // the other groups, the position clamped.
  bool DeleteCurrent();

 protected:
  virtual std::vector<int> ReadGroups();
  void SetDifficulty(int difficulty);
  std::unique_ptr<TWord> word_;
  int only_group_ = 0;

 private:
  std::vector<int> groups_;
  int opened_page_ = -1;
  int start_after_ = 0;
};

// The setup dialog's "显示所有关联": every relation group of the learner.
class TAllRelationStrategy : public TRelationStrategy {
 public:
  TAllRelationStrategy(TQueueWorld& world, TUserBook* book);

 protected:
  std::vector<int> ReadGroups() override;
};

// Key C: the word's categories (his own, then the shared ones), one category per page.
class TCategoryStrategy : public TLookupListStrategy {
 public:
  TCategoryStrategy(TQueueWorld& world, TUserBook* book, const TWord* word);

  void Reset() override;
  void Command(int code) override;
  void Display(int page, int part) override;
  void AfterShowStateToggle() override;
  int PageCount() override { return static_cast<int>(categories_.size()); }
  int PageSize() override { return 1 << 30; }
  std::vector<std::unique_ptr<TWord>> ReadPage(int size, int page, bool revealed) override;

  // Starts at the second category when the first is the filter's category.
  void StartAfter(int category) { start_after_ = category; }
  int CurrentCategory() const;
  const std::vector<int>& Categories() const { return categories_; }

 protected:
  virtual std::vector<int> ReadCategories();
  std::unique_ptr<TWord> word_;

 private:
  std::vector<int> categories_;
  int opened_page_ = -1;
  int start_after_ = 0;
};

// The setup dialog's "显示所有分类": every category of the learner and the shared ones.
class TAllCategoryStrategy : public TCategoryStrategy {
 public:
  TAllCategoryStrategy(TQueueWorld& world, TUserBook* book);

 protected:
  std::vector<int> ReadCategories() override;
};

// The categories of a word: his own list, then the shared list, blanks dropped, each once.
std::vector<int> CategoriesOfWord(const TWord& word);

}  // namespace zidezo
