/*
 * Reads and rewrites a sectioned key=value settings file, one whole file pass per call. Every TIni
 * operation loads all lines with ReadLines, finds the section's line range with FindSection, then
 * scans it with KeyValue. Writes edit that line vector and hand it to WriteLinesAtomically. A
 * process-wide default file name is used whenever TIni gets a blank name. Recent-file lists build
 * on TIni with exact keys and percent-escaped paths, and reading a list prunes entries whose file
 * no longer exists.
 */
#include "data/Ini.h"

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "base/Text.h"

namespace zidezo {
namespace {

// A missing or unreadable file yields no lines, so reads return the defaults and a write creates
// the file.
std::vector<std::string> ReadLines(const std::string& file_name) {
  std::vector<std::string> lines;
  std::ifstream stream(file_name, std::ios::binary);
  std::string line;
  while (std::getline(stream, line)) {
    // Dropping a trailing CR lets files with CRLF line ends parse like LF files.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  // A UTF-8 byte order mark is stripped from the first line only, so it cannot hide the first
  // section header.
  if (!lines.empty() && lines.front().rfind("\xEF\xBB\xBF", 0) == 0) lines.front().erase(0, 3);
  return lines;
}

// The process number in the temporary name keeps two processes from writing the same temporary
// file. The rename replaces the file in one step, so a reader sees either the old or the new
// content. Every line is written with "\n", so a CRLF file becomes LF once it is rewritten.
bool WriteLinesAtomically(const std::string& file_name, const std::vector<std::string>& lines) {
  const std::string temporary = file_name + ".tmp" + std::to_string(getpid());
  {
    std::ofstream stream(temporary, std::ios::binary | std::ios::trunc);
    if (!stream) return false;
    for (const std::string& line : lines) stream << line << "\n";
    stream.flush();
    if (!stream) {
      std::remove(temporary.c_str());
      return false;
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, file_name, error);
  if (error) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

std::optional<std::string> SectionName(const std::string& line) {
  const std::string trimmed = Trim(line);
  // The brackets are checked after trimming and the name inside is trimmed too, so "  [ Main ] "
  // yields "Main".
  if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']') {
    return Trim(std::string_view(trimmed).substr(1, trimmed.size() - 2));
  }
  return std::nullopt;
}

bool IsComment(const std::string& line) {
  const std::string trimmed = Trim(line);
  // Blank lines count as comments, so KeyValue skips them as well.
  return trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#';
}

// A key=value line split at its first '='.
std::optional<std::pair<std::string, std::string>> KeyValue(const std::string& line) {
  if (IsComment(line)) return std::nullopt;
  const auto equals = line.find('=');
  if (equals == std::string::npos) return std::nullopt;
  return std::make_pair(Trim(std::string_view(line).substr(0, equals)), Trim(std::string_view(line).substr(equals + 1)));
}

// The range [first, last) of lines belonging to the section (after its header), or nullopt.
struct SectionRange {
  std::size_t header;
  std::size_t first;
  std::size_t last;
};

// Only the first header that matches is used, so a repeated section later in the file is ignored
// by both reads and writes. Example: for "[A]", "x=1", "[B]" and section "a", the result is {0, 1,
// 2}.
std::optional<SectionRange> FindSection(const std::vector<std::string>& lines, const std::string& section) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    auto name = SectionName(lines[i]);
    if (!name || !EqualsNoCase(*name, section)) continue;
    std::size_t end = i + 1;
    while (end < lines.size() && !SectionName(lines[end])) ++end;
    return SectionRange{i, i + 1, end};
  }
  return std::nullopt;
}

}  // namespace

namespace {

std::string& DefaultFile() {
  static std::string file = "zidezo.ini";
  return file;
}

}  // namespace

void SetDefaultSettingsFile(std::string file_name) { DefaultFile() = std::move(file_name); }

const std::string& DefaultSettingsFile() { return DefaultFile(); }

// A file name of only blanks also falls back to the default file.
TIni::TIni(std::string file_name)
    : file_name_(Trim(file_name).empty() ? DefaultSettingsFile() : std::move(file_name)) {}

bool TIni::SameKey(std::string_view stored, std::string_view key) const {
  return ExactKeys ? stored == key : EqualsNoCase(stored, key);
}

std::string TIni::ReadString(const std::string& key) const {
  const auto lines = ReadLines(file_name_);
  auto range = FindSection(lines, Section);
  if (!range) return DefaultText;
  for (std::size_t i = range->first; i < range->last; ++i) {
    auto pair = KeyValue(lines[i]);
    if (pair && SameKey(pair->first, key)) return pair->second;
  }
  return DefaultText;
}

int TIni::ReadInteger(const std::string& key) const {
  // When the key is missing, DefaultText is what gets parsed, so a numeric DefaultText wins over
  // DefaultInteger.
  const std::string text = ReadString(key);
  int value = 0;
  auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a number: "12abc", "" and out-of-range values all give DefaultInteger.
  if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) return DefaultInteger;
  return value;
}

std::vector<std::pair<std::string, std::string>> TIni::ReadSection() const {
  std::vector<std::pair<std::string, std::string>> entries;
  const auto lines = ReadLines(file_name_);
  auto range = FindSection(lines, Section);
  if (!range) return entries;
  for (std::size_t i = range->first; i < range->last; ++i) {
    if (auto pair = KeyValue(lines[i])) entries.push_back(std::move(*pair));
  }
  return entries;
}

bool TIni::WriteString(const std::string& key, const std::string& value) {
  auto lines = ReadLines(file_name_);
  const std::string line = key + "=" + value;
  auto range = FindSection(lines, Section);
  // A missing section is appended at the end of the file, after one blank separator line.
  if (!range) {
    if (!lines.empty() && !Trim(lines.back()).empty()) lines.emplace_back();
    lines.push_back("[" + Section + "]");
    lines.push_back(line);
    return WriteLinesAtomically(file_name_, lines);
  }
  for (std::size_t i = range->first; i < range->last; ++i) {
    auto pair = KeyValue(lines[i]);
    if (pair && SameKey(pair->first, key)) {
      // An unchanged value returns success without rewriting the file. Only the first matching key
      // is ever replaced.
      if (pair->second == value) return true;
      lines[i] = line;
      return WriteLinesAtomically(file_name_, lines);
    }
  }
  // New keys go after the section's last key, before trailing blank lines.
  std::size_t insert_at = range->last;
  while (insert_at > range->first && Trim(lines[insert_at - 1]).empty()) --insert_at;
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insert_at), line);
  return WriteLinesAtomically(file_name_, lines);
}

bool TIni::WriteInteger(const std::string& key, int value) { return WriteString(key, std::to_string(value)); }

// A missing section or key counts as success. Only the first matching line is removed.
bool TIni::DeleteKey(const std::string& key) {
  auto lines = ReadLines(file_name_);
  auto range = FindSection(lines, Section);
  if (!range) return true;
  for (std::size_t i = range->first; i < range->last; ++i) {
    auto pair = KeyValue(lines[i]);
    if (pair && SameKey(pair->first, key)) {
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
      return WriteLinesAtomically(file_name_, lines);
    }
  }
  return true;
}

namespace {

TIni RecentList(const std::string& settings_file, int user, const std::string& list) {
  TIni ini(settings_file);
  ini.Section = std::to_string(user) + "_" + list;
  // Exact keys keep paths that differ only in letter case as separate entries.
  ini.ExactKeys = true;
  return ini;
}

// What a key line cannot hold as it is: "=" ends the key, line ends end the line, blanks at either
// end are trimmed away, and "%" starts an escape.
bool NeedsEscape(std::string_view path, std::size_t i) {
  const auto c = static_cast<unsigned char>(path[i]);
  return c == '=' || c == '%' || c < 0x20 || c == 0x7F || (c == ' ' && (i == 0 || i + 1 == path.size()));
}

// Escapes are upper-case hex: "a=b" becomes "a%3Db" and " x" becomes "%20x".
std::string RecentKey(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string key;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (!NeedsEscape(path, i)) {
      key += path[i];
      continue;
    }
    const auto c = static_cast<unsigned char>(path[i]);
    key += '%';
    key += kHex[c >> 4];
    key += kHex[c & 0xF];
  }
  return key;
}

std::string RecentPath(std::string_view key) {
  std::string path;
  for (std::size_t i = 0; i < key.size(); ++i) {
    unsigned value = 0;
    // A "%" that is not followed by two hex digits is kept as it is.
    if (key[i] == '%' && i + 2 < key.size()) {
      const auto result = std::from_chars(key.data() + i + 1, key.data() + i + 3, value, 16);
      if (result.ec == std::errc() && result.ptr == key.data() + i + 3) {
        path += static_cast<char>(value);
        i += 2;
        continue;
      }
    }
    path += key[i];
  }
  return path;
}

}  // namespace

void AddRecentFile(const std::string& settings_file, int user, const std::string& list, const std::string& path) {
  // A path already in the list keeps its place, because WriteString finds the value 1 unchanged
  // and writes nothing. New paths go to the end of the section.
  RecentList(settings_file, user, list).WriteInteger(RecentKey(path), 1);
}

std::vector<std::string> RecentFiles(const std::string& settings_file, int user, const std::string& list) {
  TIni ini = RecentList(settings_file, user, list);
  std::vector<std::string> paths;
  // ReadSection returns a copy, so deleting keys inside this loop is harmless. Each DeleteKey
  // rereads and rewrites the file.
  for (const auto& [key, value] : ini.ReadSection()) {
    std::string path = RecentPath(key);
    if (std::filesystem::is_regular_file(path)) {
      paths.push_back(std::move(path));
    } else {
      ini.DeleteKey(key);
    }
  }
  return paths;
}

}  // namespace zidezo
