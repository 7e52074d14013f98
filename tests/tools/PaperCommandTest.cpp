/*
 * Drives the installed admin tool end to end through its paper commands: exporting a sample paper,
 * importing it, taking it, exporting answers, correcting them and importing the correction. Every
 * step runs the tool on one data root and reads its exit code, its output and the files it writes,
 * so each test's steps build on the one before. The fixture adds a way to fill in the learner's
 * student number and a way to read the sheet number a take prints. Further tests check that
 * concurrent imports store the paper once and that bad arguments, damaged files, devices and pipes
 * are refused with a message.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>

#include "AdminCommand.h"
#include "base/Text.h"
#include "data/AdoChannel.h"

namespace zidezo::testing {
namespace {

using ::testing::HasSubstr;

class PaperCommand : public AdminCommand {
 protected:
  // Every file the tests write goes into the fixture's temporary folder, so runs never share
  // files.
  std::string File(const std::string& name) { return folder.File(name); }

  // The learner's student number, as the user dialog stores it.
  void SetStudentNumber(const std::string& number) {
    // Writes straight to the configuration database, where the answer export reads the learner's
    // number.
    TAdoChannel config;
    ASSERT_TRUE(config.OpenDatabase(paths.ConfigDatabase().string()));
    ASSERT_TRUE(config.ExecSql("update USERS set User_Number = ? where USER_NAME = '学生'", {Text(number)}));
  }

  // The number of the sheet a take printed last ("sheet ID questions ...").
  static std::string SheetOf(const std::string& out) {
    std::smatch match;
    EXPECT_TRUE(std::regex_search(out, match, std::regex("sheet (\\d+) questions")));
    // On no match the EXPECT above already fails; returning "" keeps the caller from indexing an
    // empty match.
    return match.size() > 1 ? match[1].str() : "";
  }
};

// The whole exchange on one installation: the teacher packs the shipped sample paper, the learner
// imports it (twice: once only), takes it without answers and exports his answers; the teacher
// marks them, written answers right by his marks file; the learner imports the correction.
TEST_F(PaperCommand, ASamplePaperTravelsAsFilesFromTeacherToLearnerAndBack) {
  // Paper 1 is packed into a file; the import below needs it, so a failure stops the test.
  const TRun packed = Admin({"paper", "export", "学生", "1", "--out", File("paper.crs")});
  ASSERT_EQ(packed.exit, 0) << packed.err;

  // The same file given twice: the first copy is imported and the second is reported as already
  // imported, in one run.
  const TRun imported = Admin({"paper", "import", "学生", File("paper.crs"), File("paper.crs")});
  ASSERT_EQ(imported.exit, 0) << imported.err;
  EXPECT_THAT(imported.out, HasSubstr("paper.crs：已导入试卷《示例试卷一：听力、词汇和阅读》\n"));
  EXPECT_THAT(imported.out, HasSubstr("已经导入过"));
  EXPECT_THAT(imported.out, ::testing::EndsWith("接收或导入完成！\n"));
  const TRun papers = Admin({"exercise", "papers", "学生"});
  // The imported paper is listed as paper 3, the number the take below uses.
  EXPECT_THAT(papers.out, HasSubstr("  试卷 3\t示例试卷一：听力、词汇和阅读\n"));

  // An empty answers file makes the take record no answers; --at fixes the time of the take.
  WriteFile(File("none.txt"), "");
  const TRun taken = Admin({"exercise", "take", "学生", "3", "--answers", File("none.txt"), "--at", "46000"});
  ASSERT_EQ(taken.exit, 0) << taken.err;
  const std::string sheet = SheetOf(taken.out);

  // Exporting answers needs the learner's real name and student number, so it fails with exit 1
  // until the number is set.
  const TRun nameless = Admin({"paper", "answers", "学生", sheet, "--out", File("answers.ans")});
  EXPECT_EQ(nameless.exit, 1);
  EXPECT_THAT(nameless.err, HasSubstr("当前的用户真实姓名和学号不能为空！"));
  SetStudentNumber("2026001");
  const TRun answered = Admin({"paper", "answers", "学生", sheet, "--out", File("answers.ans")});
  ASSERT_EQ(answered.exit, 0) << answered.err;
  // xmllint exits 0 only if the answer file is well-formed XML.
  EXPECT_EQ(std::system(("xmllint --noout '" + File("answers.ans") + "'").c_str()), 0);

  std::string marks;
  const std::string answers = ReadFile(File("answers.ans"));
  // Captures the GUID of each question of type 3, the written ones, and gives each a mark of 1, so
  // every written answer is marked right.
  const std::regex written("QuestionGUID=\"([^\"]+)\" QuestionType=\"3\"");
  for (auto it = std::sregex_iterator(answers.begin(), answers.end(), written); it != std::sregex_iterator(); ++it) {
    marks += (*it)[1].str() + " 1\n";
  }
  ASSERT_FALSE(marks.empty()) << "the sample paper has a written question";
  // The leading "#" line shows that the marks file accepts comment lines, since the correction
  // below must still exit 0.
  WriteFile(File("marks.txt"), "# the teacher's marks\n" + marks);
  const TRun corrected = Admin({"paper", "correct", File("answers.ans"), "--bank", paths.ExerciseDatabase().string(), "--marks",
                                File("marks.txt"), "--remark", "继续努力", "--out", File("answers.Key")});
  ASSERT_EQ(corrected.exit, 0) << corrected.err;
  // Several answer files at once: a correction each in the --out folder, and the score table.
  std::filesystem::copy_file(File("answers.ans"), File("again.ans"));
  const TRun tabled = Admin({"paper", "correct", File("answers.ans"), File("again.ans"), "--bank", paths.ExerciseDatabase().string(),
                             "--out", File("keys"), "--table", File("scores.csv")});
  ASSERT_EQ(tabled.exit, 0) << tabled.err;
  EXPECT_TRUE(std::filesystem::exists(File("keys/answers.Key")));
  EXPECT_TRUE(std::filesystem::exists(File("keys/again.Key")));
  const std::string table = ReadFile(File("scores.csv"));
  EXPECT_THAT(table, ::testing::StartsWith("\xEF\xBB\xBF姓名,学号,试卷,得分,答对,题数,第1题,"));
  // Three newlines: the header and one row for each of the two answer files.
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 3) << table;
  // Each row holds the score and right count the run printed, and as many questions as the header.
  const std::smatch printed = [&] {
    std::smatch found;
    // Only the first printed result is captured; the two files are identical, so it holds for both
    // rows.
    EXPECT_TRUE(std::regex_search(tabled.out, found, std::regex("答对 (\\d+) 题，得分 (\\d+)"))) << tabled.out;
    return found;
  }();
  ASSERT_EQ(printed.size(), 3u);
  // The table's lines end in "\r\n", so the header ends at the first CR.
  const std::string header = table.substr(0, table.find("\r\n"));
  // Six fixed columns (name, number, paper, score, right, count) come before one column per
  // question; for example 15 commas give 16 columns and 10 questions.
  const long count = std::count(header.begin(), header.end(), ',') + 1 - 6;
  ASSERT_GT(count, 0) << header;
  // The row starts at the comma after the name; the score comes before the right count in the
  // table, though the printed text names them the other way round.
  const std::string row = ",2026001,示例试卷一：听力、词汇和阅读," + printed[2].str() + "," + printed[1].str() + "," + std::to_string(count) + ",";
  const std::size_t first = table.find(row);
  EXPECT_NE(first, std::string::npos) << row << "\n" << table;
  // Searching again past the first match must find the second file's row.
  EXPECT_NE(table.find(row, first + 1), std::string::npos) << "both files have the same row: " << table;

  const TRun received = Admin({"paper", "import", "学生", File("answers.Key")});
  ASSERT_EQ(received.exit, 0) << received.err;
  EXPECT_THAT(received.out, HasSubstr("answers.Key：已导入批改信息"));
  const TRun shown = Admin({"exercise", "sheet", "学生", sheet});
  int right = 0;
  for (const std::string& line : Split(shown.out, '\n')) {
    const auto columns = Split(line, '\t');
    // Rows with fewer than five tab-separated columns and history lines are not answer rows.
    if (columns.size() < 5 || columns[0] == "history") continue;
    if (columns[2] == "-") {
      EXPECT_EQ(columns[4], "1") << "a written answer the teacher marked right: " << line;
    }
    right += columns[4] == "1" ? 1 : 0;
  }
  // Each right answer must come from the marks, so the count of right rows is tied to the number
  // of lines in the marks text.
  EXPECT_EQ(right, static_cast<int>(Split(marks, '\n').size()) - 1) << shown.out;

  const TRun again = Admin({"paper", "import", "学生", File("answers.Key")});
  // Importing the same correction again changes no mark.
  EXPECT_THAT(again.out, HasSubstr("0 题评分有变"));
}

// Five imports of one paper at once once stored it five times: the check ran outside the transaction.
TEST_F(PaperCommand, FourImportsOfOnePaperAtOnceStoreItOnce) {
  const TRun packed = Admin({"paper", "export", "学生", "1", "--out", File("paper.crs")});
  ASSERT_EQ(packed.exit, 0) << packed.err;
  // A subshell starts four imports in the background and waits for all of them, so std::system
  // reports the subshell's status.
  std::string command = "(";
  for (int run = 0; run < 4; ++run) {
    command += Quoted(ZIDEZO_ADMIN) + " paper import 学生 " + Quoted(File("paper.crs")) + " --home " + Quoted(paths.root.string()) +
               " >" + Quoted(File("out" + std::to_string(run))) + " 2>&1 & ";
  }
  command += "wait)";
  ASSERT_EQ(std::system(command.c_str()), 0);
  int imported = 0;
  for (int run = 0; run < 4; ++run) {
    const std::string out = ReadFile(File("out" + std::to_string(run)));
    // Exactly one run may report a fresh import; the other runs must report the paper as already
    // imported.
    imported += out.find("已导入试卷") != std::string::npos ? 1 : 0;
    EXPECT_THAT(out, ::testing::AnyOf(HasSubstr("已导入试卷"), HasSubstr("已经导入过"))) << out;
  }
  EXPECT_EQ(imported, 1);
  TAdoChannel bank;
  ASSERT_TRUE(bank.OpenDatabase(paths.ExerciseDatabase().string()));
  // The bank is checked directly, so a paper stored twice shows up even if every run's message
  // looked right.
  EXPECT_EQ(bank.QueryInteger("select count(*) from Suite where Title = '示例试卷一：听力、词汇和阅读' and UserID <> 2"), 1);
}

TEST_F(PaperCommand, BadArgumentsAndBadFilesSayWhatIsWrong) {
  WriteFile(File("bad.crs"), "not a paper");
  const TRun bad = Admin({"paper", "import", "学生", File("bad.crs")});
  EXPECT_EQ(bad.exit, 1);
  // A file that is not a paper is reported as damaged, with the decompression error, and counted
  // in the summary.
  EXPECT_THAT(bad.out, HasSubstr("bad.crs：已损坏（压缩数据已损坏"));
  EXPECT_THAT(bad.out, HasSubstr("1 个文件已损坏"));
  EXPECT_EQ(Admin({"paper", "export", "学生", "99", "--out", File("x.crs")}).exit, 1);
  // Exit 2 marks a usage error; exit 1 marks a failure on valid arguments.
  EXPECT_EQ(Admin({"paper", "export", "学生", "1"}).exit, 2) << "--out is required";
  WriteFile(File("marks.txt"), "{G} 2\n");
  WriteFile(File("a.ans"), "<r Feature=\"C494AA80C82ED697A1C87FA1B97E58AD\"><i/></r>");
  const TRun marks = Admin({"paper", "correct", File("a.ans"), "--bank", paths.ExerciseDatabase().string(), "--marks", File("marks.txt"),
                            "--out", File("a.Key")});
  EXPECT_EQ(marks.exit, 1);
  EXPECT_THAT(marks.err, HasSubstr("marks.txt 第 1 行"));
}

// Such files were read until memory ran out (a device) or for ever (a pipe nobody writes to), and
// what was read counted as the file.
TEST_F(PaperCommand, DevicesAndPipesAreRefusedWithAMessageRegression) {
  ::setenv("ZIDEZO_NO_KEYRING", "1", 1);  // the mail password stays in the data root
  // The FIFO takes the name of a paper file, so only its file type sets it apart.
  const std::string fifo = File("paper.crs");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A file holding only a newline counts as an empty password.
  WriteFile(File("empty"), "\n");
  struct Case {
    std::vector<std::string> arguments;
    const char* message;
  };
  const Case cases[] = {
      {{"exercise", "take", "学生", "1", "--answers", "/dev/zero"}, "/dev/zero 不是普通文件"},
      {{"paper", "correct", "/dev/zero", "--bank", File("bank.db"), "--out", File("out.Key")}, "/dev/zero 不是普通文件"},
      {{"paper", "import", "学生", fifo}, "不是普通文件"},
      {{"mail", "account", "学生", "--password-file", "/dev/zero"}, "/dev/zero 不是普通文件"},
      {{"mail", "account", "学生", "--password-file", File("empty")}, "密码是空的"},
  };
  for (const Case& c : cases) {
    const TRun run = Admin(c.arguments);
    EXPECT_EQ(run.exit, 1) << c.arguments[1];
    EXPECT_THAT(run.out + run.err, HasSubstr(c.message)) << c.arguments[1];
  }
  // The correction that read /dev/zero must leave no output file behind.
  EXPECT_FALSE(std::filesystem::exists(File("out.Key")));
  // No refused password file may have set a password.
  EXPECT_THAT(Admin({"mail", "account", "学生"}).out, HasSubstr("邮箱密码：未设置"));
}

}  // namespace
}  // namespace zidezo::testing
