/*
 * Checks the import-words admin command, which turns a word list file into a library book and,
 * with --user, into a book of that learner. Each test writes a list file, runs the command through
 * Admin and reads the result back with the sqlite3 program on the configuration database, apart
 * from the program's own channel. BookWords gives the book's words in order and LearnersRecords
 * gives the learner's record count. The cases cover a header row, GBK CSV quoting, chosen columns
 * and encoding, duplicates, refused lines, meaning replacement and refused options.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "AdminCommand.h"
#include "base/CodePage.h"

namespace zidezo::testing {
namespace {

using ::testing::HasSubstr;

class ImportWordsCommand : public AdminCommand {
 protected:
  // The rows of a query as the sqlite3 program prints them (fields joined by |), read apart from
  // the program's own channel.
  std::string Sqlite(const std::string& sql) {
    // -readonly keeps the check from changing the database; rows come back one per line with their
    // fields joined by |.
    const TRun run = RunCaptured("sqlite3 -readonly " + Quoted(paths.ConfigDatabase().string()) + " " + Quoted(sql),
                                 folder.File("sql-out"), folder.File("sql-err"));
    EXPECT_EQ(run.exit, 0) << run.err;
    return run.out;
  }
  // The words of a library book in order: "word|meaning" lines.
  std::string BookWords(const std::string& book) {
    return Sqlite(
        "select t.WORD_NAME, t.WORD_TRANS from Words w join LibraryBooks b on b.BOOK_ID = w.BOOK_ID "
        "join TotalWords t on t.WORD_ID = w.REFERENCE_ID where b.BOOK_NAME = '" + book + "' order by w.Word_Index");
  }
  // How many reciting records the learner's book of that name has ("" when he has no such book).
  std::string LearnersRecords(const std::string& book) {
    // The left join counts a book with no records as 0, while group by yields no row at all when
    // the learner has no such book, and that prints as an empty string.
    return Sqlite(
        "select count(z.REFERENCE_ID) from USERBOOKS u join USERS s on s.User_ID = u.USER_ID left join Zidezo z on "
        "z.User_ID = u.USER_ID and z.BOOK_ID = u.BOOK_ID where s.USER_NAME = '学生' and u.BOOK_NAME = '" + book +
        "' group by u.BOOK_ID");
  }
};

TEST_F(ImportWordsCommand, ATwoColumnUtf8ListWithHeaderBecomesABookOfTheLearner) {
  // Only two words are expected from three lines, so the first row is taken as a header and not
  // stored.
  WriteFile(folder.File("class.tsv"), "单词\t释义\nokapi\tn. 霍加狓\nquagga\tn. 斑驴；已灭绝的斑马\n");
  const TRun run = Admin({"import-words", folder.File("class.tsv"), "--book", "第一课", "--user", "学生"});
  ASSERT_EQ(run.exit, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("存入 2 个单词"));
  EXPECT_THAT(run.out, HasSubstr("已加入用户 学生 的书本"));
  EXPECT_EQ(BookWords("第一课"), "okapi|n. 霍加狓\nquagga|n. 斑驴；已灭绝的斑马\n");
  EXPECT_EQ(LearnersRecords("第一课"), "2\n");
}

TEST_F(ImportWordsCommand, AGbkCsvKeepsTheCommaOfAQuotedMeaning) {
  // No --encoding is given, so the GBK text, its CRLF line ends and the comma inside the quoted
  // meaning must all come through without being named.
  WriteFile(folder.File("book.csv"), Utf8ToGbk("okapi,\"n. 霍加狓, 一种长颈鹿科动物\"\r\nquagga,n. 斑驴\r\n"));
  const TRun run = Admin({"import-words", folder.File("book.csv"), "--book", "课本", "--user", "学生"});
  ASSERT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(BookWords("课本"), "okapi|n. 霍加狓, 一种长颈鹿科动物\nquagga|n. 斑驴\n");
  EXPECT_EQ(LearnersRecords("课本"), "2\n");
}

TEST_F(ImportWordsCommand, ChosenColumnsAndEncodingAreTakenAsGiven) {
  // The lines have no header and use ';' separators, and --columns names each field in order, so
  // the leading number is dropped.
  WriteFile(folder.File("list.txt"), Utf8ToGbk("1;okapi;n. 霍加狓\n2;quagga;n. 斑驴\n"));
  const TRun run = Admin({"import-words", folder.File("list.txt"), "--book", "编号表", "--columns", "ignore,word,meaning",
                          "--encoding", "gbk"});
  ASSERT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(BookWords("编号表"), "okapi|n. 霍加狓\nquagga|n. 斑驴\n");
  // No --user was given, so the learner has no such book and the query prints nothing.
  EXPECT_EQ(LearnersRecords("编号表"), "");
}

TEST_F(ImportWordsCommand, DuplicatesAreMergedAndRefusedLinesNamedWhileTheRestGoesIn) {
  WriteFile(folder.File("list.txt"), "okapi\tn. 霍加狓\nOkapi\tn. 獾㹢狓\n\tn. 无词\nquagga\n");
  const TRun run = Admin({"import-words", folder.File("list.txt"), "--book", "重复", "--user", "学生"});
  ASSERT_EQ(run.exit, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("存入 1 个单词"));
  EXPECT_THAT(run.out, HasSubstr("合并重复的 1 行，拒绝 2 行"));
  EXPECT_THAT(run.out, HasSubstr("第3行：单词为空\n"));
  EXPECT_THAT(run.out, HasSubstr("第4行：单词 quagga 没有释义\n"));
  EXPECT_THAT(run.out, HasSubstr("第2行：Okapi 并入第1行\n"));
  // The merged meanings are joined by a full-width semicolon.
  EXPECT_EQ(BookWords("重复"), "okapi|n. 霍加狓；n. 獾㹢狓\n");
}

TEST_F(ImportWordsCommand, ReplaceMeaningsGivesKnownWordsTheListsMeaning) {
  WriteFile(folder.File("list.txt"), "apple\t苹果（课本的释义）\n");
  // Without --replace-meanings, the meaning already known for apple is kept, so the list's text
  // does not appear.
  ASSERT_EQ(Admin({"import-words", folder.File("list.txt"), "--book", "保留"}).exit, 0);
  EXPECT_THAT(BookWords("保留"), ::testing::Not(HasSubstr("课本的释义")));
  const TRun run = Admin({"import-words", folder.File("list.txt"), "--book", "替换", "--replace-meanings"});
  ASSERT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(BookWords("替换"), "apple|苹果（课本的释义）\n");
}

TEST_F(ImportWordsCommand, BadOptionsAndAnUnknownLearnerChangeNothing) {
  WriteFile(folder.File("list.txt"), "okapi\tn. 霍加狓\n");
  // Read before the refused runs, so the last line can show that none of them added a book.
  const std::string books = Sqlite("select count(*) from LibraryBooks");
  const TRun columns = Admin({"import-words", folder.File("list.txt"), "--book", "坏", "--columns", "word,phonetic"});
  // Option errors end with exit 2; an unknown learner ends with exit 1.
  EXPECT_EQ(columns.exit, 2);
  EXPECT_THAT(columns.err, HasSubstr("没有「释义」列"));
  const TRun encoding = Admin({"import-words", folder.File("list.txt"), "--book", "坏", "--encoding", "latin9"});
  EXPECT_EQ(encoding.exit, 2);
  EXPECT_THAT(encoding.err, HasSubstr("不认识的编码「latin9」"));
  const TRun user = Admin({"import-words", folder.File("list.txt"), "--book", "坏", "--user", "没有这人"});
  EXPECT_EQ(user.exit, 1);
  EXPECT_THAT(user.err, HasSubstr("没有用户：没有这人"));
  EXPECT_EQ(Sqlite("select count(*) from LibraryBooks"), books);
}

}  // namespace
}  // namespace zidezo::testing
