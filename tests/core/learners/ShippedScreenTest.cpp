/*
 * Checks the standard screen layout shipped with an installation against the built-in default, and
 * the geometry rules that default must keep. Describe turns a layout record into one line of name,
 * position, size, colour and font, so whole layouts compare as lists of strings and failures print
 * readably. Find looks a record up by the layout prefix plus a role name. The remaining tests
 * check the first-session settings of the shipped learner and of a newly made one, and that the
 * grade colours are light and distinct.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "InstalledFixture.h"
#include "learners/ScreenNames.h"
#include "learners/StandardLayout.h"
#include "learners/UserBook.h"

namespace zidezo {
namespace {

using ShippedScreenTest = testing::InstalledFixture;

std::string Describe(const TLayoutRecord& r) {
  return r.name + " " + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.width) + "," +
         std::to_string(r.height) + " colour " + std::to_string(r.colour) + " font " + std::to_string(r.font_size) + "/" +
         std::to_string(r.font_colour);
}

std::vector<std::string> Describe(const std::vector<TLayoutRecord>& records) {
  std::vector<std::string> lines;
  for (const TLayoutRecord& record : records) lines.push_back(Describe(record));
  return lines;
}

// A missing role records a failure and returns a static default record, so callers still get a
// valid reference to read from.
const TLayoutRecord& Find(const std::vector<TLayoutRecord>& records, const std::string& role) {
  for (const TLayoutRecord& record : records) {
    if (record.name == std::string(screen::kLayoutPrefix) + role) return record;
  }
  ADD_FAILURE() << "no record " << role;
  static const TLayoutRecord none;
  return none;
}

TEST_F(ShippedScreenTest, TheShippedLayoutIsTheBuiltInDefaultForTemplateReadyAndNewUsers) {
  const auto expected = Describe(DefaultStandardLayout());
  // The counter user, the fixture's learner and a freshly made learner must all load exactly the
  // default layout; the failure message names the table that holds the shipped copy.
  TUser* counter = center->FindUser(kCounterUser);
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(Describe(counter->LoadLayouts(kStandardLayoutStyle)), expected) << "data/tables/Config/Interface.tsv";
  EXPECT_EQ(Describe(learner->LoadLayouts(kStandardLayoutStyle)), expected);
  EXPECT_EQ(Describe(MakeUser("新同学")->LoadLayouts(kStandardLayoutStyle)), expected);
}

// Records come in a fixed order: the main window, the word list, the English dictionary view, the
// reading view, two decorative lines, then one status label per entry of kStatusNames, prefixed
// 提示.
TEST(StandardLayout, HoldsTheWindowTheViewsTheLinesAndTwelveStatusLabels) {
  const auto records = DefaultStandardLayout();
  std::vector<std::string> roles = {"主界面", "单词列表", "英英词典", "阅读", "装饰线1", "装饰线2"};
  for (const char* status : screen::kStatusNames) roles.push_back(std::string("提示") + status);
  ASSERT_EQ(records.size(), roles.size());
  for (std::size_t i = 0; i < roles.size(); ++i) EXPECT_EQ(records[i].name, std::string(screen::kLayoutPrefix) + roles[i]);
  EXPECT_EQ(screen::kStatusNames.size(), 12u);
  EXPECT_STREQ(screen::kStatusNames.front(), "书本名称");
  EXPECT_STREQ(screen::kStatusNames.back(), "单词关联");

  const TLayoutRecord& window = Find(records, "主界面");
  EXPECT_EQ(Describe(window), std::string(screen::kLayoutPrefix) + "主界面 0,0,800,720 colour 15661307 font 10/0");
  const TLayoutRecord& list = Find(records, "单词列表");
  // The word list is white or shares the window's colour.
  EXPECT_TRUE(list.colour == 0xFFFFFF || list.colour == window.colour);
  EXPECT_EQ(list.font_size, 12);
  EXPECT_EQ(list.font_colour, 0);
  // Each decorative line is one pixel high and must differ in colour from the window, or it would
  // not show.
  for (const char* line : {"装饰线1", "装饰线2"}) {
    EXPECT_EQ(Find(records, line).height, 1) << line;
    EXPECT_NE(Find(records, line).colour, window.colour) << line;
  }
}

// The word list covers left 45, top 50 (74 under the command bar), window width - 74, height
// window - 100 (- 124): nothing else may lie there, and everything stays on the page (the left 10
// pixels see through, the page edge takes the right and bottom 10).
TEST(StandardLayout, LinesAndStatusLabelsStayOnThePageAndOutOfTheWordList) {
  const auto records = DefaultStandardLayout();
  const TLayoutRecord& window = Find(records, "主界面");
  // With the 800 by 720 window, the list spans left 45 to 45 + 726 = 771 and top 50 to 50 + 620 =
  // 670.
  const int list_left = 45, list_top = 50, list_right = 45 + window.width - 74, list_bottom = 50 + window.height - 100;
  std::vector<const TLayoutRecord*> placed = {&Find(records, "装饰线1"), &Find(records, "装饰线2")};
  for (const char* status : screen::kStatusNames) placed.push_back(&Find(records, std::string("提示") + status));
  for (const TLayoutRecord* r : placed) {
    SCOPED_TRACE(Describe(*r));
    EXPECT_GE(r->left, 10);
    EXPECT_LE(r->left + r->width, window.width - 10);
    EXPECT_GE(r->top, 0);
    EXPECT_LE(r->top + r->height, window.height - 10);
    // Two rectangles are clear of each other when one lies wholly to the side of the other or
    // wholly above or below it.
    const bool beside = r->left + r->width <= list_left || r->left >= list_right;
    const bool above_or_below = r->top + r->height <= list_top || r->top >= list_bottom;
    EXPECT_TRUE(beside || above_or_below);
    // 50 + 24 + (720 - 124) is again 670. The list moves 24 down under the command bar and shrinks
    // by the same amount, so its bottom stays put.
    EXPECT_EQ(list_bottom, 50 + 24 + window.height - 124) << "the same bottom under the command bar";
  }
  // One status line, left to right without overlaps, wide enough for its texts in font size 9.
  const TLayoutRecord* previous = nullptr;
  // Labels are visited in kStatusNames order. Each shares the first label's top and starts at or
  // after the previous one's right edge.
  for (const char* status : screen::kStatusNames) {
    const TLayoutRecord& label = Find(records, std::string("提示") + status);
    SCOPED_TRACE(Describe(label));
    EXPECT_EQ(label.font_size, 9);
    EXPECT_EQ(label.top, Find(records, "提示书本名称").top);
    EXPECT_GE(label.height, 14);
    EXPECT_GE(label.width, 12);
    if (previous != nullptr) {
      EXPECT_GE(label.left, previous->left + previous->width);
    }
    previous = &label;
  }
  // The book-name label needs at least 220 pixels of width.
  EXPECT_GE(Find(records, "提示书本名称").width, 220);
  const TLayoutRecord& lower_line = Find(records, "装饰线2");
  // The lower line sits between the bottom of the word list and the status row.
  EXPECT_GE(lower_line.top, list_bottom);
  EXPECT_LE(lower_line.top + lower_line.height, Find(records, "提示书本名称").top);
}

TEST_F(ShippedScreenTest, AFirstSessionShowsTheCommandBarStateColoursAndPassesItemsAsRemembered) {
  TUser* user = MakeUser("新同学");
  // Both learners must start with the tip bar on, and with the highlighter on and default grade 1
  // in both the word and sentence defaults books.
  for (TUser* who : {learner, user}) {
    SCOPED_TRACE(who->Name());
    ASSERT_TRUE(who->Config().Load(who->Number()));
    EXPECT_EQ(who->Config().Key(UserKey::kShowTipBar), 1);
    for (int book : {kWordDefaultsBook, kSentenceDefaultsBook}) {
      TUserBookConfig defaults(center->Channel());
      ASSERT_TRUE(defaults.Load(who->Number(), book));
      EXPECT_EQ(defaults.Key(BookKey::kUseHighlighter), 1) << book;
      EXPECT_EQ(defaults.DefaultGrade(), 1) << book;
    }
  }
  // The first word book of the shipped learner inherits grade 1, which is captioned 记得.
  TUserBook* book = learner->WordBooks().front().get();
  EXPECT_EQ(book->DefaultGrade(), 1);
  EXPECT_EQ(book->GradeCaption(book->DefaultGrade()), "记得");
  EXPECT_TRUE(book->Config().Flag(BookKey::kUseHighlighter));
}

TEST_F(ShippedScreenTest, StateColoursAreDistinctAndNoneIsTheListOrPageColour) {
  ASSERT_TRUE(learner->Config().Load(learner->Number()));
  const auto layout = DefaultStandardLayout();
  std::set<int> colours;
  // Eleven grade colours, keys kGradeColourBase to kGradeColourBase + 10. No colour may repeat or
  // match the list or window colour.
  for (int key = UserKey::kGradeColourBase; key <= UserKey::kGradeColourBase + 10; ++key) {
    const int colour = learner->Config().Key(key);
    EXPECT_TRUE(colours.insert(colour).second) << "key " << key << " repeats " << colour;
    EXPECT_NE(colour, Find(layout, "单词列表").colour) << key;
    EXPECT_NE(colour, Find(layout, "主界面").colour) << key;
    // Light: every component at least 0xB0, so black text stays readable.
    for (int shift : {0, 8, 16}) EXPECT_GE((colour >> shift) & 0xFF, 0xB0) << "key " << key;
  }
}

}  // namespace
}  // namespace zidezo
