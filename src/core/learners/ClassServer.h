#pragma once

#include <string>

#include "data/DataRoot.h"
#include "data/Installation.h"

namespace zidezo {

// A class's PostgreSQL server: one database, a schema per former file (config, example, reveru,
// exercise), the program's functions, and learner and teacher roles kept to their rows.
// Every operation connects as the administrator named in url (the owner of the database).
// Each returns false with error saying what and where, and changes nothing then.

// Creates the schemas, tables and rules, and fills a new server with the reference content of a
// new installation (library, templates, help, the ready learner). A server already filled keeps
// its rows; its functions and rules are brought up to date.
bool InitialiseServer(const std::string& url, const std::string& password, std::string& error,
                      const ProgressCallback& progress = {});

// Copies the learners of the installation with their books, records, histories, settings and
// sheets (every row of a table with a user column) to the server in one transaction. Running
// it again replaces the same rows: nothing is doubled. A learner whose number the server
// already gives to another name is refused.
bool PushInstallation(const DataPaths& paths, const std::string& url, const std::string& password, std::string& error,
                      int& learners, const ProgressCallback& progress = {});
// The reverse: the server's learners and their rows into the installation's own files, one
// transaction per file.
bool PullInstallation(const DataPaths& paths, const std::string& url, const std::string& password, std::string& error,
                      int& learners, const ProgressCallback& progress = {});

// A login role for a learner (his user number) or a teacher, with a SCRAM password.
enum class TServerRoleKind { Learner, Teacher };
bool AddServerRole(const std::string& url, const std::string& password, const std::string& role,
                   const std::string& role_password, int user, TServerRoleKind kind, std::string& error);
bool RemoveServerRole(const std::string& url, const std::string& password, const std::string& role, std::string& error);

}  // namespace zidezo
