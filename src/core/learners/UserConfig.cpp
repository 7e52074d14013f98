/*
 * Keeps one user's numbered settings from table Config in a key-to-number map and writes them
 * back. Load fills the map with the stored keys only, passing each number through ReadRule, and
 * Key falls back to DefaultValue for any key not in the map. Writes go through WriteKeys, which
 * turns each key into an update-or-insert pair and sends the whole list through one ExecSqlList
 * call. StoreAll and CopyDefaultsTo rebuild a user's rows from the cached values plus the template
 * user's texts. Load sets user_, so it must run before any per-user read or write.
 */
#include "learners/UserConfig.h"

#include <algorithm>

#include "data/AdoChannel.h"

namespace zidezo {

namespace {

// Appends first to last inclusive to the copy it takes, adding nothing when first > last. Chaining
// calls in ascending order keeps the result sorted.
std::vector<int> KeyRange(std::vector<int> keys, int first, int last) {
  for (int key = first; key <= last; ++key) keys.push_back(key);
  return keys;
}

// Keys 30 to 40 are the grade colours, addressed by grade mod 11.
int ColourKeyOf(int n) { return UserKey::kGradeColourBase + ((n % 11) + 11) % 11; }

// Writes a value whether or not the row exists yet: a missing row is created with the
// template user's text, so a setting chosen by the user is never dropped silently.
std::vector<SqlStatement> UpsertKey(int user, int key, int value) {
  // At most one statement changes anything: the update hits an existing row, and the insert runs
  // only when no row exists. For example, with user 5, key 10 and no row, the insert copies user
  // 2's CHOICE for key 10, or '' if user 2 has none.
  return {
      {"update Config set NUMBEREX = ? where USER_ID = ? and SEQUENCE = ?", {Int(value), Int(user), Int(key)}},
      {"insert into Config(NUMBEREX, USER_ID, SEQUENCE, CHOICE) "
       "select ?, ?, ?, coalesce((select CHOICE from Config where USER_ID = ? and SEQUENCE = ? limit 1), '') "
       "where not exists (select 1 from Config where USER_ID = ? and SEQUENCE = ?)",
       {Int(value), Int(user), Int(key), Int(kConfigTemplateUser), Int(key), Int(user), Int(key)}},
  };
}

}  // namespace

TUserConfig::TUserConfig(TAdoChannel& channel) : channel_(channel) {}

const std::vector<int>& TUserConfig::StoredKeys() {
  // The list is ascending (1..85, then 101..106), which the binary_search in Load requires.
  static const std::vector<int> keys =
      KeyRange(KeyRange({}, 1, 85), UserKey::kFirstPrintSetting, UserKey::kLastPrintSetting);
  return keys;
}

const std::vector<int>& TUserConfig::SettingsKeys() {
  static const std::vector<int> keys = KeyRange(KeyRange({}, 1, 29), UserKey::kReserved41, UserKey::kReadingFont);
  // Extends 1..29, 41, 42 with 64..71.
  static const std::vector<int> with_exercises =
      KeyRange(keys, UserKey::kExerciseAnswerColour, UserKey::kExaminationMode);
  return with_exercises;
}

int TUserConfig::DefaultValue(int key) {
  using namespace UserKey;
  switch (key) {
    case kUseRelationColours:
    case kSpeakOnClick:
    case kShowReciteState:
    case kShowExampleTranslation:
      return 1;
    case kRelationColour:
      return 16711680;
    case kSecondRelationColour:
      return 8388736;
    case kFirstColumnWidth:
      return 140;
    case kFontSize:
      return 12;
    case kSubtitleHeight:
      return kMinimumSubtitleHeight;
    case kSubtitleFontSize:
      return kMinimumSubtitleFontSize;
    case kTypedAnswerBackground:
      return kDefaultTypedAnswerBackground;
    default:
      // Keys 30 to 40 are the grade colours.
      if (key >= kGradeColourBase && key <= kGradeColourBase + 10) return kWhite;
      return 0;
  }
}

int TUserConfig::ReadRule(int key, int stored) {
  using namespace UserKey;
  // For example, a stored 40 for key 66 reads as 60, -1 for key 17 reads as 0, and 0 for key 68
  // reads as 12639424.
  switch (key) {
    case kTextColour:
      return stored == -1 ? 0 : stored;
    case kSubtitleHeight:
      return std::max(stored, kMinimumSubtitleHeight);
    case kSubtitleFontSize:
      return std::max(stored, kMinimumSubtitleFontSize);
    case kTypedAnswerBackground:
      return stored == 0 ? kDefaultTypedAnswerBackground : stored;
    default:
      return stored;
  }
}

bool TUserConfig::Load(int user) {
  user_ = user;
  // The cache is emptied before the query, so a failed load leaves only defaults, while user_
  // still changes.
  values_.clear();
  auto rows = channel_.Query("select NUMBEREX, SEQUENCE from CONFIG where USER_ID = ? order by SEQUENCE", {Int(user)});
  if (!rows) return false;
  const auto& stored = StoredKeys();
  for (; !rows->Eof(); rows->Next()) {
    const int key = rows->AsInt("SEQUENCE");
    // Rows for keys outside StoredKeys are ignored.
    if (!std::binary_search(stored.begin(), stored.end(), key)) continue;
    values_[key] = ReadRule(key, rows->AsInt("NUMBEREX"));
  }
  return true;
}

int TUserConfig::Key(int key) const {
  const auto found = values_.find(key);
  return found == values_.end() ? DefaultValue(key) : found->second;
}

void TUserConfig::Set(int key, int value) { values_[key] = value; }

bool TUserConfig::WriteKeys(const std::vector<int>& keys) {
  std::vector<SqlStatement> statements;
  for (int key : keys) {
    // Key supplies the default for keys never loaded or set, so every listed key gets a row.
    auto pair = UpsertKey(user_, key, Key(key));
    statements.insert(statements.end(), pair.begin(), pair.end());
  }
  return channel_.ExecSqlList(statements);
}

bool TUserConfig::SaveSettings() { return WriteKeys(SettingsKeys()); }

bool TUserConfig::SavePrintSettings() {
  std::vector<int> keys;
  for (int key = UserKey::kFirstPrintSetting; key <= UserKey::kLastPrintSetting; ++key) keys.push_back(key);
  return WriteKeys(keys);
}

bool TUserConfig::SetKey(int key, int value) {
  values_[key] = value;
  return WriteKeys({key});
}

std::optional<std::string> TUserConfig::KeyText(int key) const {
  // Reads the table directly, not the cache. It returns nullopt when the query fails and an empty
  // string when there is no row.
  auto rows = channel_.Query("select CHOICE from Config where USER_ID = ? and SEQUENCE = ?", {Int(user_), Int(key)});
  if (!rows) return std::nullopt;
  return rows->Eof() ? std::string() : rows->AsText("CHOICE");
}

bool TUserConfig::SetKeyText(int key, const std::string& text) {
  // A newly inserted row takes its number from Key, and its text is the one given here rather than
  // the template's.
  return channel_.ExecSqlList({
      {"update Config set CHOICE = ? where USER_ID = ? and SEQUENCE = ?", {Text(text), Int(user_), Int(key)}},
      {"insert into Config(NUMBEREX, USER_ID, SEQUENCE, CHOICE) select ?, ?, ?, ? "
       "where not exists (select 1 from Config where USER_ID = ? and SEQUENCE = ?)",
       {Int(Key(key)), Int(user_), Int(key), Text(text), Int(user_), Int(key)}},
  });
}

bool TUserConfig::StoreAll(int target_user) {
  // Texts come from the template user, never from target_user's own rows.
  auto texts = channel_.Query("select CHOICE, SEQUENCE from CONFIG where USER_ID = ? order by SEQUENCE",
                              {Int(kConfigTemplateUser)});
  if (!texts) return false;
  std::map<int, std::string> choice;
  for (; !texts->Eof(); texts->Next()) choice.emplace(texts->AsInt("SEQUENCE"), texts->AsText("CHOICE"));

  std::vector<SqlStatement> statements;
  // Deleting first drops any target rows outside StoredKeys.
  statements.push_back({"delete from CONFIG where USER_ID = ?", {Int(target_user)}});
  for (int key : StoredKeys()) {
    const auto text = choice.find(key);
    statements.push_back({"insert into CONFIG(NUMBEREX, USER_ID, SEQUENCE, CHOICE) values (?, ?, ?, ?)",
                          {Int(Key(key)), Int(target_user), Int(key),
                           Text(text == choice.end() ? std::string() : text->second)}});
  }
  return channel_.ExecSqlList(statements);
}

int TUserConfig::ColourKey(int n) const {
  // Reads the table, not the cache. The index wraps: n = 12 gives key 31, and n = -1 gives key 40.
  const auto value = channel_.QueryInteger("select NUMBEREX from Config where USER_ID = ? and SEQUENCE = ?",
                                           {Int(user_), Int(ColourKeyOf(n))});
  return value ? static_cast<int>(*value) : UserKey::kWhite;
}

bool TUserConfig::SetColourKey(int n, int value) {
  const int key = ColourKeyOf(n);
  if (!channel_.ExecSql("update Config set NUMBEREX = ? where USER_ID = ? and SEQUENCE = ?",
                        {Int(value), Int(user_), Int(key)}))
    return false;
  // A missing row updates nothing, so the call fails and the cache is left unchanged.
  if (channel_.Changes() == 0) return false;
  values_[key] = value;
  return true;
}

TUserConfig TUserConfig::LoadDefaults(TAdoChannel& channel) {
  TUserConfig defaults(channel);
  // The result of Load is ignored, so on failure Key returns plain defaults.
  defaults.Load(kConfigTemplateUser);
  return defaults;
}

bool TUserConfig::CopyDefaultsTo(TAdoChannel& channel, int new_user) {
  TUserConfig config(channel);
  if (!config.Load(kConfigTemplateUser)) return false;
  // Zeroes keys 43 to 62 (the study-time counters) in memory before they are copied.
  for (int key = UserKey::kFirstStudyTime; key <= UserKey::kLastStudyTime; ++key) config.Set(key, 0);
  return config.StoreAll(new_user);
}

}  // namespace zidezo
