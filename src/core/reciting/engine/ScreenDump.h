#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zidezo {

class TScreenModel;

// The reciting screen as plain text, for the command-line driver and for tests that read a whole
// screen at once. Four sections, each headed by its name in brackets:
//   [状态]    the twelve statuses in label order, one "name: text" line each;
//   [列表]    one line per row that shows an item: "> 3. name [底色 80FF80] | answer", where ">"
//             marks the selected row (two blanks otherwise), the colour (blue-green-red, six
//             hexadecimal digits) is the name cell's background when it differs from the list's,
//             and line breaks of both cells read "\n"; "(空)" when no row shows an item;
//   [命令栏]  "按钮: caption" for each visible button in order, then "菜单: caption" for each item
//             of the overflow menu, "[不可用]" after a disabled one; "(不显示)" when the bar is hidden,
//             "(无按钮)" when it shows neither buttons nor menu items;
//   [消息]    the given dialog messages in order, "(无)" when there are none.
std::string DumpScreen(const TScreenModel& screen, const std::vector<std::string>& messages = {});

// The text with every line break (CR LF, CR or LF) written as the two characters "\n".
std::string OneLine(std::string_view text);

}  // namespace zidezo
