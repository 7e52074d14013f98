/*
 * Moves the shipped help manual and related shipped rows into an installation's Config database,
 * and checks the stored help afterwards. ReadManualIndex parses and validates help/index.tsv into
 * TManualEntry values. ReadManualDocument expands include directives in a topic's HTML.
 * AddManualTopics packs each topic under the key and inserts those whose code the Help table
 * lacks. CompleteHelpContent runs that step, the Tips and PressCount completions and the
 * press-count copy in one transaction, and CheckHelpContent reads the topics back to report any
 * that cannot be unpacked.
 */
#include "learners/HelpManual.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "base/Files.h"
#include "base/Text.h"
#include "crypto/HelpDocument.h"
#include "data/AdoChannel.h"
#include "data/ReferenceContent.h"
#include "learners/User.h"

namespace zidezo {
namespace {

// Chapters run from 0 to kChapterCount - 1, that is 0 to 5.
constexpr int kChapterCount = 6;
constexpr const char* kIncludeOpen = "<!--#include \"";
constexpr const char* kIncludeClose = "\"-->";

// The code must be exactly 32 characters, and only digits and uppercase A to F are accepted, so a
// lowercase code is refused.
bool IsHelpCode(const std::string& code) {
  return code.size() == 32 && std::all_of(code.begin(), code.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
         });
}

// Column names match without regard to case. A missing column throws instead of returning a
// sentinel, so callers can index rows with the result directly.
std::size_t Column(const TableFile& table, const std::filesystem::path& file, const char* name) {
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    if (EqualsNoCase(table.columns[i], name)) return i;
  }
  throw std::runtime_error(file.string() + "：缺少列 " + name);
}

// The whole trimmed text must be consumed: " 12 " gives 12, while "12a" stops after two characters
// and is refused. Non-numeric or out-of-range text throws inside stoi and ends in the same error.
int Number(const std::string& text, const std::string& where) {
  try {
    std::size_t used = 0;
    const int value = std::stoi(Trim(text), &used);
    if (used == Trim(text).size()) return value;
  } catch (const std::exception&) {
  }
  throw std::runtime_error(where + "：\"" + text + "\" 不是整数");
}

std::string Where(const std::filesystem::path& file, int line) {
  return file.string() + " 第" + std::to_string(line) + "行";
}

// Inserts the rows of a shipped table that the installation lacks; the key columns say what "lacks"
// means. Rows of users the installation does not have are left out.
bool AddMissingRows(TAdoChannel& channel, const std::filesystem::path& file, const std::string& table_name,
                    const std::vector<std::string>& key_columns, std::string& error) {
  // A shipped table that is absent counts as nothing to add, not as an error.
  if (!std::filesystem::exists(file)) return true;
  const TableFile table = ReadTableFile(file);
  std::string condition;
  // Example: keys LayerID and LayerKey give "LayerID = ? and LayerKey = ?".
  for (const std::string& key : key_columns) condition += (condition.empty() ? "" : " and ") + key + " = ?";
  const bool per_user = std::find(key_columns.begin(), key_columns.end(), "UserID") != key_columns.end();
  // The row's own values are selected as constants and inserted only when no row matches the keys,
  // so running again adds nothing twice. Parameters must follow the placeholders in order: every
  // column, then the keys, then UserID once more for the user check.
  std::string sql = "insert into " + table_name + " (" + Join(table.columns, ", ") + ") select " +
                    Placeholders(table.columns.size()) + " where not exists (select 1 from " + table_name +
                    " where " + condition + ")";
  // A row whose UserID is absent from USERS is skipped without failing.
  if (per_user) sql += " and exists (select 1 from USERS where User_ID = ?)";
  for (std::size_t row = 0; row < table.rows.size(); ++row) {
    SqlParams params;
    for (const std::string& value : table.rows[row]) params.push_back(Text(value));
    for (const std::string& key : key_columns) params.push_back(Text(table.rows[row][Column(table, file, key.c_str())]));
    if (per_user) params.push_back(Text(table.rows[row][Column(table, file, "UserID")]));
    if (!channel.RunSql(sql, params)) {
      // The error names the file and line of the failing row; rows inserted before it are left for
      // the caller's transaction to undo.
      error = Where(file, table.line_numbers[row]) + "：" + channel.LastError();
      return false;
    }
  }
  return true;
}

// Every learner gets the template's rows he lacks, unused, as a new learner gets them.
bool AddMissingPressCounts(TAdoChannel& channel, std::string& error) {
  // Copies every row of user kCounterUser to each other user except kTemplateUser and
  // kCounterUser. ClickCount is reset to 0 and Visible is kept, and each LayerID/LayerKey pair a
  // user already has is skipped. The three parameters are, in order, the source user and the two
  // excluded users.
  const bool ok = channel.RunSql(
      "insert into PressCount (UserID, LayerID, LayerKey, ClickCount, Visible) "
      "select u.User_ID, p.LayerID, p.LayerKey, 0, p.Visible from USERS u, PressCount p "
      "where p.UserID = ? and u.User_ID not in (?, ?) and not exists (select 1 from PressCount q "
      "where q.UserID = u.User_ID and q.LayerID = p.LayerID and q.LayerKey = p.LayerKey)",
      {Int(kCounterUser), Int(kTemplateUser), Int(kCounterUser)});
  if (!ok) error = "快捷键的使用次数没有补上：" + channel.LastError();
  return ok;
}

}  // namespace

std::filesystem::path ManualFolder(const std::filesystem::path& data_dir) { return data_dir / "help"; }

std::vector<TManualEntry> ReadManualIndex(const std::filesystem::path& data_dir) {
  const auto file = ManualFolder(data_dir) / "index.tsv";
  const TableFile table = ReadTableFile(file);
  // All five columns are located before any row is read, so a missing column fails at once, naming
  // the file.
  const std::size_t chapter = Column(table, file, "Category"), sequence = Column(table, file, "Sequence"),
                    code = Column(table, file, "HashCode"), title = Column(table, file, "Title"),
                    document = Column(table, file, "File");
  std::vector<TManualEntry> entries;
  std::set<std::string> codes;
  for (std::size_t row = 0; row < table.rows.size(); ++row) {
    const auto& values = table.rows[row];
    const std::string where = Where(file, table.line_numbers[row]);
    TManualEntry entry;
    entry.chapter = Number(values[chapter], where);
    entry.sequence = Number(values[sequence], where);
    entry.code = Trim(values[code]);
    entry.title = Trim(values[title]);
    entry.file = ManualFolder(data_dir) / Trim(values[document]);
    entry.line = table.line_numbers[row];
    // The checks run in this order, so a row with several faults reports the first.
    if (entry.chapter < 0 || entry.chapter >= kChapterCount) throw std::runtime_error(where + "：章号应在 0 到 5 之间");
    if (!IsHelpCode(entry.code)) throw std::runtime_error(where + "：帮助代码应为 32 位大写十六进制数字");
    // insert returns false for a code seen earlier in the index, so a duplicate is an error naming
    // the later line.
    if (!codes.insert(entry.code).second) throw std::runtime_error(where + "：帮助代码 " + entry.code + " 重复");
    if (entry.title.empty()) throw std::runtime_error(where + "：缺少标题");
    if (!std::filesystem::is_regular_file(entry.file)) throw std::runtime_error(where + "：没有文件 " + entry.file.string());
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::string ReadManualDocument(const TManualEntry& entry) {
  std::string document = ReadWholeFile(entry.file);
  std::size_t at = 0;
  // The search resumes after the inserted text, so an include inside an included file is not
  // expanded.
  while ((at = document.find(kIncludeOpen, at)) != std::string::npos) {
    const std::size_t name_start = at + std::string(kIncludeOpen).size();
    const std::size_t name_end = document.find(kIncludeClose, name_start);
    if (name_end == std::string::npos) throw std::runtime_error(entry.file.string() + "：包含指令没有结束");
    const std::string name = document.substr(name_start, name_end - name_start);
    // A name holding a slash or ".." is refused; any other name is read from the topic file's own
    // folder.
    if (name.find('/') != std::string::npos || name.find("..") != std::string::npos) {
      throw std::runtime_error(entry.file.string() + "：只能包含手册文件夹中的文件，而不是“" + name + "”");
    }
    const std::string part = ReadWholeFile(entry.file.parent_path() / name);
    // Replaces everything from the opening marker through the end of the closing one. Example: at
    // 10 with name "k.html", name_start is 24 and name_end is 30, so 30 + 4 - 10 = 24 characters
    // are replaced.
    document.replace(at, name_end + std::string(kIncludeClose).size() - at, part);
    at += part.size();
  }
  return document;
}

bool AddManualTopics(TAdoChannel& channel, const std::filesystem::path& data_dir, std::string_view key,
                     std::string& error, int* added) {
  // added is optional and counts only the topics this call inserts.
  if (added) *added = 0;
  try {
    std::set<std::string> stored;
    auto codes = channel.Query("select HashCode from Help");
    if (!codes) throw std::runtime_error("读不到帮助表：" + channel.LastError());
    // Codes are trimmed on both sides of the comparison, so blanks around a stored code do not
    // cause a second copy.
    for (codes->First(); !codes->Eof(); codes->Next()) stored.insert(Trim(codes->AsText("HashCode")));
    // The index is read and validated on every call, so a bad index fails even when every topic is
    // already stored; topic files are read only for missing codes.
    for (const TManualEntry& entry : ReadManualIndex(data_dir)) {
      if (stored.count(entry.code)) continue;
      const Bytes content = PackHelpDocument(ReadManualDocument(entry), key);
      // ID is the current maximum plus one, or 1 for an empty table, computed in the same
      // statement as the insert.
      const bool ok = channel.RunSql(
          "insert into Help (ID, Category, Tilte, HashCode, Sequence, Content) "
          "select coalesce(max(ID), 0) + 1, ?, ?, ?, ?, ? from Help",
          {Int(entry.chapter), Text(entry.title), Text(entry.code), Int(entry.sequence), Blob(content)});
      if (!ok) throw std::runtime_error("帮助主题《" + entry.title + "》没有保存：" + channel.LastError());
      if (added) ++*added;
    }
  } catch (const std::exception& failure) {
    error = failure.what();
    return false;
  }
  return true;
}

bool CompleteHelpContent(TAdoChannel& channel, const std::filesystem::path& data_dir, std::string_view key,
                         std::string& error) {
  const auto config = data_dir / "tables" / "Config";
  try {
    // The steps run in this order and the chain stops at the first that returns false. Each step
    // sets error itself, so the message is the failing step's.
    return channel.InTransaction([&] {
      return AddManualTopics(channel, data_dir, key, error) &&
             AddMissingRows(channel, config / "Tips.tsv", "Tips", {"LayerID", "LayerKey"}, error) &&
             AddMissingRows(channel, config / "PressCount.tsv", "PressCount", {"UserID", "LayerID", "LayerKey"}, error) &&
             AddMissingPressCounts(channel, error);
    });
  } catch (const std::exception& failure) {
    error = failure.what();
    return false;
  }
}

// Every stored topic is unpacked with the key, and one that yields nothing is reported by title.
// An empty table adds a problem of its own, so an empty result means at least one topic exists and
// all of them unpack.
std::vector<std::string> CheckHelpContent(TAdoChannel& channel, std::string_view key) {
  std::vector<std::string> problems;
  auto topics = channel.Query("select Tilte, Content from Help order by Category, Sequence");
  if (!topics) return {"读不到帮助表：" + channel.LastError()};
  int count = 0;
  for (topics->First(); !topics->Eof(); topics->Next()) {
    ++count;
    const auto document = UnpackHelpDocument(topics->AsBlob("Content"), key);
    if (!document) {
      problems.push_back("帮助主题《" + topics->AsText("Tilte") + "》无法读取");
    }
  }
  if (count == 0) problems.push_back("缺少使用手册（帮助表是空的）");
  return problems;
}

}  // namespace zidezo
