/*
 * Drives the admin program's Anki commands end to end. A deck built by MakeDeck is imported into a
 * named book for a learner, the result is checked through the configuration database, and the book
 * is exported again and read back as JSON by a Python script. The fixture's Count and ReadBack
 * helpers do that querying and reading. The second test checks that refused imports leave the book
 * count and the sound folder as they were.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../core/decks/DeckFiles.h"
#include "AdminCommand.h"
#include "base/WordFiles.h"
#include "data/AdoChannel.h"

namespace zidezo::testing {
namespace {

using ::testing::HasSubstr;

class AnkiCommands : public AdminCommand {
 protected:
  int Count(const std::string& sql) {
    TAdoChannel channel;
    EXPECT_TRUE(channel.OpenDatabase(paths.ConfigDatabase().string()));
    // Yields -1 when the query gives no value, so a failed query never passes for a count of zero
    // or more.
    return static_cast<int>(channel.QueryInteger(sql).value_or(-1));
  }
  std::string ReadBack(const std::string& file) {
    const std::string script = (SourceDir() / "tests/core/decks/read_deck.py").string();
    // The tests below match this output by substring, so they depend on the exact JSON text the
    // script prints, such as a colon followed by a space.
    return CommandOutput("python3 '" + script + "' '" + file + "'", folder.Path());
  }
};

TEST_F(AnkiCommands, ImportWithAUserAndAFieldMapThenExportWithSpeech) {
  const std::string deck = MakeDeck(folder.Path(), "anki21b", "good");
  ASSERT_FALSE(deck.empty());
  const TRun imported = Admin({"import-anki", deck, "--book", "水果", "--user", "学生", "--fields", "word=Word,meaning=Meaning"});
  ASSERT_EQ(imported.exit, 0) << imported.err;
  EXPECT_THAT(imported.out, HasSubstr("导入 3 个单词"));
  EXPECT_THAT(imported.out, HasSubstr("录音 2 个"));
  EXPECT_THAT(imported.out, HasSubstr("已加入用户学生的书本"));
  EXPECT_EQ(Count("select count(*) from USERBOOKS where BOOK_NAME = '水果'"), 1);
  // Joins each reciting record to the book of the same user; 3 means every imported word became a
  // record for the learner.
  EXPECT_EQ(Count("select count(*) from Zidezo z join USERBOOKS b on b.USER_ID = z.User_ID and b.BOOK_ID = z.BOOK_ID "
                  "where b.BOOK_NAME = '水果'"),
            3);

  // The cherry tree has no recording: with --audio the voice speaks it, when there is a voice.
  const std::string out = folder.File("out.apkg");
  const TRun exported = Admin({"export-anki", "学生", "水果", "--out", out, "--audio"});
  ASSERT_EQ(exported.exit, 0) << exported.err;
  EXPECT_THAT(exported.out, HasSubstr("3 条笔记"));
  const std::string json = ReadBack(out);
  EXPECT_THAT(json, HasSubstr("\"decks\": [\"Default\", \"水果\"]"));
  EXPECT_THAT(json, HasSubstr("\"quokka.wav\": \"RIFF\""));
  EXPECT_THAT(json, HasSubstr("\"wombat.wav\": \"RIFF\""));
  // Each media file is the word's own recording (the two differ in length).
  for (const char* word : {"quokka", "wombat"}) {
    const auto recording = FindWordRecording(paths.Wav(), word);
    ASSERT_TRUE(recording) << word;
    // Matching the byte size of the word's own file under paths.Wav() ties each media entry to
    // that word's recording, because the two sizes differ.
    EXPECT_THAT(json, HasSubstr("\"" + std::string(word) + ".wav\": " +
                                std::to_string(std::filesystem::file_size(*recording))));
  }
  // Speech comes only from an installed voice, so the cherry tree entry is checked only when the
  // output reports one synthesized file.
  if (exported.out.find("其中合成 1 个") != std::string::npos) {
    EXPECT_THAT(json, HasSubstr("\"cherry tree.wav\": \"RIFF\""));
  }
}

TEST_F(AnkiCommands, AHostileDeckIsRefusedAndAWrongUserOrFieldMapChangesNothing) {
  // Counted before any import, so the last checks can show that none of the three refused runs
  // added a book.
  const int books = Count("select count(*) from LibraryBooks");
  const std::string hostile = MakeDeck(folder.Path(), "anki2", "traversal");
  const std::string good = MakeDeck(folder.Path(), "anki2", "good");
  ASSERT_FALSE(hostile.empty());
  const TRun refused = Admin({"import-anki", hostile, "--book", "恶意"});
  EXPECT_EQ(refused.exit, 1);
  EXPECT_THAT(refused.err, HasSubstr("不安全"));
  const TRun no_user = Admin({"import-anki", good, "--book", "水果", "--user", "没有此人"});
  EXPECT_EQ(no_user.exit, 1);
  EXPECT_THAT(no_user.err, HasSubstr("没有用户"));
  const TRun bad_map = Admin({"import-anki", good, "--book", "水果", "--fields", "meaning=Back"});
  EXPECT_EQ(bad_map.exit, 2);
  EXPECT_THAT(bad_map.err, HasSubstr("word="));
  EXPECT_EQ(Count("select count(*) from LibraryBooks"), books);
  // No refused run copied a recording in, so the sound folder holds no quokka file afterwards.
  EXPECT_FALSE(std::filesystem::exists(paths.Wav() / "q" / "quokka.wav"));
}

}  // namespace
}  // namespace zidezo::testing
