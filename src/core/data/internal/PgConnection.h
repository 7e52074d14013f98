#pragma once

#include <string>
#include <unordered_map>

#include "data/SqlValue.h"
#include "data/internal/PgDialect.h"

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace zidezo {
class TResultSet;
}

namespace zidezo::internal {

// One connection to a PostgreSQL server, as the channel's engine: statements arrive in the
// program's dialect and are translated once per text; values travel as parameters; rows come
// back into the same snapshots the embedded engine fills. Errors are kept in Chinese where the
// user must understand them (a lost connection), else as the server's text.
class TPgConnection {
 public:
  TPgConnection() = default;
  ~TPgConnection();
  TPgConnection(const TPgConnection&) = delete;
  TPgConnection& operator=(const TPgConnection&) = delete;

  // Connects to url (a postgresql:// address) and works in schema; password "" leaves it to the
  // address or libpq's own files. A server not on this machine is reached over TLS unless the
  // address says otherwise. read_only makes every transaction read-only.
  bool Open(const std::string& url, const std::string& password, const std::string& schema, bool read_only);

  bool Fill(TResultSet& result, const std::string& sql, const SqlParams& params);
  bool Execute(const std::string& sql, const SqlParams& params);
  // Parameterless statements, several in one text (schema scripts, transaction control).
  bool Script(const std::string& script);

  // A transaction is open on the server (possibly failed, waiting for its rollback).
  bool InsideTransaction() const;
  // A failed statement has spoiled the open transaction: only a rollback is accepted now.
  bool TransactionFailed() const;
  // The channel says when it opened and closed its transaction: a broken connection is opened
  // again only outside one, never so that later statements of a lost transaction run alone.
  void SetTransactionOpen(bool open) { transaction_open_ = open; }
  int Changes() const { return changes_; }
  const std::string& LastError() const { return last_error_; }
  // What the caller is told when a statement could not be stored because the connection broke.
  bool ConnectionLost() const;

 private:
  PGresult* Run(const std::string& sql, const SqlParams& params);
  bool Check(PGresult* result, const std::string& sql);
  bool Reconnect();

  PGconn* connection_ = nullptr;
  std::string setup_;  // the session settings sent after every (re)connection
  std::unordered_map<std::string, TPgStatement> translated_;
  std::string last_error_;
  int changes_ = 0;
  bool transaction_open_ = false;
};

// Describes a statement for a message: its first words, without values.
std::string StatementSummary(const std::string& sql);

}  // namespace zidezo::internal
