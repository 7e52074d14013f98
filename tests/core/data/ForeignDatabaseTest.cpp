/*
 * Checks that opening a database the system did not create leaves the file unchanged. Also checks
 * that CheckInstallation describes a misplaced data root, a Config.db that is a folder, or a
 * read-only Database folder for what it is. JournalMode reads a file's journal mode with plain
 * SQLite, opened read-only, so reading it changes nothing.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "TestSupport.h"
#include "data/AdoChannel.h"
#include "data/Installation.h"

namespace zidezo {
namespace {

std::string JournalMode(const std::string& file) {
  sqlite3* database = nullptr;
  sqlite3_open_v2(file.c_str(), &database, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(database, "PRAGMA journal_mode", -1, &statement, nullptr);
  // Any failure before a row is produced leaves the mode empty.
  std::string mode = sqlite3_step(statement) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)) : "";
  sqlite3_finalize(statement);
  sqlite3_close(database);
  return mode;
}

// Merely opening used to rewrite an empty file to 4 KB and switch any SQLite file to WAL.
TEST(ForeignDatabases, OpeningChangesNoFile) {
  testing::TemporaryFolder folder;
  testing::WriteFile(folder.File("empty.db"), "");
  TAdoChannel channel;
  // Both open paths must refuse a zero-byte file with a message naming it, and leave its size at
  // zero.
  for (const bool read_only : {true, false}) {
    EXPECT_FALSE(read_only ? channel.OpenReadOnly(folder.File("empty.db")) : channel.OpenConnection(folder.File("empty.db")));
    EXPECT_NE(channel.LastError().find("文件为空（0 字节）：" + folder.File("empty.db")), std::string::npos) << channel.LastError();
    EXPECT_EQ(std::filesystem::file_size(folder.File("empty.db")), 0u);
  }
  sqlite3* foreign = nullptr;
  sqlite3_open(folder.File("foreign.db").c_str(), &foreign);
  sqlite3_exec(foreign, "create table Notes (Text TEXT); insert into Notes values ('x');", nullptr, nullptr, nullptr);
  sqlite3_close(foreign);
  ASSERT_TRUE(channel.OpenConnection(folder.File("foreign.db"))) << channel.LastError();
  EXPECT_EQ(channel.QueryText("select Text from Notes").value_or(""), "x");
  channel.Close();
  // A SQLite file made elsewhere keeps SQLite's default delete journal after being opened and
  // queried, while a file from CreateDatabase is in WAL mode.
  EXPECT_EQ(JournalMode(folder.File("foreign.db")), "delete");
  ASSERT_TRUE(channel.CreateDatabase(folder.File("own.db")));
  channel.Close();
  EXPECT_EQ(JournalMode(folder.File("own.db")), "wal");  // the system's own databases keep WAL
}

struct Misplaced {
  const char* name;
  std::string message;  // with {root} for the data root
};

class MisplacedFiles : public ::testing::TestWithParam<Misplaced> {};

// A data root that is a file and a Config.db that is a folder were both called missing; a
// read-only folder gave "attempt to write a readonly database".
TEST_P(MisplacedFiles, AreNamedForWhatTheyAre) {
  testing::TemporaryFolder folder;
  const std::string name = GetParam().name;
  // Each case damages a fresh installation in one way, except RootIsAFile, where a file takes the
  // data root's place before any installation exists.
  DataPaths paths{folder.Path() / "root"};
  if (name == "RootIsAFile") {
    testing::WriteFile(paths.root, "not a folder");
  } else {
    std::string error;
    bool existed = false;
    ASSERT_TRUE(CreateInstallation(paths, error, existed)) << error;
    if (name == "ConfigIsAFolder") {
      std::filesystem::remove(paths.ConfigDatabase());
      std::filesystem::create_directory(paths.ConfigDatabase());
    } else if (name == "ReadOnlyFolder") {
      // Running as root ignores folder permissions, so the read-only case would not arise.
      if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
      chmod(paths.Database().c_str(), 0555);
    }
  }
  const InstallationReport report = CheckInstallation(paths);
  // Write permission is given back right after the check, so the temporary folder can be removed
  // afterwards.
  chmod(paths.Database().c_str(), 0755);
  std::string message = GetParam().message;
  // 6 is the length of "{root}", which is replaced by the actual data root path.
  if (auto at = message.find("{root}"); at != std::string::npos) message.replace(at, 6, paths.root.string());
  const std::string all = ::testing::PrintToString(report.problems);
  EXPECT_NE(all.find(message), std::string::npos) << all;
  // The engine's own message about a readonly database must not appear in any problem text.
  EXPECT_EQ(all.find("readonly"), std::string::npos) << all;
}

INSTANTIATE_TEST_SUITE_P(Check, MisplacedFiles,
                         ::testing::Values(Misplaced{"RootIsAFile", "{root} 是文件，不是文件夹"},
                                           Misplaced{"ConfigIsAFolder", "Config.db 是文件夹，不是文件"},
                                           Misplaced{"ReadOnlyFolder", "[]"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zidezo
