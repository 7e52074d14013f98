/*
 * Builds the Korvana widgets directly, with no window shown, and checks their measured geometry
 * and state against QFontMetrics. The phonetic label lays out caption, gap, brackets and symbol,
 * and its symbol font size is limited by the caption font. The choice widgets place a letter and a
 * text label, plus a tick box for multiple choice, and colour them from the checked and correct
 * flags. The ownership tests delete a page, or a single choice, and use QPointer to see that every
 * part is gone. The order label fills a shared menu when pressed.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPointer>

#include "controls/Fonts.h"
#include "controls/KorvanaComponent.h"

namespace zidezo::app {
namespace {

// Measures the text in the label's font inside a box 100000 pixels wide, so the text never wraps.
// The result is the caption width the tests below build their expected positions from.
int CaptionWidth(const TCustomSymbol& label, const QString& text) {
  return QFontMetrics(label.font())
      .boundingRect(QRect(0, 0, 100000, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs | Qt::TextShowMnemonic,
                    text)
      .width();
}

// The stored symbol gets two spaces before it and one after, and the padded form is what gets
// measured. Worked through: SymbolLeft is caption + 10, SymbolRight is that plus the padded width,
// and RealWidth adds a second 10, giving caption + 20 + symbol. The auto-sized width stops at
// SymbolRight, and the symbol sits at the bottom of the label.
TEST(WordSymbol, CaptionGapBracketsAndSymbolMakeTheRealWidth) {
  TWordSymbol label;
  label.SetCaption("cat");
  label.SetSymbol("kæt");
  EXPECT_EQ(label.StoredSymbol(), "  kæt ");
  EXPECT_EQ(label.Symbol(), "kæt");
  const int caption = CaptionWidth(label, "cat");
  const int symbol = QFontMetrics(label.SymbolFont()).horizontalAdvance("  kæt ");
  EXPECT_EQ(label.SymbolLeft(), caption + 10);
  EXPECT_EQ(label.SymbolRight(), caption + 10 + symbol);
  EXPECT_EQ(label.RealWidth(), caption + 20 + symbol);
  EXPECT_EQ(label.width(), label.SymbolRight());  // auto size
  EXPECT_EQ(label.SymbolTop(), label.height() - QFontMetrics(label.SymbolFont()).height());
}

// With no caption, the two gaps of 10 vanish. SymbolLeft is just the width of one space, RealWidth
// equals the padded symbol width alone, and clearing the symbol brings RealWidth to 0.
TEST(WordSymbol, EmptyCaptionStartsTheSymbolAfterOneSpace) {
  TWordSymbol label;
  label.SetSymbol("ə");
  const int symbol = QFontMetrics(label.SymbolFont()).horizontalAdvance("  ə ");
  EXPECT_EQ(label.SymbolLeft(), CaptionWidth(label, " "));
  EXPECT_EQ(label.RealWidth(), symbol);
  label.SetSymbol("");
  EXPECT_EQ(label.Symbol(), "");
  EXPECT_EQ(label.RealWidth(), 0);
}

// With a 14-point caption, asking for a 16-point symbol is refused, and 14 keeps a one-pixel
// bracket pen. At 15 points the pen becomes 2, so thick brackets start at 15.
TEST(WordSymbol, SymbolFontSizeAboveTheCaptionsIsIgnoredAndThickBracketsAboveFourteen) {
  TWordSymbol label;
  label.SetLabelFont(FaceFont("Arial", 14));
  label.SetSymbolFontSize(16);
  EXPECT_NE(label.SymbolFontSize(), 16);
  label.SetSymbolFontSize(14);
  EXPECT_EQ(label.BracketPenWidth(), 1);
  label.SetLabelFont(FaceFont("Arial", 15));
  label.SetSymbolFontSize(15);
  EXPECT_EQ(label.SymbolFontSize(), 15);
  EXPECT_EQ(label.BracketPenWidth(), 2);
}

// The caption font is given only in pixels, so pointSize() is -1; at 96 dpi it is 96 * 15 / 72 =
// 20 pixels. The limit still works out to 15 points, so 15 is accepted and 16 is clamped back to
// 15.
TEST(WordSymbol, SymbolFontSizeRegressionCaptionFontSetInPixelsIsComparedInPoints) {
  TWordSymbol label;
  QFont pixels = FaceFont("Arial", 9);
  pixels.setPixelSize(label.logicalDpiY() * 15 / 72);  // 15 points
  label.SetLabelFont(pixels);
  ASSERT_EQ(label.font().pointSize(), -1);
  label.SetSymbolFontSize(15);
  EXPECT_EQ(label.SymbolFontSize(), 15);
  EXPECT_EQ(label.BracketPenWidth(), 2);
  label.SetSymbolFontSize(16);
  EXPECT_EQ(label.SymbolFontSize(), 15);

  // A label created inside a window with that font picks the font up from its parent and converts
  // it to 15 points on its own.
  QWidget window;
  window.setFont(pixels);
  TWordSymbol inherited(&window);
  EXPECT_EQ(inherited.SymbolFontSize(), 15);  // starts at the caption's size, in points
}

// Index 3 gives the letter "(C)". The letter label is always as wide as "(A)" plus 5, whatever the
// letter, so the text label starts at the same x on every choice. Index 0 shrinks the letter to
// width 0.
TEST(KorvanaChoice, LetterFollowsTheIndexAndIndexZeroHasNoLetter) {
  QWidget page;
  TKorvanaChoice choice(&page);
  choice.SetIndex(3);
  EXPECT_EQ(choice.LetterLabel()->Caption(), "(C)");
  EXPECT_EQ(choice.LetterLabel()->width(), QFontMetrics(choice.font()).horizontalAdvance("(A)") + 5);
  EXPECT_EQ(choice.TextLabel()->x(), choice.LetterLabel()->x() + choice.LetterLabel()->width());
  choice.SetIndex(0);
  EXPECT_EQ(choice.LetterLabel()->width(), 0);
}

// While the choice is checked its colour covers the correct colour. Unchecking shows the correct
// colour, and clearing both flags makes the letter transparent.
TEST(KorvanaChoice, ChosenColourWinsOverTheKeyColourUntilCleared) {
  QWidget page;
  TKorvanaChoice choice(&page);
  choice.CheckedColor = Qt::yellow;
  choice.CorrectColor = Qt::green;
  choice.SetCorrect(true);
  choice.SetChecked(true);
  EXPECT_EQ(choice.LetterLabel()->Colour(), QColor(Qt::yellow));
  EXPECT_FALSE(choice.LetterLabel()->Transparent());
  choice.SetChecked(false);
  EXPECT_EQ(choice.LetterLabel()->Colour(), QColor(Qt::green));
  choice.SetCorrect(false);
  EXPECT_TRUE(choice.LetterLabel()->Transparent());
}

// Setting the choice left to 30 puts the option at 30 and the letter 16 pixels further right, at
// 46. The tick box shows the learner's check, while the letter only takes a colour when the choice
// is correct.
TEST(KorvanaChoice, MultipleChoiceTickShowsTheChoiceAndTheLetterTheKey) {
  QWidget page;
  TKorvanaMultiChoice choice(&page);
  choice.SetChoiceLeft(30);
  EXPECT_EQ(choice.OptionLeft(), 30);
  EXPECT_EQ(choice.LetterLabel()->x(), 46);
  choice.SetChecked(true);
  choice.SetCorrect(false);
  EXPECT_TRUE(choice.TickBox()->Ticked());
  EXPECT_FALSE(choice.TickBox()->Transparent());
  EXPECT_TRUE(choice.LetterLabel()->Transparent());
  choice.SetCorrect(true);
  EXPECT_EQ(choice.LetterLabel()->Colour(), choice.CorrectColor);
}

// A test page freed with its choices still on it: the page frees the parts, and a choice freed on
// its own frees them too. Runs under AddressSanitizer in the sanitizer app build.
TEST(KorvanaChoice, DoubleFreeRegressionDeletingThePageWithChoicesOnIt) {
  // Both stacking orders are run. raise() moves a widget to the end of the page's child list, so
  // in the second pass the page reaches the parts before the choices that also own them.
  for (const bool raise_choice : {false, true}) {
    auto* page = new QWidget;
    auto* multiple = new TKorvanaMultiChoice(page);
    auto* single = new TKorvanaChoice(page);
    multiple->SetChoiceLeft(10);
    if (raise_choice) {
      multiple->raise();  // the choice after its parts: the page frees the parts first
      single->raise();
    }
    // A QPointer turns null once its object is destroyed, so these show the parts are really gone
    // after the page is deleted.
    QPointer<TMultiChoice> tick = multiple->TickBox();
    QPointer<TWordSymbol> letter = multiple->LetterLabel();
    delete page;
    EXPECT_TRUE(tick.isNull());
    EXPECT_TRUE(letter.isNull());
  }
  // A choice deleted on its own takes its parts with it, and leaves the page with no children at
  // all.
  QWidget page;
  auto* choice = new TKorvanaMultiChoice(&page);
  QPointer<TMultiChoice> tick = choice->TickBox();
  QPointer<TWordSymbol> text = choice->TextLabel();
  delete choice;
  EXPECT_TRUE(tick.isNull());
  EXPECT_TRUE(text.isNull());
  EXPECT_TRUE(page.children().isEmpty());
}

TEST(KorvanaChoice, TickBoxLiesUnderTheLabelsAndAboveWhatThePageHeldBefore) {
  QWidget page;
  auto* earlier = new QWidget(&page);
  TKorvanaMultiChoice choice(&page);
  // children() lists the page's children in stacking order, so a smaller index means the widget
  // lies lower.
  const QObjectList& order = page.children();  // stacking order, bottom first
  const auto at = [&](QObject* child) { return order.indexOf(child); };
  EXPECT_LT(at(earlier), at(choice.TickBox()));
  EXPECT_LT(at(choice.TickBox()), at(choice.LetterLabel()));
  EXPECT_LT(at(choice.LetterLabel()), at(choice.TextLabel()));
}

// LetterCount 4 offers A to D, and the excluded number "2" removes the second letter, leaving A, C
// and D. Every item carries Row * 65536 + Id, here 3 * 65536 + 7 = 196615, in its data.
TEST(OrderLabel, MenuOffersTheLettersThatAreNotExcluded) {
  QWidget page;
  QMenu menu;
  TOrderLabel label(&page);
  label.SetTypeMenu(&menu);
  label.LetterCount = 4;
  label.ExcludedNumbers << "2";
  label.Row = 3;
  label.Id = 7;
  QString chosen;
  label.OnChoose = [&](QAction* item) { chosen = item->text(); };
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  // The press fills the menu and may pop it up, which is why the menu is closed again before its
  // items are checked.
  QCoreApplication::sendEvent(&label, &press);
  QStringList letters;
  for (QAction* item : menu.actions()) {
    letters << item->text();
    EXPECT_EQ(item->data().toInt(), 3 * 65536 + 7);
  }
  menu.close();
  EXPECT_EQ(letters, QStringList({"A", "C", "D"}));
  // Item 1 is "C", since B was dropped; triggering it reaches OnChoose with that text.
  menu.actions().at(1)->trigger();
  EXPECT_EQ(chosen, "C");

  // The menu is cleared first, so an empty menu after the press proves that a locked label adds no
  // items.
  label.Locked = true;
  menu.clear();
  QCoreApplication::sendEvent(&label, &press);
  EXPECT_TRUE(menu.actions().isEmpty());
}

}  // namespace
}  // namespace zidezo::app
