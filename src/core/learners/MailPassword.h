#pragma once

#include <filesystem>
#include <string>

#include "data/DataRoot.h"

namespace zidezo {

// A learner's mail password is kept out of the database: in the desktop session's keyring (the
// Secret Service) when one answers, else in a file only the user may read (mode 0600) in the
// learner's folder under the data root. It is never printed or logged.

// The file used when no keyring answers.
std::filesystem::path MailPasswordFile(const DataPaths& paths, int user);

// The stored password; "" when none is stored.
std::string LoadMailPassword(const DataPaths& paths, int user);

// Stores the password ("" removes it). False with the reason when neither the keyring nor the
// file could take it.
bool StoreMailPassword(const DataPaths& paths, int user, const std::string& password, std::string& error);

// True when a Secret Service keyring is used (a D-Bus session is present and
// ZIDEZO_NO_KEYRING is not set).
bool MailKeyringWanted();

// The password of the class server the installation's settings file names, kept the same way
// (never in the settings file).
std::filesystem::path ServerPasswordFile(const DataPaths& paths);
std::string LoadServerPassword(const DataPaths& paths);
bool StoreServerPassword(const DataPaths& paths, const std::string& password, std::string& error);
// Lets the database channel find that password when it opens the installation's server.
void UseStoredServerPasswords();

}  // namespace zidezo
