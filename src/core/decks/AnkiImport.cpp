/*
 * Imports an Anki deck as a new word book. It first refuses a book name already in use, then maps
 * the deck's notes to words and reads every referenced sound and picture. Worker threads check and
 * convert that media and write it into a private staging folder. Only then are the words stored in
 * one ImportWordBook call, and afterwards the staged files are renamed into the wav and Picture
 * folders. Because staging finishes before any words are written, a broken or oversized deck
 * throws before the library changes. TStaging deletes whatever was not moved when ImportAnkiDeck
 * returns or throws, and every outcome is counted in one TAnkiImportSummary.
 */
#include "decks/AnkiImport.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <thread>
#include <random>
#include <stdexcept>

#include "base/Text.h"
#include "base/WordFiles.h"
#include "data/AdoChannel.h"
#include "data/Installation.h"
#include "media/AudioClip.h"
#include "media/Pronunciation.h"

namespace zidezo::decks {

namespace fs = std::filesystem;

namespace {

// Compares the tag at bytes 0 to 3 and the form at bytes 8 to 11; bytes 4 to 7 hold a length and
// are not compared.
bool IsRiffWave(const Bytes& bytes) {
  return bytes.size() >= 12 && std::equal(bytes.begin(), bytes.begin() + 4, "RIFF") &&
         std::equal(bytes.begin() + 8, bytes.begin() + 12, "WAVE");
}

// Only the three leading bytes of a JPEG start marker are checked; the rest of the picture is not
// examined.
bool IsJpeg(const Bytes& bytes) { return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF; }

// A folder of the installation's Temp that holds the media until the words are committed, removed
// with this object whatever happens.
class TStaging {
 public:
  explicit TStaging(const DataPaths& paths) {
    std::random_device random;
    // The process id and a random number make it unlikely that two imports pick the same folder
    // name.
    folder_ = paths.Temp() / ("anki-" + std::to_string(getpid()) + "-" + std::to_string(random()));
    fs::create_directories(folder_);
  }
  ~TStaging() {
    // Errors are swallowed because a destructor that runs during unwinding must not throw.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  TStaging(const TStaging&) = delete;
  TStaging& operator=(const TStaging&) = delete;

  // May be called from several threads at once.
  fs::path Write(const Bytes& bytes) {
    // The atomic counter gives each call its own file name (1, 2, 3 and so on), even when threads
    // call at the same time.
    const fs::path file = folder_ / std::to_string(++count_);
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // The stream is checked after close, so a failure while flushing is caught too; the exception
    // ends the import before the library is touched.
    if (!out) throw std::runtime_error("无法写入临时文件 " + file.string() + "（磁盘已满？）");
    return file;
  }

 private:
  fs::path folder_;
  std::atomic<int> count_{0};
};

// A staged file and where it goes once the words are stored.
struct TPlacement {
  fs::path staged;
  fs::path target;
  bool recording = true;
};

// A media file read from the deck, to be checked (and converted) and staged.
struct TMediaJob {
  Bytes bytes;
  fs::path target;
  bool recording = true;
};

// Media waits in memory up to this many bytes, then is checked and staged on several threads:
// converting is work for the processor and creating files waits on the disk.
constexpr std::size_t kBatchBytes = 64u << 20;

// A sound as the wave file to store, a picture as it is; nothing when it is no usable sound or
// no JPEG picture.
std::optional<Bytes> Usable(TMediaJob& job) {
  std::string error;
  // Pictures are not decoded, only their leading bytes checked; an empty result is counted as
  // unusable by PrepareBatch.
  if (!job.recording) return IsJpeg(job.bytes) ? std::optional<Bytes>(std::move(job.bytes)) : std::nullopt;
  const std::optional<TAudioClip> clip = DecodeClip(job.bytes, error);
  // A clip that decodes to no samples is treated like one that does not decode at all.
  if (!clip || clip->samples.empty()) return std::nullopt;
  // The program plays wave recordings: other formats are converted once, here.
  if (IsRiffWave(job.bytes)) return std::move(job.bytes);
  return ClipWave(*clip);
}

void PrepareBatch(std::vector<TMediaJob>& batch, TStaging& staging, std::vector<TPlacement>& placements,
                  TAnkiImportSummary& summary) {
  // There is one slot per job, written only by the thread that claimed that index, so the slots
  // need no lock and the placements keep the batch's order.
  std::vector<std::optional<fs::path>> staged(batch.size());
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::mutex failure_mutex;
  const auto work = [&] {
    // Each thread claims the next index with an atomic increment until the batch runs out; a
    // throwing job does not stop the loop, so later jobs are still processed.
    for (std::size_t i = next++; i < batch.size(); i = next++) {
      try {
        if (std::optional<Bytes> bytes = Usable(batch[i])) staged[i] = staging.Write(*bytes);
      } catch (...) {
        std::lock_guard lock(failure_mutex);
        // Only the first exception is kept; it is rethrown after every thread has joined, so no
        // thread outlives the locals it captured by reference.
        if (!failure) failure = std::current_exception();
      }
    }
  };
  std::vector<std::thread> workers;
  // The calling thread also works, so at most three extra threads start: a batch of 2 starts one
  // worker, and an empty batch starts none.
  const unsigned count = std::min<std::size_t>(4, batch.size());
  for (unsigned i = 1; i < count; ++i) workers.emplace_back(work);
  work();
  for (std::thread& worker : workers) worker.join();
  if (failure) std::rethrow_exception(failure);
  for (std::size_t i = 0; i < batch.size(); ++i) {
    if (staged[i]) {
      placements.push_back({*staged[i], batch[i].target, batch[i].recording});
    } else {
      // A job that yielded nothing never becomes a placement.
      ++summary.media_unusable;
    }
  }
  // Clearing destroys the jobs' bytes, freeing the batch's memory before the caller refills the
  // vector.
  batch.clear();
}

// Runs before any media is read, so a name clash is reported without unpacking the deck.
void CheckBookIsNew(const DataPaths& paths, const std::string& name) {
  TAdoChannel config;
  std::string error, warning;
  if (!OpenConfigForReading(paths, config, error, warning)) throw std::runtime_error(error);
  RefuseUsedBookName(config, name);
}

// Reads and checks the media of the words and stages what will be stored; counts what will not.
std::vector<TPlacement> StageMedia(const DataPaths& paths, TAnkiDeck& deck, const std::vector<TDeckWord>& words,
                                   TStaging& staging, TAnkiImportSummary& summary, const TAnkiImport& import) {
  std::vector<TPlacement> placements;
  std::vector<TMediaJob> batch;
  std::size_t batch_bytes = 0;
  int done = 0;
  const int total = static_cast<int>(words.size());
  for (const TDeckWord& word : words) {
    // Progress is reported every 100 words and on the last one: a deck of 250 words reports at
    // 100, 200 and 250.
    if (import.progress && (++done % 100 == 0 || done == total)) import.progress("读取声音和图片", done, total);
    for (const bool recording : {true, false}) {
      const std::string& name = recording ? word.sound : word.picture;
      if (name.empty()) continue;
      if (!deck.HasMedia(name)) {
        ++summary.media_missing;
        continue;
      }
      std::optional<fs::path> target;
      if (recording) {
        const std::vector<fs::path> places = WordRecordingFiles(paths.Wav(), word.word.word);
        // Only the first of the word's candidate recording files becomes the target.
        if (!places.empty()) target = places.front();
      } else {
        target = WordFile(paths.Picture(), word.word.word, ".jpg");
      }
      // No target means the word cannot name a file, which counts as unusable rather than missing.
      if (!target) {
        ++summary.media_unusable;
        continue;
      }
      // A recording counts as existing wherever FindWordRecording finds one; a picture counts only
      // at its .jpg path.
      const bool exists = recording ? FindWordRecording(paths.Wav(), word.word.word).has_value() : IsFile(*target);
      // Read even when kept: a deck that breaks a limit is refused whichever words it serves.
      std::string error;
      std::optional<Bytes> bytes = deck.Media(name, error);
      if (!bytes) throw std::runtime_error(error);
      if (exists) {
        // Existing pictures are kept without being counted; only kept recordings are.
        if (recording) ++summary.recordings_kept;
        continue;
      }
      batch.push_back({std::move(*bytes), *target, recording});
      batch_bytes += batch.back().bytes.size();
      // The batch is flushed once it passes 64 MiB (67,108,864 bytes), so the last file added may
      // take it over by up to that file's size.
      if (batch_bytes > kBatchBytes) {
        PrepareBatch(batch, staging, placements, summary);
        batch_bytes = 0;
      }
    }
  }
  // The final batch is flushed even when it is empty; then PrepareBatch only clears it.
  PrepareBatch(batch, staging, placements, summary);
  return placements;
}

void Place(const std::vector<TPlacement>& placements, TAnkiImportSummary& summary, const TAnkiImport& import) {
  int done = 0;
  const int total = static_cast<int>(placements.size());
  for (const TPlacement& placement : placements) {
    if (import.progress && (++done % 100 == 0 || done == total)) import.progress("保存录音和图片", done, total);
    std::error_code failure;
    // Errors go into failure instead of being thrown, so one failing file is counted and the rest
    // are still placed.
    fs::create_directories(placement.target.parent_path(), failure);
    // A file that appeared meanwhile is not replaced.
    if (!failure && !fs::exists(placement.target, failure)) fs::rename(placement.staged, placement.target, failure);
    // Success is judged by a regular file being at the target afterwards.
    if (failure || !IsFile(placement.target)) {
      ++summary.media_not_stored;
    } else {
      ++(placement.recording ? summary.recordings : summary.pictures);
    }
  }
}

}  // namespace

TAnkiImportSummary ImportAnkiDeck(const DataPaths& paths, TAnkiDeck& deck, const TAnkiImport& import) {
  CheckBookIsNew(paths, import.book_name);
  TAnkiImportSummary summary;
  summary.notes = static_cast<int>(deck.Collection().notes.size());
  const TDeckWords deck_words =
      DeckWords(deck.Collection(), import.mapping.empty() ? GuessMapping(deck.Collection()) : import.mapping);
  summary.without_word = deck_words.without_word;
  summary.duplicates = deck_words.duplicates;
  if (deck_words.words.empty()) {
    throw std::runtime_error("卡组中没有可导入的单词（" + std::to_string(summary.notes) + " 条笔记，单词字段都为空）");
  }
  // Created only once the word list is known to be non-empty; its destruction at return or on a
  // throw removes every staged file that Place did not move.
  TStaging staging(paths);
  const std::vector<TPlacement> placements = StageMedia(paths, deck, deck_words.words, staging, summary, import);

  if (import.progress) import.progress("写入词库", 0, 1);
  TWordImport words;
  words.book_name = import.book_name;
  words.without_examples = import.without_examples;
  words.words.reserve(deck_words.words.size());
  for (const TDeckWord& word : deck_words.words) words.words.push_back(word.word);
  TWordImportOptions options;
  options.user = import.user;
  // The words are committed here, before any media moves, so media that later fails to move only
  // raises media_not_stored and the book stays.
  summary.counts = ImportWordBook(paths, words, options);
  summary.words = static_cast<int>(words.words.size());
  if (import.progress) import.progress("写入词库", 1, 1);
  Place(placements, summary, import);
  return summary;
}

std::string SummaryText(const TAnkiImportSummary& summary, const std::string& book_name) {
  // The book, word and media lines always appear; the later lines appear only for a non-zero
  // count.
  std::string text = "已创建词库书本 " + std::to_string(summary.counts.book) + "「" + Trim(book_name) + "」：" +
                     std::to_string(summary.notes) + " 条笔记，导入 " + std::to_string(summary.words) + " 个单词（新增 " +
                     std::to_string(summary.counts.added) + " 个，沿用词库已有 " + std::to_string(summary.counts.reused) + " 个）。";
  if (summary.duplicates > 0) text += "\n跳过重复的单词 " + std::to_string(summary.duplicates) + " 条。";
  if (summary.without_word > 0) text += "\n跳过没有单词的笔记 " + std::to_string(summary.without_word) + " 条。";
  text += "\n录音 " + std::to_string(summary.recordings) + " 个，图片 " + std::to_string(summary.pictures) + " 个。";
  if (summary.recordings_kept > 0) text += "\n已有录音的单词保留原录音：" + std::to_string(summary.recordings_kept) + " 个。";
  if (summary.media_missing > 0) text += "\n卡组中缺少的媒体文件：" + std::to_string(summary.media_missing) + " 个。";
  if (summary.media_unusable > 0) text += "\n无法使用的媒体文件（不是声音或 JPEG 图片，或单词不能作文件名）：" + std::to_string(summary.media_unusable) + " 个。";
  if (summary.media_not_stored > 0) text += "\n未能保存的媒体文件：" + std::to_string(summary.media_not_stored) + " 个。";
  return text;
}

}  // namespace zidezo::decks
