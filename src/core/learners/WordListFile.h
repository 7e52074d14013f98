#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "learners/Library.h"

namespace zidezo {

// A learner's own word list (from class, a book or another program) as text: its encoding, how
// its fields are separated, whether its first row names the columns, and what each column holds.
// Everything here is decided from the bytes alone, so the import dialog can show exactly what
// the import will store.

enum class TWordListEncoding { kUtf8, kUtf8WithMark, kUtf16Le, kUtf16Be, kGb18030 };
enum class TWordListSeparator { kTab, kComma, kSemicolon };
enum class TWordColumn { kIgnore, kWord, kPhonetic, kMeaning, kExample, kExampleTranslation };

struct TWordListFormat {
  TWordListEncoding encoding = TWordListEncoding::kUtf8;
  TWordListSeparator separator = TWordListSeparator::kTab;
  bool header = false;               // the first row names the columns and is not imported
  std::vector<TWordColumn> columns;  // what each field holds, by position; fields beyond are ignored
};

// What the learner (or the command line) chose; whatever is left empty is detected.
struct TWordListChoice {
  std::optional<TWordListEncoding> encoding;
  std::optional<TWordListSeparator> separator;
  std::optional<bool> header;
  std::optional<std::vector<TWordColumn>> columns;
};

// A word list read: the words in file order (duplicates merged into their first line), and what
// was merged and refused.
struct TWordListReading {
  TWordListFormat format;
  std::vector<TLibraryWord> words;
  std::vector<TMergedLine> merged;
  std::vector<TRefusedLine> refused;
};

// The names of encodings, separators and columns as the command line takes them and the dialog
// shows them.
std::string EncodingName(TWordListEncoding encoding);
std::optional<TWordListEncoding> EncodingFromName(std::string_view name);
std::string SeparatorCaption(TWordListSeparator separator);
std::string ColumnName(TWordColumn column);     // "word", "meaning", ... "ignore"
std::string ColumnCaption(TWordColumn column);  // "单词", "释义", ... "忽略"
// A column by its command-line name, its caption or a usual header text (letter case ignored).
std::optional<TWordColumn> ColumnFromName(std::string_view name);
// "word,meaning,..." as the command line's --columns; nothing with error naming the bad entry.
std::optional<std::vector<TWordColumn>> ParseColumnList(std::string_view list, std::string& error);

// The encoding the bytes are in: a byte-order mark wins, then valid UTF-8, else GB18030 (GBK).
TWordListEncoding DetectEncoding(std::string_view bytes);
// The bytes as UTF-8 text without mark; nothing with error naming the line that does not decode.
std::optional<std::string> DecodeWordList(std::string_view bytes, TWordListEncoding encoding, std::string& error);

// One row of text split into fields: tab-separated fields are taken as they stand; comma and
// semicolon fields may be quoted ("a, b" and "say ""hi""").  Nothing when a quote is not closed.
std::optional<std::vector<std::string>> SplitWordListRow(std::string_view row, TWordListSeparator separator);

// The format of decoded text, taking the choice where it names something.
TWordListFormat DetectWordListFormat(std::string_view text, TWordListEncoding encoding, const TWordListChoice& choice = {});

// Why the columns cannot be imported ("" when they can): a word and a meaning column are needed,
// and no kind of column other than "ignore" may be chosen twice.
std::string CheckColumns(const std::vector<TWordColumn>& columns);

// Reads decoded text with a format. A row that cannot be stored is refused with its line and
// reason; the others are kept. limit > 0 stops after that many rows (the dialog's preview).
TWordListReading ReadWordListText(std::string_view text, const TWordListFormat& format, int limit = 0);

// Reads a word-list file: checks the file, detects what the choice leaves open, reads the rows
// (all of them, or the first limit for a preview). Throws std::runtime_error naming the file (and
// line) when the file cannot be read at all, its columns cannot be imported, or (reading all rows)
// no row could be kept.
TWordListReading ReadWordListFile(const std::filesystem::path& file, const TWordListChoice& choice = {}, int limit = 0);

// Shared by the word-list readers: the first control character other than tab in a line, as
// "0x1B", or "" when there is none; and the 1-based line of the first bytes that are no UTF-8.
std::string ControlCharacterIn(std::string_view line);
std::size_t FirstLineNotUtf8(std::string_view text);

}  // namespace zidezo
