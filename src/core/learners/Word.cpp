/*
 * Holds one learning item, either a library word or a sentence, loaded from a database row,
 * together with the calls that read or write its rows through the channel it was built with.
 * LoadRecord fills the learning state that both row shapes share; LoadFromWordRow or
 * LoadFromSentenceRow then adds the texts. Copy duplicates texts and identity but not learning
 * state. Some values, such as RelationCount and OwnCategories, are read live from the database
 * rather than from loaded fields. Synonyms and antonyms stay enciphered until they are decrypted
 * with the keys taken from the load.
 */
#include "learners/Word.h"

#include "base/Text.h"
#include "crypto/Cipher.h"
#include "data/AdoChannel.h"
#include "learners/RoundCount.h"

namespace zidezo {

// Category lists are comma-wrapped, such as ",3,7,". An empty list becomes ",", so a list is never
// empty and "%,n,%" patterns still apply to it.
std::string CategoryList(std::string text) { return text.empty() ? std::string(",") : text; }

TWord::TWord(TAdoChannel& channel, TUserBook* owner) : book(owner), channel_(&channel) {}

namespace {

// Word rows come in several shapes (library texts alone, records with their texts, sentences):
// a column that a shape does not select reads as 0 or empty. Every other column must be there.
int IntIfPresent(const TResultSet& row, std::string_view name) { return row.HasField(name) ? row.AsInt(name) : 0; }
double FloatIfPresent(const TResultSet& row, std::string_view name) { return row.HasField(name) ? row.AsFloat(name) : 0.0; }
std::string TextIfPresent(const TResultSet& row, std::string_view name) {
  return row.HasField(name) ? row.AsText(name) : std::string();
}

}  // namespace

void TWord::LoadRecord(const TResultSet& row, const TWordLoad& load) {
  book = load.book;
  bookNumber = load.bookNumber;
  user = load.user;
  // Keys are copied only when the load supplies them; otherwise the previous keys stay.
  if (load.keys) keys_ = *load.keys;
  number = IntIfPresent(row, "REFERENCE_ID");
  round = row.HasField("WORD_ROUND") ? ClampRound(row.AsInteger("WORD_ROUND")) : 0;
  ability = IntIfPresent(row, "ABILITY");
  ability1 = ability;
  state1 = IntIfPresent(row, "State");
  ability2 = IntIfPresent(row, "ABILITY2");
  state2 = IntIfPresent(row, "State2");
  ability3 = IntIfPresent(row, "ABILITY3");
  state3 = IntIfPresent(row, "State3");
  speed = row.HasField("Speed") ? row.AsInt("Speed") : kDefaultSpeed;
  updateDate = FloatIfPresent(row, "UPDATE_DATE");
  realDate = FloatIfPresent(row, "Real_Date");
  frequency = IntIfPresent(row, "Word_Frequency");
  bookIndex = IntIfPresent(row, "BOOK_INDEX");
  relationCount = IntIfPresent(row, "Relation_Count");
  // Average ability per round, 0 before the first round: ability 30 after round 4 gives 7.5.
  abilityPerRound = round == 0 ? 0.0 : static_cast<double>(ability) / round;
  // Presentations and grade restart at 0 on every load.
  presentations = 0;
  grade = 0;
  answered = load.answered;
}

void TWord::LoadFromWordRow(const TResultSet& row, const TWordLoad& load) {
  LoadRecord(row, load);
  isSentence = false;
  fullExample = load.fullExample;
  name = row.AsText("WORD_NAME");
  // capitalNames upper-cases only ASCII letters.
  if (load.capitalNames) name = ToUpperAscii(name);
  phonetic = row.AsText("WORD_SYMBOL");
  newPhonetic = row.AsText("WORD_NEWSYMBOL");
  translation = row.AsText("WORD_TRANS");
  explanation = row.AsText("WORD_EXPLAIN");
  synonyms = Trim(row.AsText("WORD_SYNONYMY"));
  antonyms = Trim(row.AsText("WORD_ANTONYM"));
  analogous = row.AsText("WORD_ANALOPY");
  related = row.AsText("WORD_GREANTONYM");
  example = row.AsText("WORD_EXAMPLE");
  wordFormation = row.AsText("WORD_AFFIX");
  memoryAid = row.AsText("WORD_AIDS");
  usage = row.AsInt("WORD_USAGE");
  sharedCategories = CategoryList(row.AsText("WORD_CLASS"));
  // CategoryContent exists only when the row joins the user's word information; without it the own
  // list is ",".
  ownCategories = CategoryList(TextIfPresent(row, "CategoryContent"));
}

void TWord::LoadFromSentenceRow(const TResultSet& row, const TWordLoad& load) {
  LoadRecord(row, load);
  isSentence = true;
  // A sentence always shows its full example, whatever the load asked for.
  fullExample = true;
  name = TextIfPresent(row, "WORD_NAME");
  sentenceText = Trim(row.AsText("Sentence_Content"));
  explanation = row.AsText("Sentence_Explain");
  sentenceAnalysis = Trim(row.AsText("Sentence_Analyse"));
  sharedCategories = CategoryList(TextIfPresent(row, "WORD_CLASS"));
  ownCategories = CategoryList(TextIfPresent(row, "CategoryContent"));
}

std::unique_ptr<TWord> TWord::Copy() const {
  // The copy shares the channel and owning book. Learning fields such as round, ability, states
  // and dates are not copied.
  auto copy = std::make_unique<TWord>(*channel_, book);
  copy->bookNumber = bookNumber;
  copy->user = user;
  copy->number = number;
  copy->name = name;
  copy->phonetic = phonetic;
  copy->translation = translation;
  copy->explanation = explanation;
  copy->synonyms = synonyms;
  copy->antonyms = antonyms;
  copy->analogous = analogous;
  copy->related = related;
  copy->example = example;
  copy->wordFormation = wordFormation;
  copy->fullExample = fullExample;
  copy->isSentence = isSentence;
  copy->sharedCategories = sharedCategories;
  copy->ownCategories = ownCategories;
  copy->relationCount = relationCount;
  copy->keys_ = keys_;
  return copy;
}

std::string TWord::ExampleText() const {
  if (fullExample) return example;
  // Only the first line is returned unless fullExample is set: "go\r\ncome" gives "go", and text
  // without a line break comes back whole.
  return example.substr(0, example.find_first_of("\r\n"));
}

int TWord::CategoryCount() const {
  int count = 0;
  // Own and shared lists are joined and blank pieces are skipped: ",3,7," + ",12," reads 3, 7 and
  // 12, a count of 3.
  for (const auto& entry : Split(ownCategories + sharedCategories, ',')) {
    if (!Trim(entry).empty()) ++count;
  }
  return count;
}

int TWord::RelationCount() const {
  // Read from the database on each call, not from relationCount. A sentence counts its
  // SentenceLinks rows, a word reads the stored column, and a missing row or failed query gives 0.
  const auto count =
      isSentence
          ? channel_->QueryInteger(
                "select count(*) as Relation_Count from SentenceLinks where User_ID = ? and Sentence_ID = ?",
                                   {Int(user), Int(number)})
          : channel_->QueryInteger("select Relation_Count from UserWordInfo where User_ID = ? and Word_ID = ?",
                                   {Int(user), Int(number)});
  return static_cast<int>(count.value_or(0));
}

std::string TWord::OwnCategories() const {
  // Also read live; empty when the user has no information row for this word.
  return channel_->QueryText("select CategoryContent from UserWordInfo where User_ID = ? and Word_ID = ?",
                             {Int(user), Int(number)})
      .value_or("");
}

bool TWord::ReloadTexts() {
  // Refreshes translation, example and shared categories from the library row; returns false when
  // the row cannot be read.
  if (!BelongsToBook()) return false;
  auto row = channel_->Query("select Word_Trans, Word_Example, WORD_CLASS from TotalWords where Word_ID = ?",
                             {Int(number)});
  if (!row || row->Eof()) return false;
  translation = row->AsText("Word_Trans");
  example = row->AsText("Word_Example");
  sharedCategories = CategoryList(row->AsText("WORD_CLASS"));
  return true;
}

bool TWord::SetLibraryText(const char* column, const std::string& text) {
  // The column name is spliced into the statement, so it must be a fixed name, such as the two
  // used below. Success needs at least one changed row, so an unknown Word_ID gives false.
  const bool written =
      channel_->ExecSql(std::string("update TotalWords set ") + column + " = ? where Word_ID = ?", {Text(text), Int(number)});
  return written && channel_->Changes() > 0;
}

bool TWord::SaveTranslation(const std::string& text) {
  if (!SetLibraryText("WORD_TRANS", text)) return false;
  // The loaded text changes only after the write succeeded.
  translation = text;
  return true;
}

bool TWord::SaveExample(const std::string& text) {
  if (!SetLibraryText("WORD_EXAMPLE", text)) return false;
  example = text;
  return true;
}

std::string TWord::Decrypt(const std::string& field, const std::string& key) const {
  if (field.empty()) return {};
  try {
    // The plain text is followed by the zero bytes that padded its last block.
    const std::string plain = DecipherText(field, key);
    // find gives npos when there is no padding, which keeps the whole text.
    return Trim(plain.substr(0, plain.find('\0')));
  } catch (const std::exception&) {
    // A damaged library field only loses its look-up terms.
    return {};
  }
}

std::string TWord::DecryptedSynonyms() const { return Decrypt(synonyms, keys_.wordSynonymy); }
std::string TWord::DecryptedAntonyms() const { return Decrypt(antonyms, keys_.wordAntonym); }

std::string TWord::CipherMarks() const {
  std::string marks;
  // "Z" marks stored synonyms and "B" stored antonyms, so a word with both gives "ZB".
  if (!synonyms.empty()) marks += 'Z';
  if (!antonyms.empty()) marks += 'B';
  return marks;
}

bool TWord::RemoveFromBook() {
  // Deletes only this user's membership of the word in this book; the library row stays. The
  // result tells whether the statement ran, not whether a row matched.
  return channel_->ExecSql("delete from Zidezo where REFERENCE_ID = ? and BOOK_ID = ? and USER_ID = ?",
                           {Int(number), Int(bookNumber), Int(user)});
}

std::string TWord::TextAt(int index) const {
  // Out-of-range indexes give an empty text.
  if (index < 0 || index >= TextCount()) return {};
  return attachedTexts_[static_cast<std::size_t>(index)];
}

}  // namespace zidezo
