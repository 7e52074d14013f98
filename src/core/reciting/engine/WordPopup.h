#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zidezo {

class TWordLookup;

// The word pop-up of a word or phrase met in a text: the dictionary entries of its forms.
struct TWordPopupEntry {
  std::string name;
  std::string translation;
};

struct TWordPopup {
  std::string text;
  std::vector<TWordPopupEntry> entries;
  int selected = -1;  // the entry named like one of the text's forms
  // The caption of the notebook button: the notebook the top mode collects into.
  std::string notebookCaption = "加入阅读或指定笔记本";
};

// The pop-up's buttons.
enum class TWordPopupButton { Pronounce, AllExamples, Dictionary, Information, Notebook };

// Nothing unless the text (trimmed) is letters and spaces; else the library entries of the text's
// candidate forms (or the text itself when none is found), the first whose name equals a form
// selected.
std::optional<TWordPopup> MakeWordPopup(TWordLookup& lookup, int user, std::string_view text);

}  // namespace zidezo
