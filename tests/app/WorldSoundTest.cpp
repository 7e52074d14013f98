/*
 * Checks the word pop-up in two ways. A table of mouse points drives PopupPosition on a fixed 1024
 * x 768 screen. A shown TfrmShowWord is then checked for its entries, its chosen name, the texts
 * of its buttons and what its OnButton callback receives when buttons are clicked.
 */
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "TestSupport.h"
#include "views/ShowWordForm.h"

namespace zidezo::app {
namespace {

struct TPositionCase {
  const char* test;
  QPoint mouse;
  QPoint at;
  friend void PrintTo(const TPositionCase& row, std::ostream* out) { *out << row.test; }
};

class PopupPlace : public ::testing::TestWithParam<TPositionCase> {};

// A pop-up of 300 x 200 on a screen of 1024 x 768.
TEST_P(PopupPlace, GoesBelowRightOfTheMouseAndTurnsAtTheScreensEdges) {
  EXPECT_EQ(PopupPosition(GetParam().mouse, QSize(300, 200), QRect(0, 0, 1024, 768)), GetParam().at);
}

// Below and to the right, the pop-up sits at the mouse plus (5, 15). Where 100 + 15 + 200 would
// pass 768, the rows expect y 380, which puts the pop-up's foot at 580, above the mouse at 600.
// Likewise x 592 puts its right edge at 892, left of the mouse at 900.
INSTANTIATE_TEST_SUITE_P(Table, PopupPlace,
                         ::testing::Values(TPositionCase{"room_everywhere", {100, 100}, {105, 115}},
                                           TPositionCase{"near_the_bottom", {100, 600}, {105, 380}},
                                           TPositionCase{"near_the_right", {900, 100}, {592, 115}},
                                           TPositionCase{"near_both", {900, 600}, {592, 380}}));

TEST(ShowWordForm, ListsTheEntriesWithTheTextsFormChosenAndItsButtonsActOnTheChosenEntry) {
  TfrmShowWord popup;
  TWordPopup model{"looked", {{"look", "看"}, {"looked", "看（过去式）"}}, 1};
  popup.ShowPopup(model, QPoint(10, 10));
  EXPECT_TRUE(popup.isVisible());
  EXPECT_EQ(popup.Entries()->count(), 2);
  EXPECT_EQ(popup.ChosenName(), "looked");
  std::vector<std::pair<TWordPopupButton, std::string>> pressed;
  popup.OnButton = [&](TWordPopupButton button, const std::string& name) { pressed.emplace_back(button, name); };
  // The buttons act on the list's current row, not on the index the model was shown with, so
  // Pronounce reports "look" here.
  popup.Entries()->setCurrentRow(0);
  QTest::mouseClick(popup.Button(TWordPopupButton::Pronounce), Qt::LeftButton);
  QTest::mouseClick(popup.Button(TWordPopupButton::Information), Qt::LeftButton);
  ASSERT_EQ(pressed.size(), 2u);
  EXPECT_EQ(pressed[0], std::make_pair(TWordPopupButton::Pronounce, std::string("look")));
  EXPECT_EQ(pressed[1].first, TWordPopupButton::Information);
  EXPECT_EQ(popup.Button(TWordPopupButton::Dictionary)->text(), "英英词典解释");
  EXPECT_EQ(popup.Button(TWordPopupButton::AllExamples)->text(), "所有例句");
  EXPECT_EQ(popup.Button(TWordPopupButton::Pronounce)->text(), "单词发音");
}

}  // namespace
}  // namespace zidezo::app
