/*
 * Explains an English word from two sources: the installation's stored entry, reached through the
 * TWordLookup by word number, and otherwise an owned TWordNet reader built over a folder. Explain
 * fills a TEnglishExplanation whose source field tells which branch answered. Has gives the same
 * verdict without building the entry. Summary turns either kind into one plain line, and
 * WordNetHtml renders WordNet senses for the reading view. WordNetFolder chooses the reader's
 * folder from the settings file, then the environment, then the built-in default.
 */
#include "learners/EnglishDictionary.h"

#include <cstdlib>

#include "base/RichText.h"
#include "base/Text.h"
#include "crypto/CompressedBlob.h"
#include "crypto/MemoryStream.h"
#include "data/Ini.h"
#include "learners/Word.h"
#include "learners/WordLookup.h"

namespace zidezo {
namespace {

// Blanks, tabs and line ends run together as one blank.
std::string OneLine(std::string_view text) {
  // Adds at most one blank per run of whitespace and none before the first character, then Trim
  // drops a blank left by a closing run. Example: " a\t\n b " gives "a b".
  std::string line;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
    if (blank) {
      if (!line.empty() && line.back() != ' ') line += ' ';
    } else {
      line += c;
    }
  }
  return Trim(line);
}

// Each word passes through EscapeHtml before joining, and ", " goes only between words, so {"x",
// "y"} gives "x, y".
std::string JoinedHtml(const std::vector<std::string>& words) {
  std::string joined;
  for (const std::string& word : words) joined += (joined.empty() ? "" : ", ") + EscapeHtml(word);
  return joined;
}

}  // namespace

// The lookup is held by reference, so it must outlive the dictionary; the WordNet reader is owned
// and built at once from the given folder.
TEnglishDictionary::TEnglishDictionary(TWordLookup& stored, const std::filesystem::path& wordNetFolder)
    : stored_(stored), wordnet_(std::make_unique<TWordNet>(wordNetFolder)) {}

TEnglishDictionary::~TEnglishDictionary() = default;

// Destroys the previous reader, so a reference obtained earlier through WordNet() no longer refers
// to a live object afterwards.
void TEnglishDictionary::UseWordNetFolder(const std::filesystem::path& folder) {
  wordnet_ = std::make_unique<TWordNet>(folder);
}

// Mirrors Explain without building anything. A positive number with a stored note wins; otherwise
// WordNet decides by name alone, so a word outside the library (number 0) can still be found.
bool TEnglishDictionary::Has(int number, std::string_view name) {
  if (number > 0 && stored_.HasDictionaryNote(number)) return true;
  return wordnet_->Has(name);
}

TEnglishExplanation TEnglishDictionary::Explain(int number, std::string_view name) {
  TEnglishExplanation explanation;
  if (number > 0) {
    // A stored entry short-circuits WordNet entirely; its bytes stay packed, and Summary or the
    // caller unpacks them.
    if (std::unique_ptr<TMemoryStream> entry = stored_.DictionaryNote(number)) {
      explanation.source = TEnglishExplanation::TSource::kStored;
      explanation.stored = entry->Data();
      return explanation;
    }
  }
  // source stays kNone when WordNet has nothing either, and wordNet then holds the empty entry.
  explanation.wordNet = wordnet_->Entry(name);
  if (!explanation.wordNet.Empty()) explanation.source = TEnglishExplanation::TSource::kWordNet;
  return explanation;
}

// A sentence passes an empty name, so only a stored entry can explain it.
bool TEnglishDictionary::Has(const TWord& item) { return Has(item.number, item.isSentence ? "" : item.name); }

TEnglishExplanation TEnglishDictionary::Explain(const TWord& item) {
  return Explain(item.number, item.isSentence ? "" : item.name);
}

std::string TEnglishDictionary::Summary(int number, std::string_view name, std::size_t sensesPerClass) {
  const TEnglishExplanation explanation = Explain(number, name);
  switch (explanation.source) {
    case TEnglishExplanation::TSource::kNone: return "";
    case TEnglishExplanation::TSource::kWordNet: return WordNetSummary(explanation.wordNet, sensesPerClass);
    case TEnglishExplanation::TSource::kStored:
      // A stored entry is a compressed blob of rich text: it is unpacked, reduced to plain text
      // and folded onto one line.
      try {
        const Bytes text = UnpackBlob(explanation.stored);
        return OneLine(RichTextPlain(std::string_view(reinterpret_cast<const char*>(text.data()), text.size())));
      } catch (const EBlobError&) {
        return "";  // a damaged entry explains nothing
      }
  }
  // Reached only when source holds a value outside the three enumerators.
  return "";
}

// A configured value that is blank after Trim counts as absent, and an empty environment variable
// is skipped, so the default applies only when both are empty or unset.
std::filesystem::path WordNetFolder(const DataPaths& paths) {
  TIni settings(paths.SettingsFile().string());
  settings.Section = "Dictionary";
  const std::string configured = Trim(settings.ReadString("WordNetFolder"));
  if (!configured.empty()) return configured;
  if (const char* environment = std::getenv("ZIDEZO_WORDNET_DIR"); environment && *environment) return environment;
  return kDefaultWordNetFolder;
}

std::string WordNetHtml(const TEnglishEntry& entry) {
  std::string html = "<html><body style=\"font-family:Arial\">";
  html += "<h2>" + EscapeHtml(entry.word) + "</h2>";
  for (const TWordSenseGroup& group : entry.groups) {
    // Each group gets a heading of its word class and lemma, then an ordered list. Each item holds
    // the definition, then on further lines the examples, and synonyms and antonyms only when
    // present.
    html += "<p><b>" + EscapeHtml(WordClassCaption(group.wordClass)) + "</b> <b>" + EscapeHtml(group.lemma) +
            "</b></p><ol>";
    for (const TWordSense& sense : group.senses) {
      html += "<li>" + EscapeHtml(sense.definition);
      for (const std::string& example : sense.examples) html += "<br><i>\"" + EscapeHtml(example) + "\"</i>";
      if (!sense.synonyms.empty()) html += "<br>近义：" + JoinedHtml(sense.synonyms);
      if (!sense.antonyms.empty()) html += "<br>反义：" + JoinedHtml(sense.antonyms);
      html += "</li>";
    }
    html += "</ol>";
  }
  html += "<p style=\"color:#808080\">来源：WordNet 3.0, Princeton University</p></body></html>";
  return html;
}

// Looks only at the first sensesPerClass senses of each group and skips empty definitions inside
// that window without reading further; a group whose window yields nothing is dropped. Example:
// with sensesPerClass 2, word "went" and a verb group of lemma "go" with definitions "move", ""
// and "travel", the result is the class abbreviation, then "(go) move.". The lemma appears in
// brackets only when it differs from the word ignoring case.
std::string WordNetSummary(const TEnglishEntry& entry, std::size_t sensesPerClass) {
  std::string summary;
  for (const TWordSenseGroup& group : entry.groups) {
    std::string part;
    for (std::size_t i = 0; i < group.senses.size() && i < sensesPerClass; ++i) {
      if (group.senses[i].definition.empty()) continue;
      part += (part.empty() ? "" : "; ") + group.senses[i].definition;
    }
    if (part.empty()) continue;
    summary += (summary.empty() ? "" : " ") + WordClassAbbreviation(group.wordClass) + " ";
    if (!EqualsNoCase(group.lemma, entry.word)) summary += "(" + group.lemma + ") ";
    summary += part + ".";
  }
  return summary;
}

}  // namespace zidezo
