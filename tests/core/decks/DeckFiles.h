#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "TestSupport.h"

namespace zidezo::testing {

// A deck made by make_deck.py (beside this file) of the layout ("anki2", "anki21", "anki21b") and
// kind ("good" or a hostile kind it names); the path, or "" when Python or zstd is missing.
inline std::string MakeDeck(const std::filesystem::path& folder, const std::string& layout, const std::string& kind) {
  const std::string out = (folder / (layout + "-" + kind + ".apkg")).string();
  const std::string script = (SourceDir() / "tests/core/decks/make_deck.py").string();
  const std::string command = "python3 '" + script + "' " + layout + " " + kind + " '" + out + "'";
  return std::system(command.c_str()) == 0 ? out : std::string();
}

// What a shell command printed on its standard output ("" when it failed).
inline std::string CommandOutput(const std::string& command, const std::filesystem::path& scratch) {
  const std::string file = (scratch / "command.out").string();
  if (std::system((command + " >'" + file + "'").c_str()) != 0) return "";
  return ReadFile(file);
}

}  // namespace zidezo::testing
