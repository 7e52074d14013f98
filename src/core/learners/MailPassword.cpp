/*
 * Keeps learners' mail passwords and the class server's password in the Secret Service keyring
 * when MailKeyringWanted allows it, and otherwise in a file only the user may read. Keyring
 * entries are keyed by the data root's resolved path and a learner number, with -1 for the server.
 * Loading tries the keyring first and then the file. Storing removes the file copy once the
 * keyring has taken the password, and an empty password clears it.
 */
#include "learners/MailPassword.h"

#include <fcntl.h>
#include <libsecret/secret.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "base/Files.h"
#include "data/ServerSettings.h"

namespace zidezo {
namespace {

// Used as the user attribute of the server password's keyring entry, so the server shares the
// learners' schema.
constexpr int kServerPasswordUser = -1;

// Built once. Entries carry a root string and a user integer, and the nullptr entry ends the
// attribute list.
const SecretSchema& PasswordSchema() {
  static const SecretSchema schema = {"org.zidezo.MailPassword",
                                      SECRET_SCHEMA_NONE,
                                      {{"root", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"user", SECRET_SCHEMA_ATTRIBUTE_INTEGER},
                                       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return schema;
}

// Resolving the root makes one installation reached by different paths, such as a relative one,
// find the same keyring entry. When resolving fails, the root is used as given.
std::string RootText(const DataPaths& paths) {
  std::error_code ignored;
  const auto absolute = std::filesystem::weakly_canonical(paths.root, ignored);
  return (absolute.empty() ? paths.root : absolute).string();
}

// An empty password clears the entry, and clearing counts as done only when no GError came back.
bool KeyringStore(const DataPaths& paths, int user, const std::string& password) {
  GError* error = nullptr;
  const std::string root = RootText(paths);
  gboolean done = FALSE;
  if (password.empty()) {
    secret_password_clear_sync(&PasswordSchema(), nullptr, &error, "root", root.c_str(), "user", user, nullptr);
    done = error == nullptr;
  } else {
    const std::string label = "Zidezo mail password (learner " + std::to_string(user) + ")";
    done = secret_password_store_sync(&PasswordSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(), password.c_str(),
                                      nullptr, &error, "root", root.c_str(), "user", user, nullptr);
  }
  if (error != nullptr) g_error_free(error);
  return done == TRUE;
}

// An error and a missing entry both return false, so callers fall back to the file.
bool KeyringLoad(const DataPaths& paths, int user, std::string& password) {
  GError* error = nullptr;
  const std::string root = RootText(paths);
  gchar* found =
      secret_password_lookup_sync(&PasswordSchema(), nullptr, &error, "root", root.c_str(), "user", user, nullptr);
  if (error != nullptr) {
    g_error_free(error);
    return false;
  }
  if (found == nullptr) return false;
  password = found;
  secret_password_free(found);
  return true;
}

// Writes a temporary file and renames it over the target, so an interrupted write never leaves a
// partial password at the target. An empty password removes the file and reports success even if
// removal fails.
bool FileStore(const std::filesystem::path& file, const std::string& password, std::string& error) {
  std::error_code failure;
  if (password.empty()) {
    std::filesystem::remove(file, failure);
    return true;
  }
  std::filesystem::create_directories(file.parent_path(), failure);
  const std::filesystem::path temporary = file.string() + ".new";
  // A leftover temporary would make the O_EXCL open fail.
  std::filesystem::remove(temporary, failure);
  // Created with the user's bits only, never widened by the umask's complement.
  const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  // The chain stops at the first failure, a short write counts as one, and fsync puts the bytes on
  // disk before the rename.
  bool written = descriptor >= 0 && ::fchmod(descriptor, 0600) == 0 &&
                 ::write(descriptor, password.data(), password.size()) == static_cast<ssize_t>(password.size()) &&
                 ::fsync(descriptor) == 0;
  if (descriptor >= 0) written = ::close(descriptor) == 0 && written;
  if (written) {
    std::filesystem::rename(temporary, file, failure);
    written = !failure;
  }
  // On any failure the temporary is removed and the existing file is left as it was.
  if (!written) {
    error = "无法保存邮箱密码：" + file.string() + "：" + std::strerror(errno);
    std::filesystem::remove(temporary, failure);
  }
  return written;
}

}  // namespace

std::filesystem::path MailPasswordFile(const DataPaths& paths, int user) {
  return paths.UserFolder(user) / "MailPassword";
}

// For example, ZIDEZO_NO_KEYRING=1, or no session bus address, sends every password to the file.
bool MailKeyringWanted() {
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const char* refused = std::getenv("ZIDEZO_NO_KEYRING");
  return bus != nullptr && *bus != '\0' && (refused == nullptr || *refused == '\0');
}

// A missing or unreadable file gives "" instead of an exception.
std::string LoadMailPassword(const DataPaths& paths, int user) {
  std::string password;
  if (MailKeyringWanted() && KeyringLoad(paths, user, password)) return password;
  std::error_code failure;
  if (!std::filesystem::is_regular_file(MailPasswordFile(paths, user), failure)) return {};
  try {
    return ReadWholeFile(MailPasswordFile(paths, user));
  } catch (const std::runtime_error&) {
    return {};
  }
}

// When the keyring takes the password, the result is that of removing the file copy.
bool StoreMailPassword(const DataPaths& paths, int user, const std::string& password, std::string& error) {
  const std::filesystem::path file = MailPasswordFile(paths, user);
  if (MailKeyringWanted() && KeyringStore(paths, user, password)) {
    // The keyring holds it now: no copy stays on disk.
    return FileStore(file, "", error);
  }
  return FileStore(file, password, error);
}

// The server's password shares the store: the keyring entry of no learner (-1), else a file
// beside the learners' folders.
std::filesystem::path ServerPasswordFile(const DataPaths& paths) { return paths.Setting() / "ServerPassword"; }

// Same order as LoadMailPassword, under the -1 entry and the settings folder's file.
std::string LoadServerPassword(const DataPaths& paths) {
  std::string password;
  if (MailKeyringWanted() && KeyringLoad(paths, kServerPasswordUser, password)) return password;
  std::error_code failure;
  if (!std::filesystem::is_regular_file(ServerPasswordFile(paths), failure)) return {};
  try {
    return ReadWholeFile(ServerPasswordFile(paths));
  } catch (const std::runtime_error&) {
    return {};
  }
}

bool StoreServerPassword(const DataPaths& paths, const std::string& password, std::string& error) {
  if (MailKeyringWanted() && KeyringStore(paths, kServerPasswordUser, password)) return FileStore(ServerPasswordFile(paths), "", error);
  return FileStore(ServerPasswordFile(paths), password, error);
}

// Registers the loader that the database channel calls to get the server password.
void UseStoredServerPasswords() { SetServerPasswordSource(LoadServerPassword); }

}  // namespace zidezo
