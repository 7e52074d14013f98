#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Bytes.h"
#include "decks/DeckArchive.h"
#include "decks/DeckCollection.h"
#include "decks/MediaMap.h"
#include "learners/Library.h"

namespace zidezo::decks {

// A deck file opened and checked: its collection read, its media map read and every name in it
// found plain. Media is unpacked only when asked for.
class TAnkiDeck {
 public:
  // Reads an .apkg or .colpkg: the newest collection it holds (collection.anki21b, zstd-compressed,
  // else collection.anki21, else collection.anki2) and its media map (zstd-compressed protobuf
  // beside the newer collection, JSON otherwise). Nothing, with the reason, for a file that is no
  // such deck or breaks the limits.
  static std::unique_ptr<TAnkiDeck> Open(const std::filesystem::path& file, std::string& error,
                                         const TDeckLimits& limits = {});
  static std::unique_ptr<TAnkiDeck> OpenBytes(Bytes bytes, std::string& error, const TDeckLimits& limits = {});

  const TCollection& Collection() const { return collection_; }
  bool HasMedia(const std::string& name) const { return media_.count(name) > 0; }
  std::size_t MediaCount() const { return media_.size(); }
  // A media file's bytes (decompressed when the deck stores it compressed), at most the limit of
  // one media file. Nothing with the reason otherwise (error names the file).
  std::optional<Bytes> Media(const std::string& name, std::string& error);

 private:
  TAnkiDeck() = default;
  bool Load(std::string& error);

  std::unique_ptr<TDeckArchive> archive_;
  TCollection collection_;
  std::map<std::string, std::string> media_;  // name -> archive entry
};

// What a field of a note type becomes.
enum class TFieldRole { Ignore, Word, Phonetic, Meaning, Example, ExampleTranslation };
// The roles' captions as the mapping offers them ("单词", "音标", "释义", "例句", "例句译文", "忽略").
const char* RoleCaption(TFieldRole role);
// The role's name in the command's --fields option (word, phonetic, meaning, example,
// example-translation); nothing for another text.
std::optional<TFieldRole> RoleFromName(const std::string& name);

using TRoles = std::vector<TFieldRole>;          // one per field of a note type
using TMapping = std::map<std::int64_t, TRoles>;  // note type id -> its roles

// The roles a note type's fields most likely have, by their names ("Front", "Word", "单词",
// "Back", "Meaning", "释义", "IPA", "音标", "Example", "例句", ...); a type with no field taken for
// the word gives its first field the word and, when none has it, its second the meaning.
TRoles GuessRoles(const TNoteType& type);
// The roles given by name ("word=Front,meaning=Back"; names without regard to case), the fields
// the text does not name ignored. A type that has none of the named word fields keeps its guess.
// Nothing, with the reason, for text that is not such a list.
std::optional<std::map<TFieldRole, std::string>> ParseFieldOption(const std::string& text, std::string& error);
TRoles RolesByName(const TNoteType& type, const std::map<TFieldRole, std::string>& names);
TMapping GuessMapping(const TCollection& collection);

// One word a note gives.
struct TDeckWord {
  TLibraryWord word;
  std::string sound;    // the first sound any field of the note refers to
  std::string picture;  // the first picture
  std::int64_t note = 0;
};

struct TDeckWords {
  std::vector<TDeckWord> words;  // in note order, each word once
  int without_word = 0;          // notes whose word field is empty once reduced
  int duplicates = 0;            // notes whose word an earlier note already gave (letter case ignored)
};

// The words of the notes as the mapping makes them: fields reduced to text, fields of one role
// joined by line breaks (the word joined into one line). Pure: reads nothing else.
TDeckWords DeckWords(const TCollection& collection, const TMapping& mapping);

}  // namespace zidezo::decks
