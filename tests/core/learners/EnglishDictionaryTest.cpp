/*
 * Checks how the English dictionary of an opened installation chooses an explanation for a word.
 * An entry stored under the word's number comes first. Next comes WordNet, read from the folder
 * the settings file names or, with no setting, from kDefaultWordNetFolder. Otherwise nothing is
 * returned. ReopenWithWordNetIn rewrites the fixture's settings file and then replaces its data
 * center, so the later lookups go through a center opened with that setting.
 */
#include "learners/EnglishDictionary.h"

#include <gtest/gtest.h>

#include "InstalledFixture.h"
#include "crypto/CompressedBlob.h"
#include "data/Ini.h"

namespace zidezo::testing {
namespace {

class EnglishDictionaryTest : public InstalledFixture {
 protected:
  // Reopens the installation after its settings file named the WordNet folder.
  void ReopenWithWordNetIn(const std::filesystem::path& folder) {
    // The setting is written before the data center is replaced, so the reopened center is the one
    // that sees the named folder.
    TIni settings(paths.SettingsFile().string());
    settings.Section = "Dictionary";
    ASSERT_TRUE(settings.WriteString("WordNetFolder", folder.string()));
    center = std::make_unique<TDataCenter>(paths);
    std::string error;
    ASSERT_TRUE(center->Open(error)) << error;
  }
};

// The named folder does not exist. WordNetFolder still returns it as written, but WordNet reports
// itself unavailable, so Has, Explain and Summary for word 0 all come back empty.
TEST_F(EnglishDictionaryTest, TheSettingsFileNamesTheWordNetFolderAndAMissingOneExplainsNothing) {
  ReopenWithWordNetIn(folder.Path() / "no-wordnet");
  EXPECT_EQ(WordNetFolder(paths), folder.Path() / "no-wordnet");
  TEnglishDictionary& dictionary = center->Dictionary();
  EXPECT_FALSE(dictionary.WordNet().Available());
  EXPECT_FALSE(dictionary.Has(0, "went"));
  EXPECT_EQ(dictionary.Explain(0, "went").source, TEnglishExplanation::TSource::kNone);
  EXPECT_EQ(dictionary.Summary(0, "went"), "");
}

TEST_F(EnglishDictionaryTest, WithoutASettingWordNetIsLookedForInItsDebianFolder) {
  // The expected folder is kDefaultWordNetFolder, so the test is skipped while this variable is
  // set and not empty.
  if (const char* environment = std::getenv("ZIDEZO_WORDNET_DIR"); environment && *environment) {
    GTEST_SKIP() << "ZIDEZO_WORDNET_DIR is set";
  }
  EXPECT_EQ(WordNetFolder(paths), kDefaultWordNetFolder);
  // This test also needs WordNet to be installed in that folder.
  ASSERT_TRUE(center->Dictionary().WordNet().Available());
  const TEnglishExplanation explanation = center->Dictionary().Explain(0, "went");
  EXPECT_EQ(explanation.source, TEnglishExplanation::TSource::kWordNet);
  // With 1 as the third argument, the expected text for "studies" holds one gloss for each part of
  // speech, and each gloss carries the base form in brackets.
  EXPECT_EQ(center->Dictionary().Summary(0, "studies", 1),
            "n. (study) a detailed critical inspection. v. (study) consider in detail and subject to an analysis in "
            "order to discover essential features or meaning.");
}

TEST_F(EnglishDictionaryTest, AStoredEntryWinsAndItsTextIsTheSummary) {
  TAdoChannel* stored = center->Lookup().DictionaryChannel();
  ASSERT_NE(stored, nullptr);
  // kWord and kWord + 1 get entries below. kWord + 2 is left without one for the fallback check at
  // the end.
  constexpr int kWord = 900001;
  // The first note is a packed HTML fragment with a CRLF and an indent. The second is three raw
  // bytes that PackBlob did not produce.
  ASSERT_TRUE(stored->ExecSql("insert into Dictionary (WORD_ID, WORD_NOTE) values (?, ?), (?, ?)",
                              {Int(kWord), Blob(PackBlob(ToBytes("<p>to move\r\n  <b>away</b></p>"))), Int(kWord + 1),
                               Blob(Bytes{1, 2, 3})}));
  const TEnglishExplanation explanation = center->Dictionary().Explain(kWord, "went");
  EXPECT_EQ(explanation.source, TEnglishExplanation::TSource::kStored);
  EXPECT_TRUE(explanation.wordNet.Empty());
  // The tags are dropped and the CRLF plus two spaces fold into one space, so "<p>to move\r\n
  // <b>away</b></p>" becomes "to move away".
  EXPECT_EQ(center->Dictionary().Summary(kWord, "went"), "to move away");
  // A damaged entry still wins (it shows as unreadable) but explains nothing in a list.
  EXPECT_EQ(center->Dictionary().Explain(kWord + 1, "went").source, TEnglishExplanation::TSource::kStored);
  EXPECT_EQ(center->Dictionary().Summary(kWord + 1, "went"), "");
  // Another word number without entry falls back to WordNet.
  EXPECT_EQ(center->Dictionary().Explain(kWord + 2, "went").source,
            center->Dictionary().WordNet().Available() ? TEnglishExplanation::TSource::kWordNet
                                                       : TEnglishExplanation::TSource::kNone);
}

}  // namespace
}  // namespace zidezo::testing
