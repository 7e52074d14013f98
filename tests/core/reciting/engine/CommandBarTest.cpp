/*
 * Checks the command bar built from the learner's tips for the top mode's layer. Which tips become
 * buttons and which spill into the overflow menu? What are the order and enabled state of the
 * first tips? How does clicking a tip send its key, and how are presses counted in PressCount and
 * used to reorder stored tips after the mode resets? Each test opens a small book through
 * EngineFixture and reads the bar from the screen model.
 */
#include "EngineFixture.h"
#include "learners/Tips.h"

namespace zidezo::testing {
namespace {

using CommandBar = EngineFixture;

// Flattens the visible buttons to their captions, with the overflow button as ▼, so their order
// can be compared as one list.
std::vector<std::string> Captions(const TCommandBar& bar) {
  std::vector<std::string> captions;
  for (const TCommandButton* button : bar.VisibleButtons()) captions.push_back(button->overflow ? "▼" : button->caption);
  return captions;
}

// A 400-pixel window leaves a 326-pixel bar, and each shown button must end more than 18 pixels
// before its width. The first tip that does not fit begins the overflow menu, so shown buttons
// less the overflow one, plus the menu items, equal the tip count.
TEST_F(CommandBar, TipsThatDoNotFitGoIntoTheOverflowMenuFromTheFirstOneThatDoesNot) {
  TUserBook& book = MakeBook("提示", 5);
  SetWindow(400, 600);  // a bar of 326 pixels
  Open(book);
  const TCommandBar& bar = screen.CommandBar();
  ASSERT_TRUE(bar.visible);
  const auto shown = bar.VisibleButtons();
  ASSERT_GE(shown.size(), 2u);
  const TCommandButton& overflow = *shown.back();
  EXPECT_TRUE(overflow.overflow);
  EXPECT_EQ(overflow.width, TCommandBar::kOverflowWidth);
  EXPECT_EQ(overflow.hint, "显示更多提示");
  EXPECT_TRUE(overflow.enabled);
  EXPECT_LT(overflow.left + 18, bar.width);
  const std::vector<TTip>& tips = learner->TipsOfLayer(kStandardLayer, &book);
  EXPECT_EQ(shown.size() - 1 + bar.overflowMenu.size(), tips.size()) << "every tip is a button or a menu item";
  EXPECT_EQ(bar.overflowMenu.front().caption, tips[shown.size() - 1].caption);
  for (std::size_t i = 0; i + 1 < shown.size(); ++i) {
    EXPECT_LT(shown[i]->left + shown[i]->width + 18, bar.width) << shown[i]->caption;
  }
}

// With grades in use 0 the bar starts with Esc, then the captions of states 1 and 2 with their
// digit keys.
TEST_F(CommandBar, TheFirstTipsAreEscAndTheStatesOfTheBook) {
  TUserBook& book = MakeBook("状态提示", 5);
  book.Config().Set(BookKey::kGradesInUse, 0);
  Open(book);
  const auto captions = Captions(screen.CommandBar());
  ASSERT_GE(captions.size(), 3u);
  EXPECT_EQ(captions[0], "退出(ESC)");
  EXPECT_EQ(captions[1], book.GradeCaption(1) + "(1)");
  EXPECT_EQ(captions[2], book.GradeCaption(2) + "(2)");
}

// Esc on the only mode does nothing, so its tip is shown disabled there and enabled above it.
TEST_F(CommandBar, EscIsOfferedDisabledOnTheLastModeAndEnabledOnAModeAboveIt) {
  TUserBook& book = MakeBook("退出提示", 5);
  Open(book);
  auto escape = [this]() -> const TCommandButton* {
    for (const TCommandButton* button : screen.CommandBar().VisibleButtons()) {
      if (button->tip && button->tip->key == vk::kEscape) return button;
    }
    return nullptr;
  };
  ASSERT_EQ(world->ModeCount(), 1);
  ASSERT_NE(escape(), nullptr);
  EXPECT_FALSE(escape()->enabled);
  Press(vk::kF1);
  ASSERT_EQ(world->ModeCount(), 2);
  ASSERT_NE(escape(), nullptr);
  EXPECT_TRUE(escape()->enabled);
  Press(vk::kEscape);
  ASSERT_EQ(world->ModeCount(), 1);
  EXPECT_FALSE(escape()->enabled);
}

// The first two library items become the book's chosen items in specific mode, so there is a
// notebook list to store. A list number above zero shows that clicking the tip with key 683 took
// the same path as Ctrl+S.
TEST_F(CommandBar, ATipKeyAbove600IsSentWithCtrlLikeCtrlS) {
  TUserBook& book = MakeBook("特定提示", 4);
  auto ids = center->Channel().Query("select WORD_ID from TotalWords order by WORD_ID limit 2");
  for (ids->First(); !ids->Eof(); ids->Next()) book.ChosenItems().push_back(ids->AsInt("WORD_ID"));
  book.Config().Set(BookKey::kBookMode, kSpecificMode);
  Open(book);
  world->TipClicked(TTip{683, "", "", "保存(Ctrl+S)"}, false);
  EXPECT_GT(world->TopMode()->Link()->listNumber, 0) << "the tip stored the notebook list as Ctrl+S does";
}

TEST_F(CommandBar, AKeyUsedMostMovesAheadAfterTheNextResetOfTheMode) {
  TUserBook& book = MakeBook("使用次数", 5);
  Open(book);
  const auto before = Captions(screen.CommandBar());
  // The last stored tip of the layer, used five times with Ctrl... or without, as the tip says.
  const std::vector<TTip> tips = learner->TipsOfLayer(kStandardLayer, &book);
  const TTip* rare = nullptr;
  for (const TTip& tip : tips) {
    if (tip.key != vk::kEscape && (tip.key < '0' || tip.key > '9') && tip.key != 'I' && tip.key != vk::kF1) rare = &tip;
  }
  ASSERT_NE(rare, nullptr);
  const TTip used = *rare;
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(learner->CountKeyUse(kStandardLayer, used.key % kCtrlKeyOffset,
                                     used.key > kCtrlKeyOffset ? vk::kModifierCtrl : 0));
  }
  EXPECT_EQ(Captions(screen.CommandBar()), before) << "the cached list keeps its order until the mode resets";
  Press(vk::kF5);
  const auto& after = learner->TipsOfLayer(kStandardLayer, &book);
  std::size_t stored_first = 1;
  while (stored_first < after.size() && (after[stored_first].helpCode == "E8E257B54C45500F4612392DB7B2030D" ||
                                         after[stored_first].key == kBookSetupTipKey)) {
    ++stored_first;  // the states and book setup stay ahead of the stored tips
  }
  ASSERT_LT(stored_first, after.size());
  EXPECT_EQ(after[stored_first].key, used.key);
}

// Two presses of V on the standard layer must leave a ClickCount of 2 in PressCount for this
// learner.
TEST_F(CommandBar, KeysPressedInTheWorldAreCountedOnTheTopModesLayer) {
  TUserBook& book = MakeBook("计数", 5);
  Open(book);
  Press('V');
  Press('V');
  EXPECT_EQ(Count("select ClickCount from PressCount where UserID = ? and LayerID = ? and LayerKey = ?",
                  {Int(learner->Number()), Int(kStandardLayer), Int('V')}),
            2);
}

// Z must be disabled when the current item has no synonyms, and A disabled exactly when its
// example is empty.
TEST_F(CommandBar, ATipIsDisabledForAnItemThatLacksWhatItNeeds) {
  TUserBook& book = MakeBook("禁用", 1);
  Open(book);
  TQueueStrategy& mode = *world->TopMode();
  const std::set<int> disabled = mode.DisabledKeys(world->CurrentItem());
  EXPECT_TRUE(disabled.count('Z') || !world->CurrentItem()->DecryptedSynonyms().empty());
  EXPECT_EQ(disabled.count('A') > 0, world->CurrentItem()->example.empty());
}

// J puts the current item in the notebook, and the flash is pending only once a row with book id 1
// referencing the item exists; the count of 1 confirms it.
TEST_F(CommandBar, AWordAddedToTheNotebookFlashesOnlyAfterItWasStored) {
  TUserBook& book = MakeBook("笔记", 3);
  Open(book);
  Press('J');
  EXPECT_TRUE(world->FlashPending());
  const int noted = Count("select count(*) from Zidezo where User_ID = ? and BOOK_ID = 1 and REFERENCE_ID = ?",
                          {Int(learner->Number()), Int(world->CurrentItem()->number)});
  EXPECT_EQ(noted, 1);
}

}  // namespace
}  // namespace zidezo::testing
