/*
 * Runs the program's SQL on a PostgreSQL server through libpq. Open connects, sends session
 * settings that make the server answer like the embedded engine, and requires the schema to exist.
 * Run translates each SQL text once, binds the parameters and sends them. Fill, Execute and Script
 * build on it to read rows, count changes and send raw text. A lost link is reopened only while
 * transaction_open_ is false. last_error_ holds the message of the last failing call.
 */
#include "data/internal/PgConnection.h"

#include <libpq-fe.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/Clock.h"
#include "data/ResultSet.h"

namespace zidezo::internal {
namespace {

// Type numbers of the server's built-in types the snapshots tell apart.
constexpr Oid kBool = 16;
constexpr Oid kBytea = 17;
constexpr Oid kInt8 = 20;
constexpr Oid kInt2 = 21;
constexpr Oid kInt4 = 23;
constexpr Oid kOid = 26;
constexpr Oid kFloat4 = 700;
constexpr Oid kFloat8 = 701;
constexpr Oid kNumeric = 1700;

bool IsLocalAddress(const std::string& url) {
  PQconninfoOption* options = PQconninfoParse(url.c_str(), nullptr);
  if (options == nullptr) return false;
  bool local = true;
  for (PQconninfoOption* option = options; option->keyword != nullptr; ++option) {
    if (option->val == nullptr) continue;
    const std::string keyword = option->keyword;
    const std::string value = option->val;
    if (keyword == "host" || keyword == "hostaddr") {
      for (std::size_t start = 0; start <= value.size();) {
        std::size_t comma = value.find(',', start);
        if (comma == std::string::npos) comma = value.size();
        const std::string host = value.substr(start, comma - start);
        if (!host.empty() && host[0] != '/' && host != "localhost" && host != "127.0.0.1" && host != "::1") local = false;
        start = comma + 1;
      }
    }
  }
  PQconninfoFree(options);
  return local;
}

// Doubles each inner quote, so my"schema becomes "my""schema" and search_path takes the name with
// its letter case kept.
std::string QuoteIdentifier(const std::string& name) {
  std::string quoted = "\"";
  for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string DoubleText(double value) {
  char buffer[64];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, written.ptr);
}

// limit_parameters holds 1-based numbers while index is 0-based: index 2 matches number 3.
bool IsLimit(const TPgStatement& statement, std::size_t index) {
  for (int number : statement.limit_parameters) {
    if (static_cast<std::size_t>(number) == index + 1) return true;
  }
  return false;
}

}  // namespace

// Each run of spaces, tabs and line breaks becomes one space, and leading and trailing runs
// vanish; the summary stops at 60 bytes with an ellipsis. Example: "  SELECT\n  *  FROM t " gives
// "SELECT * FROM t".
std::string StatementSummary(const std::string& sql) {
  std::string summary;
  bool blank = false;
  for (char c : sql) {
    const bool space = c == ' ' || c == '\n' || c == '\t' || c == '\r';
    if (space) {
      blank = !summary.empty();
      continue;
    }
    if (blank) summary += ' ';
    blank = false;
    summary += c;
    if (summary.size() >= 60) return summary + "…";
  }
  return summary;
}

TPgConnection::~TPgConnection() {
  if (connection_ != nullptr) PQfinish(connection_);
}

bool TPgConnection::Open(const std::string& url, const std::string& password, const std::string& schema,
                         bool read_only) {
  // Keywords before the address are its defaults; what the address itself says wins.
  std::vector<const char*> keywords;
  std::vector<const char*> values;
  if (!IsLocalAddress(url)) {
    keywords.push_back("sslmode");
    values.push_back("require");
  }
  // With expand_dbname set, libpq reads the address as a full connection string. The keywords
  // after it (password, client_encoding, application_name) override what the address says.
  keywords.push_back("dbname");
  values.push_back(url.c_str());
  if (!password.empty()) {
    keywords.push_back("password");
    values.push_back(password.c_str());
  }
  keywords.push_back("client_encoding");
  values.push_back("UTF8");
  keywords.push_back("application_name");
  values.push_back("zidezo");
  keywords.push_back(nullptr);
  values.push_back(nullptr);
  connection_ = PQconnectdbParams(keywords.data(), values.data(), 1);
  if (connection_ == nullptr || PQstatus(connection_) != CONNECTION_OK) {
    last_error_ = "无法连接数据库服务器：" + std::string(connection_ ? PQerrorMessage(connection_) : "内存不足");
    while (!last_error_.empty() && (last_error_.back() == '\n' || last_error_.back() == ' ')) last_error_.pop_back();
    return false;
  }
  // Tables are made in and found in the schema first; our functions come before the server's
  // own, so that Round() rounds halves to even and random() gives an integer as the embedded
  // engine does.
  setup_ = "SET search_path TO " + QuoteIdentifier(schema) + ", zidezo_fn, pg_catalog; SET datestyle TO ISO; " +
           "SET extra_float_digits TO 3; SET client_min_messages TO warning;";
  // setup_ is kept because Reconnect must replay it after PQreset drops the session settings;
  // extra_float_digits 3 makes the server send floats at full precision.
  if (read_only) setup_ += " SET default_transaction_read_only TO on;";
  if (!Script(setup_)) return false;
  // A schema that does not exist reads as an installation that is not there.
  const SqlParams schema_name = {Text(schema)};
  // count(*) arrives as the text 1 or 0; a failed query also reads as a missing schema.
  PGresult* found = Run("select count(*) from pg_namespace where nspname = ?", schema_name);
  const bool exists = found != nullptr && PQresultStatus(found) == PGRES_TUPLES_OK && PQntuples(found) == 1 &&
                      std::strcmp(PQgetvalue(found, 0, 0), "1") == 0;
  if (found != nullptr) PQclear(found);
  if (!exists) {
    last_error_ = "数据库服务器上没有这部分数据（" + schema + "）：请先运行 zidezo-admin server init";
    return false;
  }
  return true;
}

bool TPgConnection::Reconnect() {
  PQreset(connection_);
  return PQstatus(connection_) == CONNECTION_OK && Script(setup_);
}

bool TPgConnection::ConnectionLost() const {
  return connection_ == nullptr || PQstatus(connection_) != CONNECTION_OK;
}

bool TPgConnection::InsideTransaction() const {
  if (connection_ == nullptr) return false;
  const PGTransactionStatusType status = PQtransactionStatus(connection_);
  return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

// PQTRANS_INERROR means a statement failed inside the open transaction, and the server rejects all
// others until a rollback.
bool TPgConnection::TransactionFailed() const {
  return connection_ != nullptr && PQtransactionStatus(connection_) == PQTRANS_INERROR;
}

// Returns a result the caller frees with PQclear, or nullptr with last_error_ set; the result
// status is not looked at here, which is left to Check.
PGresult* TPgConnection::Run(const std::string& sql, const SqlParams& params) {
  if (connection_ == nullptr) {
    last_error_ = "数据库没有打开";
    return nullptr;
  }
  // Outside a transaction nothing is lost by connecting again; inside one the server has
  // already dropped the transaction, and the caller must hear of it.
  if (ConnectionLost() && (transaction_open_ || !Reconnect())) {
    last_error_ = "与数据库服务器的连接已断开，没有保存：" + StatementSummary(sql);
    return nullptr;
  }
  // Each SQL text is translated once per connection and cached. The translation supplies the
  // server text, the parameter count, the LIMIT parameters and the number of clock values to
  // append.
  auto found = translated_.find(sql);
  if (found == translated_.end()) found = translated_.emplace(sql, TranslateForServer(sql)).first;
  const TPgStatement& statement = found->second;
  if (static_cast<int>(params.size()) != statement.parameters) {
    last_error_ = "参数个数不符：语句要 " + std::to_string(statement.parameters) + " 个，给了 " +
                  std::to_string(params.size()) + " 个: " + sql;
    return nullptr;
  }
  // Clock values follow the caller's: with 2 parameters and 1 clock value, 3 are sent, the third
  // being Now() as float8.
  const std::size_t count = params.size() + statement.clock_parameters.size();
  std::vector<std::string> texts(count);
  std::vector<const char*> values(count, nullptr);
  std::vector<int> lengths(count, 0);
  std::vector<int> formats(count, 0);
  std::vector<Oid> types(count, 0);
  for (std::size_t i = 0; i < params.size(); ++i) {
    const SqlValue& value = params[i];
    if (const auto* integer = std::get_if<std::int64_t>(&value)) {
      // A negative integer bound to a LIMIT is sent as NULL, so -1 gives LIMIT NULL, which the
      // server reads as no limit.
      if (*integer < 0 && IsLimit(statement, i)) continue;  // NULL: no limit
      texts[i] = std::to_string(*integer);
      types[i] = kInt8;
    } else if (const auto* real = std::get_if<double>(&value)) {
      texts[i] = DoubleText(*real);
      types[i] = kFloat8;
    } else if (const auto* text = std::get_if<std::string>(&value)) {
      // Text goes with type 0, so the server infers its type from where the parameter stands.
      values[i] = text->c_str();
      lengths[i] = static_cast<int>(text->size());
      continue;
    } else if (const auto* blob = std::get_if<Bytes>(&value)) {
      values[i] = reinterpret_cast<const char*>(blob->data());
      lengths[i] = static_cast<int>(blob->size());
      formats[i] = 1;
      types[i] = kBytea;
      continue;
    } else {
      continue;  // NULL
    }
    values[i] = texts[i].c_str();
    lengths[i] = static_cast<int>(texts[i].size());
  }
  for (std::size_t k = 0; k < statement.clock_parameters.size(); ++k) {
    const std::size_t i = params.size() + k;
    texts[i] = DoubleText(Now());
    values[i] = texts[i].c_str();
    lengths[i] = static_cast<int>(texts[i].size());
    types[i] = kFloat8;
  }
  PGresult* result = PQexecParams(connection_, statement.text.c_str(), static_cast<int>(count), types.data(),
                                  values.data(), lengths.data(), formats.data(), 0);
  return result;
}

// A nullptr result keeps Run's message unless there is none or the link is down. Any failure while
// the link is down reports the connection-lost message with the statement summary. Other failures
// give the SQL and the server's message.
bool TPgConnection::Check(PGresult* result, const std::string& sql) {
  if (result == nullptr) {
    if (last_error_.empty() || ConnectionLost()) {
      last_error_ = "与数据库服务器的连接已断开，没有保存：" + StatementSummary(sql);
    }
    return false;
  }
  const ExecStatusType status = PQresultStatus(result);
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return true;
  if (ConnectionLost()) {
    last_error_ = "与数据库服务器的连接已断开，没有保存：" + StatementSummary(sql);
  } else {
    const char* message = PQresultErrorMessage(result);
    last_error_ = sql + ": " + (message ? message : "");
    while (!last_error_.empty() && (last_error_.back() == '\n' || last_error_.back() == ' ')) last_error_.pop_back();
  }
  return false;
}

bool TPgConnection::Fill(TResultSet& result, const std::string& sql, const SqlParams& params) {
  last_error_.clear();
  PGresult* rows = Run(sql, params);
  // A read outside a transaction is safe to send again once the connection is back.
  if (ConnectionLost() && !transaction_open_) {
    if (rows != nullptr) PQclear(rows);
    rows = Run(sql, params);
  }
  if (!Check(rows, sql)) {
    if (rows != nullptr) PQclear(rows);
    result.Reset({});
    result.First();
    return false;
  }
  const int columns = PQnfields(rows);
  std::vector<std::string> names;
  std::vector<Oid> types;
  for (int i = 0; i < columns; ++i) {
    names.emplace_back(PQfname(rows, i));
    types.push_back(PQftype(rows, i));
  }
  result.Reset(std::move(names));
  const int count = PQntuples(rows);
  for (int row = 0; row < count; ++row) {
    for (int i = 0; i < columns; ++i) {
      if (PQgetisnull(rows, row, i)) {
        result.AppendNull();
        continue;
      }
      const char* text = PQgetvalue(rows, row, i);
      const std::size_t size = static_cast<std::size_t>(PQgetlength(rows, row, i));
      switch (types[static_cast<std::size_t>(i)]) {
        case kInt2:
        case kInt4:
        case kInt8:
        case kOid: result.AppendInteger(std::strtoll(text, nullptr, 10)); break;
        // Booleans arrive as t or f and read as 1 or 0.
        case kBool: result.AppendInteger(text[0] == 't' ? 1 : 0); break;
        case kFloat4:
        case kFloat8: {
          double value = 0;
          std::from_chars(text, text + size, value);
          result.AppendFloat(value);
          break;
        }
        case kNumeric: {
          // Sums of whole numbers arrive as numeric; they read as the integers the embedded
          // engine gives.
          if (std::strpbrk(text, ".eEN") == nullptr) {
            result.AppendInteger(std::strtoll(text, nullptr, 10));
          } else {
            double value = 0;
            std::from_chars(text, text + size, value);
            result.AppendFloat(value);
          }
          break;
        }
        case kBytea: {
          std::size_t length = 0;
          // Text results carry bytea escaped; it is unescaped into a libpq buffer, which is freed
          // once appended.
          unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
          result.AppendBlob(bytes, length);
          PQfreemem(bytes);
          break;
        }
        default: result.AppendText(std::string_view(text, size)); break;
      }
    }
    result.FinishRow();
  }
  PQclear(rows);
  result.Compact();
  result.First();
  return true;
}

bool TPgConnection::Execute(const std::string& sql, const SqlParams& params) {
  last_error_.clear();
  PGresult* result = Run(sql, params);
  const bool ok = Check(result, sql);
  // Like the embedded engine, only a statement that writes sets the count of changed rows.
  if (ok) {
    const char* tuples = PQcmdTuples(result);
    // A command tag with no count, as for CREATE, sets changes_ to 0; a failed statement leaves
    // the previous count.
    changes_ = *tuples != '\0' ? std::atoi(tuples) : 0;
  }
  if (result != nullptr) PQclear(result);
  return ok;
}

// PQexec accepts several statements in one text, as setup_ needs, but takes no parameters.
bool TPgConnection::Script(const std::string& script) {
  if (connection_ == nullptr) {
    last_error_ = "数据库没有打开";
    return false;
  }
  if (ConnectionLost() && (transaction_open_ || !Reconnect())) {
    last_error_ = "与数据库服务器的连接已断开，没有保存：" + StatementSummary(script);
    return false;
  }
  PGresult* result = PQexec(connection_, script.c_str());
  // A transaction that could not begin because the connection had broken begins on a new one.
  if (ConnectionLost() && !transaction_open_ && script == "BEGIN" && Reconnect()) {
    if (result != nullptr) PQclear(result);
    result = PQexec(connection_, script.c_str());
  }
  const bool ok = Check(result, script);
  if (result != nullptr) PQclear(result);
  return ok;
}

}  // namespace zidezo::internal
