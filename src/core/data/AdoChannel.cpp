/*
 * Carries every statement to one database, either a SQLite file through its own handle or a server
 * schema through a TPgConnection; Open picks the server whenever the settings map the path to one.
 * SQLite statements are prepared once per distinct SQL text and reused; Fill copies their rows
 * into TResultSet snapshots held in slots, named entries or private results. Transactions nest
 * through a depth counter: the outermost Begin opens a real transaction and each deeper one a
 * savepoint named after the depth, so every Begin must be matched by exactly one Finish before
 * Close.
 */
#include "data/AdoChannel.h"

#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>

#include "base/SoftAssert.h"
#include "data/ServerSettings.h"
#include "data/SqlFunctions.h"
#include "data/internal/PgConnection.h"

namespace zidezo {

TAdoChannel::TAdoChannel() = default;

TAdoChannel::~TAdoChannel() { Close(); }

bool TAdoChannel::OpenDatabase(const std::string& path, const std::string& /*password*/) {
  return OpenConnection(path);
}

bool TAdoChannel::OpenConnection(const std::string& path) { return Open(path, OpenMode::Existing); }

bool TAdoChannel::OpenLocalFile(const std::string& path) { return Open(path, OpenMode::LocalFile); }

bool TAdoChannel::CreateDatabase(const std::string& path) { return Open(path, OpenMode::Create); }

bool TAdoChannel::OpenReadOnly(const std::string& path) { return Open(path, OpenMode::ReadOnly); }

// Any earlier connection is closed first, so a channel never holds a file and a server together.
bool TAdoChannel::OpenServer(const TServerTarget& target, bool read_only) {
  Close();
  file_name_ = target.url + "#" + target.schema;
  server_ = std::make_unique<internal::TPgConnection>();
  if (!server_->Open(target.url, target.password, target.schema, read_only)) {
    last_error_ = server_->LastError();
    server_.reset();
    return false;
  }
  return true;
}

bool TAdoChannel::Open(const std::string& path, OpenMode mode) {
  // LocalFile skips the settings lookup, so a copy between the two engines can reach the file even
  // where a server is named.
  if (const auto target = mode == OpenMode::LocalFile ? std::nullopt : ServerTargetFor(path)) {
    if (!OpenServer(*target, mode == OpenMode::ReadOnly)) return false;
    // The path the caller gave replaces the url#schema name that OpenServer stored.
    file_name_ = path;
    return true;
  }
  Close();
  file_name_ = path;
  std::error_code failure;
  // An error while checking counts as not a regular file and ends the open.
  if (mode != OpenMode::Create && !std::filesystem::is_regular_file(path, failure)) {
    last_error_ = "无法打开数据库文件：" + DescribeNotAFile(path);
    return false;
  }
  if (mode != OpenMode::Create && std::filesystem::file_size(path, failure) == 0) {
    last_error_ = "无法打开数据库文件：文件为空（0 字节）：" + path;
    return false;
  }
  // Existing files are opened read-write without CREATE, so a path that vanished since the checks
  // fails instead of being created empty.
  int flags = mode == OpenMode::ReadOnly ? SQLITE_OPEN_READONLY
              : mode == OpenMode::Create ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                                         : SQLITE_OPEN_READWRITE;
  std::string name = path;
  const auto folder = std::filesystem::path(path).parent_path();
  if (mode == OpenMode::ReadOnly && access(folder.empty() ? "." : folder.c_str(), W_OK) != 0 &&
      !std::filesystem::exists(path + "-wal", failure)) {
    // A reader of a WAL database needs to create its shared-memory file; in a folder it cannot
    // write, and with no log waiting to be merged, the file alone is the whole database.
    name = "file:" + std::filesystem::absolute(path).string() + "?immutable=1";
    flags |= SQLITE_OPEN_URI;
  }
  if (sqlite3_open_v2(name.c_str(), &database_, flags, nullptr) != SQLITE_OK) {
    // The error is read before Close, while the handle that sqlite3_open_v2 returns even on
    // failure still holds the message.
    RememberError("无法打开数据库文件：" + path);
    Close();
    return false;
  }
  // Waits up to 5000 ms for another connection's lock before a statement fails as busy.
  sqlite3_busy_timeout(database_, 5000);
  // Reading the schema fails at once on a file that is not a database.
  const char* first_statements = mode != OpenMode::Create ? "SELECT count(*) FROM sqlite_master;"
                                                          : "PRAGMA journal_mode=WAL; SELECT count(*) FROM sqlite_master;";
  // RegisterSqlFunctions runs only after the schema read succeeded, so no functions are added to a
  // file that is not a database.
  if (sqlite3_exec(database_, first_statements, nullptr, nullptr, nullptr) != SQLITE_OK ||
      !RegisterSqlFunctions(database_)) {
    RememberError("无法打开数据库文件：" + path);
    Close();
    return false;
  }
  return true;
}

// Walks up from the parent towards the root and reports the first ancestor that exists but is no
// folder; for /a/b.db/x where b.db is a file, the answer names /a/b.db. A folder, an odd file type
// and a missing file each get their own wording.
std::string DescribeNotAFile(const std::filesystem::path& path) {
  std::error_code failure;
  if (std::filesystem::is_directory(path, failure)) return path.string() + " 是文件夹，不是文件";
  for (auto above = path.parent_path(); !above.empty() && above != above.root_path(); above = above.parent_path()) {
    if (std::filesystem::exists(above, failure) && !std::filesystem::is_directory(above, failure)) {
      return above.string() + " 是文件，不是文件夹（" + path.string() + "）";
    }
  }
  if (std::filesystem::exists(path, failure)) return path.string() + " 不是普通文件";
  return path.string() + "（文件不存在）";
}

void TAdoChannel::Close() {
  // Closing inside a transaction body leaves the caller's Begin without its Finish.
  ZIDEZO_ASSERT(transaction_depth_ == 0, (void)0);
  // Snapshots go first, then cached statements are finalized before the handle is closed, so
  // sqlite3_close_v2 finds nothing outstanding and closes at once.
  slots_.clear();
  named_.clear();
  FinalizeStatements();
  server_.reset();
  if (database_ != nullptr) {
    sqlite3_close_v2(database_);
    database_ = nullptr;
  }
  // Resets the depth even when the assertion above fails, so the next open starts outside any
  // transaction.
  transaction_depth_ = 0;
}

void TAdoChannel::FinalizeStatements() {
  for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
  statements_.clear();
}

void TAdoChannel::RememberError(const std::string& context) {
  // RememberError gives the engine's message, prefixed by the context when one is given; a channel
  // without a handle reports that it is not open.
  const char* message = database_ ? sqlite3_errmsg(database_) : "数据库没有打开";
  last_error_ = context.empty() ? std::string(message) : context + ": " + message;
}

sqlite3_stmt* TAdoChannel::Prepare(const std::string& sql) {
  if (database_ == nullptr) {
    last_error_ = "数据库没有打开";
    return nullptr;
  }
  // The key is the exact SQL text; a cached statement is reset and its old bindings cleared before
  // reuse.
  auto found = statements_.find(sql);
  if (found != statements_.end()) {
    sqlite3_reset(found->second);
    sqlite3_clear_bindings(found->second);
    return found->second;
  }
  sqlite3_stmt* statement = nullptr;
  const char* tail = nullptr;
  // Only the first statement of sql is prepared; the tail is ignored, so multi-statement text
  // belongs in ExecScript.
  if (sqlite3_prepare_v2(database_, sql.c_str(), static_cast<int>(sql.size()), &statement, &tail) != SQLITE_OK) {
    RememberError(sql);
    return nullptr;
  }
  // SQL made only of blanks or comments prepares to a null statement without an error.
  if (statement == nullptr) {
    last_error_ = "空语句";
    return nullptr;
  }
  statements_.emplace(sql, statement);
  return statement;
}

bool TAdoChannel::Bind(sqlite3_stmt* statement, const SqlParams& params) {
  // The count must match exactly; one value too many or too few fails before anything is bound.
  if (static_cast<int>(params.size()) != sqlite3_bind_parameter_count(statement)) {
    last_error_ = "参数个数不符：语句要 " + std::to_string(sqlite3_bind_parameter_count(statement)) + " 个，给了 " +
                  std::to_string(params.size()) + " 个: " + sqlite3_sql(statement);
    return false;
  }
  for (std::size_t i = 0; i < params.size(); ++i) {
    const int index = static_cast<int>(i) + 1;
    int result = SQLITE_OK;
    const SqlValue& value = params[i];
    if (std::holds_alternative<std::monostate>(value)) {
      result = sqlite3_bind_null(statement, index);
    } else if (const auto* integer = std::get_if<std::int64_t>(&value)) {
      result = sqlite3_bind_int64(statement, index, *integer);
    } else if (const auto* real = std::get_if<double>(&value)) {
      result = sqlite3_bind_double(statement, index, *real);
    } else if (const auto* text = std::get_if<std::string>(&value)) {
      // SQLITE_STATIC binds without copying, so params must outlive the stepping; Fill and Execute
      // clear the bindings before they return.
      result = sqlite3_bind_text(statement, index, text->data(), static_cast<int>(text->size()), SQLITE_STATIC);
    } else if (const auto* blob = std::get_if<Bytes>(&value)) {
      result = sqlite3_bind_blob(statement, index, blob->data(), static_cast<int>(blob->size()), SQLITE_STATIC);
    }
    if (result != SQLITE_OK) {
      RememberError(sqlite3_sql(statement));
      return false;
    }
  }
  return true;
}

bool TAdoChannel::Fill(TResultSet& result, const std::string& sql, const SqlParams& params) {
  if (server_) {
    const bool ok = server_->Fill(result, sql, params);
    if (!ok) last_error_ = server_->LastError();
    return ok;
  }
  sqlite3_stmt* statement = Prepare(sql);
  if (statement == nullptr || !Bind(statement, params)) return false;
  // Names are taken before stepping, so a query with no rows still gives its columns.
  const int columns = sqlite3_column_count(statement);
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(columns));
  for (int i = 0; i < columns; ++i) names.emplace_back(sqlite3_column_name(statement, i));
  result.Reset(std::move(names));
  int step = SQLITE_ROW;
  while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
    for (int i = 0; i < columns; ++i) {
      // Each cell is stored by the type its value actually has, not by the column's declared type.
      switch (sqlite3_column_type(statement, i)) {
        case SQLITE_INTEGER: result.AppendInteger(sqlite3_column_int64(statement, i)); break;
        case SQLITE_FLOAT: result.AppendFloat(sqlite3_column_double(statement, i)); break;
        case SQLITE_TEXT:
          result.AppendText(std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(statement, i)),
                                             static_cast<std::size_t>(sqlite3_column_bytes(statement, i))));
          break;
        case SQLITE_BLOB:
          result.AppendBlob(sqlite3_column_blob(statement, i), static_cast<std::size_t>(sqlite3_column_bytes(statement, i)));
          break;
        default: result.AppendNull(); break;
      }
    }
    result.FinishRow();
  }
  const bool ok = step == SQLITE_DONE;
  if (!ok) {
    RememberError(sql);
    // On failure the rows read so far are dropped, leaving an empty result with no columns.
    result.Reset({});
  }
  // Resetting ends the statement's read at once instead of at its next reuse, and clearing drops
  // the pointers into params.
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  result.Compact();
  result.First();
  return ok;
}

TResultSet* TAdoChannel::OpenQuery(const std::string& sql, int slot, const SqlParams& params) {
  // With 2 slots, slot 3 appends a new one and slot 4 or 0 is refused; TResultSet is held by
  // pointer, so earlier returned pointers stay valid when the vector grows.
  if (slot < 1 || slot > SlotCount() + 1) {
    last_error_ = "查询槽号无效：" + std::to_string(slot);
    return nullptr;
  }
  if (slot == SlotCount() + 1) slots_.push_back(std::make_unique<TResultSet>());
  TResultSet& result = *slots_[static_cast<std::size_t>(slot - 1)];
  return Fill(result, sql, params) ? &result : nullptr;
}

TResultSet* TAdoChannel::OpenNamedQuery(const std::string& name, const std::string& sql, const SqlParams& params) {
  auto found = named_.find(name);
  // The entry is created before Fill, so the name is kept even when this first query fails.
  if (found == named_.end()) found = named_.emplace(name, std::make_unique<TResultSet>()).first;
  return Fill(*found->second, sql, params) ? found->second.get() : nullptr;
}

TResultSet* TAdoChannel::FindNamedQuery(const std::string& name) const {
  auto found = named_.find(name);
  return found == named_.end() ? nullptr : found->second.get();
}

void TAdoChannel::CloseNamedQuery(const std::string& name) {
  auto found = named_.find(name);
  if (found != named_.end()) named_.erase(found);
}

std::unique_ptr<TResultSet> TAdoChannel::Query(const std::string& sql, const SqlParams& params) {
  auto result = std::make_unique<TResultSet>();
  if (!Fill(*result, sql, params)) return nullptr;
  return result;
}

std::optional<std::int64_t> TAdoChannel::QueryInteger(const std::string& sql, const SqlParams& params) {
  auto result = Query(sql, params);
  // Query leaves the result on its first row; Eof there means the query returned no row.
  if (!result || result->Eof() || result->FieldCount() == 0 || result->IsNullAt(0)) return std::nullopt;
  return result->IntegerAt(0);
}

std::optional<double> TAdoChannel::QueryFloat(const std::string& sql, const SqlParams& params) {
  auto result = Query(sql, params);
  if (!result || result->Eof() || result->FieldCount() == 0 || result->IsNullAt(0)) return std::nullopt;
  return result->FloatAt(0);
}

std::optional<std::string> TAdoChannel::QueryText(const std::string& sql, const SqlParams& params) {
  auto result = Query(sql, params);
  if (!result || result->Eof() || result->FieldCount() == 0 || result->IsNullAt(0)) return std::nullopt;
  return result->TextAt(0);
}

std::optional<SqlParams> TAdoChannel::QueryRow(const std::string& sql, const SqlParams& params) {
  auto result = Query(sql, params);
  if (!result) return std::nullopt;
  SqlParams row;
  // No row gives an empty list, so callers can tell no row from a failed query.
  if (result->Eof()) return row;
  for (int field = 0; field < result->FieldCount(); ++field) row.push_back(result->ValueAt(field));
  return row;
}

bool TAdoChannel::Execute(const std::string& sql, const SqlParams& params) {
  if (server_) {
    const bool ok = server_->Execute(sql, params);
    if (!ok) last_error_ = server_->LastError();
    return ok;
  }
  sqlite3_stmt* statement = Prepare(sql);
  if (statement == nullptr || !Bind(statement, params)) return false;
  int step = SQLITE_ROW;
  // Rows a statement returns are stepped past and discarded.
  while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
  }
  const bool ok = step == SQLITE_DONE;
  if (!ok) RememberError(sql);
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  return ok;
}

// Unlike ExecSql, no Begin or Finish surrounds the statement.
bool TAdoChannel::RunSql(const std::string& sql, const SqlParams& params) { return Execute(sql, params); }

bool TAdoChannel::Begin() {
  if (!IsOpen()) {
    last_error_ = "数据库没有打开";
    return false;
  }
  if (server_) {
    const bool outermost = transaction_depth_ == 0;
    // On the server, outermost opens with BEGIN and deeper levels with savepoints named like
    // SQLite's.
    if (!server_->Script(outermost ? "BEGIN" : "SAVEPOINT level" + std::to_string(transaction_depth_))) {
      last_error_ = server_->LastError();
      return false;
    }
    if (outermost) server_->SetTransactionOpen(true);
    ++transaction_depth_;
    return true;
  }
  // IMMEDIATE takes the write lock at the start, so a competing writer makes Begin wait or fail
  // rather than a statement midway through the body. Depth 0 begins; depth 1 opens savepoint
  // level1, depth 2 level2, and so on.
  const std::string sql = transaction_depth_ == 0 ? "BEGIN IMMEDIATE" : "SAVEPOINT level" + std::to_string(transaction_depth_);
  if (sqlite3_exec(database_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    RememberError(sql);
    return false;
  }
  ++transaction_depth_;
  return true;
}

bool TAdoChannel::Finish(bool commit) {
  ZIDEZO_ASSERT(transaction_depth_ > 0, return false);
  if (server_) return FinishOnServer(commit);
  if (sqlite3_get_autocommit(database_) != 0) {
    // The transaction has already ended: SQLite rolls back by itself after some failures, or a
    // raw COMMIT or ROLLBACK in a body ended it behind the channel's back. Committing what is no
    // longer there is the body's error.
    transaction_depth_ = 0;
    ZIDEZO_ASSERT(!commit, (void)0);
    if (commit) last_error_ = "事务已被语句提前结束: " + file_name_;
    return false;
  }
  // The depth drops before the name is formed, so the Finish matching the Begin at depth 1 closes
  // level1.
  --transaction_depth_;
  std::string sql;
  if (transaction_depth_ == 0) {
    sql = commit ? "COMMIT" : "ROLLBACK";
  } else {
    const std::string name = "level" + std::to_string(transaction_depth_);
    // ROLLBACK TO undoes the savepoint's work but leaves it open; the RELEASE removes it so the
    // names stay in step with the depth.
    sql = commit ? "RELEASE " + name : "ROLLBACK TO " + name + "; RELEASE " + name;
  }
  // Keep the error text of the failed statement: a rollback is not news.
  const std::string failure = last_error_;
  if (sqlite3_exec(database_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    RememberError(sql);
    // A failed outermost COMMIT, for example when busy, can leave the transaction open; the
    // rollback ends it so the handle is back in autocommit.
    if (transaction_depth_ == 0 && commit) sqlite3_exec(database_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }
  if (!commit) last_error_ = failure;
  // A rollback that succeeded still returns false, so the caller's result reports that the work
  // was undone.
  return commit;
}

bool TAdoChannel::FinishOnServer(bool commit) {
  const std::string failure = last_error_;
  if (!server_->InsideTransaction()) {
    // The connection broke: the server has dropped the whole transaction.
    transaction_depth_ = 0;
    server_->SetTransactionOpen(false);
    if (server_->ConnectionLost()) {
      last_error_ = server_->LastError();
      return false;
    }
    // A raw COMMIT or ROLLBACK in a body ended it behind the channel's back.
    ZIDEZO_ASSERT(!commit, (void)0);
    if (commit) last_error_ = "事务已被语句提前结束: " + file_name_;
    return false;
  }
  // A failed statement spoils the server's transaction: what the body wanted committed is
  // rolled back, and the caller hears the statement's error.
  const bool spoiled = server_->TransactionFailed();
  // Example: a body that asks to commit after one of its statements failed gets ROLLBACK and
  // false.
  const bool keep = commit && !spoiled;
  --transaction_depth_;
  std::string sql;
  if (transaction_depth_ == 0) {
    sql = keep ? "COMMIT" : "ROLLBACK";
  } else {
    const std::string name = "level" + std::to_string(transaction_depth_);
    sql = keep ? "RELEASE " + name : "ROLLBACK TO " + name + "; RELEASE " + name;
  }
  const bool done = server_->Script(sql);
  // The connection's transaction flag clears at the outermost level whether or not the closing
  // statement succeeded.
  if (transaction_depth_ == 0) server_->SetTransactionOpen(false);
  if (!done) {
    last_error_ = server_->LastError();
    if (transaction_depth_ == 0 && server_->InsideTransaction()) server_->Script("ROLLBACK");
    return false;
  }
  // When a commit was refused for a spoiled transaction and no earlier error text exists, a
  // message of its own is set; otherwise the statement's error is kept.
  if (!keep) last_error_ = spoiled && commit && failure.empty() ? "事务中的语句失败，已撤销: " + file_name_ : failure;
  return keep;
}

bool TAdoChannel::ExecSql(const std::string& sql, const SqlParams& params) {
  if (!Begin()) return false;
  // Inside an outer transaction this becomes a savepoint, so a failure undoes only this statement.
  return Finish(Execute(sql, params));
}

bool TAdoChannel::ExecSqlList(const std::vector<SqlStatement>& statements) {
  if (!Begin()) return false;
  bool ok = true;
  for (const SqlStatement& statement : statements) {
    if (!Execute(statement.sql, statement.params)) {
      ok = false;
      break;
    }
  }
  // Finish(false) also undoes the statements that had already succeeded.
  return Finish(ok);
}

bool TAdoChannel::ExecScript(const std::string& script) {
  if (!Begin()) return false;
  if (server_) {
    const bool ok = server_->Script(script);
    if (!ok) last_error_ = server_->LastError();
    return Finish(ok);
  }
  // sqlite3_exec runs every statement of the script in order and stops at the first failure.
  const bool ok = sqlite3_exec(database_, script.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!ok) RememberError("");
  return Finish(ok);
}

bool TAdoChannel::InTransaction(const std::function<bool()>& body) {
  if (!Begin()) return false;
  bool ok = false;
  try {
    ok = body();
  } catch (...) {
    // The rollback runs before the exception is rethrown, so the depth stays balanced.
    Finish(false);
    throw;
  }
  return Finish(ok);
}

int TAdoChannel::Changes() const {
  if (server_) return server_->Changes();
  return database_ ? sqlite3_changes(database_) : 0;
}

// On the server database_ is null, so the result is always 0 there.
std::int64_t TAdoChannel::LastInsertRowId() const { return database_ ? sqlite3_last_insert_rowid(database_) : 0; }

bool TAdoChannel::HasTable(const std::string& table) {
  const auto columns = ColumnNames(table);
  // A failed read and a table without columns both count as no table.
  return columns && !columns->empty();
}

std::optional<std::vector<std::string>> TAdoChannel::ColumnNames(const std::string& table) {
  auto rows = server_ ? Query("select column_name from information_schema.columns where table_schema = "
                              "(current_schemas(false))[1] and "
                              "lower(table_name) = lower(?) order by ordinal_position",
                              {Text(table)})
                      : Query("SELECT name FROM pragma_table_info(?)", {Text(table)});
  if (!rows) return std::nullopt;
  std::vector<std::string> names;
  for (rows->First(); !rows->Eof(); rows->Next()) names.push_back(rows->TextAt(0));
  return names;
}

}  // namespace zidezo
