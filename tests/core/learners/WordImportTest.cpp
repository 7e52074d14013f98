/*
 * Tests ImportWordBook against an installed library. Some lists are refused outright, and then the
 * book and word counts stay as they were. In other lists bad or repeated lines are dropped or
 * merged and the rest go in. Existing meanings are kept or replaced, and the progress callback can
 * cancel an import. Files that are not regular are refused, and a crash between commits is
 * finished on the next open. The installation check is tested too. Every test uses the fixture's
 * paths, folder, center and Count.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "InstalledFixture.h"
#include "data/Installation.h"
#include "learners/Library.h"

namespace zidezo {
namespace {

// The first line has five tab-separated fields (word, phonetic, meaning, example, example
// translation), the second only three, so only quokka brings an example.
const std::string kTwoWords = "quokka\t/ˈkwɒkə/\tn. 短尾矮袋鼠\tA quokka smiles.\t短尾矮袋鼠在笑。\nzebrafinch\t/ˈzebrəfɪntʃ/\tn. 斑胸草雀\n";

class WordImportTest : public testing::InstalledFixture {
 protected:
  // Writes the content to list.txt and imports it under the given book name; the false third field
  // keeps examples, whereas true declines them, as the missing Example.db test shows.
  TImportCounts Import(const std::string& content, const std::string& book = "新书") {
    testing::WriteFile(folder.File("list.txt"), content);
    return ImportWordBook(paths, {folder.File("list.txt"), book, false, {}, {}});
  }
  // The message of a refused import, "" when it went through.
  std::string Refusal(const std::string& content, const std::string& book = "新书") {
    try {
      Import(content, book);
    } catch (const std::exception& error) {
      return error.what();
    }
    return "";
  }
  // Opens Example.db read-only and runs one integer query; -1 stands for a query that yields no
  // value.
  int Examples(const std::string& sql) {
    TAdoChannel examples;
    EXPECT_TRUE(examples.OpenReadOnly(paths.ExampleDatabase().string()));
    return static_cast<int>(examples.QueryInteger(sql).value_or(-1));
  }
};

// The message only needs to appear somewhere in the exception text, so a case can match a fragment
// such as the line number and its reason.
struct BadList {
  const char* name;
  std::string content;
  std::string book;
  std::string message;  // a part of the refusal
};

class BadWordLists : public WordImportTest, public ::testing::WithParamInterface<BadList> {};

// Each of these used to go in silently (or as something else) and now is refused, changing nothing.
TEST_P(BadWordLists, AreRefusedWithTheirLineAndChangeNothing) {
  const BadList& c = GetParam();
  // Counts are taken first so the test can show that a refusal leaves both tables exactly as they
  // were.
  const int books = Count("select count(*) from LibraryBooks");
  const int words = Count("select count(*) from TotalWords");
  const std::string refusal = Refusal(c.content, c.book);
  EXPECT_NE(refusal.find(c.message), std::string::npos) << refusal;
  EXPECT_EQ(Count("select count(*) from LibraryBooks"), books);
  EXPECT_EQ(Count("select count(*) from TotalWords"), words);
}

INSTANTIATE_TEST_SUITE_P(
    Import, BadWordLists,
    ::testing::Values(
        BadList{"EscapeCharacterOnItsOnlyLine", "ok\t/o/\tadj. 好\x1b[31m\n", "新书", "第1行：含有控制字符 0x1B"},
        BadList{"WordsWithoutMeanings", "okapi\nquagga\n", "新书", "没有可以导入的单词：" },
        BadList{"NeitherUtf8NorGbk", "ok\t/o/\tadj. 好\n\xff\xfe\xff\t/x/\tn. x\n", "新书", "list.txt 第2行：既不是 UTF-8 也不是 GBK 编码"},
        BadList{"BlankBookName", kTwoWords, "  \t", "书名不能为空"},
        BadList{"EmptyBookName", kTwoWords, "", "书名不能为空"},
        BadList{"BookNameThatExists", kTwoWords, "基础词汇（一）", "词库中已有名为「基础词汇（一）」的书本"}),
    [](const auto& info) { return std::string(info.param.name); });

// A bad line used to refuse the whole list; now it is left out and named, and the others go in.
TEST_F(WordImportTest, ALineThatCannotBeStoredIsReportedAndTheOthersAreImported) {
  const TImportCounts counts =
      Import(std::string("okapi\tn. 霍加狓\nba") + std::string(1, '\0') + "nana\tn. 香蕉\n\tn. 无词\nzorilla\t\nquagga\tn. 斑驴\n");
  EXPECT_EQ(counts.Stored(), 2);
  ASSERT_EQ(counts.refused.size(), 3u);
  EXPECT_EQ(counts.refused[0].line, 2);
  EXPECT_EQ(counts.refused[0].reason, "含有控制字符 0x00（只允许制表符）");
  EXPECT_EQ(counts.refused[1].line, 3);
  EXPECT_EQ(counts.refused[1].reason, "单词为空");
  EXPECT_EQ(counts.refused[2].line, 4);
  EXPECT_EQ(counts.refused[2].reason, "单词 zorilla 没有释义");
  EXPECT_EQ(Count("select count(*) from Words w join LibraryBooks b on b.BOOK_ID = w.BOOK_ID where b.BOOK_NAME = '新书'"), 2);
  EXPECT_EQ(center->Channel().QueryText("select WORD_TRANS from TotalWords where WORD_NAME = 'quagga'"), "n. 斑驴");
}

// A word listed twice used to refuse the whole list; now the second listing's meaning joins the
// first, once, and the line is reported.
TEST_F(WordImportTest, AWordListedTwiceIsMergedIntoItsFirstLine) {
  const TImportCounts counts = Import("Zorilla\tn. 艾鼬\nokapi\tn. 霍加狓\nzorilla\tn. 非洲臭鼬\nZORILLA\tn. 艾鼬\n");
  EXPECT_EQ(counts.added, 2);
  ASSERT_EQ(counts.merged.size(), 2u);
  EXPECT_EQ(counts.merged[0].line, 3);
  EXPECT_EQ(counts.merged[0].first_line, 1);
  EXPECT_EQ(center->Channel().QueryText("select WORD_TRANS from TotalWords where WORD_NAME = 'Zorilla'"), "n. 艾鼬；n. 非洲臭鼬");
  // okapi gets index 2 because merged lines take no position of their own in the book.
  EXPECT_EQ(Count("select Word_Index from Words w join TotalWords t on t.WORD_ID = w.REFERENCE_ID where t.WORD_NAME = 'okapi'"), 2);
}

TEST_F(WordImportTest, WordsTheLibraryHoldsKeepTheirMeaningUnlessReplacingIsAsked) {
  const std::string before = center->Channel().QueryText("select WORD_TRANS from TotalWords where WORD_NAME = 'apple'").value_or("");
  ASSERT_NE(before, "");
  testing::WriteFile(folder.File("list.txt"), "apple\t苹果（水果）\nokapi\tn. 霍加狓\n");
  // apple is already in the library, so it is reused with its meaning untouched; okapi is new,
  // which makes reused 1.
  TImportCounts counts = ImportWordBook(paths, {folder.File("list.txt"), "保留", false, {}, {}});
  EXPECT_EQ(counts.reused, 1);
  EXPECT_EQ(counts.replaced, 0);
  EXPECT_EQ(center->Channel().QueryText("select WORD_TRANS from TotalWords where WORD_NAME = 'apple'"), before);
  TWordImportOptions options;
  options.replace_meanings = true;
  // okapi now exists from the first import, so in this second book both words are reused and both
  // meanings are replaced, and apple still has one row.
  counts = ImportWordBook(paths, {folder.File("list.txt"), "替换", false, {}, {}}, options);
  EXPECT_EQ(counts.reused, 2);
  EXPECT_EQ(counts.replaced, 2);
  EXPECT_EQ(center->Channel().QueryText("select WORD_TRANS from TotalWords where WORD_NAME = 'apple'"), "苹果（水果）");
  EXPECT_EQ(Count("select count(*) from TotalWords where WORD_NAME = 'apple'"), 1);
}

TEST_F(WordImportTest, ACancelledImportLeavesNothing) {
  std::string list;
  // 3000 lines make progress report 0, 500 and 1000; the callback returns false at 1000, which
  // cancels with TImportCancelled.
  for (int i = 0; i < 3000; ++i) list += "cancelword" + std::to_string(i) + "\t/c/\tn. 词\tAn example.\t例句。\n";
  testing::WriteFile(folder.File("list.txt"), list);
  const int words = Count("select count(*) from TotalWords");
  std::vector<int> reported;
  TWordImportOptions options;
  options.progress = [&](int done, int total) {
    EXPECT_EQ(total, 3000);
    reported.push_back(done);
    return done < 1000;
  };
  EXPECT_THROW(ImportWordBook(paths, {folder.File("list.txt"), "取消", false, {}, {}}, options), TImportCancelled);
  EXPECT_EQ(reported, (std::vector<int>{0, 500, 1000}));
  EXPECT_EQ(Count("select count(*) from TotalWords"), words);
  EXPECT_EQ(Count("select count(*) from LibraryBooks where BOOK_NAME = '取消'"), 0);
  // Nothing of the cancelled import may remain: no pending examples in Config.db and no example in
  // Example.db.
  EXPECT_EQ(PendingExampleCount(center->Channel()), 0);
  EXPECT_EQ(Examples("select count(*) from Example where EXAMPLE_Content like 'An example.%'"), 0);
}

TEST_F(WordImportTest, OnlyRegularFilesOfSensibleSizeAreRead) {
  // The cases are a folder, a named pipe, a device and a missing path; each must throw an error
  // containing its own message.
  ASSERT_EQ(mkfifo(folder.File("pipe").c_str(), 0600), 0);
  struct Case {
    std::string file;
    std::string message;
  } cases[] = {{folder.Path().string(), "词表不是文件，而是文件夹"},
               {folder.File("pipe"), "词表不是普通文件"},  // used to block forever
               {"/dev/zero", "词表不是普通文件"},          // used to read until memory ran out
               {folder.File("none.txt"), "词表文件不存在"}};
  for (const Case& c : cases) {
    try {
      ImportWordBook(paths, {c.file, "新书", false, {}, {}});
      // Getting here means the import accepted a file it should have refused.
      ADD_FAILURE() << c.file;
    } catch (const std::exception& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << c.file << ": " << error.what();
    }
  }
}

// A kill between the two commits used to leave examples without words, which the next import's
// words then took over. Now the words and their examples commit together in Config.db.
TEST_F(WordImportTest, ACrashBetweenTheTwoCommitsLeavesTheWholeImportAndCheckPasses) {
  testing::WriteFile(folder.File("list.txt"), kTwoWords);
  // The callback in the fourth field throws to stand for a kill between the two commits.
  // Afterwards the book and its words are in Config.db, but the example is not yet in Example.db.
  TWordImport import{folder.File("list.txt"), "新书", false, [] { throw std::runtime_error("killed"); }, {}};
  EXPECT_THROW(ImportWordBook(paths, import), std::runtime_error);
  EXPECT_EQ(Count("select count(*) from LibraryBooks where BOOK_NAME = '新书'"), 1);
  // The variable holds quokka's WORD_ID, the only word in kTwoWords with an example.
  const int apple = Count("select WORD_ID from TotalWords where WORD_NAME = 'quokka'");
  EXPECT_EQ(Examples("select count(*) from Example where WORD_ID = " + std::to_string(apple)), 0);
  const InstallationReport report = CheckInstallationContent(paths);
  EXPECT_TRUE(report.Healthy()) << ::testing::PrintToString(report.problems);

  // The next start of the program moves the pending example into Example.db, once.
  for (int start = 0; start < 2; ++start) {
    TDataCenter again(paths);
    std::string error;
    ASSERT_TRUE(again.Open(error)) << error;
  }
  EXPECT_EQ(Examples("select count(*) from Example where WORD_ID = " + std::to_string(apple)), 1);
  EXPECT_EQ(Count("select count(*) from PendingExamples"), 0);
  EXPECT_TRUE(CheckInstallationContent(paths).Healthy());
}

TEST_F(WordImportTest, CheckReportsExamplesWhoseWordDoesNotExist) {
  TAdoChannel examples;
  ASSERT_TRUE(examples.OpenConnection(paths.ExampleDatabase().string()));
  // An example whose WORD_ID matches no word must be named by the check as exactly one problem.
  ASSERT_TRUE(examples.ExecSql("insert into Example (WORD_ID, Example_Index, EXAMPLE_Content) values (987654, 1, 'stray')"));
  const InstallationReport report = CheckInstallationContent(paths);
  EXPECT_EQ(::testing::PrintToString(report.problems),
            ::testing::PrintToString(std::vector<std::string>{"Example.db：有 1 个单词的例句在词库中没有对应的单词"}));
}

// check used to call an installation damaged once its ready learner was renamed or deleted.
TEST_F(WordImportTest, CheckDoesNotDependOnTheReadyLearnersName) {
  // The ready learner is first renamed and then deleted; the check has to stay healthy after each
  // step.
  ASSERT_TRUE(center->Channel().ExecSql("update USERS set USER_NAME = '小明' where USER_NAME = ?", {Text(kReadyLearnerName)}));
  EXPECT_TRUE(CheckInstallationContent(paths).Healthy()) << ::testing::PrintToString(CheckInstallationContent(paths).problems);
  ASSERT_TRUE(center->Channel().ExecSql("delete from USERS where USER_NAME = '小明'"));
  EXPECT_TRUE(CheckInstallationContent(paths).Healthy());
}

// Writes used to go into a database of any version.
TEST_F(WordImportTest, ADatabaseOfAnotherVersionIsNotWritten) {
  // Major version 3 differs from the program's 2.0. center is released before the file's bytes are
  // read, and those bytes must be unchanged after the refused import.
  ASSERT_TRUE(center->Channel().ExecSql("update Feature set MajorVersion = 3"));
  center.reset();
  const std::string before = testing::ReadFile(paths.ConfigDatabase());
  const std::string refusal = Refusal(kTwoWords);
  EXPECT_NE(refusal.find("数据库版本 3.0 和程序版本 2.0 不一致"), std::string::npos) << refusal;
  EXPECT_NE(refusal.find("Config.db"), std::string::npos) << refusal;
  EXPECT_EQ(testing::ReadFile(paths.ConfigDatabase()), before);
}

// A missing Example.db used to make the import store no examples and say nothing.
TEST_F(WordImportTest, AMissingExampleDatabaseFailsTheImportUnlessExamplesAreDeclined) {
  // Without Example.db the import is refused with a hint to use --no-examples. Passing true as the
  // third field declines examples, and then the import goes through with nothing left pending.
  std::filesystem::remove(paths.ExampleDatabase());
  const std::string refusal = Refusal(kTwoWords);
  EXPECT_NE(refusal.find("例句库不能用"), std::string::npos) << refusal;
  EXPECT_NE(refusal.find("--no-examples"), std::string::npos) << refusal;
  EXPECT_EQ(Count("select count(*) from LibraryBooks where BOOK_NAME = '新书'"), 0);
  testing::WriteFile(folder.File("list.txt"), kTwoWords);
  const TImportCounts counts = ImportWordBook(paths, {folder.File("list.txt"), "新书", true, {}, {}});
  EXPECT_EQ(counts.added, 2);
  EXPECT_EQ(Count("select count(*) from PendingExamples"), 0);
}

}  // namespace
}  // namespace zidezo
