#pragma once

#include <string>
#include <string_view>

namespace zidezo {

// The learner's spelling of a word, judged as text: what the result box shows and which part of
// it is marked wrong. Positions and lengths are in characters, not bytes.
struct TSpellingResult {
  bool correct = false;
  std::string shown;   // the typed text (normalised), with "?" for each missing character
  int markBegin = 0;   // the wrong part of `shown`: [markBegin, markEnd)
  int markEnd = 0;
  // `shown` cut at the marks (UTF-8 byte ranges), for drawing the wrong part in its colour.
  std::string Before() const;
  std::string Marked() const;
  std::string After() const;
};

// The typed text as it is compared: trimmed, full-width letters, digits and signs of input methods
// as ASCII, the ideographic space as a blank, runs of blanks as one, typographic apostrophes as "'".
std::string NormaliseSpelling(std::string_view typed);

// Compares the typed text with the stored word (not its display form), both normalised alike,
// ignoring ASCII letter case.
// A wrong spelling marks what lies between the common prefix and the common suffix; the suffix
// never reaches into the prefix of either text, so "appple" for "apple" marks one letter.
TSpellingResult CheckSpelling(std::string_view typed, std::string_view word);

// The characters the spelling box takes for the word: at least 20, and 10 more than the word.
int SpellingBoxLength(std::string_view word);

// The state of a right answer after `presentations` tries in a book of `state_count` states:
// the try count while it lies within 1 .. state_count, else state_count.
int StateOfTries(int presentations, int state_count);

}  // namespace zidezo
