#pragma once

#include <string>
#include <vector>

#include "learners/User.h"

namespace zidezo {

// Every element of the standard screen is named with this prefix followed by its role.
inline constexpr const char* kStandardLayoutPrefix = "标准界面(排队打分)";
// The layout set every reciting mode reads (table Interface, Style).
inline constexpr int kStandardLayoutStyle = 0;

// The twelve status names in the order of the status labels 1 to 12.
const std::vector<std::string>& StatusNames();

// The layout records of the standard screen on an 800 x 720 window, in stored order: the main
// window, the word list, the dictionary view, the reading view, the two decoration lines and the
// twelve status labels ("提示" + status name) on one line below the word list. New installations
// ship the same records for the template user 116 (data/tables/Config/Interface.tsv); this is what
// a user without stored records gets.
std::vector<TLayoutRecord> DefaultStandardLayout();

}  // namespace zidezo
