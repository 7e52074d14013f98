#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/DataRoot.h"

namespace zidezo {

// Progress of long work: a Chinese caption and a fraction done (0 to 1).
using ProgressCallback = std::function<void(const std::string& caption, double fraction)>;

bool IsInstalled(const DataPaths& paths);

// Adds content to a staged installation before it is put in place (library books, learners).
using PopulateCallback = std::function<bool(const DataPaths& staged, std::string& error)>;

// Creates a new installation (folders, databases, reference tables) under the data root.
// Everything is built in a staging folder and moved into place at the end, so a failure or a
// crash never leaves half an installation. An existing installation is left as it is
// (already_installed is set).
bool CreateInstallation(const DataPaths& paths, std::string& error, bool& already_installed,
                        const ProgressCallback& progress = {}, const PopulateCallback& populate = {});

// The report of a health check: one line per database, then the problems found.
struct InstallationReport {
  std::vector<std::string> lines;
  std::vector<std::string> problems;
  bool Healthy() const { return problems.empty(); }
};

// Opens every database, runs the engine's integrity check, checks the version and the catalogue.
// Never repairs anything.
InstallationReport CheckInstallation(const DataPaths& paths);

class TAdoChannel;

// The version row of Config.db.
struct DatabaseVersion {
  int major = 0;
  int minor = 0;
  bool Matches() const { return major == 2 && minor == 0; }
  std::string Text() const { return std::to_string(major) + "." + std::to_string(minor); }
};
// Reads the version of an open Config.db; nullopt with error naming the file when it cannot.
std::optional<DatabaseVersion> ReadDatabaseVersion(TAdoChannel& config, std::string& error);
// What a command says of a database of another version.
std::string VersionMismatchText(const DatabaseVersion& version, const std::filesystem::path& file);

// Opens Config.db to write to it; refuses a file of another version. False with error saying
// what and where.
bool OpenConfigForWriting(const DataPaths& paths, TAdoChannel& config, std::string& error);
// Opens Config.db only to read (nothing in the file changes); a version other than 2.0 is a
// warning written to warning, not a refusal.
bool OpenConfigForReading(const DataPaths& paths, TAdoChannel& config, std::string& error, std::string& warning);
// What is wrong with the optional databases (Example.db and REVeru.db), one line each naming the
// file; empty when both open. The program starts without them, with this as a warning.
std::vector<std::string> OptionalDatabaseProblems(const DataPaths& paths);
// Opens Example.db to write; false with error naming the file when it is missing or damaged.
bool OpenExampleDatabase(const DataPaths& paths, TAdoChannel& examples, std::string& error);

inline constexpr const char* kVersionMismatchMessage = "数据库版本和程序版本不一致。程序即将退出。";

}  // namespace zidezo
