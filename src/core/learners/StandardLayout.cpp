#include "learners/StandardLayout.h"

#include <array>

#include "learners/ScreenNames.h"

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

// Room for the longest usual text of each status label in font size 9 with its own words ("第(1/8)1页"),
// in the order of the status names.
constexpr std::array<int, screen::kStatusNames.size()> kStatusWidths = {220, 50, 66, 42, 72, 14, 56, 48, 60, 56, 40, 24};

TLayoutRecord Record(const std::string& name, int left, int top, int width, int height, int colour, int font_size) {
  return TLayoutRecord{name, left, top, width, height, colour, font_size, 0};
}

}  // namespace

std::vector<TLayoutRecord> DefaultStandardLayout() {
  std::vector<TLayoutRecord> records = {
      Record(screen::Element(screen::kMainWindow), 0, 0, kWindowWidth, kWindowHeight, kPageColour, 10),
      Record(screen::Element(screen::kWordList), kListLeft, kListTop, kListWidth, kListHeight, kListColour, 12),
      Record(screen::Element(screen::kWebView), kListLeft, kListTop, kListWidth, kListHeight, kListColour, 12),
      Record(screen::Element(screen::kReading), kListLeft, kListTop, kListWidth, kListHeight, kListColour, 12),
      Record(screen::Element(screen::kDecoration1), kListLeft, kTopLine, kListWidth, 1, kLineColour, 9),
      Record(screen::Element(screen::kDecoration2), kListLeft, kBottomLine, kListWidth, 1, kLineColour, 9),
  };
  int left = kStatusLeft;
  for (std::size_t i = 0; i < screen::kStatusNames.size(); ++i) {
    records.push_back(Record(screen::Status(screen::kStatusNames[i]), left, kStatusTop, kStatusWidths[i], kStatusHeight,
                             kPageColour, kStatusFontSize));
    left += kStatusWidths[i] + kStatusGap;
  }
  return records;
}

}  // namespace zidezo
