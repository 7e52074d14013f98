/*
 * Turns a deck's SQLite collection database, held in memory, into a TCollection of note types and
 * notes. ReadCollection attaches the bytes as a read-only in-memory database and runs a quick
 * integrity check. It reads the note types from the notetypes and fields tables when both exist,
 * and from the JSON in col.models otherwise. It then reads every note in id order, splitting its
 * fields and requiring its type to be known. Only types that some note uses are kept, and limits
 * on note count and fields per note refuse oversized collections.
 */
#include "decks/DeckCollection.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "base/Text.h"
#include "decks/internal/Json.h"

namespace zidezo::decks {

// This is a linear search over the kept types; it returns null when no type has the id, including
// a type that no note used.
const TNoteType* TCollection::Type(std::int64_t id) const {
  for (const TNoteType& type : types) {
    if (type.id == id) return &type;
  }
  return nullptr;
}

namespace {

struct TCloseDatabase {
  // The deleters close the database and statements on every early return.
  void operator()(sqlite3* database) const { sqlite3_close(database); }
};
using TDatabase = std::unique_ptr<sqlite3, TCloseDatabase>;

struct TFinalize {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using TStatement = std::unique_ptr<sqlite3_stmt, TFinalize>;

constexpr const char* kDamaged = "卡组的数据库已损坏";

TStatement Prepare(sqlite3* database, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  // A failure gives an empty handle; callers take the reason from sqlite3_errmsg.
  if (sqlite3_prepare_v2(database, sql, -1, &statement, nullptr) != SQLITE_OK) return nullptr;
  return TStatement(statement);
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  // The length comes from sqlite3_column_bytes, so text containing NUL bytes keeps them; a NULL
  // value gives an empty string.
  return text == nullptr ? std::string() : std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

bool HasTable(sqlite3* database, const char* name) {
  TStatement statement = Prepare(database, "select count(*) from sqlite_master where type = 'table' and name = ?");
  if (!statement) return false;
  sqlite3_bind_text(statement.get(), 1, name, -1, SQLITE_STATIC);
  // A failed prepare and a missing table both give false.
  return sqlite3_step(statement.get()) == SQLITE_ROW && sqlite3_column_int(statement.get(), 0) > 0;
}

bool ReadClassicTypes(sqlite3* database, std::map<std::int64_t, TNoteType>& types, std::string& error) {
  TStatement statement = Prepare(database, "select models from col limit 1");
  if (!statement || sqlite3_step(statement.get()) != SQLITE_ROW) {
    error = "卡组的数据库中没有笔记类型（col.models）";
    return false;
  }
  std::string parse_error;
  const auto models = internal::ParseJson(ColumnText(statement.get(), 0), parse_error);
  if (!models || models->kind != internal::TJson::Kind::Object) {
    error = "卡组的笔记类型（col.models）不是有效的 JSON：" + parse_error;
    return false;
  }
  for (const auto& [key, model] : models->members) {
    TNoteType type;
    const internal::TJson* id = model.Member("id");
    // The model's own id member is preferred to its key; strtoll gives 0 for text that is not a
    // number.
    type.id = std::strtoll((id != nullptr ? id->Text() : key).c_str(), nullptr, 10);
    if (const internal::TJson* name = model.Member("name")) type.name = name->Text();
    const internal::TJson* fields = model.Member("flds");
    // One model without a field array, or with more than kMaxNoteFields fields, fails the whole
    // collection.
    if (fields == nullptr || fields->kind != internal::TJson::Kind::Array || fields->items.size() > kMaxNoteFields) {
      error = "卡组的笔记类型「" + type.name + "」没有有效的字段表";
      return false;
    }
    std::vector<std::pair<double, std::string>> ordered;
    for (const internal::TJson& field : fields->items) {
      const internal::TJson* ord = field.Member("ord");
      const internal::TJson* name = field.Member("name");
      // A field without ord takes its position in the list, and a field without a name gets an
      // empty name.
      ordered.emplace_back(ord != nullptr ? ord->number : static_cast<double>(ordered.size()), name != nullptr ? name->Text() : "");
    }
    // Sorting by ord lines up note field i with name i. The sort is stable, so equal ords keep
    // list order, and ords 1 then 0 give the two names in reversed order.
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [ord, name] : ordered) type.fields.push_back(std::move(name));
    // When two models share an id, the later one replaces the earlier.
    types[type.id] = std::move(type);
  }
  return true;
}

bool ReadNewerTypes(sqlite3* database, std::map<std::int64_t, TNoteType>& types, std::string& error) {
  TStatement kinds = Prepare(database, "select id, name from notetypes");
  // Rows are ordered by type and ord, so each type's names are appended in field order.
  TStatement fields = Prepare(database, "select ntid, name from fields order by ntid, ord");
  if (!kinds || !fields) {
    error = std::string(kDamaged) + "（笔记类型表不可读：" + sqlite3_errmsg(database) + "）";
    return false;
  }
  while (sqlite3_step(kinds.get()) == SQLITE_ROW) {
    TNoteType type;
    type.id = sqlite3_column_int64(kinds.get(), 0);
    type.name = ColumnText(kinds.get(), 1);
    types[type.id] = std::move(type);
  }
  while (sqlite3_step(fields.get()) == SQLITE_ROW) {
    auto found = types.find(sqlite3_column_int64(fields.get(), 0));
    // Fields of a type that is missing from notetypes are skipped.
    if (found == types.end()) continue;
    if (found->second.fields.size() >= kMaxNoteFields) {
      error = "卡组的笔记类型「" + found->second.name + "」字段太多";
      return false;
    }
    found->second.fields.push_back(ColumnText(fields.get(), 1));
  }
  return true;
}

}  // namespace

std::optional<TCollection> ReadCollection(const Bytes& database_bytes, std::string& error) {
  // An SQLite file starts with a 100-byte header whose first 16 bytes are its format string plus
  // the terminating NUL; anything shorter is refused before SQLite sees it.
  if (database_bytes.size() < 100 || std::memcmp(database_bytes.data(), "SQLite format 3", 16) != 0) {
    error = "卡组中的集合不是 SQLite 数据库";
    return std::nullopt;
  }
  sqlite3* raw = nullptr;
  if (sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(raw);
    error = "无法打开卡组的数据库";
    return std::nullopt;
  }
  TDatabase database(raw);
  // SQLite reads the image in place (read-only); the bytes outlive the database.
  auto* image = const_cast<unsigned char*>(database_bytes.data());
  const auto size = static_cast<sqlite3_int64>(database_bytes.size());
  // Given the same value for size and buffer size, and with the read-only flag, SQLite neither
  // grows nor frees the image.
  if (sqlite3_deserialize(raw, "main", image, size, size, SQLITE_DESERIALIZE_READONLY) != SQLITE_OK) {
    error = std::string(kDamaged) + "：" + sqlite3_errmsg(raw);
    return std::nullopt;
  }
  {
    // quick_check returns a single row "ok" when it finds no damage; otherwise its first row
    // describes the problem and becomes the error.
    TStatement check = Prepare(raw, "pragma quick_check");
    if (!check || sqlite3_step(check.get()) != SQLITE_ROW || ColumnText(check.get(), 0) != "ok") {
      error = std::string(kDamaged) + "：" + (check ? ColumnText(check.get(), 0) : std::string(sqlite3_errmsg(raw)));
      return std::nullopt;
    }
  }
  if (!HasTable(raw, "notes")) {
    error = "卡组的数据库中没有笔记表（notes）";
    return std::nullopt;
  }
  std::map<std::int64_t, TNoteType> types;
  // The newer layout is chosen only when both of its tables exist; otherwise col.models is read.
  const bool newer = HasTable(raw, "notetypes") && HasTable(raw, "fields");
  if (!(newer ? ReadNewerTypes(raw, types, error) : ReadClassicTypes(raw, types, error))) return std::nullopt;

  TCollection collection;
  TStatement notes = Prepare(raw, "select id, mid, flds from notes order by id");
  if (!notes) {
    error = std::string(kDamaged) + "（笔记表不可读：" + sqlite3_errmsg(raw) + "）";
    return std::nullopt;
  }
  std::map<std::int64_t, bool> used;
  int step = SQLITE_ROW;
  while ((step = sqlite3_step(notes.get())) == SQLITE_ROW) {
    // The check runs before each note is added, so exactly kMaxNotes notes are accepted and one
    // more fails.
    if (collection.notes.size() >= kMaxNotes) {
      error = "卡组中的笔记太多（最多 " + std::to_string(kMaxNotes) + " 条）";
      return std::nullopt;
    }
    TNote note;
    note.id = sqlite3_column_int64(notes.get(), 0);
    note.type = sqlite3_column_int64(notes.get(), 1);
    const auto found = types.find(note.type);
    if (found == types.end()) {
      error = "卡组中的笔记 " + std::to_string(note.id) + " 属于不存在的笔记类型 " + std::to_string(note.type);
      return std::nullopt;
    }
    // Fields are separated by the 0x1f unit separator.
    note.fields = Split(ColumnText(notes.get(), 2), '\x1f');
    if (note.fields.size() > kMaxNoteFields) {
      error = "卡组中的笔记 " + std::to_string(note.id) + " 字段太多";
      return std::nullopt;
    }
    // A note with fewer fields than its type (a type edited later) reads the missing ones as empty.
    note.fields.resize(std::max(note.fields.size(), found->second.fields.size()));
    used[note.type] = true;
    collection.notes.push_back(std::move(note));
  }
  // The loop also stops on an error code; only SQLITE_DONE means every row was read.
  if (step != SQLITE_DONE) {
    error = std::string(kDamaged) + "：" + sqlite3_errmsg(raw);
    return std::nullopt;
  }
  // The map yields types in id order, and types that no note uses are dropped.
  for (auto& [id, type] : types) {
    if (used.count(id) > 0) collection.types.push_back(std::move(type));
  }
  return collection;
}

}  // namespace zidezo::decks
