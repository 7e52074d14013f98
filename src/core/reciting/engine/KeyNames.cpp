/*
 * Converts between key presses and their text names, and parses scripts of names separated by
 * blanks into press sequences. KeyOfName strips an optional typing or Ctrl prefix and hands the
 * rest to PlainKey. PlainKey tries a single letter or digit, then the named-key table, then F1 to
 * F12. NameOfKey walks the same cases in reverse, so the names it gives for known keys read back
 * through KeyOfName. ParseKeyScript fails the whole script on the first bad word, so it never
 * returns part of a script.
 */
#include "reciting/engine/KeyNames.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

#include "reciting/VirtualKeys.h"

namespace zidezo {

namespace {

struct TNamedKey {
  const char* name;
  int key;
};

// Keys whose name is not their own character. Letters and digits are their character.
constexpr std::array<TNamedKey, 15> kNamedKeys = {{
    {"Space", vk::kSpace},   {"Enter", vk::kReturn}, {"Backspace", vk::kBack}, {"Esc", vk::kEscape},
    {"Delete", vk::kDelete}, {"Home", vk::kHome},    {"End", vk::kEnd},        {"PgUp", vk::kPrior},
    {"PgDn", vk::kNext},     {"Up", vk::kUp},        {"Down", vk::kDown},      {"Left", vk::kLeft},
    {"Right", vk::kRight},   {"=", vk::kOemPlus},    {";", vk::kOem1},
}};
constexpr int kFunctionKeys = 12;
constexpr std::string_view kCtrlPrefix = "Ctrl+";

// The unsigned char casts keep bytes of non-ASCII text, which are negative as plain char, out of
// tolower's undefined range.
bool SameLetters(std::string_view left, std::string_view right) {
  return left.size() == right.size() && std::equal(left.begin(), left.end(), right.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

std::optional<int> PlainKey(std::string_view name) {
  if (name.size() == 1) {
    // A lone letter or digit is returned as its upper-case character code: "k" and "K" give the
    // same key.
    const auto character = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(name[0])));
    if ((character >= 'A' && character <= 'Z') || (character >= '0' && character <= '9')) return character;
  }
  for (const TNamedKey& named : kNamedKeys) {
    if (SameLetters(name, named.name)) return named.key;
  }
  // "F" and 1 to 12 with no leading zero: "F01", "F0" and "F13" are refused, and "F12" gives kF1 +
  // 11.
  if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
    int number = 0;
    const auto [end, failure] = std::from_chars(name.data() + 1, name.data() + name.size(), number);
    if (failure == std::errc() && end == name.data() + name.size() && name[1] != '0' && number >= 1 &&
        number <= kFunctionKeys) {
      return vk::kF1 + number - 1;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<TKeyPress> KeyOfName(std::string_view name) {
  // The rest of the name is kept as written, with underscores turned back into blanks; key 0 makes
  // the press a typing press.
  if (name.size() >= kTextPrefix.size() && SameLetters(name.substr(0, kTextPrefix.size()), kTextPrefix)) {
    std::string text(name.substr(kTextPrefix.size()));
    std::replace(text.begin(), text.end(), '_', ' ');
    return TKeyPress{0, 0, text};
  }
  int modifier = 0;
  // "Ctrl+" alone is not stripped and then fails as an unknown key.
  if (name.size() > kCtrlPrefix.size() && SameLetters(name.substr(0, kCtrlPrefix.size()), kCtrlPrefix)) {
    modifier = vk::kModifierCtrl;
    name.remove_prefix(kCtrlPrefix.size());
  }
  const auto key = PlainKey(name);
  if (!key) return std::nullopt;
  return TKeyPress{*key, modifier};
}

std::string NameOfKey(const TKeyPress& press) {
  if (press.Typing()) {
    std::string text = press.text;
    std::replace(text.begin(), text.end(), ' ', '_');
    return std::string(kTextPrefix) + text;
  }
  // Only the Ctrl modifier is named; any other modifier value leaves no trace in the name.
  std::string name = press.modifier == vk::kModifierCtrl ? std::string(kCtrlPrefix) : std::string();
  if ((press.key >= 'A' && press.key <= 'Z') || (press.key >= '0' && press.key <= '9')) {
    return name + static_cast<char>(press.key);
  }
  if (press.key >= vk::kF1 && press.key < vk::kF1 + kFunctionKeys) return name + "F" + std::to_string(press.key - vk::kF1 + 1);
  for (const TNamedKey& named : kNamedKeys) {
    if (named.key == press.key) return name + named.name;
  }
  // A key with no name comes out as "#" and its number, e.g. "#7", which KeyOfName does not
  // accept.
  return name + "#" + std::to_string(press.key);
}

std::optional<std::vector<TKeyPress>> ParseKeyScript(std::string_view script, std::string& error) {
  std::vector<TKeyPress> keys;
  std::size_t position = 0;
  while (true) {
    position = script.find_first_not_of(" \t\r\n", position);
    if (position == std::string_view::npos) break;
    std::size_t end = script.find_first_of(" \t\r\n", position);
    if (end == std::string_view::npos) end = script.size();
    const std::string_view word = script.substr(position, end - position);
    position = end;
    // "*" is no key name, so the last one starts the repeat count; typed text is taken as it stands.
    const bool typing = word.size() >= kTextPrefix.size() && SameLetters(word.substr(0, kTextPrefix.size()), kTextPrefix);
    // Typed text may itself contain "*", so it is never split. For "K*3*2" the last star gives
    // name "K*3" and count 2, and "K*3" then fails as an unknown key.
    const std::size_t star = typing ? std::string_view::npos : word.rfind('*');
    const std::string_view name = star == std::string_view::npos ? word : word.substr(0, star);
    int repeats = 1;
    if (star != std::string_view::npos) {
      const std::string_view count = word.substr(star + 1);
      const auto [count_end, failure] = std::from_chars(count.data(), count.data() + count.size(), repeats);
      // "K*" (empty count), "K*x", "K*0" and "K*10001" are all refused.
      if (count.empty() || failure != std::errc() || count_end != count.data() + count.size() || repeats < 1 ||
          repeats > kMostRepeats) {
        error = "重复次数应为 1 到 " + std::to_string(kMostRepeats) + " 的整数：" + std::string(word);
        return std::nullopt;
      }
    }
    const auto key = KeyOfName(name);
    if (!key) {
      // For "*5" the name is empty, so the error quotes the whole word.
      error = "未知的按键：" + std::string(name.empty() ? word : name);
      return std::nullopt;
    }
    // Subtracting from the cap rather than adding to the size cannot overflow: with 99,999 keys
    // already taken, "K*2" is refused.
    if (static_cast<std::size_t>(repeats) > kMostKeys - keys.size()) {
      error = "按键总数不能超过 " + std::to_string(kMostKeys) + " 个：" + std::string(word);
      return std::nullopt;
    }
    keys.insert(keys.end(), static_cast<std::size_t>(repeats), *key);
  }
  return keys;
}

}  // namespace zidezo
