/*
 * Tests TAdoChannel against a four-column Item table that SetUp seeds with three rows. Queries
 * open into numbered slots or named result sets; these hold a snapshot of their rows and read
 * fields by name without regard to case. Statements take bound parameters and run alone, as
 * all-or-nothing lists, or inside nestable transactions. On failure they return false or null and
 * keep the engine's text in LastError. Misuse such as a missing field or an unbalanced transaction
 * is reported through soft assertions, which SoftAssertRecorder counts.
 */
#include <gtest/gtest.h>

#include "DecimalCommaLocale.h"
#include "TestSupport.h"
#include "PgServer.h"
#include "data/AdoChannel.h"
#include "data/LightCommit.h"
#include "data/Catalogue.h"

namespace zidezo {
namespace {

// Every channel test runs on the embedded engine and again on a PostgreSQL server, so that the
// two stay equal.
enum class Backend { Embedded, Server };

class AdoChannelTest : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    // The server run is skipped, not failed, when no PostgreSQL server is running; otherwise each
    // test gets a scratch database and opens the channel on its schema "t".
    if (GetParam() == Backend::Server) {
      std::string reason;
      server = testing::RunningPgServer(reason);
      if (!server) GTEST_SKIP() << reason;
      scratch = std::make_unique<testing::TPgScratchDatabase>(*server);
      ASSERT_TRUE(scratch->Ready()) << scratch->Error();
      ASSERT_TRUE(scratch->OpenSchema(channel, "t")) << channel.LastError();
    } else {
      ASSERT_TRUE(channel.CreateDatabase(folder.File("test.db"))) << channel.LastError();
    }
    const DatabaseDefinition items{"Test",
                                   {{"Item",
                                     {{"ID", ColumnType::Integer}, {"Name", ColumnType::Text}, {"Score", ColumnType::Float},
                                      {"Data", ColumnType::Blob}},
                                     {}}}};
    // Row 2 has NULL Score and Data, which the null-reading tests rely on, and row 1 carries the
    // only blob.
    ASSERT_TRUE(CreateTables(channel, items)) << channel.LastError();
    ASSERT_TRUE(channel.ExecSqlList({{"INSERT INTO Item VALUES (1, 'apple', 1.5, ?)", {Blob(Bytes{1, 2})}},
                                     {"INSERT INTO Item VALUES (2, 'Banana', NULL, NULL)", {}},
                                     {"INSERT INTO Item VALUES (3, 'cherry', 3.25, NULL)", {}}}))
        << channel.LastError();
  }

  // -1 marks a failed count query, so it never equals a real row count.
  int Count() { return static_cast<int>(channel.QueryInteger("select count(*) from Item").value_or(-1)); }

  testing::TemporaryFolder folder;
  std::optional<testing::TPgTestServer> server;
  std::unique_ptr<testing::TPgScratchDatabase> scratch;
  TAdoChannel channel;
};

// Slots are numbered from 1, and a query may open slot n only when slots 1 to n-1 exist. With none
// open, 0 and 2 are refused and 1 is taken; then 3 is refused while 2 is taken.
TEST_P(AdoChannelTest, SlotsAreCreatedOnlyOneBeyondTheLast) {
  EXPECT_EQ(channel.OpenQuery("select * from Item", 0), nullptr);
  EXPECT_EQ(channel.OpenQuery("select * from Item", 2), nullptr);
  EXPECT_EQ(channel.SlotCount(), 0);
  EXPECT_NE(channel.OpenQuery("select * from Item", 1), nullptr);
  EXPECT_EQ(channel.SlotCount(), 1);
  EXPECT_EQ(channel.OpenQuery("select * from Item", 3), nullptr);
  EXPECT_NE(channel.OpenQuery("select * from Item", 2), nullptr);
  EXPECT_EQ(channel.SlotCount(), 2);
}

TEST_P(AdoChannelTest, ReusingASlotReplacesItsRowsButLeavesOtherSlots) {
  TResultSet* first = channel.OpenQuery("select * from Item order by ID", 1);
  TResultSet* second = channel.OpenQuery("select * from Item where ID = ?", 2, {Int(3)});
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Reopening slot 1 returns the same TResultSet object, so the earlier pointer first now sees the
  // one-row result for ID 2, while slot 2 still holds cherry.
  TResultSet* again = channel.OpenQuery("select Name from Item where ID = ?", 1, {Int(2)});
  EXPECT_EQ(again, first);
  EXPECT_EQ(first->RowCount(), 1);
  EXPECT_EQ(first->AsText("name"), "Banana");
  EXPECT_EQ(second->AsText("NAME"), "cherry");
}

// A number stored as text used to be read by the locale: under a decimal comma "2.75" read as 2.
TEST_P(AdoChannelTest, ANumberStoredAsTextReadsTheSameUnderADecimalCommaLocale) {
  testing::DecimalCommaLocale locale;
  ASSERT_FALSE(locale.Name().empty()) << testing::DecimalCommaLocale::kMissing;
  struct Case {
    const char* text;
    double value;
  };
  // Text is read as its leading number, whatever the locale: " +0.5" allows the blank and the
  // sign, "12abc" stops at the letter to give 12, and text with no number, or no text at all,
  // gives 0.
  for (const Case& c : {Case{"2.75", 2.75}, Case{" +0.5", 0.5}, Case{"-1e3", -1000}, Case{"12abc", 12}, Case{"abc", 0},
                        Case{"", 0}}) {
    TResultSet* row = channel.OpenQuery("select ? as Value", 1, {Text(c.text)});
    ASSERT_NE(row, nullptr);
    EXPECT_DOUBLE_EQ(row->AsFloat("Value"), c.value) << '"' << c.text << '"';
  }
}

TEST_P(AdoChannelTest, FieldsReadByNameWithoutCaseAndNullReadsAsZeroOrEmpty) {
  TResultSet* rows = channel.OpenQuery("select * from Item order by ID", 1);
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->AsInt("id"), 1);
  EXPECT_DOUBLE_EQ(rows->AsFloat("SCORE"), 1.5);
  // The extra parentheses are needed because the comma inside the braces would otherwise split the
  // macro arguments.
  EXPECT_EQ(rows->AsBlob("data"), (Bytes{1, 2}));
  // Row 2 has NULL Score and Data: NULL reads as 0 for numbers and as empty text, and IsNull tells
  // it apart.
  rows->Next();
  EXPECT_TRUE(rows->IsNull("Score"));
  EXPECT_EQ(rows->AsFloat("Score"), 0.0);
  EXPECT_EQ(rows->AsText("Data"), "");
}

// Misspelt column names used to read as 0 or empty without a trace.
TEST_P(AdoChannelTest, ReadingAFieldTheResultDoesNotHaveIsASoftAssertion) {
  TResultSet* rows = channel.OpenQuery("select ID, Name from Item order by ID", 1);
  ASSERT_NE(rows, nullptr);
  testing::SoftAssertRecorder recorder;
  EXPECT_EQ(rows->AsInt("Scor"), 0);
  EXPECT_EQ(rows->AsText("Nmae"), "");
  // IntegerAt(2) on this two-column result also counts, which makes three failures.
  EXPECT_EQ(rows->IntegerAt(2), 0);
  EXPECT_EQ(recorder.Failures(), 3);
  EXPECT_EQ(rows->AsInt("id"), 1);
  EXPECT_FALSE(rows->HasField("Score"));  // asking first is no misuse
  EXPECT_EQ(recorder.Failures(), 3);
}

TEST_P(AdoChannelTest, NavigationStopsAtBothEnds) {
  TResultSet* rows = channel.OpenQuery("select ID from Item order by ID", 1);
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->RowCount(), 3);
  // MoveBy clamps at the ends instead of failing. From the first row, +2 reaches ID 3; +5 goes
  // past the end to Eof, where fields read as 0; and -4 from the first row stops at Bof.
  rows->MoveBy(2);
  EXPECT_EQ(rows->AsInt("ID"), 3);
  rows->MoveBy(5);
  EXPECT_TRUE(rows->Eof());
  EXPECT_EQ(rows->AsInt("ID"), 0);
  rows->First();
  EXPECT_EQ(rows->AsInt("ID"), 1);
  rows->MoveBy(-4);
  EXPECT_TRUE(rows->Bof());
}

TEST_P(AdoChannelTest, AResultIsASnapshot) {
  TResultSet* rows = channel.OpenNamedQuery("Page", "select * from Item order by ID");
  ASSERT_NE(rows, nullptr);
  // The rows were fetched when the query opened, so the later update and delete leave the named
  // result at three rows with the old name.
  ASSERT_TRUE(channel.ExecSql("update Item set Name = ? where ID = 1", {Text("changed")}));
  ASSERT_TRUE(channel.ExecSql("delete from Item where ID = 3"));
  // Named queries are looked up without regard to case.
  EXPECT_EQ(channel.FindNamedQuery("page"), rows);
  EXPECT_EQ(rows->RowCount(), 3);
  EXPECT_EQ(rows->AsText("Name"), "apple");
  EXPECT_EQ(channel.FindNamedQuery("Other"), nullptr);
}

TEST_P(AdoChannelTest, ValuesAreBoundNeverFormatted) {
  // Bound as a parameter, this text with quotes and a semicolon is stored as data. The count of 4
  // shows the table was not dropped, and the float keeps all its digits.
  const std::string hostile = "O'Brien'); drop table Item; --";
  ASSERT_TRUE(channel.ExecSql("insert into Item (ID, Name, Score) values (?, ?, ?)", {Int(4), Text(hostile), Real(0.123456789)}));
  auto row = channel.Query("select * from Item where Name = ?", {Text(hostile)});
  ASSERT_TRUE(row && !row->Eof());
  EXPECT_DOUBLE_EQ(row->AsFloat("Score"), 0.123456789);
  EXPECT_EQ(Count(), 4);
}

TEST_P(AdoChannelTest, ARowReadWholeBindsBackUnchanged) {
  const auto row = channel.QueryRow("select ID, Name, Score, Data from Item where ID = 1");
  ASSERT_TRUE(row);
  EXPECT_EQ(*row, (SqlParams{Int(1), Text("apple"), Real(1.5), Blob(Bytes{1, 2})}));
  // QueryRow has three outcomes: a row of values, NULLs included; an empty list when no row
  // matches; and nullopt when the statement fails.
  EXPECT_EQ(channel.QueryRow("select Score, Data from Item where ID = 2"), (SqlParams{Null(), Null()}));
  EXPECT_EQ(channel.QueryRow("select * from Item where ID = 9"), SqlParams{}) << "no row";
  EXPECT_FALSE(channel.QueryRow("select * from Missing"));
  // Each value compares equal to the stored one in a statement ("is" also matches NULL).
  EXPECT_EQ(channel.QueryInteger("select count(*) from Item where ID is ? and Name is ? and Score is ? and Data is ?", *row), 1);
}

TEST_P(AdoChannelTest, ACommitWithoutSyncStoresAndKeepsTheConnectionsSetting) {
  // The two engines name the sync setting differently; it is read before and after to show that
  // InTransactionWithoutSync restores it.
  const char* const setting_query = channel.IsServer() ? "show synchronous_commit" : "PRAGMA synchronous";
  const auto setting = channel.QueryText(setting_query);
  ASSERT_TRUE(setting) << channel.LastError();
  EXPECT_TRUE(InTransactionWithoutSync(channel, [&] { return channel.RunSql("insert into Item (ID) values (4)"); }));
  EXPECT_FALSE(InTransactionWithoutSync(channel, [&] {
    channel.RunSql("insert into Item (ID) values (5)");
    return false;
  }));
  // Only the ID 4 row is added, because the second body returned false and its insert was rolled
  // back.
  EXPECT_EQ(Count(), 4) << "committed, and rolled back, as any transaction";
  EXPECT_EQ(channel.QueryText(setting_query), setting);
}

TEST_P(AdoChannelTest, TextComparesWithoutCase) {
  EXPECT_EQ(channel.QueryInteger("select ID from Item where Name = ?", {Text("BANANA")}), 2);
  EXPECT_EQ(channel.QueryInteger("select ID from ITEM where nAmE like ?", {Text("CHER%")}), 3);
}

TEST_P(AdoChannelTest, StatementListsAreAllOrNothing) {
  EXPECT_TRUE(channel.ExecSqlList({}));
  // The third statement fails, so the two inserts before it are undone as well and the count stays
  // at three.
  const bool ok = channel.ExecSqlList({{"insert into Item (ID) values (?)", {Int(10)}},
                                       {"insert into Item (ID) values (?)", {Int(11)}},
                                       {"insert into NoSuchTable values (1)", {}}});
  EXPECT_FALSE(ok);
  EXPECT_NE(channel.LastError().find("NoSuchTable"), std::string::npos);
  EXPECT_EQ(Count(), 3);
  EXPECT_TRUE(channel.ExecSqlList({{"delete from Item where ID = ?", {Int(1)}}, {"delete from Item where ID = ?", {Int(2)}}}));
  EXPECT_EQ(Count(), 1);
}

TEST_P(AdoChannelTest, FailuresReturnFalseOrNoneAndKeepTheEngineText) {
  EXPECT_FALSE(channel.ExecSql("updte Item set ID = 1"));
  EXPECT_NE(channel.LastError().find("syntax error"), std::string::npos);
  EXPECT_EQ(channel.OpenQuery("select * from Missing", 1), nullptr);
  EXPECT_NE(channel.LastError().find("Missing"), std::string::npos);
  // A statement fails when its placeholders and bound values do not match, whether a value is
  // missing or one is left over.
  EXPECT_EQ(channel.OpenNamedQuery("x", "select ?", {}), nullptr);  // a placeholder without its value
  EXPECT_FALSE(channel.ExecSql("insert into Item (ID) values (?)", {Int(1), Int(2)}));
  EXPECT_EQ(Count(), 3);
}

TEST_P(AdoChannelTest, TransactionsNestAndRollBackTogether) {
  const bool ok = channel.InTransaction([&] {
    channel.RunSql("insert into Item (ID) values (20)");
    EXPECT_TRUE(channel.ExecSql("insert into Item (ID) values (21)"));  // inner, committed to the outer
    EXPECT_FALSE(channel.ExecSql("bad statement"));                     // inner failure rolls back only itself
    return false;                                                       // the outer rolls back everything
  });
  EXPECT_FALSE(ok);
  // The count stays at three because the outer body returned false, which discards row 20 and the
  // nested row 21 together.
  EXPECT_EQ(Count(), 3);
  EXPECT_FALSE(channel.InsideTransaction());
  // An exception from the body rolls back the transaction and is passed on to the caller.
  EXPECT_THROW(channel.InTransaction([&]() -> bool {
    channel.RunSql("insert into Item (ID) values (22)");
    throw std::runtime_error("boom");
  }),
               std::runtime_error);
  EXPECT_EQ(Count(), 3);
  EXPECT_TRUE(channel.InTransaction([&] { return channel.RunSql("insert into Item (ID) values (23)"); }));
  EXPECT_EQ(Count(), 4);
}

// A body that ends the transaction itself, or closes the channel, unbalanced the channel silently.
TEST_P(AdoChannelTest, UnbalancedTransactionsAreSoftAssertions) {
  testing::SoftAssertRecorder recorder;
  // The body's own COMMIT ends the transaction early, so InTransaction returns false and records
  // one soft assertion. Row 30 was already committed, though, so together with row 31 the count is
  // five.
  EXPECT_FALSE(channel.InTransaction([&] {
    channel.RunSql("insert into Item (ID) values (30)");
    return channel.RunSql("COMMIT");
  }));
  EXPECT_EQ(recorder.Failures(), 1);
  EXPECT_FALSE(channel.InsideTransaction());
  EXPECT_TRUE(channel.ExecSql("insert into Item (ID) values (31)"));  // the channel still works
  EXPECT_EQ(Count(), 5);
  EXPECT_FALSE(channel.InTransaction([&] {
    channel.Close();
    return true;
  }));
  EXPECT_EQ(recorder.Failures(), 3);  // the close inside, then the finish without a transaction
}

TEST_P(AdoChannelTest, ALostConnectionIsReportedWithWhatWasNotStoredAndTheNextStatementConnectsAgain) {
  if (GetParam() != Backend::Server) GTEST_SKIP() << "only a server connection can be lost";
  TAdoChannel admin;
  ASSERT_TRUE(scratch->OpenSchema(admin, "t"));
  const auto backend = channel.QueryInteger("select pg_backend_pid()");
  ASSERT_TRUE(backend);
  // Between the two inserts, the admin connection ends this channel's server process, so the
  // second insert finds the connection gone.
  const bool stored = channel.InTransaction([&] {
    EXPECT_TRUE(channel.RunSql("insert into Item (ID) values (40)"));
    EXPECT_EQ(admin.QueryInteger("select cast(pg_terminate_backend(cast(? as integer)) as integer)", {Int(*backend)}), 1)
        << admin.LastError();
    return channel.RunSql("insert into Item (ID) values (41)");
  });
  EXPECT_FALSE(stored);
  EXPECT_NE(channel.LastError().find("与数据库服务器的连接已断开，没有保存：insert into Item (ID) values (41)"),
            std::string::npos)
      << channel.LastError();
  EXPECT_FALSE(channel.InsideTransaction());
  EXPECT_EQ(Count(), 3) << "neither row of the lost transaction is stored";
  // The next statement connects again without any explicit reopen.
  EXPECT_TRUE(channel.ExecSql("insert into Item (ID) values (42)")) << channel.LastError();
  EXPECT_EQ(Count(), 4);
}

INSTANTIATE_TEST_SUITE_P(Backends, AdoChannelTest, ::testing::Values(Backend::Embedded, Backend::Server),
                         [](const ::testing::TestParamInfo<Backend>& info) {
                           return info.param == Backend::Embedded ? "Embedded" : "Server";
                         });

TEST(AdoChannelOpen, MissingOrDamagedFilesAreRefused) {
  testing::TemporaryFolder folder;
  TAdoChannel channel;
  // Opening a missing file fails and leaves the channel closed.
  EXPECT_FALSE(channel.OpenDatabase(folder.File("none.db")));
  EXPECT_FALSE(channel.IsOpen());
  testing::WriteFile(folder.File("junk.db"), std::string(4096, 'x'));
  EXPECT_FALSE(channel.OpenDatabase(folder.File("junk.db")));
  EXPECT_NE(channel.LastError().find("not a database"), std::string::npos);
  // A refused file still records its name, but the channel runs no statement, and the file's bytes
  // are left untouched.
  EXPECT_EQ(channel.FileName(), folder.File("junk.db"));
  EXPECT_FALSE(channel.ExecSql("select 1"));
  EXPECT_EQ(testing::ReadFile(folder.File("junk.db")), std::string(4096, 'x'));
}

}  // namespace
}  // namespace zidezo
