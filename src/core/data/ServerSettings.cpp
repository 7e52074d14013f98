/*
 * Decides whether a database file is served by a PostgreSQL server instead of SQLite. The file
 * must be <root>/Database/<Name>.db, its base name must be one of the four server databases, and
 * the root's settings file must name a server. The password comes from a process-wide source set
 * through SetServerPasswordSource.
 */
#include "data/ServerSettings.h"

#include "base/Text.h"
#include "data/Ini.h"

namespace zidezo {
namespace {

// A function-local static exists before any caller sets it; while it is empty, targets carry no
// password.
ServerPasswordSource& PasswordSource() {
  static ServerPasswordSource source;
  return source;
}

}  // namespace

std::string ServerUrlOf(const DataPaths& paths) {
  std::error_code failure;
  if (!std::filesystem::is_regular_file(paths.SettingsFile(), failure)) return {};
  TIni settings(paths.SettingsFile().string());
  settings.Section = kServerSection;
  return Trim(settings.ReadString(kServerUrlKey));
}

bool LivesOnServer(const std::string& base_name) {
  for (const char* name : {"Config", "Example", "REVeru", "Exercise"}) {
    if (EqualsNoCase(base_name, name)) return true;
  }
  return false;
}

std::string ServerSchemaName(const std::string& base_name) { return ToLowerAscii(base_name); }

std::optional<TServerTarget> ServerTargetFor(const std::filesystem::path& database_file) {
  const std::filesystem::path folder = database_file.parent_path();
  // Example: data/Database/Config.db gives root data and schema config; Database/Config.db has an
  // empty root, which is read as the current folder.
  if (folder.filename() != "Database" || database_file.extension() != ".db") return std::nullopt;
  const std::string base_name = database_file.stem().string();
  if (!LivesOnServer(base_name)) return std::nullopt;
  DataPaths paths{folder.parent_path()};
  if (paths.root.empty()) paths.root = ".";
  const std::string url = ServerUrlOf(paths);
  if (url.empty()) return std::nullopt;
  TServerTarget target{url, "", ServerSchemaName(base_name)};
  if (PasswordSource()) target.password = PasswordSource()(paths);
  return target;
}

bool DatabaseAvailable(const std::filesystem::path& database_file) {
  std::error_code failure;
  return std::filesystem::exists(database_file, failure) || ServerTargetFor(database_file).has_value();
}

void SetServerPasswordSource(ServerPasswordSource source) { PasswordSource() = std::move(source); }

}  // namespace zidezo
