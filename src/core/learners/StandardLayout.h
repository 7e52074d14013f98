#pragma once

#include <string>
#include <vector>

#include "learners/User.h"

namespace zidezo {

// The layout set every reciting mode reads (table Interface, Style).
inline constexpr int kStandardLayoutStyle = 0;

// The layout records of the standard screen (names in learners/ScreenNames.h) on an 800 x 720 window, in stored order: the main
// window, the word list, the dictionary view, the reading view, the two decoration lines and the
// twelve status labels ("提示" + status name) on one line below the word list. New installations
// ship the same records for the template user 116 (data/tables/Config/Interface.tsv); this is what
// a user without stored records gets.
std::vector<TLayoutRecord> DefaultStandardLayout();

}  // namespace zidezo
