/*
 * Runs a user book in the standard recitation mode: builds each row's name and answer from the
 * book's flags, places pictures, colours rows by given state and shows schedule scores. A state
 * given by key stays in its row until Reset, a mode change or the destructor stores all given
 * states in one transaction. Rows recorded by removal go through RemoveRows, which groups them
 * into one pass and one transaction and keeps the pass in passes_ for Ctrl+Z. selection_ counts
 * page rereads so PlaceBack knows whether a pass's pages survive. Notebook lists live in
 * LinkWords.
 */
#include "reciting/modes/StandardStrategy.h"

#include <algorithm>
#include <cstdio>

#include "base/Text.h"
#include "base/WordFiles.h"
#include "data/AdoChannel.h"
#include "learners/DataCenter.h"
#include "learners/User.h"
#include "learners/UserBook.h"
#include "learners/Word.h"
#include "reciting/ReviewSchedule.h"
#include "reciting/engine/QueueWorld.h"
#include "learners/ScreenNames.h"
#include "reciting/modes/BookModes.h"

namespace zidezo {

namespace {

// How many of WordNet's synonyms or antonyms stand in for a word's own list.
constexpr std::size_t kWordNetRelatedWords = 6;

// WordNet's synonyms (or antonyms) of the word, most frequent senses first, marked as WordNet's;
// empty when it has none.
std::string WordNetRelated(const TEnglishEntry& entry, bool antonyms) {
  std::vector<std::string> words;
  for (const TWordSenseGroup& group : entry.groups) {
    for (const TWordSense& sense : group.senses) {
      for (const std::string& word : antonyms ? sense.antonyms : sense.synonyms) {
        // The cap is tested for each word, so the loops run on but add nothing after six. Repeats
        // are matched exactly, while the group's lemma is matched without regard to case.
        if (words.size() < kWordNetRelatedWords && std::find(words.begin(), words.end(), word) == words.end() &&
            !EqualsNoCase(word, group.lemma)) {
          words.push_back(word);
        }
      }
    }
  }
  if (words.empty()) return "";
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : ", ") + word;
  return text + " (WordNet)";
}


// Caption of every message and question this mode shows.
constexpr const char* kStateMessageCaption = "提醒";

// Help topics of the word-book formats 0 to 9 and the sentence-book formats 0 to 3.
constexpr std::array<const char*, 10> kWordHelp = {
    "4212A2F0F5747667760FD1CACAF8626A", "1345C691F648FDFDE743FF2CF4245389", "EE982E5EFF8596711A8C94F87C11D6E7",
    "A44E356D716B1F9DEAD725B11DA7CF99", "CC252C6BEB2E9841C9AE59F5C4EC56A0", "3B6B28CCFCC23CBE92786920D141852D",
    "6E1BE95A40D6B23E0FFB9600ECD7FCA9", "DB7AE6093C32A091125F3A3BB0D63ACD", "6040C9A524831A0EF5053665E17E5F2A",
    "0284429DC2F53A77EDA5637A33CDD849"};
constexpr std::array<const char*, 4> kSentenceHelp = {
    "F9D96310A80DDF5E2964562D28F2E154", "31AB27033A1FD0A1C5A6E63F785B1F27", "F2125E48B699F812C26837298171A201",
    "6B642A8EB57206D7967F5A72B319BC0B"};

// Line breaks are removed, not replaced, so the lines run together without a space.
std::string WithoutLineBreaks(std::string text) {
  std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
  return text;
}

// Everything before the first CR or LF; the whole text when there is none.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find_first_of("\r\n")); }

}  // namespace

TStandardStrategy::TStandardStrategy(TQueueWorld& world, TUserBook& book)
    : TTwoLineStrategy(world, &book), book_ref_(book) {
  // The requested format is kept apart so AdoptOwnMode can pick its layer later; until then
  // interim_ makes Show say the standard way stands in.
  const int format = book.Config().Key(BookKey::kReciteFormat);
  requested_format_ = format;
  interim_ = book.IsSentenceBook() || format != kStandardFormat;
  title_ = "计划";
  picture_flag_ = !book.IsSentenceBook();
  TNoteBookLink& link = *link_;
  link.noteBook = 1;
  link.caption = "加入阅读笔记本";
  link.todayCounter = 43;
  link.totalCounter = 44;
  // Listening and speaking formats of word books add to the second notebook instead of the first.
  if (!book.IsSentenceBook() && (format == kListenFormat || format == kOralFormat || format == kDictationFormat ||
                                 format == kTimedListeningFormat)) {
    link.noteBook = 2;
    link.caption = "加入听说笔记本";
    link.todayCounter = format == kOralFormat ? 49 : 47;
    link.totalCounter = link.todayCounter + 1;
  }
  // Formats without a mode of their own run here, with the standard shortcut tips.
  layer_ = kStandardLayer;
  if (book.IsSentenceBook()) {
    // A format outside the table's range falls back to topic 0.
    help_topic_ = kSentenceHelp[format >= 0 && format < 4 ? format : 0];
  } else {
    help_topic_ = kWordHelp[format >= 0 && format < 10 ? format : 0];
  }
  // Paired with Closed in the destructor.
  book.Opened();
}

void TStandardStrategy::AdoptOwnMode() {
  interim_ = false;
  // Dictation and spelling share one layer, as do both timed formats; any other format keeps the
  // standard layer.
  switch (requested_format_) {
    case kDictationFormat:
    case kSpellingFormat: layer_ = kSpellingLayer; break;
    case kLikeOtherFormat: layer_ = kCardLayer; break;
    case kTimedLoopFormat:
    case kTimedListeningFormat: layer_ = kTimedLoopLayer; break;
    default: layer_ = kStandardLayer; break;
  }
}

std::optional<std::filesystem::path> TStandardStrategy::PictureFile(const TWord& item) const {
  // No file when WordFile finds none for the word or the host reports it missing, so callers can
  // treat the optional as whether a picture exists.
  auto file = WordFile(world_.Services().dataRoot / "Picture", item.name, ".jpg");
  if (!file || !world_.Host().FileExists(*file)) return std::nullopt;
  return file;
}

TStandardStrategy::~TStandardStrategy() {
  // Given states are stored while the book is still open, before the schedule forgets it and the
  // book is closed.
  RecordGivenStates();
  HidePictures();
  world_.Schedule().Forget(book_ref_);
  book_ref_.Closed();
}

int TStandardStrategy::BookModeNow() const { return book_ref_.BookMode(); }

int TStandardStrategy::PageSize() {
  const int size = book_ref_.Config().Key(BookKey::kItemsPerPage);
  // A nonpositive setting gives 50 rows a page.
  return size < 1 ? 50 : size;
}

int TStandardStrategy::FirstColumnWidth() {
  const int width = book_ref_.Config().Key(BookKey::kFirstColumnWidth);
  return width > 0 ? width : TTwoLineStrategy::FirstColumnWidth();
}

void TStandardStrategy::Deactivate() {
  HidePictures();
  TTwoLineStrategy::Deactivate();
}

void TStandardStrategy::Reset() {
  // Given states are stored first, since the reread below replaces the rows that hold them. The
  // bumped selection_ tells PlaceBack that older passes' pages are gone.
  RecordGivenStates();
  TTwoLineStrategy::Reset();
  ++selection_;
  // A new selection reads the algorithm again, should it have changed.
  if (kept_preview_) world_.Schedule().Forget(book_ref_);
  // The translation shows on opening only when the key is exactly 1.
  show_state_ = book_ref_.Config().Key(BookKey::kTranslationOnOpen) == 1;
  // A failed selection leaves the mode without rows.
  OpenDueSelection(book_ref_, book_ref_.BookMode());
  User().DropTips(layer_);
}

void TStandardStrategy::Reload() {
  Reset();
  Layout();
  Activate();
  Show();
}

void TStandardStrategy::RecordGivenStates() {
  // A fixed book never stores states; its grades are set from state1 in Display.
  if (book_ref_.Config().Flag(BookKey::kFixedBook)) return;
  // The answers go to the disk in one commit: leaving a book, or the program, with states given to
  // many words waits for the disk once instead of once per word. Each answer keeps its own
  // savepoint inside, so one that fails leaves those before it stored.
  std::string error;
  const bool committed = book_ref_.Channel().InTransaction([&] {
    for (auto& [number, page] : pages_) {
      for (const auto& item : page.items) {
        if (!item->stateGiven) continue;
        if (!RecordAnswer(book_ref_, *item->word, error)) return true;  // the other states stay given
        // Cleared only after a success, so a row that failed stays given and is tried again next
        // time.
        item->stateGiven = false;
      }
    }
    return true;
  });
  // A failed answer's own message comes first; otherwise a false result means the transaction
  // itself did not commit.
  if (!error.empty()) {
    world_.Dialogs().Message(error, kStateMessageCaption);  // one message is enough
  } else if (!committed) {
    world_.Dialogs().Message(std::string(kAnswerNotStoredMessage) + book_ref_.Channel().LastError(),
                             kStateMessageCaption);
  }
}

void TStandardStrategy::Show() {
  TTwoLineStrategy::Show();
  // The book-mode name is followed by the number of stacked modes, e.g. 2 when one mode lies above
  // another.
  std::string state = BookModeName(BookModeNow()) + std::to_string(world_.ModeCount());
  if (interim_) {
    state += "（" + ReciteFormatName(requested_format_, book_ref_.IsSentenceBook()) + "：暂用标准方式）";
  }
  SetStatus(screen::kBookState, state);
  const int category = book_ref_.Config().Key(BookKey::kCategoryFilter);
  // Only a category filter with a known name replaces the book name in the status bar.
  if (category > 0) {
    const std::string name = User().WordInformation().CategoryName(category);
    if (!name.empty()) {
      book_status_ = "[" + User().Name() + "]" + name + "(" + book_ref_.Name() + ")";
      SetStatus(screen::kBookName, book_status_);
    }
  }
  SetStatus(screen::kLearnedToday, book_ref_.TodayCountsText());
  // The selection's own count: the card modes count the pages of a card instead.
  if (TTwoLineStrategy::PageCount() == 0) ShowNothingToRecite();
  Screen().Changed();
}

void TStandardStrategy::ShowNothingToRecite() {
  // An empty selection says so and how to go on, instead of leaving a blank list.
  TKorvanaGridModel& grid = Grid();
  grid.SetRowCount(1);
  grid.SetCells(0, 0, "");
  grid.SetCells(1, 0, std::string(kNothingToReciteText) + TQueueWorld::kNoBookText);
  // The row grows to fit the wrapped message. For example, 3 lines at an answer line height of 18
  // with a default of 20 give max(20, 54) = 54; without an answer line height each line counts the
  // default.
  const int lines = world_.Metrics().LineCount(AnswerFont(), std::max(1, grid.ColWidth(1)), grid.Cells(1, 0));
  grid.SetRowHeight(0, std::max(DefaultRowHeight(), std::max(1, lines) * (answer_line_height_ > 0 ? answer_line_height_ : DefaultRowHeight())));
}

void TStandardStrategy::HidePictures() {
  // Every picture element is hidden; ShowRow places pictures again for the rows drawn now.
  for (const auto& element : Screen().Elements()) {
    if (element->kind == TElementKind::kPicture) element->visible = false;
  }
}

void TStandardStrategy::RefreshStateColours() {
  const bool highlight = book_ref_.Config().Flag(BookKey::kUseHighlighter);
  const TColour list = Grid().Colour;
  // One colour per state slot. State 0, and every state when the highlighter is off, uses the
  // list's colour.
  for (int state = 0; state < static_cast<int>(state_colours_.size()); ++state) {
    TColour colour = list;
    if (state != 0 && highlight) {
      // States beyond 10 wrap over the user's 11 colour keys, so state 12 takes key 1; only the
      // low 24 bits are kept.
      colour = User().Config().ColourKey(state % 11) & 0xFFFFFF;
      // A highlighted row always differs from an unhighlighted one.
      if (colour == list) colour ^= 1;
    }
    state_colours_[state] = colour;
  }
}

TColour TStandardStrategy::StateColour(int state) const {
  // A state with no slot is drawn in the list's colour.
  if (state < 0 || state >= static_cast<int>(state_colours_.size())) return Grid().Colour;
  return state_colours_[state];
}

int TStandardStrategy::ScreenDefaultState() const {
  // Zero means the screen has no default of its own, so the book's default grade is used.
  if (screen_ != nullptr && screen_->defaultState != 0) return screen_->defaultState;
  return book_ref_.DefaultGrade();
}

void TStandardStrategy::Display(int page, int part) {
  HidePictures();
  RefreshStateColours();
  // Runs only before a screen's first display: its default state is set and each word takes the
  // listening colour. A fixed book also starts each row at its state1.
  if (screen_ != nullptr && !screen_->displayed) {
    screen_->defaultState = book_ref_.DefaultGrade();
    const int listening_colour = book_ref_.Config().Key(BookKey::kListeningColour);
    const bool locked = book_ref_.Config().Flag(BookKey::kFixedBook);
    for (TShownItem* item : screen_->items) {
      item->word->colour = listening_colour;
      if (locked) item->word->grade = item->word->state1;
    }
  }
  TTwoLineStrategy::Display(page, part);
}

int TStandardStrategy::RowHeight(TShownItem& item) {
  item.hasPicture = false;
  // pictureHeight keeps 5 more than the configured height; PlacePicture takes the 5 off again for
  // the element itself.
  if (picture_flag_ && book_ref_.Config().Flag(BookKey::kShowPicture) && !item.word->name.empty()) {
    if (PictureFile(*item.word)) {
      item.hasPicture = true;
      item.pictureWidth = book_ref_.Config().Key(BookKey::kPictureWidth);
      item.pictureHeight = book_ref_.Config().Key(BookKey::kPictureHeight) + 5;
    }
  }
  return TTwoLineStrategy::RowHeight(item);
}

std::string TStandardStrategy::DisplayName(const TWord& item) const {
  std::string name;
  std::string mark = ".";
  if (item.isSentence) {
    name = item.sentenceText;
  } else {
    switch (name_content_) {
      case TNameContent::kTranslation:
        name = item.translation;
        mark = "...";
        break;
      case TNameContent::kRowNumber: {
        // The row is found by the word's address; a word not on the screen shows as row 1.
        int row = 0;
        if (screen_ != nullptr) {
          for (std::size_t i = 0; i < screen_->items.size(); ++i) {
            if (screen_->items[i]->word.get() == &item) row = static_cast<int>(i);
          }
        }
        name = std::to_string(row + 1);
        break;
      }
      default: name = item.name; break;
    }
  }
  // With a category filter on, a word needs two categories for the mark, otherwise one. The mark
  // is "..." after a translation and "." otherwise.
  const int needed = book_ref_.Config().Key(BookKey::kCategoryFilter) > 0 ? 2 : 1;
  if (UserKeyValue(UserKey::kShowCategories) == 1 && item.CategoryCount() >= needed) name += mark;
  return WithoutLineBreaks(name);
}

std::string TStandardStrategy::AnswerText(const TWord& item, bool full_example) const {
  const TUserBookConfig& config = book_ref_.Config();
  // Sentences show their explanation, with the analysis on its own line when explanations are on.
  if (item.isSentence) {
    std::string text = item.explanation;
    if (config.Flag(BookKey::kShowExplanation) && !Trim(item.sentenceAnalysis).empty()) {
      text += "\r\n" + item.sentenceAnalysis;
    }
    return Trim(text);
  }
  std::string symbol;
  if (config.Flag(BookKey::kShowPhonetics)) {
    // A blank phonetic falls back to newPhonetic. The symbol ends in "$$" whenever phonetics are
    // on, even if both are empty.
    const std::string phonetic = Trim(item.phonetic).empty() ? item.newPhonetic : item.phonetic;
    symbol = phonetic + "$$";
  }
  std::string rest;
  if (config.Flag(BookKey::kShowTranslation)) rest += "\r\n" + item.translation;
  rest += FurtherAnswerParts(item, full_example);
  // Only the left of what follows the symbol is trimmed: line breaks inside stay.
  const std::size_t first = rest.find_first_not_of(" \t\r\n");
  // For example, a rest of "\r\nfoo\r\nbar" yields "foo\r\nbar" after the symbol.
  return symbol + (first == std::string::npos ? std::string() : rest.substr(first));
}

std::string TStandardStrategy::FurtherAnswerParts(const TWord& item, bool full_example) const {
  const TUserBookConfig& config = book_ref_.Config();
  std::string rest;
  // Each part gets its own line with its marker, and only when its flag is on and its text is not
  // blank.
  const auto add = [&](int key, const char* mark, const std::string& text) {
    if (config.Flag(key) && !Trim(text).empty()) rest += std::string("\r\n") + mark + text;
  };
  add(BookKey::kShowExplanation, "【英】", item.explanation);
  add(BookKey::kShowMemoryAid, "【助】", item.memoryAid);
  std::string synonyms = item.DecryptedSynonyms(), antonyms = item.DecryptedAntonyms();
  // A word of an imported list has no meaning of its own: WordNet's related words stand in.
  const bool wanted = (config.Flag(BookKey::kShowSynonyms) && Trim(synonyms).empty()) ||
                      (config.Flag(BookKey::kShowAntonyms) && Trim(antonyms).empty());
  // The WordNet lookup runs only for a word with a blank translation, and fills only the lists
  // that are blank.
  if (wanted && !item.isSentence && Trim(item.translation).empty()) {
    const TEnglishEntry entry = world_.Center().Dictionary().WordNet().Entry(item.name);
    if (Trim(synonyms).empty()) synonyms = WordNetRelated(entry, false);
    if (Trim(antonyms).empty()) antonyms = WordNetRelated(entry, true);
  }
  add(BookKey::kShowSynonyms, "【近】", synonyms);
  add(BookKey::kShowAntonyms, "【反】", antonyms);
  add(BookKey::kShowFurtherRelated, "【G反】", item.related);
  add(BookKey::kShowAnalogous, "【类】", item.analogous);
  // Only the example's first line unless the full example is asked for.
  add(BookKey::kShowExample, "【例】", full_example ? item.example : FirstLine(item.example));
  return rest;
}

void TStandardStrategy::PlacePicture(TShownItem& item, int row) {
  // One picture element per row, named by its number.
  const std::string name = screen::kWordPicture + std::to_string(row);
  TScreenElement& picture = Screen().Add(name, TElementKind::kPicture);
  const TScreenElement* list = Screen().Find(screen::Element(screen::kWordList));
  int top = list ? list->top : 0;
  // The top is the list's top plus the heights of all rows above, so the picture sits at its row
  // just right of the first column.
  for (int i = 0; i < row; ++i) top += Grid().RowHeight(i);
  picture.left = (list ? list->left : 0) + Grid().ColWidth(0);
  picture.top = top;
  picture.width = item.pictureWidth;
  picture.height = item.pictureHeight - 5;
  // The file is loaded only for a revealed row; a hidden row's element stays invisible.
  if (item.revealed) {
    const auto file = PictureFile(*item.word);
    picture.picture = file ? file->string() : std::string();
  }
  picture.visible = item.revealed;
  Screen().BringToFront(picture);
}

void TStandardStrategy::ShowRow(TShownItem& item, int row) {
  TCellProperty& answer = Grid().CellProperty(1, row);
  answer.HasPicture = item.hasPicture;
  answer.PictureWidth = item.hasPicture ? item.pictureWidth : 0;
  // The first column shows the row's given state; an ungraded row keeps the list's colour.
  Grid().CellProperty(0, row).SetBackgroundColour(item.word->grade != 0 ? StateColour(item.word->grade) : Grid().Colour);
  if (item.hasPicture) PlacePicture(item, row);
  TTwoLineStrategy::ShowRow(item, row);
}

bool TStandardStrategy::ValidState(int state) const {
  // With 5 grades in use, states 1 to 7 are accepted, plus the remembered grade.
  return (state >= 1 && state <= book_ref_.Config().Key(BookKey::kGradesInUse) + 2) || state == BookKey::kRememberedGrade;
}

void TStandardStrategy::SetState(int state) {
  if (!ValidState(state)) return;
  // Ctrl with a state key changes the screen's default state, which is used for rows given none,
  // instead of the selected row.
  if (CtrlHeld()) {
    if (screen_ != nullptr) screen_->defaultState = state;
    ShowMemoryStatus(SelectedShownItem());
    return;
  }
  TShownItem* item = SelectedShownItem();
  if (item == nullptr) return;
  item->word->grade = state;
  // stateGiven marks the row for RecordGivenStates. Nothing is stored yet unless the book drops
  // rows on marking.
  item->stateGiven = true;
  Grid().CellProperty(0, item->row).SetBackgroundColour(StateColour(state));
  ShowMemoryStatus(item);
  if (book_ref_.Config().Flag(BookKey::kDropOnHighlighter)) RemoveRowAndRefresh(item->row);
}

void TStandardStrategy::ShowMemoryStatus(const TShownItem* item) {
  // Both fields are cleared first so a missing row leaves them empty.
  SetStatus(screen::kMemoryState, "");
  SetStatus(screen::kMemoryScore, "");
  if (item == nullptr) return;
  const TWord& word = *item->word;
  const int mode = BookModeNow();
  // Only plan and specific modes, and review mode with review answer key 2, preview the score a
  // state would give; the other modes show the ability alone.
  const bool previews = mode == kPlanMode || mode == kSpecificMode ||
                        (mode == kReviewMode && book_ref_.Config().Key(BookKey::kReviewAnswer) == 2);
  if (!previews) {
    SetStatus(screen::kMemoryScore, std::to_string(word.ability));
    return;
  }
  const int state = word.grade != 0 ? word.grade : ScreenDefaultState();
  const bool by_name = book_ref_.Config().Key(BookKey::kGradeDisplay) == 1;
  const auto shown = [&](int s) { return by_name ? book_ref_.GradeCaption(s) : std::to_string(book_ref_.GradeValue(s)); };
  std::string text = shown(state);
  // The screen's default follows in brackets, e.g. "3(2)".
  if (screen_ != nullptr) text += "(" + shown(ScreenDefaultState()) + ")";
  SetStatus(screen::kMemoryState, text);
  std::string error;
  const auto preview = kept_preview_ ? world_.Schedule().KeptPreviewScore(book_ref_, word, state, &error)
                                     : world_.Schedule().PreviewScore(book_ref_, word, state, &error);
  // A preview the schedule cannot give shows as "?".
  SetStatus(screen::kMemoryScore, std::to_string(word.ability) + "->" + (preview ? std::to_string(*preview) : "?"));
}

void TStandardStrategy::RowSelected(int row) {
  TTwoLineStrategy::RowSelected(row);
  ShowMemoryStatus(SelectedShownItem());
}

bool TStandardStrategy::RecordRow(TShownItem& item, TRecordedAnswer* recorded) {
  std::string error;
  if (!RecordAnswer(book_ref_, *item.word, error, recorded)) {
    // Inside a pass the message waits until the pass has been rolled back.
    if (pass_ != nullptr) {
      pass_->error = error;
    } else {
      world_.Dialogs().Message(error, kStateMessageCaption);
    }
    return false;
  }
  // stateGiven is cleared only when the answer is stored, so a failed row can be given again.
  item.stateGiven = false;
  SetStatus(screen::kLearnedToday, book_ref_.TodayCountsText());
  return true;
}

bool TStandardStrategy::RemoveRow(int row) {
  if (screen_ == nullptr || row < 0 || row >= static_cast<int>(screen_->items.size())) return false;
  // A row recorded on its own is a pass of its own.
  if (pass_ == nullptr) return RemoveRows({row});
  TShownItem& item = *screen_->items[row];
  TTakenRow taken;
  taken.page = page_;
  taken.screen = screen_;
  taken.row = row;
  // The row's grade and mark are kept as they were before recording, so PutBack can restore them.
  taken.grade = item.word->grade;
  taken.stateGiven = item.stateGiven;
  const bool defaulted = item.word->grade == 0;
  // An ungraded row is recorded with the screen's default state, and goes back to 0 if recording
  // fails.
  if (defaulted) item.word->grade = ScreenDefaultState();
  if (!RecordRow(item, &taken.answer)) {
    if (defaulted) item.word->grade = 0;
    return false;
  }
  // The lock book keeps its rows: they can be recorded again.
  if (book_ref_.Config().Flag(BookKey::kFixedBook)) {
    taken.stayed = &item;
  } else {
    // Otherwise the row leaves the screen and the pass owns it.
    taken.item = TakeRow(row);
  }
  pass_->rows.push_back(std::move(taken));
  return true;
}

bool TStandardStrategy::RemoveRows(const std::vector<int>& rows) {
  // A call made inside a pass only removes the rows; the outer call owns the transaction.
  if (pass_ != nullptr) return TTwoLineStrategy::RemoveRows(rows);
  TAnswerPass pass;
  pass.selection = selection_;
  // pass_ points at this local pass only while the transaction runs, and is cleared before the
  // pass goes out of scope.
  pass_ = &pass;
  TAdoChannel& channel = book_ref_.Channel();
  bool ran = false, all = false;
  // One commit for the whole pass: one sync of the log however many rows it records.
  const bool committed = channel.InTransaction([&] {
    ran = true;
    all = TTwoLineStrategy::RemoveRows(rows);
    // Returning false rolls back every row the pass recorded.
    return all;
  });
  pass_ = nullptr;
  if (committed) {
    // Only a pass that took rows can be taken back later.
    if (!pass.rows.empty()) passes_.push_back(std::move(pass));
    return true;
  }
  // Nothing of the pass was kept: every row is back as it was, and so are today's counts. A row
  // that failed has said why; else the transaction could not start or commit.
  std::string error = pass.error;
  if (error.empty()) {
    // When the body ran, the count is the rows it recorded; when the transaction never started,
    // every requested row counts as failed.
    CountFailedAnswers(static_cast<int>(ran ? pass.rows.size() : rows.size()));
    error = DescribeAnswerFailure(channel, "");
  }
  // Today's counts are lowered for each recorded row before the rows are put back with their given
  // states.
  for (const TTakenRow& taken : pass.rows) book_ref_.UncountAnswer(taken.answer.newItem);
  PutBack(pass, true);
  SetStatus(screen::kLearnedToday, book_ref_.TodayCountsText());
  world_.Dialogs().Message(error, kStateMessageCaption);
  return false;
}

TShownItem* TStandardStrategy::FindShown(const TShownItem* item, int& page, int& part) {
  // Searches by address over every cached page and its screens. Page and part are left unchanged
  // when the item is not found.
  for (const auto& entry : pages_) {
    const int number = entry.first;
    const TCachedPage& cut = PageAt(number);
    for (std::size_t screen = 0; screen < cut.screens.size(); ++screen) {
      for (TShownItem* shown : cut.screens[screen]->items) {
        if (shown != item) continue;
        page = number;
        part = static_cast<int>(screen);
        return shown;
      }
    }
  }
  return nullptr;
}

TShownItem* TStandardStrategy::PlaceBack(TTakenRow& taken, int selection) {
  // Rows of a pass made before the latest Reset cannot return to their old page, since the pages
  // were read again.
  const bool same_selection = selection == selection_;
  if (taken.stayed != nullptr) {
    // A row the lock book kept is still there unless the pages were read again.
    int page = 0, part = 0;
    return same_selection ? FindShown(taken.stayed, page, part) : nullptr;
  }
  if (taken.item == nullptr) return nullptr;
  TShownItem* item = taken.item.get();
  auto cached = pages_.find(taken.page);
  if (same_selection && cached != pages_.end()) {
    TCachedPage& page = cached->second;
    auto screen = std::find_if(page.screens.begin(), page.screens.end(),
                               [&](const std::unique_ptr<TItemScreen>& candidate) { return candidate.get() == taken.screen; });
    page.items.push_back(std::move(taken.item));
    if (screen != page.screens.end()) {
      auto& rows = (*screen)->items;
      // The row goes back at its old index, clamped to the screen's length.
      rows.insert(rows.begin() + std::min<std::size_t>(static_cast<std::size_t>(taken.row), rows.size()), item);
    } else {
      // The page was cut anew since: it is cut again with the row in it.
      if (page_items_ == &page) screen_ = nullptr;
      page.screens.clear();
    }
    return item;
  }
  // A new selection since: the row joins the screen shown now.
  if (page_items_ == nullptr || screen_ == nullptr) return nullptr;
  // The current page takes ownership and the row goes to the top of the current screen; with
  // nothing shown, nothing is placed.
  page_items_->items.push_back(std::move(taken.item));
  screen_->items.insert(screen_->items.begin(), item);
  return item;
}

TShownItem* TStandardStrategy::PutBack(TAnswerPass& pass, bool keep_states) {
  TShownItem* first = nullptr;
  // Rows go back in reverse order of taking, so each index is right again. PassScreen takes rows 5
  // then 2, and putting back 2 before 5 returns both to their old places.
  for (auto taken = pass.rows.rbegin(); taken != pass.rows.rend(); ++taken) {
    TShownItem* item = PlaceBack(*taken, pass.selection);
    if (item == nullptr) continue;
    RestoreProgress(*item->word, taken->answer.before);
    // A take-back clears the state; a failed pass keeps the given state and its mark.
    item->word->grade = keep_states ? taken->grade : 0;
    item->stateGiven = keep_states && taken->stateGiven;
    first = item;
  }
  // Every row index is renumbered after the insertions.
  for (auto& [number, page] : pages_) {
    for (auto& screen : page.screens) {
      for (int row = 0; row < static_cast<int>(screen->items.size()); ++row) screen->items[row]->row = row;
    }
  }
  // Returns the item of the pass's first taken row, which was placed last.
  return first;
}

void TStandardStrategy::TakeBackLastPass() {
  if (passes_.empty()) {
    ShowHint(kNothingToTakeBackText);
    return;
  }
  TAnswerPass& pass = passes_.back();
  std::vector<const TRecordedAnswer*> answers;
  // The stored answers are undone newest first.
  for (auto taken = pass.rows.rbegin(); taken != pass.rows.rend(); ++taken) answers.push_back(&taken->answer);
  std::string error;
  if (!TakeBackAnswers(book_ref_, answers, error)) {
    // On failure the pass stays in passes_ and nothing is put back.
    world_.Dialogs().Message("答案没有撤销：" + error, kStateMessageCaption);
    return;
  }
  TShownItem* first = PutBack(pass, false);
  passes_.pop_back();
  SetStatus(screen::kLearnedToday, book_ref_.TodayCountsText());
  int page = 0, part = 0;
  // The cursor goes to the first taken row's page and row; if that row is not found, the mode is
  // just shown again.
  if (first != nullptr && FindShown(first, page, part) != nullptr) {
    TItemScreen& screen = *PageAt(page).screens[static_cast<std::size_t>(part)];
    screen.cursorRow = first->row;
    GoTo(page, part);
    return;
  }
  ActivateAndShow();
}

bool TStandardStrategy::PassedByScreenKey(const TShownItem& item) const {
  // With the key at 1 only graded rows pass; otherwise only ungraded ones do.
  const bool graded_only = book_ref_.Config().Key(BookKey::kMarkingActsOn) == 1;
  return (item.word->grade != 0) == graded_only;
}

void TStandardStrategy::PassScreen() {
  // An empty screen is passed only once page_ has reached PageCount().
  if (screen_ == nullptr || (screen_->items.empty() && page_ < PageCount())) return;
  // The lock book keeps its rows, and the cursor stays on the learner's row.
  if (book_ref_.Config().Flag(BookKey::kFixedBook)) RememberCursor();
  Screen().busy = true;
  std::vector<int> rows;
  // Rows are gathered from the bottom up, so taking one never shifts the index of a row still to
  // be taken.
  for (int row = static_cast<int>(screen_->items.size()) - 1; row >= 0; --row) {
    const TShownItem& item = *screen_->items[row];
    if (PassedByScreenKey(item) && MayRecordByKey(item)) rows.push_back(row);
  }
  RemoveRows(rows);  // a failure keeps every row; its message was shown
  Screen().busy = false;
  if (!screen_->items.empty()) {
    // The cursor is clamped to the rows left: cursor 8 with 5 rows left goes to row 4.
    screen_->cursorRow = std::min(screen_->cursorRow, static_cast<int>(screen_->items.size()) - 1);
    ActivateAndShow();
  } else {
    AdvanceAfterEmpty();
  }
}

void TStandardStrategy::ToggleGradedAnswers() {
  if (screen_ == nullptr || screen_->items.empty()) return;
  // Flips which group is revealed: graded rows when gradedShown turns true, ungraded rows
  // otherwise.
  screen_->gradedShown = !screen_->gradedShown;
  for (TShownItem* item : screen_->items) {
    const bool graded = item->word->grade != 0;
    item->revealed = screen_->gradedShown ? graded : !graded;
  }
  WriteRows();
}

void TStandardStrategy::CycleBookMode() {
  // Given states are stored before the mode changes, since Reset rereads the rows.
  RecordGivenStates();
  const int mode = BookModeNow();
  // Modes step forward one by one. After specific comes plan; after all comes specific if a list
  // exists or is chosen now, otherwise plan. An unknown mode restarts at plan.
  int next = mode + 1;
  if (mode == kSpecificMode) {
    next = kPlanMode;
  } else if (mode == kAllMode) {
    next = !book_ref_.ChosenItems().empty() || ChooseSpecificList() ? kSpecificMode : kPlanMode;
  } else if (mode < 0 || mode >= kBookModeCount) {
    next = kPlanMode;
  }
  // Only the mode in memory changes: the stored book key keeps the learner's choice.
  book_ref_.Config().Set(BookKey::kBookMode, next);
  title_ = BookModeName(next);
  Reset();
  Show();
}

bool TStandardStrategy::ChooseSpecificList() {
  TAdoChannel& channel = User().Channel();
  const int user = User().Number();
  // The notebook lists that hold words of this book.
  auto lists = channel.Query(
      "select Link_ID, count(*) as Words from LinkWords where User_ID = ? and Word_ID in "
      "(select REFERENCE_ID from Zidezo where User_ID = ? and BOOK_ID = ?) group by Link_ID order by Link_ID",
      {Int(user), Int(user), Int(book_ref_.Number())});
  // No list, a failed query or a cancelled choice returns false and leaves the chosen items as
  // they were.
  if (!lists) return false;
  std::vector<int> numbers;
  std::vector<std::string> ways;
  for (lists->First(); !lists->Eof(); lists->Next()) {
    numbers.push_back(lists->AsInt("Link_ID"));
    ways.push_back("笔记 " + std::to_string(numbers.back()) + "（" + std::to_string(lists->AsInt("Words")) + " 个单词）");
  }
  if (numbers.empty()) return false;
  const auto chosen = world_.WhileCommandRuns([&] { return world_.Dialogs().Choice("选择特定单词", ways, 0); });
  if (!chosen || *chosen < 0 || *chosen >= static_cast<int>(numbers.size())) return false;
  auto words = channel.Query("select Word_ID from LinkWords where User_ID = ? and Link_ID = ? order by Word_ID",
                             {Int(user), Int(numbers[*chosen])});
  if (!words) return false;
  std::vector<int>& items = book_ref_.ChosenItems();
  // The old chosen items are replaced only once the word query has succeeded.
  items.clear();
  for (words->First(); !words->Eof(); words->Next()) items.push_back(words->AsInt("Word_ID"));
  // N forgets this list, Ctrl+S stores a new one.
  link_->listNumber = numbers[*chosen];
  return !items.empty();
}

void TStandardStrategy::DeleteItem() {
  // The help book's words cannot be deleted.
  if (book_ref_.Number() == kHelpBook) return;
  TShownItem* item = SelectedShownItem();
  if (item == nullptr) return;
  const bool confirmed = world_.WhileCommandRuns(
      [&] { return world_.Dialogs().Question("您是否删除这个单词？", kStateMessageCaption, false); });
  if (!confirmed) return;
  if (!item->word->RemoveFromBook()) {
    world_.Dialogs().Message("删除失败：" + User().Channel().LastError(), kStateMessageCaption);
    return;
  }
  const int row = item->row;
  // Cleared so the deleted word is not recorded by RecordGivenStates. The base class's RemoveRow
  // is called, not this class's, which records an answer.
  item->stateGiven = false;
  TTwoLineStrategy::RemoveRow(row);
  const int count = static_cast<int>(screen_->items.size());
  if (count == 0) {
    SelectPart(page_, part_);
    HidePictures();
    RowSelected(-1);
    return;
  }
  // The cursor stays at the deleted row's index, or moves to the new last row.
  screen_->cursorRow = std::min(row, count - 1);
  SelectPart(page_, part_);
  Display(page_, part_);
}

void TStandardStrategy::ForgetSpecificList() {
  const bool confirmed = world_.WhileCommandRuns(
      [&] { return world_.Dialogs().Question("您是否删除这个关联？", kStateMessageCaption, true); });
  if (!confirmed) return;
  // A negative list number means no stored list, so only the chosen items are cleared.
  if (link_->listNumber >= 0) {
    if (!User().Channel().RunSql("delete from LinkWords where User_ID = ? and Link_ID = ?",
                                 {Int(User().Number()), Int(link_->listNumber)})) {
      world_.Dialogs().Message("关联没有删除：" + User().Channel().LastError(), kStateMessageCaption);
      return;
    }
  }
  book_ref_.ChosenItems().clear();
  // As the only mode it selects again; above other modes it closes itself.
  if (world_.ModeCount() == 1) {
    Reset();
    Show();
  } else {
    world_.PopMode();
  }
}

void TStandardStrategy::StoreShownAsNotebookList() {
  TAdoChannel& channel = User().Channel();
  const int user = User().Number();
  int list = 0;
  const bool stored = channel.InTransaction([&] {
    // The new list takes the user's highest number plus 1, so the first list is 1.
    const auto highest = channel.QueryInteger("select coalesce(max(Link_ID), 0) from LinkWords where User_ID = ?", {Int(user)});
    if (!highest) return false;
    list = static_cast<int>(*highest) + 1;
    for (const auto& [number, page] : pages_) {
      for (const auto& item : page.items) {
        // Rows without a stored word number are skipped.
        if (item->word->number <= 0) continue;
        if (!channel.RunSql("insert into LinkWords(User_ID, Link_ID, Word_ID) values(?, ?, ?)",
                            {Int(user), Int(list), Int(item->word->number)})) {
          // A failed insert rolls back every insert, so no partial list is stored.
          return false;
        }
      }
    }
    return true;
  });
  if (!stored) {
    world_.Dialogs().Message("笔记没有保存：" + channel.LastError(), kStateMessageCaption);
    return;
  }
  link_->listNumber = list;
  world_.ActivateTop();
}

void TStandardStrategy::StudySecond() {
  TTwoLineStrategy::StudySecond();
  ++book_seconds_;
  TUserBookConfig& config = book_ref_.Config();
  // The seconds are kept in memory and also stored as keys every second.
  const int today = config.Key(BookKey::kStudySecondsToday) + 1;
  const int total = config.Key(BookKey::kStudySecondsTotal) + 1;
  config.Set(BookKey::kStudySecondsToday, today);
  config.Set(BookKey::kStudySecondsTotal, total);
  config.SetKey(User().Number(), book_ref_.Number(), today, BookKey::kStudySecondsToday);
  config.SetKey(User().Number(), book_ref_.Number(), total, BookKey::kStudySecondsTotal);
  char text[48];
  // Shows minutes of this book's session, then of today: 125 and 3700 seconds show "2(61)M".
  std::snprintf(text, sizeof text, "%d(%d)M", book_seconds_ / 60, today / 60);
  SetStatus(screen::kStudyTime, text);
}

void TStandardStrategy::Command(int code) {
  const int key = code - vk::kCommandBase;
  // Keys 1 to 9 give their own states, and 0 gives state 10.
  if (key >= '1' && key <= '9') {
    SetState(key - '0');
    return;
  }
  switch (key) {
    case vk::kDelete: DeleteItem(); return;
    case '0': SetState(10); return;
    case vk::kOemPlus: SetState(BookKey::kRememberedGrade); return;
    case 'H': ToggleGradedAnswers(); return;
    // Only Ctrl+Z takes back a pass; a plain Z goes to the base class.
    case 'Z':
      if (CtrlHeld()) {
        TakeBackLastPass();
        return;
      }
      break;
    case 'K': PassScreen(); return;
    case 'M': CycleBookMode(); return;
    case 'P': world_.Host().OpenPrinting(book_ref_); return;
    case vk::kF5: Reload(); return;
    default: break;
  }
  TTwoLineStrategy::Command(code);
}

}  // namespace zidezo
