/*
 * Reads, writes and stores a learner's answer history for one word or sentence. Each answer
 * becomes a "$"-separated entry of seven fields, and every entry is added with a leading ",". The
 * whole text is packed into a blob in the History column of the word or sentence table, which
 * TableOf picks for every statement. RecordHistoryEntry reads, unpacks, appends and writes back
 * inside one transaction. ReadHistoryRow lets a caller take a snapshot of the row before an
 * answer, and RestoreHistoryRow puts that snapshot back only while the row still holds exactly
 * what the answer left.
 */
#include "learners/AnswerHistory.h"

#include <charconv>

#include "base/Text.h"
#include "crypto/CompressedBlob.h"
#include "data/AdoChannel.h"

namespace zidezo {
namespace {

// The count of fields in one entry, in the order both ParseEntry and BuildHistoryEntry use: round,
// due, answered, ability, grade, grade value, speed.
constexpr std::size_t kEntryFields = 7;

// Numbers are read and written without the environment's locale: a history written under a
// decimal comma must read back anywhere, and its "," already separates the entries.
template <typename Number, typename... Format>
bool ReadWhole(const std::string& text, Number& value, Format... format) {
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value, format...);
  // Accepts only a non-empty text that from_chars consumes to its last character, so "12 " or
  // "3.5x" is rejected instead of being read as 12 or 3.5.
  return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

bool ReadInteger(const std::string& text, int& value) { return ReadWhole(text, value); }

// The fixed format takes plain decimals such as "45120.25000" and rejects exponent forms.
bool ReadDay(const std::string& text, double& value) { return ReadWhole(text, value, std::chars_format::fixed); }

// A day number with five decimals, as "%.5f" writes it in the C locale.
void AppendDay(std::string& text, double day) {
  char digits[64];
  // With precision 5, for example, 45123.5 becomes "45123.50000", the same text whatever the
  // environment's decimal separator is.
  const auto result = std::to_chars(digits, digits + sizeof digits, day, std::chars_format::fixed, 5);
  text.append(digits, result.ptr);
}

THistoryEntry ParseEntry(const std::string& text, std::size_t position) {
  const auto fields = Split(text, '$');
  THistoryEntry entry;
  // Splitting on '$' must give exactly seven fields, so a stray or missing '$' fails. The && chain
  // stops at the first bad field, and the partly filled entry is discarded by the throw.
  const bool ok = fields.size() == kEntryFields && ReadInteger(fields[0], entry.round) &&
                  ReadDay(fields[1], entry.due) && ReadDay(fields[2], entry.answered) &&
                  ReadInteger(fields[3], entry.ability) && ReadInteger(fields[4], entry.grade) &&
                  ReadInteger(fields[5], entry.gradeValue) && ReadInteger(fields[6], entry.speed);
  if (!ok) {
    // The 1-based position and the raw entry text go into the message, so the caller can point at
    // the broken entry.
    throw EHistoryError(FormatMessage("记忆历史第 %d 项格式错误：“%s”",
                                      {std::to_string(position), text}));
  }
  return entry;
}

struct TOwnerTable {
  const char* table;
  const char* itemColumn;
};

// Any owner other than Word maps to the sentence table and its Sentence_ID column.
TOwnerTable TableOf(THistoryOwner owner) {
  return owner == THistoryOwner::Word ? TOwnerTable{"UserWordInfo", "Word_ID"}
                                      : TOwnerTable{"UserSentenceInfo", "Sentence_ID"};
}

}  // namespace

// Example: round 3, due 45123.5, answered 45120.25, ability 40, grade 2, value 60, speed 5 gives
// "3$45123.50000$45120.25000$40$2$60$5".
std::string BuildHistoryEntry(const THistoryEntry& entry) {
  std::string text = std::to_string(entry.round) + "$";
  AppendDay(text, entry.due);
  text += '$';
  AppendDay(text, entry.answered);
  return text + "$" + std::to_string(entry.ability) + "$" + std::to_string(entry.grade) + "$" +
         std::to_string(entry.gradeValue) + "$" + std::to_string(entry.speed);
}

std::string AppendHistoryEntry(std::string history, const THistoryEntry& entry) {
  // Even the first entry gets a leading ",", so an empty history becomes ",entry", the shape that
  // ParseHistory requires.
  history += ',';
  history += BuildHistoryEntry(entry);
  return history;
}

std::vector<THistoryEntry> ParseHistory(std::string_view text) {
  std::vector<THistoryEntry> entries;
  if (text.empty()) return entries;
  // Any non-empty text that does not start with "," is rejected as a whole before any entry is
  // read.
  if (text.front() != ',') throw EHistoryError("记忆历史不以逗号开头");
  const auto parts = Split(text.substr(1), ',');
  // Positions passed to ParseEntry count from 1, matching the entry numbers that the error message
  // shows.
  for (std::size_t i = 0; i < parts.size(); ++i) entries.push_back(ParseEntry(parts[i], i + 1));
  return entries;
}

std::string UnpackHistory(const Bytes& blob) {
  // An empty blob returns early and never reaches UnpackBlob, so a row without stored bytes reads
  // as the empty history.
  if (blob.empty()) return {};
  const Bytes text = UnpackBlob(blob);
  return std::string(text.begin(), text.end());
}

Bytes PackHistory(std::string_view text) {
  return PackBlob({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

SqlStatement ClearHistoriesStatement(THistoryOwner owner, int user, int book) {
  const TOwnerTable names = TableOf(owner);
  // The user is bound twice: once for the table's User_ID and once in the Zidezo subquery that
  // limits the update to items of that user's book.
  return {std::string("update ") + names.table + " set ReciteCount = 0, History = null where User_ID = ? and " +
              names.itemColumn + " in (select REFERENCE_ID from Zidezo where USER_ID = ? and BOOK_ID = ?)",
          {Int(user), Int(user), Int(book)}};
}

bool RecordHistoryEntry(TAdoChannel& channel, THistoryOwner owner, int user, int item,
                        const THistoryEntry& entry, std::string& error) {
  const TOwnerTable names = TableOf(owner);
  const std::string where = std::string(" where User_ID = ? and ") + names.itemColumn + " = ?";
  // The read and the write share one transaction, so the appended text and the raised count both
  // come from the same read. Every failure path returns false from the lambda without writing.
  const bool stored = channel.InTransaction([&] {
    auto row = channel.Query(std::string("select ReciteCount, History from ") + names.table + where,
                             {Int(user), Int(item)});
    // A null result means the query failed; a row set at Eof only means the item has no row yet.
    if (!row) {
      error = channel.LastError();
      return false;
    }
    std::string history;
    try {
      // A missing row leaves the history empty, so the new entry starts the text.
      if (!row->Eof()) history = UnpackHistory(row->AsBlob("History"));
    } catch (const EBlobError& damage) {
      // A damaged blob stops the whole write, so the stored history is never replaced by one that
      // holds only the new entry.
      error = std::string("记忆历史已损坏：") + damage.what();
      return false;
    }
    const Bytes packed = PackHistory(AppendHistoryEntry(std::move(history), entry));
    // A missing row is inserted with ReciteCount 1, and word rows also get an empty
    // CategoryContent and a zero Relation_Count. An existing row has its count raised through
    // coalesce, so a null count becomes 1.
    const bool written =
        row->Eof()
            ? channel.RunSql(std::string("insert into ") + names.table + "(User_ID, " + names.itemColumn +
                                 ", ReciteCount, History" +
                                 (owner == THistoryOwner::Word ? ", CategoryContent, Relation_Count" : "") +
                                 ") values(?, ?, 1, ?" + (owner == THistoryOwner::Word ? ", '', 0" : "") + ")",
                             {Int(user), Int(item), Blob(packed)})
            : channel.RunSql(std::string("update ") + names.table +
                                 " set ReciteCount = coalesce(ReciteCount, 0) + 1, History = ?" + where,
                             {Blob(packed), Int(user), Int(item)});
    if (!written) error = channel.LastError();
    return written;
  });
  return stored;
}

std::optional<SqlParams> ReadHistoryRow(TAdoChannel& channel, THistoryOwner owner, int user, int item,
                                        std::string& error) {
  const TOwnerTable names = TableOf(owner);
  auto row = channel.QueryRow(std::string("select ReciteCount, History from ") + names.table + " where User_ID = ? and " +
                                  names.itemColumn + " = ?",
                              {Int(user), Int(item)});
  // A nullopt result stands for a failed read; the error text is taken from the channel right
  // away.
  if (!row) error = channel.LastError();
  return row;
}

bool RestoreHistoryRow(TAdoChannel& channel, THistoryOwner owner, int user, int item, const SqlParams& before,
                       const SqlParams& now, std::string& error) {
  const TOwnerTable names = TableOf(owner);
  const std::string where = std::string(" where User_ID = ? and ") + names.itemColumn + " = ?";
  constexpr const char* kChanged = "这个条目的记忆历史在这之后又有了变化。";
  // now must hold the two values (count, history), and before must be empty or hold two as well;
  // any other shape is treated as a row that has changed.
  if (now.size() != 2 || (!before.empty() && before.size() != 2)) {
    error = kChanged;
    return false;
  }
  // The row must still hold what the answer left, or a later answer would be lost.
  const SqlParams restored = before.empty() ? SqlParams{Int(0), Null()} : before;
  // The "is ?" conditions also match a null History, and they limit the update to a row that still
  // equals now.
  if (!channel.RunSql(std::string("update ") + names.table + " set ReciteCount = ?, History = ?" + where +
                          " and ReciteCount is ? and History is ?",
                      {restored[0], restored[1], Int(user), Int(item), now[0], now[1]})) {
    error = channel.LastError();
    return false;
  }
  // Zero changed rows means the row no longer matches now, so it is left as it is.
  if (channel.Changes() == 0) {
    error = kChanged;
    return false;
  }
  // The row existed before the answer, so putting its values back is the whole restore.
  if (!before.empty()) return true;
  // The answer made the row: it goes again unless the learner has given the word categories or
  // relations since.
  const std::string untouched =
      owner == THistoryOwner::Word ? " and coalesce(CategoryContent, '') = '' and coalesce(Relation_Count, 0) = 0" : "";
  // The delete matches only the row just reset. For words it also requires that no categories or
  // relations were added.
  if (!channel.RunSql(std::string("delete from ") + names.table + where + " and ReciteCount = 0 and History is null" +
                          untouched,
                      {Int(user), Int(item)})) {
    error = channel.LastError();
    return false;
  }
  return true;
}

}  // namespace zidezo
