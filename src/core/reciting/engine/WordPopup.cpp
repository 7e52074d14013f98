/*
 * Builds the pop-up for a text met in reading. Only trimmed ASCII letters and spaces pass; the
 * lookup then gives the text's forms and the user's matching words, and one entry is marked
 * selected.
 */
#include "reciting/engine/WordPopup.h"

#include <algorithm>

#include "base/Text.h"
#include "learners/WordLookup.h"

namespace zidezo {

std::optional<TWordPopup> MakeWordPopup(TWordLookup& lookup, int user, std::string_view text) {
  const std::string trimmed = Trim(text);
  const bool letters_and_spaces = std::all_of(trimmed.begin(), trimmed.end(), [](char c) {
    return c == ' ' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  });
  if (trimmed.empty() || !letters_and_spaces) return std::nullopt;
  TWordPopup popup;
  popup.text = trimmed;
  const std::vector<std::string> forms = lookup.WordForms(trimmed);
  for (const auto& word : lookup.FindWords(user, forms, trimmed)) {
    popup.entries.push_back({word->name, word->translation});
  }
  // Forms are tried in their own order, ignoring case. With forms {running, run} and entries {run,
  // running}, index 1 is selected; selected stays -1 when no form matches.
  for (const std::string& form : forms) {
    const auto found = std::find_if(popup.entries.begin(), popup.entries.end(),
                                    [&](const TWordPopupEntry& entry) { return EqualsNoCase(entry.name, form); });
    if (found != popup.entries.end()) {
      popup.selected = static_cast<int>(found - popup.entries.begin());
      break;
    }
  }
  return popup;
}

}  // namespace zidezo
