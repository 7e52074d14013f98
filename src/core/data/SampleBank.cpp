/*
 * Fills an exercise bank from tab-separated files in a folder, all inside one transaction. Six
 * fixed tables are inserted in order; question texts and explanations are enciphered with the key,
 * and missing hash codes are generated. An optional Speech.tsv is synthesised line by line, turned
 * into WAV bytes in memory through libsndfile's virtual I/O callbacks, and stored in Material.
 * Errors come back as text naming the file, and an exception thrown inside the transaction is
 * caught and reported the same way.
 */
#include "data/SampleBank.h"

#include <sndfile.h>

#include <cstring>
#include <openssl/rand.h>

#include "base/Text.h"
#include "crypto/Cipher.h"
#include "data/AdoChannel.h"
#include "data/Catalogue.h"
#include "data/ReferenceContent.h"

namespace zidezo {
namespace {

namespace fs = std::filesystem;

// libsndfile writes through these callbacks into memory.
struct MemoryFile {
  Bytes bytes;
  // The libsndfile cursor; writes at it grow bytes as needed.
  sf_count_t position = 0;
};

sf_count_t Length(void* user) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size()); }
sf_count_t Seek(sf_count_t offset, int whence, void* user) {
  auto* file = static_cast<MemoryFile*>(user);
  // SEEK_CUR counts from the position, SEEK_END from the length, anything else from the start; a
  // result below 0 is clamped to 0.
  const sf_count_t base = whence == SEEK_CUR ? file->position : (whence == SEEK_END ? Length(user) : 0);
  file->position = std::max<sf_count_t>(0, base + offset);
  return file->position;
}
sf_count_t Read(void* target, sf_count_t count, void* user) {
  auto* file = static_cast<MemoryFile*>(user);
  // Reading at or past the end returns 0 bytes rather than failing.
  const sf_count_t available = std::max<sf_count_t>(0, Length(user) - file->position);
  const sf_count_t taken = std::min(count, available);
  if (taken > 0) std::memcpy(target, file->bytes.data() + file->position, static_cast<std::size_t>(taken));
  file->position += taken;
  return taken;
}
sf_count_t Write(const void* source, sf_count_t count, void* user) {
  auto* file = static_cast<MemoryFile*>(user);
  // Writing past the end first grows the buffer to reach the new end.
  const auto end = static_cast<std::size_t>(file->position + count);
  if (file->bytes.size() < end) file->bytes.resize(end);
  std::memcpy(file->bytes.data() + file->position, source, static_cast<std::size_t>(count));
  file->position += count;
  return count;
}
sf_count_t Tell(void* user) { return static_cast<MemoryFile*>(user)->position; }

int ColumnOf(const TableFile& file, const std::string& name) {
  for (std::size_t i = 0; i < file.columns.size(); ++i) {
    if (EqualsNoCase(file.columns[i], name)) return static_cast<int>(i);
  }
  return -1;
}

// Inserts the rows of one table file; the column names must be the catalogue's.
bool InsertRows(TAdoChannel& bank, const TableFile& file, const fs::path& path, const std::string& key, std::string& error) {
  // Only tables of the exercise catalogue are accepted, and every header column must belong to the
  // table.
  const TableDefinition* table = FindTable(ExerciseDatabaseDefinition(), file.table);
  if (table == nullptr) {
    error = path.string() + "：习题库没有表 " + file.table;
    return false;
  }
  std::string columns, marks;
  for (const std::string& column : file.columns) {
    bool known = false;
    for (const ColumnDefinition& definition : table->columns) known = known || EqualsNoCase(definition.name, column);
    if (!known) {
      error = path.string() + "：表 " + file.table + " 没有列 " + column;
      return false;
    }
    // The column list keeps the header's spelling; one mark per column, e.g. 3 columns give "?, ?,
    // ?".
    columns += (columns.empty() ? "" : ", ") + column;
    marks += marks.empty() ? "?" : ", ?";
  }
  const bool is_question = EqualsNoCase(file.table, "Question");
  const int content = ColumnOf(file, "QuestionContent"), explain = ColumnOf(file, "QuestionExplain");
  const int flag = ColumnOf(file, "QuestionSuiteFlag"), hash = ColumnOf(file, "HashCode");
  for (std::size_t r = 0; r < file.rows.size(); ++r) {
    std::vector<std::string> row = file.rows[r];
    // Answerable questions keep their text enciphered, every explanation too; empty stays empty.
    if (is_question) {
      // Question text is enciphered only where QuestionSuiteFlag is not "0"; explanations are
      // enciphered whenever present and not the NULL marker.
      if (content >= 0 && flag >= 0 && row[flag] != "0" && !row[content].empty()) row[content] = EncipherText(row[content], key);
      if (explain >= 0 && !row[explain].empty() && row[explain] != "\\N") row[explain] = EncipherText(row[explain], key);
    }
    // Rows without a hash code get a fresh one, so every inserted row has one.
    if (hash >= 0 && (row[hash].empty() || row[hash] == "\\N")) row[hash] = NewHashCode();
    SqlParams values;
    // Every value is bound as text except the NULL marker.
    for (const std::string& value : row) values.push_back(value == "\\N" ? Null() : Text(value));
    if (!bank.RunSql("insert into " + file.table + " (" + columns + ") values (" + marks + ")", values)) {
      error = path.string() + " 第" + std::to_string(file.line_numbers[r]) + "行：" + bank.LastError();
      return false;
    }
  }
  return true;
}

}  // namespace

std::string NewGuidText() {
  unsigned char bytes[16] = {};
  RAND_bytes(bytes, sizeof bytes);
  bytes[6] = (bytes[6] & 0x0F) | 0x40;  // a random (version 4) GUID
  // The top two bits of byte 8 become 10, the variant that goes with version 4.
  bytes[8] = (bytes[8] & 0x3F) | 0x80;
  // 16 bytes give 32 hex digits, grouped 8-4-4-4-12 inside braces.
  const std::string hex = BytesToHex(Bytes(bytes, bytes + 16));
  return "{" + hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
         hex.substr(20, 12) + "}";
}

std::string NewHashCode() { return Md5Hex(NewGuidText()); }

Bytes WaveFileBytes(const std::vector<std::int16_t>& samples, int sample_rate) {
  MemoryFile memory;
  SF_VIRTUAL_IO io{Length, Seek, Read, Write, Tell};
  SF_INFO info{};
  info.samplerate = sample_rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  // The wave file is written into memory, never to disk; any libsndfile failure gives empty bytes.
  SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &memory);
  if (file == nullptr) return {};
  const sf_count_t written = sf_write_short(file, samples.data(), static_cast<sf_count_t>(samples.size()));
  // The file is closed before the bytes are used so libsndfile finishes writing the header's
  // sizes.
  sf_close(file);
  if (written != static_cast<sf_count_t>(samples.size())) return {};
  return memory.bytes;
}

bool InstallSampleBank(const fs::path& bank_file, const fs::path& folder, const std::string& key,
                       const SpeechSynthesiser& synthesise, std::string& error) {
  TAdoChannel bank;
  if (!bank.OpenDatabase(bank_file.string())) {
    error = "无法打开习题库 " + bank_file.string() + "：" + bank.LastError();
    return false;
  }
  try {
    const bool ok = bank.InTransaction([&] {
      // All six files are read in this fixed order, and the first that fails ends the transaction
      // body with false.
      for (const char* name : {"List", "Question", "Choice", "SuiteClass", "Suite", "SuiteQuestion"}) {
        const fs::path path = folder / (std::string(name) + ".tsv");
        if (!InsertRows(bank, ReadTableFile(path), path, key, error)) return false;
      }
      const fs::path speech_path = folder / "Speech.tsv";
      // Speech.tsv is optional; without it the bank is complete without recordings.
      if (!fs::exists(speech_path)) return true;
      const TableFile speech = ReadTableFile(speech_path);
      const int id = ColumnOf(speech, "QuestionID"), text = ColumnOf(speech, "Text");
      if (id < 0 || text < 0) {
        error = speech_path.string() + "：应有 QuestionID 和 Text 两列";
        return false;
      }
      for (const auto& row : speech.rows) {
        std::vector<std::int16_t> samples;
        int rate = 0;
        // Without a speech engine the bank is still complete; only the recordings are missing.
        if (!synthesise || !synthesise(row[text], samples, rate) || samples.empty() || rate <= 0) continue;
        const Bytes wave = WaveFileBytes(samples, rate);
        // The WAV bytes go into column Mp3. A non-numeric QuestionID makes stoi throw, which is
        // caught below.
        if (wave.empty() || !bank.RunSql("insert into Material (QuestionID, Mp3) values (?, ?)", {Int(std::stoi(row[id])), Blob(wave)})) {
          error = speech_path.string() + "：无法保存题目 " + row[id] + " 的录音：" + bank.LastError();
          return false;
        }
      }
      return true;
    });
    // When the body fails without setting error, as when only the commit fails, the channel's last
    // error is used.
    if (!ok && error.empty()) error = bank.LastError();
    return ok;
  } catch (const std::exception& failure) {
    // Exceptions from reading a table file or converting an id inside the transaction end here as
    // error text.
    error = failure.what();
    return false;
  }
}

}  // namespace zidezo
