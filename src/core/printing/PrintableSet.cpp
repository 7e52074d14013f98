/*
 * Reads a book's printable items from the database and prepares them for the print windows. It
 * builds the category choices for the word-list window and turns a chosen category into a query
 * condition. It also adds English explanations for untranslated words, and filters and sorts the
 * items. ReadPrintableSet produces the vector that the other functions work on; only SortPrintable
 * changes its order.
 */
#include "printing/PrintableSet.h"

#include <algorithm>

#include "base/Text.h"
#include "data/AdoChannel.h"
#include "data/ResultSet.h"
#include "learners/EnglishDictionary.h"
#include "learners/User.h"
#include "learners/UserBook.h"
#include "learners/WordInfo.h"

namespace zidezo {

std::vector<TCategoryChoice> CategoryChoices(TUser& user) {
  using TKind = TCategoryChoice::TKind;
  // The three fixed choices come first, each with category 0, and the learner's categories follow
  // in the order the word information lists them.
  std::vector<TCategoryChoice> choices{
      {TKind::kAll, 0, "所有分类"}, {TKind::kUser, 0, "用户分类"}, {TKind::kDictionary, 0, "词典分类"}};
  for (const TCategory& category : user.WordInformation().ListCategoryNames()) {
    choices.push_back({TKind::kCategory, category.number, category.name});
  }
  return choices;
}

namespace {

// The condition of a category choice on the print query (own categories live in the learner's
// word information, shared ones in the library's word classes).
void CategoryCondition(const TCategoryChoice& category, std::string& sql, SqlParams& params) {
  using TKind = TCategoryChoice::TKind;
  // The condition replaces sql rather than adding to it; kAll leaves both sql and params
  // untouched.
  switch (category.kind) {
    case TKind::kAll: return;
    case TKind::kUser:
      // coalesce turns NULL into ',', so NULL, an empty text and a lone comma all count as having
      // no category.
      sql = " and coalesce(UserWordInfo.CategoryContent, ',') not in ('', ',')";
      return;
    case TKind::kDictionary:
      sql = " and coalesce(TotalWords.WORD_CLASS, ',') not in ('', ',')";
      return;
    case TKind::kCategory:
      // Category numbers below kOwnCategoryLimit are the learner's own and are matched in the user
      // column; the rest are matched in the library's word class.
      sql = category.category < kOwnCategoryLimit ? " and UserWordInfo.CategoryContent like ?"
                                                  : " and TotalWords.WORD_CLASS like ?";
      // The pattern finds the number between commas in a comma-delimited list: category 7 matches
      // ",3,7,12," but not ",17,".
      params.push_back(Text("%," + std::to_string(category.category) + ",%"));
      return;
  }
}

}  // namespace

std::optional<std::vector<TPrintableItem>> ReadPrintableSet(TUserBook& book, const TCategoryChoice& category,
                                                            std::string& error) {
  std::string condition;
  SqlParams params;
  // Sentence books get no condition and no parameters, which is how the category is ignored for
  // them.
  if (!book.IsSentenceBook()) CategoryCondition(category, condition, params);
  TResultSet* rows = book.PrintQuery(condition, params);
  if (rows == nullptr) {
    // The error text names the book and carries the channel's last error.
    error = "书本“" + book.Name() + "”的内容读不出来：" + book.Channel().LastError();
    return std::nullopt;
  }
  std::vector<TPrintableItem> items;
  items.reserve(static_cast<std::size_t>(rows->RowCount()));
  const bool sentences = book.IsSentenceBook();
  for (rows->First(); !rows->Eof(); rows->Next()) {
    TPrintableItem item;
    item.reference = rows->AsInt("REFERENCE_ID");
    // Only the fields of the book's kind are read, and the other kind's fields stay empty.
    // SortName and AddEnglishExplanations rely on an empty name.
    if (sentences) {
      item.content = rows->AsText("Sentence_Content");
      item.explanation = rows->AsText("Sentence_Explain");
      item.analysis = rows->AsText("Sentence_Analyse");
    } else {
      item.name = rows->AsText("WORD_NAME");
      item.symbol = rows->AsText("WORD_SYMBOL");
      item.translation = rows->AsText("WORD_TRANS");
      item.example = rows->AsText("WORD_EXAMPLE");
    }
    // The reciting figures are read for both kinds, so filtering and sorting treat words and
    // sentences alike.
    item.ability = rows->AsInt("ABILITY");
    item.round = rows->AsInt("WORD_ROUND");
    item.random = rows->AsInt("RANDOM_NUM");
    items.push_back(std::move(item));
  }
  return items;
}

void AddEnglishExplanations(std::vector<TPrintableItem>& items, TEnglishDictionary& dictionary) {
  for (TPrintableItem& item : items) {
    // Items without a name (sentences) and words with a non-blank translation are left as they
    // are.
    if (item.name.empty() || !Trim(item.translation).empty()) continue;
    item.english = dictionary.Summary(item.reference, item.name);
  }
}

bool TPrintFilter::Passes(const TPrintableItem& item) const {
  // Both bounds are inclusive: with the defaults 0 and 4, abilities 0 to 4 pass.
  if (item.ability < min_ability || item.ability > max_ability) return false;
  switch (comparison) {
    case TComparison::kAtLeast: return item.round >= rounds;
    case TComparison::kAtMost: return item.round <= rounds;
    case TComparison::kEqual: return item.round == rounds;
  }
  // Reached only by a comparison value outside the enum.
  return false;
}

std::vector<TPrintableItem> TPrintFilter::Apply(const std::vector<TPrintableItem>& items) const {
  std::vector<TPrintableItem> passed;
  std::copy_if(items.begin(), items.end(), std::back_inserter(passed), [this](const auto& item) { return Passes(item); });
  return passed;
}

namespace {

// Sentence items have no name, so they sort by their sentence.
const std::string& SortName(const TPrintableItem& item) { return item.name.empty() ? item.content : item.name; }

}  // namespace

void SortPrintable(std::vector<TPrintableItem>& items, TPrintColumn column, bool descending) {
  auto key_less = [column](const TPrintableItem& a, const TPrintableItem& b) {
    switch (column) {
      case TPrintColumn::kName: return LessNoCase(SortName(a), SortName(b));
      case TPrintColumn::kAbility: return a.ability < b.ability;
      case TPrintColumn::kRound: return a.round < b.round;
      case TPrintColumn::kRandom: return a.random < b.random;
    }
    return false;
  };
  // Descending swaps the arguments rather than negating the result. Equal items therefore still
  // compare as not less, and stable_sort keeps their order.
  std::stable_sort(items.begin(), items.end(), [&](const TPrintableItem& a, const TPrintableItem& b) {
    return descending ? key_less(b, a) : key_less(a, b);
  });
}

}  // namespace zidezo
