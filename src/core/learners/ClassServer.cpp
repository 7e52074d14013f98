/*
 * Moves a class's data between local database files and a PostgreSQL server, through TAdoChannel
 * connections opened as the administrator. InitialiseServer first runs the function and schema
 * scripts. Then, in one transaction on a config connection, it creates each server database's
 * tables, fills an empty server from a freshly built installation in a temporary folder, and
 * applies the access rules. PushInstallation and PullInstallation copy every learner's rows of
 * each table that has a user column; they delete that learner's rows on the destination first, so
 * a rerun replaces rows rather than doubling them. All row copying goes through CopyRows, and
 * AddServerRole and RemoveServerRole keep login roles and zidezo_fn.ServerRoles in step.
 */
#include "learners/ClassServer.h"
#include <unistd.h>


#include "base/Text.h"
#include "data/AdoChannel.h"
#include "data/Catalogue.h"
#include "data/ServerSchema.h"
#include "data/ServerSettings.h"
#include "learners/NewInstallation.h"
#include "learners/User.h"

namespace zidezo {
namespace {

// The order follows Catalogue(), and it fixes the order in which schemas are created, tables
// filled, files copied and progress reported.
std::vector<const DatabaseDefinition*> ServerDatabases() {
  std::vector<const DatabaseDefinition*> databases;
  for (const DatabaseDefinition& database : Catalogue()) {
    if (LivesOnServer(database.base_name)) databases.push_back(&database);
  }
  return databases;
}

// Only server-side names are qualified this way; the local files are always addressed by the bare
// table name.
std::string Qualified(const DatabaseDefinition& database, const TableDefinition& table) {
  return ServerSchemaName(database.base_name) + "." + table.name;
}

// The select and the insert in CopyRows both use this one list, so the values read by position
// line up with the insert's placeholders. A table with no columns gives an empty string.
std::string ColumnList(const TableDefinition& table) {
  std::string columns;
  for (const ColumnDefinition& column : table.columns) columns += (columns.empty() ? "" : ", ") + column.name;
  return columns;
}

// Copies the rows of from's table that match where into to's table (named target there).
bool CopyRows(TAdoChannel& from, const std::string& source, TAdoChannel& to, const std::string& target,
              const TableDefinition& table, const std::string& where, const SqlParams& params, std::string& error) {
  // where is appended straight after the source name, so it must be empty or begin with a space,
  // as in " where User_ID = ?"; params fill its placeholders.
  const std::string columns = ColumnList(table);
  auto rows = from.Query("select " + columns + " from " + source + where, params);
  if (!rows) {
    error = "读不到表 " + table.name + "：" + from.LastError();
    return false;
  }
  const std::string insert =
      "insert into " + target + " (" + columns + ") values (" + Placeholders(table.columns.size()) + ")";
  // Rows are inserted one at a time, so a failure part way leaves earlier rows written. Every
  // caller runs this inside InTransaction, so the transaction's rollback undoes them.
  for (rows->First(); !rows->Eof(); rows->Next()) {
    SqlParams values;
    for (int i = 0; i < rows->FieldCount(); ++i) values.push_back(rows->ValueAt(i));
    if (!to.RunSql(insert, values)) {
      error = "无法写入表 " + table.name + "（第 " + std::to_string(rows->RecNo() + 1) + " 行）：" + to.LastError();
      return false;
    }
  }
  return true;
}

bool OpenAdmin(TAdoChannel& channel, const std::string& url, const std::string& password, const std::string& schema,
               std::string& error) {
  // The schema argument selects the connection's working schema: "public" for functions, schemas
  // and roles, and "config" for the tables.
  if (channel.OpenServer({url, password, schema})) return true;
  error = channel.LastError();
  return false;
}

// Returns learner numbers in ascending order, without the template and counter users. When names
// is given, it gets each name at the same index. On a failed query the list is empty and error is
// set. Callers must therefore test error rather than emptiness, because an installation without
// learners also gives an empty list.
std::vector<int> Learners(TAdoChannel& config, const std::string& users_table, std::string& error,
                          std::vector<std::string>* names = nullptr) {
  std::vector<int> learners;
  auto rows = config.Query("select User_ID, USER_NAME from " + users_table + " where User_ID not in (?, ?) order by User_ID",
                           {Int(kTemplateUser), Int(kCounterUser)});
  if (!rows) {
    error = "读不到用户表：" + config.LastError();
    return learners;
  }
  for (rows->First(); !rows->Eof(); rows->Next()) {
    learners.push_back(rows->AsInt("User_ID"));
    if (names) names->push_back(rows->AsText("USER_NAME"));
  }
  return learners;
}

// The callback is optional; an empty one is skipped.
void Report(const ProgressCallback& progress, const std::string& caption, double fraction) {
  if (progress) progress(caption, fraction);
}

}  // namespace

bool InitialiseServer(const std::string& url, const std::string& password, std::string& error,
                      const ProgressCallback& progress) {
  TAdoChannel admin;
  // These two scripts run on their own connection before the transaction below begins, so they are
  // not part of its rollback.
  if (!OpenAdmin(admin, url, password, "public", error)) return false;
  Report(progress, "正在建立函数和角色", 0.05);
  if (!admin.ExecScript(ServerFunctionsScript())) {
    error = "无法建立函数：" + admin.LastError();
    return false;
  }
  std::string schemas;
  for (const DatabaseDefinition* database : ServerDatabases()) {
    // IF NOT EXISTS lets the function run again on a server that already has its schemas.
    schemas += "CREATE SCHEMA IF NOT EXISTS " + ServerSchemaName(database->base_name) + ";\n";
  }
  if (!admin.ExecScript(schemas)) {
    error = "无法建立数据库结构：" + admin.LastError();
    return false;
  }
  TAdoChannel config;
  if (!OpenAdmin(config, url, password, "config", error)) return false;
  // One transaction for tables, rows and rules: a failure leaves the server as it was.
  bool filled = false;
  // Returning false from the lambda rolls back every table, row and rule written inside it; each
  // failing step sets error itself first.
  const bool ok = config.InTransaction([&] {
    for (const DatabaseDefinition* database : ServerDatabases()) {
      const std::string schema = ServerSchemaName(database->base_name);
      // SET LOCAL lasts only for this transaction. It points unqualified table names at this
      // database's schema while its tables are created, then points them back at config for the
      // statements that follow; zidezo_fn stays on the path for the program's functions.
      std::string script = "SET LOCAL search_path TO " + schema + ", zidezo_fn, pg_catalog;\n" +
                           SchemaScript(*database, true) + "SET LOCAL search_path TO config, zidezo_fn, pg_catalog;\n";
      if (!config.ExecScript(script)) {
        error = "无法建立 " + schema + " 的数据表：" + config.LastError();
        return false;
      }
    }
    // A server whose USERS table has rows counts as filled and keeps its content; only the rules
    // below are applied again. A failed count reads as 0 and so as empty.
    filled = config.QueryInteger("select count(*) from USERS").value_or(0) > 0;
    if (!filled) {
      // The content of a new installation, built as for a home user and copied over.
      const DataPaths staged{std::filesystem::temp_directory_path() / ("zidezo-server-" + std::to_string(::getpid()))};
      std::error_code ignored;
      std::filesystem::remove_all(staged.root, ignored);
      // Maps the build's 0 .. 1 onto 0.1 .. 0.6 of the whole; for example, 0.5 reports 0.35.
      auto staged_progress = [&](const std::string& caption, double fraction) {
        Report(progress, caption, 0.1 + 0.5 * fraction);
      };
      const bool built = EnsureInstallation(staged, error, staged_progress);
      bool copied = built;
      const auto databases = ServerDatabases();
      // copied starts false when the build failed, so no copy is tried then; it also stops the
      // loop at the first failure.
      for (std::size_t d = 0; copied && d < databases.size(); ++d) {
        const DatabaseDefinition& database = *databases[d];
        const auto file = staged.Database() / (database.base_name + ".db");
        // A database the staged installation did not create is skipped, so its server tables stay
        // empty.
        if (!std::filesystem::exists(file)) continue;
        // The copy phase spans 0.6 .. 0.9; for example, the third of four databases (d = 2)
        // reports 0.75.
        Report(progress, "正在复制 " + database.base_name, 0.6 + 0.3 * static_cast<double>(d) / databases.size());
        TAdoChannel source;
        if (!source.OpenLocalFile(file.string())) {
          error = source.LastError();
          copied = false;
          break;
        }
        for (const TableDefinition& table : database.tables) {
          // The empty where copies every row of the local table into the qualified server table.
          if (!CopyRows(source, table.name, config, Qualified(database, table), table, "", {}, error)) {
            copied = false;
            break;
          }
        }
      }
      // The staging folder is removed whether or not the copy succeeded, and before the
      // transaction is rolled back.
      std::filesystem::remove_all(staged.root, ignored);
      if (!copied) return false;
    }
    // The rules are applied on every run, filled or not, so an older server takes the current
    // rules.
    for (const DatabaseDefinition* database : ServerDatabases()) {
      if (!config.ExecScript(ServerSecurityScript(*database, ServerSchemaName(database->base_name)))) {
        error = "无法设置访问规则：" + config.LastError();
        return false;
      }
    }
    return true;
  });
  // A step that failed without a message of its own reports the channel's last error.
  if (!ok && error.empty()) error = config.LastError();
  Report(progress, ok ? (filled ? "服务器已有数据，已更新函数和访问规则" : "服务器已建立") : "服务器没有改动", 1.0);
  return ok;
}

bool PushInstallation(const DataPaths& paths, const std::string& url, const std::string& password, std::string& error,
                      int& learners, const ProgressCallback& progress) {
  // Reset first, so that any failure reports zero learners.
  learners = 0;
  TAdoChannel local_config;
  if (!local_config.OpenLocalFile(paths.ConfigDatabase().string())) {
    error = local_config.LastError();
    return false;
  }
  std::vector<std::string> names;
  const std::vector<int> users = Learners(local_config, "USERS", error, &names);
  if (!error.empty()) return false;
  TAdoChannel server;
  if (!OpenAdmin(server, url, password, "config", error)) return false;
  const bool ok = server.InTransaction([&] {
    for (std::size_t i = 0; i < users.size(); ++i) {
      // A learner number whose server row holds another name aborts the whole transaction before
      // anything is deleted or written. The name comparison ignores case, so "Tom" matches "tom".
      // A number the server does not have passes the check.
      const auto taken = server.QueryText("select USER_NAME from USERS where User_ID = ?", {Int(users[i])});
      if (taken && !EqualsNoCase(*taken, names[i])) {
        error = "服务器上的用户 " + std::to_string(users[i]) + " 是“" + *taken + "”，不是“" + names[i] + "”：没有上传";
        return false;
      }
    }
    const auto databases = ServerDatabases();
    for (std::size_t d = 0; d < databases.size(); ++d) {
      const DatabaseDefinition& database = *databases[d];
      Report(progress, "正在上传 " + database.base_name, static_cast<double>(d) / databases.size());
      TAdoChannel local;
      const auto file = paths.Database() / (database.base_name + ".db");
      // A database the installation has no file for is skipped; its server rows are left as they
      // are.
      if (!std::filesystem::exists(file)) continue;
      if (!local.OpenLocalFile(file.string())) {
        error = local.LastError();
        return false;
      }
      for (const TableDefinition& table : database.tables) {
        const std::string user = UserColumnOf(table);
        // Tables without a user column hold shared content and are never pushed. Tables an older
        // local file lacks are skipped as well.
        if (user.empty() || !local.HasTable(table.name)) continue;
        // Deleting a learner's server rows before copying them is what makes a second push replace
        // rows rather than add them.
        for (int number : users) {
          const std::string where = " where " + user + " = ?";
          if (!server.RunSql("delete from " + Qualified(database, table) + where, {Int(number)}) ||
              !CopyRows(local, table.name, server, Qualified(database, table), table, where, {Int(number)}, error)) {
            if (error.empty()) error = server.LastError();
            return false;
          }
        }
      }
    }
    return true;
  });
  if (!ok && error.empty()) error = server.LastError();
  // The count is set only after the transaction has committed.
  if (ok) learners = static_cast<int>(users.size());
  Report(progress, ok ? "上传完成" : "没有上传", 1.0);
  return ok;
}

bool PullInstallation(const DataPaths& paths, const std::string& url, const std::string& password, std::string& error,
                      int& learners, const ProgressCallback& progress) {
  learners = 0;
  TAdoChannel server;
  if (!OpenAdmin(server, url, password, "config", error)) return false;
  // The learners come from the server. Local learners the server does not know keep their local
  // rows, because deletes touch only the server's numbers.
  const std::vector<int> users = Learners(server, "USERS", error);
  if (!error.empty()) return false;
  const auto databases = ServerDatabases();
  for (std::size_t d = 0; d < databases.size(); ++d) {
    const DatabaseDefinition& database = *databases[d];
    const auto file = paths.Database() / (database.base_name + ".db");
    // A local file that does not exist is skipped, not created.
    if (!std::filesystem::exists(file)) continue;
    Report(progress, "正在下载 " + database.base_name, static_cast<double>(d) / databases.size());
    TAdoChannel local;
    if (!local.OpenLocalFile(file.string())) {
      error = local.LastError();
      return false;
    }
    // Each file has its own transaction, so a failure leaves the files already handled changed and
    // only the failing file untouched, which the message names.
    const bool ok = local.InTransaction([&] {
      for (const TableDefinition& table : database.tables) {
        const std::string user = UserColumnOf(table);
        if (user.empty()) continue;
        for (int number : users) {
          const std::string where = " where " + user + " = ?";
          if (!local.RunSql("delete from " + table.name + where, {Int(number)}) ||
              !CopyRows(server, Qualified(database, table), local, table.name, table, where, {Int(number)}, error)) {
            if (error.empty()) error = local.LastError();
            return false;
          }
        }
      }
      return true;
    });
    if (!ok) {
      if (error.empty()) error = local.LastError();
      error += "（" + file.string() + " 没有改动）";
      return false;
    }
  }
  learners = static_cast<int>(users.size());
  Report(progress, "下载完成", 1.0);
  return true;
}

bool AddServerRole(const std::string& url, const std::string& password, const std::string& role,
                   const std::string& role_password, int user, TServerRoleKind kind, std::string& error) {
  // Both values are checked before any connection is made.
  if (role.empty() || role_password.empty()) {
    error = "角色名和密码都不能为空";
    return false;
  }
  TAdoChannel admin;
  if (!OpenAdmin(admin, url, password, "public", error)) return false;
  // The server quotes the name and the password itself: utility statements take no parameters.
  const auto create = admin.QueryText(
      "select format('CREATE ROLE %I LOGIN PASSWORD %L IN ROLE %I', ?::text, ?::text, ?::text)",
      {Text(role), Text(role_password), Text(kind == TServerRoleKind::Teacher ? kTeacherGroup : kLearnerGroup)});
  // A failed format query leaves create empty and skips the transaction. Inside it, SET LOCAL
  // makes the server store this password as a SCRAM hash for this transaction only. The role and
  // its ServerRoles row are created together or not at all.
  const bool ok = create && admin.InTransaction([&] {
    return admin.RunSql("SET LOCAL password_encryption TO 'scram-sha-256'") && admin.RunSql(*create) &&
           admin.RunSql("insert into zidezo_fn.ServerRoles (RoleName, User_ID, Kind) values (?, ?, ?)",
                        {Text(role), Int(user), Text(kind == TServerRoleKind::Teacher ? "teacher" : "learner")});
  });
  // Any failure, including the format query, is reported with the role name.
  if (!ok) error = "无法建立角色 " + role + "：" + admin.LastError();
  return ok;
}

bool RemoveServerRole(const std::string& url, const std::string& password, const std::string& role, std::string& error) {
  TAdoChannel admin;
  if (!OpenAdmin(admin, url, password, "public", error)) return false;
  // The role name is quoted by the server, as in AddServerRole.
  const auto drop = admin.QueryText("select format('DROP ROLE %I', ?::text)", {Text(role)});
  const bool ok = drop && admin.InTransaction([&] {
    // The ServerRoles row is removed first; if DROP ROLE then fails, the rollback restores the
    // row.
    return admin.RunSql("delete from zidezo_fn.ServerRoles where RoleName = ?", {Text(role)}) && admin.RunSql(*drop);
  });
  if (!ok) error = "无法删除角色 " + role + "：" + admin.LastError();
  return ok;
}

}  // namespace zidezo
