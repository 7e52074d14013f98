/*
 * Loads reference rows from tab-separated files under data_dir/tables/<base_name> into a new
 * database. ReadTableFile turns one file into a header and rows. It skips blank and comment lines
 * but keeps the real line numbers for messages. ToSqlValue converts each field by the type the
 * catalogue gives its column. Every problem is thrown as a runtime_error naming the file and line,
 * and LoadReferenceTables turns it into its error text and a false result.
 */
#include "data/ReferenceContent.h"

#include <algorithm>
#include <charconv>
#include <sstream>
#include <stdexcept>

#include "base/Files.h"
#include "base/Text.h"
#include "data/AdoChannel.h"
#include "data/Catalogue.h"

namespace zidezo {
namespace {

// A field that is exactly this marker is NULL; Unescape returns it untouched so ToSqlValue can
// still see it.
constexpr const char* kNullMarker = "\\N";
constexpr const char* kFilePrefix = "@file:";

std::string Unescape(const std::string& raw) {
  if (raw == kNullMarker) return raw;
  std::string value;
  value.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\\' && i + 1 < raw.size()) {
      const char next = raw[i + 1];
      if (next == 't' || next == 'n' || next == 'r' || next == '\\') {
        value += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : '\\';
        ++i;
        continue;
      }
    }
    value += raw[i];
  }
  return value;
}

std::string Location(const std::filesystem::path& file, int line) {
  return file.string() + " 第" + std::to_string(line) + "行";
}

SqlValue ToSqlValue(const std::string& value, ColumnType type, const std::filesystem::path& data_dir,
                    const std::string& where) {
  if (value == kNullMarker) return Null();
  // "@file:name" reads the whole named file relative to data_dir. Blob columns get its bytes and
  // every other column type gets it as text, with no number parsing.
  if (StartsWith(value, kFilePrefix)) {
    const auto path = data_dir / value.substr(std::string(kFilePrefix).size());
    std::string content = ReadWholeFile(path);
    if (type == ColumnType::Blob) return Blob(ToBytes(content));
    return Text(std::move(content));
  }
  switch (type) {
    case ColumnType::Integer: {
      std::int64_t number = 0;
      const std::string trimmed = Trim(value);
      auto result = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), number);
      // Integers are trimmed, then must be consumed entirely: " 42 " gives 42, while "42x" or ""
      // throws with the file and line.
      if (trimmed.empty() || result.ec != std::errc() || result.ptr != trimmed.data() + trimmed.size()) {
        throw std::runtime_error(where + "：\"" + value + "\" 不是整数");
      }
      return Int(number);
    }
    case ColumnType::DateTime: {
      double number = 0;
      // Dates are stored as reals and are not trimmed, so " 1.5" is rejected; from_chars reads
      // them without regard to the locale.
      const auto result = std::from_chars(value.data(), value.data() + value.size(), number);
      if (value.empty() || result.ec != std::errc() || result.ptr != value.data() + value.size()) throw std::runtime_error(where + "：\"" + value + "\" 不是日期数值");
      return Real(number);
    }
    case ColumnType::Blob: return Blob(ToBytes(value));
    default: return Text(value);
  }
}

}  // namespace

std::vector<std::string> SplitTsvLine(const std::string& line) {
  // Splitting comes before unescaping, so an escaped \t inside a field never splits it.
  std::vector<std::string> values = Split(line, '\t');
  for (std::string& value : values) value = Unescape(value);
  return values;
}

TableFile ReadTableFile(const std::filesystem::path& file) {
  TableFile table;
  table.table = file.stem().string();
  std::istringstream lines(ReadWholeFile(file));
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    // A trailing carriage return is dropped so files with CRLF line ends read the same.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A three-byte mark at the start of the first line only is removed before the line is read.
    if (number == 1 && StartsWith(line, "\xEF\xBB\xBF")) line.erase(0, 3);
    // Skipped lines are still counted, so messages point at the real line. A comment must start at
    // the first character; a line whose first field begins with '#' is also skipped.
    if (Trim(line).empty() || line.front() == '#') continue;
    auto values = SplitTsvLine(line);
    // The first line that is neither blank nor a comment is the header; its names are trimmed.
    if (table.columns.empty()) {
      for (auto& name : values) name = Trim(name);
      table.columns = std::move(values);
      continue;
    }
    // Every row must have exactly as many fields as the header, e.g. 3 columns and a 4-field row
    // throws with both counts.
    if (values.size() != table.columns.size()) {
      throw std::runtime_error(Location(file, number) + "：应有 " + std::to_string(table.columns.size()) + " 个字段，实有 " +
                               std::to_string(values.size()) + " 个");
    }
    table.rows.push_back(std::move(values));
    table.line_numbers.push_back(number);
  }
  // A file with no header (empty or only comments) is an error; a header with no rows is not.
  if (table.columns.empty()) throw std::runtime_error(file.string() + "：缺少列名行");
  return table;
}

bool LoadReferenceTables(TAdoChannel& channel, const DatabaseDefinition& database,
                         const std::filesystem::path& data_dir, std::string& error) {
  const auto folder = data_dir / "tables" / database.base_name;
  // A database with no folder of tables simply loads nothing and succeeds.
  if (!std::filesystem::is_directory(folder)) return true;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_regular_file() && entry.path().extension() == ".tsv") files.push_back(entry.path());
  }
  // Files load in sorted path order, so the insert order is the same on every run.
  std::sort(files.begin(), files.end());
  try {
    for (const auto& file : files) {
      const TableFile table = ReadTableFile(file);
      const TableDefinition* definition = FindTable(database, table.table);
      if (definition == nullptr) throw std::runtime_error(file.string() + "：数据库中没有表 " + table.table);
      std::vector<ColumnType> types;
      for (const std::string& column : table.columns) {
        auto found = std::find_if(definition->columns.begin(), definition->columns.end(),
                                  [&](const ColumnDefinition& c) { return EqualsNoCase(c.name, column); });
        if (found == definition->columns.end()) {
          throw std::runtime_error(file.string() + "：表 " + table.table + " 没有列 " + column);
        }
        types.push_back(found->type);
      }
      const std::string sql = "INSERT INTO " + definition->name + " (" + Join(table.columns, ", ") + ") VALUES (" +
                              Placeholders(table.columns.size()) + ")";
      for (std::size_t row = 0; row < table.rows.size(); ++row) {
        const std::string where = Location(file, table.line_numbers[row]);
        SqlParams params;
        for (std::size_t i = 0; i < table.columns.size(); ++i) {
          params.push_back(ToSqlValue(table.rows[row][i], types[i], data_dir, where));
        }
        if (!channel.RunSql(sql, params)) throw std::runtime_error(where + "：" + channel.LastError());
      }
    }
  } catch (const std::exception& failure) {
    // Any exception, from reading, conversion or the insert, ends the load; rows inserted before
    // it are not removed here.
    error = failure.what();
    return false;
  }
  return true;
}

}  // namespace zidezo
