#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "data/DataRoot.h"

namespace zidezo {

// An installation may keep its databases on a PostgreSQL server shared by a class instead of in
// its own SQLite files: its settings file then names the server in section [Server], key Url
// (a postgresql:// address). The password is never in that file; it is kept as the mail
// password is (the keyring, else a file only the user may read).
inline constexpr const char* kServerSection = "Server";
inline constexpr const char* kServerUrlKey = "Url";

// The server named by the installation's settings file; "" when it keeps its own files.
std::string ServerUrlOf(const DataPaths& paths);

// Where on the server a database of the installation lives.
struct TServerTarget {
  std::string url;
  std::string password;
  std::string schema;
};

// The databases that move to the server, by base name: Config, Example, REVeru and Exercise.
bool LivesOnServer(const std::string& base_name);
// The schema that holds a database's tables on the server ("Config" -> "config").
std::string ServerSchemaName(const std::string& base_name);

// The server that stands for Database/<Name>.db of a data root whose settings file names one;
// nullopt for every other file. The channel opens this instead of the file.
std::optional<TServerTarget> ServerTargetFor(const std::filesystem::path& database_file);

// Whether a database of the installation can be opened: its file exists or the server holds it.
bool DatabaseAvailable(const std::filesystem::path& database_file);

// Where the password of an installation's server comes from (set by the layer that keeps the
// learners' secrets; without it the address or libpq's own password file must carry it).
using ServerPasswordSource = std::function<std::string(const DataPaths&)>;
void SetServerPasswordSource(ServerPasswordSource source);

}  // namespace zidezo
