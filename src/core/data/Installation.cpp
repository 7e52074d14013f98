/*
 * Builds, checks and opens the program's data installation. CreateInstallation first clears
 * staging folders left by dead processes. It then builds the folders, each catalogue database with
 * its tables and reference rows, and any content from the populate callback inside a
 * ".installing-<pid>" folder under the root, and only at the end moves that content into the real
 * root. The Open functions read the Config.db version through a read-only connection before any
 * write connection is made. CheckInstallation and OptionalDatabaseProblems only open files to
 * read, and collect what they find as text.
 */
#include "data/Installation.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "base/Text.h"
#include "data/AdoChannel.h"
#include "data/Catalogue.h"
#include "data/ReferenceContent.h"
#include "data/ServerSettings.h"

namespace zidezo {
namespace {

namespace fs = std::filesystem;

// Every catalogue database lives in the database folder as base_name plus ".db"; creation and
// checking both derive the path here, so they always agree on it.
std::filesystem::path DatabaseFile(const DataPaths& paths, const DatabaseDefinition& database) {
  return paths.Database() / (database.base_name + ".db");
}

// Stops at the first folder that cannot be made. An existing folder is no error, which lets this
// run on both the staged and the real paths.
bool CreateFolders(const DataPaths& paths, std::string& error) {
  std::error_code failure;
  for (const auto& folder : {paths.Database(), paths.Setting(), paths.Temp(), paths.Wav(), paths.Picture(),
                             paths.Attachment()}) {
    fs::create_directories(folder, failure);
    if (failure) {
      error = "无法创建文件夹 " + folder.string() + "：" + failure.message();
      return false;
    }
  }
  return true;
}

bool CreateDatabase(const DataPaths& paths, const DatabaseDefinition& database, std::string& error) {
  TAdoChannel channel;
  const auto file = DatabaseFile(paths, database);
  // The database is created and its tables made before any row is loaded; either failure is
  // reported with the channel's last error and the file path.
  if (!channel.CreateDatabase(file.string()) || !CreateTables(channel, database)) {
    error = "无法创建数据库 " + file.string() + "：" + channel.LastError();
    return false;
  }
  std::string load_error;
  // The reference rows of this database are all loaded inside one transaction on the same channel.
  const bool loaded = channel.InTransaction(
      [&] { return LoadReferenceTables(channel, database, ReferenceDataDir(), load_error); });
  if (!loaded) {
    // The loader's own message (file and line) is preferred; when it set none, as when only the
    // transaction itself failed, the channel's last error is used.
    error = load_error.empty() ? channel.LastError() : load_error;
    return false;
  }
  return true;
}

// Moves every entry of the staged root into the real root; entries already there are kept.
bool MoveIntoPlace(const fs::path& staged, const fs::path& root, std::string& error) {
  std::error_code failure;
  for (const auto& entry : fs::directory_iterator(staged)) {
    const auto target = root / entry.path().filename();
    // An existing folder is merged entry by entry, so new files still land inside it. An existing
    // file is skipped, so the file already in the root wins.
    if (fs::exists(target)) {
      if (entry.is_directory()) {
        if (!MoveIntoPlace(entry.path(), target, error)) return false;
      }
      continue;
    }
    // Staging lives under the root itself, so each move is a rename within one place rather than a
    // copy.
    fs::rename(entry.path(), target, failure);
    if (failure) {
      error = "无法移动 " + entry.path().string() + "：" + failure.message();
      return false;
    }
  }
  return true;
}

// Staging folders of installations whose process is gone (killed midway) are removed.
void RemoveStaleStaging(const fs::path& root) {
  std::error_code failure;
  for (const auto& entry : fs::directory_iterator(root, failure)) {
    const std::string name = entry.path().filename().string();
    const std::string prefix = ".installing-";
    if (name.rfind(prefix, 0) != 0) continue;
    const std::string digits = name.substr(prefix.size());
    // The name's tail is the owner's process id, e.g. ".installing-4711" gives 4711; an empty or
    // non-digit tail gives 0, which counts as dead, so the folder is removed.
    const long pid = digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos ? 0 : std::stol(digits);
    // Signal 0 only probes the process. Success, or any error other than ESRCH (such as no
    // permission for another user's process), keeps the folder.
    if (pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)) continue;  // still running
    fs::remove_all(entry.path(), failure);
  }
}

void Report(const ProgressCallback& progress, const std::string& caption, double fraction) {
  if (progress) progress(caption, fraction);
}

}  // namespace

// Only the config database decides this; the other catalogue databases are not consulted.
bool IsInstalled(const DataPaths& paths) { return DatabaseAvailable(paths.ConfigDatabase()); }

bool CreateInstallation(const DataPaths& paths, std::string& error, bool& already_installed,
                        const ProgressCallback& progress, const PopulateCallback& populate) {
  already_installed = IsInstalled(paths);
  // An existing installation returns true at once, with nothing created, moved or removed.
  if (already_installed) return true;
  std::error_code failure;
  // The root must exist before stale staging can be scanned and the staging folder made under it;
  // a failure here shows up in the later steps' errors.
  fs::create_directories(paths.root, failure);
  RemoveStaleStaging(paths.root);
  // The staging folder carries this process's id, which a later run's RemoveStaleStaging reads
  // back to decide whether it is stale.
  const DataPaths staged{paths.root / (".installing-" + std::to_string(getpid()))};
  // A leftover from an earlier run that had the same process id is cleared so the build starts
  // empty.
  fs::remove_all(staged.root, failure);
  bool ok = CreateFolders(staged, error);
  const auto& databases = Catalogue();
  // The loop ends at the first database that fails, because ok is part of its condition.
  for (std::size_t i = 0; ok && i < databases.size(); ++i) {
    // Database creation spans 0.1 to just under 0.4: with 4 databases the fractions are 0.1,
    // 0.175, 0.25 and 0.325.
    Report(progress, "正在创建数据库 " + databases[i].base_name + " ...", 0.1 + 0.3 * i / databases.size());
    ok = CreateDatabase(staged, databases[i], error);
  }
  if (ok && populate) {
    Report(progress, "正在装入词库和用户 ...", 0.5);
    ok = populate(staged, error);
  }
  if (ok) {
    Report(progress, "正在完成安装 ...", 0.9);
    // The real folders are made first, so each staged folder merges into an existing one and its
    // files move one by one.
    ok = CreateFolders(paths, error) && MoveIntoPlace(staged.root, paths.root, error);
  }
  // Staging is removed on success and on failure alike; after a success it holds only the entries
  // skipped because they already existed.
  fs::remove_all(staged.root, failure);
  if (ok) Report(progress, "安装完成", 1.0);
  return ok;
}

std::optional<DatabaseVersion> ReadDatabaseVersion(TAdoChannel& config, std::string& error) {
  auto rows = config.Query("select MajorVersion, MinorVersion from Feature");
  // Only the first row is read. An empty Feature table and a failed query give different messages,
  // both naming the file.
  if (!rows || rows->Eof()) {
    error = "读不到数据库版本（" + config.FileName() + "）：" + (rows ? std::string("表 Feature 是空的") : config.LastError());
    return std::nullopt;
  }
  return DatabaseVersion{static_cast<int>(rows->IntegerAt(0)), static_cast<int>(rows->IntegerAt(1))};
}

std::string VersionMismatchText(const DatabaseVersion& version, const std::filesystem::path& file) {
  return "数据库版本 " + version.Text() + " 和程序版本 2.0 不一致（" + file.string() + "）";
}

bool OpenConfigForWriting(const DataPaths& paths, TAdoChannel& config, std::string& error) {
  // The version is read before the file is opened for writing, so a foreign file stays untouched.
  std::string warning;
  if (!OpenConfigForReading(paths, config, error, warning)) return false;
  if (!warning.empty()) {
    error = warning + "，不能写入";
    // On refusal the read-only connection is closed, so the caller's channel is not left open.
    config.Close();
    return false;
  }
  if (!config.OpenConnection(paths.ConfigDatabase().string())) {
    error = config.LastError();
    return false;
  }
  return true;
}

bool OpenConfigForReading(const DataPaths& paths, TAdoChannel& config, std::string& error, std::string& warning) {
  warning.clear();
  if (!config.OpenReadOnly(paths.ConfigDatabase().string())) {
    error = config.LastError();
    return false;
  }
  const auto version = ReadDatabaseVersion(config, error);
  if (!version) {
    config.Close();
    return false;
  }
  // A version other than 2.0 still returns true, with the connection open; only the warning text
  // tells the caller.
  if (!version->Matches()) warning = VersionMismatchText(*version, paths.ConfigDatabase());
  return true;
}

bool OpenExampleDatabase(const DataPaths& paths, TAdoChannel& examples, std::string& error) {
  if (!examples.OpenConnection(paths.ExampleDatabase().string()) ||
      !examples.Query("select count(*) from Example where WORD_ID = -1")) {
    error = "例句库不能用：" + examples.LastError();
    examples.Close();
    return false;
  }
  return true;
}

// Each catalogue database gets one summary line in lines and any number of detail entries in
// problems. A failure at one stage skips that database's later checks but never the next database.
InstallationReport CheckInstallation(const DataPaths& paths) {
  InstallationReport report;
  std::error_code failure;
  for (const DatabaseDefinition& database : Catalogue()) {
    const auto file = DatabaseFile(paths, database);
    const std::string name = file.filename().string();
    // The error_code overloads keep a missing or unreadable path from throwing, so the check
    // reports instead of stopping.
    if (!fs::is_regular_file(file, failure)) {
      report.lines.push_back(name + "：缺少");
      report.problems.push_back(name + "：" + DescribeNotAFile(file));
      continue;
    }
    if (fs::file_size(file, failure) == 0) {
      report.lines.push_back(name + "：文件为空");
      report.problems.push_back(name + "：文件为空（0 字节），数据已丢失（" + file.string() + "）");
      continue;
    }
    TAdoChannel channel;
    if (!channel.OpenReadOnly(file.string())) {
      report.lines.push_back(name + "：无法打开");
      report.problems.push_back(name + "：" + channel.LastError());
      continue;
    }
    std::vector<std::string> problems;
    // A sound file yields a single "ok" row; every other row the engine returns becomes a separate
    // problem.
    auto integrity = channel.Query("PRAGMA integrity_check");
    if (!integrity) {
      problems.push_back(name + "：完整性检查失败：" + channel.LastError());
    } else {
      for (integrity->First(); !integrity->Eof(); integrity->Next()) {
        if (integrity->TextAt(0) != "ok") problems.push_back(name + "：完整性检查：" + integrity->TextAt(0));
      }
    }
    for (const std::string& missing : MissingSchema(channel, database)) problems.push_back(name + "：" + missing);
    // Only Config carries the version row, so only it is checked against 2.0.
    if (database.base_name == "Config") {
      std::string error;
      const auto version = ReadDatabaseVersion(channel, error);
      if (!version) {
        problems.push_back(name + "：" + error);
      } else if (!version->Matches()) {
        // The check is no program run: it reports the version and does not speak of exiting.
        problems.push_back(name + "：" + VersionMismatchText(*version, file));
      }
    }
    // Exercise and Grammar banks are told apart only by the mark in their first Feature row,
    // compared trimmed and without regard to case.
    if (database.base_name == "Exercise" || database.base_name == "Grammar") {
      const bool grammar = database.base_name == "Grammar";
      const auto mark = channel.QueryText("select Content from Feature order by rowid limit 1");
      if (!mark || !EqualsNoCase(Trim(*mark), grammar ? kGrammarBankMark : kExerciseBankMark)) {
        problems.push_back(name + (grammar ? "：不是语法库（表 Feature 没有语法库的标记）" : "：不是习题库（表 Feature 没有习题库的标记）"));
      }
    }
    report.lines.push_back(name + (problems.empty() ? "：正常" : "：有问题"));
    report.problems.insert(report.problems.end(), problems.begin(), problems.end());
  }
  return report;
}

std::vector<std::string> OptionalDatabaseProblems(const DataPaths& paths) {
  std::vector<std::string> problems;
  for (const auto& file : {paths.ExampleDatabase(), paths.DictionaryDatabase()}) {
    const std::string name = file.filename().string();
    // A database reached through a server gets only an open attempt; the local file checks below
    // do not apply to it.
    if (ServerTargetFor(file)) {
      TAdoChannel channel;
      if (!channel.OpenReadOnly(file.string())) problems.push_back(name + "：无法读取（服务器）：" + channel.LastError());
      continue;
    }
    if (!std::filesystem::is_regular_file(file)) {
      problems.push_back(name + "：文件不存在（" + file.string() + "）");
      continue;
    }
    TAdoChannel channel;
    // Reading sqlite_master proves the file opens as a readable database, not just that it exists.
    if (!channel.OpenReadOnly(file.string()) || !channel.QueryInteger("select count(*) from sqlite_master")) {
      problems.push_back(name + "：无法读取（" + file.string() + "）：" + channel.LastError());
    }
  }
  return problems;
}

}  // namespace zidezo
