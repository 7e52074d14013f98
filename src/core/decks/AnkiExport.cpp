/*
 * Builds an Anki package from one book of a user's words or sentences. ExportBookDeck runs the
 * steps in order: BookDeck reads rows into a TExportDeck, AddSounds attaches a recording or a
 * spoken clip to each item and names it, and WriteAnkiPackage writes the package. The package
 * holds an in-memory SQLite collection in the collection.anki2 layout, a JSON media map and
 * numbered media entries, all written to a temporary file that is then renamed over the target.
 * Note, card, model and deck ids all derive from one millisecond timestamp. Reading or writing
 * failures reach the caller as exceptions from ExportBookDeck.
 */
#include "decks/AnkiExport.h"

#include <openssl/evp.h>
#include <sqlite3.h>
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <stdexcept>

#include "base/Clock.h"
#include "base/Files.h"
#include "base/Text.h"
#include "base/WordFiles.h"
#include "data/AdoChannel.h"
#include "decks/FieldText.h"
#include "decks/internal/Json.h"
#include "learners/Voices.h"
#include "media/Pronunciation.h"

namespace zidezo::decks {

namespace fs = std::filesystem;
using internal::JsonString;

TExportDeck BookDeck(TAdoChannel& config, int user, int book, const std::string& book_name, bool sentences) {
  // Sentence books select empty text for phonetic and example, so those fields stay empty.
  const char* sql = sentences
      ? "select s.Sentence_Content, '', s.Sentence_Explain, '' from Zidezo z join TotalSentences s on "
        "s.Sentence_ID = z.REFERENCE_ID where z.User_ID = ? and z.BOOK_ID = ? order by z.Word_Index, z.REFERENCE_ID"
      : "select t.WORD_NAME, t.WORD_SYMBOL, t.WORD_TRANS, t.WORD_EXAMPLE from Zidezo z join TotalWords t on "
        "t.WORD_ID = z.REFERENCE_ID where z.User_ID = ? and z.BOOK_ID = ? order by z.Word_Index, z.REFERENCE_ID";
  // Ordering by word index, then reference id, keeps the book's order and makes ties stable.
  auto rows = config.Query(sql, {Int(user), Int(book)});
  if (!rows) throw std::runtime_error("无法读取书本「" + book_name + "」：" + config.LastError());
  TExportDeck deck;
  deck.name = book_name;
  for (rows->First(); !rows->Eof(); rows->Next()) {
    TExportItem item;
    item.word = Trim(rows->TextAt(0));
    item.phonetic = Trim(rows->TextAt(1));
    item.meaning = Trim(ReplaceAll(rows->TextAt(2), "\r\n", "\n"));
    const std::string example = ReplaceAll(rows->TextAt(3), "\r\n", "\n");
    const std::size_t line_end = example.find('\n');
    item.example = Trim(example.substr(0, line_end));
    if (line_end != std::string::npos) item.example_translation = Trim(example.substr(line_end + 1));
    // Rows whose word trims to nothing are dropped.
    if (!item.word.empty()) deck.items.push_back(std::move(item));
  }
  return deck;
}

int AddSounds(TExportDeck& deck, const fs::path& wav_folder, TVoices* voices,
              const std::function<void(int done, int total)>& progress) {
  // Names that differ only in letter case count as one.
  std::set<std::string> used;  // lower-case media names
  int spoken = 0;
  int done = 0;
  const int total = static_cast<int>(deck.items.size());
  for (TExportItem& item : deck.items) {
    // done counts from 1 before the item is handled, so progress is reported every 50 items and
    // once at the last.
    if (progress && (++done % 50 == 0 || done == total)) progress(done, total);
    item.sound.clear();
    // A recording on disk is preferred; the voice is tried only when no recording bytes were read.
    if (const auto recording = FindWordRecording(wav_folder, item.word)) {
      try {
        item.sound = ToBytes(ReadWholeFile(*recording, kRecordingFileBytes));
      } catch (const std::exception&) {
        item.sound.clear();  // an unreadable recording: the voice speaks instead
      }
    }
    if (item.sound.empty() && voices != nullptr && voices->Available()) {
      const TAudioClip clip = SpeechClip(*voices, item.word);
      if (!clip.samples.empty()) {
        item.sound = ClipWave(clip);
        ++spoken;
      }
    }
    if (item.sound.empty()) continue;
    std::string name = WordFileName(item.word, ".wav").value_or("");
    // The fallback name uses the item's 1-based position; the 7th item becomes zidezo-7.wav.
    if (name.empty() || used.count(ToLowerAscii(name)) > 0) name = "zidezo-" + std::to_string(done) + ".wav";
    used.insert(ToLowerAscii(name));
    item.sound_name = name;
  }
  return spoken;
}

namespace {

// Anki's field checksum: the first 8 hexadecimal digits of the SHA-1 of the field's text.
std::int64_t FieldChecksum(const std::string& text) {
  // The buffer is sized for any EVP digest, though only the first four bytes are used.
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha1(), nullptr);
  // The first four digest bytes are read big-endian: 0x12 0x34 0x56 0x78 gives 0x12345678, always
  // between 0 and 2^32 - 1.
  return (static_cast<std::int64_t>(digest[0]) << 24) | (digest[1] << 16) | (digest[2] << 8) | digest[3];
}

// The same seed always gives the same ten characters. Each character is the current value modulo
// the alphabet length, and the value is then mixed again in wrapping unsigned arithmetic.
std::string Guid(std::int64_t seed) {
  static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!#$%&()*+,-./:;<=>?@[]^_`{|}~";
  auto value = static_cast<std::uint64_t>(seed) * 0x9E3779B97F4A7C15ull;
  std::string guid;
  for (int i = 0; i < 10; ++i) {
    guid += kAlphabet[value % (sizeof kAlphabet - 1)];
    value = value / (sizeof kAlphabet - 1) + (value << 7) * 31 + static_cast<std::uint64_t>(i);
  }
  return guid;
}

// Five tables and their indexes, run as one script on an empty database.
constexpr const char* kSchema =
    "create table col (id integer primary key, crt integer not null, mod integer not null, scm integer not null, "
    "ver integer not null, dty integer not null, usn integer not null, ls integer not null, conf text not null, "
    "models text not null, decks text not null, dconf text not null, tags text not null);"
    "create table notes (id integer primary key, guid text not null, mid integer not null, mod integer not null, "
    "usn integer not null, tags text not null, flds text not null, sfld integer not null, csum integer not null, "
    "flags integer not null, data text not null);"
    "create table cards (id integer primary key, nid integer not null, did integer not null, ord integer not null, "
    "mod integer not null, usn integer not null, type integer not null, queue integer not null, due integer not null, "
    "ivl integer not null, factor integer not null, reps integer not null, lapses integer not null, "
    "left integer not null, odue integer not null, odid integer not null, flags integer not null, data text not null);"
    "create table revlog (id integer primary key, cid integer not null, usn integer not null, ease integer not null, "
    "ivl integer not null, lastIvl integer not null, factor integer not null, time integer not null, type integer not null);"
    "create table graves (usn integer not null, oid integer not null, type integer not null);"
    "create index ix_notes_usn on notes (usn); create index ix_cards_usn on cards (usn);"
    "create index ix_revlog_usn on revlog (usn); create index ix_cards_nid on cards (nid);"
    "create index ix_cards_sched on cards (did, queue, due); create index ix_revlog_cid on revlog (cid);"
    "create index ix_notes_csum on notes (csum);";

// This order must match the order of the fields joined with \x1f in Collection, with Sound last.
constexpr const char* kFieldNames[] = {"Word", "Phonetic", "Meaning", "Example", "Example translation", "Sound"};

// The model is keyed by its own id as a string. sortf 0 sorts by Word, and the only template's
// requirement names field 0.
std::string ModelJson(std::int64_t model, std::int64_t deck, std::int64_t now) {
  std::string fields;
  // Six is the number of entries in kFieldNames.
  for (int i = 0; i < 6; ++i) {
    fields += std::string(i > 0 ? "," : "") + "{\"name\":" + JsonString(kFieldNames[i]) + ",\"ord\":" + std::to_string(i) +
              ",\"sticky\":false,\"rtl\":false,\"font\":\"Arial\",\"size\":20,\"media\":[]}";
  }
  const std::string front = "{{Word}}<br>{{Phonetic}}{{Sound}}";
  const std::string back = "{{FrontSide}}<hr id=answer>{{Meaning}}<br><br>{{Example}}<br>{{Example translation}}";
  const std::string id = std::to_string(model);
  return "{" + JsonString(id) + ":{\"id\":" + id + ",\"name\":\"Zidezo\",\"type\":0,\"mod\":" + std::to_string(now) +
         ",\"usn\":-1,\"sortf\":0,\"did\":" + std::to_string(deck) + ",\"tmpls\":[{\"name\":\"Card 1\",\"ord\":0,\"qfmt\":" +
         JsonString(front) + ",\"afmt\":" + JsonString(back) +
         ",\"did\":null,\"bqfmt\":\"\",\"bafmt\":\"\"}],\"flds\":[" + fields +
         "],\"css\":\".card {font-family: arial; font-size: 20px; text-align: center;}\","
         "\"latexPre\":\"\\\\documentclass[12pt]{article}\\n\\\\begin{document}\\n\",\"latexPost\":\"\\\\end{document}\","
         "\"tags\":[],\"vers\":[],\"req\":[[0,\"any\",[0]]]}}";
}

// conf 1 points to the options group "1" defined in kDeckOptions.
std::string DeckJson(std::int64_t id, const std::string& name, std::int64_t now) {
  return "{\"id\":" + std::to_string(id) + ",\"name\":" + JsonString(name) + ",\"mod\":" + std::to_string(now) +
         ",\"usn\":-1,\"desc\":\"\",\"dyn\":0,\"conf\":1,\"collapsed\":false,\"extendNew\":10,\"extendRev\":50,"
         "\"newToday\":[0,0],\"revToday\":[0,0],\"lrnToday\":[0,0],\"timeToday\":[0,0]}";
}

constexpr const char* kDeckOptions =
    "{\"1\":{\"id\":1,\"name\":\"Default\",\"mod\":0,\"usn\":0,\"maxTaken\":60,\"autoplay\":true,\"timer\":0,"
    "\"replayq\":true,\"dyn\":false,\"new\":{\"delays\":[1,10],\"ints\":[1,4,7],\"initialFactor\":2500,\"order\":1,"
    "\"perDay\":20,\"bury\":true,\"separate\":true},\"lapse\":{\"delays\":[10],\"mult\":0,\"minInt\":1,\"leechFails\":8,"
    "\"leechAction\":0},\"rev\":{\"perDay\":200,\"ease4\":1.3,\"fuzz\":0.05,\"minSpace\":1,\"ivlFct\":1,\"maxIvl\":36500,"
    "\"bury\":true,\"hardFactor\":1.2}}}";

// The collection database as bytes.
bool Collection(const TExportDeck& deck, std::int64_t now_ms, Bytes& out, std::string& error) {
  TAdoChannel database;
  // The database lives only in memory; it is serialised to bytes at the end.
  if (!database.CreateDatabase(":memory:") || !database.ExecScript(kSchema)) {
    error = "无法生成卡组数据库：" + database.LastError();
    return false;
  }
  // Ids derive from now_ms: the model is now_ms, the deck now_ms + 1, and note and card i are both
  // now_ms + i.
  const std::int64_t now = now_ms / 1000;
  const std::int64_t model = now_ms;
  const std::int64_t deck_id = now_ms + 1;
  const std::string decks = "{\"1\":" + DeckJson(1, "Default", now) + "," + JsonString(std::to_string(deck_id)) + ":" +
                            DeckJson(deck_id, deck.name, now) + "}";
  // nextPos is one past the item count, following the due positions 1..n given to the cards.
  const std::string conf = "{\"nextPos\":" + std::to_string(deck.items.size() + 1) + ",\"estTimes\":true,\"activeDecks\":[" +
                           std::to_string(deck_id) + "],\"sortType\":\"noteFld\",\"timeLim\":0,\"sortBackwards\":false,"
                           "\"addToCur\":true,\"curDeck\":" + std::to_string(deck_id) + ",\"newSpread\":0,\"dueCounts\":true,"
                           "\"curModel\":" + std::to_string(model) + ",\"collapseTime\":1200}";
  // The lambda stops at the first failed insert and returns false.
  const bool ok = database.InTransaction([&] {
    // crt is now rounded down to a whole day: 1,700,000,123 becomes 1,699,920,000.
    if (!database.RunSql("insert into col values (1, ?, ?, ?, 11, 0, 0, 0, ?, ?, ?, ?, '{}')",
                         {Int(now / 86400 * 86400), Int(now_ms), Int(now_ms), Text(conf), Text(ModelJson(model, deck_id, now)),
                          Text(decks), Text(kDeckOptions)})) {
      return false;
    }
    for (std::size_t i = 0; i < deck.items.size(); ++i) {
      const TExportItem& item = deck.items[i];
      const std::int64_t id = now_ms + static_cast<std::int64_t>(i);
      // [sound:name] points the Sound field at the media entry of that name.
      const std::string sound = item.sound_name.empty() ? "" : "[sound:" + item.sound_name + "]";
      const std::string fields = FieldHtml(item.word) + '\x1f' + FieldHtml(item.phonetic) + '\x1f' + FieldHtml(item.meaning) +
                                 '\x1f' + FieldHtml(item.example) + '\x1f' + FieldHtml(item.example_translation) + '\x1f' + sound;
      const std::string guid = Guid(id ^ static_cast<std::int64_t>(std::hash<std::string>{}(item.word)));
      // sfld holds the word and csum its checksum. Each card is new (type 0, queue 0) with due i +
      // 1, so cards come in book order.
      if (!database.RunSql("insert into notes values (?, ?, ?, ?, -1, '', ?, ?, ?, 0, '')",
                           {Int(id), Text(guid), Int(model), Int(now), Text(fields), Text(item.word),
                            Int(FieldChecksum(item.word))}) ||
          !database.RunSql("insert into cards values (?, ?, ?, 0, ?, -1, 0, 0, ?, 0, 0, 0, 0, 0, 0, 0, 0, '')",
                           {Int(id), Int(id), Int(deck_id), Int(now), Int(static_cast<std::int64_t>(i) + 1)})) {
        return false;
      }
    }
    return true;
  });
  if (!ok) {
    error = "无法生成卡组数据库：" + database.LastError();
    return false;
  }
  sqlite3_int64 size = 0;
  // With flags 0, SQLite returns its own copy of the main database, which must be released with
  // sqlite3_free.
  unsigned char* image = sqlite3_serialize(database.Handle(), "main", &size, 0);
  if (image == nullptr) {
    error = "无法生成卡组数据库（内存不足）";
    return false;
  }
  // The bytes are copied into out before the SQLite buffer is freed.
  out.assign(image, image + size);
  sqlite3_free(image);
  return true;
}

bool AddEntry(zip_t* zip, const std::string& name, const void* data, std::size_t size, std::string& error) {
  // With freep 0 the source neither copies nor owns data, so the buffer must outlive zip_close. A
  // source that zip_file_add refused is still the caller's to free.
  zip_source_t* source = zip_source_buffer(zip, data, size, 0);
  if (source == nullptr || zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
    if (source != nullptr) zip_source_free(source);
    error = std::string("无法写入卡组：") + zip_strerror(zip);
    return false;
  }
  return true;
}

}  // namespace

bool WriteAnkiPackage(const fs::path& out, const TExportDeck& deck, std::int64_t now_ms, std::string& error) {
  Bytes collection;
  if (!Collection(deck, now_ms, collection, error)) return false;
  // The map's keys "0", "1", ... follow the order in which media entries are added below.
  std::string media = "{";
  int number = 0;
  for (const TExportItem& item : deck.items) {
    if (item.sound_name.empty()) continue;
    media += std::string(number > 0 ? "," : "") + JsonString(std::to_string(number)) + ":" + JsonString(item.sound_name);
    ++number;
  }
  media += "}";

  // The process id in the name keeps two exports of one target from sharing a temporary file.
  const fs::path partial = out.string() + ".part" + std::to_string(getpid());
  int code = 0;
  zip_t* zip = zip_open(partial.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (zip == nullptr) {
    error = "无法创建文件 " + out.string();
    return false;
  }
  bool ok = AddEntry(zip, "collection.anki2", collection.data(), collection.size(), error) &&
            AddEntry(zip, "media", media.data(), media.size(), error);
  // Reset so that each entry name matches its key in the media map.
  number = 0;
  for (const TExportItem& item : deck.items) {
    // After a failure the loop keeps going but adds nothing.
    if (!ok || item.sound_name.empty()) continue;
    ok = AddEntry(zip, std::to_string(number++), item.sound.data(), item.sound.size(), error);
  }
  // The buffers above must live until the archive is written, which happens here.
  if (ok && zip_close(zip) != 0) {
    error = "无法写入 " + out.string() + "：" + zip_strerror(zip);
    ok = false;
  }
  if (!ok) {
    // Discarding frees the handle without writing, after a failed add or a failed close.
    zip_discard(zip);
    std::error_code ignored;
    fs::remove(partial, ignored);
    return false;
  }
  std::error_code failure;
  // The rename replaces any existing target. The message is built before remove reuses failure.
  fs::rename(partial, out, failure);
  if (failure) {
    error = "无法写入 " + out.string() + "：" + failure.message();
    fs::remove(partial, failure);
    return false;
  }
  return true;
}

TExportSummary ExportBookDeck(TAdoChannel& config, int user, int book, const std::string& book_name, bool sentences,
                              const fs::path& wav_folder, TVoices* voices, const fs::path& out,
                              const std::function<void(int done, int total)>& progress) {
  TExportDeck deck = BookDeck(config, user, book, book_name, sentences);
  TExportSummary summary;
  // Without voices, AddSounds does not run at all: no recordings are attached and progress is
  // never called.
  if (voices != nullptr) summary.spoken = AddSounds(deck, wav_folder, voices, progress);
  std::string error;
  // Milliseconds since 1970: day 25569 is 1 January 1970.
  const auto now_ms = static_cast<std::int64_t>((Now() - 25569.0) * 86'400'000.0);
  if (!WriteAnkiPackage(out, deck, now_ms, error)) throw std::runtime_error(error);
  summary.notes = static_cast<int>(deck.items.size());
  // Only items that were given a media name count as sounds.
  for (const TExportItem& item : deck.items) summary.sounds += item.sound_name.empty() ? 0 : 1;
  return summary;
}

}  // namespace zidezo::decks
