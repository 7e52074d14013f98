#include "learners/StandardLayout.h"

namespace zidezo {
namespace {

// Colours in blue-green-red order.
constexpr int kPageColour = 0xEEF8FB;  // the main window's page
constexpr int kListColour = 0xFFFFFF;
constexpr int kLineColour = 0xC08040;  // a quiet blue, visible on the page

// The window (800 x 720): a see-through strip of 10 pixels on the left, the page edges of 10 on the
// right and at the bottom. The word list takes left 45, top 50 (74 under the command bar), width
// window - 74 and height window - 100 (or - 124), so it ends 50 pixels above the window's bottom.
constexpr int kWindowWidth = 800;
constexpr int kWindowHeight = 720;
constexpr int kListLeft = 45;
constexpr int kListTop = 50;
constexpr int kListWidth = kWindowWidth - 74;
constexpr int kListHeight = kWindowHeight - 100;
constexpr int kTopLine = 44;
constexpr int kBottomLine = kListTop + kListHeight + 3;
constexpr int kStatusTop = 676;
constexpr int kStatusHeight = 18;
constexpr int kStatusLeft = 16;
constexpr int kStatusGap = 2;
constexpr int kStatusFontSize = 9;

struct StatusSlot {
  const char* name;
  int width;  // room for the longest usual text in font size 9
};

constexpr StatusSlot kStatusSlots[] = {
    {"书本名称", 220}, {"书本状态", 60}, {"页数", 50},     {"总页数", 36},      {"记忆状态", 72},  {"显示状态", 14},
    {"记忆分值", 80},  {"每页词数", 36}, {"今天背记词数", 60}, {"背记时间", 56}, {"当前时间", 40}, {"单词关联", 24},
};

TLayoutRecord Record(const std::string& role, int left, int top, int width, int height, int colour, int font_size) {
  return TLayoutRecord{kStandardLayoutPrefix + role, left, top, width, height, colour, font_size, 0};
}

}  // namespace

const std::vector<std::string>& StatusNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list;
    for (const StatusSlot& slot : kStatusSlots) list.emplace_back(slot.name);
    return list;
  }();
  return names;
}

std::vector<TLayoutRecord> DefaultStandardLayout() {
  std::vector<TLayoutRecord> records = {
      Record("主界面", 0, 0, kWindowWidth, kWindowHeight, kPageColour, 10),
      Record("单词列表", kListLeft, kListTop, kListWidth, kListHeight, kListColour, 12),
      Record("英英词典", kListLeft, kListTop, kListWidth, kListHeight, kListColour, 12),
      Record("阅读", kListLeft, kListTop, kListWidth, kListHeight, kListColour, 12),
      Record("装饰线1", kListLeft, kTopLine, kListWidth, 1, kLineColour, 9),
      Record("装饰线2", kListLeft, kBottomLine, kListWidth, 1, kLineColour, 9),
  };
  int left = kStatusLeft;
  for (const StatusSlot& slot : kStatusSlots) {
    records.push_back(
        Record(std::string("提示") + slot.name, left, kStatusTop, slot.width, kStatusHeight, kPageColour, kStatusFontSize));
    left += slot.width + kStatusGap;
  }
  return records;
}

}  // namespace zidezo
