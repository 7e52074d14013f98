/*
 * Turns a user's search text into SQL conditions and keeps one user's category, hardness, relation
 * and link tables through a shared channel. ParseSearch splits an expression at "&" and "|"
 * outside brackets into like-terms on the name or translation column. OpenItems stores the
 * matching word numbers as a named query, QueryNumbers reads a page of those numbers, and
 * LoadWords turns them into TWord objects. Changes made of several statements run inside
 * InTransaction, and CleanUp removes word-information rows that keep no relations, recitations or
 * categories. Category numbers below kOwnCategoryLimit belong to the user; higher ones are shared.
 */
#include "learners/WordInfo.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "base/Text.h"
#include "data/AdoChannel.h"
#include "learners/Word.h"
#include "learners/WordLookup.h"

namespace zidezo {
namespace {

// ---- search expressions ----

TSqlCondition EmptySearch(bool nameMode) {
  // Matches every row, since "%" alone matches any text; used when an expression or term is empty.
  return {nameMode ? " TotalWords.WORD_NAME like ?" : " TotalWords.WORD_TRANS like ?", {Text("%")}};
}

bool IsNamePattern(std::string_view pattern) {
  // Only ASCII letters, spaces and wildcard marks qualify; any other character, such as a digit or
  // a Chinese character, sends the search to the translation column.
  return std::all_of(pattern.begin(), pattern.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == ' ' || c == '#' || c == '%' || c == '*' ||
           c == '?' || c == '_';
  });
}

TSqlCondition SearchTerm(std::string_view term, bool nameMode) {
  // "#" anchors the term: it is removed, and the pattern is not wrapped in "%".
  const bool anchored = term.find('#') != std::string_view::npos;
  std::string pattern = Trim(ReplaceAll(std::string(term), "#", ""));
  if (pattern.empty()) return EmptySearch(nameMode);
  pattern = ReplaceAll(ReplaceAll(std::move(pattern), "*", "%"), "?", "_");
  // "abc" becomes "%abc%". "ab*" becomes "ab%" and stays unwrapped because it ends with "%". "a?c"
  // becomes "%a_c%", and "#abc" stays "abc" for an exact like.
  if (!anchored && !StartsWith(pattern, "%") && !EndsWith(pattern, "%")) pattern = "%" + pattern + "%";
  // IsNamePattern runs after the wildcard translation, which is why "%" and "_" are allowed there.
  const bool byName = nameMode && IsNamePattern(pattern);
  return {byName ? " TotalWords.WORD_NAME like ?" : " TotalWords.WORD_TRANS like ?", {Text(pattern)}};
}

// Nothing left but operators and brackets, or a quote: the part is left out of the search.
bool UsablePart(std::string_view part) {
  // Consulted only where an operator splits the expression: a side holding an apostrophe, or
  // nothing but marks, is not searched.
  if (part.find('\'') != std::string_view::npos) return false;
  std::string rest(part);
  // For example, "(#)" strips to nothing, so that part is unusable.
  for (const char* mark : {"#", "|", "&", "(", ")"}) rest = ReplaceAll(std::move(rest), mark, "");
  return !Trim(rest).empty();
}

// The first "&" or "|" outside brackets (brackets count only when the text closes one).
std::size_t TopLevelOperator(std::string_view expression) {
  // In "(a|b)&c" the "|" sits at depth 1 and is skipped, so 5 (the "&") is returned. In "(a|b"
  // there is no ")", so brackets are ignored and the "|" at 2 is returned.
  const bool bracketsCount = expression.find(')') != std::string_view::npos;
  int depth = 0;
  for (std::size_t i = 0; i < expression.size(); ++i) {
    const char c = expression[i];
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if ((c == '&' || c == '|') && (!bracketsCount || depth <= 0)) {
      return i;
    }
  }
  return std::string_view::npos;
}

TSqlCondition Joined(TSqlCondition left, const char* joint, TSqlCondition right) {
  // Right's placeholders follow left's both in the text and in the parameter list, so the two stay
  // aligned.
  left.sql += joint + right.sql;
  left.params.insert(left.params.end(), right.params.begin(), right.params.end());
  return left;
}

TSqlCondition ParseSearch(std::string_view expression, bool nameMode) {
  if (Trim(expression).empty()) return EmptySearch(nameMode);
  // Splits at the first top-level operator and parses each side recursively, so "a&b|c" becomes a,
  // then b|c, joined in text order.
  const std::size_t split = TopLevelOperator(expression);
  if (split != std::string_view::npos) {
    const std::string left = Trim(expression.substr(0, split));
    const std::string right = Trim(expression.substr(split + 1));
    const bool leftUsable = UsablePart(left);
    if (leftUsable && UsablePart(right)) {
      return Joined(ParseSearch(left, nameMode), expression[split] == '&' ? " and " : " or ",
                    ParseSearch(right, nameMode));
    }
    // When only one side is usable, the operator is dropped and that side alone is searched. When
    // neither is, the right side is parsed: "&" splits into two empty sides and ends as the empty
    // search.
    return ParseSearch(leftUsable ? left : right, nameMode);
  }
  const std::string trimmed = Trim(expression);
  // Reached only when there is no top-level operator: "(abc)" parses "abc" and keeps the brackets
  // in the SQL.
  if (trimmed.size() >= 2 && trimmed.front() == '(' && trimmed.back() == ')') {
    TSqlCondition inside = ParseSearch(std::string_view(trimmed).substr(1, trimmed.size() - 2), nameMode);
    inside.sql = "(" + inside.sql + ")";
    return inside;
  }
  return SearchTerm(trimmed, nameMode);
}

// A JSON string literal of a UTF-8 text.
std::string JsonString(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
      quoted += escaped;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

std::string Contains(int category) {
  // Category 7 gives "%,7,%", which matches ",3,7," but not ",17,", because commas bound the
  // number.
  std::string pattern("%,");
  pattern += std::to_string(category);
  pattern += ",%";
  return pattern;
}

// Ratings chosen by the bits first .. first + count - 1 of a key, as rating numbers.
std::vector<int> ChosenRatings(int bits, int firstBit, int count, int firstRating) {
  std::vector<int> ratings;
  for (int i = 0; i < count; ++i) {
    // Bits 0b1010 with firstBit 1, count 5 and firstRating 1 give ratings 1 and 3.
    if (bits & (1 << (firstBit + i))) ratings.push_back(firstRating + i);
  }
  return ratings;
}

// Removes the user's word-information rows that hold nothing: no relations, no recitations, and a
// category text of at most two characters, such as ",".
const char* const kCleanUp =
    "delete from UserWordInfo where (Relation_Count <= 0 or Relation_Count is null) and "
    "(ReciteCount <= 0 or ReciteCount is null) and (Len(CategoryContent) <= 2 or Len(CategoryContent) is Null) "
    "and USER_ID = ?";

// Items of a user's book joined with his word information and the library.
const char* const kBookItemsFrom =
    " from (Zidezo as recite left join UserWordInfo on recite.REFERENCE_ID = UserWordInfo.Word_ID and "
    "recite.User_ID = UserWordInfo.User_ID) inner join TotalWords on recite.REFERENCE_ID = TotalWords.WORD_ID"
    " where (recite.User_ID = ?) and (recite.BOOK_ID = ?) and (";

}  // namespace

TSqlCondition SearchCondition(std::string_view expression, bool nameMode) { return ParseSearch(expression, nameMode); }

TWordInformation::TWordInformation(TAdoChannel& channel, int user) : channel_(channel), user_(user) {}

bool TWordInformation::CleanUp() { return channel_.RunSql(kCleanUp, {Int(user_)}); }

// ---- categories ----

bool TWordInformation::SaveOwnCategories(const TWord& word) {
  // Updates first. When no row matched and the list holds more than ",", a row is inserted;
  // CleanUp then removes the row again if its list became empty and nothing else keeps it.
  return channel_.InTransaction([&] {
    if (!channel_.RunSql("update UserWordInfo set CategoryContent = ? where User_ID = ? and Word_ID = ?",
                         {Text(word.ownCategories), Int(user_), Int(word.number)})) {
      return false;
    }
    if (channel_.Changes() == 0 && word.ownCategories.size() > 1 &&
        !channel_.RunSql("insert into UserWordInfo(User_ID, Word_ID, Relation_Count, CategoryContent, ReciteCount) "
                         "values(?, ?, 0, ?, 0)",
                         {Int(user_), Int(word.number), Text(word.ownCategories)})) {
      return false;
    }
    return CleanUp();
  });
}

int TWordInformation::NewCategory(const std::string& name) {
  int number = 0;
  const bool stored = channel_.InTransaction([&] {
    // The next number is the user's highest plus one; with no categories Max is null and the
    // number is 1.
    number = static_cast<int>(
                 channel_.QueryInteger("select Max(Sequence) as MaxSequence from Category where User_ID = ?", {Int(user_)})
                     .value_or(0)) +
             1;
    if (number >= kOwnCategoryLimit) return false;  // the numbers above belong to the shared categories
    return channel_.RunSql("insert into Category(User_ID, Sequence, Class_Name) values(?, ?, ?)",
                           {Int(user_), Int(number), Text(name)});
  });
  // 0 means no category was made, either because the limit was reached or because the insert
  // failed.
  return stored ? number : 0;
}

// Numbers below kOwnCategoryLimit belong to this user, the rest to kSharedCategoryUser; name,
// rename and delete look a category up under that owner.
int TWordInformation::OwnerOf(int category) const { return category < kOwnCategoryLimit ? user_ : kSharedCategoryUser; }

std::string TWordInformation::CategoryName(int number) {
  return channel_.QueryText("select Class_Name from Category where User_ID = ? and Sequence = ?",
                            {Int(OwnerOf(number)), Int(number)})
      .value_or("");
}

bool TWordInformation::RenameCategory(int number, const std::string& name) {
  return channel_.ExecSql("update Category set Class_Name = ? where User_ID = ? and Sequence = ?",
                          {Text(name), Int(OwnerOf(number)), Int(number)}) &&
         channel_.Changes() > 0;
}

bool TWordInformation::DeleteCategory(int number) {
  // ",n," is replaced by "," so the neighbours keep their commas: deleting 3 from ",3,7," leaves
  // ",7,".
  std::string marked(",");
  marked += std::to_string(number);
  marked += ",";
  return channel_.InTransaction([&] {
    // Own category: strip it from this user's word lists, delete its row and its rating, then
    // clean up rows left empty.
    if (number < kOwnCategoryLimit) {
      return channel_.RunSql("update UserWordInfo set CategoryContent = replace(CategoryContent, ?, ',') "
                             "where User_ID = ? and CategoryContent like ?",
                             {Text(marked), Int(user_), Text(Contains(number))}) &&
             channel_.RunSql("delete from Category where User_ID = ? and Sequence = ?", {Int(user_), Int(number)}) &&
             channel_.RunSql("delete from CategoryHardness where User_ID = ? and Sequence = ?",
                             {Int(user_), Int(number)}) &&
             CleanUp();
    }
    // Shared category: strip it from every library word, delete its row, and drop its rating for
    // all users.
    return channel_.RunSql("update TotalWords set WORD_CLASS = replace(WORD_CLASS, ?, ',') where WORD_CLASS like ?",
                           {Text(marked), Text(Contains(number))}) &&
           channel_.RunSql("delete from Category where User_ID = ? and Sequence = ?",
                           {Int(kSharedCategoryUser), Int(number)}) &&
           channel_.RunSql("delete from CategoryHardness where Sequence = ?", {Int(number)});
  });
}

std::vector<TCategory> TWordInformation::ReadCategories(const std::string& order) {
  std::vector<TCategory> categories;
  // The order text is spliced into the statement; the callers here pass fixed column lists.
  auto rows = channel_.Query("select User_ID, Sequence, Class_Name from Category where User_ID = ? or User_ID = ? "
                             "order by " + order,
                             {Int(user_), Int(kSharedCategoryUser)});
  for (; rows && !rows->Eof(); rows->Next()) {
    categories.push_back({rows->AsInt("User_ID"), rows->AsInt("Sequence"), rows->AsText("Class_Name")});
  }
  return categories;
}

std::vector<TCategory> TWordInformation::ListCategories() { return ReadCategories("Sequence"); }

// Sorted by User_ID descending, so the owner with the larger ID comes first, then by number.
std::vector<TCategory> TWordInformation::ListCategoryNames() { return ReadCategories("User_ID Desc, Sequence"); }

int TWordInformation::CategoryAt(int position) {
  const auto categories = ListCategoryNames();
  // position is 1-based in ListCategoryNames order, re-read on each call; 0 or a position past the
  // end gives kNoCategory.
  if (position < 1 || position > static_cast<int>(categories.size())) return kNoCategory;
  return categories[static_cast<std::size_t>(position - 1)].number;
}

int TWordInformation::CategoryHardness(int number) {
  // 0 when the user has not rated the category.
  return static_cast<int>(channel_.QueryInteger("select Hardness from CategoryHardness where User_ID = ? and Sequence = ?",
                                                {Int(user_), Int(number)})
                              .value_or(0));
}

bool TWordInformation::SetCategoryHardness(int number, int value) {
  return channel_.InTransaction([&] {
    if (!channel_.RunSql("update CategoryHardness set Hardness = ? where User_ID = ? and Sequence = ?",
                         {Int(value), Int(user_), Int(number)})) {
      return false;
    }
    // Inserts only when the update changed no row, so this method writes at most one rating row
    // per user and category.
    return channel_.Changes() > 0 ||
           channel_.RunSql("insert into CategoryHardness(User_ID, Sequence, Hardness) values(?, ?, ?)",
                           {Int(user_), Int(number), Int(value)});
  });
}

std::vector<int> TWordInformation::ReadNumbers(const std::string& sql, const SqlParams& params) {
  std::vector<int> numbers;
  auto rows = channel_.Query(sql, params);
  // Reads the first column of each row, whatever its name.
  for (; rows && !rows->Eof(); rows->Next()) numbers.push_back(static_cast<int>(rows->IntegerAt(0)));
  return numbers;
}

std::vector<int> TWordInformation::CategoriesByHardness(int ratingBits) {
  const auto ratings = ChosenRatings(ratingBits, 1, 5, 1);
  // Bit 0 selects unrated categories, those with no rating row; when bit 0 is clear, the term asks
  // for Hardness -1 instead.
  const char* unrated = (ratingBits & 1) ? "(CategoryHardness.Hardness is null)" : "(CategoryHardness.Hardness = -1)";
  // Parameter order follows the placeholders: the join's user, then the two category owners, then
  // the ratings.
  SqlParams params{Int(user_), Int(user_), Int(kSharedCategoryUser)};
  const SqlParams list = InListParams(ratings);
  params.insert(params.end(), list.begin(), list.end());
  return ReadNumbers(
      "select Category.Sequence from Category left join CategoryHardness on (Category.Sequence = "
      "CategoryHardness.Sequence and CategoryHardness.User_ID = ?) where (Category.User_ID in (?, ?)) and (" +
          std::string(unrated) + " or CategoryHardness.Hardness in (" + InListPlaceholders(ratings) +
          ")) order by Category.Sequence",
      params);
}

// ---- relations ----

int TWordInformation::NextRelationNumber() {
  // The user's highest relation number plus one, or 1 when there is none.
  return static_cast<int>(
             channel_.QueryInteger("select Max(Relation_ID) as MaxID from Relation where USER_ID = ?", {Int(user_)})
                 .value_or(0)) +
         1;
}

bool TWordInformation::NewRelation(int number, const std::string& text) {
  // New relations start with hardness 0; the caller supplies the number, such as one from
  // NextRelationNumber.
  return channel_.ExecSql("insert into Relation(USER_ID, RELATION_ID, RELATION_CONTENT, Hardness) values(?, ?, ?, 0)",
                          {Int(user_), Int(number), Text(text)});
}

bool TWordInformation::AddWordToRelation(int word, int relation) {
  return channel_.InTransaction([&] {
    const auto present = channel_.QueryInteger(
        "select count(*) from RelationWord where USER_ID = ? and RELATION_ID = ? and REFERENCE_ID = ?",
        {Int(user_), Int(relation), Int(word)});
    // An empty optional means the count query failed.
    if (!present) return false;
    if (*present > 0) return true;  // stored once, so its count does not drift
    if (!channel_.RunSql("insert into RelationWord(USER_ID, RELATION_ID, REFERENCE_ID) values(?, ?, ?)",
                         {Int(user_), Int(relation), Int(word)}) ||
        !channel_.RunSql("update UserWordInfo set Relation_Count = coalesce(Relation_Count, 0) + 1 "
                         "where User_ID = ? and Word_ID = ?",
                         {Int(user_), Int(word)})) {
      return false;
    }
    // When the increment matched no word-information row, one is created with count 1 and an empty
    // "," category list.
    return channel_.Changes() > 0 ||
           channel_.RunSql("insert into UserWordInfo(User_ID, Word_ID, Relation_Count, CategoryContent, ReciteCount) "
                           "values(?, ?, 1, ',', 0)",
                           {Int(user_), Int(word)});
  });
}

std::vector<int> TWordInformation::RelationsByHardness(int ratingBits) {
  // Bits 0 to 5 select ratings 0 to 5, so 0b100001 asks for 0 and 5.
  const auto ratings = ChosenRatings(ratingBits, 0, 6, 0);
  SqlParams params = InListParams(ratings);
  // The user parameter comes after the ratings because its placeholder follows the in-list.
  params.push_back(Int(user_));
  return ReadNumbers("select Relation_ID from Relation where Relation_ID > 0 and Hardness in (" +
                         InListPlaceholders(ratings) + ") and USER_ID = ? order by Relation_ID",
                     params);
}

std::vector<int> TWordInformation::RelationsOfWord(int word) {
  return ReadNumbers("select Relation_ID from RelationWord where Relation_ID > 0 and REFERENCE_ID = ? and USER_ID = ? "
                     "order by Relation_ID",
                     {Int(word), Int(user_)});
}

int TWordInformation::RelationHardness(int relation) {
  return static_cast<int>(channel_.QueryInteger("select Hardness from Relation where USER_ID = ? and RELATION_ID = ?",
                                                {Int(user_), Int(relation)})
                              .value_or(0));
}

bool TWordInformation::SetRelationHardness(int relation, int value) {
  return channel_.ExecSql("update Relation set Hardness = ? where USER_ID = ? and RELATION_ID = ?",
                          {Int(value), Int(user_), Int(relation)}) &&
         channel_.Changes() > 0;
}

std::string TWordInformation::RelationText(int relation) {
  return channel_.QueryText("select RELATION_CONTENT from Relation where USER_ID = ? and RELATION_ID = ?",
                            {Int(user_), Int(relation)})
      .value_or("");
}

void TWordInformation::RelationWords(int relation, std::vector<int>& words) {
  for (int word : ReadNumbers("select REFERENCE_ID from RelationWord where USER_ID = ? and RELATION_ID = ?",
                              {Int(user_), Int(relation)})) {
    // Appends to the caller's list without repeats, so the words of several relations can be
    // gathered into one list.
    if (std::find(words.begin(), words.end(), word) == words.end()) words.push_back(word);
  }
}

bool TWordInformation::DeleteRelation(int relation) {
  const SqlParams mine{Int(relation), Int(user_)};
  return channel_.InTransaction([&] {
    // Order matters: counts are decremented while RelationWord still lists the relation's words,
    // and only then are the links and the relation deleted. CleanUp drops the word rows this
    // leaves empty.
    return channel_.RunSql("update UserWordInfo set Relation_Count = Relation_Count - 1 where Word_ID in "
                           "(select REFERENCE_ID from RelationWord where RELATION_ID = ? and USER_ID = ?) "
                           "and User_ID = ?",
                           {Int(relation), Int(user_), Int(user_)}) &&
           CleanUp() && channel_.RunSql("delete from RelationWord where RELATION_ID = ? and USER_ID = ?", mine) &&
           channel_.RunSql("delete from Relation where RELATION_ID = ? and USER_ID = ?", mine);
  });
}

bool TWordInformation::OpenRelationItems(const std::string& queryName, int relation) {
  // The inner join skips words missing from the library. The column keeps the name REFERENCE_ID,
  // which QueryNumbers reads.
  return channel_.OpenNamedQuery(queryName,
                                 "select RelationWord.REFERENCE_ID from RelationWord inner join TotalWords on "
                                 "RelationWord.REFERENCE_ID = TotalWords.WORD_ID where RelationWord.USER_ID = ? and "
                                 "RelationWord.RELATION_ID = ? order by TotalWords.WORD_ID",
                                 {Int(user_), Int(relation)}) != nullptr;
}

// ---- links ----

bool TWordInformation::ClearLinks(int linkItem) {
  return channel_.ExecSql("delete from LinkWords where User_ID = ? and Link_ID = ?", {Int(user_), Int(linkItem)});
}

bool TWordInformation::AddLink(int linkItem, int word) {
  // Non-positive link items are refused before any query.
  if (linkItem <= 0) return false;
  return channel_.InTransaction([&] {
    const auto present = channel_.QueryInteger(
        "select count(*) from LinkWords where User_ID = ? and Link_ID = ? and Word_ID = ?",
        {Int(user_), Int(linkItem), Int(word)});
    if (!present) return false;
    // An existing link counts as success and is not inserted twice.
    return *present > 0 || channel_.RunSql("insert into LinkWords(User_ID, Link_ID, Word_ID) values(?, ?, ?)",
                                           {Int(user_), Int(linkItem), Int(word)});
  });
}

// ---- look-ups ----

std::unique_ptr<TWord> TWordInformation::FindWordByName(const std::string& name) {
  // Several library rows may share a name; the lowest WORD_ID wins, and it is loaded without a
  // book.
  auto rows = channel_.Query("select " + LibraryItemColumns() + " from TotalWords where WORD_NAME = ? order by WORD_ID",
                             {Text(name)});
  if (!rows || rows->Eof()) return nullptr;
  auto word = std::make_unique<TWord>(channel_);
  TWordLoad load;
  load.user = user_;
  word->LoadFromWordRow(*rows, load);
  return word;
}

bool TWordInformation::OpenItems(const std::string& queryName, const TSqlCondition& condition, int book) {
  // Only the word numbers are kept: a search over the whole library stays small, and the pages
  // read their texts with LoadWords.
  if (book == -1) {
    // book -1 searches the whole library. The column is named REFERENCE_ID like the book query's,
    // so QueryNumbers reads both.
    return channel_.OpenNamedQuery(queryName,
                                   "select TotalWords.WORD_ID as REFERENCE_ID from TotalWords where (" + condition.sql +
                                       ") order by TotalWords.WORD_ID",
                                   condition.params) != nullptr;
  }
  // User and book come first because kBookItemsFrom holds their placeholders before the
  // condition's.
  SqlParams params{Int(user_), Int(book)};
  params.insert(params.end(), condition.params.begin(), condition.params.end());
  return channel_.OpenNamedQuery(queryName, std::string("select recite.REFERENCE_ID") + kBookItemsFrom + condition.sql +
                                                ") order by recite.REFERENCE_ID",
                                 params) != nullptr;
}

std::vector<std::unique_ptr<TWord>> TWordInformation::LoadWords(const std::vector<int>& numbers) {
  std::vector<std::unique_ptr<TWord>> words;
  if (numbers.empty()) return words;
  // The numbers travel as one JSON array: any count fits in one statement parameter.
  std::string list = "[";
  // Numbers 12, 7 and 30 travel as "[12,7,30]".
  for (std::size_t i = 0; i < numbers.size(); ++i) list += (i ? "," : "") + std::to_string(numbers[i]);
  list += "]";
  auto rows = channel_.Query("select " + LibraryItemColumns() +
                                 ", coalesce(UserWordInfo.Relation_Count, 0) as Relation_Count, "
                                 "coalesce(UserWordInfo.CategoryContent, ',') as CategoryContent from TotalWords "
                                 "left join UserWordInfo on UserWordInfo.Word_ID = TotalWords.WORD_ID and "
                                 "UserWordInfo.User_ID = ? where TotalWords.WORD_ID in (select cast(value as integer) from json_each(?))",
                             {Int(user_), Text(list)});
  std::map<int, std::unique_ptr<TWord>> found;
  TWordLoad load;
  load.user = user_;
  for (; rows && !rows->Eof(); rows->Next()) {
    auto word = std::make_unique<TWord>(channel_);
    word->LoadFromWordRow(*rows, load);
    found.emplace(word->number, std::move(word));
  }
  // Rows arrive in any order, but the result follows the order of numbers. Unknown numbers are
  // skipped, and a repeated number yields one word, because its entry was moved out the first
  // time.
  for (int number : numbers) {
    if (auto entry = found.find(number); entry != found.end() && entry->second) words.push_back(std::move(entry->second));
  }
  return words;
}

std::vector<int> TWordInformation::QueryNumbers(const std::string& queryName, int first, int count) const {
  std::vector<int> numbers;
  TResultSet* rows = channel_.FindNamedQuery(queryName);
  if (rows == nullptr || first < 0 || count <= 0) return numbers;
  // The named query is repositioned on each call: first 20 with count 10 returns rows 20 to 29,
  // counted from 0.
  rows->First();
  rows->MoveBy(first);
  for (; !rows->Eof() && static_cast<int>(numbers.size()) < count; rows->Next()) numbers.push_back(rows->AsInt("REFERENCE_ID"));
  return numbers;
}

bool TWordInformation::SearchWords(const std::string& queryName, std::string_view expression, int book, bool nameMode) {
  return OpenItems(queryName, SearchCondition(expression, nameMode), book);
}

bool TWordInformation::FindWordsByNames(const std::string& queryName, std::string_view text, bool exact) {
  // The whole text is also searched as one name, before its pieces.
  std::vector<std::string> names{std::string(text)};
  std::string separated(text);
  std::replace(separated.begin(), separated.end(), ',', ' ');
  for (const auto& piece : Split(separated, ' ')) {
    // Commas and spaces separate names, and "_" joins the words of one name: "ice_cream" looks up
    // "ice cream".
    const std::string entry = ReplaceAll(Trim(piece), "_", " ");
    // The names travel as parameters: an apostrophe ("I'm", "o'clock") is part of the name.
    if (entry.empty() || EqualsNoCase(entry, "a") || entry.find('"') != std::string::npos) continue;
    if (exact) {
      names.push_back(entry);
    } else {
      // Without exact, each piece is widened to the forms WordForms returns.
      for (auto& form : WordForms(channel_, entry)) names.push_back(std::move(form));
    }
  }
  // A long text names many words many times: each name once, all of them in one parameter.
  std::set<std::string> seen;
  std::string list = "[";
  for (const std::string& name : names) {
    // Repeats are dropped regardless of ASCII case; the first spelling is kept.
    if (!seen.insert(ToLowerAscii(name)).second) continue;
    list += (list.size() > 1 ? "," : "") + JsonString(name);
  }
  list += "]";
  return OpenItems(queryName, {"TotalWords.WORD_NAME in (select value from json_each(?))", {Text(list)}}, -1);
}

bool TWordInformation::WordsOfCategory(const std::string& queryName, int category, int book) {
  const std::string matches =
      "(CategoryContent is not null or WORD_CLASS is not null) and (CategoryContent like ? or WORD_CLASS like ?)";
  const SqlParams patterns{Text(Contains(category)), Text(Contains(category))};
  // Within a book, the book query already joins the user's word information, so both columns are
  // present.
  if (book != -1) return OpenItems(queryName, {matches, patterns}, book);
  SqlParams params{Int(user_)};
  params.insert(params.end(), patterns.begin(), patterns.end());
  // Only this user's own categories count beside the shared ones.
  return OpenItems(queryName,
                   {"TotalWords.WORD_ID in (select TotalWords.WORD_ID from TotalWords left join UserWordInfo on "
                    "UserWordInfo.Word_ID = TotalWords.WORD_ID and UserWordInfo.User_ID = ? where " +
                        matches + ")",
                    params},
                   -1);
}

int TWordInformation::NamedQueryPageCount(const std::string& queryName, int pageSize) const {
  if (pageSize <= 0) return 0;
  const TResultSet* rows = channel_.FindNamedQuery(queryName);
  const long long count = rows ? rows->RowCount() : 0;
  // Rounds up: 45 rows at 20 a page give (20 + 44) / 20 = 3 pages; an unknown query or zero rows
  // gives 0.
  return static_cast<int>((pageSize + count - 1) / pageSize);
}

}  // namespace zidezo
