/*
 * Loads the installation's cipher keys from a "name=value" text file, over built-in defaults. Load
 * starts from Defaults and passes each line to ApplyLine, which looks the name up in the kFields
 * table, checks the value with that row's validator and writes it through the row's member
 * pointer. One set of names already seen is shared by all lines of a load, and any bad line ends
 * the load with an EKeyFileError.
 */
#include "crypto/CipherKeys.h"

#include <fstream>
#include <set>
#include <sstream>

#include "base/Text.h"

namespace zidezo {
namespace {

constexpr std::size_t kTextKeyLength = 16;
constexpr std::size_t kHexKeyLength = 32;

// Every character must lie between space (0x20) and tilde (0x7E); a byte of non-ASCII text fails
// one bound or the other, whether char is signed or not.
bool IsTextKey(const std::string& value) {
  if (value.size() != kTextKeyLength) return false;
  for (char c : value) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

bool IsHexKey(const std::string& value) {
  if (value.size() != kHexKeyLength) return false;
  for (char c : value) {
    const bool digit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!digit) return false;
  }
  return true;
}

struct KeyField {
  const char* name;
  std::string TCipherKeys::*member;
  bool (*valid)(const std::string&);
  const char* form;
};

// Each row ties a file name to the member it fills, the check its value must pass and the wording
// of that check in the error; a new key needs one row here.
const KeyField kFields[] = {
    {"test_content", &TCipherKeys::testContent, IsTextKey, "16 个可打印 ASCII 字符"},
    {"word_synonymy", &TCipherKeys::wordSynonymy, IsTextKey, "16 个可打印 ASCII 字符"},
    {"word_antonym", &TCipherKeys::wordAntonym, IsTextKey, "16 个可打印 ASCII 字符"},
    {"mail_tag", &TCipherKeys::mailTag, IsHexKey, "32 位十六进制数字"},
    {"help", &TCipherKeys::help, IsTextKey, "16 个可打印 ASCII 字符"},
};

// Letter case is ignored, so MAIL_TAG selects the mail_tag row.
const KeyField* FindField(std::string_view name) {
  for (const KeyField& field : kFields) {
    if (EqualsNoCase(field.name, name)) return &field;
  }
  return nullptr;
}

[[noreturn]] void Fail(const std::filesystem::path& path, int line, const std::string& what) {
  throw EKeyFileError("密钥文件 " + path.string() + " 第 " + std::to_string(line) + " 行：" + what);
}

void ApplyLine(const std::filesystem::path& path, int lineNumber, const std::string& line,
               std::set<std::string, NoCaseLess>& seen, TCipherKeys& keys) {
  const std::string text = Trim(line);
  // Trimming comes first, so a comment sign after leading blanks still marks a comment.
  if (text.empty() || text[0] == '#' || text[0] == ';') return;
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos) Fail(path, lineNumber, "应为“名称=值”，却是“" + text + "”");
  const std::string name = Trim(text.substr(0, equals));
  const std::string value = Trim(text.substr(equals + 1));
  const KeyField* field = FindField(name);
  if (field == nullptr) Fail(path, lineNumber, "未知的密钥名称“" + name + "”");
  // The set compares without case as well, so help= after Help= is a duplicate even when the
  // values differ.
  if (!seen.insert(name).second) Fail(path, lineNumber, "密钥“" + name + "”重复出现");
  if (!field->valid(value)) Fail(path, lineNumber, "密钥“" + name + "”应为" + field->form);
  keys.*(field->member) = value;
}

}  // namespace

TCipherKeys TCipherKeys::Defaults() {
  return TCipherKeys{"kPgaJjaXsyoyP40X", "dmtC8LNe9lPouMWS", "kPZWqA6S0apotBFn",
                     "04C8EA2E486BFAA2DFD7EB869117BCCC", "vR7q2LmWx9TcKe4N"};
}

TCipherKeys TCipherKeys::Load(const std::filesystem::path& path) {
  TCipherKeys keys = Defaults();
  std::error_code error;
  // A missing file gives the defaults; when the existence check itself fails, the code goes on to
  // open the file so that the failure is reported by the throw below.
  if (!std::filesystem::exists(path, error) && !error) return keys;
  std::ifstream file(path, std::ios::binary);
  if (!file) throw EKeyFileError("无法读取密钥文件 " + path.string());
  std::set<std::string, NoCaseLess> seen;
  std::string line;
  int lineNumber = 0;
  while (std::getline(file, line)) {
    // Editors on other systems may start the file with a UTF-8 byte order mark.
    if (lineNumber == 0 && StartsWith(line, "\xEF\xBB\xBF")) line.erase(0, 3);
    // Pre-increment makes the first line number 1 in messages.
    ApplyLine(path, ++lineNumber, line, seen, keys);
  }
  // getline stops both at end of file and on a read error; only bad() tells the read error apart.
  if (file.bad()) throw EKeyFileError("读取密钥文件 " + path.string() + " 时出错");
  return keys;
}

}  // namespace zidezo
