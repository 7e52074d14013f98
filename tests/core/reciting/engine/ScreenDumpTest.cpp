/*
 * These tests check DumpScreen, which writes a TScreenModel as text sections for statuses, list,
 * command bar and messages, and OneLine, which turns each line break into a literal backslash-n.
 * The fixture fills a full screen once. Each test then clears parts of it to reach the short forms
 * the dump prints for an empty list, a hidden bar, a shown bar with no buttons and no messages.
 */
#include <gtest/gtest.h>

#include <string>

#include "reciting/engine/ScreenDump.h"
#include "reciting/engine/ScreenModel.h"
#include "learners/ScreenNames.h"

namespace zidezo {
namespace {

// A screen as a mode leaves it: three statuses set, two rows of which the second is selected and
// has a state colour and an answer of three lines, and a command bar of two buttons, the overflow
// button and one menu item.
class ScreenDump : public ::testing::Test {
 protected:
  void SetUp() override {
    // Adds one label per status name, so the dump lists every status in order, with the unset ones
    // empty after the colon.
    for (const char* name : screen::kStatusNames) model.Add(screen::Status(name), TElementKind::kLabel);
    model.Find(screen::Status(screen::kBookName))->text = "[学生]大学英语";
    model.Find(screen::Status(screen::kMemoryState))->text = "1(1)";
    model.Find(screen::Status(screen::kMemoryScore))->text = "0->1";
    TKorvanaGridModel& grid = model.Grid();
    grid.SetFixedCols(0);
    grid.SetFixedRows(0);
    grid.SetColCount(2);
    grid.SetRowCount(2);
    grid.Colour = 0xFFFFFF;
    // Every column-0 cell gets the grid's own colour; the dump notes only a background that
    // differs from it, which is why only row 2 shows [底色 80FF80].
    for (int row = 0; row < 2; ++row) grid.CellProperty(0, row).SetBackgroundColour(grid.Colour);
    grid.SetCells(0, 0, "abandon");
    grid.SetCells(0, 1, "ability");
    grid.SetCells(1, 1, "əˈbɪləti$$n. 能力\r\n【助】able\r\n【例】He has the ability.");
    grid.CellProperty(0, 1).SetBackgroundColour(0x80FF80);
    // Focusing row 1 selects it, and the dump marks it with ">".
    grid.FocusCell(0, 1, true);
    TCommandBar& bar = model.CommandBar();
    bar.visible = true;
    // The fifth field is visibility and the sixth is enabled: the hidden button is left out, and
    // the disabled one is tagged [不可用]. The fourth button, with empty text and the seventh field
    // set, is not printed as a button; its menu item is.
    bar.buttons[0] = {"(1)记得", "", 0, 40, true, true, false, std::nullopt};
    bar.buttons[1] = {"(K)通过", "", 40, 40, true, false, false, std::nullopt};
    bar.buttons[2] = {"隐藏", "", 80, 40, false, true, false, std::nullopt};
    bar.buttons[3] = {"", "", 120, TCommandBar::kOverflowWidth, true, true, true, std::nullopt};
    bar.overflowMenu.push_back({"(F5)刷新", "", true, {}});
  }

  TScreenModel model;
};

TEST_F(ScreenDump, ShowsStatusesRowsWithColourAndOneLineAnswersTheBarAndTheMessages) {
  // The messages argument follows the bar, each message made into one line.
  EXPECT_EQ(DumpScreen(model, {"第一条\r\n第二行"}),
            "[状态]\n"
            "书本名称: [学生]大学英语\n"
            "书本状态: \n"
            "页数: \n"
            "总页数: \n"
            "记忆状态: 1(1)\n"
            "显示状态: \n"
            "记忆分值: 0->1\n"
            "每页词数: \n"
            "今天背记词数: \n"
            "背记时间: \n"
            "当前时间: \n"
            "单词关联: \n"
            "[列表]\n"
            "  1. abandon | \n"
            "> 2. ability [底色 80FF80] | əˈbɪləti$$n. 能力\\n【助】able\\n【例】He has the ability.\n"
            "[命令栏]\n"
            "按钮: (1)记得\n"
            "按钮: (K)通过 [不可用]\n"
            "菜单: (F5)刷新\n"
            "[消息]\n"
            "第一条\\n第二行\n");
}

TEST_F(ScreenDump, AnEmptyListAHiddenBarAndNoMessagesSaySo) {
  model.Grid().SetRowCount(1);
  // A single row whose two cells are both empty counts as an empty list.
  model.Grid().SetCells(0, 0, "");
  model.Grid().SetCells(1, 0, "");
  model.CommandBar().visible = false;
  const std::string dump = DumpScreen(model);
  EXPECT_NE(dump.find("[列表]\n(空)\n[命令栏]\n(不显示)\n[消息]\n(无)\n"), std::string::npos) << dump;
}

TEST_F(ScreenDump, AShownBarWithoutTipsSaysSo) {
  // The bar stays visible, but with no visible button and no menu item it prints (无按钮).
  for (TCommandButton& button : model.CommandBar().buttons) button.visible = false;
  model.CommandBar().overflowMenu.clear();
  EXPECT_NE(DumpScreen(model).find("[命令栏]\n(无按钮)\n[消息]\n"), std::string::npos);
}

TEST(OneLine, EveryKindOfLineBreakReadsAsBackslashN) {
  // \r\n counts as one break, and a lone \r or \n also counts as one, so \r\n\r\n gives two.
  EXPECT_EQ(OneLine("a\r\nb\nc\rd\r\n\r\ne"), "a\\nb\\nc\\nd\\n\\ne");
  EXPECT_EQ(OneLine(""), "");
  EXPECT_EQ(OneLine("\r"), "\\n");
}

}  // namespace
}  // namespace zidezo
