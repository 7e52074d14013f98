/*
 * Keeps the installation's Config database connection and the in-memory list of users read from
 * it; users are opened, logged in, created and deleted through it. Open must come first. It opens
 * the channel, builds the word lookup and dictionary, reads the version, loads the cipher keys,
 * tops up help content and tables, loads the users, finishes an interrupted example import, and
 * selects the most recently active learner. current_ points into users_, so the code that reloads
 * or removes users clears it. A new user takes its number from the counter user's UserMaxID, and
 * its starting rows come from the template and counter users, in one transaction.
 */
#include "learners/DataCenter.h"

#include <algorithm>
#include <filesystem>

#include "data/Catalogue.h"
#include "data/Ini.h"
#include "data/Installation.h"
#include "learners/HelpManual.h"
#include "learners/Library.h"
#include "learners/MailPassword.h"
#include "learners/UserBook.h"

namespace zidezo {

namespace fs = std::filesystem;

// The settings file is registered before anything else, so settings reads made later go to this
// installation's file.
TDataCenter::TDataCenter(DataPaths paths) : paths_(std::move(paths)) {
  SetDefaultSettingsFile(paths_.SettingsFile().string());
  UseStoredServerPasswords();
}

TDataCenter::~TDataCenter() = default;

bool TDataCenter::Open(std::string& error, bool read_only) {
  const std::string file = paths_.ConfigDatabase().string();
  // In read-only mode every step below that writes is skipped.
  if (!(read_only ? channel_.OpenReadOnly(file) : channel_.OpenDatabase(file))) {
    error = channel_.LastError();
    return false;
  }
  // The lookup and the dictionary are built only after the channel has opened.
  lookup_ = std::make_unique<TWordLookup>(channel_, paths_);
  dictionary_ = std::make_unique<TEnglishDictionary>(*lookup_, WordNetFolder(paths_));
  auto version = channel_.Query("select * from Feature");
  if (!version) {
    error = "读不到数据库版本（" + file + "）：" + channel_.LastError();
    return false;
  }
  major_version_ = version->AsInt("MajorVersion");
  minor_version_ = version->AsInt("MinorVersion");
  // A bad key file is reported through error instead of the exception escaping Open.
  try {
    keys_ = TCipherKeys::Load(paths_.Setting() / kKeyFileName);
  } catch (const EKeyFileError& failure) {
    error = failure.what();
    return false;
  }
  // Installations older than the manual get it (a database of another version is not touched).
  if (!read_only && VersionMatches() && !CompleteHelpContent(channel_, ReferenceDataDir(), keys_.help, error)) {
    error = "无法补充使用手册：" + error;
    return false;
  }
  // Tables added since the installation was made.
  if (!read_only && VersionMatches()) {
    if (const DatabaseDefinition* config = FindDatabase("Config"); config && !CreateTables(channel_, *config)) {
      error = "无法补充数据表：" + channel_.LastError();
      return false;
    }
  }
  if (!LoadUsers(error, read_only)) return false;
  if (!read_only) {
    // An import killed between its two commits left its examples waiting in Config.db.
    TAdoChannel examples;
    std::string ignored;
    // Errors here are ignored and do not fail Open.
    if (PendingExampleCount(channel_) > 0 && OpenExampleDatabase(paths_, examples, ignored)) {
      FinishPendingExamples(channel_, examples, ignored);
    }
  }
  const auto learners = Learners();
  // Selection does not log the learner in. With no learner holding a positive sequence, the first
  // learner is selected.
  if (!learners.empty()) SelectUser(learners[static_cast<std::size_t>(LastActiveLearnerIndex())]);
  return true;
}

bool TDataCenter::LoadUsers(std::string& error, bool read_only) {
  // current_ is cleared first because it points at a user that clear() destroys.
  users_.clear();
  current_ = nullptr;
  auto rows = channel_.Query("select * from USERS order by User_ID");
  if (!rows) {
    error = "读不到用户表：" + channel_.LastError();
    return false;
  }
  // Rows come in User_ID order, so users_ starts sorted by number, and CreateUser keeps it that
  // way.
  for (rows->First(); !rows->Eof(); rows->Next()) {
    auto user = std::make_unique<TUser>(channel_, *this);
    user->FillFromRow(*rows);
    // Template users are listed but get neither books nor folders.
    if (!user->IsTemplate()) {
      user->LoadBooks();
      if (!read_only) ForceUserFolders(*user);
    }
    users_.push_back(std::move(user));
  }
  return true;
}

// Folder errors are ignored, and folders that already exist are left as they are.
void TDataCenter::ForceUserFolders(const TUser& user) const {
  std::error_code ignored;
  for (const auto& folder : {user.DesktopFolder(), user.BookFolder(), user.MusicFolder()}) {
    fs::create_directories(folder, ignored);
  }
}

// The pointers belong to users_ and become invalid when LoadUsers or DeleteUser removes those
// users.
std::vector<TUser*> TDataCenter::Learners() const {
  std::vector<TUser*> learners;
  for (const auto& user : users_) {
    if (!user->IsTemplate()) learners.push_back(user.get());
  }
  return learners;
}

// Because the comparison is strict, ties keep the earlier learner: sequences 3, 7, 7 give index 1,
// and all zeros give 0.
int TDataCenter::LastActiveLearnerIndex() const {
  const auto learners = Learners();
  int best = 0;
  int best_sequence = 0;
  for (std::size_t i = 0; i < learners.size(); ++i) {
    if (learners[i]->ActiveSequence() > best_sequence) {
      best_sequence = learners[i]->ActiveSequence();
      best = static_cast<int>(i);
    }
  }
  return best;
}

// Template users are found too; an unknown number gives nullptr.
TUser* TDataCenter::FindUser(int number) const {
  for (const auto& user : users_) {
    if (user->Number() == number) return user.get();
  }
  return nullptr;
}

bool TDataCenter::SelectUser(TUser* user) {
  if (user == nullptr) return false;
  current_ = user;
  return true;
}

// A wrong password returns false with error left empty. A write failure after a correct password
// sets the message. The user is selected only once both writes succeed.
bool TDataCenter::Login(TUser* user, std::string_view password, std::string* error) {
  if (error != nullptr) error->clear();
  if (user == nullptr || !user->CheckPassword(password)) return false;
  if (!user->LoggedIn() || !MarkUserActive(user->Number())) {
    if (error != nullptr) *error = "登录没有完成：不能写入数据库 " + channel_.FileName() + "（" + channel_.LastError() + "）";
    return false;
  }
  SelectUser(user);
  return true;
}

std::unique_ptr<TUser> TDataCenter::NewUser(std::string& error) {
  int number = 0;
  // The counter row's UserMaxID is raised and read back in one step; for example, 12 becomes 13
  // and the new user is number 13.
  const bool ok = channel_.InTransaction([&] {
    if (!channel_.RunSql("update USERS set UserMaxID = UserMaxID + 1 where User_ID = ?", {Int(kCounterUser)}) ||
        channel_.Changes() == 0) {
      return false;
    }
    number = static_cast<int>(
        channel_.QueryInteger("select Max(UserMaxID) from USERS where User_ID = ?", {Int(kCounterUser)}).value_or(0));
    return number > 0;
  });
  if (!ok) {
    error = "无法分配新的用户编号：" + channel_.LastError();
    return nullptr;
  }
  // The new object has only its number. It is not yet in users_ and has no rows of its own until
  // CreateUser saves it.
  auto user = std::make_unique<TUser>(channel_, *this);
  user->number_ = number;
  return user;
}

// Copies the help book's records and the PressCount rows from the counter user, with ClickCount
// reset to 0. Word info and relations come from the template user. It stops at the first failure
// and relies on the caller's transaction to undo earlier statements.
bool TDataCenter::CopyTemplateRows(int user, std::string& error) {
  const std::vector<SqlStatement> copies = {
      CopyRecordsStatement(kCounterUser, kHelpBook, user, kHelpBook, kHelpBook, 0),
      {"insert into UserWordInfo (User_ID, Word_ID, Relation_Count, CategoryContent, ReciteCount, History) select ?, "
       "Word_ID, Relation_Count, CategoryContent, ReciteCount, History from UserWordInfo where User_ID = ?",
       {Int(user), Int(kTemplateUser)}},
      {"insert into Relation (USER_ID, RELATION_ID, RELATION_CONTENT, Hardness) select ?, RELATION_ID, RELATION_CONTENT, "
       "Hardness from Relation where USER_ID = ?",
       {Int(user), Int(kTemplateUser)}},
      {"insert into RelationWord (USER_ID, RELATION_ID, REFERENCE_ID) select ?, RELATION_ID, REFERENCE_ID from "
       "RelationWord where USER_ID = ?",
       {Int(user), Int(kTemplateUser)}},
      {"insert into PressCount (UserID, LayerID, LayerKey, ClickCount, Visible) select ?, LayerID, LayerKey, 0, Visible "
       "from PressCount where UserID = ? order by LayerID",
       {Int(user), Int(kCounterUser)}},
  };
  for (const SqlStatement& copy : copies) {
    if (!channel_.RunSql(copy.sql, copy.params)) {
      error = channel_.LastError();
      return false;
    }
  }
  return true;
}

TUser* TDataCenter::CreateUser(const TUserFields& fields, std::string& error) {
  // error must start empty, because AddBook in CreateUserRows reports failure only by filling it.
  error.clear();
  std::unique_ptr<TUser> user;
  // Number, user row and starting rows are written in one transaction; the user joins users_ only
  // after it has committed.
  const bool ok = channel_.InTransaction([&] {
    user = NewUser(error);
    return user && user->Save(fields, &error) && CreateUserRows(*user, error);
  });
  if (!ok) {
    if (error.empty()) error = channel_.LastError();
    return nullptr;
  }
  user->LoadBooks();
  ForceUserFolders(*user);
  TUser* added = user.get();
  users_.push_back(std::move(user));
  // Sorting keeps users_ in number order, the order LoadUsers reads them in.
  std::sort(users_.begin(), users_.end(), [](const auto& a, const auto& b) { return a->Number() < b->Number(); });
  return added;
}

bool TDataCenter::CreateUserRows(TUser& user, std::string& error) {
  const int number = user.Number();
  struct NoteBook {
    int kind;
    const char* name;
    int template_book;
    int deletable;
  };
  // The sentence note book takes the sentence defaults (book 0), unlike the original word default.
  const NoteBook note_books[] = {{kWordBook, "阅读笔记本", kWordDefaultsBook, 0},
                                 {kWordBook, "听说笔记本", kWordDefaultsBook, 0},
                                 {kSentenceBook, "句子笔记本", kSentenceDefaultsBook, 0},
                                 {kWordBook, "例子笔记本", kWordDefaultsBook, 2}};
  // Interface rows come first, then the two main books, then the four note books, then the
  // defaults.
  if (!channel_.RunSql("insert into Interface (USER_ID, Style, SEQUENCE, CHOICE, NUMBEREX, EXPLAIN) select ?, Style, "
                       "SEQUENCE, CHOICE, NUMBEREX, EXPLAIN from Interface where USER_ID = ?",
                       {Int(number), Int(kCounterUser)})) {
    error = channel_.LastError();
    return false;
  }
  user.AddBook(kWordBook, "", true, 0, kWordDefaultsBook, kCounterUser, error);
  if (!error.empty()) return false;
  user.AddBook(kSentenceBook, "", true, 0, kSentenceDefaultsBook, kCounterUser, error);
  if (!error.empty()) return false;
  for (const NoteBook& book : note_books) {
    user.AddBook(book.kind, book.name, false, book.deletable, book.template_book, kCounterUser, error);
    if (!error.empty()) return false;
  }
  // ResetStudyTime runs after CopyDefaultsTo so that the study-time entries just copied are
  // zeroed.
  if (!TUserConfig::CopyDefaultsTo(channel_, number) || !ResetStudyTime(number) || !CopyTemplateRows(number, error)) {
    if (error.empty()) error = channel_.LastError();
    return false;
  }
  return true;
}

bool TDataCenter::DeleteUser(TUser* user, std::string& why) {
  if (user == nullptr) {
    why = "没有选中用户。";
    return false;
  }
  if (user->IsTemplate()) {
    why = "模板用户不能删除。";
    return false;
  }
  // Administrators maintain the users; deleting one could leave nobody who can.
  if (user->IsAdministrator()) {
    why = "管理员不能删除。";
    return false;
  }
  // A current user who is not logged in may be deleted; current_ is cleared below.
  if (user == current_ && user->IsLoggedIn()) {
    why = "不能删除正在使用的用户，请先切换到其他用户。";
    return false;
  }
  const int number = user->Number();
  std::vector<SqlStatement> deletes;
  // Each table loses every row keyed on the user's number. PressCount names its column UserID and
  // so gets its own statement.
  for (const char* table : {"USERS", "USERBOOKS", "Zidezo", "Config", "UserBookConfig", "Interface", "UserWordInfo",
                            "UserSentenceInfo", "Relation", "RelationWord", "Category", "TotalSentences",
                            "CategoryHardness", "LinkWords", "SentenceLinks"}) {
    deletes.push_back({std::string("delete from ") + table + " where User_ID = ?", {Int(number)}});
  }
  deletes.push_back({"delete from PressCount where UserID = ?", {Int(number)}});
  if (!channel_.ExecSqlList(deletes)) {
    why = "删除用户失败：" + channel_.LastError();
    return false;
  }
  // The folder goes only after the rows, so a failure never leaves rows without their folder.
  std::error_code ignored;
  fs::remove_all(paths_.UserFolder(number), ignored);
  if (current_ == user) current_ = nullptr;
  // Erasing the owning pointer destroys the user, so the caller's pointer must not be used
  // afterwards.
  users_.erase(std::remove_if(users_.begin(), users_.end(), [&](const auto& u) { return u.get() == user; }), users_.end());
  return true;
}

bool TDataCenter::MarkUserActive(int user) {
  // The next sequence is one above the highest of all users, so the latest login is always the
  // largest; 41 becomes 42, and an empty column gives 1.
  const int next = static_cast<int>(channel_.QueryInteger("select Max(Active_Sequence) from USERS").value_or(0)) + 1;
  if (!channel_.ExecSql("update USERS set Active_Sequence = ? where User_ID = ?", {Int(next), Int(user)})) return false;
  // The in-memory copy is updated so that LastActiveLearnerIndex agrees without reloading.
  if (TUser* found = FindUser(user)) found->active_sequence_ = next;
  return true;
}

std::vector<int> TDataCenter::AllUserNumbers() {
  // -1 comes ahead of every stored number; a failed query returns only {-1}.
  std::vector<int> numbers{-1};
  auto rows = channel_.Query("select User_ID from USERS order by User_ID");
  if (rows) {
    for (rows->First(); !rows->Eof(); rows->Next()) numbers.push_back(rows->AsInt("User_ID"));
  }
  return numbers;
}

bool TDataCenter::ResetStudyTime(int user) {
  // Zeroes NUMBEREX for the twenty Config entries with SEQUENCE 43 .. 62 inclusive.
  return channel_.ExecSql("update Config set NUMBEREX = 0 where USER_ID = ? and 43 <= SEQUENCE and SEQUENCE <= 62", {Int(user)});
}

TVoices& TDataCenter::Voices() {
  // Voices are created on first use only.
  if (!voices_) voices_ = std::make_unique<TVoices>();
  return *voices_;
}

void TDataCenter::ApplyVoiceSettings(const TUserConfig& config) {
  TVoices& voices = Voices();
  // Without an available voice, the user's voice, rate and volume settings are not applied.
  if (!voices.Available() || voices.Count() == 0) return;
  voices.Select(config.Key(UserKey::kVoice));
  voices.SetRate(config.Key(UserKey::kSpeechRate));
  voices.SetVolume(config.Key(UserKey::kSpeechVolume));
}

void TDataCenter::AddRecentFile(int user, const std::string& list, const std::string& path) {
  zidezo::AddRecentFile(paths_.SettingsFile().string(), user, list, path);
}

std::vector<std::string> TDataCenter::RecentFiles(int user, const std::string& list) {
  return zidezo::RecentFiles(paths_.SettingsFile().string(), user, list);
}

}  // namespace zidezo
