#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zidezo::decks {

// What a note's field holds, as this program stores it.
struct TFieldText {
  std::string text;                   // plain text, line breaks kept
  std::vector<std::string> sounds;    // [sound:x] references, in order
  std::vector<std::string> pictures;  // <img src="x"> references, in order
};

// A field's HTML reduced to text: tags dropped (<br>, <div>, <p> and <li> end a line), entities
// decoded, cloze markup {{c1::answer::hint}} reduced to its answer, sound and picture references
// taken out into their lists; blanks at line ends and empty lines at either end trimmed.
TFieldText ReduceField(std::string_view html);

// The text as one line: line breaks and runs of blanks become single blanks, trimmed.
std::string OneLine(std::string_view text);

// Text made safe as a field's HTML: <, >, & escaped, line breaks as <br>.
std::string FieldHtml(std::string_view text);

}  // namespace zidezo::decks
