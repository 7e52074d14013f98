/*
 * Table-driven checks of the spelling mode's helpers: how typed text is judged against a stored
 * word and which part is marked, how wide the typing box is, which state a right answer earns
 * after some tries, and how marks inside a translation are neutralised before going into a reverse
 * cell. Typed and stored text are both normalised before they are compared, and marks and lengths
 * count characters, not bytes.
 */
#include <gtest/gtest.h>

#include <string>

#include "reciting/KorvanaGridModel.h"
#include "reciting/modes/SpellingCheck.h"

namespace zidezo::testing {
namespace {

struct TSpellingCase {
  const char* name;
  const char* typed;
  const char* word;
  bool correct;
  const char* shown;
  const char* marked;  // the part drawn red
  // Prints only the case name, so a failing parameter is reported by name rather than as raw
  // bytes.
  friend void PrintTo(const TSpellingCase& row, std::ostream* out) { *out << row.name; }
};

class Spelling : public ::testing::TestWithParam<TSpellingCase> {};

// The last two checks hold in each case: the mark range splits shown into before, marked and after
// with nothing lost, and the range is not reversed. For "aple" against "apple" the missing letter
// shows as '?', giving "ap?le" with "?" marked. For Chinese typed for "apple", the two characters
// are kept and three '?' fill the shown text out to the word's five characters.
TEST_P(Spelling, IsJudgedAsTextAndTheWrongPartIsMarkedInCharacters) {
  const TSpellingCase& row = GetParam();
  const TSpellingResult result = CheckSpelling(row.typed, row.word);
  EXPECT_EQ(result.correct, row.correct);
  EXPECT_EQ(result.shown, row.shown);
  EXPECT_EQ(result.Marked(), row.marked);
  EXPECT_EQ(result.Before() + result.Marked() + result.After(), result.shown);
  EXPECT_LE(result.markBegin, result.markEnd);
}

// The last argument names each instance after its case's name field, so those names must stay
// valid test names.
INSTANTIATE_TEST_SUITE_P(
    Cases, Spelling,
    ::testing::Values(
        TSpellingCase{"same", "apple", "apple", true, "apple", ""},
        TSpellingCase{"other_letter_case", "Apple", "apple", true, "Apple", ""},
        TSpellingCase{"blanks_around_are_trimmed", "  apple \t", "apple", true, "apple", ""},
        TSpellingCase{"missing_letter_becomes_question_mark", "aple", "apple", false, "ap?le", "?"},
        TSpellingCase{"swapped_end_marks_both_letters", "appel", "apple", false, "appel", "el"},
        TSpellingCase{"extra_letter_marks_one_letter", "appple", "apple", false, "appple", "p"},
        TSpellingCase{"empty_enter_is_all_missing", "", "apple", false, "?????", "?????"},
        TSpellingCase{"word_over_twenty_characters", "internationalisation", "internationalization", false,
                      "internationalisation", "s"},
        TSpellingCase{"accented_letter_counts_once", "cafe", "café", false, "cafe", "e"},
        TSpellingCase{"accented_letter_right", "café", "café", true, "café", ""},
        TSpellingCase{"full_width_input", "\xEF\xBD\x81\xEF\xBD\x90\xEF\xBD\x90\xEF\xBD\x8C\xEF\xBD\x85", "apple", true,
                      "apple", ""},
        TSpellingCase{"phrase_with_double_blanks", "look  \xE3\x80\x80 after", "look after", true, "look after", ""},
        TSpellingCase{"typographic_apostrophe", "don\xE2\x80\x99t", "don't", true, "don't", ""},
        TSpellingCase{"chinese_typed_for_word", "苹果", "apple", false, "苹果???", "苹果???"},
        // Regression: stored words are normalised like typed ones, or they could never be spelled right.
        TSpellingCase{"stored_typographic_apostrophe_fault", "o'clock", "o\xE2\x80\x99" "clock", true, "o'clock", ""},
        TSpellingCase{"stored_double_blank_fault", "ice cream", "ice  cream", true, "ice cream", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The box holds twenty characters or the word's length plus ten, whichever is more. "apple" gives
// max(20, 15) = 20, the twenty-letter word gives 30, and "café" counts as four characters, so 20.
TEST(SpellingBox, TakesTwentyCharactersOrTenMoreThanTheWord) {
  EXPECT_EQ(SpellingBoxLength("apple"), 20);
  EXPECT_EQ(SpellingBoxLength("internationalization"), 30);
  EXPECT_EQ(SpellingBoxLength("café"), 20);
}

struct TTriesCase {
  const char* name;
  int presentations;
  int states;
  int state;
  friend void PrintTo(const TTriesCase& row, std::ostream* out) { *out << row.name; }
};

class RightAnswerState : public ::testing::TestWithParam<TTriesCase> {};

// Tries are capped at the book's states: four tries with two states give 2, and zero tries give
// the states count itself, 5.
TEST_P(RightAnswerState, IsTheNumberOfTriesCappedAtTheBooksStates) {
  EXPECT_EQ(StateOfTries(GetParam().presentations, GetParam().states), GetParam().state);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RightAnswerState,
    ::testing::Values(TTriesCase{"first_try", 1, 5, 1}, TTriesCase{"second_try", 2, 5, 2},
                      TTriesCase{"three_state_book_fourth_try", 4, 2, 2}, TTriesCase{"no_try_counted", 0, 5, 5}),
    [](const auto& info) { return std::string(info.param.name); });

// The translation carries "$$" and "####", which in a raw cell would interfere with its marks.
// Once neutralised, the cell still parses as unrevealed with no word. The second check shows one
// inserted sequence going between each pair of adjacent mark characters.
TEST(CellMarks, ATranslationHoldingMarksCannotCutOrRevealAReverseCell) {
  const std::string cell = "%%%" + NeutraliseMarks("钱$$money####") + "$$";
  const TReverseCellText parts = ParseReverseCellText(cell);
  EXPECT_FALSE(parts.revealed);
  EXPECT_TRUE(parts.word.empty());
  EXPECT_EQ(NeutraliseMarks("a{{b##c%%%d"), "a{\xE2\x80\x8B{b#\xE2\x80\x8B#c%\xE2\x80\x8B%\xE2\x80\x8B%d");
}

}  // namespace
}  // namespace zidezo::testing
