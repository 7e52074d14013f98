/*
 * Opens Anki deck packages through an archive reader, loads their collection and media map, and
 * turns notes into library words through a mapping of field roles. Open and OpenBytes share Load,
 * which picks the newest collection entry, decompresses it when needed and fills media_ with
 * name-to-entry pairs. Media later reads one entry on demand under the limit for one media file.
 * Roles come either from GuessRoles, which matches field names against a fixed list, or from a
 * --fields text that ParseFieldOption parses and RolesByName applies. DeckWords then applies one
 * role list per note type to every note.
 */
#include "decks/AnkiDeck.h"

#include <set>

#include "base/Text.h"
#include "decks/FieldText.h"

namespace zidezo::decks {

std::unique_ptr<TAnkiDeck> TAnkiDeck::Open(const std::filesystem::path& file, std::string& error,
                                           const TDeckLimits& limits) {
  // The constructor is private, so the deck is built with new rather than make_unique.
  std::unique_ptr<TAnkiDeck> deck(new TAnkiDeck);
  deck->archive_ = TDeckArchive::Open(file, limits, error);
  // Nothing is returned unless both the archive and Load succeed; error keeps the text of
  // whichever step failed.
  if (!deck->archive_ || !deck->Load(error)) return nullptr;
  return deck;
}

std::unique_ptr<TAnkiDeck> TAnkiDeck::OpenBytes(Bytes bytes, std::string& error, const TDeckLimits& limits) {
  std::unique_ptr<TAnkiDeck> deck(new TAnkiDeck);
  deck->archive_ = TDeckArchive::OpenBytes(std::move(bytes), limits, error);
  if (!deck->archive_ || !deck->Load(error)) return nullptr;
  return deck;
}

bool TAnkiDeck::Load(std::string& error) {
  const TDeckLimits& limits = archive_->Limits();
  // Decided once: the presence of collection.anki21b means both the collection and the media map
  // are zstd-compressed.
  const bool newer = archive_->Has("collection.anki21b");
  std::string collection_entry;
  // The order matters: the first entry present wins, newest layout first.
  for (const char* name : {"collection.anki21b", "collection.anki21", "collection.anki2"}) {
    if (archive_->Has(name)) {
      collection_entry = name;
      break;
    }
  }
  if (collection_entry.empty()) {
    error = "这不是 Anki 卡组：压缩包中没有 collection.anki2、collection.anki21 或 collection.anki21b";
    return false;
  }
  // The same collection_bytes limit caps both the stored entry and its decompressed size.
  std::optional<Bytes> database = archive_->Read(collection_entry, limits.collection_bytes, error);
  if (database && newer) {
    std::string why;
    database = DecompressZstd(*database, limits.collection_bytes, why);
    // A failed read keeps Read's own error; a failed decompression replaces it with this message.
    if (!database) error = "卡组中的 collection.anki21b 无法解压：" + why;
  }
  if (!database) return false;
  std::optional<TCollection> collection = ReadCollection(*database, error);
  if (!collection) return false;
  collection_ = std::move(*collection);

  // A missing media map is not an error: media_ stays empty, and Media reports every name as
  // missing.
  if (!archive_->Has("media")) return true;  // a deck without sounds or pictures
  std::optional<Bytes> map = archive_->Read("media", limits.map_bytes, error);
  if (!map) return false;
  std::optional<std::vector<TMediaEntry>> entries;
  // An older deck's map may still be compressed, so its bytes are tested as well. Otherwise the
  // map is read as JSON text.
  if (newer || IsZstd(*map)) {
    std::string why;
    std::optional<Bytes> plain = DecompressZstd(*map, limits.map_bytes, why);
    if (!plain) {
      error = "卡组的媒体清单无法解压：" + why;
      return false;
    }
    entries = ParseProtobufMediaMap(*plain, error);
  } else {
    entries = ParseJsonMediaMap(ToText(*map), error);
  }
  if (!entries) return false;
  // emplace keeps the first entry when a name appears twice.
  for (TMediaEntry& entry : *entries) media_.emplace(std::move(entry.name), std::move(entry.entry));
  return true;
}

std::optional<Bytes> TAnkiDeck::Media(const std::string& name, std::string& error) {
  const auto found = media_.find(name);
  if (found == media_.end()) {
    error = "卡组中缺少媒体文件 " + name;
    return std::nullopt;
  }
  const std::uint64_t limit = archive_->Limits().media_bytes;
  std::string why;
  std::optional<Bytes> bytes = archive_->Read(found->second, limit, why);
  // Only bytes that IsZstd recognizes are decompressed, and the result is held to the same media
  // limit.
  if (bytes && IsZstd(*bytes)) bytes = DecompressZstd(*bytes, limit, why);
  if (!bytes) error = "媒体文件 " + name + "：" + why;
  return bytes;
}

const char* RoleCaption(TFieldRole role) {
  switch (role) {
    case TFieldRole::Word: return "单词";
    case TFieldRole::Phonetic: return "音标";
    case TFieldRole::Meaning: return "释义";
    case TFieldRole::Example: return "例句";
    case TFieldRole::ExampleTranslation: return "例句译文";
    case TFieldRole::Ignore: break;
  }
  // Ignore, and any value outside the listed ones, falls out of the switch to this caption.
  return "忽略";
}

std::optional<TFieldRole> RoleFromName(const std::string& name) {
  // Both spellings of example translation are accepted, and case is ignored; the caller trims the
  // text first.
  static const std::pair<const char*, TFieldRole> kNames[] = {
      {"word", TFieldRole::Word}, {"phonetic", TFieldRole::Phonetic}, {"meaning", TFieldRole::Meaning},
      {"example", TFieldRole::Example}, {"example-translation", TFieldRole::ExampleTranslation},
      {"example_translation", TFieldRole::ExampleTranslation}, {"ignore", TFieldRole::Ignore}};
  for (const auto& [text, role] : kNames) {
    if (EqualsNoCase(name, text)) return role;
  }
  return std::nullopt;
}

namespace {

TFieldRole RoleOfName(const std::string& field) {
  // Only ASCII letters are lowered, so Chinese names must match exactly. A whole-name match is
  // required, so "Word 2" stays Ignore.
  const std::string name = ToLowerAscii(Trim(field));
  static const std::pair<const char*, TFieldRole> kNames[] = {
      {"word", TFieldRole::Word}, {"front", TFieldRole::Word}, {"expression", TFieldRole::Word},
      {"vocabulary", TFieldRole::Word}, {"english", TFieldRole::Word}, {"text", TFieldRole::Word},
      {"单词", TFieldRole::Word}, {"词汇", TFieldRole::Word},
      {"phonetic", TFieldRole::Phonetic}, {"ipa", TFieldRole::Phonetic}, {"pronunciation", TFieldRole::Phonetic},
      {"phonetics", TFieldRole::Phonetic}, {"音标", TFieldRole::Phonetic},
      {"meaning", TFieldRole::Meaning}, {"back", TFieldRole::Meaning}, {"definition", TFieldRole::Meaning},
      {"translation", TFieldRole::Meaning}, {"chinese", TFieldRole::Meaning}, {"back extra", TFieldRole::Meaning},
      {"释义", TFieldRole::Meaning}, {"意思", TFieldRole::Meaning}, {"中文", TFieldRole::Meaning},
      {"example", TFieldRole::Example}, {"sentence", TFieldRole::Example}, {"例句", TFieldRole::Example},
      {"example translation", TFieldRole::ExampleTranslation}, {"sentence translation", TFieldRole::ExampleTranslation},
      {"example_translation", TFieldRole::ExampleTranslation}, {"例句译文", TFieldRole::ExampleTranslation},
      {"例句翻译", TFieldRole::ExampleTranslation}};
  for (const auto& [text, role] : kNames) {
    if (name == text) return role;
  }
  return TFieldRole::Ignore;
}

bool Has(const TRoles& roles, TFieldRole role) {
  for (const TFieldRole r : roles) {
    if (r == role) return true;
  }
  return false;
}

}  // namespace

TRoles GuessRoles(const TNoteType& type) {
  TRoles roles;
  for (const std::string& field : type.fields) {
    const TFieldRole role = RoleOfName(field);
    // One field per role: the first that claims it.
    roles.push_back(role != TFieldRole::Ignore && Has(roles, role) ? TFieldRole::Ignore : role);
  }
  // Example: fields Kanji, Reading, Notes match nothing. The first field then becomes Word, and
  // the second Meaning; a second field already given another role keeps it.
  if (!Has(roles, TFieldRole::Word) && !roles.empty()) roles[0] = TFieldRole::Word;
  if (!Has(roles, TFieldRole::Meaning) && roles.size() > 1 && roles[1] == TFieldRole::Ignore) roles[1] = TFieldRole::Meaning;
  return roles;
}

std::optional<std::map<TFieldRole, std::string>> ParseFieldOption(const std::string& text, std::string& error) {
  std::map<TFieldRole, std::string> names;
  for (const std::string& part : Split(text, ',')) {
    const std::size_t equals = part.find('=');
    const std::string key = Trim(part.substr(0, equals));
    // A part with no "=" gets no role and is rejected below. "ignore" is a valid role name but is
    // rejected here too.
    const std::optional<TFieldRole> role = equals == std::string::npos ? std::nullopt : RoleFromName(key);
    const std::string field = equals == std::string::npos ? std::string() : Trim(part.substr(equals + 1));
    if (!role || *role == TFieldRole::Ignore || field.empty()) {
      error = "--fields 中的「" + part + "」无效：应为 用途=字段名，用途是 word、phonetic、meaning、example 或 example-translation";
      return std::nullopt;
    }
    // emplace fails on a repeated role, even when it is spelled two ways (example_translation and
    // example-translation). The message shows the later spelling.
    if (!names.emplace(*role, field).second) {
      error = "--fields 中 " + key + " 出现了两次";
      return std::nullopt;
    }
  }
  if (names.count(TFieldRole::Word) == 0) {
    error = "--fields 必须给出 word=字段名";
    return std::nullopt;
  }
  return names;
}

TRoles RolesByName(const TNoteType& type, const std::map<TFieldRole, std::string>& names) {
  TRoles roles(type.fields.size(), TFieldRole::Ignore);
  for (const auto& [role, name] : names) {
    for (std::size_t i = 0; i < type.fields.size(); ++i) {
      // Roles are visited in the map's enum order, Word first. Each role takes the first field
      // whose trimmed name matches without regard to case and that no earlier role took.
      if (EqualsNoCase(Trim(type.fields[i]), name) && roles[i] == TFieldRole::Ignore) {
        roles[i] = role;
        break;
      }
    }
  }
  // When no field carries the word name, the whole guess replaces every match found here.
  return Has(roles, TFieldRole::Word) ? roles : GuessRoles(type);
}

TMapping GuessMapping(const TCollection& collection) {
  TMapping mapping;
  for (const TNoteType& type : collection.types) mapping[type.id] = GuessRoles(type);
  return mapping;
}

TDeckWords DeckWords(const TCollection& collection, const TMapping& mapping) {
  TDeckWords result;
  std::set<std::string> seen;
  for (const TNote& note : collection.notes) {
    // A note whose type has no mapping treats every field as Ignore. Its word stays empty and it
    // is counted in without_word.
    const auto roles = mapping.find(note.type);
    TDeckWord deck_word;
    deck_word.note = note.id;
    TLibraryWord& word = deck_word.word;
    // Empty texts add nothing; later texts of one role go on new lines.
    const auto append = [](std::string& to, const std::string& text) {
      if (text.empty()) return;
      to += (to.empty() ? "" : "\n") + text;
    };
    for (std::size_t i = 0; i < note.fields.size(); ++i) {
      const TFieldText field = ReduceField(note.fields[i]);
      // Sound and picture come from any field, ignored ones included, the first in field order.
      if (deck_word.sound.empty() && !field.sounds.empty()) deck_word.sound = field.sounds.front();
      if (deck_word.picture.empty() && !field.pictures.empty()) deck_word.picture = field.pictures.front();
      const TFieldRole role = roles != mapping.end() && i < roles->second.size() ? roles->second[i] : TFieldRole::Ignore;
      switch (role) {
        case TFieldRole::Word: append(word.word, field.text); break;
        case TFieldRole::Phonetic: append(word.symbol, field.text); break;
        case TFieldRole::Meaning: append(word.translation, field.text); break;
        case TFieldRole::Example: append(word.example, field.text); break;
        case TFieldRole::ExampleTranslation: append(word.example_translation, field.text); break;
        case TFieldRole::Ignore: break;
      }
    }
    // Only the word and phonetic become one line; meaning and examples keep their line breaks.
    word.word = OneLine(word.word);
    word.symbol = OneLine(word.symbol);
    if (word.word.empty()) {
      ++result.without_word;
      continue;
    }
    // The first note with a word keeps it; a later one whose ASCII-lowercased word matches is
    // counted as a duplicate.
    if (!seen.insert(ToLowerAscii(word.word)).second) {
      ++result.duplicates;
      continue;
    }
    // line is the word's 1-based position among the kept words.
    word.line = static_cast<int>(result.words.size()) + 1;
    result.words.push_back(std::move(deck_word));
  }
  return result;
}

}  // namespace zidezo::decks
