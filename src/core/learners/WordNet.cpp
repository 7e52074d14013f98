/*
 * Reads the WordNet text database straight from disk. The constructor opens an index file and a
 * data file for each part of speech and keeps their descriptors and sizes; IndexLine
 * binary-searches an index file by byte position, and DataLine reads the synset record at a given
 * offset. FormsOf finds base forms the way morphy does, through the exception lists (loaded once
 * for all classes under a once_flag) and the detachment rules, and keeps a candidate only when
 * IndexLine finds it. Entry chains these steps: base forms, then each lemma's index line for its
 * synset offsets, then ReadSense on each record. Every read uses pread, so concurrent calls share
 * no file position.
 */
#include "learners/WordNet.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <span>

#include "base/Text.h"

namespace zidezo {
namespace {

// The order follows TWordClass, so ClassIndex can index the file and exception arrays directly.
constexpr std::array<const char*, 4> kFileSuffix{"noun", "verb", "adj", "adv"};

std::size_t ClassIndex(TWordClass wordClass) { return static_cast<std::size_t>(wordClass); }

// The database's spelling of a word: lower case, "_" for blanks, the blanks at either end dropped.
std::string DatabaseKey(std::string_view word) {
  std::string key = ToLowerAscii(Trim(word));
  std::string squeezed;
  // Runs of blanks or tabs inside the word collapse to one '_': "Look \t Up" becomes "look_up".
  for (char c : key) {
    if (c == ' ' || c == '\t') {
      if (!squeezed.empty() && squeezed.back() != '_') squeezed += '_';
    } else {
      squeezed += c;
    }
  }
  return squeezed;
}

std::string Readable(std::string_view lemma) {
  std::string text(lemma);
  std::replace(text.begin(), text.end(), '_', ' ');
  return text;
}

void AddOnce(std::vector<std::string>& list, std::string value) {
  // A linear search keeps first-seen order while skipping repeats.
  if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(std::move(value));
}

// The detachment rules of morphy: an ending and what replaces it, tried in this order.
struct TDetachment {
  std::string_view ending, replacement;
};
// Noun rules: for "boxes" the "s" rule tries "boxe" first, and "box" is reached only if "boxe" is
// not in the index.
constexpr TDetachment kNounRules[] = {{"s", ""},     {"ses", "s"},  {"xes", "x"},   {"zes", "z"},
                                      {"ches", "ch"}, {"shes", "sh"}, {"men", "man"}, {"ies", "y"}};
// For the verb "hoped" the "ed" to "e" rule gives "hope" before "ed" to "" could give "hop",
// because FormsOf stops at the first indexed result.
constexpr TDetachment kVerbRules[] = {{"s", ""},   {"ies", "y"}, {"es", "e"},  {"es", ""},
                                      {"ed", "e"}, {"ed", ""},   {"ing", "e"}, {"ing", ""}};
// For "nicer" the first rule gives "nic", and only the third rule gives "nice".
constexpr TDetachment kAdjectiveRules[] = {{"er", ""}, {"est", ""}, {"er", "e"}, {"est", "e"}};

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  while (at < line.size()) {
    // Splits on single blanks and skips empty pieces, so runs of blanks give no empty fields;
    // find's npos is clamped to the line length for the last field.
    const std::size_t end = std::min(line.find(' ', at), line.size());
    if (end > at) fields.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  return fields;
}

long long Number(std::string_view field, int base = 10) {
  // Parses as much of the field as strtoll accepts; a field that is not a number gives 0.
  return std::strtoll(std::string(field).c_str(), nullptr, base);
}

// An adjective's word may carry its syntactic marker, "(a)", "(p)" or "(ip)".
std::string_view WithoutMarker(std::string_view word) {
  if (!word.empty() && word.back() == ')') {
    const std::size_t open = word.rfind('(');
    // "galore(ip)" becomes "galore"; the open > 0 check keeps a word that is only a parenthesis
    // group whole.
    if (open != std::string_view::npos && open > 0) return word.substr(0, open);
  }
  return word;
}

// The gloss: a definition, then the examples, each in double quotes, all separated by "; ".
void ReadGloss(std::string_view gloss, TWordSense& sense) {
  // The definition is everything before the first quote, with trailing ';' and blanks stripped;
  // with no quote the whole gloss is the definition and no examples are read. For a tool; "he used
  // it" the definition is "a tool" and the example is "he used it". An unmatched final quote ends
  // the scan.
  const std::size_t quote = gloss.find('"');
  std::string definition = Trim(gloss.substr(0, std::min(quote, gloss.size())));
  while (!definition.empty() && (definition.back() == ';' || definition.back() == ' ')) definition.pop_back();
  sense.definition = definition;
  std::size_t at = quote;
  while (at != std::string_view::npos && at < gloss.size()) {
    const std::size_t close = gloss.find('"', at + 1);
    if (close == std::string_view::npos) break;
    const std::string example = Trim(gloss.substr(at + 1, close - at - 1));
    if (!example.empty()) sense.examples.push_back(example);
    at = gloss.find('"', close + 1);
  }
}

// A synset record of a data file: its words and its pointers (only what an entry shows).
struct TSynset {
  std::vector<std::string> words;
  struct TPointer {
    std::string symbol;
    long long offset = 0;
    char pos = 'n';
    int source = 0, target = 0;
  };
  std::vector<TPointer> pointers;
  std::string gloss;
};

TSynset ParseSynset(std::string_view line) {
  TSynset synset;
  // The gloss follows the first " | ", and only the fields before it are split on blanks.
  const std::size_t bar = line.find(" | ");
  if (bar != std::string_view::npos) synset.gloss = Trim(line.substr(bar + 3));
  const std::vector<std::string_view> fields = Fields(line.substr(0, std::min(bar, line.size())));
  if (fields.size() < 4) return synset;
  // Fields 0 to 2 are skipped. Field 3 is the word count in hexadecimal, followed by a word and
  // lex_id pair per word, hence the step of 2: a count of "0a" reads as 10.
  std::size_t at = 3;
  const long long words = Number(fields[at++], 16);
  for (long long i = 0; i < words && at + 1 < fields.size(); ++i, at += 2) {
    synset.words.emplace_back(WithoutMarker(fields[at]));
  }
  // A record that ends after its words yields no pointers.
  if (at >= fields.size()) return synset;
  // The pointer count is decimal. Each pointer takes four fields: symbol, offset, part of speech
  // and a four-digit hexadecimal source/target number.
  const long long pointers = Number(fields[at++]);
  // Both loops stop early when the fields run out, so a short line yields fewer words or pointers
  // and never reads past the end.
  for (long long i = 0; i < pointers && at + 3 < fields.size(); ++i, at += 4) {
    TSynset::TPointer pointer;
    pointer.symbol = std::string(fields[at]);
    pointer.offset = Number(fields[at + 1]);
    pointer.pos = fields[at + 2].empty() ? 'n' : fields[at + 2][0];
    const long long numbers = Number(fields[at + 3], 16);
    // The high byte is the source word number and the low byte the target: "0102" gives source 1
    // and target 2.
    pointer.source = static_cast<int>(numbers >> 8);
    pointer.target = static_cast<int>(numbers & 0xff);
    synset.pointers.push_back(pointer);
  }
  return synset;
}

std::optional<TWordClass> ClassOfPos(char pos) {
  switch (pos) {
    case 'n': return TWordClass::kNoun;
    case 'v': return TWordClass::kVerb;
    case 'a':
    // 's' shares the adjective files with 'a'; an unknown letter gives nullopt, and ReadSense
    // skips that pointer.
    case 's': return TWordClass::kAdjective;
    case 'r': return TWordClass::kAdverb;
    default: return std::nullopt;
  }
}

}  // namespace

TWordNet::TWordNet(std::filesystem::path folder) : folder_(std::move(folder)) {
  // Any file that fails to open, fails fstat or is not a regular file clears available_, while the
  // others stay open. A descriptor that opened but failed the check is still closed by the
  // destructor.
  available_ = true;
  for (std::size_t i = 0; i < kFileSuffix.size(); ++i) {
    for (auto [files, prefix] : {std::pair{&index_, "index."}, std::pair{&data_, "data."}}) {
      const std::filesystem::path file = folder_ / (std::string(prefix) + kFileSuffix[i]);
      TFile& opened = (*files)[i];
      // O_CLOEXEC keeps these descriptors out of programs started through exec.
      opened.descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
      struct stat status {};
      if (opened.descriptor < 0 || ::fstat(opened.descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        available_ = false;
      } else {
        opened.size = status.st_size;
      }
    }
  }
}

TWordNet::~TWordNet() {
  for (auto* files : {&index_, &data_}) {
    for (TFile& file : *files) {
      if (file.descriptor >= 0) ::close(file.descriptor);
    }
  }
}

namespace {

// The line that starts at or after position from (a line starts at 0 or after a line feed); its
// start in start, nullopt at the end of the file.
std::optional<std::string> LineFrom(int descriptor, long long size, long long from, long long& start) {
  char buffer[1024];
  long long at = from;
  // Starting the scan at from - 1 lets a line that begins exactly at from be returned. In
  // "ab\ncd", from 3 scans from the feed at 2 and gives "cd", and from 2 gives "cd" too.
  if (at > 0) {
    // Find the line feed at from - 1 or later: the line after it starts at or after from.
    at = from - 1;
    for (;;) {
      if (at >= size) return std::nullopt;
      const ssize_t got = ::pread(descriptor, buffer, sizeof buffer, at);
      // A failed or empty read ends the search with no line.
      if (got <= 0) return std::nullopt;
      const char* feed = static_cast<const char*>(std::memchr(buffer, '\n', static_cast<std::size_t>(got)));
      if (feed) {
        at += (feed - buffer) + 1;
        break;
      }
      at += got;
    }
  }
  if (at >= size) return std::nullopt;
  start = at;
  std::string line;
  // Reads 1024 bytes at a time until a line feed; the last line may lack one and then ends where
  // pread returns 0.
  for (;;) {
    const ssize_t got = ::pread(descriptor, buffer, sizeof buffer, at);
    if (got <= 0) break;
    const char* feed = static_cast<const char*>(std::memchr(buffer, '\n', static_cast<std::size_t>(got)));
    if (feed) {
      line.append(buffer, static_cast<std::size_t>(feed - buffer));
      break;
    }
    line.append(buffer, static_cast<std::size_t>(got));
    at += got;
  }
  return line;
}

}  // namespace

std::optional<std::string> TWordNet::IndexLine(TWordClass wordClass, std::string_view key) const {
  if (!available_ || key.empty()) return std::nullopt;
  const TFile& file = index_[ClassIndex(wordClass)];
  // The index lines are sorted by their first field, byte by byte (the licence lines at the top
  // begin with blanks and so sort first).
  long long low = 0, high = file.size;
  // Searches byte positions in [low, high), and each probe reads the first line starting at or
  // after middle. If no line starts there, every candidate starts before middle. A key below the
  // probe's lemma also lowers high, and a key above it moves low past that whole line, so the
  // range shrinks every round.
  while (low < high) {
    const long long middle = low + (high - low) / 2;
    long long start = 0;
    std::optional<std::string> line = LineFrom(file.descriptor, file.size, middle, start);
    if (!line) {
      high = middle;
      continue;
    }
    const std::string_view lemma = std::string_view(*line).substr(0, std::min(line->find(' '), line->size()));
    // A byte-wise comparison against the first field, matching the file's sort order.
    const int order = key.compare(lemma);
    if (order == 0) return line;
    if (order < 0) {
      high = middle;
    } else {
      low = start + static_cast<long long>(line->size()) + 1;
    }
  }
  return std::nullopt;
}

std::string TWordNet::DataLine(TWordClass wordClass, long long offset) const {
  const TFile& file = data_[ClassIndex(wordClass)];
  long long start = 0;
  // The offset is the byte where the record's line starts.
  return LineFrom(file.descriptor, file.size, offset, start).value_or("");
}

const std::multimap<std::string, std::string>& TWordNet::Exceptions(TWordClass wordClass) const {
  // The first call, from any class or thread, loads all four lists, and later calls only read
  // them. Each line is an inflected form followed by its base forms, and every base becomes one
  // entry under that form. A missing .exc file leaves its list empty.
  std::call_once(exceptions_once_, [this] {
    for (std::size_t i = 0; i < kFileSuffix.size(); ++i) {
      std::ifstream in(folder_ / (std::string(kFileSuffix[i]) + ".exc"));
      std::string line;
      while (std::getline(in, line)) {
        const std::vector<std::string_view> fields = Fields(line);
        for (std::size_t f = 1; f < fields.size(); ++f) exceptions_[i].emplace(fields[0], fields[f]);
      }
    }
  });
  return exceptions_[ClassIndex(wordClass)];
}

std::vector<std::string> TWordNet::FormsOf(const std::string& key, TWordClass wordClass) const {
  std::vector<std::string> forms;
  if (key.empty()) return forms;
  // The key itself is kept only when it is indexed.
  if (IndexLine(wordClass, key)) forms.push_back(key);
  // An irregular form has its bases in the exception list; the rules are not tried then.
  const auto& exceptions = Exceptions(wordClass);
  const auto [first, last] = exceptions.equal_range(key);
  for (auto it = first; it != last; ++it) {
    if (IndexLine(wordClass, it->second)) AddOnce(forms, it->second);
  }
  // Any exception entry for the key ends the search here, even when none of its bases was indexed.
  if (first != last) return forms;
  // Stays empty for adverbs, which are then found only as the key itself or through the
  // exceptions.
  std::span<const TDetachment> rules;
  if (wordClass == TWordClass::kNoun) {
    // "glass", "is": not plurals.
    if (EndsWith(key, "ss") || key.size() <= 2) return forms;
    rules = kNounRules;
  } else if (wordClass == TWordClass::kVerb) {
    rules = kVerbRules;
  } else if (wordClass == TWordClass::kAdjective) {
    rules = kAdjectiveRules;
  }
  for (const TDetachment& rule : rules) {
    // The length check keeps the stem non-empty before the replacement is added, so "es" alone is
    // never stripped away.
    if (!EndsWith(key, rule.ending) || key.size() <= rule.ending.size()) continue;
    std::string base = key.substr(0, key.size() - rule.ending.size());
    base += rule.replacement;
    if (IndexLine(wordClass, base)) {
      AddOnce(forms, std::move(base));
      break;  // morphy keeps the first rule that gives a known word
    }
  }
  // A phrase whose first word is inflected: "looked up" is "look up".
  const std::size_t blank = key.find('_');
  // Runs only when nothing else was found. The head holds no '_', so the recursive call never
  // reaches this step again.
  if (forms.empty() && blank != std::string::npos && blank > 0) {
    const std::string rest = key.substr(blank);
    for (const std::string& head : FormsOf(key.substr(0, blank), wordClass)) {
      if (IndexLine(wordClass, head + rest)) AddOnce(forms, head + rest);
    }
  }
  return forms;
}

std::vector<std::string> TWordNet::BaseForms(std::string_view word, TWordClass wordClass) const {
  std::vector<std::string> forms;
  if (!available_) return forms;
  // Each form goes back from '_' to blanks.
  for (const std::string& form : FormsOf(DatabaseKey(word), wordClass)) forms.push_back(Readable(form));
  return forms;
}

std::vector<std::string> TWordNet::BaseForms(std::string_view word) const {
  std::vector<std::string> forms;
  const std::string key = DatabaseKey(word);
  // The first pass puts the word's own key first if any class indexes it; the per-class forms then
  // follow in kWordClasses order, with repeats skipped.
  for (TWordClass wordClass : kWordClasses) {
    if (available_ && IndexLine(wordClass, key)) AddOnce(forms, Readable(key));
  }
  for (TWordClass wordClass : kWordClasses) {
    for (std::string& form : BaseForms(word, wordClass)) AddOnce(forms, std::move(form));
  }
  return forms;
}

bool TWordNet::Has(std::string_view word) const {
  if (!available_) return false;
  const std::string key = DatabaseKey(word);
  // True when some class yields any base form, not only when the word itself is indexed.
  return std::any_of(kWordClasses.begin(), kWordClasses.end(),
                     [&](TWordClass wordClass) { return !FormsOf(key, wordClass).empty(); });
}

TWordSense TWordNet::ReadSense(TWordClass wordClass, long long offset, const std::string& lemma) const {
  TWordSense sense;
  const TSynset synset = ParseSynset(DataLine(wordClass, offset));
  ReadGloss(synset.gloss, sense);
  int own = 0;  // the lemma's word number in the synset, from 1
  for (std::size_t i = 0; i < synset.words.size(); ++i) {
    // Synset words are lowered before the comparison because the lemma is a lower-case key; only
    // the first match sets own.
    if (ToLowerAscii(synset.words[i]) == lemma) {
      if (own == 0) own = static_cast<int>(i) + 1;
    } else {
      AddOnce(sense.synonyms, Readable(synset.words[i]));
    }
  }
  for (const TSynset::TPointer& pointer : synset.pointers) {
    // Antonyms are lexical: they belong to one word of the synset, not to all of them.
    if (pointer.symbol != "!" || pointer.source != own || own == 0) continue;
    const std::optional<TWordClass> targetClass = ClassOfPos(pointer.pos);
    if (!targetClass) continue;
    const TSynset target = ParseSynset(DataLine(*targetClass, pointer.offset));
    // The target counts from 1, so target 2 names the second word of the target synset; 0 or an
    // out-of-range number adds nothing.
    const std::size_t index = static_cast<std::size_t>(pointer.target) - 1;
    if (pointer.target > 0 && index < target.words.size()) AddOnce(sense.antonyms, Readable(target.words[index]));
  }
  return sense;
}

TEnglishEntry TWordNet::Entry(std::string_view word) const {
  TEnglishEntry entry;
  entry.word = Trim(word);
  if (!available_) return entry;
  const std::string key = DatabaseKey(word);
  for (TWordClass wordClass : kWordClasses) {
    for (const std::string& lemma : FormsOf(key, wordClass)) {
      const std::optional<std::string> line = IndexLine(wordClass, lemma);
      if (!line) continue;
      // lemma pos synset_cnt p_cnt [ptr_symbol...] sense_cnt tagsense_cnt synset_offset...
      const std::vector<std::string_view> fields = Fields(*line);
      if (fields.size() < 4) continue;
      const long long synsets = Number(fields[2]);
      const long long pointerKinds = Number(fields[3]);
      // Offsets start after the four fixed fields, the pointer symbols, sense_cnt and
      // tagsense_cnt: with 3 pointer kinds the first offset is field 9.
      const std::size_t first = 4 + static_cast<std::size_t>(pointerKinds) + 2;
      TWordSenseGroup group;
      group.wordClass = wordClass;
      group.lemma = Readable(lemma);
      // The loop is bounded by both synset_cnt and the fields actually present.
      for (long long i = 0; i < synsets && first + static_cast<std::size_t>(i) < fields.size(); ++i) {
        group.senses.push_back(ReadSense(wordClass, Number(fields[first + static_cast<std::size_t>(i)]), lemma));
      }
      // A lemma whose index line lists no offsets adds no group.
      if (!group.senses.empty()) entry.groups.push_back(std::move(group));
    }
  }
  return entry;
}

std::string WordClassAbbreviation(TWordClass wordClass) {
  switch (wordClass) {
    case TWordClass::kNoun: return "n.";
    case TWordClass::kVerb: return "v.";
    case TWordClass::kAdjective: return "adj.";
    case TWordClass::kAdverb: return "adv.";
  }
  // Reached only for a value outside the four enumerators.
  return "";
}

std::string WordClassCaption(TWordClass wordClass) {
  switch (wordClass) {
    case TWordClass::kNoun: return "名词 n.";
    case TWordClass::kVerb: return "动词 v.";
    case TWordClass::kAdjective: return "形容词 adj.";
    case TWordClass::kAdverb: return "副词 adv.";
  }
  return "";
}

}  // namespace zidezo
