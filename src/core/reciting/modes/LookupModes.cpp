/*
 * Implements the look-up list modes, all built on TLookupListStrategy: text, synonym, antonym and
 * sentence search, relation groups and categories. Each mode fills a named result (result_name_)
 * in the user's TWordInformation with word numbers, either in Reset or when a page is first shown.
 * ReadPage then queries a slice of those numbers and loads the words. The relation and category
 * modes treat one group or category as one page, reopen the result only when the page changes
 * (opened_page_), and show its name and difficulty in the status bar after Display. Ctrl+1 to
 * Ctrl+5 set a difficulty, and a search can save its whole result as a new relation in one
 * transaction.
 */
#include "reciting/modes/LookupModes.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <utility>

#include "base/Text.h"
#include "data/AdoChannel.h"
#include "learners/ScreenNames.h"
#include "learners/User.h"
#include "learners/UserBook.h"
#include "learners/Word.h"
#include "learners/WordInfo.h"
#include "reciting/engine/QueueWorld.h"

namespace zidezo {
namespace {

// Values given to layer_ by the search, relation and category modes.
constexpr int kSearchLayer = 1, kRelationLayer = 2, kCategoryLayer = 3;

// The first count characters of a UTF-8 text.
std::string FirstCharacters(const std::string& text, std::size_t count) {
  // Counts only bytes whose top two bits are not 10, that is UTF-8 lead bytes, and cuts just
  // before the lead byte of character number count. For "日本x" with count 2 the cut lands at byte
  // 6, leaving "日本". A text of count or fewer characters comes back whole.
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && characters++ == count) return text.substr(0, i);
  }
  return text;
}

// The words of a sentence for the word search, separated by blanks. Punctuation next to a word
// goes ("morning." is "morning"); a contraction is looked up whole and by its parts ("don't" also
// as "do" and "not", "I'm" as "I" and "am").
std::string SentenceSearchWords(std::string text) {
  // Typographic apostrophes become a plain "'" so the contraction tables below match them; the
  // marks in the following list become blanks.
  for (const char* quote : {"\u2019", "\u2018", "\u2032"}) text = ReplaceAll(std::move(text), quote, "'");
  for (const char* mark : {"\u201C", "\u201D", "\uFF0C", "\u3002", "\uFF01", "\uFF1F", "\uFF1B", "\uFF1A", "\u3001",
                           "\uFF08", "\uFF09", "\u300A", "\u300B", "\u2026", "\u2014", "\u3000"}) {
    text = ReplaceAll(std::move(text), mark, " ");
  }
  for (char& c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Remaining ASCII punctuation becomes a blank, except the apostrophe and hyphen that can sit
    // inside a word; bytes of 0x80 and up are left alone, so UTF-8 text is untouched.
    if (byte < 0x80 && std::ispunct(byte) && c != '\'' && c != '-') c = ' ';
  }
  struct TContraction {
    const char* ending;
    const char* part;
  };
  static constexpr TContraction kContractions[] = {{"n't", "not"}, {"'m", "am"},  {"'re", "are"}, {"'ve", "have"},
                                                   {"'ll", "will"}, {"'d", "would"}, {"'s", "is"}};
  static constexpr std::pair<const char*, const char*> kIrregularStems[] = {{"can't", "can"}, {"won't", "will"},
                                                                          {"shan't", "shall"}};
  std::string words;
  const auto add = [&words](const std::string& word) {
    if (!word.empty()) words += (words.empty() ? "" : " ") + word;
  };
  for (const std::string& piece : Split(text, ' ')) {
    // Apostrophes and hyphens are stripped only at the ends of a piece: "'tis-" becomes "tis". A
    // piece made of nothing else, or the empty piece between two blanks, is skipped.
    const std::size_t first = piece.find_first_not_of("'-");
    if (first == std::string::npos) continue;
    const std::string word = piece.substr(first, piece.find_last_not_of("'-") - first + 1);
    add(word);
    // The whole word is always added; only a word with an apostrophe goes on to be split.
    if (word.find('\'') == std::string::npos) continue;
    const std::string lower = ToLowerAscii(word);
    // "can't" is "can" and "not", never the stem "ca" the general ending would leave.
    const auto irregular = std::find_if(std::begin(kIrregularStems), std::end(kIrregularStems),
                                        [&](const auto& entry) { return lower == entry.first; });
    if (irregular != std::end(kIrregularStems)) {
      add(irregular->second);
      // "won't" thus adds "will" and "not".
      add("not");
      continue;
    }
    for (const TContraction& contraction : kContractions) {
      const std::string ending = contraction.ending;
      if (lower.size() > ending.size() && lower.ends_with(ending)) {
        add(word.substr(0, word.size() - ending.size()));
        add(contraction.part);
        break;
      }
    }
  }
  return words;
}

// Ctrl+1 to Ctrl+5: the difficulty the key sets, else 0.
int DifficultyKey(int code, bool ctrl) {
  // Command codes arrive offset by vk::kCommandBase. Only the digits '1' to '5' with Ctrl held map
  // to 1 to 5; anything else returns 0, which callers take as no difficulty key.
  const int key = code - vk::kCommandBase;
  return ctrl && key >= '1' && key <= '5' ? key - '0' : 0;
}

// Every "&" of a whole-word search anchors its term.
std::string WholeWordExpression(const std::string& text) {
  // A '#' goes before the first character of each term. A term starts at the beginning or after
  // any of & | ( ) or a blank, and a term already starting with '#' is left as it is. "cat&(dog"
  // becomes "#cat&(#dog".
  std::string anchored;
  bool term_start = true;
  for (const char c : text) {
    const bool separator = c == '&' || c == '|' || c == '(' || c == ')' || c == ' ';
    if (!separator && term_start && c != '#') anchored += '#';
    anchored += c;
    term_start = separator;
  }
  return anchored;
}

}  // namespace

std::string DifficultyName(int difficulty) {
  static const char* const names[] = {"未定", "极易", "容易", "中等", "困难", "很难"};
  // Only indexes 0 to 5 read the table; any other value gives an empty string.
  return difficulty >= 0 && difficulty <= 5 ? names[difficulty] : "";
}

// Each "&" is doubled: "R&D" becomes "R&&D".
std::string LiteralAmpersands(const std::string& text) { return ReplaceAll(text, "&", "&&"); }

std::vector<int> CategoriesOfWord(const TWord& word) {
  std::vector<int> categories;
  // Own categories are read before shared ones, and a number already collected is not added again,
  // so "3, 5" and "5,7" give 3, 5, 7.
  for (const std::string* list : {&word.ownCategories, &word.sharedCategories}) {
    for (const std::string& entry : Split(*list, ',')) {
      const std::string trimmed = Trim(entry);
      if (trimmed.empty()) continue;
      try {
        // An entry std::stoi cannot parse, or whose number is out of range, is dropped by the
        // catch below; stoi takes a leading number, so "4x" counts as 4.
        const int number = std::stoi(trimmed);
        if (std::find(categories.begin(), categories.end(), number) == categories.end()) categories.push_back(number);
      } catch (const std::exception&) {
        // A damaged entry is no category.
      }
    }
  }
  return categories;
}

// ---- lists of library words ----

TLookupListStrategy::TLookupListStrategy(TQueueWorld& world, TUserBook* book) : TTwoLineStrategy(world, book) {}

// Every look-up mode reads through the current user's word information, not through the book.
TWordInformation& TLookupListStrategy::Information() const { return User().WordInformation(); }

std::vector<std::unique_ptr<TWord>> TLookupListStrategy::WordsOf(const std::vector<int>& numbers) {
  return Information().LoadWords(numbers);
}

std::vector<std::unique_ptr<TWord>> TLookupListStrategy::ReadPage(int size, int page, bool /*revealed*/) {
  if (page < 0 || size <= 0) return {};
  // The first index is size * page computed in 64 bits. A negative page, a non-positive size or a
  // start beyond INT_MAX gives an empty page instead of an overflowed offset; size 50 and page 3
  // ask for 50 numbers from index 150. The revealed flag is ignored.
  const long long first = static_cast<long long>(size) * page;
  if (first > INT_MAX) return {};
  return WordsOf(Information().QueryNumbers(result_name_, static_cast<int>(first), size));
}

// ---- search ----

TSearchStrategy::TSearchStrategy(TQueueWorld& world, TUserBook* book, TSearchRequest request)
    : TLookupListStrategy(world, book), request_(std::move(request)) {
  layer_ = kSearchLayer;
  help_topic_ = kSearchTopic;
  // The title and the status text are chosen by kind: synonym and antonym searches show the word
  // name with a fixed suffix, while text and sentence searches show the trimmed request text;
  // kText falls to the default branch.
  switch (request_.kind) {
    case TSearchKind::kSynonyms:
      title_ = "近义";
      search_text_ = request_.wordName + "和近义词";
      break;
    case TSearchKind::kAntonyms:
      title_ = "反义";
      search_text_ = request_.wordName + "和反义词";
      break;
    case TSearchKind::kSentence:
      title_ = "词群";
      search_text_ = Trim(request_.text);
      break;
    default:
      title_ = "查找";
      search_text_ = Trim(request_.text);
      break;
  }
}

bool TSearchStrategy::DictionaryWide() const {
  // Only a text search can be kept to the book, and only when a book is present and the request
  // does not ask for the whole dictionary; every other kind searches the whole dictionary.
  return request_.kind != TSearchKind::kText || book_ == nullptr || request_.wholeDictionary;
}

void TSearchStrategy::Reset() {
  TLookupListStrategy::Reset();
  // The screen's busy flag stays set while the library search runs and is cleared after the
  // switch.
  Screen().busy = true;
  TWordInformation& information = Information();
  switch (request_.kind) {
    case TSearchKind::kText: {
      const std::string expression = request_.wholeWord ? WholeWordExpression(search_text_) : search_text_;
      // -1 as the book number searches the whole dictionary, otherwise the book's number limits
      // it. The trimmed search text is used, anchored term by term when whole words are asked for.
      information.SearchWords(result_name_, expression, DictionaryWide() ? -1 : book_->Number(), true);
      break;
    }
    case TSearchKind::kSynonyms:
    case TSearchKind::kAntonyms:
      // The word itself is looked up together with its list, joined by a comma: "big" with the
      // list "large,huge" looks up "big,large,huge".
      information.FindWordsByNames(result_name_, request_.wordName + "," + request_.wordList, true);
      break;
    case TSearchKind::kSentence: {
      information.FindWordsByNames(result_name_, SentenceSearchWords(request_.text), false);
      break;
    }
  }
  Screen().busy = false;
}

void TSearchStrategy::Show() {
  TLookupListStrategy::Show();
  SetStatus(screen::kMemoryState, LiteralAmpersands(search_text_));
  // A dictionary-wide result puts the user's name and a dictionary label where the book name would
  // stand.
  if (DictionaryWide()) SetStatus(screen::kBookName, "[" + User().Name() + "]词典");
}

int TSearchStrategy::SaveAsRelation(int& saved, std::string& error) {
  TWordInformation& information = Information();
  // Every number of the result is read, from index 0 and up to INT_MAX of them, not just the pages
  // shown.
  const std::vector<int> numbers = information.QueryNumbers(result_name_, 0, INT_MAX);
  saved = 0;
  if (numbers.empty()) {
    error = "没有找到单词，没有可保存的关联。";
    return 0;
  }
  TAdoChannel& channel = User().Channel();
  int group = 0;
  // The group number, the new relation and every membership are written inside one channel
  // transaction. The lambda returns false at the first failure, and InTransaction's result decides
  // whether anything counts as stored.
  const bool stored = channel.InTransaction([&] {
    group = information.NextRelationNumber();
    // The group is named by the search text cut to kGroupNameCharacters characters.
    if (!information.NewRelation(group, FirstCharacters(search_text_, kGroupNameCharacters))) return false;
    for (int number : numbers) {
      if (!information.AddWordToRelation(number, group)) return false;
    }
    return true;
  });
  if (!stored) {
    error = "关联没有保存：" + channel.LastError();
    return 0;
  }
  // saved is set and each found word is noted as having changed relations only after the
  // transaction succeeded; the new group's number is returned.
  saved = static_cast<int>(numbers.size());
  for (int number : numbers) world_.NoteRelationsChanged(number);
  return group;
}

// ---- relations ----

TRelationStrategy::TRelationStrategy(TQueueWorld& world, TUserBook* book, const TWord* word, int group)
    : TLookupListStrategy(world, book), word_(word ? word->Copy() : nullptr), only_group_(group) {
  title_ = "关联";
  layer_ = kRelationLayer;
  help_topic_ = kRelationTopic;
}

std::vector<int> TRelationStrategy::ReadGroups() {
  // A positive only_group_ limits the mode to that one group; otherwise the word's groups are
  // read, and without a word the list is empty.
  if (only_group_ > 0) return {only_group_};
  return word_ ? Information().RelationsOfWord(word_->number) : std::vector<int>{};
}

void TRelationStrategy::Reset() {
  TLookupListStrategy::Reset();
  groups_ = ReadGroups();
  // Resetting opened_page_ makes the next ReadPage reopen its group even when the page number is
  // unchanged.
  opened_page_ = -1;
  // A group of its own starts with its answers shown.
  if (only_group_ > 0) show_state_ = true;
  // The first group is skipped only when at least two groups exist and the first is start_after_:
  // with groups {7, 9} and StartAfter(7) the mode opens on page 1, group 9.
  if (start_after_ > 0 && groups_.size() >= 2 && groups_[0] == start_after_) page_ = 1;
}

int TRelationStrategy::CurrentGroup() const {
  // Returns 0 when page_ lies outside the groups; callers take 0 as no group.
  return page_ >= 0 && page_ < static_cast<int>(groups_.size()) ? groups_[static_cast<std::size_t>(page_)] : 0;
}

std::vector<std::unique_ptr<TWord>> TRelationStrategy::ReadPage(int size, int page, bool /*revealed*/) {
  if (page < 0 || page >= static_cast<int>(groups_.size())) return {};
  // A group's items are opened into the result only when the page differs from the last one
  // opened, so reading the same page again does not repeat the open. PageSize is 1 << 30, so size
  // normally covers the whole group.
  if (opened_page_ != page) {
    Information().OpenRelationItems(result_name_, groups_[static_cast<std::size_t>(page)]);
    opened_page_ = page;
  }
  return WordsOf(Information().QueryNumbers(result_name_, 0, size));
}

void TRelationStrategy::Display(int page, int part) {
  TLookupListStrategy::Display(page, part);
  const int group = CurrentGroup();
  if (group == 0) return;
  const std::string name = Information().RelationText(group);
  // The status shows the word's name (nothing without a word), then the group's name in brackets
  // with ampersands doubled, and then the group's difficulty name.
  SetStatus(screen::kMemoryState, LiteralAmpersands((word_ ? word_->name : std::string()) + "[" + name + "]"));
  SetStatus(screen::kMemoryScore, DifficultyName(Information().RelationHardness(group)));
}

void TRelationStrategy::SetDifficulty(int difficulty) {
  const int group = CurrentGroup();
  if (group == 0) return;
  // When storing fails, the user sees the channel's last error and the status keeps the old
  // difficulty name.
  if (!Information().SetRelationHardness(group, difficulty)) {
    world_.Dialogs().Message("关联的难度没有保存：" + User().Channel().LastError(), "提醒");
    return;
  }
  SetStatus(screen::kMemoryScore, DifficultyName(difficulty));
}

void TRelationStrategy::Command(int code) {
  // A Ctrl+1 to Ctrl+5 key sets the current group's difficulty and goes no further; any other
  // command goes to the base.
  if (const int difficulty = DifficultyKey(code, CtrlHeld())) {
    SetDifficulty(difficulty);
    return;
  }
  TLookupListStrategy::Command(code);
}

bool TRelationStrategy::DeleteCurrent() {
  const int group = CurrentGroup();
  if (group == 0) return false;
  // The deletion goes ahead only after the user confirms.
  if (!world_.Dialogs().Question("您是否删除这个关联？", "提醒", true)) return false;
  std::vector<int> members;
  // The members are collected before the group is deleted, so each can be noted as changed once
  // the deletion has succeeded.
  Information().RelationWords(group, members);
  if (!Information().DeleteRelation(group)) {
    world_.Dialogs().Message("关联没有删除：" + User().Channel().LastError(), "提醒");
    return false;
  }
  for (int member : members) world_.NoteRelationsChanged(member);
  // The page's group is removed, and the cached pages, screen, item list and opened page are
  // dropped, so the next display reads afresh.
  groups_.erase(groups_.begin() + page_);
  // A mode that was limited to this group gets -1, so a later Reset reads the word's groups
  // instead of the deleted one.
  if (only_group_ == group) only_group_ = -1;
  pages_.clear();
  screen_ = nullptr;
  page_items_ = nullptr;
  opened_page_ = -1;
  // Deleting the last of 3 groups at page 2 leaves page 1; deleting the only group leaves page 0
  // with no groups.
  page_ = std::clamp(page_, 0, std::max(0, static_cast<int>(groups_.size()) - 1));
  part_ = 0;
  return true;
}

TAllRelationStrategy::TAllRelationStrategy(TQueueWorld& world, TUserBook* book)
    : TRelationStrategy(world, book, nullptr) {
  title_ = "全联";
}

std::vector<int> TAllRelationStrategy::ReadGroups() {
  // Every rating 0 to 5.
  return Information().RelationsByHardness(0x3F);
}

// ---- categories ----

TCategoryStrategy::TCategoryStrategy(TQueueWorld& world, TUserBook* book, const TWord* word)
    : TLookupListStrategy(world, book), word_(word ? word->Copy() : nullptr) {
  title_ = "分类";
  layer_ = kCategoryLayer;
  help_topic_ = kCategoryTopic;
  // The show state starts from the user's category option, which AfterShowStateToggle writes back.
  show_state_ = UserKeyValue(UserKey::kCategoryModeOption) == 1;
}

std::vector<int> TCategoryStrategy::ReadCategories() { return word_ ? CategoriesOfWord(*word_) : std::vector<int>{}; }

void TCategoryStrategy::Reset() {
  // The show state is saved across the base Reset and put back, whatever the base does to it.
  const bool shown = show_state_;
  TLookupListStrategy::Reset();
  show_state_ = shown;
  categories_ = ReadCategories();
  opened_page_ = -1;
  // Any nonzero start_after_ is checked here: with categories {4, 6} and StartAfter(4) the mode
  // opens on category 6.
  if (start_after_ != 0 && categories_.size() >= 2 && categories_[0] == start_after_) page_ = 1;
}

int TCategoryStrategy::CurrentCategory() const {
  return page_ >= 0 && page_ < static_cast<int>(categories_.size()) ? categories_[static_cast<std::size_t>(page_)] : 0;
}

std::vector<std::unique_ptr<TWord>> TCategoryStrategy::ReadPage(int size, int page, bool /*revealed*/) {
  if (page < 0 || page >= static_cast<int>(categories_.size())) return {};
  if (opened_page_ != page) {
    // Book key 82 keeps the category's words to the book's items.
    const bool book_only = book_ != nullptr && book_->Config().Flag(BookKey::kCategoryWordsOnly);
    Information().WordsOfCategory(result_name_, categories_[static_cast<std::size_t>(page)],
                                  book_only ? book_->Number() : -1);
    opened_page_ = page;
  }
  return WordsOf(Information().QueryNumbers(result_name_, 0, size));
}

void TCategoryStrategy::Display(int page, int part) {
  TLookupListStrategy::Display(page, part);
  const int category = CurrentCategory();
  if (category == 0) return;
  const std::string name = "[" + Information().CategoryName(category) + "]";
  // The status shows the word's name followed by the bracketed category name, or only the
  // bracketed name without a word; "V" is written only when the show state is on.
  SetStatus(screen::kMemoryState, LiteralAmpersands(word_ ? word_->name + name : name));
  SetStatus(screen::kMemoryScore, DifficultyName(Information().CategoryHardness(category)));
  if (show_state_) SetStatus(screen::kShowState, "V");
}

// Stores 1 or 0 in the user's config, so the next category mode starts in the same show state.
void TCategoryStrategy::AfterShowStateToggle() { User().Config().SetKey(UserKey::kCategoryModeOption, show_state_ ? 1 : 0); }

void TCategoryStrategy::Command(int code) {
  // The same Ctrl+1 to Ctrl+5 handling as the relation mode, applied to the current category; with
  // no category the key is swallowed, not passed on.
  if (const int difficulty = DifficultyKey(code, CtrlHeld())) {
    const int category = CurrentCategory();
    if (category == 0) return;
    if (!Information().SetCategoryHardness(category, difficulty)) {
      world_.Dialogs().Message("分类的难度没有保存：" + User().Channel().LastError(), "提醒");
      return;
    }
    SetStatus(screen::kMemoryScore, DifficultyName(difficulty));
    return;
  }
  TLookupListStrategy::Command(code);
}

TAllCategoryStrategy::TAllCategoryStrategy(TQueueWorld& world, TUserBook* book) : TCategoryStrategy(world, book, nullptr) {
  title_ = "全类";
}

// Every category the word information lists, kept as numbers in the order listed.
std::vector<int> TAllCategoryStrategy::ReadCategories() {
  std::vector<int> numbers;
  for (const TCategory& category : Information().ListCategoryNames()) numbers.push_back(category.number);
  return numbers;
}

}  // namespace zidezo
