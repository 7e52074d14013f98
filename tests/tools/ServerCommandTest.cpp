/*
 * Tests the admin tool against a running PostgreSQL test server and skips when none is available.
 * One fixture runs the same commands on an embedded installation and on a second installation
 * switched onto a scratch server database, then compares their output and stored rows after init,
 * push, use, recite and pull. A push is refused as a whole when the server gives the learner's
 * number to another name. A second suite, parameterized over every server table that has a user
 * column, sets up two learners and a teacher once and checks row-level security: each learner sees
 * and changes only his own rows (and all rows of the shared paper tables), while the teacher reads
 * the whole class.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AdminCommand.h"
#include "PgServer.h"
#include "data/AdoChannel.h"
#include "data/Catalogue.h"
#include "data/ServerSchema.h"

namespace zidezo::testing {
namespace {

using ::testing::HasSubstr;

// The rows of a query as lines of tab-separated texts (numbers as the snapshot reads them).
std::vector<std::string> Rows(TAdoChannel& channel, const std::string& sql) {
  // Every value is printed with six decimals, whether it is an integer or a real, so a column
  // stored as an integer by one backend and as a real by the other still compares equal; texts are
  // taken as they are.
  std::vector<std::string> lines;
  auto rows = channel.Query(sql);
  EXPECT_TRUE(rows) << channel.LastError();
  // A failed query yields no lines; the EXPECT above already reports the channel's error.
  if (!rows) return lines;
  for (rows->First(); !rows->Eof(); rows->Next()) {
    std::string line;
    for (int i = 0; i < rows->FieldCount(); ++i) {
      line += (i ? "\t" : "") + rows->FieldName(i).substr(0, 0);
      const SqlValue value = rows->ValueAt(i);
      if (const auto* real = std::get_if<double>(&value)) {
        char text[40];
        std::snprintf(text, sizeof text, "%.6f", *real);
        line += text;
      } else if (const auto* integer = std::get_if<std::int64_t>(&value)) {
        char text[40];
        std::snprintf(text, sizeof text, "%.6f", static_cast<double>(*integer));
        line += text;
      } else {
        line += rows->TextAt(i);
      }
    }
    lines.push_back(line);
  }
  return lines;
}

// An installation on the private server next to one that keeps its files, driven by the same
// commands.
class ServerCommand : public AdminCommand {
 protected:
  // The server is looked for before the base fixture's setup, so a missing server skips the test
  // before anything is installed.
  void SetUp() override {
    std::string reason;
    server = RunningPgServer(reason);
    if (!server) GTEST_SKIP() << reason;
    AdminCommand::SetUp();
    std::string error;
    // The second installation is created in its own folder beside the base fixture's data root.
    ASSERT_TRUE(EnsureInstallation(served, error)) << error;
    // The scratch database is created on the server and must be ready before any command uses its
    // URL.
    scratch = std::make_unique<TPgScratchDatabase>(*server);
    ASSERT_TRUE(scratch->Ready()) << scratch->Error();
  }

  // Appends --home so that the command works on the chosen installation, and pipes the input as
  // one line into its standard input, for commands that prompt.
  TRun AdminOn(const DataPaths& home, std::vector<std::string> arguments, const std::string& input = "") {
    arguments.insert(arguments.end(), {"--home", home.root.string()});
    std::string command = "printf '%s\\n' " + Quoted(input) + " | " + Quoted(ZIDEZO_ADMIN);
    for (const std::string& argument : arguments) command += " " + Quoted(argument);
    return RunCaptured(command, folder.File("out"), folder.File("err"));
  }

  std::optional<TPgTestServer> server;
  std::unique_ptr<TPgScratchDatabase> scratch;
  // A separate data root, which "server use" switches onto the server; the base fixture's root
  // keeps its files.
  DataPaths served{folder.Path() / "served"};
};

TEST_F(ServerCommand, InitPushAndReciteOnTheServerStoreTheSameRecordsAsTheEmbeddedFiles) {
  // A second init on a database that already holds data still exits 0 and reports the data instead
  // of setting it up again.
  const TRun init = Admin({"server", "init", scratch->Url()});
  ASSERT_EQ(init.exit, 0) << init.err;
  EXPECT_THAT(init.out, HasSubstr("服务器已就绪"));
  const TRun again = Admin({"server", "init", scratch->Url()});
  ASSERT_EQ(again.exit, 0) << again.err;
  EXPECT_THAT(again.out, HasSubstr("服务器已有数据"));

  // The served installation's learner is uploaded; "use" then makes the server its storage.
  const TRun push = AdminOn(served, {"server", "push", scratch->Url()});
  ASSERT_EQ(push.exit, 0) << push.err;
  EXPECT_THAT(push.out, HasSubstr("已上传 1 位学员"));
  const TRun use = AdminOn(served, {"server", "use", scratch->Url()}, "");
  ASSERT_EQ(use.exit, 0) << use.err;

  // The same keys at the same time on both installations, so the screens and the stored records
  // must match.
  const std::vector<std::string> session = {"recite", "学生", "基础词汇（一）", "--at", "45000.5", "--keys",
                                            "Space 1 Down 2 Down 3 Down*2 1 K"};
  const TRun embedded = Admin(session);
  ASSERT_EQ(embedded.exit, 0) << embedded.err;
  const TRun served_run = AdminOn(served, session);
  ASSERT_EQ(served_run.exit, 0) << served_run.err;
  EXPECT_EQ(served_run.out, embedded.out);

  // The columns are named one by one so that both backends return them in the same order.
  const std::string records =
      "select User_ID, BOOK_ID, REFERENCE_ID, BOOK_INDEX, WORD_NAME, Word_Index, WORD_ROUND, ABILITY, State, ABILITY2, "
      "State2, ABILITY3, State3, Speed, UPDATE_DATE, Real_Date from Zidezo where User_ID = 117 "
      "order by BOOK_ID, REFERENCE_ID";
  TAdoChannel file, on_server;
  ASSERT_TRUE(file.OpenLocalFile(paths.ConfigDatabase().string()));
  ASSERT_TRUE(on_server.OpenServer({scratch->Url(), "", "config"})) << on_server.LastError();
  const auto expected = Rows(file, records);
  // At least one answered record must exist, or equal tables would prove nothing.
  ASSERT_GT(file.QueryInteger("select count(*) from Zidezo where User_ID = 117 and WORD_ROUND > 0").value_or(0), 0);
  const auto actual = Rows(on_server, records);
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(actual[i], expected[i]) << "row " << i;
  // The server's copy is the one the served installation used: its own file is untouched.
  TAdoChannel served_file;
  ASSERT_TRUE(served_file.OpenLocalFile(served.ConfigDatabase().string()));
  // The served installation's own file keeps no answered record, so the answers above were written
  // to the server.
  EXPECT_EQ(served_file.QueryInteger("select count(*) from Zidezo where WORD_ROUND > 0").value_or(-1), 0);

  // Pushing again replaces the learner's rows rather than doubling them; pulling brings the
  // server's answers into the files.
  const auto before = on_server.QueryInteger("select count(*) from Zidezo").value_or(-1);
  const TRun push_again = AdminOn(served, {"server", "push", scratch->Url()});
  ASSERT_EQ(push_again.exit, 0) << push_again.err;
  EXPECT_EQ(on_server.QueryInteger("select count(*) from Zidezo").value_or(-2), before);
  // The pull runs on the embedded installation and brings the server's learner into its files.
  const TRun pull = AdminOn(paths, {"server", "pull", scratch->Url()});
  ASSERT_EQ(pull.exit, 0) << pull.err;
  EXPECT_THAT(pull.out, HasSubstr("已下载 1 位学员"));
}

TEST_F(ServerCommand, APushOfALearnerWhoseNumberTheServerGivesAnotherNameIsRefusedWhole) {
  ASSERT_EQ(Admin({"server", "init", scratch->Url()}).exit, 0);
  TAdoChannel on_server;
  ASSERT_TRUE(on_server.OpenServer({scratch->Url(), "", "config"}));
  // Renames user 117 on the server, so the pushed learner's number now belongs to another name
  // there.
  ASSERT_TRUE(on_server.ExecSql("update USERS set USER_NAME = ? where User_ID = 117", {Text("别人")}));
  const auto records = on_server.QueryInteger("select count(*) from Zidezo").value_or(-1);
  const TRun push = AdminOn(served, {"server", "push", scratch->Url()});
  EXPECT_EQ(push.exit, 1);
  EXPECT_THAT(push.err, HasSubstr("服务器上的用户 117 是“别人”"));
  // The Zidezo count is unchanged, so no part of the refused push was stored.
  EXPECT_EQ(on_server.QueryInteger("select count(*) from Zidezo").value_or(-2), records);
}

// Row-level security, table by table: a learner's connection sees and changes only his rows.
struct TGuardedTable {
  std::string schema;
  std::string table;
  std::string user_column;
  // True for the three paper tables, whose rows every learner may read.
  bool shared;  // papers: every learner reads them
};

void PrintTo(const TGuardedTable& table, std::ostream* out) { *out << table.schema << "." << table.table; }

// Collects, from the catalogue, each table of a database that lives on the server and has a user
// column; the test suite is instantiated from this list.
std::vector<TGuardedTable> GuardedTables() {
  std::vector<TGuardedTable> tables;
  for (const DatabaseDefinition& database : Catalogue()) {
    if (!LivesOnServer(database.base_name)) continue;
    for (const TableDefinition& table : database.tables) {
      const std::string column = UserColumnOf(table);
      if (column.empty()) continue;
      const bool shared = table.name == "Suite" || table.name == "SuiteQuestion" || table.name == "SuiteClass";
      tables.push_back({ServerSchemaName(database.base_name), table.name, column, shared});
    }
  }
  return tables;
}

class RowSecurity : public ::testing::TestWithParam<TGuardedTable> {
 protected:
  // The server, database and folder are shared by every table's test, so they are heap objects
  // created once; without a server they stay unset and SetUp skips each test.
  static void SetUpTestSuite() {
    std::string reason;
    server_ = new std::optional<TPgTestServer>(RunningPgServer(reason));
    if (!*server_) return;
    scratch_ = new TPgScratchDatabase(**server_);
    folder_ = new TemporaryFolder();
    const TRun init = RunAdmin({"server", "init", scratch_->Url()}, folder_->File("out"), folder_->File("err"));
    ASSERT_EQ(init.exit, 0) << init.err;
    // Two learners, as users 117 and 9117, get roles whose password is "pw-" plus the role, piped
    // in as the command's prompted input.
    for (const auto& [role, user] : {std::pair{Role(kLearnerA), 117}, std::pair{Role(kLearnerB), 9117}}) {
      std::string command = "printf 'pw-" + role + "\\n' | " + Quoted(ZIDEZO_ADMIN) + " server add-learner " +
                            Quoted(scratch_->Url()) + " " + role + " " + std::to_string(user);
      const TRun added = RunCaptured(command, folder_->File("out"), folder_->File("err"));
      ASSERT_EQ(added.exit, 0) << added.err;
    }
    const std::string teacher = "printf 'pw-" + Role(kTeacher) + "\\n' | " + Quoted(ZIDEZO_ADMIN) +
                                " server add-teacher " + Quoted(scratch_->Url()) + " " + Role(kTeacher);
    ASSERT_EQ(RunCaptured(teacher, folder_->File("out"), folder_->File("err")).exit, 0);
    TAdoChannel admin;
    ASSERT_TRUE(admin.OpenServer({scratch_->Url(), "", "config"}));
    // Every guarded table gets one row for each learner, holding only the user column.
    for (const TGuardedTable& table : GuardedTables()) {
      for (int user : {117, 9117}) {
        ASSERT_TRUE(admin.ExecSql("insert into " + table.schema + "." + table.table + " (" + table.user_column +
                                      ") values (?)",
                                  {Int(user)}))
            << admin.LastError();
      }
    }
  }
  static void TearDownTestSuite() {
    // Roles belong to the whole cluster: they go with the test's database.
    for (const char* role : {kLearnerA, kLearnerB, kTeacher}) {
      // Roles belong to the whole server, so they are removed explicitly before the scratch
      // database is deleted.
      if (scratch_) RunAdmin({"server", "remove", scratch_->Url(), Role(role)}, folder_->File("out"), folder_->File("err"));
    }
    delete scratch_;
    delete folder_;
    delete server_;
    scratch_ = nullptr;
    folder_ = nullptr;
    server_ = nullptr;
  }
  // Each test dereferences the shared optional, so this runs only after SetUpTestSuite has created
  // it.
  void SetUp() override {
    if (!*server_) GTEST_SKIP() << "database server not running";
  }

  static std::optional<int64_t> Count(TAdoChannel& channel, const TGuardedTable& table, int user) {
    return channel.QueryInteger("select count(*) from " + table.schema + "." + table.table + " where " + table.user_column +
                                " = ?",
                                {Int(user)});
  }
  // Prefixing the scratch database's name keeps this run's roles apart from other roles on the
  // server.
  static std::string Role(const char* role) { return scratch_->Name() + "_" + role; }
  static bool OpenAs(TAdoChannel& channel, const char* role) {
    // Connects with the password given to the role when it was added.
    return channel.OpenServer({scratch_->Url(Role(role), "pw-" + Role(role)), "", "config"});
  }

  static constexpr const char* kLearnerA = "learner_a";
  static constexpr const char* kLearnerB = "learner_b";
  static constexpr const char* kTeacher = "teacher";
  static inline std::optional<TPgTestServer>* server_ = nullptr;
  static inline TPgScratchDatabase* scratch_ = nullptr;
  static inline TemporaryFolder* folder_ = nullptr;
};

TEST_P(RowSecurity, ALearnerReadsAndChangesOnlyHisOwnRowsAndATeacherReadsTheClass) {
  const TGuardedTable& table = GetParam();
  const std::string name = table.schema + "." + table.table;
  TAdoChannel learner, teacher, admin;
  ASSERT_TRUE(OpenAs(learner, kLearnerA)) << learner.LastError();
  ASSERT_TRUE(OpenAs(teacher, kTeacher)) << teacher.LastError();
  ASSERT_TRUE(admin.OpenServer({scratch_->Url(), "", "config"}));

  EXPECT_GE(Count(learner, table, 117).value_or(-1), 1) << "his own rows";
  // A learner sees the other learner's row only in the shared paper tables.
  EXPECT_EQ(Count(learner, table, 9117).value_or(-1), table.shared ? 1 : 0) << "another learner's rows";
  // A no-op update on the other learner's rows must match none, so Changes stays 0 when security
  // hides those rows.
  ASSERT_TRUE(learner.ExecSql("update " + name + " set " + table.user_column + " = " + table.user_column + " where " +
                              table.user_column + " = 9117"));
  EXPECT_EQ(learner.Changes(), 0);
  ASSERT_TRUE(learner.ExecSql("delete from " + name + " where " + table.user_column + " = 9117"));
  EXPECT_EQ(learner.Changes(), 0);
  // Inserting, or moving his own row, into another learner's name is refused outright rather than
  // filtered.
  EXPECT_FALSE(learner.ExecSql("insert into " + name + " (" + table.user_column + ") values (9117)"))
      << "a row in another learner's name";
  EXPECT_FALSE(learner.ExecSql("update " + name + " set " + table.user_column + " = 9117 where " + table.user_column +
                               " = 117"))
      << "his row given to another learner";
  // The admin connection still sees exactly the one row for 9117 inserted in SetUpTestSuite, so
  // the learner's update and delete left it unchanged.
  EXPECT_EQ(Count(admin, table, 9117).value_or(-1), 1) << "the other learner's row is still there";
  EXPECT_GE(Count(teacher, table, 9117).value_or(-1), 1) << "the teacher reads the class";
}

// Each test is named after its schema and table, joined by an underscore.
INSTANTIATE_TEST_SUITE_P(Tables, RowSecurity, ::testing::ValuesIn(GuardedTables()),
                         [](const ::testing::TestParamInfo<TGuardedTable>& info) {
                           return info.param.schema + "_" + info.param.table;
                         });

}  // namespace
}  // namespace zidezo::testing
