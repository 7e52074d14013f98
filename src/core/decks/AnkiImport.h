#pragma once

#include <functional>
#include <string>
#include <vector>

#include "data/DataRoot.h"
#include "decks/AnkiDeck.h"
#include "learners/Library.h"

namespace zidezo::decks {

struct TAnkiImport {
  std::string book_name;          // the new library book; must be new and not blank
  TMapping mapping;               // the roles of each note type's fields; empty: guessed
  bool without_examples = false;  // import even when Example.db is missing or damaged
  // Called as the work goes on: what is being done, how much of how much.
  std::function<void(const std::string& stage, int done, int total)> progress;
  std::string user;  // the learner (name or number) whose books gain the book, in the same transaction
};

struct TAnkiImportSummary {
  TImportCounts counts;     // the library book and its words
  int notes = 0;            // notes in the deck
  int words = 0;            // words the book got
  int without_word = 0;     // notes skipped: no word
  int duplicates = 0;       // notes skipped: their word came earlier
  int recordings = 0;       // recordings stored
  int recordings_kept = 0;  // words that had a recording already (kept as it was)
  int pictures = 0;         // pictures stored
  int media_missing = 0;    // references to media the deck lacks
  int media_unusable = 0;   // sounds that are no audio, pictures that are no JPEG, words no file can name
  int media_not_stored = 0; // media that could not be put in place after the words were stored
};

// Imports the deck's notes as a new library word book through the one word-import path
// (ImportWordBook), and their sounds and pictures as the words' recordings (wav/<first
// character>/<word>.wav; sounds in another format are converted to wave) and pictures
// (Picture/<word>.jpg). A word's existing recording or picture is kept. All media is read and
// checked before anything is written; a deck that breaks a limit or is damaged throws
// std::runtime_error with the reason and leaves the installation as it was. Media that could not
// be moved into place after the words were committed are counted in media_not_stored.
TAnkiImportSummary ImportAnkiDeck(const DataPaths& paths, TAnkiDeck& deck, const TAnkiImport& import);

// The summary as the learner reads it, in a few lines.
std::string SummaryText(const TAnkiImportSummary& summary, const std::string& book_name);

}  // namespace zidezo::decks
