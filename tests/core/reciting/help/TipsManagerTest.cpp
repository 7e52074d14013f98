/*
 * Checks the tips manager against a learner's stored tips through the engine fixture. It covers
 * listing layers by name, hiding and showing tips of a layer and seeing the command bar follow,
 * and hiding a tip that has no row for the user yet. Each test builds its own TTipsManager over
 * the center's channel for the learner. The bar is read again only after world->TipsChanged is
 * called.
 */
#include "../engine/EngineFixture.h"
#include "reciting/help/TipsManager.h"

namespace zidezo::testing {
namespace {

using TipsManager = EngineFixture;

// Gathers the captions of visible buttons not flagged overflow, then the captions of the overflow
// menu's items, so one comparison covers both the bar and its menu in that order.
std::vector<std::string> BarCaptions(const TCommandBar& bar) {
  std::vector<std::string> captions;
  for (const TCommandButton* button : bar.VisibleButtons()) {
    if (!button->overflow) captions.push_back(button->caption);
  }
  for (const TCommandMenuItem& item : bar.overflowMenu) captions.push_back(item.caption);
  return captions;
}

// Rows for layers 19 and 30 are inserted first. The expected list ends with them in ascending ID
// order, layer 30 under the name 第30层 with its number.
TEST_F(TipsManager, ListsEveryLayerOfTheTipsByName) {
  ASSERT_TRUE(center->Channel().ExecSql(
      "insert into Tips (LayerID, LayerKey, Title, Caption, HashCode, Sequence) values (19, 65, '答案', '答案(A)', '', 1), "
      "(30, 65, '未知', '未知(A)', '', 1)"));
  TTipsManager manager(center->Channel(), learner->Number());
  std::vector<std::string> names;
  for (const TTipLayer& layer : manager.Layers()) names.push_back(layer.name);
  EXPECT_EQ(names, (std::vector<std::string>{"查找层(1)", "关联层(2)", "分类层(3)", "标准层(4)", "拼写层(5)", "类其他层(6)",
                                            "说单词层(7)", "句子层(8)", "说句子层(9)", "例句层(10)", "英英层(11)", "词况层(12)",
                                            "统计层(13)", "习题层(19)", "语法层(20)", "定时循环层(24)", "第30层(30)"}));
}

TEST_F(TipsManager, HidingTwoTipsRemovesExactlyThoseButtonsAndShowingBringsThemBack) {
  TUserBook& book = MakeBook("隐藏", 5);
  SetWindow(2400, 700);  // every tip fits on the bar
  Open(book);
  const std::vector<std::string> before = BarCaptions(screen.CommandBar());
  TTipsManager manager(center->Channel(), learner->Number());
  ASSERT_TRUE(manager.SetVisible(kStandardLayer, {'K', 'F'}, false)) << manager.LastError();
  EXPECT_TRUE(manager.Changed());
  for (const TManagedTip& tip : manager.TipsOf(kStandardLayer)) {
    EXPECT_EQ(tip.visible, tip.key != 'K' && tip.key != 'F') << tip.caption;
  }
  world->TipsChanged();
  std::vector<std::string> expected = before;
  // std::erase removes each caption equal to a hidden one and keeps the rest in order, so the bar
  // must lose exactly those two buttons and nothing else.
  std::erase(expected, "通过(K)");
  std::erase(expected, "隐藏(F)");
  EXPECT_EQ(BarCaptions(screen.CommandBar()), expected);

  // Showing the same two keys again must give back the first list, order included.
  ASSERT_TRUE(manager.SetVisible(kStandardLayer, {'K', 'F'}, true));
  world->TipsChanged();
  EXPECT_EQ(BarCaptions(screen.CommandBar()), before);
}

TEST_F(TipsManager, ATipWithoutARowOfTheUserGetsOneWhenHidden) {
  // Deleting the learner's PressCount rows for layer 13 leaves its tips with no user row, and the
  // next checks then need such tips to count as visible by default.
  ASSERT_TRUE(center->Channel().ExecSql("delete from PressCount where UserID = ? and LayerID = 13",
                                        {Int(learner->Number())}));
  TTipsManager manager(center->Channel(), learner->Number());
  ASSERT_FALSE(manager.TipsOf(13).empty());
  EXPECT_TRUE(manager.TipsOf(13).front().visible);
  ASSERT_TRUE(manager.SetVisible(13, {vk::kBack}, false));
  EXPECT_EQ(Count("select Visible from PressCount where UserID = ? and LayerID = 13 and LayerKey = 8",
                  {Int(learner->Number())}),
            0);
  // The learner's layer-13 tips must be the manager's less the one hidden, plus three more that
  // the message names as staying.
  EXPECT_EQ(learner->TipsOfLayer(13, nullptr).size(), manager.TipsOf(13).size() - 1 + 3) << "Esc, I and F1 stay";
}

}  // namespace
}  // namespace zidezo::testing
