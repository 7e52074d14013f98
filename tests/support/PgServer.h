#pragma once

// The private PostgreSQL cluster that scripts/pg-server runs for the server tests and
// benchmarks, and scratch databases on it: each test gets a database of its own, with the
// program's functions installed, dropped again at its end.

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "data/AdoChannel.h"
#include "data/ServerSchema.h"
#include "data/ServerSettings.h"

namespace zidezo::testing {

struct TPgTestServer {
  std::string host;
  int port = 0;
  std::string admin;
  std::string password;

  // The address of one database as the administrator (or as another role).
  std::string Url(const std::string& database, const std::string& role = "", const std::string& secret = "") const {
    const std::string who = role.empty() ? admin + ":" + password : role + ":" + secret;
    return "postgresql://" + who + "@" + host + ":" + std::to_string(port) + "/" + database;
  }
};

// The running cluster; nothing, with why not in reason, when it does not run here.
inline std::optional<TPgTestServer> RunningPgServer(std::string& reason) {
  const char* folder = std::getenv("ZIDEZO_PG_SERVER_DIR");
  if (!folder || !*folder) {
    reason = "ZIDEZO_PG_SERVER_DIR is not set: run through ctest, or run scripts/pg-server start DIR and set it to DIR";
    return std::nullopt;
  }
  const std::string dir = folder;
  std::ifstream unavailable(dir + "/unavailable");
  if (unavailable) {
    std::getline(unavailable, reason);
    reason = "database server not running: " + reason;
    return std::nullopt;
  }
  std::ifstream env(dir + "/server.env");
  if (!env) {
    reason = "database server not running: no " + dir + "/server.env";
    return std::nullopt;
  }
  std::map<std::string, std::string> values;
  std::string line;
  while (std::getline(env, line)) {
    const auto equals = line.find('=');
    if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
  }
  TPgTestServer server;
  server.host = values["ZIDEZO_PG_HOST"];
  server.port = std::atoi(values["ZIDEZO_PG_PORT"].c_str());
  server.admin = values["ZIDEZO_PG_ADMIN"];
  server.password = values["ZIDEZO_PG_PASSWORD"];
  if (server.host.empty() || server.port == 0) {
    reason = "database server: " + dir + "/server.env lacks a setting";
    return std::nullopt;
  }
  return server;
}

// A database of its own on the test server, with the program's functions and a schema for the
// test's tables; dropped with the object.
class TPgScratchDatabase {
 public:
  // A copy of template_name when given (the server copies a database much faster than it is
  // filled), else an empty database.
  explicit TPgScratchDatabase(const TPgTestServer& server, const std::string& template_name = "") : server_(server) {
    static std::atomic<int> counter{0};
    name_ = "zidezo_test_" + std::to_string(getpid()) + "_" + std::to_string(counter++);
    TAdoChannel admin;
    const std::string copy = template_name.empty() ? "" : " template " + template_name;
    if (!admin.OpenServer({server_.Url("postgres"), "", "public"}) || !admin.RunSql("create database " + name_ + copy)) {
      error_ = admin.LastError();
      return;
    }
    if (!template_name.empty()) return;
    TAdoChannel setup;
    if (!setup.OpenServer({Url(), "", "public"}) || !setup.ExecScript(ServerFunctionsScript())) {
      error_ = setup.LastError();
    }
  }
  ~TPgScratchDatabase() {
    TAdoChannel admin;
    if (admin.OpenServer({server_.Url("postgres"), "", "public"})) admin.RunSql("drop database if exists " + name_ + " with (force)");
  }
  TPgScratchDatabase(const TPgScratchDatabase&) = delete;
  TPgScratchDatabase& operator=(const TPgScratchDatabase&) = delete;

  bool Ready() const { return error_.empty(); }
  const std::string& Error() const { return error_; }
  const std::string& Name() const { return name_; }
  std::string Url(const std::string& role = "", const std::string& secret = "") const { return server_.Url(name_, role, secret); }
  // Opens a schema of the database (created when missing) as the administrator.
  bool OpenSchema(TAdoChannel& channel, const std::string& schema) const {
    TAdoChannel setup;
    if (!setup.OpenServer({Url(), "", "public"}) || !setup.ExecSql("create schema if not exists " + schema)) {
      channel.Close();
      return false;
    }
    return channel.OpenServer({Url(), "", schema});
  }

 private:
  TPgTestServer server_;
  std::string name_;
  std::string error_;
};

}  // namespace zidezo::testing
