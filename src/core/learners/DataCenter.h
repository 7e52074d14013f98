#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "crypto/CipherKeys.h"
#include "data/AdoChannel.h"
#include "data/DataRoot.h"
#include "learners/EnglishDictionary.h"
#include "learners/User.h"
#include "learners/Voices.h"
#include "learners/WordLookup.h"

namespace zidezo {

// The application-wide hub: the databases of one installation, its users and the current user.
class TDataCenter {
 public:
  explicit TDataCenter(DataPaths paths);
  ~TDataCenter();

  // Opens Config.db of an existing installation, reads the version, adds the shipped manual (and the
  // tips it explains) when the installation lacks them, and loads the users. False with error set
  // when the database or the key file cannot be read, or the manual could not be added. Read-only
  // centres (the commands that only read) change no file and create no folder.
  bool Open(std::string& error, bool read_only = false);
  // The keys of the installation's enciphered texts (Setting/keys.ini, else the defaults).
  const TCipherKeys& Keys() const { return keys_; }

  const DataPaths& Paths() const { return paths_; }
  TAdoChannel& Channel() { return channel_; }
  int MajorVersion() const { return major_version_; }
  int MinorVersion() const { return minor_version_; }
  // The program runs only against version 2.0.
  bool VersionMatches() const { return major_version_ == 2 && minor_version_ == 0; }

  // Every user in User_ID order (templates included), and the learners only (login list, user menu).
  const std::vector<std::unique_ptr<TUser>>& Users() const { return users_; }
  std::vector<TUser*> Learners() const;
  // Position in Learners() of the last active learner (greatest Active_Sequence; first on ties).
  int LastActiveLearnerIndex() const;

  TUser* CurrentUser() const { return current_; }
  TUser* FindUser(int number) const;
  bool SelectUser(TUser* user);
  // The login: checks the password, then stores LoggedIn's day reset and the active sequence; the
  // user becomes current only when all of that is stored. False with error empty for a wrong
  // password; false with error naming the database for a failed write. On false the current
  // user stays as it was.
  bool Login(TUser* user, std::string_view password, std::string* error = nullptr);

  // Creates a learner from the dialog's fields: the next user number, his USERS row, configuration,
  // note books and template rows in one transaction, then his folders. nullptr with error on any
  // failure (kDuplicateUserNameMessage for a name in use), leaving nothing behind, not even a
  // used user number.
  TUser* CreateUser(const TUserFields& fields, std::string& error);
  // Refuses templates, administrators and the logged-in user (why says so).
  bool DeleteUser(TUser* user, std::string& why);
  bool MarkUserActive(int user);
  std::vector<int> AllUserNumbers();
  bool ResetStudyTime(int user);

  // The voices are started on first use (speech engines are slow to start); none when unavailable.
  TVoices& Voices();
  // Replaces the voices (a machine without speech).
  void UseVoices(std::unique_ptr<TVoices> voices) { voices_ = std::move(voices); }
  // Voice, rate and volume of a user's configuration (keys 9, 12, 13).
  void ApplyVoiceSettings(const TUserConfig& config);
  // The word, example and dictionary services.
  TWordLookup& Lookup() { return *lookup_; }
  // The English explanations: the installation's own dictionary entries, then WordNet.
  TEnglishDictionary& Dictionary() { return *dictionary_; }
  // Recently used files of the settings file.
  void AddRecentFile(int user, const std::string& list, const std::string& path);
  std::vector<std::string> RecentFiles(int user, const std::string& list);

 private:
  bool LoadUsers(std::string& error, bool read_only);
  // A new, unsaved user with the next user number (raised inside the caller's transaction).
  std::unique_ptr<TUser> NewUser(std::string& error);
  // The rows a new, saved user starts with, inside the caller's transaction.
  bool CreateUserRows(TUser& user, std::string& error);
  void ForceUserFolders(const TUser& user) const;
  bool CopyTemplateRows(int user, std::string& error);

  DataPaths paths_;
  TAdoChannel channel_;
  TCipherKeys keys_ = TCipherKeys::Defaults();
  int major_version_ = 0;
  int minor_version_ = 0;
  std::vector<std::unique_ptr<TUser>> users_;
  TUser* current_ = nullptr;
  std::unique_ptr<TVoices> voices_;
  std::unique_ptr<TWordLookup> lookup_;
  std::unique_ptr<TEnglishDictionary> dictionary_;
};

}  // namespace zidezo
