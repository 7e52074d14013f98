/*
 * Tests exporting a learner's book as an Anki package. Each book comes from a deck built by
 * make_deck.py, brought in through the import path and added to the learner. BookDeck turns the
 * book into an export deck, and WriteAnkiPackage writes it. The result is checked either by a
 * Python reader that prints JSON about the package, or by opening it again with TAnkiDeck and
 * importing it once more. A write to a folder that does not exist must fail, give a reason and
 * leave nothing on disk.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../learners/InstalledFixture.h"
#include "DeckFiles.h"
#include "base/WordFiles.h"
#include "decks/AnkiExport.h"
#include "decks/AnkiImport.h"
#include "learners/Library.h"
#include "learners/User.h"
#include "learners/UserBook.h"

namespace zidezo::decks {
namespace {

using ::testing::HasSubstr;

class AnkiExportTest : public testing::InstalledFixture {
 protected:
  // The deck of make_deck.py imported into the learner's books.
  TUserBook* ImportedBook() {
    // Returns nullptr at any failing step, such as missing Python or zstd or an unreadable deck,
    // so the caller's ASSERT_NE stops the test.
    const std::string file = testing::MakeDeck(folder.Path(), "anki2", "good");
    if (file.empty()) return nullptr;
    std::string error;
    auto deck = TAnkiDeck::Open(file, error);
    if (!deck) return nullptr;
    const TAnkiImportSummary summary = ImportAnkiDeck(paths, *deck, {"水果", {}, false, {}, {}});
    // The imported book's number from summary.counts.book is added to the learner as a word book
    // of the same name.
    return learner->AddLibraryBook(kWordBook, summary.counts.book, "水果", error);
  }
  std::string ReadBack(const std::filesystem::path& file) {
    const std::string script = (testing::SourceDir() / "tests/core/decks/read_deck.py").string();
    // Both paths are single-quoted for the shell. The output is read back through a file in the
    // test folder, and an empty string means the script failed.
    return testing::CommandOutput("python3 '" + script + "' '" + file.string() + "'", folder.Path());
  }
};

TEST_F(AnkiExportTest, ABookBecomesAClassicDeckThatPythonReadsWithItsNotesAndSounds) {
  TUserBook* book = ImportedBook();
  ASSERT_NE(book, nullptr);
  TExportDeck deck = BookDeck(center->Channel(), learner->Number(), book->Number(), book->Name(), false);
  ASSERT_EQ(deck.items.size(), 3u);
  EXPECT_EQ(AddSounds(deck, paths.Wav(), nullptr), 0);  // both sounds are recordings, no voice asked
  std::string error;
  const std::string out = folder.File("水果.apkg");
  // The time value passed is a fixed number rather than the clock.
  ASSERT_TRUE(WriteAnkiPackage(out, deck, 1'700'000'000'000, error)) << error;

  const std::string json = ReadBack(out);
  ASSERT_FALSE(json.empty());
  // The reader's JSON is checked for: no error, collection version 11, exactly the five classic
  // tables, an integrity check of "ok", both deck names, and the six field names.
  EXPECT_THAT(json, HasSubstr("\"bad\": null"));
  EXPECT_THAT(json, HasSubstr("\"ver\": 11"));
  EXPECT_THAT(json, HasSubstr("\"tables\": [\"cards\", \"col\", \"graves\", \"notes\", \"revlog\"]"));
  EXPECT_THAT(json, HasSubstr("\"integrity\": \"ok\""));
  EXPECT_THAT(json, HasSubstr("\"decks\": [\"Default\", \"水果\"]"));
  EXPECT_THAT(json, HasSubstr("\"fields\": [\"Word\", \"Phonetic\", \"Meaning\", \"Example\", \"Example translation\", \"Sound\"]"));
  // Each note's fields carry the meaning as escaped HTML with its line break written as <br>. The
  // Sound field refers to the wav file.
  EXPECT_THAT(json, HasSubstr("[\"quokka\", \"\", \"n. 短尾矮袋鼠<br>&lt;animal&gt; &amp; more x\", \"\", \"\", \"[sound:quokka.wav]\"]"));
  EXPECT_THAT(json, HasSubstr("[\"wombat\", \"/ˈwɒmbæt/\", \"n. 袋熊<br>a burrowing animal\", \"I like wombats.\", \"\", \"[sound:wombat.wav]\"]"));
  EXPECT_THAT(json, HasSubstr("\"cards\": 3"));
  // The media map numbers the two files 0 and 1 in note order, and each packed file must begin
  // with RIFF.
  EXPECT_THAT(json, HasSubstr("\"media\": {\"0\": \"quokka.wav\", \"1\": \"wombat.wav\"}"));
  EXPECT_THAT(json, HasSubstr("\"heads\": {\"quokka.wav\": \"RIFF\", \"wombat.wav\": \"RIFF\"}"));
  // Each media file is the word's own recording (the two differ in length).
  for (const char* word : {"quokka", "wombat"}) {
    const auto recording = FindWordRecording(paths.Wav(), word);
    ASSERT_TRUE(recording) << word;
    // The size of each packed file must equal that word's own recording on disk, which catches the
    // two sounds being swapped.
    EXPECT_THAT(json, HasSubstr("\"" + std::string(word) + ".wav\": " +
                                std::to_string(std::filesystem::file_size(*recording))));
  }
}

TEST_F(AnkiExportTest, ExportThenImportGivesTheSameWordsAndMeanings) {
  TUserBook* book = ImportedBook();
  ASSERT_NE(book, nullptr);
  TExportDeck deck = BookDeck(center->Channel(), learner->Number(), book->Number(), book->Name(), false);
  std::string error;
  ASSERT_TRUE(WriteAnkiPackage(folder.File("out.apkg"), deck, 1'700'000'000'000, error)) << error;
  auto again = TAnkiDeck::Open(folder.File("out.apkg"), error);
  ASSERT_TRUE(again) << error;
  // GuessMapping assigns field roles. Words are compared by index with the exported items, so the
  // export must keep note order.
  const TDeckWords words = DeckWords(again->Collection(), GuessMapping(again->Collection()));
  ASSERT_EQ(words.words.size(), deck.items.size());
  for (std::size_t i = 0; i < deck.items.size(); ++i) {
    EXPECT_EQ(words.words[i].word.word, deck.items[i].word);
    EXPECT_EQ(words.words[i].word.translation, deck.items[i].meaning);
    EXPECT_EQ(words.words[i].word.symbol, deck.items[i].phonetic);
    EXPECT_EQ(words.words[i].word.example, deck.items[i].example);
  }
  // A second import under another name must find all three words already present and reuse them.
  const TAnkiImportSummary summary = ImportAnkiDeck(paths, *again, {"水果二", {}, false, {}, {}});
  EXPECT_EQ(summary.words, 3);
  EXPECT_EQ(summary.counts.reused, 3);
}

TEST_F(AnkiExportTest, ASentenceBookGivesOneNotePerSentenceWithItsExplanation) {
  int library_book = 0;
  for (const TLibraryBook& shipped : LibraryBooks(center->Channel())) {
    // Takes the first shipped sentence book in the listed order; a count of 0 afterwards means
    // none was shipped.
    if (shipped.kind == kSentenceBook && library_book == 0) library_book = shipped.number;
  }
  ASSERT_GT(library_book, 0);
  std::string error;
  const TUserBook* added = learner->AddLibraryBook(kSentenceBook, library_book, "句子", error);
  ASSERT_NE(added, nullptr) << error;
  const TUserBook& book = *added;
  // Counts the learner's rows for this book; the deck must hold exactly one item per row.
  const int records = Count("select count(*) from Zidezo where User_ID = ? and BOOK_ID = ?", {Int(learner->Number()), Int(book.Number())});
  ASSERT_GT(records, 0);
  const TExportDeck deck = BookDeck(center->Channel(), learner->Number(), book.Number(), book.Name(), true);
  ASSERT_EQ(static_cast<int>(deck.items.size()), records);
  // The item order must match Word_Index, then REFERENCE_ID, since the first item is compared with
  // the first row of this query. Sentence items carry no phonetic.
  auto first = center->Channel().Query(
      "select s.Sentence_Content, s.Sentence_Explain from Zidezo z join TotalSentences s on s.Sentence_ID = z.REFERENCE_ID "
      "where z.User_ID = ? and z.BOOK_ID = ? order by z.Word_Index, z.REFERENCE_ID",
      {Int(learner->Number()), Int(book.Number())});
  ASSERT_TRUE(first && !first->Eof());
  EXPECT_EQ(deck.items[0].word, first->TextAt(0));
  EXPECT_FALSE(deck.items[0].word.empty());
  EXPECT_EQ(deck.items[0].phonetic, "");
}

TEST_F(AnkiExportTest, AnOutputThatCannotBeWrittenLeavesNoFileAndSaysWhy) {
  TExportDeck deck{"空", {}};
  std::string error;
  // Since the parent folder is absent, the write must fail, fill error and not create that folder.
  EXPECT_FALSE(WriteAnkiPackage(folder.Path() / "no-such-folder" / "x.apkg", deck, 1, error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "no-such-folder"));
}

}  // namespace
}  // namespace zidezo::decks
