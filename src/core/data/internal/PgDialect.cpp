/*
 * Rewrites a statement in the program's SQL dialect into PostgreSQL text in a single left-to-right
 * scan. Quoted runs and line comments are copied unchanged, while placeholders and a few words are
 * rewritten as they are met. The scan remembers the last lowercased word, so that a "?" after
 * limit or is, and real after as, can be treated differently. Now() calls are dropped during the
 * scan and their output positions kept; numbered clock placeholders are inserted there at the end,
 * after the caller's own.
 */
#include "data/internal/PgDialect.h"

#include <cctype>

namespace zidezo::internal {
namespace {

bool IsWordStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

std::size_t SkipBlanks(std::string_view text, std::size_t at) {
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  return at;
}

// The end of a quoted run that starts at at (the quote itself); a doubled quote stays inside.
std::size_t QuotedEnd(std::string_view text, std::size_t at) {
  const char quote = text[at];
  std::size_t i = at + 1;
  while (i < text.size()) {
    if (text[i] == quote) {
      // Example: in 'it''s' the doubled quote is stepped over with i += 2, and the run ends only
      // at the final quote.
      if (i + 1 < text.size() && text[i + 1] == quote) {
        i += 2;
        continue;
      }
      return i + 1;
    }
    ++i;
  }
  // An unclosed quote runs to the end of the text, so the rest of the statement is copied
  // untouched.
  return text.size();
}

}  // namespace

TPgStatement TranslateForServer(std::string_view statement) {
  TPgStatement result;
  std::string& out = result.text;
  // The spare bytes cover a few lengthened spellings; longer output simply grows the string.
  out.reserve(statement.size() + 16);
  std::vector<std::size_t> clock_marks;  // positions in out where a clock placeholder goes
  std::string previous_word;
  std::size_t i = 0;
  while (i < statement.size()) {
    const char c = statement[i];
    if (c == '\'' || c == '"') {
      const std::size_t end = QuotedEnd(statement, i);
      out.append(statement.substr(i, end - i));
      i = end;
      continue;
    }
    // Copying a line comment through keeps any "?" or keyword inside it from being rewritten.
    if (c == '-' && i + 1 < statement.size() && statement[i + 1] == '-') {
      while (i < statement.size() && statement[i] != '\n') out += statement[i++];
      continue;
    }
    if (c == '?') {
      // parameters + 1 is the number the increment below is about to assign. Example: "where a = ?
      // limit ?" records 2 at the second "?", which is then written as $2.
      if (previous_word == "limit") result.limit_parameters.push_back(result.parameters + 1);
      // "a is ?" compares values NULL or not; the server's "is" takes only NULL, TRUE and FALSE.
      if (previous_word == "is") out += "not distinct from ";
      out += "$" + std::to_string(++result.parameters);
      ++i;
      continue;
    }
    // The previous-character test keeps a word from starting inside a token, so the x of 2x is
    // copied as a plain character.
    if (IsWordStart(c) && (i == 0 || !IsWordChar(statement[i - 1]))) {
      std::size_t end = i;
      while (end < statement.size() && IsWordChar(statement[end])) ++end;
      const std::string_view word = statement.substr(i, end - i);
      const std::string lower = Lower(word);
      const std::size_t after = SkipBlanks(statement, end);
      const bool call = after < statement.size() && statement[after] == '(';
      // Only an X immediately followed by a quote counts. close is one past the closing quote, so
      // close - end - 2 is the length between the quotes: X'0102' becomes '\x0102'::bytea.
      if (lower == "x" && end < statement.size() && statement[end] == '\'') {
        // A blob literal X'0102' is a bytea literal on the server.
        const std::size_t close = QuotedEnd(statement, end);
        out += "'\\x" + std::string(statement.substr(end + 1, close - end - 2)) + "'::bytea";
        i = close;
        previous_word.clear();
        continue;
      }
      // Only Now, then blanks, "(", blanks and ")" qualifies. The whole call is left out of out,
      // and its position is recorded for a clock placeholder.
      if (lower == "now" && call && SkipBlanks(statement, after + 1) < statement.size() &&
          statement[SkipBlanks(statement, after + 1)] == ')') {
        clock_marks.push_back(out.size());
        i = SkipBlanks(statement, after + 1) + 1;
        previous_word.clear();
        continue;
      }
      // int and json_each change only when a "(" follows, so a column or cast named int stays.
      // rowid changes anywhere, and real only right after as.
      if (lower == "int" && call) {
        out += "zidezo_int";
      } else if (lower == "json_each" && call) {
        out += "json_array_elements_text";
      } else if (lower == "rowid") {
        out += "ctid";
      } else if (lower == "real" && previous_word == "as") {
        out += "double precision";
      } else {
        out.append(word);
      }
      // The original word is remembered in lower case, not the replacement text.
      previous_word = lower;
      i = end;
      continue;
    }
    // Blanks keep the remembered word, so "limit   ?" still counts. Punctuation clears it, so
    // "limit (?)" records nothing.
    if (!std::isspace(static_cast<unsigned char>(c))) previous_word.clear();
    out += c;
    ++i;
  }
  // Clock placeholders are numbered after the caller's own, inserted from the back so that the
  // earlier positions stay valid.
  int next = result.parameters + static_cast<int>(clock_marks.size());
  for (auto mark = clock_marks.rbegin(); mark != clock_marks.rend(); ++mark) {
    out.insert(*mark, "$" + std::to_string(next) + "::float8");
    result.clock_parameters.insert(result.clock_parameters.begin(), next);
    --next;
  }
  return result;
}

}  // namespace zidezo::internal
