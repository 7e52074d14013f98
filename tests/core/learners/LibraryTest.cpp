/*
 * Checks the word library a new installation ships and the import of word lists into it. The
 * Import helper writes the list to a file and reads it with ReadWordList. It then adds one book
 * through TLibraryWriter inside a single transaction on the data center's channel, and turns a
 * thrown exception into false plus its message. The tests cover the counts and health check of the
 * shipped content, the four shipped algorithms and the pair new books take, reuse of known words,
 * a malformed line that leaves the library untouched, and a list written in GBK.
 */
#include <gtest/gtest.h>

#include <iconv.h>

#include "InstalledFixture.h"
#include "learners/Library.h"
#include "learners/UserBook.h"
#include "script/AbilityProgram.h"
#include "script/AlgorithmStore.h"

namespace zidezo {
namespace {

class LibraryTest : public testing::InstalledFixture {
 protected:
  // Imports the way zidezo-admin import-words does: one transaction.
  bool Import(const std::string& content, const std::string& name, TImportCounts& counts, std::string& error) {
    // The list always goes to the same file name, so each call overwrites the previous list.
    testing::WriteFile(folder.File("list.txt"), content);
    TLibraryWriter writer(center->Channel(), nullptr);
    try {
      // Both ReadWordList and AddWordBook may throw; either failure ends here with its message in
      // error and false returned.
      const auto words = ReadWordList(folder.File("list.txt"));
      return center->Channel().InTransaction([&] {
        // The book record takes NextBookNumber(1), 1, "导入" and the given name. The returned counts
        // say how many words were added or reused and which book was made.
        counts = writer.AddWordBook({writer.NextBookNumber(1), 1, "导入", name}, words);
        return true;
      });
    } catch (const std::exception& failure) {
      error = failure.what();
      return false;
    }
  }
};

TEST_F(LibraryTest, TheShippedLibraryIsCompleteAndTheInstallationChecksHealthy) {
  const auto books = LibraryBooks(center->Channel());
  ASSERT_GE(books.size(), 3u);
  EXPECT_GE(Count("select count(distinct REFERENCE_ID) from Words"), 300);
  // Counts rows where any of symbol, translation or example is blank; a shipped word must have all
  // three.
  EXPECT_EQ(Count("select count(*) from TotalWords where WORD_SYMBOL = '' or WORD_TRANS = '' or WORD_EXAMPLE = ''"), 0);
  EXPECT_GE(Count("select count(*) from Sentences"), 50);
  EXPECT_GE(Count("select count(*) from Irregular"), 100);
  // The four shipped algorithms are stored under User_ID 2.
  EXPECT_EQ(Count("select count(*) from Algorithm where User_ID = 2"), 4);
  const InstallationReport report = CheckInstallationContent(paths);
  EXPECT_TRUE(report.Healthy()) << ::testing::PrintToString(report.problems);
  // Deleting one word must make the health check fail, so the check looks at word content and not
  // only at table presence.
  ASSERT_TRUE(center->Channel().ExecSql("delete from TotalWords where WORD_ID = 3"));
  EXPECT_FALSE(CheckInstallationContent(paths).Healthy());
}

// Both pairs are shared with every learner and compile; a new learner's books start with the
// memory-model pair.
TEST_F(LibraryTest, TheStoreListsFourShippedAlgorithmsAndNewBooksUseTheMemoryModel) {
  TAlgorithmStore store(center->Channel(), learner->Number());
  const struct {
    int type;
    std::vector<std::string> titles;
  } kinds[] = {{kAbilityAlgorithm, {"间隔递增记忆分值算法", "记忆模型记忆分值算法"}},
               {kSpeedAlgorithm, {"自适应遗忘速率算法", "记忆模型遗忘速率算法"}}};
  for (const auto& kind : kinds) {
    std::vector<TAlgorithm> list;
    ASSERT_TRUE(store.ListAlgorithms(kind.type, list));
    std::vector<std::string> titles;
    for (const TAlgorithm& algorithm : list) {
      titles.push_back(algorithm.title);
      EXPECT_FALSE(algorithm.deletable) << algorithm.title;
      // Speed algorithms compile through TSpeedProgram, held by its TAbilityProgram base.
      std::unique_ptr<TAbilityProgram> program = kind.type == kAbilityAlgorithm
                                                     ? std::make_unique<TAbilityProgram>(algorithm.content)
                                                     : std::make_unique<TSpeedProgram>(algorithm.content);
      EXPECT_NO_THROW(program->Compile()) << algorithm.title;
    }
    // Order matters: in each kind, the interval-increasing or adaptive algorithm is listed before
    // the memory-model one.
    EXPECT_EQ(titles, kind.titles);
  }

  TUser* newcomer = MakeUser("新同学");
  ASSERT_NE(newcomer, nullptr);
  std::string error;
  // The book takes its settings from kWordDefaultsBook. The 3 and 4 expected below are the ability
  // and speed algorithms of the memory-model pair.
  TUserBook* book = newcomer->AddBook(kWordBook, "新书", false, 1, kWordDefaultsBook, newcomer->Number(), error);
  ASSERT_NE(book, nullptr) << error;
  EXPECT_EQ(book->Config().Key(BookKey::kAbilityAlgorithm), 3);
  EXPECT_EQ(book->Config().Key(BookKey::kSpeedAlgorithm), 4);
}

TEST_F(LibraryTest, ImportAddsNewWordsReusesKnownOnesInFileOrder) {
  TImportCounts counts;
  std::string error;
  // Three lines: zebra and quokka are new and "The" is already in the library. The second line
  // ends in CRLF, and the third carries an example and its translation as extra columns.
  ASSERT_TRUE(Import("zebra\tˈzebrə\tn. 斑马\nThe\tðə\tart. 这\r\nquokka\tˈkwɒkə\tn. 短尾矮袋鼠\tA quokka smiles.\t短尾矮袋鼠在笑。\n",
                     "动物", counts, error))
      << error;
  EXPECT_EQ(counts.added, 2);
  EXPECT_EQ(counts.reused, 1);
  // The test expects Word_Index 2 to refer to word 1, which the library already held, rather than
  // to a new copy.
  EXPECT_EQ(Count("select REFERENCE_ID from Words where BOOK_ID = ? and Word_Index = 2", {Int(counts.book)}), 1);
  EXPECT_EQ(center->Channel().QueryText("select BOOK_NAME from LibraryBooks where BOOK_ID = ?", {Int(counts.book)}), "动物");
}

TEST_F(LibraryTest, AMalformedLineStopsTheImportAndChangesNothing) {
  std::string content;
  for (int i = 1; i <= 10; ++i) content += "word" + std::to_string(i) + (i == 7 ? "\tno translation\n" : "\tw\tn. 词\n");
  const int words_before = Count("select count(*) from TotalWords");
  TImportCounts counts;
  std::string error;
  EXPECT_FALSE(Import(content, "坏", counts, error));
  EXPECT_NE(error.find("第7行"), std::string::npos) << error;
  // Neither a word nor the book survives the failed import.
  EXPECT_EQ(Count("select count(*) from TotalWords"), words_before);
  EXPECT_EQ(Count("select count(*) from LibraryBooks where BOOK_NAME = ?", {Text("坏")}), 0);
}

TEST_F(LibraryTest, AGbkListIsReadAsGbk) {
  iconv_t converter = iconv_open("GBK", "UTF-8");
  // The IPA letters have no GBK form; a GBK list spells them in ASCII.
  std::string ascii = "panda\tpanda\tn. 熊猫\n";
  // Every character of this input takes no more bytes in GBK than in UTF-8, so twice the input
  // size leaves ample room.
  std::string gbk(ascii.size() * 2, '\0');
  char* in = ascii.data();
  std::size_t in_left = ascii.size(), out_left = gbk.size();
  char* out = gbk.data();
  ASSERT_NE(iconv(converter, &in, &in_left, &out, &out_left), static_cast<std::size_t>(-1));
  iconv_close(converter);
  // out_left is the unused tail of the buffer; cutting it leaves only the converted bytes.
  gbk.resize(gbk.size() - out_left);
  TImportCounts counts;
  std::string error;
  ASSERT_TRUE(Import(gbk, "GBK", counts, error)) << error;
  // The translation reads back as UTF-8 "n. 熊猫", so the file was decoded as GBK and not taken byte
  // for byte.
  EXPECT_EQ(center->Channel().QueryText("select WORD_TRANS from TotalWords where WORD_NAME = 'panda'"), "n. 熊猫");
}

}  // namespace
}  // namespace zidezo
