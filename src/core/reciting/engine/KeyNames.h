#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zidezo {

// One key-down as the main window hands it to the world: a virtual key and its modifier (4 with Ctrl).
// A press with key 0 types its text into the input box that has the focus (the spelling box).
struct TKeyPress {
  TKeyPress() = default;
  TKeyPress(int key_code, int key_modifier, std::string typed = {})
      : key(key_code), modifier(key_modifier), text(std::move(typed)) {}
  int key = 0;
  int modifier = 0;
  std::string text;
  bool operator==(const TKeyPress&) const = default;
  bool Typing() const { return key == 0; }
};

// "Text:" followed by what is typed (no blanks; "_" stands for a blank) names a typing press.
inline constexpr std::string_view kTextPrefix = "Text:";

// The key of a name: a letter or digit ("K", "1"), "Space", "Enter", "Backspace", "Esc", "Delete",
// "Home", "End", "PgUp", "PgDn", "Up", "Down", "Left", "Right", "F1" to "F12", "=", ";", each
// optionally prefixed by "Ctrl+", or "Text:" with what is typed. Letter case does not matter. None for
// any other text.
std::optional<TKeyPress> KeyOfName(std::string_view name);

// The name of a key press, as KeyOfName reads it; "#" and the number for a key without a name.
std::string NameOfKey(const TKeyPress& press);

inline constexpr int kMostRepeats = 10000;
// The most keys one script sends in all: a session of a few repeats must not grow without bound.
inline constexpr std::size_t kMostKeys = 100'000;

// A script of key names separated by blanks; a name followed by "*N" is pressed N times (1 to
// kMostRepeats), at most kMostKeys keys in all. The keys in order; nullopt when a word is not a key,
// a repeat is wrong or the script sends too many keys, with
// error naming the word (nothing of such a script is meant to be sent).
std::optional<std::vector<TKeyPress>> ParseKeyScript(std::string_view script, std::string& error);

}  // namespace zidezo
