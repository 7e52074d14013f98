/*
 * Turns a learner's word-list bytes into library words. The encoding is found from a byte-order
 * mark, then from UTF-8 validity, else GB18030 is assumed, and the bytes are decoded to UTF-8. Up
 * to the first 50 rows are sampled to guess the separator, whether the first row is a header, and
 * which column holds what. Every row is then split and kept, merged into an earlier row with the
 * same word, or refused with a reason. ReadWordListFile runs these steps in that order and throws
 * when a step leaves nothing to import; any value set in the caller's choice replaces the detected
 * one.
 */
#include "learners/WordListFile.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <unordered_map>

#include "base/CodePage.h"
#include "base/Files.h"
#include "base/Text.h"

namespace zidezo {
namespace {

constexpr std::size_t kMaxWordCharacters = 255;  // WORD_NAME is a text column of 255 characters
constexpr int kSampleRows = 50;                  // rows looked at to detect the separator and columns

// One entry of the column table. ColumnFromName compares trimmed, ASCII-lower-cased input with the
// name, the caption and each header text, so all of these must be written in lower case.
struct TColumnNames {
  TWordColumn column;
  const char* name;
  const char* caption;
  std::vector<const char*> headers;  // texts a header row uses for the column, lower case
};

// Built once, on the first call. The ignore entry stays last because NamesOf falls back to it.
const std::vector<TColumnNames>& Columns() {
  static const std::vector<TColumnNames> columns = {
      {TWordColumn::kWord, "word", "单词", {"word", "words", "english", "term", "front", "vocabulary", "单词", "英文", "词", "词汇", "生词"}},
      {TWordColumn::kPhonetic, "phonetic", "音标", {"phonetic", "phonetics", "ipa", "pronunciation", "symbol", "音标", "发音"}},
      {TWordColumn::kMeaning,
       "meaning",
       "释义",
       {"meaning", "meanings", "translation", "definition", "chinese", "back", "释义", "中文", "词义", "意思", "解释", "翻译", "汉语"}},
      {TWordColumn::kExample, "example", "例句", {"example", "examples", "sentence", "例句", "句子"}},
      {TWordColumn::kExampleTranslation,
       "example-translation",
       "例句译文",
       {"example translation", "example-translation", "sentence translation", "例句译文", "例句翻译", "译文", "句子翻译"}},
      {TWordColumn::kIgnore, "ignore", "忽略", {"忽略", "ignore"}},
  };
  return columns;
}

const TColumnNames& NamesOf(TWordColumn column) {
  for (const TColumnNames& names : Columns()) {
    if (names.column == column) return names;
  }
  // A column value missing from the table is treated as the ignore column.
  return Columns().back();
}

char SeparatorCharacter(TWordListSeparator separator) {
  switch (separator) {
    case TWordListSeparator::kComma: return ',';
    case TWordListSeparator::kSemicolon: return ';';
    case TWordListSeparator::kTab: break;
  }
  // Tab is also returned for any value outside the enum.
  return '\t';
}

// The text's rows with their 1-based line numbers, line ends (LF, CR LF or CR) removed.
std::vector<std::pair<int, std::string_view>> Rows(std::string_view text, int limit) {
  std::vector<std::pair<int, std::string_view>> rows;
  std::size_t start = 0;
  int line = 0;
  // A limit of 0 or less reads every row. A final line end makes no empty last row, because the
  // loop stops once start reaches the end: "a\r\nb\n" gives (1,"a") and (2,"b"), while "a\n\nb"
  // gives (1,"a"), (2,"") and (3,"b").
  while (start < text.size() && (limit <= 0 || static_cast<int>(rows.size()) < limit)) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    rows.emplace_back(++line, text.substr(start, end - start));
    // Skipping the LF of a CR LF pair keeps it from ending a second, empty row. A lone CR or LF
    // ends the row by itself.
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return rows;
}

// Counts the separator outside quotes.
int SeparatorCount(std::string_view row, char separator) {
  int count = 0;
  bool quoted = false;
  for (const char c : row) {
    // A doubled quote toggles twice, so an escaped quote inside a quoted field leaves the state as
    // it was.
    if (c == '"') quoted = !quoted;
    else if (c == separator && !quoted) ++count;
  }
  return count;
}

TWordListSeparator DetectSeparator(const std::vector<std::pair<int, std::string_view>>& rows) {
  // The separator found on the most rows; tab first, since meanings often hold commas.
  int best_rows = 0;
  TWordListSeparator best = TWordListSeparator::kTab;
  for (const TWordListSeparator separator : {TWordListSeparator::kTab, TWordListSeparator::kComma, TWordListSeparator::kSemicolon}) {
    int with = 0, nonblank = 0;
    for (const auto& [line, row] : rows) {
      if (TrimView(row).empty()) continue;
      ++nonblank;
      if (SeparatorCount(row, SeparatorCharacter(separator)) > 0) ++with;
    }
    // A tab on any row decides; the others must be on at least half of the rows.
    if (separator == TWordListSeparator::kTab ? with > 0 : with * 2 >= nonblank && with > best_rows) {
      if (separator == TWordListSeparator::kTab) return separator;
      best = separator;
      best_rows = with;
    }
  }
  return best;
}

bool HasChinese(std::string_view text) {
  for (std::size_t offset = 0; offset < text.size();) {
    // NextCodePoint moves offset forward, so the loop needs no step of its own. The result is true
    // at the first code point IsWideCodePoint accepts.
    if (IsWideCodePoint(NextCodePoint(text, offset))) return true;
  }
  return false;
}

// The columns a first row names, or none when it is no header: a header names at least the word
// and the meaning column; a field it does not know is ignored.
std::vector<TWordColumn> ColumnsOfHeader(const std::vector<std::string>& fields) {
  std::vector<TWordColumn> columns;
  // An unknown field becomes kIgnore, so there is one column per field. Columns that repeat are
  // not caught here but by CheckColumns later.
  for (const std::string& field : fields) columns.push_back(ColumnFromName(field).value_or(TWordColumn::kIgnore));
  const bool named = std::count(columns.begin(), columns.end(), TWordColumn::kWord) > 0 &&
                     std::count(columns.begin(), columns.end(), TWordColumn::kMeaning) > 0;
  return named ? columns : std::vector<TWordColumn>{};
}

// The usual columns of a list without header, by the number of fields: a second column of
// Chinese text is the meaning, otherwise phonetic symbols come before the meaning.
std::vector<TWordColumn> UsualColumns(const std::vector<std::vector<std::string>>& sample) {
  // fields is the widest sampled row; chinese_second counts the rows whose second field holds wide
  // text.
  std::size_t fields = 0;
  int chinese_second = 0;
  for (const auto& row : sample) {
    fields = std::max(fields, row.size());
    if (row.size() > 1 && HasChinese(row[1])) ++chinese_second;
  }
  using enum TWordColumn;
  // A sample of single fields still gets word and meaning, so CheckColumns passes; its rows then
  // have no meaning and are refused one by one.
  if (fields <= 1) return {kWord, kMeaning};
  // The Chinese rows must be strictly more than half of the sample. Example: 3 fields with Chinese
  // second on 30 of 50 rows gives word, meaning, example; with symbols second it gives word,
  // phonetic, meaning.
  if (fields == 2 || chinese_second * 2 > static_cast<int>(sample.size())) {
    std::vector<TWordColumn> columns{kWord, kMeaning, kExample, kExampleTranslation};
    // Cut to the widest row. Fields beyond the 4 or 5 known kinds get no column and are ignored.
    columns.resize(std::min<std::size_t>(fields, columns.size()));
    return columns;
  }
  std::vector<TWordColumn> columns{kWord, kPhonetic, kMeaning, kExample, kExampleTranslation};
  columns.resize(std::min<std::size_t>(fields, columns.size()));
  return columns;
}

std::size_t CharacterCount(std::string_view text) {
  std::size_t count = 0;
  // Counts code points, not bytes, to match the 255-character limit of the word column.
  for (std::size_t offset = 0; offset < text.size(); ++count) NextCodePoint(text, offset);
  return count;
}

// Adds a meaning to the meanings so far (joined by "；") unless it is already one of them.
void JoinMeaning(std::string& meanings, const std::string& meaning) {
  // The full-width joint takes 3 bytes in UTF-8, so start jumps by kJoint.size(). With "a；b",
  // adding "b" leaves it as it is and adding "c" gives "a；b；c". Pieces are compared exactly,
  // letter case included.
  static constexpr std::string_view kJoint = "；";
  if (meaning.empty()) return;
  for (std::size_t start = 0; start <= meanings.size();) {
    std::size_t end = meanings.find(kJoint, start);
    if (end == std::string::npos) end = meanings.size();
    if (std::string_view(meanings).substr(start, end - start) == meaning) return;
    start = end + kJoint.size();
  }
  meanings += meanings.empty() ? meaning : std::string(kJoint) + meaning;
}

}  // namespace

// GB18030 is shown as "GBK", a name EncodingFromName maps back; a value outside the enum is shown
// as UTF-8.
std::string EncodingName(TWordListEncoding encoding) {
  switch (encoding) {
    case TWordListEncoding::kUtf8: return "UTF-8";
    case TWordListEncoding::kUtf8WithMark: return "UTF-8（带 BOM）";
    case TWordListEncoding::kUtf16Le: return "UTF-16LE";
    case TWordListEncoding::kUtf16Be: return "UTF-16BE";
    case TWordListEncoding::kGb18030: return "GBK";
  }
  return "UTF-8";
}

std::optional<TWordListEncoding> EncodingFromName(std::string_view name) {
  const std::string key = ToLowerAscii(Trim(name));
  if (key == "utf-8" || key == "utf8") return TWordListEncoding::kUtf8;
  // The prefix "utf-8（" matches what EncodingName shows for kUtf8WithMark, so the dialog's names
  // read back. Plain "utf-16" is taken as little-endian.
  if (key == "utf-8-bom" || key == "utf-8-sig" || StartsWith(key, "utf-8（")) return TWordListEncoding::kUtf8WithMark;
  if (key == "utf-16le" || key == "utf-16") return TWordListEncoding::kUtf16Le;
  if (key == "utf-16be") return TWordListEncoding::kUtf16Be;
  if (key == "gbk" || key == "gb18030" || key == "gb2312" || key == "cp936") return TWordListEncoding::kGb18030;
  return std::nullopt;
}

std::string SeparatorCaption(TWordListSeparator separator) {
  switch (separator) {
    case TWordListSeparator::kComma: return "逗号";
    case TWordListSeparator::kSemicolon: return "分号";
    case TWordListSeparator::kTab: break;
  }
  return "制表符";
}

std::string ColumnName(TWordColumn column) { return NamesOf(column).name; }
std::string ColumnCaption(TWordColumn column) { return NamesOf(column).caption; }

std::optional<TWordColumn> ColumnFromName(std::string_view name) {
  const std::string key = ToLowerAscii(Trim(name));
  for (const TColumnNames& names : Columns()) {
    if (key == names.name || key == names.caption) return names.column;
    for (const char* header : names.headers) {
      if (key == header) return names.column;
    }
  }
  return std::nullopt;
}

std::optional<std::vector<TWordColumn>> ParseColumnList(std::string_view list, std::string& error) {
  std::vector<TWordColumn> columns;
  // An empty entry, as in "word,,meaning", matches no column and fails with the message below.
  for (const std::string& name : Split(list, ',')) {
    const auto column = ColumnFromName(name);
    if (!column) {
      error = "不认识的列「" + Trim(name) + "」（可用 word、phonetic、meaning、example、example-translation、ignore）";
      return std::nullopt;
    }
    columns.push_back(*column);
  }
  // A list of known names can still fail here when word or meaning is missing or a kind repeats.
  if (const std::string problem = CheckColumns(columns); !problem.empty()) {
    error = problem;
    return std::nullopt;
  }
  return columns;
}

std::string CheckColumns(const std::vector<TWordColumn>& columns) {
  // kIgnore is not checked, so any number of ignore columns may be chosen. Only the first problem
  // is returned, in this order: {meaning, meaning} reports the missing word column.
  for (const TWordColumn column : {TWordColumn::kWord, TWordColumn::kPhonetic, TWordColumn::kMeaning, TWordColumn::kExample,
                                   TWordColumn::kExampleTranslation}) {
    const auto count = std::count(columns.begin(), columns.end(), column);
    if (count > 1) return "「" + ColumnCaption(column) + "」列选了 " + std::to_string(count) + " 次";
    if (count == 0 && (column == TWordColumn::kWord || column == TWordColumn::kMeaning)) {
      return "没有「" + ColumnCaption(column) + "」列";
    }
  }
  return "";
}

TWordListEncoding DetectEncoding(std::string_view bytes) {
  // The marks are checked before validity because a UTF-8 mark is itself valid UTF-8. Bytes that
  // are neither marked nor valid UTF-8 are assumed to be GB18030 without a check.
  if (bytes.starts_with("\xEF\xBB\xBF")) return TWordListEncoding::kUtf8WithMark;
  if (bytes.starts_with("\xFF\xFE")) return TWordListEncoding::kUtf16Le;
  if (bytes.starts_with("\xFE\xFF")) return TWordListEncoding::kUtf16Be;
  if (IsValidUtf8(bytes)) return TWordListEncoding::kUtf8;
  return TWordListEncoding::kGb18030;
}

std::optional<std::string> DecodeWordList(std::string_view bytes, TWordListEncoding encoding, std::string& error) {
  std::optional<std::string> text;
  switch (encoding) {
    case TWordListEncoding::kUtf8:
    case TWordListEncoding::kUtf8WithMark:
      // The mark is dropped for both UTF-8 kinds, so a marked file chosen as plain UTF-8 still
      // decodes without it.
      if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
      if (IsValidUtf8(bytes)) text = std::string(bytes);
      break;
    case TWordListEncoding::kUtf16Le:
    case TWordListEncoding::kUtf16Be: {
      const bool little = encoding == TWordListEncoding::kUtf16Le;
      if (bytes.starts_with(little ? "\xFF\xFE" : "\xFE\xFF")) bytes.remove_prefix(2);
      // A UTF-16 failure returns here at once with the encoding's name and no line number.
      text = CodePageToUtf8(little ? "UTF-16LE" : "UTF-16BE", bytes);
      if (!text) {
        error = "不是 " + EncodingName(encoding) + " 编码";
        return std::nullopt;
      }
      break;
    }
    case TWordListEncoding::kGb18030:
      text = CodePageToUtf8("GB18030", bytes);
      break;
  }
  // Reached when UTF-8 is not valid or the GB18030 conversion fails. The line-numbered message is
  // kept when the encoding is GB18030 or when detection on the remaining bytes agrees with it.
  // Otherwise the error names the chosen encoding instead.
  if (!text) {
    error = "第" + std::to_string(FirstLineNotUtf8(bytes)) + "行：既不是 UTF-8 也不是 GBK 编码";
    if (encoding != TWordListEncoding::kGb18030 && encoding != DetectEncoding(bytes)) {
      error = "不是 " + EncodingName(encoding) + " 编码";
    }
    return std::nullopt;
  }
  return text;
}

std::optional<std::vector<std::string>> SplitWordListRow(std::string_view row, TWordListSeparator separator) {
  std::vector<std::string> fields;
  // Tab fields are trimmed, and any quotes stay in them as ordinary characters.
  if (separator == TWordListSeparator::kTab) {
    for (std::string& field : Split(row, '\t')) fields.push_back(Trim(field));
    return fields;
  }
  const char mark = SeparatorCharacter(separator);
  std::string field;
  bool quoted = false, was_quoted = false;
  for (std::size_t i = 0; i < row.size(); ++i) {
    const char c = row[i];
    // Inside quotes, a doubled quote adds one quote and a single quote closes the field;
    // separators are kept as text.
    if (quoted) {
      if (c != '"') field += c;
      else if (i + 1 < row.size() && row[i + 1] == '"') field += '"', ++i;
      else quoted = false;
    } else if (c == '"' && Trim(field).empty() && !was_quoted) {
      quoted = was_quoted = true;
      field.clear();
    } else if (c == mark) {
      // A quoted field keeps its spaces; an unquoted one is trimmed.
      fields.push_back(was_quoted ? field : Trim(field));
      field.clear();
      was_quoted = false;
    } else if (!was_quoted || c != ' ') {
      field += c;
    }
  }
  // An unclosed quote gives nothing, and the caller refuses the row.
  if (quoted) return std::nullopt;
  fields.push_back(was_quoted ? field : Trim(field));
  return fields;
}

TWordListFormat DetectWordListFormat(std::string_view text, TWordListEncoding encoding, const TWordListChoice& choice) {
  TWordListFormat format;
  format.encoding = encoding;
  const auto rows = Rows(text, kSampleRows);
  format.separator = choice.separator.value_or(DetectSeparator(rows));
  std::vector<std::vector<std::string>> sample;
  for (const auto& [line, row] : rows) {
    if (TrimView(row).empty()) continue;
    // Rows that cannot be split are left out of the sample.
    if (auto fields = SplitWordListRow(row, format.separator)) sample.push_back(std::move(*fields));
  }
  std::vector<TWordColumn> from_header = sample.empty() ? std::vector<TWordColumn>{} : ColumnsOfHeader(sample.front());
  // A header chosen for a first row that names no columns gets its columns from UsualColumns over
  // the rows that follow.
  format.header = choice.header.value_or(!from_header.empty());
  // The header row is taken out so that it does not skew the counts of UsualColumns.
  if (format.header && !sample.empty()) sample.erase(sample.begin());
  if (choice.columns) format.columns = *choice.columns;
  else if (format.header && !from_header.empty()) format.columns = from_header;
  else format.columns = UsualColumns(sample);
  return format;
}

TWordListReading ReadWordListText(std::string_view text, const TWordListFormat& format, int limit) {
  TWordListReading reading;
  reading.format = format;
  // Only ASCII letters are lower-cased, so "Apple" and "apple" merge.
  std::unordered_map<std::string, std::size_t> first;  // lower-case word -> its place in words
  bool header_skipped = !format.header;
  // One row more than the limit, so that a header row does not take up a preview row. Blank rows
  // still count toward what Rows returns.
  for (const auto& [line, row] : Rows(text, limit > 0 ? limit + 1 : 0)) {
    if (TrimView(row).empty()) continue;
    if (!header_skipped) {
      header_skipped = true;
      continue;
    }
    // Kept, merged and refused rows all count, so a limit of 10 shows at most 10 data rows.
    if (limit > 0 && static_cast<int>(reading.words.size() + reading.merged.size() + reading.refused.size()) >= limit) break;
    auto refuse = [&, line = line](std::string reason) { reading.refused.push_back({line, std::move(reason)}); };
    if (const std::string control = ControlCharacterIn(row); !control.empty()) {
      refuse("含有控制字符 " + control + "（只允许制表符）");
      continue;
    }
    const auto fields = SplitWordListRow(row, format.separator);
    if (!fields) {
      refuse("引号没有配对");
      continue;
    }
    TLibraryWord word;
    word.line = line;
    // Fields beyond the columns are ignored, and missing fields leave their members empty; a short
    // row can thus lack a meaning and be refused.
    for (std::size_t i = 0; i < fields->size() && i < format.columns.size(); ++i) {
      const std::string& value = (*fields)[i];
      switch (format.columns[i]) {
        case TWordColumn::kWord: word.word = value; break;
        case TWordColumn::kPhonetic: word.symbol = value; break;
        case TWordColumn::kMeaning: word.translation = value; break;
        case TWordColumn::kExample: word.example = value; break;
        case TWordColumn::kExampleTranslation: word.example_translation = value; break;
        case TWordColumn::kIgnore: break;
      }
    }
    if (word.word.empty()) {
      refuse("单词为空");
      continue;
    }
    if (CharacterCount(word.word) > kMaxWordCharacters) {
      refuse("单词太长（最多 " + std::to_string(kMaxWordCharacters) + " 个字符）");
      continue;
    }
    if (word.translation.empty()) {
      refuse("单词 " + word.word + " 没有释义");
      continue;
    }
    // emplace inserts only a new word; for a repeat, found gives the index of the first row with
    // it.
    const auto [found, added] = first.emplace(ToLowerAscii(word.word), reading.words.size());
    if (added) {
      reading.words.push_back(std::move(word));
      continue;
    }
    TLibraryWord& kept = reading.words[found->second];
    JoinMeaning(kept.translation, word.translation);
    if (kept.symbol.empty()) kept.symbol = word.symbol;
    // The example and its translation are taken together, and only when the kept word has no
    // example.
    if (kept.example.empty()) kept.example = word.example, kept.example_translation = word.example_translation;
    reading.merged.push_back({line, kept.line, word.word});
  }
  return reading;
}

TWordListReading ReadWordListFile(const std::filesystem::path& file, const TWordListChoice& choice, int limit) {
  CheckWordListFile(file);
  const std::string bytes = ReadWholeFile(file);
  const std::string in_file = "词表 " + file.string() + " ";
  // The choice's encoding wins; otherwise it is detected from the whole file.
  const TWordListEncoding encoding = choice.encoding.value_or(DetectEncoding(bytes));
  std::string error;
  const std::optional<std::string> text = DecodeWordList(bytes, encoding, error);
  if (!text) throw std::runtime_error(in_file + error);
  const TWordListFormat format = DetectWordListFormat(*text, encoding, choice);
  // The columns are checked before reading, so a layout without word or meaning throws here
  // instead of refusing every row.
  if (const std::string problem = CheckColumns(format.columns); !problem.empty()) {
    throw std::runtime_error(in_file + "的列不能导入：" + problem);
  }
  TWordListReading reading = ReadWordListText(*text, format, limit);
  // A preview (limit > 0) with no words does not throw, so the dialog can show the refused rows. A
  // full read cites the first refused line and its reason.
  if (limit <= 0 && reading.words.empty()) {
    std::string why = reading.refused.empty() ? "" : "（第" + std::to_string(reading.refused.front().line) + "行：" + reading.refused.front().reason + "）";
    throw std::runtime_error("文件中没有可以导入的单词：" + file.string() + why);
  }
  return reading;
}

std::string ControlCharacterIn(std::string_view line) {
  for (const char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes from 0x80 up pass, so UTF-8 multi-byte characters are allowed. An escape byte is
    // reported as "0x1B".
    if ((byte < 0x20 && byte != '\t') || byte == 0x7F) {
      char code[8];
      std::snprintf(code, sizeof code, "0x%02X", byte);
      return code;
    }
  }
  return {};
}

std::size_t FirstLineNotUtf8(std::string_view text) {
  std::size_t line = 1;
  std::size_t start = 0;
  // The <= also checks the empty piece after a final '\n'. The result is 0 when every line is
  // valid UTF-8.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (!IsValidUtf8(text.substr(start, end - start))) return line;
    start = end + 1;
    ++line;
  }
  return 0;
}

}  // namespace zidezo
