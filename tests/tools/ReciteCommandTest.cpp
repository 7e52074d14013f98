#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "AdminCommand.h"
#include "data/AdoChannel.h"

namespace zidezo::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

class ReciteCommand : public AdminCommand {
 protected:
  // Answers stored in the ready learner's library book (number 5), and the sum of their states.
  std::string Stored() {
    TAdoChannel channel;
    EXPECT_TRUE(channel.OpenDatabase(paths.ConfigDatabase().string()));
    return channel
        .QueryText("select count(*) || ' ' || total(State) from Zidezo where BOOK_ID = 5 and WORD_ROUND > 0")
        .value_or("<unreadable>");
  }
};

TEST_F(ReciteCommand, ASessionShowsTheScreenAfterTheLastKeyAndStoresItsAnswers) {
  const TRun run = Admin({"recite", "学生", "基础词汇（一）", "--at", "45000.5", "--keys", "Space 1 Down 2 Down*2", "--dump"});
  ASSERT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_THAT(run.out, StartsWith("[状态]\n书本名称: [学生]基础词汇（一）\n书本状态: 计划1\n"));
  EXPECT_THAT(run.out, HasSubstr("\n当前时间: 12:00\n"));
  // Space revealed the first answer, whose lines read "\n"; the cursor went down three rows.
  EXPECT_THAT(run.out, HasSubstr("[列表]\n  1. the"));
  EXPECT_THAT(run.out, HasSubstr(" | ðə$$art. 这；那；该（定冠词）\\n【例】The sun rises in the east.\\n太阳从东方升起。\n"));
  EXPECT_THAT(run.out, HasSubstr("\n  3. an | \n> 4. and | \n  5. of | \n"));
  EXPECT_THAT(run.out, HasSubstr("[消息]\n(无)\n"));
  EXPECT_THAT(run.out, HasSubstr("书本5「基础词汇（一）」：发送 6 个按键，记录 2 个答案\n"));
  // The two states given are stored when the session ends, as when the program closes.
  EXPECT_EQ(Stored(), "2 3.0");
}

TEST_F(ReciteCommand, TheBookNumberNamesTheBookAndKPassesTheScreen) {
  const TRun run = Admin({"recite", "117", "5", "--keys", "1 K"});
  ASSERT_EQ(run.exit, 0) << run.err;
  EXPECT_THAT(run.out, StartsWith("书本5「基础词汇（一）」：发送 2 个按键，记录 "));
  EXPECT_THAT(run.out, Not(HasSubstr("[状态]"))) << "no screen without --dump";
  // K and the end of the session together store the whole first screen, the graded row among it.
  const std::string count = run.out.substr(run.out.find("记录 ") + std::string("记录 ").size());
  EXPECT_THAT(Stored(), StartsWith(count.substr(0, count.find(' ')) + " "));
  EXPECT_GT(std::stoi(count), 1);
}

struct TSpellingKeysCase {
  const char* test;
  const char* keys;
  friend void PrintTo(const TSpellingKeysCase& row, std::ostream* out) { *out << row.test; }
};

class ReciteSpelling : public ReciteCommand, public ::testing::WithParamInterface<TSpellingKeysCase> {};

// Regression: after a wrong spelling the list took the keys, and Enter or K recorded rows never
// spelled as remembered.
TEST_P(ReciteSpelling, KeysAfterAWrongSpellingRecordedUnspelledRowsFaultRecordNothing) {
  {
    TAdoChannel channel;
    ASSERT_TRUE(channel.OpenDatabase(paths.ConfigDatabase().string()));
    ASSERT_TRUE(channel.ExecSql("update UserBookConfig set NUMBEREX = 9 where USERBOOK_ID = 5 and SEQUENCE = 6"));
    ASSERT_EQ(channel.QueryInteger("select count(*) from UserBookConfig where USERBOOK_ID = 5 and SEQUENCE = 6 and "
                                   "NUMBEREX = 9"),
              1)
        << "the library book recites by spelling";
  }
  const TRun run = Admin({"recite", "学生", "5", "--keys", GetParam().keys, "--dump"});
  ASSERT_EQ(run.exit, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("书本状态: 计划1"));
  EXPECT_THAT(run.out, HasSubstr("：发送 3 个按键，记录 0 个答案\n"));
  EXPECT_EQ(Stored(), "0 0.0");
}

INSTANTIATE_TEST_SUITE_P(Keys, ReciteSpelling,
                         ::testing::Values(TSpellingKeysCase{"enter_twice", "Text:teh Enter Enter"},
                                           TSpellingKeysCase{"enter_then_k", "Text:teh Enter K"}),
                         [](const auto& info) { return std::string(info.param.test); });

// Four sessions at once on one word: each took its own copy of the row and stored round 1, so
// three answers were lost though each session reported one. The data root's lock now runs them one
// after another (recording from the stored row is tested with the schedule itself).
TEST_F(ReciteCommand, FourSessionsAtOnceOnOneWordTakeTurnsUnderTheLockAndStoreFourRoundsRegression) {
  {
    // Review mode over every round and state, recomputed: every session draws the same first word.
    TAdoChannel channel;
    ASSERT_TRUE(channel.OpenDatabase(paths.ConfigDatabase().string()));
    for (const auto& [key, value] : std::vector<std::pair<int, int>>{
             {61, 1}, {39, 2}, {35, 0}, {36, 100}, {37, 0}, {38, 10000}, {58, 0}, {59, 0}, {60, 0xFFF}, {32, 0}}) {
      ASSERT_TRUE(channel.ExecSql("update UserBookConfig set NUMBEREX = ? where USER_ID = 117 and USERBOOK_ID = 5 and "
                                  "SEQUENCE = ?",
                                  {Int(value), Int(key)}));
    }
  }
  std::string command;
  for (int session = 1; session <= 4; ++session) {
    const std::string name = folder.File("session" + std::to_string(session));
    command += "(" + Quoted(ZIDEZO_ADMIN) + " recite 学生 5 --keys '1 Enter' --home " + Quoted(paths.root.string()) +
               " >" + Quoted(name + ".out") + " 2>" + Quoted(name + ".err") + "; echo $? >" + Quoted(name + ".exit") +
               ") & ";
  }
  ASSERT_EQ(std::system((command + "wait").c_str()), 0);
  int stored = 0;
  for (int session = 1; session <= 4; ++session) {
    const std::string name = folder.File("session" + std::to_string(session));
    const std::string exit = ReadAll(name + ".exit");
    if (exit == "0\n") {
      EXPECT_THAT(ReadAll(name + ".out"), HasSubstr("记录 1 个答案")) << session;
      ++stored;
    } else {
      // A session that could not wait long enough says so and stores nothing.
      EXPECT_THAT(ReadAll(name + ".err"), HasSubstr("正被另一个")) << session << ": " << ReadAll(name + ".err");
    }
  }
  TAdoChannel channel;
  ASSERT_TRUE(channel.OpenDatabase(paths.ConfigDatabase().string()));
  EXPECT_EQ(channel.QueryInteger("select max(WORD_ROUND) from Zidezo where USER_ID = 117 and BOOK_ID = 5"), stored);
  EXPECT_EQ(channel.QueryInteger("select count(*) from Zidezo where USER_ID = 117 and BOOK_ID = 5 and WORD_ROUND > 0"), 1);
  EXPECT_EQ(stored, 4);
}

// On a full disk the answers were lost while the command exited 0 with an empty message. The
// database's log file is made a node of /dev/full, which refuses every write as a full disk does.
TEST_F(ReciteCommand, OnAFullDiskTheCommandFailsWithAMessageRegression) {
  // A reader keeps the log's index open meanwhile, so that the command reads the database as it
  // is and finds the disk full only when it writes.
  TAdoChannel reader;
  ASSERT_TRUE(reader.OpenDatabase(paths.ConfigDatabase().string()));
  ASSERT_TRUE(reader.RunSql("PRAGMA wal_checkpoint(TRUNCATE)"));
  const std::string log = paths.ConfigDatabase().string() + "-wal";
  std::filesystem::remove(log);
  ASSERT_EQ(::mknod(log.c_str(), S_IFCHR | 0600, makedev(1, 7)), 0);  // a node of /dev/full
  const TRun run = Admin({"recite", "学生", "5", "--keys", "1 Enter"});
  reader.Close();
  std::filesystem::remove(log);
  // This disk refuses even the log-in's writes, so the session ends there, naming the cause as an
  // answer the disk refuses does.
  EXPECT_NE(run.exit, 0);
  EXPECT_THAT(run.err, HasSubstr("磁盘已满，答案没有保存"));
  EXPECT_THAT(run.out, Not(HasSubstr("记录 1 个答案")));
  EXPECT_EQ(Stored(), "0 0.0");
}

// Every column of the learner's records and answer histories, as stored.
std::vector<SqlParams> RecordsAndHistories(const DataPaths& paths) {
  TAdoChannel channel;
  EXPECT_TRUE(channel.OpenDatabase(paths.ConfigDatabase().string()));
  std::vector<SqlParams> rows;
  for (const char* sql : {"select * from Zidezo where User_ID = 117 order by BOOK_ID, REFERENCE_ID",
                          "select * from UserWordInfo where User_ID = 117 order by Word_ID",
                          "select * from UserSentenceInfo where User_ID = 117 order by Sentence_ID"}) {
    auto result = channel.Query(sql);
    EXPECT_NE(result, nullptr) << sql;
    if (!result) continue;
    for (result->First(); !result->Eof(); result->Next()) {
      SqlParams row{Text(sql)};
      for (int field = 0; field < result->FieldCount(); ++field) row.push_back(result->ValueAt(field));
      rows.push_back(std::move(row));
    }
  }
  return rows;
}

// Rows of one list that the other lacks.
int RowsChanged(const std::vector<SqlParams>& before, const std::vector<SqlParams>& after) {
  int changed = 0;
  for (const SqlParams& row : after) changed += std::count(before.begin(), before.end(), row) == 0 ? 1 : 0;
  for (const SqlParams& row : before) changed += std::count(after.begin(), after.end(), row) == 0 ? 1 : 0;
  return changed;
}

struct TTakeBackCase {
  const char* test;
  const char* keys;
  int rowsChanged;  // rows found on one side only: a changed row counts twice, a new one once
  const char* answers;
  friend void PrintTo(const TTakeBackCase& row, std::ostream* out) { *out << row.test; }
};

class ReciteTakeBack : public ReciteCommand, public ::testing::WithParamInterface<TTakeBackCase> {};

TEST_P(ReciteTakeBack, CtrlZTakesBackTheAnswersOfThisSessionExactly) {
  const std::vector<SqlParams> before = RecordsAndHistories(paths);
  ASSERT_FALSE(before.empty());
  const TRun run = Admin({"recite", "学生", "5", "--keys", GetParam().keys});
  ASSERT_EQ(run.exit, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr(GetParam().answers));
  EXPECT_EQ(RowsChanged(before, RecordsAndHistories(paths)), GetParam().rowsChanged);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ReciteTakeBack,
    ::testing::Values(
        TTakeBackCase{"two_answers_taken_back_one_by_one", "4 Enter 1 Enter Ctrl+Z Ctrl+Z", 0, "记录 0 个答案"},
        // One answer left: its record changed, and its word got a history row.
        TTakeBackCase{"only_the_last_answer_taken_back", "4 Enter 1 Enter Ctrl+Z", 3, "记录 1 个答案"},
        TTakeBackCase{"a_pass_of_k_taken_back_at_once", "K Ctrl+Z", 0, "记录 0 个答案"},
        // The state given and left on the screen is recorded when the session ends.
        TTakeBackCase{"a_pass_of_k_taken_back_the_given_state_stays", "2 K Ctrl+Z", 3, "记录 1 个答案"},
        TTakeBackCase{"a_backspace_taken_back_at_once", "Backspace Ctrl+Z", 0, "记录 0 个答案"},
        TTakeBackCase{"nothing_to_take_back", "Ctrl+Z Ctrl+Z", 0, "记录 0 个答案"},
        TTakeBackCase{"taken_back_and_answered_again", "4 Enter Ctrl+Z 3 Enter", 3, "记录 1 个答案"}),
    [](const auto& info) { return std::string(info.param.test); });

TEST_F(ReciteCommand, AnAnswerTakenBackIsOnTheScreenAgainWithoutAState) {
  const TRun run = Admin({"recite", "学生", "5", "--at", "45000.5", "--keys", "4 Enter Ctrl+Z", "--dump"});
  ASSERT_EQ(run.exit, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("[列表]\n> 1. the | \n"));
  EXPECT_THAT(run.out, HasSubstr("今天背记词数: 0(0)W\n"));
}

// The syncs of the database's log file a run of zidezo-admin makes, counted by strace; nullopt
// (with the reason) where strace cannot run.
std::optional<int> LogSyncs(const DataPaths& paths, const std::string& keys, const std::string& scratch,
                            std::string& reason) {
  const std::string trace = scratch + ".trace";
  const std::string command = "strace -f -y -e trace=fsync,fdatasync -o " + Quoted(trace) + " " + Quoted(ZIDEZO_ADMIN) +
                              " recite 学生 5 --keys " + Quoted(keys) + " --home " + Quoted(paths.root.string());
  const TRun run = RunCaptured(command, scratch + ".out", scratch + ".err");
  if (run.exit != 0) {
    reason = "strace 不能运行：" + run.err;
    return std::nullopt;
  }
  std::istringstream lines(ReadAll(trace));
  int syncs = 0;
  for (std::string line; std::getline(lines, line);) syncs += line.find("-wal>") != std::string::npos ? 1 : 0;
  return syncs;
}

// K over a screen of ten rows synced the log once per row and once more, and opening a book
// stored keys that had not changed.
TEST_F(ReciteCommand, APassOfKIsOneDurableCommitRegression) {
  if (std::system("command -v strace >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
  // A first session stores what a first opening must; the two measured ones start alike.
  ASSERT_EQ(Admin({"recite", "学生", "5"}).exit, 0);
  std::string reason;
  const auto opening = LogSyncs(paths, "", folder.File("open"), reason);
  if (!opening) GTEST_SKIP() << reason;
  const auto passing = LogSyncs(paths, "K", folder.File("pass"), reason);
  ASSERT_TRUE(passing) << reason;
  EXPECT_THAT(ReadAll(folder.File("pass.out")), HasSubstr("记录 10 个答案"));
  // The pass's commit, and the count of the key's use.
  EXPECT_LE(*passing - *opening, 2) << "opening: " << *opening << ", K: " << *passing;
  // Opening makes no durable commit: the syncs left are the log's header and its copy into the
  // database at the end (it synced four times before).
  EXPECT_LE(*opening, 2);
}

struct TRefusalCase {
  const char* test;
  std::vector<std::string> arguments;
  int exit;
  const char* message;  // part of what the command says on its error output
  friend void PrintTo(const TRefusalCase& row, std::ostream* out) { *out << row.test; }
};

class ReciteRefusal : public ReciteCommand, public ::testing::WithParamInterface<TRefusalCase> {};

TEST_P(ReciteRefusal, BadInputIsRefusedWithAMessageAndNothingIsStored) {
  const TRun run = Admin(GetParam().arguments);
  EXPECT_EQ(run.exit, GetParam().exit);
  EXPECT_THAT(run.err, HasSubstr(GetParam().message));
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(Stored(), "0 0.0");
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReciteRefusal,
    ::testing::Values(
        TRefusalCase{"unknown_key_sends_nothing", {"recite", "学生", "5", "--keys", "1 K Dwon K"}, 2, "未知的按键：Dwon"},
        TRefusalCase{"bad_repeat", {"recite", "学生", "5", "--keys", "1 K*0"}, 2, "重复次数应为 1 到 10000 的整数：K*0"},
        // Each repeat was bounded, their sum not: eleven of them sent 110,000 keys.
        TRefusalCase{"total_keys_bounded_regression",
                     {"recite", "学生", "5", "--keys", "K*10000 K*10000 K*10000 K*10000 K*10000 K*10000 K*10000 K*10000 "
                                                         "K*10000 K*10000 K*10000"},
                     2, "按键总数不能超过 100000 个：K*10000"},
        TRefusalCase{"book_missing", {"recite", "学生"}, 2, "用法：zidezo-admin recite"},
        TRefusalCase{"unknown_flag", {"recite", "学生", "5", "--dumb"}, 2, "未知的选项：--dumb"},
        TRefusalCase{"at_not_a_number", {"recite", "学生", "5", "--at", "tomorrow", "--keys", "1 K"}, 2, "--at 需要一个日期数"},
        TRefusalCase{"at_nan", {"recite", "学生", "5", "--at", "nan", "--keys", "1 K"}, 2, "--at 需要一个日期数"},
        TRefusalCase{"at_infinite", {"recite", "学生", "5", "--at", "inf", "--keys", "1 K"}, 2, "--at 需要一个日期数"},
        TRefusalCase{"at_negative", {"recite", "学生", "5", "--at", "-1", "--keys", "1 K"}, 2, "--at 需要一个日期数"},
        TRefusalCase{"due_at_nan_regression", {"due", "学生", "5", "--at", "nan"}, 2, "--at 需要一个日期数"},
        TRefusalCase{"unknown_user", {"recite", "老师", "5", "--keys", "1 K"}, 1, "没有用户：老师"},
        TRefusalCase{"unknown_book", {"recite", "学生", "99", "--keys", "1 K"}, 1, "用户学生没有书本：99"}),
    [](const auto& info) { return std::string(info.param.test); });

}  // namespace
}  // namespace zidezo::testing
