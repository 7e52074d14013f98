#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zidezo::decks::internal {

// A JSON value as the deck files hold them: objects, arrays, strings, numbers, true, false, null.
struct TJson {
  enum class Kind { Null, Boolean, Number, String, Array, Object } kind = Kind::Null;
  bool boolean = false;
  double number = 0;
  std::string text;    // a string, or a number as written (ids exceed a double's exact range)
  std::vector<TJson> items;
  std::vector<std::pair<std::string, TJson>> members;  // in file order

  const TJson* Member(std::string_view name) const;
  std::string Text() const { return kind == Kind::String || kind == Kind::Number ? text : std::string(); }
};

// Parses one JSON document (UTF-8). Nothing, with the reason and the byte offset in error, for
// text that is no JSON, nests deeper than 64 levels or holds more than max_values values.
std::optional<TJson> ParseJson(std::string_view text, std::string& error, std::size_t max_values = 4'000'000);

// The text as a JSON string literal (quotes included).
std::string JsonString(std::string_view text);

}  // namespace zidezo::decks::internal
