/*
 * Runs a test paper as a mode of the queue world. The session loads the questions and owns the
 * page mode (answering, marked, analysis). This mode lays the questions out into pages sized from
 * the grid's text column and the word list's height, and shows one page at a time as grid cells
 * plus row controls: option boxes, memos, letter menus and buttons. Keys and control events change
 * answers through the session and then redraw the page; hand-in and the analysis button rebuild
 * the pages from the first page. Load must succeed before ApplyGeometry lays anything out. pages_,
 * states_, drawn_ and page_rows_ are sized together in Rebuild and are all indexed by page_.
 */
#include "exercises/session/NewTestStrategy.h"

#include <algorithm>
#include <map>
#include <optional>

#include "base/Clock.h"
#include "base/Text.h"
#include "data/AdoChannel.h"
#include "exercises/bank/ExerciseBank.h"
#include "exercises/bank/QuestionHistory.h"
#include "exercises/bank/SuiteStore.h"
#include "exercises/bank/Vocabulary.h"
#include "exercises/files/AnswerFile.h"
#include "exercises/files/FileNames.h"
#include "exercises/grammar/GrammarStrategy.h"
#include "exercises/session/TableTextStrategy.h"
#include "exercises/session/TestAudio.h"
#include "learners/DataCenter.h"
#include "learners/User.h"
#include "reciting/engine/QueueWorld.h"
#include "learners/ScreenNames.h"
#include "reciting/help/HelpStrategy.h"

namespace zidezo::exercises {
namespace {

// Width of column 0, the header column that holds question numbers; Layout gives the text column
// what is left of the list width.
constexpr int kHeaderWidth = 40;
// A new list size or font lays the pages out again.
constexpr int kTestModeFlags = ModeFlag::kFirstUse | ModeFlag::kLayoutChanged;
// Study time of tests goes to the learner's counters 55 (today) and 56 (in all).
constexpr int kTestStudyCounter = 55;
// Width of the hand-in or analysis button, and of the export button that reuses its control.
constexpr int kButtonWidth = 120;
// Width of the letter and order menus, which sit at the right edge of the text column.
constexpr int kLetterWidth = 60;
// Width of the note drawn beside the last ordering item of a material, to the left of its menu.
constexpr int kOrderNoteWidth = 200;
constexpr TColour kButtonColour = 0xFF0000;  // blue, in blue-green-red order
constexpr TColour kRightColour = 0x00A000;
constexpr TColour kWrongColour = 0x0000FF;
constexpr int kF2 = 0x71, kF3 = 0x72, kF11 = 0x7A;

// Rows whose question's choices are drawn as option controls, so their text cell stays empty.
bool IsOptionRow(TRowKind kind) { return kind == TRowKind::Options || kind == TRowKind::OptionBlock; }

// The question types PlayAudio will look up a recording for; any other type makes the W key do
// nothing.
bool HasAudio(int type) { return type == kListeningChoice || type == kListeningMaterial || type == kDictation; }

}  // namespace

// The base strategy gets no queue. session_ reads through the bank channel this mode owns, under
// the learner's number and question order, and holds nothing until Load runs.
TNewTestStrategy::TNewTestStrategy(TQueueWorld& world, std::unique_ptr<TAdoChannel> bank, std::string key, TTestStart start,
                                   ITestAudio* audio)
    : TQueueStrategy(world, nullptr),
      bank_(std::move(bank)),
      key_(std::move(key)),
      start_(std::move(start)),
      audio_(audio),
      session_(*bank_, world.User().Number(), key_, world.User().QuestionOrder()) {
  // An empty start title falls back to the default caption.
  title_ = start_.title.empty() ? "习题" : start_.title;
  layer_ = kTestLayer;
  flags_ = kTestModeFlags;
  help_topic_ = kTestModeTopic;
  link_->todayCounter = kTestStudyCounter;
  link_->totalCounter = kTestStudyCounter + 1;
}

// Stops any playback and clears the row controls, so a closed test leaves no panes or buttons on
// the shared screen.
TNewTestStrategy::~TNewTestStrategy() {
  if (audio_ != nullptr) audio_->Stop();
  Screen().rowControls.clear();
}

// Load runs once: a second call returns true without reading again. On failure, the session's note
// becomes both the returned error and load_error_. On success the note can still carry a warning,
// which StartTest shows through LoadError. empty_help_pending_ arms Display to open the help page
// once when the paper has no questions.
bool TNewTestStrategy::Load(std::string& error) {
  if (loaded_) return true;
  std::string note;
  if (!session_.Load(start_.source, note)) {
    error = note;
    load_error_ = note;
    return false;
  }
  load_error_ = note;  // a question of an unknown type was left out
  loaded_ = true;
  empty_help_pending_ = session_.Empty();
  return true;
}

void TNewTestStrategy::Reset() {
  TQueueStrategy::Reset();
  std::string error;
  if (!loaded_ && !Load(error)) world_.Dialogs().Message("试卷不能打开：" + error, kCaption);
  geometry_.width = 0;  // lay the pages out again
}

// Derives the page measures from the grid: width is the text column less 4, at least 10; page
// height is the word list's height less 2, at least 1. For example, a 580-pixel column and a
// 300-pixel list give 576 by 298. A missing list gives height 1.
TPageGeometry TNewTestStrategy::Geometry() const {
  TPageGeometry geometry;
  const TScreenElement* list = Screen().Find(screen::Element(screen::kWordList));
  geometry.width = std::max(10, Grid().ColWidth(1) - 4);
  geometry.page_height = std::max(1, (list ? list->height : 0) - 2);
  geometry.text_font = TFontSpec{"Arial", Grid().FontSize, false};
  return geometry;
}

// Splits the word list into the header column and a text column of list width less 40 less the
// scroll bar, at least 10. For example, a 640-pixel list with a 16-pixel bar gives 584, and
// Geometry then makes a 580-pixel page.
void TNewTestStrategy::Layout() {
  TQueueStrategy::Layout();
  TKorvanaGridModel& grid = Grid();
  const TScreenElement* list = Screen().Find(screen::Element(screen::kWordList));
  const int width = list ? list->width : 0;
  grid.SetColCount(2);
  grid.SetColWidth(0, kHeaderWidth);
  grid.SetColWidth(1, std::max(10, width - kHeaderWidth - grid.ScrollBarWidth));
  grid.DrawMode = gdmStandard;
  grid.MarkColumn = 0;
  ApplyGeometry(Geometry());
}

// Nothing happens before Load, or when width, page height and text font size all match the last
// layout. A change of font name alone does not lay out again. The question under the selection is
// kept, so after Rebuild the page that shows it is current, with its row selected.
void TNewTestStrategy::ApplyGeometry(const TPageGeometry& geometry) {
  if (!loaded_) return;
  if (geometry.width == geometry_.width && geometry.page_height == geometry_.page_height &&
      geometry.text_font.size == geometry_.text_font.size) {
    return;
  }
  const TQuestion* keep = pages_.empty() ? nullptr : CurrentQuestion();
  geometry_ = geometry;
  Rebuild(keep);
  if (!page_rows_.empty()) selected_row_ = page_rows_[page_];
}

// Rebuilds every page and its per-row state. AnswerBox rows are numbered per question in page
// order, so a written question whose box breaks over two pages gets parts 0 and 1 in the rows that
// show them.
void TNewTestStrategy::Rebuild(const TQuestion* keep) {
  pages_.clear();
  if (!session_.Empty()) pages_ = session_.Layout(world_.Metrics(), geometry_);
  states_.assign(pages_.size(), {});
  std::map<TQuestion*, int> parts;
  for (std::size_t p = 0; p < pages_.size(); ++p) {
    states_[p].resize(pages_[p].rows.size());
    for (std::size_t r = 0; r < pages_[p].rows.size(); ++r) {
      const TPageRow& row = pages_[p].rows[r];
      if (row.kind == TRowKind::AnswerBox) states_[p][r].answerPart = parts[row.question]++;
    }
  }
  // A box that now breaks differently keeps the whole answer in its first part.
  for (const auto& [question, count] : parts) {
    TQuestion& written = *question;
    // For example, stored parts "ab" and "cd" that now fit one box become a single part holding
    // the joined answer; a box now split three ways gets the joined answer in part 0 and two empty
    // parts.
    if (static_cast<int>(written.AnswerParts.size()) != count) {
      const std::string joined = written.JoinedAnswer();
      written.AnswerParts.assign(count, std::string());
      written.AnswerParts[0] = joined;
    }
  }
  // Fresh layout state: no page drawn yet, and each page remembers row 0 as its selection.
  drawn_.assign(pages_.size(), false);
  page_rows_.assign(pages_.size(), 0);
  page_ = 0;
  part_ = 0;
  selected_row_ = 0;
  // With a question to keep, the first row showing it on any page sets page_ and that page's
  // remembered row. The caller copies that row into selected_row_. Hand-in and analysis pass
  // nullptr and start at page 0.
  if (keep == nullptr) return;
  for (std::size_t p = 0; p < pages_.size(); ++p) {
    for (std::size_t r = 0; r < pages_[p].rows.size(); ++r) {
      if (pages_[p].rows[r].question == keep) {
        page_ = static_cast<int>(p);
        page_rows_[p] = static_cast<int>(r);
        return;
      }
    }
  }
}

// An out-of-range page shows a single empty row. Otherwise each grid row takes its height from the
// layout, every cell gets Arial in the grid's size and colours, and column 0 and Heading rows are
// bold. The selection is the page's remembered row, clamped into 0..rows-1.
void TNewTestStrategy::SelectPart(int page, int /*part*/) {
  TKorvanaGridModel& grid = Grid();
  if (page < 0 || page >= PageCount()) {
    grid.SetRowCount(1);
    grid.SetCells(0, 0, "");
    grid.SetCells(1, 0, "");
    return;
  }
  const TPage& shown = pages_[page];
  grid.SetRowCount(std::max<int>(1, static_cast<int>(shown.rows.size())));
  for (int row = 0; row < static_cast<int>(shown.rows.size()); ++row) {
    grid.SetRowHeight(row, shown.rows[row].height);
    for (int col = 0; col < 2; ++col) {
      TCellProperty& cell = grid.CellProperty(col, row);
      cell.SetFontName("Arial");
      cell.SetFontSize(grid.FontSize);
      cell.SetFontColour(grid.FontColour);
      cell.SetBackgroundColour(grid.Colour);
      cell.SetFontStyle(col == 0 || shown.rows[row].kind == TRowKind::Heading ? fsBold : fsNone);
      cell.VerticalAlignment = 1;
    }
  }
  selected_row_ = std::clamp(page_rows_[page], 0, std::max(0, static_cast<int>(shown.rows.size()) - 1));
}

// Sets the status fields, then draws the current page. The first time a page is drawn, its rows'
// key flags take the V setting; later visits keep whatever the learner toggled on that page. An
// out-of-range page draws nothing and only opens the empty-paper help once.
void TNewTestStrategy::Display(int page, int /*part*/) {
  if (TScreenElement* list = Screen().Find(screen::Element(screen::kWordList))) list->visible = true;
  Screen().gridFocused = true;
  Screen().rowControls.clear();
  SetStatus(screen::kBookName, "[" + User().Name() + "]" + session_.Title(), world_.WindowWidth() / 2);
  SetStatus(screen::kShowState, display_answers_ ? "V" : "");
  RefreshMarkStatus();
  if (page < 0 || page >= PageCount()) {
    if (empty_help_pending_) {
      // A paper without questions explains itself with its help page.
      empty_help_pending_ = false;
      OpenHelp(world_, kEmptyPaperTopic);
    }
    return;
  }
  if (!drawn_[page]) {
    drawn_[page] = true;
    for (TRowState& state : states_[page]) state.keyShown = display_answers_;
  }
  WriteRows();
  Grid().FocusCell(1, selected_row_, true);
}

// Builds control names such as ("Choice", 3, 2) to "Zidezo0Choice3_2". A negative index leaves out
// the suffix. RowControlClicked reads the option number back from the text after the last '_'.
std::string TNewTestStrategy::ControlName(const char* kind, int row, int index) {
  std::string name = std::string("Zidezo0") + kind + std::to_string(row);
  if (index >= 0) name += "_" + std::to_string(index);
  return name;
}

// Needs page_ to be a valid page. Rows without a question, headline rows and button rows get no
// header. Otherwise the header is "#" for a remark, a section numeral for a section heading, "*"
// for a heading number below 1, or else the number itself.
std::string TNewTestStrategy::RowHeader(int row) const {
  const TPageRow& shown = pages_[page_].rows[row];
  const TQuestion* question = shown.question;
  if (question == nullptr || shown.kind == TRowKind::Headline || shown.kind == TRowKind::Buttons) return {};
  // The number goes on a question's first row of the page only.
  if (row > 0 && pages_[page_].rows[row - 1].question == question) return {};
  if (question->Remark) return "#";
  if (question->QuestionType == kSectionHeading) return SectionNumeral(question->HeadingNumber);
  return question->HeadingNumber < 1 ? "*" : std::to_string(question->HeadingNumber);
}

// Rewrites the whole current page: header cell and colour, text cell, then the row's controls.
// Only a row that shows a header for a stored question gets its own colour. The relation colour
// applies when the user option is 1 and the store finds relations. In marked or analysis mode, a
// written answerable question's right or wrong colour overrides it.
void TNewTestStrategy::WriteRows() {
  TKorvanaGridModel& grid = Grid();
  Screen().rowControls.clear();
  const TPage& shown = pages_[page_];
  const bool marked = session_.Mode() != TPageMode::Answering;
  TSuiteStore store(*bank_);
  const bool relation_colours = UserKeyValue(UserKey::kUseRelationColours) == 1;
  for (int row = 0; row < static_cast<int>(shown.rows.size()); ++row) {
    const TPageRow& line = shown.rows[row];
    const std::string header = RowHeader(row);
    grid.SetCells(0, row, header);
    TColour header_colour = grid.Colour;
    if (line.question != nullptr && !header.empty() && line.question->QuestionID > 0) {
      if (relation_colours && store.RelationCount(User().Number(), line.question->QuestionID) > 0) {
        header_colour = static_cast<TColour>(UserKeyValue(UserKey::kRelationColour));
      }
      if (marked && line.question->IsAnswerable() && line.question->Written()) {
        header_colour = line.question->Right ? kRightColour : kWrongColour;
      }
    }
    grid.CellProperty(0, row).SetBackgroundColour(header_colour);
    std::string text;
    switch (line.kind) {
      case TRowKind::Heading: text = line.question->Text; break;  // figures change with self-marking
      case TRowKind::Options:
      case TRowKind::OptionBlock:
      case TRowKind::AnswerBox:
      case TRowKind::Buttons: break;  // the row's controls show it
      default: text = line.text; break;
    }
    grid.SetCells(1, row, text);
    WriteControls(row, line, states_[page_][row]);
  }
}

// Gives a row controls of one kind only. The first matching case wins, in this order: rich-text
// rows, option rows, answer boxes, information-match rows, ordering letters, buttons. Each case
// returns, so for example an option row with HTML gets only the disabled pane.
void TNewTestStrategy::WriteControls(int row, const TPageRow& line, const TRowState& state) {
  std::vector<TRowControl>& controls = Screen().rowControls;
  TQuestion* question = line.question;
  const bool answering = session_.Mode() == TPageMode::Answering;
  if (!line.html.empty()) {
    // The pane covers the row's cell, which keeps the plain text for searching and dumps.
    TRowControl pane;
    pane.kind = TRowControlKind::RichText;
    pane.name = ControlName("RichEdit", row);
    pane.row = row;
    pane.width = geometry_.width;
    pane.text = line.html;
    pane.enabled = false;
    controls.push_back(std::move(pane));
    return;
  }
  if (IsOptionRow(line.kind) && question != nullptr) {
    const bool multiple = question->QuestionType == kMultiChoice;
    for (const TPlacedOption& placed : line.options) {
      const TChoice* choice = question->Choice(placed.choice);
      if (choice == nullptr) continue;
      // Multi-choice answers are bit masks with bit i for choice i; single choices store choice +
      // 1, with 0 for none. For example, choice 2 checks a multi option when AnswerKey has bit 4,
      // and a single option when AnswerKey is 3. KeyIndex is read the same way.
      const int bit = 1 << placed.choice;
      TRowControl control;
      control.kind = multiple ? TRowControlKind::MultiOption : TRowControlKind::Option;
      control.name = ControlName("Choice", row, placed.choice);
      control.row = row;
      control.left = placed.left;
      control.width = placed.width;
      control.text = "(" + OptionLetter(placed.choice + 1) + ") " + choice->Text;
      control.checked = multiple ? (question->AnswerKey & bit) != 0 : question->AnswerKey == placed.choice + 1;
      // The key shows only after hand-in: every right option is marked right, and every chosen
      // option that is not right is marked wrong, so that the learner sees his mistake.
      const bool right = multiple ? (question->KeyIndex & bit) != 0 : question->KeyIndex == placed.choice + 1;
      control.correct = !answering && state.keyShown && right;
      control.wrong = !answering && state.keyShown && control.checked && !right;
      control.enabled = answering;
      controls.push_back(std::move(control));
    }
    return;
  }
  if (line.kind == TRowKind::AnswerBox && question != nullptr && state.answerPart >= 0) {
    TRowControl memo;
    memo.kind = TRowControlKind::Memo;
    memo.name = ControlName("Memo", row);
    memo.row = row;
    memo.width = geometry_.width;
    memo.text = state.answerPart < static_cast<int>(question->AnswerParts.size()) ? question->AnswerParts[state.answerPart] : "";
    // Caps the memo at the row's lines times how many "W" widths fit in the column. For example,
    // 580 pixels with a 10-pixel W gives 58 per line, so a three-line box takes 174 characters.
    // Both factors are kept at least 1.
    const int per_line = std::max(1, geometry_.width / std::max(1, world_.Metrics().TextWidth(geometry_.text_font, "W")));
    memo.maxLength = std::max(1, line.lines * per_line);
    memo.enabled = answering;
    controls.push_back(std::move(memo));
    return;
  }
  // An answerable information-match text row gets a menu of the offered letters at the column's
  // right edge. It shows the chosen letter, or a placeholder while none is chosen, and is enabled
  // only while answering.
  if (line.kind == TRowKind::Text && question != nullptr && question->IsAnswerable() &&
      question->QuestionType == kInformationMatch) {
    TRowControl letter;
    letter.kind = TRowControlKind::Letter;
    letter.name = ControlName("Information", row);
    letter.row = row;
    letter.left = std::max(0, geometry_.width - kLetterWidth);
    letter.width = kLetterWidth;
    letter.text = question->AnswerKey > 0 ? OptionLetter(question->AnswerKey) : "未选";
    letter.enabled = answering;
    for (int offered : session_.OfferedLetters(*question)) letter.menu.push_back(OptionLetter(offered));
    controls.push_back(std::move(letter));
    return;
  }
  if (line.kind == TRowKind::Letters && question != nullptr && question->IsAnswerable()) {
    // A given ordering item shows its key letter and cannot be changed. Any other item shows the
    // chosen letter or, before a choice, its heading number, and turns the right colour after
    // hand-in when right.
    const bool given = question->SubType == kOrderingGiven;
    TRowControl order;
    order.kind = TRowControlKind::Order;
    order.name = ControlName("Order", row);
    order.row = row;
    order.left = std::max(0, geometry_.width - kLetterWidth);
    order.width = kLetterWidth;
    order.text = given ? OptionLetter(question->KeyIndex)
                       : (question->AnswerKey > 0 ? OptionLetter(question->AnswerKey) : std::to_string(question->HeadingNumber));
    order.enabled = answering && !given;
    if (!answering && !given && question->Right) order.fontColour = kRightColour;
    if (!given) {
      for (int offered : session_.OfferedLetters(*question)) order.menu.push_back(OptionLetter(offered));
    }
    controls.push_back(std::move(order));
    // The last item of the task carries the hint, or after hand-in every key in order.
    const std::vector<TPageRow>& rows = pages_[page_].rows;
    // An item is last when no row follows, when the next row is not a Letters row, or when the
    // next row belongs to another material. After hand-in the note spells the keys of every
    // answerable question of that material by Number; the stable sort keeps session order for
    // equal numbers.
    const bool last = row + 1 >= static_cast<int>(rows.size()) || rows[row + 1].kind != TRowKind::Letters ||
                      rows[row + 1].question == nullptr || rows[row + 1].question->MaterialID != question->MaterialID;
    if (last) {
      TRowControl note;
      note.kind = TRowControlKind::Order;
      note.name = ControlName("Order", row, 0);
      note.row = row;
      note.left = std::max(0, geometry_.width - kLetterWidth - kOrderNoteWidth - 10);
      note.width = kOrderNoteWidth;
      note.enabled = false;
      if (answering) {
        note.text = "点击序号选择";
      } else {
        std::vector<const TQuestion*> items;
        for (const auto& other : session_.Questions()) {
          if (other->IsAnswerable() && other->MaterialID == question->MaterialID) items.push_back(other.get());
        }
        std::stable_sort(items.begin(), items.end(), [](const TQuestion* a, const TQuestion* b) { return a->Number < b->Number; });
        note.text = "答案：";
        for (const TQuestion* item : items) note.text += OptionLetter(item->KeyIndex);
      }
      controls.push_back(std::move(note));
    }
    return;
  }
  // The button text comes from the layout row, which chooses it by mode. After hand-in, when the
  // session has an answer sheet, the same control is renamed and moved 140 pixels further left to
  // become the export button.
  if (line.kind == TRowKind::Buttons) {
    TRowControl button;
    button.kind = TRowControlKind::Button;
    button.name = "TestButton0";
    button.row = row;
    button.left = std::max(0, geometry_.width - 160);
    button.width = kButtonWidth;
    button.text = line.text;
    button.fontColour = kButtonColour;
    // Pushed as a copy because the export button below starts from this control.
    controls.push_back(button);
    if (!answering && session_.SheetID() > 0) {
      // Answer files come with their own work; the button shows where it will be.
      button.name = "BtnExport0";
      button.left = std::max(0, geometry_.width - 300);
      button.text = "输出答案";
      controls.push_back(std::move(button));
    }
  }
}

// Returns nullptr when the page or the selected row is out of range, or when the selected row has
// no question, such as a headline.
TQuestion* TNewTestStrategy::CurrentQuestion() const {
  if (page_ < 0 || page_ >= static_cast<int>(pages_.size())) return nullptr;
  const std::vector<TPageRow>& rows = pages_[page_].rows;
  if (selected_row_ < 0 || selected_row_ >= static_cast<int>(rows.size())) return nullptr;
  return rows[selected_row_].question;
}

// Out-of-range rows are ignored, so Up on the first row and Down on the last do nothing. The row
// is remembered per page, and the status shows the stored hardness of a stored question, or is
// cleared otherwise.
void TNewTestStrategy::SelectRow(int row) {
  if (page_ < 0 || page_ >= PageCount() || row < 0 || row >= static_cast<int>(pages_[page_].rows.size())) return;
  selected_row_ = row;
  page_rows_[page_] = row;
  Grid().FocusCell(1, row, true);
  if (const TQuestion* question = CurrentQuestion(); question != nullptr && question->QuestionID > 0) {
    SetStatus(screen::kMemoryScore, HardnessTitle(question->Hardness));
  } else {
    SetStatus(screen::kMemoryScore, "");
  }
}

// Only the answering mode has unsaved answers. Any chosen option or letter, or any written answer
// that is not blank after trimming, counts.
bool TNewTestStrategy::HasUnsavedAnswers() const {
  if (session_.Mode() != TPageMode::Answering) return false;
  for (const TQuestion* question : session_.Answerable()) {
    if (question->AnswerKey > 0 || !Trim(question->JoinedAnswer()).empty()) return true;
  }
  return false;
}

// Text for the origin view. An answerable question gives its explanation. A material of the listed
// types gives its own text, except a written comprehensive material. Questions that are not
// stored, and other rows, give nothing.
std::string TNewTestStrategy::OriginText() {
  const TQuestion* question = CurrentQuestion();
  if (question == nullptr || question->QuestionID <= 0) return {};
  if (question->IsAnswerable()) return question->Explain;
  if (!question->IsMaterial()) return {};
  switch (question->QuestionType) {
    case kListeningMaterial:
    case kReading:
    case kCloze:
    case kInformationMatch:
    case kOrdering: return question->Text;
    case kComprehensive: return question->SubType == kComprehensiveWritten ? std::string() : question->Text;
    default: return {};
  }
}

// A record view never asks before closing; neither does a test without answers. Otherwise the
// dialog asks whether to leave, while the command runs.
bool TNewTestStrategy::MayClose() {
  if (start_.source.record || !HasUnsavedAnswers()) return true;
  return world_.WhileCommandRuns([&] { return world_.Dialogs().Question(kLeaveQuestion, kCaption, false); });
}

// Stops playback and clears this mode's controls before the base deactivates, so another mode does
// not inherit them.
void TNewTestStrategy::Deactivate() {
  if (audio_ != nullptr) audio_->Stop();
  Screen().rowControls.clear();
  TQueueStrategy::Deactivate();
}

// Digits 1 to 9 choose option n (1-based). With Ctrl, 1 to 5 set the hardness grade, and Ctrl with
// 6 to 9 does nothing. F and S act only after hand-in and without Ctrl: F hides the page's keys,
// and S shows them all unless all are shown, in which case it hides them. V flips the
// display-answers flag, which also sets keys on pages drawn later. Keys not handled here, and Y on
// other rows, go to the base strategy.
void TNewTestStrategy::Command(int code) {
  const int key = code - vk::kCommandBase;
  const bool marked = session_.Mode() != TPageMode::Answering;
  if (key >= '1' && key <= '9') {
    if (CtrlHeld()) {
      if (key <= '5') SetGrade(key - '0');
    } else {
      ChooseOption(key - '0');
    }
    return;
  }
  switch (key) {
    case vk::kUp: SelectRow(selected_row_ - 1); return;
    case vk::kDown: SelectRow(selected_row_ + 1); return;
    case vk::kSpace: ToggleKey(); return;
    case 'F':
      if (marked && !CtrlHeld()) ShowKeys(false);
      return;
    case 'S':
      if (marked && !CtrlHeld()) ShowKeys(!AllKeysShown());
      return;
    case 'V':
      display_answers_ = !display_answers_;
      SetStatus(screen::kShowState, display_answers_ ? "V" : "");
      ShowKeys(display_answers_);
      return;
    case 'W': PlayAudio(); return;
    case 'H': OpenRecord(); return;
    case 'T': OpenTableReader(); return;
    case 'Y':
      // A material of tables and pictures is read in the table reader; other rows go to the origin view.
      if (const TQuestion* question = CurrentQuestion();
          !CtrlHeld() && question != nullptr && question->IsMaterial() && question->Versatile == 1 && !OriginText().empty()) {
        OpenTableReader();
        return;
      }
      break;
    case 'G': OpenGrammar(); return;
    case kF2: Mark(true); return;
    case kF3: Mark(false); return;
    case vk::kF5:
    case vk::kF6: Previous(); return;
    case vk::kF7:
    case vk::kF8: Next(); return;
    case kF11: AddToPaper(); return;
    // Return presses the page button only when the selected row is the button row; on other rows
    // it is swallowed.
    case vk::kReturn:
      if (page_ < PageCount() && selected_row_ < static_cast<int>(pages_[page_].rows.size()) &&
          pages_[page_].rows[selected_row_].kind == TRowKind::Buttons) {
        PressButton();
      }
      return;
    default: break;
  }
  TQueueStrategy::Command(code);
}

void TNewTestStrategy::GridCellEvent(const TGridMouse& mouse) { SelectRow(mouse.row); }

// The two fixed button names act directly. Any other name is looked up among the enabled controls;
// the last match wins, so disabled notes such as "Zidezo0Order5_0" are never acted on. An option's
// suffix is the 0-based choice, so suffix 2 becomes option 3 for ChooseOption. A menu value
// indexes the offered letters.
void TNewTestStrategy::RowControlClicked(const std::string& name, int value) {
  if (name == "TestButton0") {
    PressButton();
    return;
  }
  if (name == "BtnExport0") {
    ExportAnswers();
    return;
  }
  // A copy: answering redraws the controls, and the name may be one of theirs.
  std::optional<TRowControl> clicked;
  for (const TRowControl& control : Screen().rowControls) {
    if (control.name == name && control.enabled) clicked = control;
  }
  if (!clicked) return;
  SelectRow(clicked->row);
  TQuestion* question = CurrentQuestion();
  if (question == nullptr) return;
  switch (clicked->kind) {
    case TRowControlKind::Option:
    case TRowControlKind::MultiOption: {
      const std::size_t mark = clicked->name.rfind('_');
      if (mark != std::string::npos) ChooseOption(std::stoi(clicked->name.substr(mark + 1)) + 1);
      return;
    }
    case TRowControlKind::Letter:
    case TRowControlKind::Order: {
      // The menu lists the offered letters in their order.
      const std::vector<int>& offered = session_.OfferedLetters(*question);
      if (value >= 0 && value < static_cast<int>(offered.size())) ChooseLetter(*question, offered[value]);
      return;
    }
    default: return;
  }
}

// Edits count only while answering. The memo's row gives the question and its answer part, and the
// text is stored in both the question and the control, so a later WriteRows shows it without
// redrawing now. A part out of range drops the edit.
void TNewTestStrategy::RowControlEdited(const std::string& name, const std::string& text) {
  if (session_.Mode() != TPageMode::Answering || page_ >= PageCount()) return;
  for (TRowControl& control : Screen().rowControls) {
    if (control.name != name || control.kind != TRowControlKind::Memo) continue;
    const TPageRow& line = pages_[page_].rows[control.row];
    const int part = states_[page_][control.row].answerPart;
    if (line.question == nullptr || part < 0 || part >= static_cast<int>(line.question->AnswerParts.size())) return;
    line.question->AnswerParts[part] = text;
    control.text = text;
    return;
  }
}

// Questions answered by letter go through ChooseLetter. The page is redrawn only when the session
// reports that the answer changed.
void TNewTestStrategy::ChooseOption(int option) {
  TQuestion* question = CurrentQuestion();
  if (question == nullptr || !question->IsAnswerable()) return;
  if (IsLetterAnswer(question->QuestionType)) {
    ChooseLetter(*question, option);
    return;
  }
  if (session_.ChooseOption(*question, option)) WriteRows();
}

void TNewTestStrategy::ChooseLetter(TQuestion& question, int letter) {
  if (session_.ChooseOption(question, letter)) WriteRows();
}

// Saves the grade for the current stored question in a transaction dated today. It then reads back
// the stored hardness, or 0 when there is no row, so the question and the status show what the
// database holds rather than the key pressed.
void TNewTestStrategy::SetGrade(int grade) {
  TQuestion* question = CurrentQuestion();
  if (question == nullptr || question->QuestionID <= 0) return;
  TQuestionHistoryStore history(*bank_, User().Number());
  const int id = question->QuestionID;
  if (!bank_->InTransaction([&] { return history.SetHardness({id}, grade, DayOf(Now())); })) {
    world_.Dialogs().Message("难度没有保存：" + bank_->LastError(), kCaption);
    return;
  }
  const int stored = static_cast<int>(
      bank_->QueryInteger("select Hardness from QuestionInfo where UserID = ? and QuestionID = ?", {Int(User().Number()), Int(id)})
          .value_or(0));
  question->Hardness = stored;
  SetStatus(screen::kMemoryScore, HardnessTitle(stored));
}

// Sets the key flag of every row on the current page only; in answering mode it does nothing.
void TNewTestStrategy::ShowKeys(bool shown) {
  if (session_.Mode() == TPageMode::Answering || page_ >= PageCount()) return;
  for (TRowState& state : PageState()) state.keyShown = shown;
  WriteRows();
}

// An empty page counts as all shown, so S on it would hide rather than show.
bool TNewTestStrategy::AllKeysShown() const {
  if (page_ >= static_cast<int>(states_.size())) return false;
  return std::all_of(states_[page_].begin(), states_[page_].end(), [](const TRowState& state) { return state.keyShown; });
}

// The new flag is the opposite of the selected row's, and it is set on every row of that question
// on this page, so the question's rows never disagree.
void TNewTestStrategy::ToggleKey() {
  TQuestion* question = CurrentQuestion();
  if (session_.Mode() == TPageMode::Answering || question == nullptr) return;
  // The key belongs to the question, whichever of its rows is selected.
  const bool shown = !PageState()[selected_row_].keyShown;
  for (std::size_t row = 0; row < PageState().size(); ++row) {
    if (pages_[page_].rows[row].question == question) PageState()[row].keyShown = shown;
  }
  WriteRows();
}

void TNewTestStrategy::RefreshMarkStatus() {
  SetStatus(screen::kMemoryState, session_.Mode() == TPageMode::Answering ? "" : session_.StatusText());
}

// Only a written, answerable question can be marked by hand, and only after hand-in. A failure
// shows the session's error when it gave one. Success shows the verdict, refreshes the mark
// summary and redraws the header colours.
void TNewTestStrategy::Mark(bool right) {
  TQuestion* question = CurrentQuestion();
  if (session_.Mode() == TPageMode::Answering || question == nullptr || !question->IsAnswerable() || !question->Written()) return;
  std::string error;
  if (!session_.MarkWritten(*question, right, Now(), error)) {
    if (!error.empty()) world_.Dialogs().Message(error, kCaption);
    return;
  }
  SetStatus(screen::kItemsOnScreen, right ? "对" : "错");
  RefreshMarkStatus();
  WriteRows();
}

// While answering the button hands in; after hand-in it turns to analysis and lays out again from
// the first page. In analysis mode it does nothing.
void TNewTestStrategy::PressButton() {
  if (session_.Mode() == TPageMode::Answering) {
    HandIn();
  } else if (session_.Mode() == TPageMode::Marked) {
    session_.ShowAnalysis();
    Rebuild(nullptr);
    GoTo(0, 0);
  }
}

// Asks first when the session reports unanswered questions. The study seconds go with the hand-in.
// On success, playback stops and the pages are rebuilt for the marked mode from page 0.
void TNewTestStrategy::HandIn() {
  const std::string prompt = session_.UnansweredPrompt();
  if (!prompt.empty() && !world_.Dialogs().Question(prompt, kCaption, true)) return;
  std::string error;
  if (!session_.HandIn(Now(), link_->seconds, error)) {
    world_.Dialogs().Message(error, kCaption);
    return;
  }
  if (audio_ != nullptr) audio_->Stop();
  Rebuild(nullptr);
  GoTo(0, 0);
}

// W toggles: pressed again while this question plays, it only stops. In examination mode while
// answering, each question plays once, tracked in played_. The recording comes from the question's
// own id, then from its material's. For example, a listening choice without its own Mp3 plays its
// material's. The missing-device message is shown only once.
void TNewTestStrategy::PlayAudio() {
  TQuestion* question = CurrentQuestion();
  if (question == nullptr || !HasAudio(question->QuestionType) || question->QuestionID <= 0) return;
  const int id = question->QuestionID;
  // "Play once" holds while answering; a review may listen as often as it likes.
  const bool once = UserKeyValue(UserKey::kExaminationMode) == 1 && session_.Mode() == TPageMode::Answering;
  if (audio_ != nullptr && audio_->Playing()) {
    audio_->Stop();
    if (playing_ == id) return;  // W again stops what plays
  }
  if (once && played_.count(id)) {
    ShowHint("考试中每段录音只能听一遍。");
    return;
  }
  Bytes stream;
  for (int source : {id, question->MaterialID}) {
    if (source <= 0 || !stream.empty()) continue;
    if (auto rows = bank_->Query("select Mp3 from Material where QuestionID = ?", {Int(source)}); rows && !rows->IsEmpty()) {
      stream = rows->AsBlob("Mp3");
    }
  }
  if (stream.empty()) {
    world_.Dialogs().Message("这道题没有录音。", kCaption);
    return;
  }
  if (audio_ == nullptr) {
    if (!no_audio_said_) world_.Dialogs().Message("没有放音设备，无法播放录音。", kCaption);
    no_audio_said_ = true;
    return;
  }
  if (!audio_->Play(stream)) {
    world_.Dialogs().Message("录音无法播放。", kCaption);
    return;
  }
  playing_ = id;
  if (once) played_.insert(id);
}

// Opens the grammar entry of the current question's category; questions without a category are
// ignored.
void TNewTestStrategy::OpenGrammar() {
  const TQuestion* question = CurrentQuestion();
  if (question == nullptr || question->QuestionCategory <= 0) return;
  JumpToGrammar(world_, bank_->FileName(), key_, audio_, question->QuestionCategory);
}

// Opens the learner's earlier answers to the current question as a record test: one entry per
// answer sheet (SuiteID) that holds this question. The record opens its own channel to the same
// bank file, shares the audio, and never asks before closing because it is marked as a record.
void TNewTestStrategy::OpenRecord() {
  TQuestion* question = CurrentQuestion();
  if (session_.Mode() == TPageMode::Answering || question == nullptr || !question->IsAnswerable()) return;
  TTestStart record;
  record.bankFile = bank_->FileName();
  record.source.kind = TSourceKind::ChosenAnswers;
  record.source.id = start_.source.id;
  record.source.record = true;
  record.currentPaper = start_.currentPaper;
  record.title = "纪录";
  auto sheets = bank_->Query("select distinct SuiteID from Answer where UserID = ? and QuestionID = ? order by SuiteID",
                             {Int(User().Number()), Int(question->QuestionID)});
  if (!sheets) {
    world_.Dialogs().Message("无法读取做题纪录：" + bank_->LastError(), kCaption);
    return;
  }
  for (sheets->First(); !sheets->Eof(); sheets->Next()) {
    record.source.answers.push_back({sheets->AsInt("SuiteID"), {question->QuestionID}});
  }
  auto channel = std::make_unique<TAdoChannel>();
  std::string error;
  if (!OpenBank(*channel, record.bankFile, error)) {
    world_.Dialogs().Message(record.bankFile + "：" + error, kCaption);
    return;
  }
  auto mode = std::make_unique<TNewTestStrategy>(world_, std::move(channel), key_, std::move(record), audio_);
  if (!mode->Load(error)) {
    world_.Dialogs().Message("无法打开做题纪录：" + error, kCaption);
    return;
  }
  world_.PushMode(std::move(mode));
}

// The material is the question itself, or the material whose QuestionID matches the question's
// MaterialID. Only a material with Versatile 1 opens in the table reader.
void TNewTestStrategy::OpenTableReader() {
  const TQuestion* question = CurrentQuestion();
  if (question == nullptr) return;
  const TQuestion* material = question->IsMaterial() ? question : nullptr;
  for (const auto& other : session_.Questions()) {
    if (material == nullptr && other->IsMaterial() && other->QuestionID == question->MaterialID) material = other.get();
  }
  if (material == nullptr || material->Versatile != 1) return;
  world_.PushMode(std::make_unique<TTableTextStrategy>(world_, material->Text));
}

// Works only when a current paper is set and the question is stored. A question already in the
// paper gets its own message; any other failure shows the bank's last error. Success flashes the
// word markers.
void TNewTestStrategy::AddToPaper() {
  const TQuestion* question = CurrentQuestion();
  if (start_.currentPaper <= 0 || question == nullptr || question->QuestionID <= 0) return;
  TSuiteStore store(*bank_);
  const TAddResult result = store.AddQuestionToPaper(User().Number(), start_.currentPaper, true, question->QuestionSuiteFlag != 0,
                                                     question->QuestionID);
  if (result != TAddResult::Added) {
    world_.Dialogs().Message(result == TAddResult::AlreadyThere ? "这道题已在当前试卷中。" : "没有加入试卷：" + bank_->LastError(), kCaption);
    return;
  }
  world_.Flash(screen::kWordMarkers);
}

// Choice 0 exports to a file; any other choice hands the sheet to the host. When the host reports
// failure, the not-yet-available message is shown. The proposed file name is built from the paper
// title and the student name with the answer file extension.
void TNewTestStrategy::ExportAnswers() {
  std::string error;
  const auto document = ReadAnswerSheet(*bank_, world_.User().Number(), world_.User().Fields(), session_.SheetID(), error);
  if (!document) {
    world_.Dialogs().Message(error, kCaption);
    return;
  }
  const std::optional<int> way = world_.WhileCommandRuns([&] { return world_.Dialogs().Choice(kOutputWayCaption, {"导出", "发送"}, 1); });
  if (!way) return;
  if (*way != 0) {
    const bool sent = world_.WhileCommandRuns([&] { return world_.Host().SendAnswerSheet(*bank_, session_.SheetID()); });
    if (!sent) world_.Dialogs().Message("此功能尚未提供", kCaption);
    return;
  }
  const std::string proposed = AnswerFileBaseName(document->paperTitle, document->studentName) + kAnswerFileExtension;
  const auto path = world_.WhileCommandRuns([&] { return world_.Dialogs().SaveFileName("导出答题信息", proposed, "答题信息(*.ans)"); });
  if (!path) return;
  if (!WriteFileWhole(*path, WriteAnswerFile(*document), error)) {
    world_.Dialogs().Message(error, kCaption);
    return;
  }
  world_.Dialogs().Message("导出成功！", kCaption);
}

// Opens the bank, derives the content key (an exception becomes a dialog) and loads the paper,
// showing any load warning. A test already on top gives way first. With two or more modes it is
// popped, which may refuse. When it is the only mode, it is asked MayClose and the world is reset.
// Returns false and pushes nothing on any refusal or failure.
bool StartTest(TQueueWorld& world, TTestStart start, ITestAudio* audio) {
  auto channel = std::make_unique<TAdoChannel>();
  std::string error;
  if (!OpenBank(*channel, start.bankFile, error)) {
    world.Dialogs().Message(start.bankFile + "：" + error, TNewTestStrategy::kCaption);
    return false;
  }
  std::string key;
  try {
    key = TestContentKey(world.Center().Paths());
  } catch (const std::exception& failure) {
    world.Dialogs().Message(failure.what(), TNewTestStrategy::kCaption);
    return false;
  }
  auto mode = std::make_unique<TNewTestStrategy>(world, std::move(channel), std::move(key), std::move(start), audio);
  if (!mode->Load(error)) {
    world.Dialogs().Message("试卷不能打开：" + error, TNewTestStrategy::kCaption);
    return false;
  }
  if (!mode->LoadError().empty()) world.Dialogs().Message(mode->LoadError(), TNewTestStrategy::kCaption);
  // One test at a time: a test on top gives way (it asks first when it holds answers).
  if (dynamic_cast<TNewTestStrategy*>(world.TopMode()) != nullptr) {
    if (world.ModeCount() >= 2) {
      if (!world.PopMode()) return false;
    } else {
      if (!world.TopMode()->MayClose()) return false;
      world.Reset();
    }
  }
  world.PushMode(std::move(mode));
  return true;
}

}  // namespace zidezo::exercises
