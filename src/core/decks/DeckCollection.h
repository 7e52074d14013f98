#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Bytes.h"

namespace zidezo::decks {

struct TNoteType {
  std::int64_t id = 0;
  std::string name;
  std::vector<std::string> fields;  // in their order
};

struct TNote {
  std::int64_t id = 0;
  std::int64_t type = 0;            // TNoteType::id
  std::vector<std::string> fields;  // as stored (HTML)
};

// The notes of a deck's collection and their note types.
struct TCollection {
  std::vector<TNoteType> types;  // those that have notes, in id order
  std::vector<TNote> notes;      // in id order (the order they were added)

  const TNoteType* Type(std::int64_t id) const;
};

inline constexpr std::size_t kMaxNoteFields = 100;
inline constexpr std::size_t kMaxNotes = 2'000'000;

// Reads the collection database held in bytes (an SQLite file of the classic layout with the note
// types in col.models, or of the newer one with the tables notetypes and fields). Nothing, with the
// reason, for bytes that are no SQLite database, a damaged one, or one without notes and note types.
std::optional<TCollection> ReadCollection(const Bytes& database, std::string& error);

}  // namespace zidezo::decks
