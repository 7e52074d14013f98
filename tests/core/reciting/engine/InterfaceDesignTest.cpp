/*
 * Tests the layout designer. Each test opens a five-word book through the fixture and builds a
 * TInterfaceDesign over the resulting world. It finds entries by their shown role and changes them
 * with Set, which updates both the design's record and the matching screen element. Accept then
 * stores the records for the learner, and Cancel puts the stored ones back. The records are read
 * through Record and LoadLayouts, and the elements through the screen model, whose layout elements
 * are named kLayoutPrefix followed by the role.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "learners/ScreenNames.h"
#include "reciting/engine/InterfaceDesign.h"

namespace zidezo::testing {
namespace {

// The ready learner designs the standard screen of a small word book.
class InterfaceDesignTest : public EngineFixture {
 protected:
  // Open must run before the design is built: it creates world through StartWorld, and
  // TInterfaceDesign takes *world, so the order of these lines cannot change.
  void SetUp() override {
    EngineFixture::SetUp();
    Open(MakeBook("设计", 5));
    design = std::make_unique<TInterfaceDesign>(*world);
  }
  // Linear search on the shown role. A missing role records a failure but still returns 0, so the
  // test goes on working on the first entry instead of stopping.
  std::size_t Entry(const std::string& role) {
    for (std::size_t i = 0; i < design->Entries().size(); ++i) {
      if (design->Entries()[i].shown == role) return i;
    }
    ADD_FAILURE() << role;
    return 0;
  }
  // Layout elements on the screen carry the layout prefix before their role, so the role alone is
  // not found by screen.Find.
  TScreenElement& Element(const std::string& role) { return *screen.Find(std::string(screen::kLayoutPrefix) + role); }
  std::unique_ptr<TInterfaceDesign> design;
};

// Asking for 500 by 600 leaves both the record and the screen element at the least window size,
// and it still counts as a resize. No entry mentions the word list, so the list can only be
// reached below.
TEST_F(InterfaceDesignTest, TheWindowKeepsItsLeastSizeAndTheWordListNeverMoves) {
  const std::size_t window = Entry(screen::kMainWindow);
  design->Set({window}, kAttrWidth, 500);
  design->Set({window}, kAttrHeight, 600);
  EXPECT_EQ(design->Record(window).width, kMinWindowWidth);
  EXPECT_EQ(design->Record(window).height, kMinWindowHeight);
  EXPECT_EQ(Element(screen::kMainWindow).width, kMinWindowWidth);
  EXPECT_TRUE(design->MainWindowResized());
  for (const auto& entry : design->Entries()) EXPECT_EQ(entry.shown.find(screen::kWordList), std::string::npos) << "the list is not offered";

  // The list is edited through SetAttribute directly, because the design offers no entry for it.
  // Moving it by 50 pixels leaves left unchanged, while its colour goes to the grid.
  TLayoutRecord list{std::string(screen::kLayoutPrefix) + screen::kWordList};
  TScreenElement& element = Element(screen::kWordList);
  const int left = element.left;
  SetAttribute(list, &element, screen.Grid(), kAttrLeft, left + 50);
  EXPECT_EQ(element.left, left);
  SetAttribute(list, &element, screen.Grid(), kAttrColour, 0x123456);
  EXPECT_EQ(screen.Grid().Colour, 0x123456) << "the list takes colour";
}

// Opening a second book covers the first, so two modes are stacked. Each pass uses a fresh design:
// a move to left 20, then a resize to width 900. Only the resize sets a reset request on the
// covered mode. The top mode is laid out again at once and keeps none, and both passes store
// layouts.
TEST_F(InterfaceDesignTest, AcceptingANewWindowSizeResetsTheCoveredModesWhenUncoveredAndAMoveResetsNone) {
  Open(MakeBook("上面", 5));
  ASSERT_EQ(world->ModeCount(), 2);
  for (bool resized : {false, true}) {
    SCOPED_TRACE(resized ? "resized" : "moved");
    TInterfaceDesign change(*world);
    // Entry searches the fixture's design, not this local one, so the main window's index is
    // looked up here with the same loop, falling back to 0.
    const std::size_t window = [&] {
      for (std::size_t i = 0; i < change.Entries().size(); ++i) {
        if (change.Entries()[i].shown == screen::kMainWindow) return i;
      }
      return std::size_t{0};
    }();
    change.Set({window}, resized ? kAttrWidth : kAttrLeft, resized ? 900 : 20);
    std::string error;
    ASSERT_TRUE(change.Accept(error)) << error;
    EXPECT_EQ(world->ModeAt(0)->ResetRequested(), resized) << "the covered book";
    EXPECT_FALSE(world->TopMode()->ResetRequested()) << "the top was laid out again at once";
    EXPECT_EQ(learner->LoadLayouts(0).empty(), false);
  }
}

// One Set with two indexes moves the page number and the page count together to left 333. The
// overall colour reaches the window's record but not a decoration line's. Status labels are opaque
// while being placed and turn transparent once Accept runs, and Accept also writes the moved left
// to the stored records.
TEST_F(InterfaceDesignTest, SeveralEntriesMoveTogetherAndStatusLabelsTakeNoColourOnTheScreen) {
  const std::size_t page = Entry(std::string(screen::kStatusRole) + screen::kPageNumber);
  const std::size_t count = Entry(std::string(screen::kStatusRole) + screen::kPageCount);
  EXPECT_FALSE(Element(std::string(screen::kStatusRole) + screen::kPageNumber).transparent) << "opaque while placed";
  design->Set({page, count}, kAttrLeft, 333);
  EXPECT_EQ(Element(std::string(screen::kStatusRole) + screen::kPageNumber).left, 333);
  EXPECT_EQ(Element(std::string(screen::kStatusRole) + screen::kPageCount).left, 333);
  design->SetOverallColour(0x00FF00);
  EXPECT_EQ(design->Record(Entry(screen::kMainWindow)).colour, 0x00FF00);
  EXPECT_NE(design->Record(Entry(screen::kDecoration1)).colour, 0x00FF00) << "decoration lines keep their colour";
  std::string error;
  ASSERT_TRUE(design->Accept(error)) << error;
  EXPECT_TRUE(Element(std::string(screen::kStatusRole) + screen::kPageNumber).transparent);
  const auto stored = learner->LoadLayouts(0);
  const auto found = std::find_if(stored.begin(), stored.end(), [&](const TLayoutRecord& r) {
    return r.name == std::string(screen::kLayoutPrefix) + screen::kStatusRole + screen::kPageCount;
  });
  ASSERT_NE(found, stored.end());
  EXPECT_EQ(found->left, 333) << "stored by 确定";
}

// The first Accept gives every record a stored copy. A new design then changes top, colour and
// left over two entries, and some changes overlap. Cancel must restore the records, the window
// element's colour and the status label's transparency from the stored copies, not from the
// current selection.
TEST_F(InterfaceDesignTest, CancelPutsEveryStoredRecordBackWhateverWasSelected) {
  std::string error;
  ASSERT_TRUE(design->Accept(error)) << error;  // every record stored once
  design = std::make_unique<TInterfaceDesign>(*world);
  const std::size_t page = Entry(std::string(screen::kStatusRole) + screen::kPageNumber);
  const std::size_t window = Entry(screen::kMainWindow);
  const TLayoutRecord page_before = design->Record(page), window_before = design->Record(window);
  design->Set({page}, kAttrTop, 7);
  design->Set({window}, kAttrColour, 0x0000FF);
  design->Set({page, window}, kAttrLeft, 99);
  design->Cancel();
  EXPECT_EQ(design->Record(page).top, page_before.top);
  EXPECT_EQ(design->Record(page).left, page_before.left);
  EXPECT_EQ(design->Record(window).colour, window_before.colour);
  EXPECT_EQ(Element(screen::kMainWindow).colour, window_before.colour);
  EXPECT_TRUE(Element(std::string(screen::kStatusRole) + screen::kPageNumber).transparent);
}

}  // namespace
}  // namespace zidezo::testing
