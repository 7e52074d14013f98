/*
 * These tests check how a standard book mode cuts each page into screens (parts) by the list
 * height and the row heights, how the navigation keys walk parts and then pages, and what the page
 * statuses and page buttons show. ScreenSizes reads the mode's cached page to get the item count
 * of each screen. ThreePagesOfTwoParts fixes twelve items at four per page on a list that holds
 * two rows, so every position is a zero-based (page, part) pair. Each test sets its book's keys
 * and the list height before Open, because the cut is made from both when the book opens.
 */
#include "EngineFixture.h"

namespace zidezo::testing {
namespace {

using Paging = EngineFixture;

std::vector<int> ScreenSizes(TStandardStrategy& mode, int page) {
  std::vector<int> sizes;
  // at() throws if that page is not cached, which fails the test instead of reading past the
  // cache.
  for (const auto& part : mode.CachedPages().at(page).screens) sizes.push_back(static_cast<int>(part->items.size()));
  return sizes;
}

TEST_F(Paging, APageOfFiftyRowsOfTwentyPixelsOnAListOf300IsCutFourteenFourteenFourteenEight) {
  TUserBook& book = MakeBook("切屏", 50);
  SetListHeight(300);
  Open(book);
  // Fifty items cut at fourteen a screen give 14 + 14 + 14 + 8 = 50, so four screens; the page
  // number then reads "(screen/screens)page", here (1/4)1.
  EXPECT_EQ(ScreenSizes(Top(), 0), (std::vector<int>{14, 14, 14, 8}));
  EXPECT_EQ(Status(screen::kItemsOnScreen), "14W");
  EXPECT_EQ(Status(screen::kPageNumber), "(1/4)1");
  EXPECT_EQ(Status(screen::kPageCount), "1");
}

TEST_F(Paging, AnItemTallerThanTheListGetsAScreenOfItsOwn) {
  TUserBook& book = MakeBook("高行", 3);
  // The second word's translation is long enough to wrap over more lines than the list holds.
  ASSERT_TRUE(center->Channel().ExecSql(
      "update TotalWords set WORD_TRANS = ? where WORD_ID = (select WORD_ID from TotalWords order by WORD_ID limit 1 offset 1)",
      {Text(std::string(600, 'x'))}));
  SetListHeight(60);
  Open(book);
  // The tall row takes a screen of its own and breaks the page on both sides, so each of the three
  // rows ends up alone on a screen.
  EXPECT_EQ(ScreenSizes(Top(), 0), (std::vector<int>{1, 1, 1}));
}

// Three pages of four items, two items per screen: (0,0) (0,1) (1,0) (1,1) (2,0) (2,1).
class ThreePagesOfTwoParts : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    TUserBook& book = MakeBook("三页", 12);
    book.Config().Set(BookKey::kItemsPerPage, 4);
    // A 50-pixel list holds two rows, so each four-item page splits into two parts.
    SetListHeight(50);
    Open(book);
  }
  std::pair<int, int> Position() { return {Top().Page(), Top().Part()}; }
};

TEST_F(ThreePagesOfTwoParts, NextPreviousAndLastWalkPartsThenPages) {
  Press(vk::kNext);
  EXPECT_EQ(Position(), std::make_pair(0, 1));
  EXPECT_EQ(Status(screen::kPageNumber), "(2/2)1");
  Press(vk::kNext);
  EXPECT_EQ(Position(), std::make_pair(1, 0));
  // Left from (1,0) goes back into page 0 at its last part, not its first.
  Press(vk::kLeft);
  EXPECT_EQ(Position(), std::make_pair(0, 1)) << "going back into a page starts at its last part";
  Press(vk::kEnd);
  EXPECT_EQ(Position(), std::make_pair(2, 1));
  EXPECT_EQ(Status(screen::kPageCount), "3");
  Press(vk::kHome);
  EXPECT_EQ(Position(), std::make_pair(0, 0));
  // At (0,0) the prior button is off and the next button is on.
  EXPECT_FALSE(screen.PageButtons().prior);
  EXPECT_TRUE(screen.PageButtons().next);
}

TEST_F(ThreePagesOfTwoParts, EmptiedScreensAreSkippedAndTheLastEmptyScreenMovesBack) {
  Press(vk::kEnd);
  Press(vk::kBack);  // records and removes (2,1)
  EXPECT_EQ(Position(), std::make_pair(2, 0)) << "nothing later, so the previous position";
  Press(vk::kHome);
  Press(vk::kBack);  // (0,0) emptied: on to (0,1)
  EXPECT_EQ(Position(), std::make_pair(0, 1));
  Press(vk::kHome);
  EXPECT_EQ(Position(), std::make_pair(0, 1)) << "the first position that still has rows";
}

TEST_F(ThreePagesOfTwoParts, LocatePageShowsTheChosenPageFromItsFirstPart) {
  // The number prompt that L opens is answered with the one-based page 3, which is index 2.
  dialogs.numbers = {3};
  Press('L');
  EXPECT_EQ(Position(), std::make_pair(2, 0));
}

TEST_F(Paging, EveryPartOfAPageIsReachedHoweverManyThereAre) {
  TUserBook& book = MakeBook("多屏", 250);
  book.Config().Set(BookKey::kItemsPerPage, 250);
  // A 20-pixel list holds one row, so the 250-item page has 250 parts and End reaches part 249.
  SetListHeight(20);
  Open(book);
  Press(vk::kEnd);
  EXPECT_EQ(Top().Part(), 249);
  EXPECT_EQ(Status(screen::kPageNumber), "(250/250)1");
}

TEST_F(Paging, APageSizeBelowOneReadsAsFifty) {
  TUserBook& book = MakeBook("页大小", 60);
  // Any page size below one reads as fifty, so sixty items make two pages.
  book.Config().Set(BookKey::kItemsPerPage, 0);
  Open(book);
  EXPECT_EQ(Top().PageSize(), 50);
  EXPECT_EQ(Status(screen::kPageCount), "2");
}

TEST_F(Paging, EnterOnTheLastRowSelectsTheNewLastRowAndOnTheOnlyRowMovesOn) {
  TUserBook& book = MakeBook("回车", 3);
  SetListHeight(50);  // two rows per screen
  Open(book);
  // Down selects row 1 of the first two-row screen, and Return takes that row away, leaving one
  // row with row 0 selected.
  Press(vk::kDown);
  Press(vk::kReturn);
  EXPECT_EQ(Names().size(), 1u);
  EXPECT_EQ(SelectedRow(), 0);
  Press(vk::kReturn);
  EXPECT_EQ(Top().Part(), 1) << "the emptied screen moves on to the next";
}

}  // namespace
}  // namespace zidezo::testing
