/*
 * Provides the modes opened over the list for a single word: its examples, its learning record, an
 * English dictionary entry and an original-text page. Each copies the word when built, sets its
 * title, layer and help topic, and builds its grid or the reading element in Layout and Display.
 * Keys it does not handle go to TQueueStrategy. Helpers place heading labels over the list and
 * turn stored dictionary text into HTML. Choosing an example saves it and flags the word in the
 * world's shared refresh fields, which list modes read when they are next shown.
 */
#include "reciting/modes/WordModes.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "base/Clock.h"
#include "base/RichText.h"
#include "base/Text.h"
#include "crypto/CompressedBlob.h"
#include "data/AdoChannel.h"
#include "learners/DataCenter.h"
#include "learners/ScreenNames.h"
#include "learners/User.h"
#include "learners/UserBook.h"
#include "learners/Word.h"
#include "learners/WordInfo.h"
#include "learners/WordLookup.h"
#include "reciting/RecordRule.h"
#include "reciting/engine/QueueWorld.h"

namespace zidezo {
namespace {

constexpr int kExampleLayer = 10, kDictionaryLayer = 11, kWordInfoLayer = 12, kOriginLayer = 13;
constexpr int kWordInfoFlag = 8;
// Heading labels are this many pixels high; MakeRoomForHeading lowers the list by the same amount.
constexpr int kHeadingHeight = 32;
constexpr const char* kExampleFont = "Arial";
constexpr const char* kTimeFormat = "YY-MM-DD HH:NN:SS";

// The word's own example when the example database has none for it.
std::vector<TExample> ExamplesOf(TQueueWorld& world, const TWord& word) {
  // Only a positive word number is looked up. The word's own trimmed example is added as a
  // fallback with false as its second field.
  std::vector<TExample> examples = word.number > 0 ? world.Center().Lookup().Examples(word.number) : std::vector<TExample>{};
  if (examples.empty() && !Trim(word.example).empty()) examples.push_back({Trim(word.example), false});
  return examples;
}

// The heading labels over the list: the word with its symbol, and its translation.
void ShowWordHeading(TQueueWorld& world, const TWord& word, TColour colour) {
  TScreenModel& screen = world.Screen();
  TScreenElement* list = screen.Find(screen::Element(screen::kWordList));
  if (list == nullptr) return;
  TScreenElement* name = screen.Find(screen::kExampleWord);
  TScreenElement* translation = screen.Find(screen::kExampleTranslation);
  if (name == nullptr || translation == nullptr) return;
  name->left = list->left;
  // The heading is split into halves; an odd width of 301 gives the name 150 and the translation
  // 151, starting at left + 150.
  name->width = list->width / 2;
  translation->left = list->left + list->width / 2;
  translation->width = list->width - list->width / 2;
  for (TScreenElement* label : {name, translation}) {
    // The labels sit directly above the list, in the room MakeRoomForHeading made, and are brought
    // in front of other elements.
    label->top = list->top - kHeadingHeight;
    label->height = kHeadingHeight;
    label->fontColour = colour;
    label->transparent = true;
    label->visible = true;
    screen.BringToFront(*label);
  }
  // The phonetic is added in brackets only when it is not blank.
  name->text = word.name + (Trim(word.phonetic).empty() ? std::string() : " [" + Trim(word.phonetic) + "]");
  translation->text = Trim(word.translation);
}

void HideWordHeading(TScreenModel& screen) {
  for (const char* role : {screen::kExampleWord, screen::kExampleTranslation}) {
    if (TScreenElement* label = screen.Find(role)) label->visible = false;
  }
}

// The list starts lower by the heading's height.
void MakeRoomForHeading(TScreenModel& screen) {
  if (TScreenElement* list = screen.Find(screen::Element(screen::kWordList))) {
    list->top += kHeadingHeight;
    // The height never goes below 0, even for a list shorter than the heading.
    list->height = std::max(0, list->height - kHeadingHeight);
  }
}

std::string HexColour(TColour bgr) {
  char text[8];
  // The low byte is written first, so 0x0000FF becomes "#ff0000". The buffer holds '#', six hex
  // digits and the terminator.
  std::snprintf(text, sizeof text, "#%02x%02x%02x", bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
  return text;
}

bool LooksLikeHtml(const std::string& text) {
  // Only the first 4096 characters are scanned, lowercased so tags match in any case. Any
  // substring counts, so "<p" also matches "<pre".
  const std::string lower = ToLowerAscii(text.substr(0, 4096));
  for (const char* tag : {"<html", "<body", "<p", "<br", "<div", "<font", "<b>", "<a ", "<table", "<span"}) {
    if (lower.find(tag) != std::string::npos) return true;
  }
  return false;
}

// Rich text in the older format, reduced to its text: groups of destinations and control words
// go, paragraph marks become line breaks.
std::string RtfText(const std::string& rtf) {
  std::string text;
  // skip_depth holds the brace depth of the group being dropped; 0 means text is kept.
  int skip_depth = 0, depth = 0;
  for (std::size_t i = 0; i < rtf.size(); ++i) {
    const char c = rtf[i];
    if (c == '{') {
      ++depth;
      // A "{\*" group is dropped from its own depth, including its nested groups.
      if (rtf.compare(i, 3, "{\\*") == 0 && skip_depth == 0) skip_depth = depth;
      continue;
    }
    if (c == '}') {
      // Leaving the dropped group resumes the text.
      if (skip_depth == depth) skip_depth = 0;
      --depth;
      continue;
    }
    if (c == '\\') {
      // A control word is its letters, then an optional signed number, then one space that belongs
      // to the control and is consumed.
      std::size_t end = i + 1;
      while (end < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[end]))) ++end;
      const std::string word = rtf.substr(i + 1, end - i - 1);
      while (end < rtf.size() && (std::isdigit(static_cast<unsigned char>(rtf[end])) || rtf[end] == '-')) ++end;
      if (end < rtf.size() && rtf[end] == ' ') ++end;
      // A control symbol has no letters: an escaped backslash or brace is kept literally, any
      // other symbol is dropped, and the symbol character is skipped.
      if (word.empty() && i + 1 < rtf.size()) {
        if (skip_depth == 0 && (rtf[i + 1] == '\\' || rtf[i + 1] == '{' || rtf[i + 1] == '}')) text += rtf[i + 1];
        i += 1;
        continue;
      }
      if (skip_depth == 0 && (word == "par" || word == "line")) text += '\n';
      // The font, colour, style and info tables drop the rest of the group that holds them.
      if (word == "fonttbl" || word == "colortbl" || word == "stylesheet" || word == "info") skip_depth = depth;
      // end - 1 because the loop's ++i moves to end. Example: "{\rtf1 Hello\par World}" gives
      // "Hello\nWorld".
      i = end - 1;
      continue;
    }
    // Raw line breaks are dropped; only \par and \line make breaks.
    if (skip_depth == 0 && c != '\r' && c != '\n') text += c;
  }
  return text;
}

}  // namespace

// ---- examples ----

TExampleStrategy::TExampleStrategy(TQueueWorld& world, TUserBook* book, const TWord& word)
    : TQueueStrategy(world, book), word_(word.Copy()) {
  title_ = "例句";
  layer_ = kExampleLayer;
  help_topic_ = kExampleTopic;
}

TExampleStrategy::~TExampleStrategy() { HideWordHeading(Screen()); }

// Each example is split at its first line break, after CRLF becomes LF: the first line is the
// sentence and the rest is the translation. Every row starts revealed or not according to the user
// key.
void TExampleStrategy::Reset() {
  TQueueStrategy::Reset();
  rows_.clear();
  const bool shown = UserKeyValue(UserKey::kShowExampleTranslation) == 1;
  for (const TExample& example : ExamplesOf(world_, *word_)) {
    const std::string text = ReplaceAll(example.text, "\r\n", "\n");
    const std::size_t line_end = text.find('\n');
    rows_.push_back({Trim(text.substr(0, line_end)), line_end == std::string::npos ? "" : Trim(text.substr(line_end + 1)), shown});
  }
  page_ = 0;
  part_ = 0;
}

// Example: a revealed sentence and translation that wrap to 2 lines at line height 16 give 2 × 18
// + 4 = 40. A hidden translation is not measured.
int TExampleStrategy::RowHeight(const TExampleRow& row) const {
  const TFontSpec font{kExampleFont, UserKeyValue(UserKey::kFontSize), false};
  const int width = std::max(10, Grid().ColWidth(0));
  const int lines = world_.Metrics().LineCount(font, width, row.sentence + (row.revealed && !row.translation.empty() ? "\n" + row.translation : ""));
  return std::max(1, lines) * (world_.Metrics().LineHeight(font) + 2) + 4;
}

void TExampleStrategy::Layout() {
  TQueueStrategy::Layout();
  // Row controls are cleared and the list is lowered for the heading before the screens are
  // measured.
  Screen().rowControls.clear();
  MakeRoomForHeading(Screen());
  TKorvanaGridModel& grid = Grid();
  const TScreenElement* list = Screen().Find(screen::Element(screen::kWordList));
  grid.SetColCount(1);
  grid.SetColWidth(0, std::max(10, (list ? list->width : 0) - grid.ScrollBarWidth));
  // Screens as the list's height allows: a new screen when the next sentence no longer fits.
  screens_.clear();
  const int height = list ? list->height : 0;
  int used = 0;
  for (int index = 0; index < static_cast<int>(rows_.size()); ++index) {
    const int row_height = RowHeight(rows_[static_cast<std::size_t>(index)]);
    // A row that would overflow starts a new screen only if the current one has rows, so a row
    // taller than the list gets a screen of its own.
    if (screens_.empty() || (used + row_height > height && !screens_.back().empty())) {
      screens_.emplace_back();
      used = 0;
    }
    screens_.back().push_back(index);
    used += row_height;
  }
  // The screen count can change with the font or size, so page_ is clamped back into range.
  page_ = std::clamp(page_, 0, std::max(0, PageCount() - 1));
}

// Maps the grid row to an index in rows_ through the current screen; -1 when either is out of
// range.
int TExampleStrategy::SelectedRow() const {
  if (page_ < 0 || page_ >= static_cast<int>(screens_.size())) return -1;
  const auto& rows = screens_[static_cast<std::size_t>(page_)];
  const int row = Grid().Row();
  return row >= 0 && row < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(row)] : -1;
}

void TExampleStrategy::WriteRows() {
  TKorvanaGridModel& grid = Grid();
  const std::vector<int> none;
  const auto& rows = page_ >= 0 && page_ < static_cast<int>(screens_.size()) ? screens_[static_cast<std::size_t>(page_)] : none;
  // The selection is clamped before the row count changes, so focus stays on an existing row.
  const int selected = std::clamp(grid.Row(), 0, std::max(0, static_cast<int>(rows.size()) - 1));
  grid.SetRowCount(std::max<int>(1, static_cast<int>(rows.size())));
  if (rows.empty()) grid.SetCells(0, 0, "");
  for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
    const TExampleRow& example = rows_[static_cast<std::size_t>(rows[static_cast<std::size_t>(row)])];
    grid.SetCells(0, row, example.sentence + (example.revealed && !example.translation.empty() ? "\r\n" + example.translation : ""));
    grid.SetRowHeight(row, RowHeight(example));
    TCellProperty& cell = grid.CellProperty(0, row);
    cell.SetFontName(kExampleFont);
    cell.SetFontSize(UserKeyValue(UserKey::kFontSize));
    cell.VerticalAlignment = 1;
  }
  grid.FocusCell(0, selected, true);
}

void TExampleStrategy::Display(int /*page*/, int /*part*/) {
  if (TScreenElement* list = Screen().Find(screen::Element(screen::kWordList))) list->visible = true;
  Screen().gridFocused = true;
  WriteRows();
  const bool relations = UserKeyValue(UserKey::kUseRelationColours) == 1 && word_->relationCount > 0;
  ShowWordHeading(world_, *word_, UserKeyValue(relations ? UserKey::kRelationColour : UserKey::kTextColour));
  SetStatus(screen::kWordMarkers, word_->CipherMarks());
  SetStatus(screen::kShowState, UserKeyValue(UserKey::kShowExampleTranslation) == 1 ? "V" : "");
  // The count is of all examples, not only those on this screen.
  SetStatus(screen::kItemsOnScreen, std::to_string(rows_.size()) + "W");
}

// all_shown_ records the last bulk state that the S key flips.
void TExampleStrategy::SetRevealed(bool revealed) {
  for (TExampleRow& row : rows_) row.revealed = revealed;
  all_shown_ = revealed;
  WriteRows();
}

void TExampleStrategy::UseAsExample() {
  const int selected = SelectedRow();
  if (selected < 0) return;
  // Without dictionary-edit permission a message is shown and nothing is saved.
  if (!User().MayEditDictionary()) {
    world_.Dialogs().Message("您没有修改词典的权限，例句没有改变。", "提醒");
    return;
  }
  const TExampleRow& row = rows_[static_cast<std::size_t>(selected)];
  // The sentence and translation are saved joined by CRLF, matching how Reset splits them.
  const std::string text = row.translation.empty() ? row.sentence : row.sentence + "\r\n" + row.translation;
  if (!word_->SaveExample(text)) {
    world_.Dialogs().Message("例句没有保存：" + User().Channel().LastError(), "提醒");
    return;
  }
  word_->example = text;
  // The copy is updated and the word is flagged for the list modes. The counter is set to
  // ModeCount so RefreshChangedItems runs when a list is shown.
  world_.translationChanged.insert(word_->number);
  world_.refreshTranslation = true;
  world_.refreshCounter = world_.ModeCount();
  world_.Flash(screen::kWordMarkers);
}

void TExampleStrategy::Command(int code) {
  const int key = code - vk::kCommandBase;
  // Any modifier sends the key straight to the base.
  if (Modifiers() != 0) {
    TQueueStrategy::Command(code);
    return;
  }
  switch (key) {
    case vk::kSpace:
    case 'D':
      if (const int selected = SelectedRow(); selected >= 0) {
        rows_[static_cast<std::size_t>(selected)].revealed = !rows_[static_cast<std::size_t>(selected)].revealed;
        WriteRows();
      }
      return;
    case vk::kReturn: UseAsExample(); return;
    case 'F': SetRevealed(false); return;
    // S flips the last bulk state, while X looks at every row; after single-row toggles the two
    // can differ.
    case 'S': SetRevealed(!all_shown_); return;
    case 'X':
      SetRevealed(!std::all_of(rows_.begin(), rows_.end(), [](const TExampleRow& row) { return row.revealed; }));
      return;
    case 'V': {
      // V also writes the user key, so the choice lasts beyond this mode and sets how list screens
      // first show examples.
      const bool shown = UserKeyValue(UserKey::kShowExampleTranslation) != 1;
      User().Config().SetKey(UserKey::kShowExampleTranslation, shown ? 1 : 0);
      SetStatus(screen::kShowState, shown ? "V" : "");
      SetRevealed(shown);
      return;
    }
    case vk::kUp:
    case vk::kDown: {
      // Up and Down move within the current screen only, clamped at its ends.
      const int count = page_ >= 0 && page_ < PageCount() ? static_cast<int>(screens_[static_cast<std::size_t>(page_)].size()) : 0;
      if (count > 0) Grid().FocusCell(0, std::clamp(Grid().Row() + (key == vk::kUp ? -1 : 1), 0, count - 1), true);
      return;
    }
    default: TQueueStrategy::Command(code); return;
  }
}

// ---- word information ----

std::vector<std::pair<std::string, std::string>> RecordTable(const TWord& record, const TUserBook& book) {
  const TUserBookConfig& config = book.Config();
  // The forgetting rate the due rule uses: the item's own with book key 7, else the book's.
  const int speed = config.Flag(BookKey::kUseItemSpeed) ? record.speed : config.Key(BookKey::kFixedPeriodHours);
  // A record counts as answered only with at least one round and an update date after kNeverDate;
  // otherwise the time fields show the never text.
  const bool answered = record.round > 0 && record.updateDate > kNeverDate;
  auto time = [](double day) { return FormatDayNumber(day, kTimeFormat); };
  // The next time is from + ability × speed × kDayPerHour; for example, ability 2 and speed 24 put
  // it 48 × kDayPerHour after from.
  auto next = [&](double from) { return answered ? time(from + record.ability * speed * kDayPerHour) : std::string("从未"); };
  // Grade 0 shows an empty cell.
  auto state = [&](int grade) { return grade == 0 ? std::string() : book.GradeCaption(grade); };
  return {
      {"上次时间", answered ? time(record.updateDate) : "从未"},
      {"下次出现", next(record.updateDate)},
      {"实际时间", answered ? time(record.realDate) : "从未"},
      {"实际出现", next(record.realDate)},
      {"速率", std::to_string(speed)},
      {"遍数", std::to_string(record.round)},
      {"分值一", std::to_string(record.ability)},
      {"分值二", std::to_string(record.ability2)},
      {"分值三", std::to_string(record.ability3)},
      {"状态一", state(record.state1)},
      {"状态二", state(record.state2)},
      {"状态三", state(record.state3)},
  };
}

TWordInfoStrategy::TWordInfoStrategy(TQueueWorld& world, TUserBook* book, const TWord& word)
    : TQueueStrategy(world, book), word_(word.Copy()) {
  title_ = "词况";
  layer_ = kWordInfoLayer;
  help_topic_ = kWordInfoTopic;
  // Adds kWordInfoFlag to whatever flags the base set.
  flags_ |= kWordInfoFlag;
}

void TWordInfoStrategy::Layout() {
  TQueueStrategy::Layout();
  Screen().rowControls.clear();
  TKorvanaGridModel& grid = Grid();
  const TScreenElement* list = Screen().Find(screen::Element(screen::kWordList));
  const int width = list ? list->width : 0;
  // The column split uses the same clamp as the two-column list.
  const int first = std::clamp(UserKeyValue(UserKey::kFirstColumnWidth), 10, std::max(10, width - 10));
  grid.SetColCount(2);
  grid.SetColWidth(0, first);
  grid.SetColWidth(1, std::max(10, width - first - grid.ScrollBarWidth));
}

void TWordInfoStrategy::Display(int /*page*/, int /*part*/) {
  table_.clear();
  // The record is read fresh: answers given since the word was chosen count.
  std::unique_ptr<TWord> record = book_ != nullptr && word_->number > 0 && book_->ContainsItem(word_->number)
                                      ? book_->LoadItem(word_->number)
                                      : nullptr;
  // Without a book, a positive number or the item in the book, the table stays empty and only the
  // word's row is shown.
  if (record) table_ = RecordTable(*record, *book_);
  TKorvanaGridModel& grid = Grid();
  grid.SetRowCount(1 + static_cast<int>(table_.size()));
  // A star marks a word that has relations.
  const std::string marked = word_->relationCount > 0 ? word_->name + "*" : word_->name;
  grid.SetCells(0, 0, marked);
  std::string answer = Trim(word_->phonetic);
  // Non-blank parts are joined with CRLF and trimmed, with no leading break.
  for (const std::string* part : {&word_->translation, &word_->explanation, &word_->memoryAid, &word_->example}) {
    if (!Trim(*part).empty()) answer += (answer.empty() ? "" : "\r\n") + Trim(*part);
  }
  // A word of an imported list may have no meaning of its own: the English dictionary explains it.
  if (Trim(word_->translation).empty() && Trim(word_->explanation).empty() && !word_->isSentence) {
    const std::string english = world_.Center().Dictionary().Summary(word_->number, word_->name);
    if (!english.empty()) answer += (answer.empty() ? "" : "\r\n") + ("【英】" + english);
  }
  grid.SetCells(1, 0, answer);
  const TFontSpec font{"Arial", UserKeyValue(UserKey::kFontSize), false};
  const int lines = world_.Metrics().LineCount(font, std::max(10, grid.ColWidth(1)), answer);
  grid.SetRowHeight(0, std::max(1, lines) * (world_.Metrics().LineHeight(font) + 2) + 4);
  for (std::size_t i = 0; i < table_.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    grid.SetCells(0, row, table_[i].first);
    grid.SetCells(1, row, table_[i].second);
    // Record rows are one line high, at twice the font size.
    grid.SetRowHeight(row, 2 * UserKeyValue(UserKey::kFontSize));
  }
  if (TScreenElement* list = Screen().Find(screen::Element(screen::kWordList))) list->visible = true;
  SetStatus(screen::kWordMarkers, word_->CipherMarks());
  grid.FocusCell(0, 0, true);
}

// ---- dictionary ----

std::string DictionaryDocument(const std::vector<std::uint8_t>& stored, int listColour) {
  std::string text;
  try {
    // A blob that cannot be unpacked gives kUnreadableText instead of throwing.
    const Bytes unpacked = UnpackBlob(stored);
    text.assign(unpacked.begin(), unpacked.end());
  } catch (const EBlobError&) {
    return TDictionarysStrategy::kUnreadableText;
  }
  if (StartsWith(text, "{\\rtf")) text = RtfText(text);
  // HTML text has every "15924991" replaced by the list colour's #rrggbb form. Any other text is
  // escaped and wrapped in a preformatted block that still wraps lines.
  if (LooksLikeHtml(text)) return ReplaceAll(text, "15924991", HexColour(listColour));
  return "<pre style=\"white-space:pre-wrap\">" + EscapeHtml(text) + "</pre>";
}

TDictionarysStrategy::TDictionarysStrategy(TQueueWorld& world, TUserBook* book, const TWord* word)
    : TQueueStrategy(world, book), word_(word ? word->Copy() : nullptr), push_timer_(world.Services().timers->CreateTimer()) {
  title_ = "英英";
  layer_ = kDictionaryLayer;
  help_topic_ = kDictionaryTopic;
  push_timer_->SetInterval(1);
  // The further entry opens after the click that asked for it has returned, and only while this
  // entry is still on top.
  push_timer_->OnTimer = [this] {
    push_timer_->Stop();
    // The name is taken and the member cleared, since a moved-from string's content is
    // unspecified.
    const std::string name = std::move(pending_word_);
    pending_word_.clear();
    if (world_.TopMode() != this || name.empty()) return;
    std::unique_ptr<TWord> found = User().WordInformation().FindWordByName(name);
    if (!found) {
      world_.Dialogs().Message("词典里没有单词“" + name + "”。", "提醒");
      return;
    }
    // The new mode copies the found word in its constructor, so found can go out of scope here.
    world_.PushMode(std::make_unique<TDictionarysStrategy>(world_, book_, found.get()));
    Screen().Changed();
  };
}

TDictionarysStrategy::~TDictionarysStrategy() {
  // Stopping the timer keeps a pending push from running after this mode is gone. The reading
  // element is emptied so the modes below do not show this entry.
  push_timer_->Stop();
  if (TScreenElement* reading = Screen().Find(screen::Element(screen::kReading))) {
    reading->visible = false;
    reading->text.clear();
    reading->html = false;
  }
}

std::string TDictionarysStrategy::LoadDocument() {
  if (!word_) return kUnreadableText;
  const TEnglishExplanation explanation = world_.Center().Dictionary().Explain(*word_);
  switch (explanation.source) {
    case TEnglishExplanation::TSource::kStored: return DictionaryDocument(explanation.stored, Grid().Colour);
    case TEnglishExplanation::TSource::kWordNet: return WordNetHtml(explanation.wordNet);
    case TEnglishExplanation::TSource::kNone: break;
  }
  // With no source, a paragraph with kNoEnglishExplanation is returned.
  return std::string("<p>") + kNoEnglishExplanation + "</p>";
}

void TDictionarysStrategy::Reset() {
  TQueueStrategy::Reset();
  // The document is built once per Reset through the virtual LoadDocument, so TOriginStrategy
  // supplies its own page.
  document_ = LoadDocument();
}

void TDictionarysStrategy::Layout() {
  TQueueStrategy::Layout();
  Screen().rowControls.clear();
  ShowReadingOverList();
}

void TDictionarysStrategy::Display(int /*page*/, int /*part*/) {
  if (TScreenElement* reading = Screen().Find(screen::Element(screen::kReading))) {
    // With the details hidden, the reading element is given empty text but stays in HTML mode.
    reading->text = details_shown_ ? document_ : "";
    reading->html = true;
  }
  if (word_) SetStatus(screen::kMemoryState, ReplaceAll(word_->name, "&", "&&"));
  SetStatus(screen::kShowState, details_shown_ ? "V" : "");
}

void TDictionarysStrategy::Command(int code) {
  const int key = code - vk::kCommandBase;
  if (Modifiers() == 0) {
    // Space, U and V flip the details; F hides them and S shows them. Only a real change is
    // redisplayed and consumed; any other key, such as F when already hidden, goes to the base.
    bool shown = details_shown_;
    if (key == vk::kSpace || key == 'U' || key == 'V') shown = !details_shown_;
    if (key == 'F') shown = false;
    if (key == 'S') shown = true;
    if (shown != details_shown_) {
      details_shown_ = shown;
      Display(page_, part_);
      return;
    }
  }
  TQueueStrategy::Command(code);
}

void TDictionarysStrategy::FollowLink(const std::string& target) {
  const std::string prefix = kWordLinkPrefix;
  if (StartsWith(target, prefix)) {
    // The word follows the marker in the raw target, as the entry wrote it.
    const std::string name = Trim(target.substr(prefix.size()));
    if (name.empty()) return;
    pending_word_ = name;
    // The push is deferred to the timer, so the click has returned before a new mode opens.
    push_timer_->Start();
    return;
  }
  const std::string lower = ToLowerAscii(target);
  // Only http and https targets go to the host, matched in any case; all other targets are
  // ignored.
  if (StartsWith(lower, "http://") || StartsWith(lower, "https://")) world_.Host().OpenWebAddress(target);
}

// ---- origin ----

TOriginStrategy::TOriginStrategy(TQueueWorld& world, TQueueStrategy& below, std::string origin)
    : TDictionarysStrategy(world, below.CurrentBook(), nullptr), below_(below), origin_(std::move(origin)) {
  title_ = "原译";
  layer_ = kOriginLayer;
  help_topic_ = kOriginTopic;
}

std::string TOriginStrategy::LoadDocument() { return ReadingViewHtml(origin_, "font-family:Tahoma"); }

void TOriginStrategy::Command(int code) {
  const int key = code - vk::kCommandBase;
  // Enter, Space, the digits 1 to 9, H, K, M and T go to the mode below with the current
  // modifiers, so playback keeps working over this page; all other keys are handled as dictionary
  // keys.
  const bool playback = key == vk::kReturn || key == vk::kSpace || (key >= '1' && key <= '9') || key == 'H' ||
                        key == 'K' || key == 'M' || key == 'T';
  if (playback) {
    below_.HandleCommand(code, Modifiers());
    return;
  }
  TDictionarysStrategy::Command(code);
}

}  // namespace zidezo
