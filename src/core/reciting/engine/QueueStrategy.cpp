/*
 * Shared behaviour of the queue modes: paging over pages and parts, the status labels, the command
 * tip bar, placing screen elements from saved layout records, and the commands that edit the
 * selected item or add it to a notebook. Every move to a position goes through GoTo, which loads
 * the page, updates the page buttons, selects, displays and writes the page status. A
 * TNoteBookLink, which TakeLink can swap for one shared with another mode, holds the notebook
 * target and a one-second timer; the mode that last showed itself owns the timer's handler. Show
 * sets the clock, claims the link, rebuilds the tip bar, fills the status labels and redisplays
 * the remembered position.
 */
#include "reciting/engine/QueueStrategy.h"

#include <algorithm>
#include <cstdio>

#include "base/Text.h"
#include "data/AdoChannel.h"
#include "learners/DataCenter.h"
#include "learners/User.h"
#include "learners/WordLookup.h"
#include "learners/UserBook.h"
#include "learners/Word.h"
#include "reciting/VirtualKeys.h"
#include "reciting/engine/QueueWorld.h"
#include "learners/ScreenNames.h"

namespace zidezo {

namespace {

constexpr int kHintTicks = 8;
constexpr int kHintWidth = 300;
// Keys a tip may carry that need something of the selected item.
// The tip keys the command bar shows disabled: those the item cannot serve, and Esc on the last
// mode, where the key stays put, so that its tip does not promise a way back.
std::set<int> KeysOff(const TQueueStrategy& mode, const TWord* item, bool last_mode) {
  std::set<int> keys = mode.DisabledKeys(item);
  if (last_mode) keys.insert(vk::kEscape);
  return keys;
}

// Keys of the tips DisabledKeys switches off when the selected item lacks the matching data.
constexpr int kRelationKey = 82, kCategoryKey = 67, kSynonymKey = 90, kAntonymKey = 66, kDictionaryKey = 69,
              kExampleKey = 65;

}  // namespace

TQueueStrategy::TQueueStrategy(TQueueWorld& world, TUserBook* book)
    : world_(world),
      book_(book),
      link_(std::make_shared<TNoteBookLink>(*world.Services().timers, &world.User().Channel(), world.User().Number())) {}

TQueueStrategy::~TQueueStrategy() {
  // Stops world ticks from calling back into a destroyed mode.
  world_.RemoveListener(this);
  // Only the mode that last claimed the shared link clears its handler and stops its timer; a link
  // now owned by another mode is left running.
  if (link_ && link_->owner == this) {
    link_->onSecond = nullptr;
    link_->owner = nullptr;
    link_->Timer().Stop();
  }
  // The pictures of the rows belong to the screen, not to the mode that showed them.
  for (const auto& element : Screen().Elements()) {
    if (element->kind == TElementKind::kPicture) element->visible = false;
  }
}

TScreenModel& TQueueStrategy::Screen() const { return world_.Screen(); }
TKorvanaGridModel& TQueueStrategy::Grid() const { return world_.Screen().Grid(); }
TUser& TQueueStrategy::User() const { return world_.User(); }
int TQueueStrategy::UserKeyValue(int key) const { return world_.User().Config().Key(key); }

void TQueueStrategy::Activate() {
  world_.AddListener(this, [this] {
    // The listener runs on each world tick. On the ninth tick after ShowHint, hint_ticks_ passes
    // kHintTicks and the book label gets its normal text back.
    if (!hint_shown_) return;
    if (++hint_ticks_ > kHintTicks) {
      hint_ticks_ = 0;
      hint_shown_ = false;
      SetStatus(screen::kBookName, book_status_);
    }
  });
}

int TQueueStrategy::RoomOfStatus(const std::string& name, int wanted) const {
  const TScreenElement* label = Screen().Find(screen::Status(name));
  // Without the label, the wanted width is returned unchanged.
  if (label == nullptr) return wanted;
  // Up to the next visible label on the same line, so that nothing is written over.
  int room = wanted;
  for (const auto& other : Screen().Elements()) {
    if (other.get() == label || other->kind != TElementKind::kLabel || !other->visible) continue;
    // Two labels share a line when their vertical spans overlap.
    const bool same_line = other->top < label->top + label->height && label->top < other->top + other->height;
    // Only visible labels starting at or right of this label's middle limit it, with a 2-pixel
    // gap. A label at left 100, width 300, with a neighbour at left 250 gets room 148.
    if (same_line && other->left >= label->left + label->width / 2) room = std::min(room, other->left - label->left - 2);
  }
  // Never below 1, even for a very narrow label.
  return std::max(1, room);
}

void TQueueStrategy::ShowHint(const std::string& text) {
  // The hint borrows the book name label; the tick listener restores the book text and SetStatus's
  // default width restores its saved width.
  SetStatus(screen::kBookName, text, RoomOfStatus(screen::kBookName, kHintWidth));
  hint_ticks_ = 0;
  hint_shown_ = true;
}

void TQueueStrategy::Deactivate() {
  // Only the timer stops; the handler and owner stay, so the next Show can restart the same timer.
  if (link_) link_->Timer().Stop();
  world_.RemoveListener(this);
}

void TQueueStrategy::Command(int code) {
  // Commands are key codes offset by kCommandBase, so the tip bar reaches the same actions as the
  // keys: kCommandBase + 'J' adds the selected item to the notebook.
  switch (code - vk::kCommandBase) {
    case vk::kEnd: Last(); break;
    case vk::kHome: First(); break;
    case vk::kLeft:
    case vk::kPrior: Previous(); break;
    case vk::kRight:
    case vk::kNext: Next(); break;
    case 'G': EditCategory(); break;
    case 'J': AddSelectedToNotebook(); break;
    case 'L': LocatePage(); break;
    case 'O': EditTranslation(); break;
    case vk::kOem1: AddExampleSentence(); break;
    default: break;
  }
}

void TQueueStrategy::RememberShownLink() {
  if (!link_) return;
  link_->owner = this;
  link_->onSecond = [this] {
    TNoteBookLink& link = *link_;
    // Counts nothing unless this mode is on top, the window is active and accepts counting, and no
    // command is running. Counting also stops once idleSeconds reaches kIdleLimitSeconds, since
    // each counted second raises it by one.
    if (world_.TopMode() != this || !world_.Host().WindowActive() || link.idleSeconds >= TNoteBookLink::kIdleLimitSeconds ||
        !world_.Host().AcceptsCounting() || world_.CommandRunning()) {
      return;
    }
    ++link.idleSeconds;
    StudySecond();
  };
  // Every key shows the mode again; restarting a running timer would begin its second afresh, and
  // a learner quicker than a second would never be counted.
  if (!link_->Timer().Active()) link_->Timer().Start();
}

void TQueueStrategy::Show() {
  ITimer& clock = world_.ClockTimer();
  clock.SetInterval(TQueueWorld::kFirstInterval);
  clock.Start();
  RememberShownLink();
  TCommandBar& bar = Screen().CommandBar();
  // The tip bar is shown only when the user key is exactly 1.
  bar.visible = UserKeyValue(UserKey::kShowTipBar) == 1;
  if (bar.visible) RebuildCommandBar();
  if (link_) link_->relateNoted = UserKeyValue(UserKey::kRelateNotedWords) == 1;
  ClearItemStatus();
  SetStatus(screen::kCurrentTime, TQueueWorld::ClockText());
  // The title is followed by the world's mode count.
  SetStatus(screen::kBookState, title_ + std::to_string(world_.ModeCount()));
  book_status_ = "[" + User().Name() + "]" + (book_ ? book_->Name() : std::string());
  SetStatus(screen::kBookName, book_status_);
  // Returning to a mode keeps its page and part, because the remembered position is redisplayed.
  GoTo(page_, part_);
}

void TQueueStrategy::RebuildCommandBar() {
  TCommandBar& bar = Screen().CommandBar();
  // Every button is reset first, so buttons left over from a longer tip list disappear.
  for (TCommandButton& button : bar.buttons) button = TCommandButton{};
  bar.overflowMenu.clear();
  const std::vector<TTip>& tips = User().TipsOfLayer(layer_, book_);
  // Esc is disabled when at most one mode is open.
  const std::set<int> disabled = KeysOff(*this, SelectedItem(), world_.ModeCount() <= 1);
  const TFontSpec font{"宋体", 9, false};
  int left = 0;
  std::size_t index = 0;
  bool overflowing = false;
  for (const TTip& tip : tips) {
    const bool enabled = !disabled.count(tip.key);
    const std::string caption = TipCaption(tip);
    if (!overflowing) {
      // If the tips outnumber the buttons before any of them overflows, the rest are dropped
      // rather than put in the menu.
      if (index >= bar.buttons.size()) break;
      TCommandButton& button = bar.buttons[index++];
      // A caption's width is its text width plus 6. A button is kept only if 18 pixels more still
      // fit before the bar's end: on a 400-wide bar at left 300, a 90-wide caption needs 408 and
      // becomes the overflow button.
      const int width = world_.Metrics().TextWidth(font, caption) + 6;
      button.left = left;
      button.visible = true;
      if (left + width + 18 < bar.width) {
        button.width = width;
        button.caption = caption;
        button.hint = tip.explanation;
        button.enabled = enabled;
        button.tip = tip;
        left += width + 2;
        continue;
      }
      // The first tip that does not fit turns its button into the overflow button.
      button.width = TCommandBar::kOverflowWidth;
      button.hint = "显示更多提示";
      button.overflow = true;
      button.enabled = true;
      overflowing = true;
    }
    // The tip that did not fit reaches this line too, so it heads the overflow menu, followed by
    // every later tip.
    bar.overflowMenu.push_back(TCommandMenuItem{caption, tip.explanation, enabled, tip});
  }
}

void TQueueStrategy::EnableTips(const TWord* item) {
  TCommandBar& bar = Screen().CommandBar();
  // A hidden bar is left as it is; Show rebuilds the bar whenever it is shown.
  if (!bar.visible) return;
  const std::set<int> disabled = KeysOff(*this, item, world_.ModeCount() <= 1);
  for (TCommandButton& button : bar.buttons) {
    // Only buttons holding a tip are touched, so the overflow button stays enabled.
    if (button.tip) button.enabled = !disabled.count(button.tip->key);
  }
  for (TCommandMenuItem& entry : bar.overflowMenu) entry.enabled = !disabled.count(entry.tip.key);
}

std::set<int> TQueueStrategy::DisabledKeys(const TWord* item) const {
  // With no selected item, no tip is disabled.
  if (item == nullptr) return {};
  std::set<int> keys;
  if (item->relationCount <= 0) keys.insert(kRelationKey);
  if (item->CategoryCount() == 0) keys.insert(kCategoryKey);
  if (Trim(item->DecryptedSynonyms()).empty()) keys.insert(kSynonymKey);
  if (Trim(item->DecryptedAntonyms()).empty()) keys.insert(kAntonymKey);
  if (!world_.Center().Dictionary().Has(*item)) keys.insert(kDictionaryKey);
  if (Trim(item->example).empty()) keys.insert(kExampleKey);
  return keys;
}

void TQueueStrategy::Layout() {
  TScreenModel& screen = Screen();
  // A single mode always takes the saved window place. Over other modes, the centred setting keeps
  // the window where it is and changes only its look.
  const bool alone = world_.ModeCount() <= 1;
  const bool centred = UserKeyValue(UserKey::kCentreWindow) == 1;
  for (const TLayoutRecord& record : world_.SavedLayout()) {
    TScreenElement* element = screen.Find(record.name);
    if (element == nullptr) continue;
    if (element->kind == TElementKind::kWindow) {
      if (alone || !centred) {
        element->left = record.left;
        element->top = record.top;
        element->width = record.width;
        element->height = record.height;
      }
      element->colour = record.colour;
      element->fontSize = record.font_size;
      element->fontColour = record.font_colour;
      continue;
    }
    if (element->kind == TElementKind::kWordList) {
      // The word list takes its look from the record; its place comes from the window's size.
      Grid().Colour = record.colour;
      Grid().FontSize = record.font_size;
      Grid().FontColour = record.font_colour;
      element->colour = record.colour;
      element->fontSize = record.font_size;
      element->fontColour = record.font_colour;
      continue;
    }
    // Every other element takes the whole record and is made visible.
    element->left = record.left;
    element->top = record.top;
    element->width = record.width;
    element->height = record.height;
    element->colour = record.colour;
    element->fontSize = record.font_size;
    element->fontColour = record.font_colour;
    element->visible = true;
  }
  // The web view, reading pane and charts are collapsed to height 0 and hidden, and the chart data
  // is cleared, so nothing of them stays on screen after a relayout.
  for (const char* role : {screen::kWebView, screen::kReading, screen::kCharts}) {
    if (TScreenElement* element = screen.Find(screen::Element(role))) {
      element->height = 0;
      element->visible = false;
    }
  }
  screen.charts.clear();
  // PlaceWordList also re-reads the tip bar setting and sizes the bar.
  PlaceWordList();
  if (TScreenElement* window = screen.Find(screen::Element(screen::kMainWindow))) {
    // The host is given the final window geometry and whether it is to be centred.
    world_.Host().WindowGeometryChanged(window->left, window->top, window->width, window->height, centred);
  }
}

void TQueueStrategy::ShowReadingOverList() {
  TScreenElement* list = Screen().Find(screen::Element(screen::kWordList));
  TScreenElement* reading = Screen().Find(screen::Element(screen::kReading));
  if (list == nullptr || reading == nullptr) return;
  reading->left = list->left;
  reading->top = list->top;
  reading->width = list->width;
  reading->height = list->height;
  reading->colour = Grid().Colour;
  reading->transparent = false;
  reading->html = true;
  reading->visible = true;
  list->visible = false;
  // Keyboard focus leaves the grid while the reading pane covers it.
  Screen().gridFocused = false;
  Screen().BringToFront(*reading);
}

void TQueueStrategy::PlaceWordList() {
  TScreenModel& screen = Screen();
  TCommandBar& bar = screen.CommandBar();
  bar.visible = UserKeyValue(UserKey::kShowTipBar) == 1;
  const int width = world_.WindowWidth(), height = world_.WindowHeight();
  // Under a visible tip bar the list moves down 24 pixels and loses the same height: a 718-high
  // window gives a list 594 high with the bar and 618 high without it.
  const int top = bar.visible ? 74 : 50;
  const int bottom_offset = bar.visible ? 124 : 100;
  if (bar.visible) {
    bar.left = 45;
    bar.top = 50;
    // The bar and the list share left 45 and a width of the window width minus 74.
    bar.width = width - 74;
    bar.height = TCommandBar::kHeight;
  }
  if (TScreenElement* list = screen.Find(screen::Element(screen::kWordList))) {
    list->left = 45;
    list->top = top;
    list->width = width - 74;
    list->height = height - bottom_offset;
  }
}

void TQueueStrategy::SetStatus(const std::string& name, const std::string& text, int width) {
  TScreenElement* label = Screen().Find(screen::Status(name));
  if (label == nullptr) return;
  // Labels whose name contains "页" are right aligned.
  label->rightAligned = name.find("页") != std::string::npos;
  Screen().BringToFront(*label);
  // Width -1 means the saved record's width, which undoes a width a hint gave the label.
  if (width != -1) {
    label->width = width;
  } else {
    for (const TLayoutRecord& record : world_.SavedLayout()) {
      if (record.name == label->name) label->width = record.width;
    }
  }
  label->text = text;
}

std::string TQueueStrategy::Status(const std::string& name) const {
  const TScreenElement* label = Screen().Find(screen::Status(name));
  return label ? label->text : std::string();
}

void TQueueStrategy::ClearItemStatus() {
  for (const char* name : {screen::kMemoryState, screen::kItemsOnScreen, screen::kPageNumber, screen::kPageCount,
                           screen::kLearnedToday, screen::kMemoryScore, screen::kShowState, screen::kWordMarkers}) {
    SetStatus(name, "");
  }
}

std::string TQueueStrategy::DisplayName(const TWord& item) const {
  std::string name = item.name;
  // A trailing dot marks an item with categories, when the user key is 1.
  if (item.CategoryCount() > 0 && UserKeyValue(UserKey::kShowCategories) == 1) name += ".";
  return name;
}

int TQueueStrategy::NotebookSize() const {
  // No link or no channel gives 0 without a query; a failed query also counts as 0.
  if (!link_ || link_->channel == nullptr) return 0;
  return static_cast<int>(link_->channel
                              ->QueryInteger("select count(*) as LinkCount from LinkWords where User_ID = ? and Link_ID = ?",
                                             {Int(link_->user), Int(link_->listNumber)})
                              .value_or(0));
}

void TQueueStrategy::TakeLink(const std::shared_ptr<TNoteBookLink>& link) {
  // A look-up over a book mode collects into that mode's notebook (and sentence) and counts its
  // study time as the covered mode's.
  if (link) link_ = link;
}

void TQueueStrategy::StudySecond() {
  TNoteBookLink& link = *link_;
  ++link.seconds;
  // The mode's own seconds and today's total are each divided by 60: 125 and 3,700 show as 2(61)M.
  const int today = User().AddStudyTime(link.todayCounter, link.totalCounter);
  char text[48];
  std::snprintf(text, sizeof text, "%d(%d)M", link.seconds / 60, today / 60);
  SetStatus(screen::kStudyTime, text);
}

bool TQueueStrategy::AddToNotebook(TWord& item) {
  // Items without a positive number are never added.
  if (item.number <= 0 || !link_) return false;
  // The notebook entry is written first. The sentence or list link follows only after it succeeds,
  // so a failure there leaves the notebook entry in place.
  if (!User().AddWordToNoteBook(link_->noteBook, item.number)) {
    world_.Dialogs().Message("加入笔记本失败：" + User().Channel().LastError(), "提醒");
    return false;
  }
  if (link_->sentence > 0) {
    // A sentence's words are linked to it, never to a notebook list.
    if (!User().LinkWordToSentence(link_->sentence, item.number)) {
      world_.Dialogs().Message("加入笔记本失败：" + User().Channel().LastError(), "提醒");
      return false;
    }
    world_.NoteRelationsChanged(link_->sentence);
  } else if (link_->listNumber >= 0 && link_->channel != nullptr) {
    const SqlParams key{Int(link_->user), Int(link_->listNumber), Int(item.number)};
    // The check and the insert run in one transaction, so a word already in the list is not
    // inserted twice; a failed count gives false, which is then reported.
    const bool stored = link_->channel->InTransaction([&] {
      const auto present = link_->channel->QueryInteger(
          "select count(*) from LinkWords where User_ID = ? and Link_ID = ? and Word_ID = ?", key);
      if (!present) return false;
      return *present > 0 ||
             link_->channel->RunSql("insert into LinkWords(User_ID, Link_ID, Word_ID) values(?, ?, ?)", key);
    });
    if (!stored) {
      world_.Dialogs().Message("加入笔记本失败：" + link_->channel->LastError(), "提醒");
      return false;
    }
    world_.NoteRelationsChanged(item.number);
  }
  // The marker label flashes after every success, even when neither a sentence nor a list applied.
  world_.Flash(screen::kWordMarkers);
  return true;
}

void TQueueStrategy::AddSelectedToNotebook() {
  if (TWord* item = SelectedItem()) AddToNotebook(*item);
}

void TQueueStrategy::AddExampleSentence() {
  TWord* item = SelectedItem();
  // Needs an item with a non-blank name and example; otherwise nothing happens.
  if (item == nullptr || Trim(item->name).empty() || Trim(item->example).empty()) return;
  if (!User().AddSentenceToNoteBook(book_, item->example)) {
    world_.Dialogs().Message("加入句子笔记本失败：" + User().Channel().LastError(), "提醒");
    return;
  }
  world_.Flash(screen::kWordMarkers);
}

void TQueueStrategy::ReadingMouse(const TReadingMouse& mouse) {
  const std::string word = Trim(mouse.word);
  // A left click closes any popup and may pronounce the word. A right click opens a popup for the
  // selection, or for the word under the mouse when nothing is selected.
  if (!mouse.right) {
    world_.Host().CloseWordPopup();
    if (!word.empty() && UserKeyValue(UserKey::kSpeakOnClick) == 1) world_.Host().Pronounce(word);
    return;
  }
  const std::string selection = Trim(mouse.selection);
  const std::string text = selection.empty() ? word : selection;
  if (!text.empty()) world_.OpenWordPopup(text);
}

void TQueueStrategy::EditTranslation() {
  TWord* item = SelectedItem();
  if (item == nullptr || Trim(item->translation).empty()) return;
  // A user who may not edit sees the translation in a message instead.
  if (!User().MayEditDictionary()) {
    world_.Dialogs().Message(item->name + "\r\n" + item->translation, "修改释义");
    return;
  }
  const auto text = world_.WhileCommandRuns(
      [&] { return world_.Dialogs().InputText("修改释义", item->name, item->translation); });
  // Cancelling or keeping the same text changes nothing.
  if (!text || *text == item->translation) return;
  if (!item->SaveTranslation(*text)) {
    world_.Dialogs().Message("释义没有保存：" + User().Channel().LastError(), "提醒");
    return;
  }
  // The item is changed only after the save succeeds, so a failed save leaves it matching the
  // stored data.
  item->translation = *text;
  world_.translationChanged.insert(item->number);
  world_.refreshTranslation = true;
  world_.refreshCounter = world_.ModeCount();
  ActivateAndShow();
}

void TQueueStrategy::EditCategory() {
  TWord* item = SelectedItem();
  if (item == nullptr) return;
  const auto text = world_.WhileCommandRuns(
      [&] { return world_.Dialogs().InputText("修改分类", item->name, item->ownCategories); });
  // The comparison is made against the raw input, before CategoryList reworks it.
  if (!text || *text == item->ownCategories) return;
  const std::string previous = item->ownCategories;
  item->ownCategories = CategoryList(*text);
  if (!User().WordInformation().SaveOwnCategories(*item)) {
    // The old categories are put back when the save fails.
    item->ownCategories = previous;
    world_.Dialogs().Message("分类没有保存：" + User().Channel().LastError(), "提醒");
    return;
  }
  world_.NoteRelationsChanged(item->number);
  Display(page_, part_);
}

bool TQueueStrategy::FindNext(int page, int part, int& found_page, int& found_part) {
  // The count may grow while pages are read.
  for (int p = page, first = part + 1; p < PageCount(); ++p, first = 0) {
    const int parts = PartCount(p);
    for (int q = first; q < parts; ++q) {
      if (PartExists(p, q)) {
        found_page = p;
        found_part = q;
        return true;
      }
    }
  }
  return false;
}

bool TQueueStrategy::FindPrevious(int page, int part, int& found_page, int& found_part) {
  // A page entered from behind starts at its last part.
  for (int p = std::min(page, PageCount() - 1); p >= 0; --p) {
    const int parts = PartCount(p);
    // On the starting page the search starts at part - 1, capped at the last part. When page lies
    // past the last page, every page is searched from its last part.
    const int start = p == page ? std::min(part - 1, parts - 1) : parts - 1;
    for (int q = start; q >= 0; --q) {
      if (PartExists(p, q)) {
        found_page = p;
        found_part = q;
        return true;
      }
    }
  }
  return false;
}

void TQueueStrategy::Next() {
  int page = 0, part = 0;
  if (FindNext(page_, part_, page, part)) GoTo(page, part);
}

void TQueueStrategy::Previous() {
  int page = 0, part = 0;
  if (FindPrevious(page_, part_, page, part)) GoTo(page, part);
}

void TQueueStrategy::First() {
  int page = 0, part = 0;
  // Part 0 of page 0 is taken if it exists; otherwise the first existing part after it.
  if (PartExists(0, 0)) {
    GoTo(0, 0);
  } else if (FindNext(0, 0, page, part)) {
    GoTo(page, part);
  }
}

void TQueueStrategy::Last() {
  // All pages are counted before the last is read; with no pages nothing moves.
  CountPages();
  const int last_page = PageCount() - 1;
  if (last_page < 0) return;
  int page = 0, part = 0;
  const int last_part = PartCount(last_page) - 1;
  if (last_part >= 0 && PartExists(last_page, last_part)) {
    GoTo(last_page, last_part);
  } else if (FindPrevious(last_page, std::max(last_part, 0), page, part)) {
    GoTo(page, part);
  }
}

void TQueueStrategy::AdvanceAfterEmpty() {
  int page = 0, part = 0;
  // After the current part empties, the mode moves forward, else backward, else only redraws.
  if (FindNext(page_, part_, page, part) || FindPrevious(page_, part_, page, part)) {
    GoTo(page, part);
  } else {
    ActivateAndShow();
  }
}

void TQueueStrategy::UpdatePageButtons() {
  int page = 0, part = 0;
  TPageButtons& buttons = Screen().PageButtons();
  // First and prior are enabled when any earlier part exists; next and last when any later part
  // exists.
  buttons.first = buttons.prior = FindPrevious(page_, part_, page, part);
  buttons.next = buttons.last = FindNext(page_, part_, page, part);
}

void TQueueStrategy::GoTo(int page, int part) {
  // The position is stored before the page is loaded, so every step below works on the new page.
  page_ = page;
  part_ = part;
  LoadPage(page);
  UpdatePageButtons();
  SelectPart(page_, part_);
  Display(page_, part_);
  ShowPageStatus();
  Screen().Changed();
}

void TQueueStrategy::ShowPageStatus() {
  const int pages = PageCount();
  if (pages == 0) {
    SetStatus(screen::kPageNumber, "");
    SetStatus(screen::kPageCount, "");
  } else {
    const int parts = PartCount(page_);
    std::string number = std::to_string(page_ + 1);
    if (parts > 1) {
      char prefix[32];
      // With more than one part, the part comes before the page number: part 2 of 3 on page 5
      // reads (2/3)5.
      std::snprintf(prefix, sizeof prefix, "(%d/%d)", part_ + 1, parts);
      number = prefix + number;
    }
    SetStatus(screen::kPageNumber, number);
    SetStatus(screen::kPageCount, PageCountText());
  }
}

void TQueueStrategy::LocatePage() {
  CountPages();
  const int pages = PageCount();
  const auto chosen = world_.WhileCommandRuns([&] {
    // Offers 1 to pages, starting at the current page; with no pages the range is 0 to 0.
    return world_.Dialogs().Number("定位页码", "定位页码", pages > 0 ? 1 : 0, pages, pages > 0 ? page_ + 1 : 0);
  });
  // Cancelling, 0 or the current page changes nothing; another page opens at its first part.
  if (!chosen || *chosen < 1 || *chosen - 1 == page_) return;
  GoTo(*chosen - 1, 0);
}

}  // namespace zidezo
