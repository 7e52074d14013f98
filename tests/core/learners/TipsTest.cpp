/*
 * Tests how a learner's key tips for a screen layer are built and ordered. The standard layer
 * lists Esc, one digit tip per state the book uses, book setup, the layer's stored tips ordered by
 * press count, then the Design and Help tips. Press counts are kept per user, layer and key in
 * PressCount, and a press with Ctrl is counted under a key of its own. The list is cached per
 * layer, so new counts reorder it only after DropTips or DropAllTips. Hidden rows are left out,
 * and a new user starts with one unused, visible row per tip in Tips.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "InstalledFixture.h"
#include "learners/Tips.h"
#include "learners/UserBook.h"

namespace zidezo {
namespace {

constexpr int kEsc = 27, kDesign = 73, kHelp = 112;
// kCtrlS is the key that a Ctrl+S press is counted under: the ordering test counts key 83 with the
// Ctrl modifier and reads the count back from 683.
constexpr int kSpace = 32, kPass = 75, kNotebookDrop = 78, kCtrlS = 683;
// The stored tips of layer 4, the layer the tests use as kStandardLayer; the size checks add Esc,
// the state digits, book setup and the two closing tips to it.
constexpr int kStoredTipsOfLayer4 = 35;
constexpr std::size_t kLookUpTips = 9;

// Reduces a tip list to its keys, so that a whole order can be compared in one EXPECT_EQ.
std::vector<int> Keys(const std::vector<TTip>& tips) {
  std::vector<int> keys;
  for (const TTip& tip : tips) keys.push_back(tip.key);
  return keys;
}

// The keys between Esc and the stored tips: the digit tips.
std::vector<int> DigitKeys(const std::vector<TTip>& tips) {
  std::vector<int> keys;
  for (const TTip& tip : tips) {
    // Digit tips are picked out by their shared explanation text rather than by key, so a stored
    // tip on a digit key is not counted as one.
    if (tip.explanation == "设置记忆状态") keys.push_back(tip.key);
  }
  return keys;
}

class TipsTest : public testing::InstalledFixture {
 protected:
  // Uses the learner's first word book; the assertion ends the test before book could stay null.
  void SetUp() override {
    InstalledFixture::SetUp();
    ASSERT_FALSE(learner->WordBooks().empty());
    book = learner->WordBooks().front().get();
  }
  // Layer 4 is the layer the tests pass to CountKeyUse as kStandardLayer, so counts made there are
  // read back here.
  int ClickCount(int key) {
    return Count("select ClickCount from PressCount where UserID = ? and LayerID = 4 and LayerKey = ?",
                 {Int(learner->Number()), Int(key)});
  }
  TUserBook* book = nullptr;
};

TEST_F(TipsTest, TheStandardLayerListsEscTheStatesTheStoredTipsThenIAndF1) {
  const auto& tips = learner->TipsOfLayer(kStandardLayer, book);
  // 1 Esc + 4 digits for the four shipped states + 1 book setup + 35 stored + Design and Help = 43
  // tips.
  ASSERT_EQ(tips.size(), 1u + 4u + 1u + kStoredTipsOfLayer4 + 2u);
  EXPECT_EQ(tips[0].key, kEsc);
  EXPECT_EQ(tips[0].caption, "退出(ESC)");
  EXPECT_EQ(tips[0].helpCode, "9BFCDFAA82B56FC5AE608CDDCB56E2BF");
  const char* captions[] = {"记得(1)", "想起(2)", "模糊(3)", "忘记(4)"};
  for (int state = 1; state <= 4; ++state) {
    // 48 + state gives the ASCII digit codes, so states 1 to 4 are on keys 49 to 52.
    EXPECT_EQ(tips[state].key, 48 + state);
    EXPECT_EQ(tips[state].caption, captions[state - 1]);
    EXPECT_EQ(tips[state].helpCode, "E8E257B54C45500F4612392DB7B2030D");
  }
  // Book setup of the book on screen, reachable from the reciting screen.
  EXPECT_EQ(tips[5].key, kBookSetupTipKey);
  EXPECT_EQ(tips[5].caption, "书本设置(Ctrl+B)");
  // Unused tips follow their sequence.
  EXPECT_EQ(tips[6].key, kSpace);
  EXPECT_EQ(tips[6].caption, "显示(空格)");
  EXPECT_EQ(tips[6].explanation, "显示或隐藏当前单词的答案");
  // The look-up keys of the world follow the book's own keys.
  EXPECT_EQ(tips[tips.size() - 4 - kLookUpTips].key, kNotebookDrop);
  EXPECT_EQ(tips[tips.size() - 3 - kLookUpTips].caption, "打印(P)");
  EXPECT_EQ(tips[tips.size() - 2 - kLookUpTips].caption, "统计(U)");
  EXPECT_EQ(tips[tips.size() - 3].caption, "查找(Ctrl+F)");
  EXPECT_EQ(tips[tips.size() - 2].key, kDesign);
  EXPECT_EQ(tips[tips.size() - 2].caption, "调整(I)");
  EXPECT_EQ(tips.back().key, kHelp);
  EXPECT_EQ(tips.back().caption, "帮助(F1)");
}

// key62 is the value stored under kGradesInUse, and digits lists the expected keys of the digit
// tips in order.
struct DigitCase {
  const char* name;
  int key62;
  std::vector<int> digits;
};

// Lets gtest print a case by its name in failure messages instead of dumping its bytes.
void PrintTo(const DigitCase& row, std::ostream* out) { *out << row.name; }

class DigitTipsTest : public TipsTest, public ::testing::WithParamInterface<DigitCase> {};

// The state count is the stored value plus two. 0 gives two digits, 2 gives the shipped four, and
// 8 gives ten, the last on 48 ('0'). 9 would give eleven states, but no digit goes past state ten,
// and -2 gives none.
TEST_P(DigitTipsTest, OneDigitPerStateUpToKey62PlusTwoWithStateTenOnZero) {
  book->Config().Set(BookKey::kGradesInUse, GetParam().key62);
  EXPECT_EQ(DigitKeys(learner->TipsOfLayer(kStandardLayer, book)), GetParam().digits);
}

// The name generator turns each case's name into the suffix of its test name.
INSTANTIATE_TEST_SUITE_P(
    ByStateCount, DigitTipsTest,
    ::testing::Values(DigitCase{"ThreeStatesGiveDigitsOneAndTwo", 0, {49, 50}},
                      DigitCase{"ShippedFourStates", 2, {49, 50, 51, 52}},
                      DigitCase{"TenStatesEndOnZero", 8, {49, 50, 51, 52, 53, 54, 55, 56, 57, 48}},
                      DigitCase{"NoDigitBeyondStateTen", 9, {49, 50, 51, 52, 53, 54, 55, 56, 57, 48}},
                      DigitCase{"NoStatesNoDigits", -2, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TipsTest, StateTenIsCaptionedWithItsNameAndTheKeyZero) {
  book->Config().Set(BookKey::kGradesInUse, 8);
  const auto& tips = learner->TipsOfLayer(kStandardLayer, book);
  // With 8 stored there are ten states, so index 10, after Esc and states 1 to 9, is the tenth
  // state's tip on key 48.
  EXPECT_EQ(tips[10].key, 48);
  EXPECT_EQ(tips[10].caption, book->GradeCaption(10) + "(0)");
}

TEST_F(TipsTest, DigitsOnlyForBookLayersWithABook) {
  // Without a book no state digits are listed, even on the standard layer.
  EXPECT_TRUE(DigitKeys(learner->TipsOfLayer(kStandardLayer, nullptr)).empty());
  const auto& manual = learner->TipsOfLayer(13, book);
  // Layer 13 gets no digits even with a book: only Esc, its own keys, then Design and Help.
  EXPECT_EQ(Keys(manual), (std::vector<int>{kEsc, 39, 37, 8, 36, 35, 76, kDesign, kHelp})) << "no digits in the manual";
  // These book layers get the four digits of the shipped state count.
  for (int layer : {5, 7, 8, 9}) EXPECT_EQ(DigitKeys(learner->TipsOfLayer(layer, book)).size(), 4u) << layer;
}

TEST_F(TipsTest, UsesOrderTheTipsAfterTheCacheIsDroppedAndCtrlCountsApart) {
  const std::vector<int> before = Keys(learner->TipsOfLayer(kStandardLayer, book));
  // Five Ctrl+S presses outrank two Pass presses, which is the order checked once the cache is
  // dropped.
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(learner->CountKeyUse(kStandardLayer, 83, kCtrlModifier));
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(learner->CountKeyUse(kStandardLayer, kPass, 0));
  EXPECT_EQ(ClickCount(kCtrlS), 5);
  EXPECT_EQ(ClickCount(83), 0) << "S without Ctrl is another tip";
  EXPECT_EQ(ClickCount(kPass), 2);
  EXPECT_EQ(Keys(learner->TipsOfLayer(kStandardLayer, book)), before) << "the cached list keeps its order";

  // Only dropping the layer's cache makes the next call rebuild the list from the counts.
  learner->DropTips(kStandardLayer);
  const auto& after = learner->TipsOfLayer(kStandardLayer, book);
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after[5].key, kBookSetupTipKey) << "book setup stays after the states";
  // Ctrl+S, with five presses, now leads the stored tips, followed by Pass with two and then the
  // first unused tip.
  EXPECT_EQ(after[6].key, kCtrlS);
  EXPECT_EQ(after[7].key, kPass);
  EXPECT_EQ(after[8].key, kSpace) << "the unused ones keep their sequence";
}

TEST_F(TipsTest, AUserWithoutPressCountRowsSeesEveryTipAndHisUsesAreKept) {
  ASSERT_TRUE(center->Channel().ExecSql("delete from PressCount where UserID = ?", {Int(learner->Number())}));
  // With no PressCount rows every stored tip is still listed: Esc, 35 stored tips, Design and
  // Help, and no digits because no book is passed.
  EXPECT_EQ(learner->TipsOfLayer(kStandardLayer, nullptr).size(), 1u + kStoredTipsOfLayer4 + 2u);

  ASSERT_TRUE(learner->CountKeyUse(kStandardLayer, kNotebookDrop, 0));
  ASSERT_TRUE(learner->CountKeyUse(kStandardLayer, kNotebookDrop, 0));
  ASSERT_TRUE(learner->CountKeyUse(kStandardLayer, 49, 0)) << "a digit has no stored tip: nothing to count";
  EXPECT_EQ(ClickCount(kNotebookDrop), 2);
  // Only the notebook-drop presses created a row; the digit press added none.
  EXPECT_EQ(Count("select count(*) from PressCount where UserID = ?", {Int(learner->Number())}), 1);

  // After all caches are dropped, the counted tip comes right after Esc.
  learner->DropAllTips();
  EXPECT_EQ(learner->TipsOfLayer(kStandardLayer, nullptr)[1].key, kNotebookDrop);
}

TEST_F(TipsTest, HiddenTipsAreLeftOut) {
  // Hiding is kept per user row as Visible = 0.
  ASSERT_TRUE(center->Channel().ExecSql("update PressCount set Visible = 0 where UserID = ? and LayerID = 4 and LayerKey in (?, ?)",
                                        {Int(learner->Number()), Int(kSpace), Int(kCtrlS)}));
  const std::vector<int> keys = Keys(learner->TipsOfLayer(kStandardLayer, book));
  // 1 + 4 + 1 + 35, less the two hidden tips, + 2 = 41.
  EXPECT_EQ(keys.size(), 1u + 4u + 1u + kStoredTipsOfLayer4 - 2u + 2u);
  for (int hidden : {kSpace, kCtrlS}) EXPECT_EQ(std::count(keys.begin(), keys.end(), hidden), 0) << hidden;
}

TEST_F(TipsTest, ANewUserGetsEveryTipUnusedAndVisible) {
  // The existing learner presses a key first, so the checks below show that his counts are not
  // copied to the new user.
  ASSERT_TRUE(learner->CountKeyUse(kStandardLayer, kPass, 0));
  TUser* user = MakeUser("新同学");
  const SqlParams me{Int(user->Number())};
  // One PressCount row per row of Tips.
  EXPECT_EQ(Count("select count(*) from PressCount where UserID = ?", me), Count("select count(*) from Tips"));
  EXPECT_EQ(Count("select count(*) from PressCount where UserID = ? and (ClickCount <> 0 or Visible <> 1)", me), 0);
  // The rows of template user 116 must each name a tip that exists in Tips.
  EXPECT_EQ(Count("select count(*) from PressCount p where UserID = 116 and not exists (select 1 from Tips t where "
                  "t.LayerID = p.LayerID and t.LayerKey = p.LayerKey)"),
            0)
      << "every shipped use row belongs to a shipped tip";
  // No book is passed, so the list holds Esc, every stored tip, Design and Help.
  EXPECT_EQ(user->TipsOfLayer(kStandardLayer, nullptr).size(), 1u + kStoredTipsOfLayer4 + 2u);
}

}  // namespace
}  // namespace zidezo
