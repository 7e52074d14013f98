/*
 * Holds a query's rows as one packed table read through a cursor. The channel calls Reset, then
 * appends each row's cells in column order and FinishRow, so cell = row × columns + field. Every
 * getter goes through CellIndex, which maps the cursor and field to a cell or to SIZE_MAX. Getters
 * convert between the stored kinds, reading SIZE_MAX as NULL. Texts and blobs live in one arena
 * string, referenced by offset and size.
 */
#include "data/ResultSet.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "base/SoftAssert.h"
#include "base/Text.h"

namespace zidezo {

void TResultSet::MoveBy(int n) {
  // The cursor ranges from -1 (before the first row) to row_count_ (after the last). From row 2 of
  // 5, MoveBy(10) gives 5 and MoveBy(-10) gives -1. Adding in long long keeps a huge n from
  // overflowing.
  long long target = static_cast<long long>(row_) + n;
  if (target < -1) target = -1;
  if (target > row_count_) target = row_count_;
  row_ = static_cast<int>(target);
}

void TResultSet::SetRecNo(int row) {
  // Unlike MoveBy, SetRecNo never goes before the first row; it clamps to 0 through row_count_.
  row_ = row < 0 ? 0 : row;
  if (row_ > row_count_) row_ = row_count_;
}

int TResultSet::FieldIndex(std::string_view name) const {
  // Duplicate names resolve to the first case-insensitive match.
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (EqualsNoCase(columns_[i], name)) return static_cast<int>(i);
  }
  return -1;
}

int TResultSet::Field(std::string_view name, const Where& where) const {
  const int field = FieldIndex(name);
  if (field < 0) {
    // A name the statement does not select is a misspelling or a stale column, not a value.
    const std::string condition = "the result has a field \"" + std::string(name) + "\"";
    SoftAssertFailed(condition.c_str(), where.file_name(), static_cast<int>(where.line()));
  }
  return field;
}

std::size_t TResultSet::CellIndex(int field) const {
  // A bad field index fails the assertion and reads as NULL; a cursor outside the rows reads as
  // NULL with no assertion.
  ZIDEZO_ASSERT(field >= 0 && field < FieldCount(), return SIZE_MAX);
  if (row_ < 0 || row_ >= row_count_) return SIZE_MAX;
  // Row-major cells: with 3 columns, row 2 field 1 is cell 7. This holds only if every row got
  // exactly FieldCount cells before FinishRow.
  return static_cast<std::size_t>(row_) * columns_.size() + static_cast<std::size_t>(field);
}

SqlValue TResultSet::ValueAt(int field) const {
  const std::size_t cell = CellIndex(field);
  if (cell == SIZE_MAX) return Null();
  switch (KindAt(cell)) {
    case Kind::Null: return Null();
    case Kind::Integer: return Int(IntegerAt(field));
    case Kind::Float: return Real(FloatAt(field));
    case Kind::Text: return Text(TextAt(field));
    case Kind::Blob: return Blob(BlobAt(field));
  }
  return Null();
}

bool TResultSet::IsNullAt(int field) const {
  const std::size_t cell = CellIndex(field);
  return cell == SIZE_MAX || KindAt(cell) == Kind::Null;
}

std::int64_t TResultSet::IntegerAt(int field) const {
  const std::size_t cell = CellIndex(field);
  if (cell == SIZE_MAX) return 0;
  switch (KindAt(cell)) {
    case Kind::Integer: return static_cast<std::int64_t>(values_[cell]);
    // Floats round half away from zero: 2.5 gives 3, -2.5 gives -3.
    case Kind::Float: return static_cast<std::int64_t>(std::llround(FloatAt(field)));
    case Kind::Text: {
      std::int64_t value = 0;
      std::string_view text = TextViewAt(field);
      // Only a leading number is read, with no blank skipping: "12abc" gives 12, " 12" or "abc"
      // gives 0. Blobs fall to the default and read as 0.
      std::from_chars(text.data(), text.data() + text.size(), value);
      return value;
    }
    default: return 0;
  }
}

double TResultSet::FloatAt(int field) const {
  const std::size_t cell = CellIndex(field);
  if (cell == SIZE_MAX) return 0.0;
  switch (KindAt(cell)) {
    case Kind::Integer: return static_cast<double>(static_cast<std::int64_t>(values_[cell]));
    case Kind::Float: {
      double value = 0;
      // The bits are copied back exactly as AppendFloat stored them.
      std::memcpy(&value, &values_[cell], sizeof value);
      return value;
    }
    case Kind::Text: {
      // Read like SQLite's own conversion (leading blanks, then the longest number), never by the locale:
      // the program runs under the learner's locale, which may use a decimal comma.
      std::string_view text = TextViewAt(field);
      while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
      // from_chars does not accept '+', so it is stripped first: "  +3.5x" reads as 3.5.
      if (!text.empty() && text.front() == '+') text.remove_prefix(1);
      double value = 0;
      const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
      return result.ec == std::errc() ? value : 0.0;
    }
    default: return 0.0;
  }
}

std::string_view TResultSet::TextViewAt(int field) const {
  const std::size_t cell = CellIndex(field);
  // The view points into the arena, so it stays valid only until the snapshot is reset or appended
  // to.
  if (cell == SIZE_MAX || (KindAt(cell) != Kind::Text && KindAt(cell) != Kind::Blob)) return {};
  const std::uint64_t value = values_[cell];
  // The offset is the low 32 bits and the size the high 32, e.g. 5 bytes at offset 10 is stored as
  // (5 << 32) | 10.
  return std::string_view(arena_.data() + (value & 0xFFFFFFFFu), value >> 32);
}

std::string TResultSet::TextAt(int field) const {
  const std::size_t cell = CellIndex(field);
  if (cell == SIZE_MAX) return {};
  switch (KindAt(cell)) {
    case Kind::Integer: return std::to_string(IntegerAt(field));
    case Kind::Float: {
      char buffer[32];
      // to_chars gives the shortest text that reads back to the same double, e.g. 0.1 becomes
      // "0.1".
      auto result = std::to_chars(buffer, buffer + sizeof buffer, FloatAt(field));
      return std::string(buffer, result.ptr);
    }
    case Kind::Text:
    case Kind::Blob: return std::string(TextViewAt(field));
    default: return {};
  }
}

Bytes TResultSet::BlobAt(int field) const {
  std::string_view view = TextViewAt(field);
  return Bytes(view.begin(), view.end());
}

std::size_t TResultSet::MemoryUsage() const {
  // Capacities, not sizes, are counted, so before Compact this includes the spare room left by
  // building.
  return kinds_.capacity() + values_.capacity() * sizeof(std::uint64_t) + arena_.capacity();
}

void TResultSet::Reset(std::vector<std::string> columns) {
  columns_ = std::move(columns);
  kinds_.clear();
  values_.clear();
  arena_.clear();
  row_count_ = 0;
  // The cursor starts on row 0, which is Eof until a row is finished.
  row_ = 0;
}

void TResultSet::Compact() {
  kinds_.shrink_to_fit();
  values_.shrink_to_fit();
  arena_.shrink_to_fit();
}

void TResultSet::AppendCell(Kind kind, std::uint64_t value) {
  kinds_.push_back(static_cast<std::uint8_t>(kind));
  values_.push_back(value);
}

void TResultSet::AppendBytes(Kind kind, const char* data, std::size_t size) {
  // The arena's total length must fit the 32-bit offset; the test is written as a subtraction so
  // the sum cannot overflow, and length_error is thrown instead.
  if (arena_.size() > 0xFFFFFFFFu - size) throw std::length_error("result too large");
  AppendCell(kind, static_cast<std::uint64_t>(arena_.size()) | (static_cast<std::uint64_t>(size) << 32));
  arena_.append(data, size);
}

void TResultSet::AppendNull() { AppendCell(Kind::Null, 0); }

void TResultSet::AppendInteger(std::int64_t value) { AppendCell(Kind::Integer, static_cast<std::uint64_t>(value)); }

void TResultSet::AppendFloat(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  AppendCell(Kind::Float, bits);
}

void TResultSet::AppendText(std::string_view value) { AppendBytes(Kind::Text, value.data(), value.size()); }

void TResultSet::AppendBlob(const void* data, std::size_t size) {
  AppendBytes(Kind::Blob, static_cast<const char*>(data), size);
}

}  // namespace zidezo
