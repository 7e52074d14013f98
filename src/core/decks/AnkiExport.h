#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/Bytes.h"

namespace zidezo {
class TAdoChannel;
class TVoices;
}  // namespace zidezo

namespace zidezo::decks {

// One item of a book as a note of the exported deck.
struct TExportItem {
  std::string word;  // the word, or the sentence of a sentence book
  std::string phonetic;
  std::string meaning;
  std::string example;
  std::string example_translation;
  std::string sound_name;  // the media name of its sound, empty for none
  Bytes sound;             // a wave file
};

struct TExportDeck {
  std::string name;  // the deck's name: the book's
  std::vector<TExportItem> items;
};

// The items of the user's book in their order (Word_Index): words with their library texts (the
// example's first line the example, the rest its translation), or sentences with their
// explanation as the meaning. Throws std::runtime_error naming the book when it cannot be read.
TExportDeck BookDeck(TAdoChannel& config, int user, int book, const std::string& book_name, bool sentences);

// Gives every item a sound: its recording when it has one, else the voice's speech when voices
// is given and works; items without either stay silent. Media names are the words' file names
// (made unique without regard to case). Returns how many items got speech from the voice.
int AddSounds(TExportDeck& deck, const std::filesystem::path& wav_folder, TVoices* voices,
              const std::function<void(int done, int total)>& progress = {});

// Writes the deck as an .apkg of the classic layout (collection.anki2 of schema 11 with the
// tables col, notes, cards, revlog and graves, the JSON media map and the numbered media files),
// one note of six fields (Word, Phonetic, Meaning, Example, Example translation, Sound) and one
// new card per item, in a deck named as the deck. now_ms is the time the ids start from. Written
// to a temporary file beside out and renamed over it: out is whole or untouched. False with the
// reason otherwise.
bool WriteAnkiPackage(const std::filesystem::path& out, const TExportDeck& deck, std::int64_t now_ms, std::string& error);

struct TExportSummary {
  int notes = 0;
  int sounds = 0;  // notes with a sound
  int spoken = 0;  // of them, sounds made by the voice
};

// The user's book written to out as a deck (BookDeck, AddSounds when voices is given,
// WriteAnkiPackage with ids from the program clock's time). Throws std::runtime_error with the
// reason; out is then untouched.
TExportSummary ExportBookDeck(TAdoChannel& config, int user, int book, const std::string& book_name, bool sentences,
                              const std::filesystem::path& wav_folder, TVoices* voices, const std::filesystem::path& out,
                              const std::function<void(int done, int total)>& progress = {});

}  // namespace zidezo::decks
