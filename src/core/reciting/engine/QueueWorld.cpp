/*
 * Keeps a stack of reciting modes and sends every press, click and edit of the learner to the top
 * one, most of them inside WhileCommandRuns and followed by screen_.Changed(). Construction
 * creates the shared screen elements, merges the layout records and starts the clock, in that
 * order. PushMode deactivates the old top and hands it the link, and ActivateTop resets, lays out,
 * activates and shows whatever is on top. DestroyTop and PopMode take modes off, and the bottom
 * mode is never popped by Escape. The clock's Tick runs the listeners, starts a new day when the
 * date changes, writes the current time and plays the two-tick flash of the word-markers label.
 */
#include "reciting/engine/QueueWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/Clock.h"
#include "base/Text.h"
#include "data/AdoChannel.h"
#include "learners/DataCenter.h"
#include "learners/StandardLayout.h"
#include "learners/UserBook.h"
#include "learners/Word.h"
#include "learners/ScreenNames.h"
#include "reciting/help/HelpStrategy.h"
#include "reciting/modes/BookModes.h"
#include "reciting/modes/StandardStrategy.h"
#include "reciting/modes/LookupModes.h"
#include "reciting/modes/StatisticsModes.h"
#include "reciting/modes/WordModes.h"

namespace zidezo {

namespace {


// Used only when the main window element is missing or has no positive size yet.
constexpr int kMinimumWindowWidth = 712;
constexpr int kMinimumWindowHeight = 718;

}  // namespace

// The elements must exist before LoadLayout and the modes place them; day_ is taken now so that
// StartNewDayIfNeeded only reacts to a later change of date.
TQueueWorld::TQueueWorld(TDataCenter& center, TUser& user, TScreenModel& screen, TEngineServices services)
    : center_(center), user_(user), screen_(screen), services_(std::move(services)) {
  CreateElements();
  LoadLayout();
  clock_ = services_.timers->CreateTimer();
  clock_->SetInterval(kFirstInterval);
  clock_->OnTimer = [this] { Tick(); };
  day_ = DayOf(Now());
}

// The clock stops first so that no Tick runs while the modes are destroyed, from the top down; the
// listeners are dropped last.
TQueueWorld::~TQueueWorld() {
  clock_->Stop();
  Reset();
  listeners_.clear();
}

// Every label named in kStatusCaptions must also be among kStatusNames, since the label found for
// it is used without a check.
void TQueueWorld::CreateElements() {
  screen_.Add(screen::Element(screen::kMainWindow), TElementKind::kWindow).visible = true;
  screen_.Add(screen::Element(screen::kWordList), TElementKind::kWordList);
  screen_.Add(screen::Element(screen::kWebView), TElementKind::kWebView);
  screen_.Add(screen::Element(screen::kReading), TElementKind::kReading);
  screen_.Add(screen::Element(screen::kCharts), TElementKind::kChart);
  for (const char* line : {screen::kDecoration1, screen::kDecoration2}) {
    screen_.Add(screen::Element(line), TElementKind::kLine);
  }
  for (const char* name : screen::kStatusNames) screen_.Add(screen::Status(name), TElementKind::kLabel).toolTip = name;
  for (const screen::TStatusCaption& caption : screen::kStatusCaptions) {
    TScreenElement* label = screen_.Find(screen::Status(caption.name));
    label->caption = caption.before;
    label->unit = caption.after;
  }
  TScreenElement& example_word = screen_.Add(screen::kExampleWord, TElementKind::kLabel);
  example_word.fontSize = 20;
  screen_.Add(screen::kExampleTranslation, TElementKind::kLabel).fontSize = 14;
  TScreenElement& decoration = screen_.Add(screen::kExampleDecoration, TElementKind::kLine);
  decoration.colour = 0xFFFF00;
  decoration.height = 1;
  // The word list starts with two columns, no fixed rows or columns and no rows.
  TKorvanaGridModel& grid = screen_.Grid();
  grid.SetFixedCols(0);
  grid.SetFixedRows(0);
  grid.SetColCount(2);
  grid.SetRowCount(0);
}

// Stored records win over defaults of the same name, and missing defaults are appended. For
// example, stored {A} and defaults {A, B} give the stored A, then the default B.
void TQueueWorld::LoadLayout() {
  layout_ = user_.LoadLayouts(0);
  // A learner without stored records (an installation older than the records) gets the defaults;
  // records the learner lacks are taken from the defaults too.
  for (const TLayoutRecord& fallback : DefaultStandardLayout()) {
    const bool stored = std::any_of(layout_.begin(), layout_.end(),
                                    [&](const TLayoutRecord& record) { return record.name == fallback.name; });
    if (!stored) layout_.push_back(fallback);
  }
}

int TQueueWorld::WindowWidth() const {
  const TScreenElement* window = screen_.Find(screen::Element(screen::kMainWindow));
  return window && window->width > 0 ? window->width : kMinimumWindowWidth;
}

int TQueueWorld::WindowHeight() const {
  const TScreenElement* window = screen_.Find(screen::Element(screen::kMainWindow));
  return window && window->height > 0 ? window->height : kMinimumWindowHeight;
}

// Now() counts days with the time as the fraction. For example, 0.75 of a day is 0.75 × 1440 =
// 1080 minutes, so "18:00". The 1e-6 keeps an exact minute from flooring to the one before.
std::string TQueueWorld::ClockText() {
  const double now = Now();
  const int minutes = static_cast<int>(std::floor((now - std::floor(now)) * 24 * 60 + 1e-6));
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", (minutes / 60) % 24, minutes % 60);
  return text;
}

void TQueueWorld::Activate() {}

// PushMode activates the help mode itself. ActivateTop calls Show only on an empty stack, so this
// pushes at most once per call.
void TQueueWorld::Show() {
  // No book yet: the manual shows, and says how to choose a book.
  if (modes_.empty()) {
    PushMode(std::make_unique<THelpStrategy>(*this));
    return;
  }
  ActivateTop();
}

TUserBook* TQueueWorld::CurrentBook() { return modes_.empty() ? nullptr : modes_.back()->CurrentBook(); }

void TQueueWorld::Refresh() {
  if (TQueueStrategy* top = TopMode()) top->Refresh();
}

// The example elements are hidden before every layout, so only a mode that places them shows them.
void TQueueWorld::Layout() {
  for (const char* name : {screen::kExampleWord, screen::kExampleTranslation, screen::kExampleDecoration}) {
    if (TScreenElement* element = screen_.Find(name)) element->visible = false;
  }
  if (TQueueStrategy* top = TopMode()) top->Layout();
}

void TQueueWorld::Reset() {
  while (!modes_.empty()) DestroyTop();
}

// Deactivate runs with the mode already off the stack, so TopMode() then returns the mode below
// it.
void TQueueWorld::DestroyTop() {
  // Take the mode off the stack first: its destructor may still look at the world.
  std::unique_ptr<TQueueStrategy> mode = std::move(modes_.back());
  modes_.pop_back();
  mode->Deactivate();
  mode.reset();
}

// The idle time resets even without a mode. The day check comes before the key is counted, so the
// use goes to the new day. The captured top pointer is used for the mode's command, and the world
// then handles the same code after it.
void TQueueWorld::KeyDown(int key, int modifier) {
  ResetIdle();
  TQueueStrategy* top = TopMode();
  if (top == nullptr) return;
  StartNewDayIfNeeded();
  WhileCommandRuns([&] {
    user_.CountKeyUse(top->Layer(), key, modifier);
    const int code = CommandCode(key);
    top->HandleCommand(code, modifier);
    // The mode may have closed itself; the world's own command runs for the same key.
    HandleCommand(code, modifier);
    return 0;
  });
  screen_.Changed();
}

// With Ctrl held, help opens: the tip's own help code if it has one or there is no mode, else the
// top mode's topic. A key above kCtrlKeyOffset stands for Ctrl plus the key: kCtrlKeyOffset + 'S'
// becomes KeyDown('S', Ctrl).
void TQueueWorld::TipClicked(const TTip& tip, bool ctrl) {
  if (ctrl) {
    const TQueueStrategy* top = TopMode();
    ShowHelp(!tip.helpCode.empty() || top == nullptr ? tip.helpCode : top->HelpTopic());
    return;
  }
  if (tip.key > kCtrlKeyOffset) {
    KeyDown(tip.key - kCtrlKeyOffset, vk::kModifierCtrl);
  } else {
    KeyDown(tip.key, 0);
  }
}

// Runs inside WhileCommandRuns like a command, so modal dialogs the help opens work as they do for
// keys.
void TQueueWorld::ShowHelp(const std::string& code) {
  ResetIdle();
  WhileCommandRuns([&] {
    OpenHelp(*this, code);
    return 0;
  });
  screen_.Changed();
}

namespace {

// A press or click of the learner for the top mode: study time goes on, the mode acts as a
// command (modal dialogs included) and the screen shows the result. Nothing without a mode.
template <typename Act>
void ToTopMode(TQueueWorld& world, Act act) {
  world.ResetIdle();
  if (TQueueStrategy* top = world.TopMode()) {
    world.WhileCommandRuns([&] {
      act(top);
      return 0;
    });
    world.Screen().Changed();
  }
}

}  // namespace

void TQueueWorld::ReadingLink(const std::string& target) {
  ToTopMode(*this, [&](TQueueStrategy* top) { top->FollowLink(target); });
}

void TQueueWorld::ReadingMouse(const TReadingMouse& mouse) {
  ToTopMode(*this, [&](TQueueStrategy* top) { top->ReadingMouse(mouse); });
}

void TQueueWorld::TipsChanged() {
  user_.DropAllTips();
  if (TQueueStrategy* top = TopMode()) {
    top->Show();
    screen_.Changed();
  }
}

void TQueueWorld::GridMouse(const TGridMouse& mouse) {
  ToTopMode(*this, [&](TQueueStrategy* top) { top->GridCellEvent(mouse); });
}

void TQueueWorld::CaptionMouse(bool right, bool twice) {
  ToTopMode(*this, [&](TQueueStrategy* top) { top->CaptionMouse(right, twice); });
}

void TQueueWorld::RowControlClicked(const std::string& name, int value) {
  ToTopMode(*this, [&](TQueueStrategy* top) { top->RowControlClicked(name, value); });
}

void TQueueWorld::RowControlEdited(const std::string& name, const std::string& text) {
  ResetIdle();
  // Typing is not a command: no dialog runs, and the screen stays as the edit left it.
  if (TQueueStrategy* top = TopMode()) top->RowControlEdited(name, text);
}

// Like RowControlEdited, this is neither wrapped nor followed by Changed(); TypeText calls
// Changed() itself.
void TQueueWorld::InputEdited(const std::string& name, const std::string& text) {
  ResetIdle();
  if (TQueueStrategy* top = TopMode()) top->InputEdited(name, text);
}

// Only the first visible, focused input box gets the whole text. False tells the caller that no
// box took it.
bool TQueueWorld::TypeText(const std::string& text) {
  for (const auto& element : screen_.Elements()) {
    if (element->kind == TElementKind::kInput && element->visible && element->focused) {
      InputEdited(element->name, text);
      screen_.Changed();
      return true;
    }
  }
  return false;
}

void TQueueWorld::ElementClicked(const std::string& name) {
  ToTopMode(*this, [&](TQueueStrategy* top) { top->ElementClicked(name); });
}

// Neither resets the idle time nor runs as a command.
void TQueueWorld::FocusLost() {
  if (TQueueStrategy* top = TopMode()) {
    top->FocusLost();
    screen_.Changed();
  }
}

// Asks from the top mode down and stops at the first refusal; nothing is closed here.
bool TQueueWorld::MayCloseAll() {
  return WhileCommandRuns([&] {
    for (std::size_t i = modes_.size(); i-- > 0;) {
      if (!modes_[i]->MayClose()) return false;
    }
    return true;
  });
}

// Study time is counted on the link, so a mode without a link has no idle counter to reset.
void TQueueWorld::ResetIdle() {
  if (TQueueStrategy* top = TopMode(); top && top->Link()) top->Link()->idleSeconds = 0;
}

// A hint needs the command bar to be visible; ShowNotice below shows its text whenever a mode
// exists.
void TQueueWorld::ShowHint(const std::string& text) {
  if (TQueueStrategy* top = TopMode(); top && screen_.CommandBar().visible) {
    top->ShowHint(text);
    screen_.Changed();
  }
}

void TQueueWorld::ShowNotice(const std::string& text) {
  if (TQueueStrategy* top = TopMode()) {
    top->ShowHint(text);
    screen_.Changed();
  }
}

// The code is relative to vk::kCommandBase, and plain means Ctrl is not held. B looks up antonyms
// plainly and opens the book setup with Ctrl. S and F act only with Ctrl, U only plainly on a book
// mode, and every other letter goes to LookUpCommand only plainly.
void TQueueWorld::Command(int code) {
  const bool plain = !CtrlHeld();
  switch (code - vk::kCommandBase) {
    case vk::kEscape: PopMode(); break;
    case vk::kF1:
      if (const TQueueStrategy* top = TopMode()) OpenHelp(*this, top->HelpTopic());
      break;
    case 'N': NotebookListCommand(code); break;
    case 'I':
      if (TopMode() != nullptr) WhileCommandRuns([&] { Host().OpenInterfaceDesign(); });
      break;
    case 'B':
      if (plain) {
        LookUpCommand('B');
      } else if (TQueueStrategy* top = TopMode(); top != nullptr && top->CurrentBook() != nullptr) {
        WhileCommandRuns([&] {
          Host().OpenBookSetupOf(*top->CurrentBook());
          return 0;
        });
      }
      break;
    case 'W':
      if (const TWord* item = CurrentItem(); item && !Trim(item->name).empty()) Host().Pronounce(item->name);
      break;
    case 'S':
      if (!plain) NotebookListCommand(code);
      break;
    case 'U':
      if (TStandardStrategy* book_mode = AsBookMode(TopMode()); book_mode && plain && book_mode->CurrentBook()) {
        PushMode(std::make_unique<TBookStatisticsStrategy>(*this, *book_mode->CurrentBook()));
      }
      break;
    case 'F':
      if (!plain) FindWords();
      break;
    default:
      if (plain) LookUpCommand(code - vk::kCommandBase);
      break;
  }
}

// Y needs only the top mode's origin text, while the other keys need a selected item whose name,
// or sentence text for a sentence, is not blank.
void TQueueWorld::LookUpCommand(int key) {
  TQueueStrategy* top = TopMode();
  if (top == nullptr) return;
  if (key == 'Y') {
    if (std::string origin = top->OriginText(); !origin.empty()) PushMode(std::make_unique<TOriginStrategy>(*this, *top, origin));
    return;
  }
  // The other look-ups need a selected word with a name.
  TWord* item = CurrentItem();
  if (item == nullptr || Trim(item->isSentence ? item->sentenceText : item->name).empty()) return;
  TUserBook* book = top->CurrentBook();
  switch (key) {
    case 'A':
      // A sentence searches for its text. A word opens its examples unless the top mode already
      // shows examples, and only when it has example text or the lookup knows examples for its
      // number.
      if (item->isSentence) {
        TSearchRequest request;
        request.kind = TSearchKind::kSentence;
        request.text = item->sentenceText;
        PushMode(std::make_unique<TSearchStrategy>(*this, book, request));
      } else if (dynamic_cast<TExampleStrategy*>(top) == nullptr &&
                 (!Trim(item->example).empty() || (item->number > 0 && center_.Lookup().HasExamples(item->number)))) {
        PushMode(std::make_unique<TExampleStrategy>(*this, book, *item));
      }
      break;
    case 'Z':
    case 'B': {
      const bool synonyms = key == 'Z';
      TSearchRequest request;
      request.kind = synonyms ? TSearchKind::kSynonyms : TSearchKind::kAntonyms;
      request.wordName = item->name;
      request.wordList = synonyms ? item->DecryptedSynonyms() : item->DecryptedAntonyms();
      // An item without synonyms (or antonyms) pushes nothing.
      if (!Trim(request.wordList).empty()) PushMode(std::make_unique<TSearchStrategy>(*this, book, request));
      break;
    }
    case 'C': {
      // A category mode over a category mode, or over a book filtered by category, would only
      // repeat the category the learner came from.
      auto* category_mode = dynamic_cast<TCategoryStrategy*>(top);
      // Book key 56 names the filter by its place in the learner's category list.
      const int position = book && AsBookMode(top) ? book->Config().Key(BookKey::kCategoryFilter) : 0;
      const int listed = position > 0 ? user_.WordInformation().CategoryAt(position) : kNoCategory;
      const int filter = listed == kNoCategory ? 0 : listed;
      // For example, a book filtered to category 7 gives filter 7 and needs two categories, so an
      // item with only one shows nothing. A plain book mode gives filter 0, so one category is
      // enough.
      const int needed = category_mode != nullptr || filter > 0 ? 2 : 1;
      if (item->CategoryCount() < needed) break;
      auto mode = std::make_unique<TCategoryStrategy>(*this, book, item);
      // The new mode starts after the category that was being shown, or after the filter; 0 means
      // there was none.
      mode->StartAfter(category_mode ? category_mode->CurrentCategory() : filter);
      PushMode(std::move(mode));
      break;
    }
    case 'R': {
      // Needs at least one relation and a stored word number. Over a relation mode, the new one
      // starts after the group that was shown.
      if (item->relationCount <= 0 || item->number <= 0) break;
      auto* relation_mode = dynamic_cast<TRelationStrategy*>(top);
      auto mode = std::make_unique<TRelationStrategy>(*this, book, item);
      if (relation_mode) mode->StartAfter(relation_mode->CurrentGroup());
      PushMode(std::move(mode));
      break;
    }
    case 'E':
      // Neither the dictionary nor the word-information mode opens over a mode of its own kind.
      if (dynamic_cast<TDictionarysStrategy*>(top) == nullptr && center_.Dictionary().Has(*item)) {
        PushMode(std::make_unique<TDictionarysStrategy>(*this, book, item));
      }
      break;
    case 'Q':
      if (dynamic_cast<TWordInfoStrategy*>(top) == nullptr && !item->isSentence) {
        PushMode(std::make_unique<TWordInfoStrategy>(*this, book, *item));
      }
      break;
    default: break;
  }
}

void TQueueWorld::FindWords() {
  TQueueStrategy* top = TopMode();
  // The examination mode turns the search off, and a cancelled dialog (nullopt) does nothing.
  if (top == nullptr || user_.Config().Flag(UserKey::kExaminationMode)) return;
  const std::optional<TFindRequest> found = services_.dialogs->FindWord();
  if (!found || Trim(found->text).empty()) return;  // a blank search is not pushed
  TSearchRequest request;
  request.text = found->text;
  request.wholeDictionary = found->wholeDictionary;
  request.wholeWord = found->wholeWord;
  PushMode(std::make_unique<TSearchStrategy>(*this, top->CurrentBook(), request));
}

void TQueueWorld::ShowAllRelations(bool categories) {
  TQueueStrategy* top = TopMode();
  if (top == nullptr) return;
  // One all-mode on top at most: a new one replaces it.
  const bool replace = categories ? dynamic_cast<TAllCategoryStrategy*>(top) != nullptr
                                  : dynamic_cast<TAllRelationStrategy*>(top) != nullptr;
  // The bottom mode is never destroyed; the book is then taken from whatever is now on top.
  if (replace && ModeCount() > 1) DestroyTop();
  TUserBook* book = TopMode()->CurrentBook();
  if (categories) {
    PushMode(std::make_unique<TAllCategoryStrategy>(*this, book));
  } else {
    PushMode(std::make_unique<TAllRelationStrategy>(*this, book));
  }
}

void TQueueWorld::ShowTimeStatistics() {
  ResetIdle();
  WhileCommandRuns([&] {
    PushMode(std::make_unique<TTimeStatisticsStrategy>(*this));
    return 0;
  });
  screen_.Changed();
}

// Three cases act. A book mode in its specific mode forgets the list on N and stores the shown
// items as the notebook list on the other code. A relation mode deletes its current group on N. A
// search mode saves its result as a relation group on the other code. Anything else does nothing.
void TQueueWorld::NotebookListCommand(int code) {
  TQueueStrategy* top = TopMode();
  if (top == nullptr) return;
  if (TStandardStrategy* book_mode = AsBookMode(top); book_mode && book_mode->BookModeNow() == kSpecificMode) {
    if (code == CommandCode('N')) {
      book_mode->ForgetSpecificList();
    } else {
      book_mode->StoreShownAsNotebookList();
    }
    return;
  }
  if (auto* relation = dynamic_cast<TRelationStrategy*>(top); relation && code == CommandCode('N')) {
    if (!relation->DeleteCurrent()) return;
    // The last group gone, the mode has nothing to show.
    if (relation->Groups().empty() && ModeCount() > 1) {
      DestroyTop();
      ActivateTop();
    } else {
      relation->ActivateAndShow();
    }
    return;
  }
  if (auto* search = dynamic_cast<TSearchStrategy*>(top); search && code != CommandCode('N')) {
    int saved = 0;
    std::string error;
    const int group = search->SaveAsRelation(saved, error);
    // Group 0 means the save failed, and error says why; otherwise the search mode is replaced by
    // a relation mode opened on the saved group.
    if (group == 0) {
      Dialogs().Message(error, "提醒");
      return;
    }
    TUserBook* book = search->CurrentBook();
    DestroyTop();
    PushMode(std::make_unique<TRelationStrategy>(*this, book, nullptr, group));
    Flash("已保存 " + std::to_string(saved) + " 个");
  }
}

// Only kinds 1 and 2 are served; any other kind gets nullptr.
TResultSet* TQueueWorld::BookService(TUserBook& book, const std::string& result_name, int kind, std::string* error) {
  if (kind != 1 && kind != 2) return nullptr;
  return SelectDueItems(book, result_name, error);
}

// The old top is only deactivated and stays below; the new mode shares its link, so study time and
// the notebook go on.
void TQueueWorld::PushMode(std::unique_ptr<TQueueStrategy> mode) {
  if (TQueueStrategy* top = TopMode()) {
    top->Deactivate();
    if (top->Link()) mode->TakeLink(top->Link());
  }
  modes_.push_back(std::move(mode));
  ActivateTop();
}

// A stack of one mode never pops, and a mode whose MayClose refuses stays on top.
bool TQueueWorld::PopMode() {
  if (modes_.size() < 2) return false;
  if (!modes_.back()->MayClose()) return false;
  DestroyTop();
  ActivateTop();
  return true;
}

// A mode answers if its flags share any bit with the mask. Initial flags 0x13 answer
// kLayoutChanged (0x01) but not kReadingChanged (0x20).
void TQueueWorld::RequestReset(int mask) {
  for (const auto& mode : modes_) {
    if ((mode->Flags() & mask) != 0) mode->RequestReset();
  }
}

void TQueueWorld::ActivateTop() {
  TQueueStrategy* top = TopMode();
  if (top == nullptr) {
    Show();
    return;
  }
  // The base Reset clears kFirstUse, so a mode is reset on its first activation and afterwards
  // only on request.
  if (top->ResetRequested() || (top->Flags() & ModeFlag::kFirstUse) != 0) {
    top->ClearResetRequest();
    top->Reset();
  }
  // Layout hides the example elements before the mode places its own.
  Layout();
  top->Activate();
  top->Show();
  screen_.Changed();
}

// Books are compared by user and book number, not by pointer, and only book modes count; the
// lowest matching index wins.
int TQueueWorld::FindModeOfBook(const TUserBook& book) const {
  for (std::size_t i = 0; i < modes_.size(); ++i) {
    const TUserBook* open = modes_[i]->CurrentBook();
    if (open && AsBookMode(modes_[i].get()) && open->User().Number() == book.User().Number() &&
        open->Number() == book.Number()) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

bool TQueueWorld::OpenBook(TUserBook& book, bool remember) {
  return WhileCommandRuns([&] {
    const int open = FindModeOfBook(book);
    if (open >= 0) {
      // One mode per book. Every mode above it is asked before any closes: a test that will not
      // close keeps the world as it was.
      for (int i = ModeCount() - 1; i > open; --i) {
        if (!modes_[i]->MayClose()) return false;
      }
      // The book's mode is made anew, so that the format the book names now (key 6) opens.
      while (ModeCount() > open) DestroyTop();
    }
    std::string error;
    if (!book.OpenForReciting(error)) {
      Dialogs().Message("书本《" + book.Name() + "》不能打开：" + error, "提醒");
      return false;
    }
    // remember marks the book as the learner's active one, which OpenStartBook uses to choose the
    // next start book.
    if (remember) user_.MarkBookActive(book.Number());
    PushMode(CreateBookMode(*this, book));
    return true;
  });
}

// A changed recite format needs a new mode, so the book is reopened. Otherwise every mode showing
// this book, compared by pointer, is marked for reset, and only a top mode is reactivated now; the
// others reset when they next activate.
void TQueueWorld::BookSettingsChanged(TUserBook& book) {
  const int open = FindModeOfBook(book);
  if (open >= 0 && AsBookMode(modes_[open].get())->RequestedFormat() != book.Config().Key(BookKey::kReciteFormat)) {
    OpenBook(book);
    return;
  }
  for (const auto& mode : modes_) {
    if (mode->CurrentBook() == &book) mode->RequestReset();
  }
  if (TQueueStrategy* top = TopMode(); top && top->CurrentBook() == &book) ActivateTop();
}

std::vector<TUserBook*> TQueueWorld::ChoosableBooks() const {
  std::vector<TUserBook*> books;
  // Word books come first, then sentence books.
  for (const auto* list : {&user_.WordBooks(), &user_.SentenceBooks()}) {
    for (const auto& book : *list) books.push_back(book.get());
  }
  return books;
}

bool TQueueWorld::OpenStartBook() {
  TUserBook* chosen = nullptr;
  for (TUserBook* book : ChoosableBooks()) {
    // A trial remembered by an older version does not count either.
    if (book->Number() == kHelpBook) continue;
    // The highest ActiveSequence wins, and on a tie the book found first stays chosen.
    if (book->ActiveSequence() > 0 && (chosen == nullptr || book->ActiveSequence() > chosen->ActiveSequence())) {
      chosen = book;
    }
  }
  if (chosen == nullptr) {
    // Without an active book, the first word book holding records of this learner in the Zidezo
    // table opens.
    for (const auto& book : user_.WordBooks()) {
      // The example notebook is for trying the reciting formats, not a book the learner chose.
      if (book->Number() == kHelpBook) continue;
      const auto records = user_.Channel().QueryInteger(
          "select count(*) from Zidezo where User_ID = ? and BOOK_ID = ?", {Int(user_.Number()), Int(book->Number())});
      if (records.value_or(0) > 0) {
        chosen = book.get();
        break;
      }
    }
  }
  // With no book at all, the help mode shows and false is returned.
  if (chosen == nullptr) {
    Show();
    return false;
  }
  return OpenBook(*chosen);
}

// Searches from the top down, so the book of the highest book mode is returned even when a look-up
// mode lies above it.
TUserBook* TQueueWorld::RecitedBook() const {
  for (std::size_t i = modes_.size(); i-- > 0;) {
    if (TUserBook* book = modes_[i]->CurrentBook(); book && AsBookMode(modes_[i].get())) return book;
  }
  return nullptr;
}

TWord* TQueueWorld::CurrentItem() const { return modes_.empty() ? nullptr : modes_.back()->SelectedItem(); }

// The examination mode turns the pop-up off, and the pop-up shows the caption of the top mode's
// notebook when it has a link.
void TQueueWorld::OpenWordPopup(const std::string& text) {
  if (user_.Config().Flag(UserKey::kExaminationMode)) return;
  std::optional<TWordPopup> popup = MakeWordPopup(center_.Lookup(), user_.Number(), text);
  if (!popup) return;
  TQueueStrategy* top = TopMode();
  if (top && top->Link()) popup->notebookCaption = top->Link()->caption;
  Host().ShowWordPopup(*popup);
  // "点查时添加生词到笔记本": the word looked up goes to the top mode's notebook at once.
  if (top && user_.Config().Flag(UserKey::kNoteLookedUpWords) && popup->selected >= 0) {
    // The automatic add is quiet, so a word the library lacks adds nothing and shows no message.
    AddToTopNotebook(popup->entries[popup->selected].name, true);
  }
}

bool TQueueWorld::AddToTopNotebook(const std::string& name, bool quiet) {
  TQueueStrategy* top = TopMode();
  if (top == nullptr || Trim(name).empty()) return false;
  std::unique_ptr<TWord> word = user_.WordInformation().FindWordByName(Trim(name));
  if (!word) {
    // A word the library lacks is simply not collected when it was only looked up.
    if (!quiet) Dialogs().Message("词典里没有单词“" + Trim(name) + "”。", "提醒");
    return false;
  }
  return top->AddToNotebook(*word);
}

// Pronouncing needs no mode, and the notebook button closes the pop-up before the word is added.
void TQueueWorld::WordPopupButton(TWordPopupButton button, const std::string& name) {
  if (Trim(name).empty()) return;
  if (button == TWordPopupButton::Pronounce) {
    Host().Pronounce(name);
    return;
  }
  TQueueStrategy* top = TopMode();
  if (top == nullptr) return;
  if (button == TWordPopupButton::Notebook) {
    Host().CloseWordPopup();
    WhileCommandRuns([&] { return AddToTopNotebook(name); });
    screen_.Changed();
    return;
  }
  std::unique_ptr<TWord> word = user_.WordInformation().FindWordByName(Trim(name));
  if (!word && button == TWordPopupButton::Dictionary) {
    // A word the library lacks can still have an English explanation (WordNet knows its base form).
    word = std::make_unique<TWord>(center_.Channel(), top->CurrentBook());
    word->user = user_.Number();
    word->name = Trim(name);
  }
  if (!word) {
    Dialogs().Message("词典里没有单词“" + Trim(name) + "”。", "提醒");
    return;
  }
  WhileCommandRuns([&] {
    TUserBook* book = top->CurrentBook();
    if (button == TWordPopupButton::AllExamples) {
      PushMode(std::make_unique<TExampleStrategy>(*this, book, *word));
    } else if (button == TWordPopupButton::Dictionary) {
      PushMode(std::make_unique<TDictionarysStrategy>(*this, book, word.get()));
    } else {
      PushMode(std::make_unique<TWordInfoStrategy>(*this, book, *word));
    }
    return 0;
  });
  screen_.Changed();
}

// The flash lasts two clock ticks at the flash interval: the first shows the text, the second
// restores the label.
void TQueueWorld::Flash(const std::string& text) {
  flash_text_ = text;
  flash_ticks_ = 2;
  clock_->SetInterval(kFlashInterval);
  clock_->Start();
}

// Each key holds one handler; adding under a known key replaces the handler in its place.
void TQueueWorld::AddListener(const void* key, std::function<void()> handler) {
  for (auto& listener : listeners_) {
    if (listener.first == key) {
      listener.second = std::move(handler);
      return;
    }
  }
  listeners_.emplace_back(key, std::move(handler));
}

void TQueueWorld::RemoveListener(const void* key) {
  std::erase_if(listeners_, [key](const auto& listener) { return listener.first == key; });
}

// Word numbers are kept in a set, so a word reported twice is kept once; refreshCounter is set to
// the stack's size.
void TQueueWorld::NoteRelationsChanged(int word) {
  relationsChanged.insert(word);
  refreshCounter = ModeCount();
}

void TQueueWorld::Tick() {
  // A listener may remove listeners: run a copy.
  const auto listeners = listeners_;
  // A listener removed by one that ran earlier in this tick is skipped.
  for (const auto& listener : listeners) {
    const bool present = std::any_of(listeners_.begin(), listeners_.end(),
                                     [&](const auto& current) { return current.first == listener.first; });
    if (present) listener.second();
  }
  StartNewDayIfNeeded();
  TQueueStrategy* top = TopMode();
  if (top != nullptr) {
    // With no flash pending, the clock goes to the steady interval, which also ends the first
    // interval set by the constructor.
    if (flash_ticks_ == 0) clock_->SetInterval(kSteadyInterval);
    if (Host().WindowActive()) top->SetStatus(screen::kCurrentTime, ClockText());
  }
  // For example, after Flash the first tick shows the text in kFlashColour at the front and counts
  // 2 to 1. The next tick restores the colour from the layout record of the same name, makes the
  // label transparent again, counts to 0 and returns the clock to the steady interval.
  if (flash_ticks_ > 0 && top != nullptr) {
    TScreenElement* markers = screen_.Find(screen::Status(screen::kWordMarkers));
    if (flash_ticks_ == 2) {
      if (markers) {
        markers->text = flash_text_;
        markers->colour = kFlashColour;
        markers->transparent = false;
        markers->visible = true;
        screen_.BringToFront(*markers);
      }
    } else if (markers) {
      for (const TLayoutRecord& record : layout_) {
        if (record.name == markers->name) markers->colour = record.colour;
      }
      markers->transparent = true;
    }
    if (--flash_ticks_ == 0) clock_->SetInterval(kSteadyInterval);
  } else if (flash_ticks_ > 0) {
    flash_ticks_ = 0;
  }
  screen_.Changed();
}

void TQueueWorld::StartNewDayIfNeeded() {
  const int today = DayOf(Now());
  if (today == day_) return;
  day_ = today;
  // Today's counters start again when the day changes while the program runs.
  user_.StartNewDay();
  // Each mode's book is opened again for the new day, and a failure is ignored. A book shown by
  // several modes is opened once per mode.
  for (const auto& mode : modes_) {
    if (TUserBook* book = mode->CurrentBook()) {
      std::string error;
      book->OpenForReciting(error);
    }
  }
}

}  // namespace zidezo
