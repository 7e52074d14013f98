/*
 * Tests the database catalogue, the loading of reference tables from tab-separated files, and the
 * creation and checking of an installation. CreateTables builds a catalogue entry's tables, and
 * MissingSchema lists what a database lacks. ReadTableFile parses one file, and
 * LoadReferenceTables fills the tables inside the caller's transaction. CreateInstallation builds
 * the data root with its subfolders and databases, and CheckInstallation reports problems without
 * changing any file.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "data/AdoChannel.h"
#include "data/Catalogue.h"
#include "data/Installation.h"
#include "data/ReferenceContent.h"

namespace zidezo {
namespace {

namespace fs = std::filesystem;

TEST(CatalogueTest, EveryTableAndColumnIsCreatedAndNamesIgnoreCase) {
  testing::TemporaryFolder folder;
  TAdoChannel channel;
  ASSERT_TRUE(channel.CreateDatabase(folder.File("c.db")));
  // Catalogue lookups ignore letter case: "config" here, "Config" further down.
  const DatabaseDefinition& config = *FindDatabase("config");
  ASSERT_TRUE(CreateTables(channel, config)) << channel.LastError();
  EXPECT_TRUE(MissingSchema(channel, config).empty());
  EXPECT_TRUE(CreateTables(channel, config)) << "creating again must leave existing tables alone";
  // The catalogue keeps its spelling, and statements may mix the case of names.
  EXPECT_TRUE(channel.ExecSql("insert into HELP (id, TILTE) values (1, 'x')"));
  EXPECT_EQ(channel.QueryText("select Tilte from Help where ID = 1"), "x");
  EXPECT_TRUE(channel.ExecSql("insert into recite_check_dummy_absent values (1)") == false);
  ASSERT_TRUE(channel.ExecSql("drop table Tips"));
  ASSERT_TRUE(channel.ExecSql("alter table Algorithm drop column Title"));
  auto missing = MissingSchema(channel, config);
  // There is one problem text per gap, with the missing column listed before the missing table.
  EXPECT_EQ(missing, (std::vector<std::string>{"表 Algorithm 缺少列 Title", "缺少表 Tips"}));
}

TEST(ReferenceContentTest, TableFilesKeepNullsEscapesAndReportTheirLine) {
  testing::TemporaryFolder folder;
  // The comment and header come before the data, so the second row is the file's fourth line, as
  // line_numbers shows. A \t or \n in a field decodes to a tab or a newline.
  testing::WriteFile(folder.File("Algorithm.tsv"), "# comment\nID\tTitle\tContent\n1\ta\\tb\tx\\ny\n2\t\\N\t@file:text.txt\n");
  TableFile table = ReadTableFile(folder.File("Algorithm.tsv"));
  EXPECT_EQ(table.columns, (std::vector<std::string>{"ID", "Title", "Content"}));
  ASSERT_EQ(table.rows.size(), 2u);
  EXPECT_EQ(table.rows[0][1], "a\tb");
  EXPECT_EQ(table.rows[0][2], "x\ny");
  EXPECT_EQ(table.line_numbers[1], 4);
  // The third line has one field where the header has two.
  testing::WriteFile(folder.File("Bad.tsv"), "A\tB\n1\t2\n3\n");
  try {
    ReadTableFile(folder.File("Bad.tsv"));
    FAIL() << "a short row must be refused";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("第3行"), std::string::npos) << error.what();
  }
}

TEST(ReferenceContentTest, ABadValueLoadsNothingAndNamesItsLine) {
  testing::TemporaryFolder folder;
  fs::create_directories(folder.Path() / "tables/Config");
  // The second row's ID "2x" is not an integer, so the load fails, names that line and leaves the
  // table empty even though the first row was valid.
  testing::WriteFile(folder.Path() / "tables/Config/Algorithm.tsv", "ID\tTitle\tContent\n1\tgood\t@file:a.txt\n2x\tbad\t\\N\n");
  testing::WriteFile(folder.Path() / "a.txt", "begin end.");
  TAdoChannel channel;
  ASSERT_TRUE(channel.CreateDatabase(folder.File("c.db")));
  const DatabaseDefinition& config = *FindDatabase("Config");
  ASSERT_TRUE(CreateTables(channel, config));
  std::string error;
  // LoadReferenceTables runs in the caller's transaction, and its false result rolls back
  // everything it inserted.
  EXPECT_FALSE(channel.InTransaction([&] { return LoadReferenceTables(channel, config, folder.Path(), error); }));
  EXPECT_NE(error.find("Algorithm.tsv 第3行"), std::string::npos) << error;
  EXPECT_EQ(channel.QueryInteger("select count(*) from Algorithm"), 0);
  testing::WriteFile(folder.Path() / "tables/Config/Algorithm.tsv", "ID\tTitle\tContent\n1\tgood\t@file:a.txt\n");
  EXPECT_TRUE(channel.InTransaction([&] { return LoadReferenceTables(channel, config, folder.Path(), error); })) << error;
  // @file:a.txt is replaced by the content of a.txt, found under the folder passed as root.
  EXPECT_EQ(channel.QueryText("select Content from Algorithm where ID = 1"), "begin end.");
}

class InstallationTest : public ::testing::Test {
 protected:
  DataPaths Paths() const { return DataPaths{folder.Path() / "home"}; }
  testing::TemporaryFolder folder;
};

TEST_F(InstallationTest, ANewInstallationIsHealthyAndASecondRunChangesNothing) {
  std::string error;
  // already starts true, so the check below shows that CreateInstallation sets it.
  bool already = true;
  ASSERT_TRUE(CreateInstallation(Paths(), error, already)) << error;
  EXPECT_FALSE(already);
  for (const auto& sub : {"Database", "Setting", "Temp", "wav", "Picture", "Attachment"}) {
    EXPECT_TRUE(fs::is_directory(Paths().root / sub)) << sub;
  }
  for (const auto& entry : fs::directory_iterator(Paths().root)) {
    // No entry named like a ".installing" staging folder may remain.
    EXPECT_FALSE(entry.path().filename().string().starts_with(".installing")) << "staging folder left behind";
  }
  InstallationReport report = CheckInstallation(Paths());
  EXPECT_TRUE(report.Healthy()) << ::testing::PrintToString(report.problems);
  EXPECT_EQ(report.lines.size(), Catalogue().size()) << "one line per database";
  // An unchanged modification time shows that the second run left Config.db alone and only
  // reported that it existed.
  const auto before = fs::last_write_time(Paths().ConfigDatabase());
  ASSERT_TRUE(CreateInstallation(Paths(), error, already));
  EXPECT_TRUE(already);
  EXPECT_EQ(fs::last_write_time(Paths().ConfigDatabase()), before);
}

TEST_F(InstallationTest, TheCheckNamesDamageWithoutRepairingIt) {
  std::string error;
  bool already = false;
  ASSERT_TRUE(CreateInstallation(Paths(), error, already)) << error;
  struct Case {
    const char* name;
    std::string content;  // written over Config.db; empty means truncated to 0 bytes
    const char* expected;
  };
  const Case cases[] = {
      {"junk", std::string(8192, 'j'), "file is not a database"},
      {"truncated", "", "文件为空"},
  };
  // Each case overwrites Config.db, then checks that the first problem names the damage and that
  // the file's bytes are still as written.
  for (const Case& c : cases) {
    testing::WriteFile(Paths().ConfigDatabase(), c.content);
    InstallationReport report = CheckInstallation(Paths());
    EXPECT_FALSE(report.Healthy()) << c.name;
    ASSERT_FALSE(report.problems.empty()) << c.name;
    EXPECT_NE(report.problems.front().find(c.expected), std::string::npos) << c.name << ": " << report.problems.front();
    EXPECT_EQ(testing::ReadFile(Paths().ConfigDatabase()), c.content) << c.name << ": the check changed the file";
  }
  fs::remove(Paths().ExampleDatabase());
  EXPECT_NE(::testing::PrintToString(CheckInstallation(Paths()).problems).find("Example.db"), std::string::npos);
}

TEST_F(InstallationTest, AWrongVersionIsReported) {
  std::string error;
  bool already = false;
  ASSERT_TRUE(CreateInstallation(Paths(), error, already)) << error;
  {
    TAdoChannel channel;
    ASSERT_TRUE(channel.OpenDatabase(Paths().ConfigDatabase().string()));
    ASSERT_TRUE(channel.ExecSql("update Feature set MinorVersion = 1"));
  }
  InstallationReport report = CheckInstallation(Paths());
  ASSERT_EQ(report.problems.size(), 1u);
  // With MinorVersion set to 1, the message compares database version 2.1 with program version
  // 2.0.
  EXPECT_NE(report.problems[0].find("数据库版本 2.1 和程序版本 2.0 不一致"), std::string::npos) << report.problems[0];
  // The check is no program start: it used to say that the program would exit.
  EXPECT_EQ(report.problems[0].find("程序即将退出"), std::string::npos) << report.problems[0];
}

TEST_F(InstallationTest, AFailedPopulationLeavesNoInstallation) {
  std::string error;
  bool already = false;
  // The callback passed last replaces the population step. Its failure text must reach error, and
  // nothing of the installation may be left, not even the Database folder.
  auto failing = [](const DataPaths&, std::string& why) {
    why = "kaputt";
    return false;
  };
  EXPECT_FALSE(CreateInstallation(Paths(), error, already, {}, failing));
  EXPECT_EQ(error, "kaputt");
  EXPECT_FALSE(IsInstalled(Paths()));
  EXPECT_FALSE(fs::exists(Paths().Database()));
}

}  // namespace
}  // namespace zidezo
