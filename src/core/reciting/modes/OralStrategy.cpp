/*
 * Adds a speaking practice panel to the word and sentence book modes. TOralPractice caches one
 * TSpeakingMedia per item number and lays out its labels, two waveforms, a result line and four
 * buttons from the word list's position. It refreshes them whenever the current media reports a
 * change. TOralMode wraps a book mode class: each Display hands the selected item to the practice,
 * and unmodified keys go to Backspace passing and the practice before the book mode. Removing a
 * row or resetting drops cached media, and the current media (media_ with item_number_) is stopped
 * before another item takes over or the mode is left.
 */
#include "reciting/modes/OralStrategy.h"

#include <algorithm>

#include "base/Text.h"
#include "learners/DataCenter.h"
#include "learners/ScreenNames.h"
#include "learners/User.h"
#include "learners/UserBook.h"
#include "learners/Word.h"
#include "media/AudioOutput.h"
#include "media/SpeakingMedia.h"
#include "reciting/engine/QueueWorld.h"
#include "reciting/modes/BookModes.h"

namespace zidezo {

namespace {

constexpr int kWordHeight = 40;
constexpr int kTranslationHeight = 56;
constexpr int kPictureSize = 120;
constexpr int kPictureNarrowing = 240;
constexpr int kButtonWidth = 130;
constexpr int kButtonHeight = 32;
constexpr int kPanelHeight = 50;
constexpr TColour kEndColour = 0x0000FF;
constexpr TColour kResultColour = 0xFF0000;
constexpr TColour kBlackBox = 0x000000;
constexpr const char* kEnd = "背记结束！";
constexpr const char* kCaption = "提醒";
// S, D, F and Enter, in the same order as the captions and enabled flags in Refresh and the cases
// in Command.
constexpr int kButtonKeys[4] = {'S', 'D', 'F', vk::kReturn};

}  // namespace

// The name suffix is one above the world's mode count at construction: "3" when two modes are
// open.
TOralPractice::TOralPractice(TStandardStrategy& mode, TQueueWorld& world, bool sentence_mode)
    : mode_(mode), world_(world), sentence_mode_(sentence_mode), suffix_(std::to_string(world.ModeCount() + 1)) {}

TOralPractice::~TOralPractice() { Clear(); }

IAudioOutput& TOralPractice::Output() {
  // The world's practice output is used when there is one; otherwise a virtual output is made once
  // and kept for the practice's lifetime.
  if (world_.Services().practiceOutput != nullptr) return *world_.Services().practiceOutput;
  if (!virtual_output_) virtual_output_ = std::make_unique<TVirtualAudioOutput>();
  return *virtual_output_;
}

TScreenElement& TOralPractice::Element(const char* role, TElementKind kind) {
  return world_.Screen().Add(Name(role), kind);
}

void TOralPractice::Clear() {
  // Every cached media stops recording before the cache is emptied, and media_ is cleared because
  // it points into the cache.
  for (auto& [key, media] : cache_) media->StopRecording();
  media_ = nullptr;
  item_number_ = 0;
  cache_.clear();
  messages_.clear();
}

void TOralPractice::Drop(int item_number) {
  // Media are keyed by the item number as text, and an unknown number does nothing. Dropping the
  // current media also clears media_ and item_number_, so nothing refers to the erased object.
  const std::string key = std::to_string(item_number);
  const auto found = cache_.find(key);
  if (found == cache_.end()) return;
  found->second->StopRecording();
  if (media_ == found->second.get()) {
    media_ = nullptr;
    item_number_ = 0;
  }
  cache_.erase(found);
  messages_.erase(key);
}

void TOralPractice::Deactivate() {
  // Stops the current media's recording and hides the panel; the cache stays for a later Display.
  if (media_ != nullptr) media_->StopRecording();
  Hide();
}

void TOralPractice::Hide() {
  for (const char* role : {kWordRole, kTranslationRole, kDecorationRole, kPictureRole, kStandardWaveRole, kOwnWaveRole,
                           kResultRole}) {
    if (TScreenElement* element = world_.Screen().Find(Name(role))) element->visible = false;
  }
  for (const char* role : kButtonRoles) {
    if (TScreenElement* element = world_.Screen().Find(Name(role))) element->visible = false;
  }
}

TSpeakingMedia& TOralPractice::MediaOf(const TWord& item) {
  const std::string key = std::to_string(item.number);
  auto found = cache_.find(key);
  // On first use for an item, a standard model is built from the data root's wav folder and the
  // centre's voices, with the sentence text for a sentence item and the name otherwise;
  // pronunciation key 1 puts the voice first.
  if (found == cache_.end()) {
    const bool voice_first = world_.User().Config().Key(UserKey::kPronunciation) == 1;
    const std::string text = item.isSentence ? item.sentenceText : item.name;
    std::string message;
    auto model = MakeStandard(world_.Services().dataRoot / "wav", text, text, &world_.Center().Voices(), voice_first,
                              message);
    auto media = std::make_unique<TSpeakingMedia>(Output(), world_.Services().audioInput, *world_.Services().timers,
                                                  std::move(model), std::nullopt);
    // The callback refreshes only while this media is the current one, so a cached media of
    // another item never repaints the panel.
    media->OnChange = [this, media = media.get()] {
      if (media == media_) Refresh();
    };
    messages_[key] = message;
    found = cache_.emplace(key, std::move(media)).first;
  }
  // model_message_ is set to the item's stored message on every call, whether the media was found
  // or built.
  model_message_ = messages_[key];
  return *found->second;
}

void TOralPractice::Place(bool picture) {
  TScreenModel& screen = world_.Screen();
  const TScreenElement* list = screen.Find(screen::Element(screen::kWordList));
  // Without a word list element nothing is placed.
  if (list == nullptr) return;
  const int left = list->left, top = list->top, width = list->width;
  const auto place = [](TScreenElement& element, int x, int y, int w, int h) {
    element.left = x;
    element.top = y;
    element.width = std::max(0, w);
    element.height = h;
    element.visible = true;
  };
  // The translation starts below the 40-pixel word, the 3-pixel gap, the 2-pixel line and 3 more:
  // top + 48.
  const int translation_top = top + kWordHeight + 3 + 5;
  if (sentence_mode_) {
    // In sentence mode the shared reading element takes the place of word, line and translation,
    // 104 pixels high (40 + 3 + 5 + 56), on the grid's colour.
    if (TScreenElement* reading = screen.Find(screen::Element(screen::kReading))) {
      place(*reading, left, top, width, kWordHeight + 3 + 5 + kTranslationHeight);
      reading->html = false;
      reading->colour = screen.Grid().Colour;
      reading->transparent = false;
      screen.BringToFront(*reading);
    }
  } else {
    // The word label is 240 narrower when a picture is shown, leaving room for the 120-pixel
    // picture at the list's right.
    place(Element(kWordRole, TElementKind::kLabel), left, top, width - (picture ? kPictureNarrowing : 0), kWordHeight);
    TScreenElement& line = Element(kDecorationRole, TElementKind::kLine);
    place(line, left, top + kWordHeight + 3, width, 2);
    place(Element(kTranslationRole, TElementKind::kLabel), left, translation_top, width, kTranslationHeight);
  }
  // The standard waveform starts 50 below the translation and the own waveform 20 below it; with
  // the list at top 0 the standard wave sits at 154.
  const int standard_top = translation_top + kTranslationHeight + 50;
  const int own_top = standard_top + kWaveHeight + 20;
  TScreenElement& standard = Element(kStandardWaveRole, TElementKind::kWaveform);
  place(standard, left + 10, standard_top, width - 20, kWaveHeight);
  standard.text = kStandardCaption;
  standard.colour = kBlackBox;
  TScreenElement& own = Element(kOwnWaveRole, TElementKind::kWaveform);
  place(own, left + 10, own_top, width - 20, kWaveHeight);
  own.text = kOwnCaption;
  own.colour = kBlackBox;
  TScreenElement& result = Element(kResultRole, TElementKind::kLabel);
  // The result line is 180 wide for the media's status, but spans the list less 40 when a model
  // message is to be shown.
  place(result, left + 20, own_top + kWaveHeight + 20, model_message_.empty() ? 180 : width - 40, 26);
  result.fontColour = kResultColour;
  result.fontSize = 14;
  const int panel_top = own_top + kWaveHeight + 50;
  // Four 130-pixel buttons share the width with five equal gaps: width 720 gives gaps of 40 and
  // buttons at left + 40, 210, 380 and 550, each 9 pixels down in the 50-pixel panel.
  const int gap = std::max(0, (width - 4 * kButtonWidth) / 5);
  for (int i = 0; i < 4; ++i) {
    TScreenElement& button = Element(kButtonRoles[i], TElementKind::kButton);
    place(button, left + gap + i * (kButtonWidth + gap), panel_top + (kPanelHeight - kButtonHeight) / 2, kButtonWidth,
          kButtonHeight);
    button.key = kButtonKeys[i];
    button.fontSize = 14;
    screen.BringToFront(button);
  }
}

// Hides the panel and shows the end text in the end colour where the word or the sentence would
// stand; the element keeps its old place when the list is missing.
void TOralPractice::ShowEnd() {
  Hide();
  TScreenModel& screen = world_.Screen();
  const TScreenElement* list = screen.Find(screen::Element(screen::kWordList));
  if (sentence_mode_) {
    if (TScreenElement* reading = screen.Find(screen::Element(screen::kReading))) {
      if (list != nullptr) {
        reading->left = list->left;
        reading->top = list->top;
        reading->width = list->width;
        reading->height = kWordHeight + 3 + 5 + kTranslationHeight;
      }
      reading->html = false;
      reading->text = kEnd;
      reading->fontColour = kEndColour;
      reading->visible = true;
    }
    return;
  }
  TScreenElement& word = Element(kWordRole, TElementKind::kLabel);
  if (list != nullptr) {
    word.left = list->left;
    word.top = list->top;
    word.width = list->width;
    word.height = kWordHeight;
  }
  word.text = kEnd;
  word.fontColour = kEndColour;
  word.visible = true;
}

void TOralPractice::Display(TShownItem* item) {
  TScreenModel& screen = world_.Screen();
  // The word list stays hidden while the practice is shown.
  if (TScreenElement* list = screen.Find(screen::Element(screen::kWordList))) list->visible = false;
  // A null item means nothing is left: the current media stops, is forgotten, and the end text
  // shows.
  if (item == nullptr) {
    if (media_ != nullptr) media_->StopRecording();
    media_ = nullptr;
    item_number_ = 0;
    ShowEnd();
    screen.Changed();
    return;
  }
  const TWord& word = *item->word;
  // Moving to another item stops the previous media's recording before the new one is fetched.
  if (item_number_ != word.number && media_ != nullptr) media_->StopRecording();
  TSpeakingMedia& media = MediaOf(word);
  // Requires the mode to have a current book.
  const TUserBook& book = *mode_.CurrentBook();
  bool picture = false;
  if (sentence_mode_) {
    if (TScreenElement* reading = screen.Find(screen::Element(screen::kReading))) {
      reading->text = Trim(word.sentenceText + "\r\n" + word.explanation);
      reading->fontColour = screen.Grid().FontColour;
    }
  } else {
    const TUserConfig& config = world_.User().Config();
    // The word takes the user's relation colour when relation colours are on and the word has
    // relations, else the text colour, kept to its low 24 bits; font sizes never go below 9.
    const bool related = config.Key(UserKey::kUseRelationColours) == 1 && word.relationCount > 0;
    TScreenElement& label = Element(kWordRole, TElementKind::kLabel);
    label.text = mode_.DisplayName(word);
    label.fontColour = static_cast<TColour>(config.Key(related ? UserKey::kRelationColour : UserKey::kTextColour)) & 0xFFFFFF;
    label.fontSize = std::max(9, book.Config().Key(BookKey::kWordFontSize));
    std::string translation;
    // Symbol and trimmed translation are joined by two blanks, each only if its book flag is set;
    // with only the translation there is no leading blank.
    if (book.Config().Flag(BookKey::kShowPhonetics)) {
      translation = Trim(word.phonetic).empty() ? word.newPhonetic : word.phonetic;
    }
    if (book.Config().Flag(BookKey::kShowTranslation)) {
      translation += (translation.empty() ? "" : "  ") + Trim(word.translation);
    }
    TScreenElement& trans = Element(kTranslationRole, TElementKind::kLabel);
    trans.text = translation;
    trans.fontSize = std::max(9, book.Config().Key(BookKey::kTranslationFontSize));
    // A picture is looked for only when the book shows pictures; whether a file was found decides
    // the word label's width in Place.
    const auto file = book.Config().Flag(BookKey::kShowPicture) ? mode_.PictureFile(word) : std::nullopt;
    picture = file.has_value();
    TScreenElement& image = Element(kPictureRole, TElementKind::kPicture);
    image.picture = picture ? file->string() : std::string();
  }
  Place(picture);
  if (!sentence_mode_) {
    // The picture is positioned after Place: 120 pixels square at the list's top right, 10 pixels
    // in, and brought to front even when hidden.
    TScreenElement& image = Element(kPictureRole, TElementKind::kPicture);
    const TScreenElement* list = screen.Find(screen::Element(screen::kWordList));
    if (list != nullptr) {
      image.left = list->left + list->width - kPictureSize - 10;
      image.top = list->top;
      image.width = kPictureSize;
      image.height = kPictureSize;
    }
    image.visible = picture;
    screen.BringToFront(image);
  }
  mode_.SetStatus(screen::kItemsOnScreen, "");
  // The media becomes current only after the panel is laid out; Refresh then fills buttons, result
  // line and waveforms.
  media_ = &media;
  item_number_ = word.number;
  media.Select(0);
  Refresh();
}

void TOralPractice::Refresh() {
  // Does nothing without a current media or while another mode is on top, so a covered practice
  // does not repaint the shared screen.
  if (media_ == nullptr || world_.TopMode() != &mode_) return;
  TScreenModel& screen = world_.Screen();
  if (sentence_mode_ && !media_->CurrentText().empty()) {
    if (TScreenElement* reading = screen.Find(screen::Element(screen::kReading))) reading->text = media_->CurrentText();
  }
  const bool own = media_->HasOwn();
  // S and F need a recording of the user's own, D needs playable standard sound, and the record
  // button is always enabled, its caption following the recording state.
  const bool enabled[4] = {own, media_->CanPlay(), own, true};
  const char* captions[4] = {"循环对比(S)", "标准发音(D)", "您的发音(F)",
                             media_->IsRecording() ? "停止录音(Enter)" : "开始录音(Enter)"};
  for (int i = 0; i < 4; ++i) {
    TScreenElement& button = Element(kButtonRoles[i], TElementKind::kButton);
    button.text = captions[i];
    button.enabled = enabled[i];
  }
  // A model message from MediaOf takes the place of the media's status text.
  Element(kResultRole, TElementKind::kLabel).text = model_message_.empty() ? media_->StatusText() : model_message_;
  TScreenElement& standard = Element(kStandardWaveRole, TElementKind::kWaveform);
  // Peaks are asked for at each waveform element's width.
  standard.peaks = media_->StandardPeaks(standard.width);
  TScreenElement& own_wave = Element(kOwnWaveRole, TElementKind::kWaveform);
  own_wave.peaks = media_->OwnPeaks(own_wave.width);
  own_wave.recording = media_->IsRecording();
  screen.Changed();
}

bool TOralPractice::Command(int key) {
  if (key == vk::kEscape) {
    // Escape stops a recording but returns false, so the book mode still handles Escape.
    if (media_ != nullptr && media_->IsRecording()) media_->StopRecording();
    return false;
  }
  // Only Enter, Space, D, F and S belong to the practice; they are claimed even without a current
  // media, so then they reach neither the practice nor the book mode.
  if (key != vk::kReturn && key != vk::kSpace && key != 'D' && key != 'F' && key != 'S') return false;
  if (media_ == nullptr) return true;
  switch (key) {
    case vk::kReturn: {
      std::string error;
      // A failed toggle shows its error through WhileCommandRuns; a successful one calls the
      // mode's Show, and neither path reaches the Refresh below.
      if (!media_->ToggleRecord(error)) {
        world_.WhileCommandRuns([&] { world_.Dialogs().Message(error, kCaption); });
        return true;
      }
      mode_.Show();
      return true;
    }
    case vk::kSpace: media_->TogglePause(); break;
    case 'D': media_->PlayStandard(); break;
    // Own playback and comparison are skipped without an own recording, as their buttons are
    // disabled then; the default case is 'S'.
    case 'F':
      if (media_->HasOwn()) media_->PlayOwn();
      break;
    default:
      if (media_->HasOwn()) media_->PlayCompare();
      break;
  }
  Refresh();
  return true;
}

// ---- the two oral modes ----

namespace {

// Backspace passes the item: it is recorded and its practice goes.
bool PassOralItem(TTwoLineStrategy& mode, int key) {
  // Backspace on an empty screen moves on through AdvanceAfterEmpty; otherwise row 0 is removed,
  // and since RowHeight makes each row fill the list, row 0 is the item on show.
  if (key != vk::kBack) return false;
  if (mode.CurrentScreen() == nullptr || mode.CurrentScreen()->items.empty()) {
    mode.AdvanceAfterEmpty();
  } else {
    mode.RemoveRowAndRefresh(0);
  }
  return true;
}

}  // namespace

template <class BookMode>
TOralMode<BookMode>::TOralMode(TQueueWorld& world, TUserBook& book, bool sentence_mode)
    : BookMode(world, book), practice_(*this, world, sentence_mode) {}

template <class BookMode>
TOralMode<BookMode>::~TOralMode() {
  practice_.Clear();
}

template <class BookMode>
void TOralMode<BookMode>::Command(int code) {
  // Only unmodified keys are tried for passing and practice; whichever takes the key stops it from
  // reaching the book mode.
  const int key = code - vk::kCommandBase;
  if (this->Modifiers() == 0 && (PassOralItem(*this, key) || practice_.Command(key))) return;
  BookMode::Command(code);
}

template <class BookMode>
void TOralMode<BookMode>::Display(int page, int part) {
  BookMode::Display(page, part);
  // After the book mode has drawn its page, the selected shown item is handed to the practice; a
  // null item shows the end text.
  practice_.Display(this->SelectedShownItem());
}

template <class BookMode>
void TOralMode<BookMode>::Deactivate() {
  // The practice is stopped and hidden before the book mode deactivates.
  practice_.Deactivate();
  BookMode::Deactivate();
}

template <class BookMode>
void TOralMode<BookMode>::Reset() {
  // Cached media are dropped before the book mode reloads its items, so no media of a former item
  // stays current.
  practice_.Clear();
  BookMode::Reset();
}

template <class BookMode>
int TOralMode<BookMode>::RowHeight(TShownItem&) {
  // Each row is as tall as the list, at least 1, so one item fills the screen.
  return std::max(1, this->ListHeight());
}

template <class BookMode>
bool TOralMode<BookMode>::RemoveRow(int row) {
  // The item number is read before the base removes the row, and the media is dropped only when
  // removal succeeds; an out-of-range row gives number 0.
  const TItemScreen* screen = this->CurrentScreen();
  const TShownItem* item = screen && row >= 0 && row < static_cast<int>(screen->items.size()) ? screen->items[row] : nullptr;
  const int number = item ? item->word->number : 0;
  if (!BookMode::RemoveRow(row)) return false;
  practice_.Drop(number);
  return true;
}

// The two book modes the oral strategies wrap.
template class TOralMode<TStandardStrategy>;
template class TOralMode<TSentenceStandardStrategy>;

TOralStrategy::TOralStrategy(TQueueWorld& world, TUserBook& book) : TOralMode(world, book, false) {
  AdoptOwnMode();
  // The word oral mode adopts its own mode and layer; the sentence mode sets only its title.
  layer_ = kWordOralLayer;
  title_ = "文章";
}

TSentenceOralStrategy::TSentenceOralStrategy(TQueueWorld& world, TUserBook& book) : TOralMode(world, book, true) {
  title_ = "文章";
}

void TSentenceOralStrategy::Deactivate() {
  // The sentence shown above the practice goes with it.
  if (TScreenElement* reading = Screen().Find(screen::Element(screen::kReading))) reading->visible = false;
  TOralMode::Deactivate();
}

// Returns the practice of either oral strategy, or null for any other mode; a null mode also gives
// null, as dynamic_cast of null is null.
TOralPractice* OralPracticeOf(TQueueStrategy* mode) {
  if (auto* oral = dynamic_cast<TOralStrategy*>(mode)) return &oral->Practice();
  if (auto* oral = dynamic_cast<TSentenceOralStrategy*>(mode)) return &oral->Practice();
  return nullptr;
}

}  // namespace zidezo
