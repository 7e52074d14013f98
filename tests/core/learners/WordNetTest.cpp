/*
 * Checks the WordNet lookup against an installed copy of the database. Inflected words are reduced
 * to their base forms, and each word's entry groups its senses by word class and lemma, with
 * definitions, examples, synonyms and antonyms. The tests that need the real data share one
 * TWordNet built on first use by Installed(), and each of them stops at its ASSERT_TRUE when
 * Available() is false. Two tests build their own instance over a missing or partial folder to
 * show that such a folder answers nothing. The last test turns an entry into a one-line summary
 * and an HTML page.
 */
#include "learners/WordNet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "TestSupport.h"
#include "learners/EnglishDictionary.h"

namespace zidezo::testing {
namespace {

// Built on the first call and kept for the whole test run, so the database folder is read once
// however many tests use it.
const TWordNet& Installed() {
  static const TWordNet wordnet(kDefaultWordNetFolder);
  return wordnet;
}

bool Contains(const std::vector<std::string>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// Returns a pointer into entry.groups, so the entry must outlive the result. Gives nullptr when no
// group has both the word class and the lemma, and the first match wins if several do.
const TWordSenseGroup* GroupOf(const TEnglishEntry& entry, TWordClass wordClass, const std::string& lemma) {
  for (const TWordSenseGroup& group : entry.groups) {
    if (group.wordClass == wordClass && group.lemma == lemma) return &group;
  }
  return nullptr;
}

// One base-form case: name becomes the test's suffix, word is looked up in wordClass, and base
// must be among the forms returned.
struct TBaseFormRow {
  const char* name;
  const char* word;
  TWordClass wordClass;
  const char* base;
};

class WordNetBaseFormTest : public ::testing::TestWithParam<TBaseFormRow> {};

TEST_P(WordNetBaseFormTest, FindsTheBaseFormOfAnInflectedWord) {
  ASSERT_TRUE(Installed().Available()) << "WordNet is missing from " << kDefaultWordNetFolder;
  const TBaseFormRow& row = GetParam();
  // BaseForms may give several candidates, so the check below only needs base to be one of them,
  // not the whole list.
  const std::vector<std::string> forms = Installed().BaseForms(row.word, row.wordClass);
  EXPECT_TRUE(Contains(forms, row.base)) << row.word << " gave " << ::testing::PrintToString(forms);
  // The entry of the inflected word explains the base form.
  EXPECT_NE(GroupOf(Installed().Entry(row.word), row.wordClass, row.base), nullptr);
}

// Irregular forms come from the exception lists, the others from the detachment rules.
INSTANTIATE_TEST_SUITE_P(
    Forms, WordNetBaseFormTest,
    ::testing::Values(TBaseFormRow{"went", "went", TWordClass::kVerb, "go"},
                      TBaseFormRow{"studies_verb", "studies", TWordClass::kVerb, "study"},
                      TBaseFormRow{"studies_noun", "studies", TWordClass::kNoun, "study"},
                      TBaseFormRow{"better", "better", TWordClass::kAdjective, "good"},
                      TBaseFormRow{"better_adverb", "better", TWordClass::kAdverb, "well"},
                      TBaseFormRow{"children", "children", TWordClass::kNoun, "child"},
                      TBaseFormRow{"running", "running", TWordClass::kVerb, "run"},
                      TBaseFormRow{"boxes", "boxes", TWordClass::kNoun, "box"},
                      TBaseFormRow{"churches", "churches", TWordClass::kNoun, "church"},
                      TBaseFormRow{"women", "women", TWordClass::kNoun, "woman"},
                      TBaseFormRow{"geese", "geese", TWordClass::kNoun, "goose"},
                      TBaseFormRow{"looked", "looked", TWordClass::kVerb, "look"},
                      TBaseFormRow{"making", "making", TWordClass::kVerb, "make"},
                      TBaseFormRow{"bigger", "bigger", TWordClass::kAdjective, "big"},
                      TBaseFormRow{"largest", "largest", TWordClass::kAdjective, "large"},
                      TBaseFormRow{"capitalised", "Went", TWordClass::kVerb, "go"},
                      TBaseFormRow{"phrase", "looked up", TWordClass::kVerb, "look up"},
                      TBaseFormRow{"base_itself", "go", TWordClass::kVerb, "go"}),
    [](const ::testing::TestParamInfo<TBaseFormRow>& info) { return std::string(info.param.name); });

// "glass" must come back as itself alone. An unknown word gives no forms, no Has and an empty
// entry, and the empty string behaves like an unknown word.
TEST(WordNetTest, WordsThatAreNotInflectedFormsKeepTheirOwnEntryOnly) {
  ASSERT_TRUE(Installed().Available());
  // "glass" is not the plural of "glas"; "is" too short to lose its "s".
  EXPECT_EQ(Installed().BaseForms("glass", TWordClass::kNoun), std::vector<std::string>{"glass"});
  EXPECT_TRUE(Installed().BaseForms("zzqx", TWordClass::kNoun).empty());
  EXPECT_FALSE(Installed().Has("zzqx"));
  EXPECT_TRUE(Installed().Entry("zzqx").Empty());
  EXPECT_TRUE(Installed().Entry("").Empty());
}

// Each call looks up a lemma at the start or end of one of the four index files, so a lookup that
// missed an end of a file fails here. The lemmas include ones with a leading apostrophe or dot and
// a two-word verb.
TEST(WordNetTest, FindsTheFirstAndLastWordsOfEachIndex) {
  ASSERT_TRUE(Installed().Available());
  EXPECT_EQ(Installed().BaseForms("'hood", TWordClass::kNoun), std::vector<std::string>{"'hood"});
  EXPECT_EQ(Installed().BaseForms("zyrian", TWordClass::kNoun), std::vector<std::string>{"zyrian"});
  EXPECT_EQ(Installed().BaseForms("aah", TWordClass::kVerb), std::vector<std::string>{"aah"});
  EXPECT_EQ(Installed().BaseForms("zoom in", TWordClass::kVerb), std::vector<std::string>{"zoom in"});
  EXPECT_EQ(Installed().BaseForms(".22-caliber", TWordClass::kAdjective), std::vector<std::string>{".22-caliber"});
  EXPECT_EQ(Installed().BaseForms("zigzag", TWordClass::kAdverb), std::vector<std::string>{"zigzag"});
}

TEST(WordNetTest, GoHasItsSensesWithDefinitionsExamplesSynonymsAndAntonyms) {
  ASSERT_TRUE(Installed().Available());
  // The entry keeps the word as asked for, "went", while its verb group carries the lemma "go".
  const TEnglishEntry entry = Installed().Entry("went");
  EXPECT_EQ(entry.word, "went");
  const TWordSenseGroup* go = GroupOf(entry, TWordClass::kVerb, "go");
  ASSERT_NE(go, nullptr);
  // index.verb lists 30 senses of "go", the most frequent first.
  ASSERT_EQ(go->senses.size(), 30u);
  // Senses keep the index order, so front() is the most frequent sense.
  const TWordSense& first = go->senses.front();
  EXPECT_EQ(first.definition, "change location; move, travel, or proceed, also metaphorically");
  EXPECT_TRUE(Contains(first.examples, "How fast does your new car go?")) << ::testing::PrintToString(first.examples);
  EXPECT_TRUE(Contains(first.synonyms, "travel"));
  EXPECT_TRUE(Contains(first.synonyms, "move"));
  // The lemma itself is left out of its own synonym list.
  EXPECT_FALSE(Contains(first.synonyms, "go"));
  // Antonyms belong to one word of a synset: "stay in place" is the opposite of "travel", not of "go".
  EXPECT_TRUE(first.antonyms.empty()) << ::testing::PrintToString(first.antonyms);
  // The third sense, index 2, is the one where "go" itself has "come" as its antonym.
  EXPECT_EQ(go->senses[2].antonyms, std::vector<std::string>{"come"});
  // Definitions never carry the examples' quotes.
  for (const TWordSense& sense : go->senses) EXPECT_EQ(sense.definition.find('"'), std::string::npos);
}

// No synonym of any sense of "good" may keep a "(", the marker the test name says adjective words
// lose.
TEST(WordNetTest, AdjectiveWordsLoseTheirSyntacticMarkers) {
  ASSERT_TRUE(Installed().Available());
  const TEnglishEntry entry = Installed().Entry("good");
  const TWordSenseGroup* good = GroupOf(entry, TWordClass::kAdjective, "good");
  ASSERT_NE(good, nullptr);
  EXPECT_TRUE(Contains(good->senses.front().antonyms, "bad"));
  for (const TWordSense& sense : good->senses) {
    for (const std::string& synonym : sense.synonyms) EXPECT_EQ(synonym.find('('), std::string::npos) << synonym;
  }
}

TEST(WordNetTest, AMissingFolderExplainsNothing) {
  TemporaryFolder folder;
  // A path under a fresh temporary folder that was never created, so every query must fall back to
  // an empty result.
  const TWordNet missing(folder.Path() / "no-wordnet");
  EXPECT_FALSE(missing.Available());
  EXPECT_FALSE(missing.Has("went"));
  EXPECT_TRUE(missing.BaseForms("went").empty());
  EXPECT_TRUE(missing.Entry("went").Empty());
}

TEST(WordNetTest, AFolderWithoutTheDataFilesIsNotUsed) {
  TemporaryFolder folder;
  // Only the verb index: a partial copy must not answer with half of the database.
  std::filesystem::copy_file(std::filesystem::path(kDefaultWordNetFolder) / "index.verb", folder.Path() / "index.verb");
  // Available() must be false even though the verb index alone is readable.
  const TWordNet partial(folder.Path());
  EXPECT_FALSE(partial.Available());
  EXPECT_TRUE(partial.Entry("go").Empty());
}

TEST(WordNetTest, TheSummaryGivesTheFirstSensesOfEachPartOfSpeech) {
  ASSERT_TRUE(Installed().Available());
  // The second argument limits the senses per part of speech; with 1 only the first verb sense of
  // "go" appears, after the abbreviation and the lemma in parentheses, ending with a full stop.
  const std::string summary = WordNetSummary(Installed().Entry("went"), 1);
  EXPECT_EQ(summary, "v. (go) change location; move, travel, or proceed, also metaphorically.");
  // The HTML is checked only for a part-of-speech heading, a synonym line and the database credit,
  // not for its whole layout.
  const std::string html = WordNetHtml(Installed().Entry("went"));
  EXPECT_NE(html.find("动词 v."), std::string::npos);
  EXPECT_NE(html.find("近义：travel"), std::string::npos);
  EXPECT_NE(html.find("WordNet 3.0"), std::string::npos);
}

}  // namespace
}  // namespace zidezo::testing
