#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "learners/Tips.h"
#include "media/SpeakingPeak.h"
#include "reciting/CellProperty.h"
#include "reciting/KorvanaGridModel.h"

namespace zidezo {

// What an element of the reciting screen is; the renderer draws each kind its own way.
enum class TElementKind { kWindow, kWordList, kWebView, kReading, kLabel, kLine, kPicture, kInput, kButton, kChart, kWaveform };

// A piece of a label's text in its own colour (a spelling with its wrong part marked red).
struct TTextSegment {
  std::string text;
  TColour colour = kBlack;
  bool operator==(const TTextSegment&) const = default;
};

// One named element of the reciting screen with the seven layout attributes and what it shows.
// Positions are in pixels inside the main window.
struct TScreenElement {
  std::string name;
  TElementKind kind = TElementKind::kLabel;
  int left = 0, top = 0, width = 0, height = 0;
  TColour colour = kWhite;
  int fontSize = 9;
  TColour fontColour = kBlack;
  bool visible = false;
  bool enabled = true;
  // Status labels are see-through; the design dialog makes them opaque for a while.
  bool transparent = true;
  bool rightAligned = false;
  std::string text;
  // Labels: what the label is (its tool tip), and the words shown before and after a text that is
  // not empty, so that neighbouring figures never read as one.
  std::string toolTip;
  std::string caption;
  std::string unit;
  bool html = false;    // the text of a reading view is an HTML document (links included)
  std::string picture;  // a file shown by picture elements
  int stacking = 0;     // higher is drawn above lower
  // Labels and input boxes: the font face (empty: the screen's) and weight.
  std::string fontName;
  bool bold = false;
  bool wordWrap = false;
  // A label drawn in coloured pieces instead of its text, when there are any.
  std::vector<TTextSegment> segments;
  // Input boxes (the spelling box): the characters it takes, whether it has the keyboard focus,
  // where its caret is, and whether digits are typed as text (otherwise the box hands them to the mode as keys).
  int maxLength = 0;
  bool focused = false;
  int caret = -1;  // the caret's character position; -1 at the end of the text
  bool digitsAreText = false;
  // Waveforms: the columns to draw (text is the caption), and whether the sound is being recorded
  // (the view then shows the input's level).
  std::vector<TSpeakingPeak> peaks;
  bool recording = false;
  // Buttons: the virtual key a click sends as a key press (0: the click reports the name).
  int key = 0;

  // The text as the label shows it: with its caption and unit unless it is empty.
  std::string ShownText() const { return text.empty() ? text : caption + text + unit; }
};

// One button of the command bar. The overflow button carries no tip.
struct TCommandButton {
  std::string caption, hint;
  int left = 0, width = 0;
  bool visible = false;
  bool enabled = true;
  bool overflow = false;
  std::optional<TTip> tip;
};

// An item of the command bar's overflow menu.
struct TCommandMenuItem {
  std::string caption, hint;
  bool enabled = true;
  TTip tip;
};

// The transparent panel of shortcut buttons above the word list.
struct TCommandBar {
  static constexpr int kButtonCount = 50;
  static constexpr int kHeight = 24;
  static constexpr int kOverflowWidth = 16;
  bool visible = false;
  int left = 45, top = 50, width = 0, height = kHeight;
  std::vector<TCommandButton> buttons = std::vector<TCommandButton>(kButtonCount);
  std::vector<TCommandMenuItem> overflowMenu;
  // The visible buttons, the overflow button included.
  std::vector<const TCommandButton*> VisibleButtons() const;
};

// A control placed on a row of the word list (the pages of a test): option boxes, answer memos,
// letter menus, order labels, buttons and read-only rich-text panes (text: HTML) of materials. The
// app draws them over the row's content cell and reports clicks and edits back by name.
enum class TRowControlKind { Option, MultiOption, Memo, Letter, Order, Button, RichText };

struct TRowControl {
  TRowControlKind kind = TRowControlKind::Option;
  std::string name;  // unique on the screen
  int row = 0;       // grid row
  int left = 0;      // inside the content column
  int width = 0;
  std::string text;  // caption, or a memo's text
  bool checked = false;
  bool correct = false;  // carries the mark of the right option
  bool wrong = false;    // carries the mark of a chosen option that is not right
  bool enabled = true;
  int maxLength = 0;     // memos: the characters the row allows
  TColour fontColour = kBlack;
  std::vector<std::string> menu;  // the letters a letter or order label offers
};

// One series of a chart: a value per category, drawn in the series' colour.
struct TChartSeries {
  std::string name;
  TColour colour = kBlack;
  std::vector<double> values;
};

// A chart the statistics modes compute and the app paints: bars per category, the series of a
// category stacked when `stacked` is set, else side by side. Positions are in pixels inside the
// chart element.
struct TChart {
  std::string title;
  std::vector<std::string> categories;
  std::vector<TChartSeries> series;
  bool stacked = false;
  bool horizontal = false;  // bars grow to the right, one row per category
  int left = 0, top = 0, width = 0, height = 0;
  TColour axisColour = kBlack;
};

// The main window's four page buttons.
struct TPageButtons {
  bool first = false, prior = false, next = false, last = false;
};

// Everything the reciting screen shows, without a screen: the modes write here and the app draws
// it. Elements are registered once by name and keep their address for the model's lifetime.
class TScreenModel {
 public:
  TScreenModel();

  TScreenElement& Add(const std::string& name, TElementKind kind);
  // None when no element has the name.
  TScreenElement* Find(const std::string& name);
  const TScreenElement* Find(const std::string& name) const;
  // Registration order.
  const std::vector<std::unique_ptr<TScreenElement>>& Elements() const { return elements_; }
  // Draws the element above every other one.
  void BringToFront(TScreenElement& element);

  TKorvanaGridModel& Grid() { return grid_; }
  const TKorvanaGridModel& Grid() const { return grid_; }
  TCommandBar& CommandBar() { return command_bar_; }
  const TCommandBar& CommandBar() const { return command_bar_; }
  TPageButtons& PageButtons() { return page_buttons_; }
  const TPageButtons& PageButtons() const { return page_buttons_; }

  // Controls on the rows of the word list; the mode that shows them replaces the whole list.
  std::vector<TRowControl> rowControls;
  // The charts of the chart element; the mode that shows them replaces the whole list.
  std::vector<TChart> charts;

  // The word list has the keyboard focus (the modes focus it after displaying a screen).
  bool gridFocused = false;
  // A wait cursor while a long command runs.
  bool busy = false;

  // Tells the renderer to draw again; cheap, so the modes call it after every change they make.
  std::function<void()> OnChanged;
  void Changed() const;

 private:
  std::vector<std::unique_ptr<TScreenElement>> elements_;
  std::map<std::string, TScreenElement*> by_name_;
  TKorvanaGridModel grid_;
  TCommandBar command_bar_;
  TPageButtons page_buttons_;
  int stacking_ = 0;
};

}  // namespace zidezo
