/*
 * Tests importing Anki packages built by make_deck.py into the installed data. It covers the three
 * package layouts, a field mapping chosen by name, keeping a recording already on disk, refusing
 * hostile or damaged packages, and refusing a book name already in use. Results are read from the
 * TotalWords, Words and LibraryBooks tables and from the wav folder. Refusals are checked by
 * comparing State before and after, which captures row counts and every file under the sound,
 * picture and staging folders.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../learners/InstalledFixture.h"
#include "DeckFiles.h"
#include "base/WordFiles.h"
#include "decks/AnkiImport.h"
#include "learners/Library.h"
#include "media/AudioClip.h"

namespace zidezo::decks {
namespace {

namespace fs = std::filesystem;

class AnkiImportTest : public testing::InstalledFixture {
 protected:
  std::string Deck(const std::string& layout, const std::string& kind = "good") {
    const std::string file = testing::MakeDeck(folder.Path(), layout, kind);
    // ADD_FAILURE records the failure but still returns the empty path, so callers also assert on
    // it.
    if (file.empty()) ADD_FAILURE() << "make_deck.py failed (python3 and zstd are needed)";
    return file;
  }
  std::string WordText(const std::string& column, const std::string& word) {
    auto rows = center->Channel().Query("select " + column + " from TotalWords where WORD_NAME = ?", {Text(word)});
    return rows && !rows->Eof() ? rows->TextAt(0) : "<none>";
  }
  int BookWords(const std::string& book) {
    return Count("select count(*) from Words w join LibraryBooks b on b.BOOK_ID = w.BOOK_ID where b.BOOK_NAME = ?", {Text(book)});
  }
  // Everything an import could change, to compare before and after a refused one.
  std::string State() {
    std::string state = std::to_string(Count("select count(*) from LibraryBooks")) + "/" +
                        std::to_string(Count("select count(*) from TotalWords")) + "/" +
                        std::to_string(Count("select count(*) from Words"));
    // With the error_code overload, a folder that does not exist adds nothing instead of throwing.
    for (const fs::path& place : {paths.Wav(), paths.Picture(), paths.Temp()}) {
      std::error_code ignored;
      for (auto entry = fs::recursive_directory_iterator(place, ignored); entry != fs::recursive_directory_iterator();
           ++entry) {
        state += "|" + entry->path().string();
      }
    }
    return state;
  }
};

class AnkiLayoutTest : public AnkiImportTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(AnkiLayoutTest, NotesOfThreeTypesBecomeABookWithMeaningsAndRecordings) {
  const std::string file = Deck(GetParam());
  ASSERT_FALSE(file.empty());
  std::string error;
  auto deck = TAnkiDeck::Open(file, error);
  ASSERT_TRUE(deck) << error;
  // The deck holds three note types; the second has five fields, and the second of those is named
  // IPA.
  EXPECT_EQ(deck->Collection().types.size(), 3u);
  ASSERT_EQ(deck->Collection().types[1].fields.size(), 5u);
  EXPECT_EQ(deck->Collection().types[1].fields[1], "IPA");

  TAnkiImport import;
  import.book_name = "卡组";
  const TAnkiImportSummary summary = ImportAnkiDeck(paths, *deck, import);
  // Five notes give three words: one duplicate differing only in case, and one with no word.
  EXPECT_EQ(summary.notes, 5);
  EXPECT_EQ(summary.words, 3);
  EXPECT_EQ(summary.duplicates, 1);     // "Quokka" after "quokka"
  EXPECT_EQ(summary.without_word, 1);   // a front of only a blank line
  EXPECT_EQ(summary.recordings, 2);
  EXPECT_EQ(BookWords("卡组"), 3);
  // Field HTML is reduced, so <br> becomes a newline and entities are decoded.
  EXPECT_EQ(WordText("WORD_TRANS", "quokka"), "n. 短尾矮袋鼠\n<animal> & more x");
  EXPECT_EQ(WordText("WORD_SYMBOL", "wombat"), "/ˈwɒmbæt/");
  EXPECT_EQ(WordText("WORD_TRANS", "wombat"), "n. 袋熊\na burrowing animal");
  EXPECT_EQ(WordText("WORD_EXAMPLE", "wombat"), "I like wombats.");
  EXPECT_EQ(WordText("WORD_TRANS", "cherry tree"), "樱桃树");
  // Both recordings are waves where pronunciation looks, whatever format the deck held, each the
  // word's own sound: the deck's are 0.3 s and 0.5 s long.
  for (const auto& [word, seconds] : {std::pair<const char*, double>{"quokka", 0.3}, {"wombat", 0.5}}) {
    const auto recording = FindWordRecording(paths.Wav(), word);
    ASSERT_TRUE(recording) << word;
    // Recordings are filed in a subfolder named by the word's first letter, so quokka goes under
    // q.
    EXPECT_EQ(recording->parent_path().filename(), std::string(1, word[0]));
    const std::string bytes = testing::ReadFile(*recording);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 4), "WAVE");
    std::string decode_error;
    const auto clip = DecodeClip(ToBytes(bytes), decode_error);
    ASSERT_TRUE(clip) << word << ": " << decode_error;
    ASSERT_GT(clip->sampleRate, 0);
    // samples holds every channel's values, so dividing by channels and then by rate gives
    // seconds: 26460 samples over 2 channels at 44100 Hz is 0.3 s.
    const double length = static_cast<double>(clip->samples.size()) / clip->channels / clip->sampleRate;
    EXPECT_NEAR(length, seconds, 0.08) << word;
  }
  EXPECT_TRUE(fs::is_empty(paths.Temp())) << "the staging folder is left behind";
}

INSTANTIATE_TEST_SUITE_P(Layouts, AnkiLayoutTest, ::testing::Values("anki2", "anki21", "anki21b"));

TEST_F(AnkiImportTest, AFieldMappingByNameDecidesWhatEachFieldBecomes) {
  const std::string file = Deck("anki21");
  ASSERT_FALSE(file.empty());
  std::string error;
  auto deck = TAnkiDeck::Open(file, error);
  ASSERT_TRUE(deck) << error;
  // ParseFieldOption reads role=field pairs, and RolesByName applies them to each note type that
  // has fields of those names.
  const auto names = ParseFieldOption("word=Word,meaning=Example", error);
  ASSERT_TRUE(names) << error;
  TAnkiImport import;
  import.book_name = "映射";
  for (const TNoteType& type : deck->Collection().types) import.mapping[type.id] = RolesByName(type, *names);
  ImportAnkiDeck(paths, *deck, import);
  // Example is mapped to the meaning role, so wombat's translation becomes its example sentence.
  // The symbol stays empty because no field was given the phonetic role.
  EXPECT_EQ(WordText("WORD_TRANS", "wombat"), "I like wombats.");
  EXPECT_EQ(WordText("WORD_SYMBOL", "wombat"), "");
  // The other types have no field "Word": they keep their guess.
  EXPECT_EQ(WordText("WORD_TRANS", "quokka"), "n. 短尾矮袋鼠\n<animal> & more x");
}

TEST_F(AnkiImportTest, AnExistingRecordingIsKept) {
  const std::string file = Deck("anki2");
  ASSERT_FALSE(file.empty());
  // Places a file at the exact spot the import would write quokka's recording.
  fs::create_directories(paths.Wav() / "q");
  testing::WriteFile(paths.Wav() / "q" / "quokka.wav", "mine");
  std::string error;
  auto deck = TAnkiDeck::Open(file, error);
  ASSERT_TRUE(deck) << error;
  const TAnkiImportSummary summary = ImportAnkiDeck(paths, *deck, {"卡组", {}, false, {}, {}});
  // The file already present is counted as kept, apart from the one recording written, so
  // recordings drops from 2 to 1.
  EXPECT_EQ(summary.recordings_kept, 1);
  EXPECT_EQ(summary.recordings, 1);
  // The existing content must survive untouched.
  EXPECT_EQ(testing::ReadFile(paths.Wav() / "q" / "quokka.wav"), "mine");
}

struct HostileDeck {
  const char* name;
  const char* layout;
  const char* kind;
  const char* reason;  // a part of the refusal
};

class HostileDeckTest : public AnkiImportTest, public ::testing::WithParamInterface<HostileDeck> {};

TEST_P(HostileDeckTest, IsRefusedWithItsReasonAndChangesNothing) {
  const std::string file = Deck(GetParam().layout, GetParam().kind);
  ASSERT_FALSE(file.empty());
  const std::string before = State();
  // Small media limits, so that a fixture of 64 kB is over them.
  TDeckLimits limits;
  // The limit is 32 KiB, half the fixture's media size.
  limits.media_bytes = 32 * 1024;
  std::string error;
  auto deck = TAnkiDeck::Open(file, error, limits);
  // A refusal may come from Open, which sets error, or from the import, which throws. Either way
  // its message must contain the expected fragment, and an import that completes fails the test.
  if (deck) {
    try {
      ImportAnkiDeck(paths, *deck, {"恶意", {}, false, {}, {}});
      ADD_FAILURE() << "imported";
    } catch (const std::exception& refusal) {
      error = refusal.what();
    }
  }
  EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
  // A refused package must leave rows and files exactly as they were.
  EXPECT_EQ(State(), before);
}

// The last field of each case is a fragment of the refusal message, not the whole message.
INSTANTIATE_TEST_SUITE_P(
    Decks, HostileDeckTest,
    ::testing::Values(HostileDeck{"ParentFolderInMediaMap", "anki2", "traversal", "不安全"},
                      HostileDeck{"ParentFolderInNewerMediaMap", "anki21b", "traversal", "不安全"},
                      HostileDeck{"AbsolutePathInMediaMap", "anki21", "absolute", "不安全"},
                      HostileDeck{"ZipBomb", "anki2", "bomb", "压缩炸弹"},
                      HostileDeck{"MediaOverItsBound", "anki2", "bigmedia", "太大"},
                      HostileDeck{"CollectionNotSqlite", "anki2", "notsqlite", "不是 SQLite"},
                      HostileDeck{"NewerCollectionNotSqlite", "anki21b", "notsqlite", "不是 SQLite"},
                      HostileDeck{"DamagedCollection", "anki21", "damaged", "损坏"}),
    [](const ::testing::TestParamInfo<HostileDeck>& info) { return info.param.name; });

TEST_F(AnkiImportTest, AFileThatIsNoZipIsRefused) {
  // The file starts like a zip but holds nothing else, so Open must refuse it with a message that
  // mentions zip.
  testing::WriteFile(folder.File("x.apkg"), "PK\x03\x04 but nothing more");
  std::string error;
  EXPECT_FALSE(TAnkiDeck::Open(folder.File("x.apkg"), error));
  EXPECT_NE(error.find("zip"), std::string::npos) << error;
}

TEST_F(AnkiImportTest, ABookNameInUseIsRefusedBeforeAnyMediaIsWritten) {
  const std::string file = Deck("anki2");
  ASSERT_FALSE(file.empty());
  std::string error;
  auto deck = TAnkiDeck::Open(file, error);
  ASSERT_TRUE(deck) << error;
  ImportAnkiDeck(paths, *deck, {"卡组", {}, false, {}, {}});
  // Removing the wav folder after the first import means any media the second import writes would
  // show up in State.
  fs::remove_all(paths.Wav());
  const std::string before = State();
  // The second import of the same name must throw with State unchanged, so the name is checked
  // before any media is written.
  EXPECT_THROW(ImportAnkiDeck(paths, *deck, {"卡组", {}, false, {}, {}}), std::runtime_error);
  EXPECT_EQ(State(), before);
}

}  // namespace
}  // namespace zidezo::decks
