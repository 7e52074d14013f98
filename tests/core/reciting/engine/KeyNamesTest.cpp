/*
 * Table-driven tests for key names and key scripts. KeyOfName turns one written name into an
 * optional TKeyPress, and NameOfKey writes a press back as a name that KeyOfName must read as the
 * same press. ParseKeyScript splits a script on blanks and tabs into words, each a key name with
 * an optional "*count" repeat. It returns every press in order, or nothing plus an error that
 * quotes the bad word. Each row carries its own gtest case name, used by PrintTo and by the naming
 * lambda of its suite.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "reciting/VirtualKeys.h"
#include "reciting/engine/KeyNames.h"

namespace zidezo {
namespace {

// An empty press marks a name that must be rejected, so the row checks the failure path too.
struct TKeyNameCase {
  const char* test;
  const char* name;
  std::optional<TKeyPress> press;  // none: not a key
  friend void PrintTo(const TKeyNameCase& row, std::ostream* out) { *out << row.test; }
};

class KeyNames : public ::testing::TestWithParam<TKeyNameCase> {};

// A key's own name (NameOfKey) reads back as the same key.
TEST_P(KeyNames, ANameReadsAsItsVirtualKeyAndModifierAndTheKeysNameReadsBack) {
  // The optionals are compared whole, so a rejected name must give nullopt and a good one the
  // exact code and modifier.
  EXPECT_EQ(KeyOfName(GetParam().name), GetParam().press) << GetParam().name;
  if (GetParam().press) {
    // The round trip is checked only for valid rows. It needs NameOfKey's output to parse to the
    // same press, not to equal the written name: "k" and "K" both give 'K'.
    EXPECT_EQ(KeyOfName(NameOfKey(*GetParam().press)), GetParam().press);
  }
}

constexpr int kCtrl = vk::kModifierCtrl;

// Named keys and F keys are read without regard to case ("pgdn", "DOWN", "f12"), and letters give
// their upper-case code. F keys run from 1 to 12 with no leading zero. Ctrl is the only modifier
// accepted, and only once. A "Text:" name gives a press with code 0 that carries the text, with
// "_" turned into a blank and "*" kept.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyNames,
    ::testing::Values(
        TKeyNameCase{"letter", "K", TKeyPress{'K', 0}}, TKeyNameCase{"small_letter", "k", TKeyPress{'K', 0}},
        TKeyNameCase{"digit", "1", TKeyPress{'1', 0}}, TKeyNameCase{"zero", "0", TKeyPress{'0', 0}},
        TKeyNameCase{"space", "Space", TKeyPress{vk::kSpace, 0}},
        TKeyNameCase{"enter", "Enter", TKeyPress{vk::kReturn, 0}},
        TKeyNameCase{"backspace", "Backspace", TKeyPress{vk::kBack, 0}},
        TKeyNameCase{"esc", "Esc", TKeyPress{vk::kEscape, 0}},
        TKeyNameCase{"delete", "Delete", TKeyPress{vk::kDelete, 0}},
        TKeyNameCase{"home", "Home", TKeyPress{vk::kHome, 0}}, TKeyNameCase{"end", "End", TKeyPress{vk::kEnd, 0}},
        TKeyNameCase{"page_up", "PgUp", TKeyPress{vk::kPrior, 0}},
        TKeyNameCase{"page_down", "pgdn", TKeyPress{vk::kNext, 0}},
        TKeyNameCase{"up", "Up", TKeyPress{vk::kUp, 0}}, TKeyNameCase{"down", "DOWN", TKeyPress{vk::kDown, 0}},
        TKeyNameCase{"left", "Left", TKeyPress{vk::kLeft, 0}}, TKeyNameCase{"right", "Right", TKeyPress{vk::kRight, 0}},
        TKeyNameCase{"f1", "F1", TKeyPress{vk::kF1, 0}}, TKeyNameCase{"f5", "F5", TKeyPress{vk::kF5, 0}},
        TKeyNameCase{"f12", "f12", TKeyPress{vk::kF12, 0}},
        TKeyNameCase{"equals_is_state_eleven", "=", TKeyPress{vk::kOemPlus, 0}},
        TKeyNameCase{"semicolon", ";", TKeyPress{vk::kOem1, 0}},
        TKeyNameCase{"ctrl_letter", "Ctrl+S", TKeyPress{'S', kCtrl}},
        TKeyNameCase{"ctrl_small", "ctrl+s", TKeyPress{'S', kCtrl}},
        TKeyNameCase{"ctrl_digit", "Ctrl+2", TKeyPress{'2', kCtrl}},
        TKeyNameCase{"ctrl_named", "Ctrl+Home", TKeyPress{vk::kHome, kCtrl}},
        TKeyNameCase{"ctrl_function", "Ctrl+F1", TKeyPress{vk::kF1, kCtrl}},
        TKeyNameCase{"typed_text_with_a_blank", "Text:look_after", TKeyPress{0, 0, "look after"}},
        TKeyNameCase{"typed_text_keeps_its_star", "text:a*2", TKeyPress{0, 0, "a*2"}},
        TKeyNameCase{"bad_empty", "", std::nullopt}, TKeyNameCase{"bad_word", "Foo", std::nullopt},
        TKeyNameCase{"bad_two_letters", "KK", std::nullopt}, TKeyNameCase{"bad_f13", "F13", std::nullopt},
        TKeyNameCase{"bad_f0", "F0", std::nullopt}, TKeyNameCase{"bad_f01", "F01", std::nullopt},
        TKeyNameCase{"bad_f_sign", "F+1", std::nullopt}, TKeyNameCase{"bad_ctrl_alone", "Ctrl+", std::nullopt},
        TKeyNameCase{"bad_ctrl_twice", "Ctrl+Ctrl+S", std::nullopt},
        TKeyNameCase{"bad_other_modifier", "Shift+S", std::nullopt},
        TKeyNameCase{"bad_punctuation", ",", std::nullopt}, TKeyNameCase{"bad_wide_digit", "１", std::nullopt}),
    [](const auto& info) { return std::string(info.param.test); });

// The error is compared as whole text, so the message wording is part of the contract.
struct TScriptCase {
  const char* test;
  const char* script;
  std::vector<TKeyPress> keys;
  const char* error;  // empty when the script is good
  friend void PrintTo(const TScriptCase& row, std::ostream* out) { *out << row.test; }
};

class KeyScripts : public ::testing::TestWithParam<TScriptCase> {};

TEST_P(KeyScripts, AScriptIsAllItsKeysInOrderOrAnErrorNamingTheBadWord) {
  std::string error;
  const auto keys = ParseKeyScript(GetParam().script, error);
  // An empty error string marks a row whose script must parse.
  if (*GetParam().error == '\0') {
    ASSERT_TRUE(keys) << error;
    EXPECT_EQ(*keys, GetParam().keys);
  } else {
    EXPECT_FALSE(keys);
    EXPECT_EQ(error, GetParam().error);
  }
}

const TKeyPress kDown{vk::kDown, 0};

// A script of only blanks gives an empty list, not an error. The repeat count must be a whole
// number from 1 to 10000, so zero, a missing count, a sign, 10001 and a value too large for an int
// are all rejected and quote the whole word. An unknown name is quoted without its count ("Foo"),
// and it fails the whole script even after good words. A bare "*3" counts as an unknown name.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyScripts,
    ::testing::Values(
        TScriptCase{"empty", "", {}, ""}, TScriptCase{"blanks_only", "  \t ", {}, ""},
        TScriptCase{"session", "Space 1 Down 2 K", {{vk::kSpace, 0}, {'1', 0}, kDown, {'2', 0}, {'K', 0}}, ""},
        TScriptCase{"extra_blanks", "  1\t\tK  ", {{'1', 0}, {'K', 0}}, ""},
        TScriptCase{"repeat", "Down*3 Ctrl+S*2", {kDown, kDown, kDown, {'S', kCtrl}, {'S', kCtrl}}, ""},
        TScriptCase{"repeat_once", "K*1", {{'K', 0}}, ""},
        TScriptCase{"unknown_name_is_named", "1 Dwon 2", {}, "未知的按键：Dwon"},
        TScriptCase{"unknown_after_good_ones", "Down*3 Foo*2", {}, "未知的按键：Foo"},
        TScriptCase{"repeat_zero", "Down*0", {}, "重复次数应为 1 到 10000 的整数：Down*0"},
        TScriptCase{"repeat_missing", "Down*", {}, "重复次数应为 1 到 10000 的整数：Down*"},
        TScriptCase{"repeat_not_a_number", "Down*x", {}, "重复次数应为 1 到 10000 的整数：Down*x"},
        TScriptCase{"repeat_negative", "Down*-2", {}, "重复次数应为 1 到 10000 的整数：Down*-2"},
        TScriptCase{"repeat_too_many", "Down*10001", {}, "重复次数应为 1 到 10000 的整数：Down*10001"},
        TScriptCase{"repeat_overflows", "Down*99999999999", {}, "重复次数应为 1 到 10000 的整数：Down*99999999999"},
        TScriptCase{"repeat_without_name", "*3", {}, "未知的按键：*3"}),
    [](const auto& info) { return std::string(info.param.test); });

}  // namespace
}  // namespace zidezo
