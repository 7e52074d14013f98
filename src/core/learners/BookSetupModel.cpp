/*
 * Links stored configuration key values with what the setup dialogs show, using static tables that
 * give each user and book setup control a kind and a range. KeyValueRange, BookSetupKeys and the
 * show/store conversions all read these same tables, so a change to an entry changes validation,
 * display and the set of keys saved as defaults together. Helpers convert day offsets, letters,
 * review-grade bit masks and grade slots. StateSlotsOf and WriteStateSlots move grade values and
 * captions between a TUserBookConfig and slot arrays. StatePanelOf builds the visible grade list,
 * and SaveBookSetupDefaults writes the shown book's setup into a defaults book.
 */
#include "learners/BookSetupModel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "base/Text.h"
#include "data/AdoChannel.h"
#include "learners/UserBookConfig.h"
#include "learners/UserConfig.h"

namespace zidezo {

namespace {

using Kind = TKeyControl::Kind;
// Builders for {key, kind, low, high}. For List, high is the entry count, and 0 means the count is
// only known when the dialog runs.
TKeyControl Check(int key) { return {key, Kind::Check, 0, 1}; }
TKeyControl CheckExactly1(int key) { return {key, Kind::CheckExactly1, 0, 1}; }
TKeyControl List(int key, int entries) { return {key, Kind::List, 0, entries}; }
TKeyControl Number(int key, int low, int high) { return {key, Kind::Number, low, high}; }
TKeyControl Any(int key) { return {key, Kind::Value, 0, 0}; }

}  // namespace

// Check shows any nonzero value as checked, while CheckExactly1 shows only 1 as checked (a stored
// 2 shows unchecked). List uses the caller's entry count when it is positive and otherwise the
// table's count. Number is clamped, so a speech rate stored as 15 shows as 10.
int ShownValue(const TKeyControl& control, int stored, int entries) {
  switch (control.kind) {
    case Kind::Check: return stored != 0 ? 1 : 0;
    case Kind::CheckExactly1: return stored == 1 ? 1 : 0;
    case Kind::List: return ListPosition(stored, entries > 0 ? entries : control.high);
    case Kind::Number: return Clamped(stored, control.low, control.high);
    case Kind::Value: return stored;
  }
  return stored;
}

int StoredValue(const TKeyControl& control, int stored, int shown) {
  // A Number the user left unchanged keeps its original stored value even when that value is out
  // of range: stored 15 shows 10, and an untouched 10 saves 15 again. Every other case saves what
  // is shown.
  if (control.kind == Kind::Number && shown == ShownValue(control, stored)) return stored;
  return shown;
}

const std::vector<TKeyControl>& SetupControls() {
  using namespace UserKey;
  // Built once on the first call. List(kVoice, 0) takes its entry count from the entries argument
  // of ShownValue.
  static const std::vector<TKeyControl> controls = {
      List(kPronunciation, 3), List(kVoice, 0), Number(kSpeechRate, -10, 10), Number(kSpeechVolume, 0, 100),
      Check(kUseRelationColours), Any(kRelationColour), Any(kSecondRelationColour), Check(kSpeakOnClick),
      Check(kShowReciteState), Check(kShowExampleTranslation), Check(kShowCategories), Check(kNoteLookedUpWords),
      Check(kRelateNotedWords), List(kLookUpWindowTime, 6), List(kStartFunction, 4), Number(kReadingFontSize, 12, 16),
      List(kReadingFont, 2), Any(kRelationDifficulties), Any(kCategoryRatings), Number(kSubtitleHeight, 60, 100),
      Number(kSubtitleFontSize, 10, 16), CheckExactly1(kShowBackdrop), Any(kBackdropColour), Check(kCentreWindow),
      List(kBackdropPicture, 3), List(kBookPicture, 3), List(kBackgroundMusic, 3), Any(kExerciseAnswerColour),
      Any(kExerciseKeyColour), Any(kTypedAnswerBackground), Any(kTeacherRemarkColour), Check(kExaminationMode),
      Check(kShowTipBar)};
  return controls;
}

const std::vector<TKeyControl>& BookSetupControls() {
  using namespace BookKey;
  static const std::vector<TKeyControl> controls = {
      Check(kShowTranslation), Check(kShowExplanation), Check(kShowPhonetics), Check(kShowSynonyms),
      Check(kShowAntonyms), Check(kShowAnalogous), CheckExactly1(kShowMemoryAid), CheckExactly1(kShowExample),
      Check(kShowPicture), Check(kShowCapitals), Check(kShowWordFormation), Check(kShowFurtherRelated),
      Number(kFixedPeriodHours, 1, 10000), List(kGradesInUse, 9), Check(kUseHighlighter), List(kReciteFormat, 10),
      List(kItemOrder, 7), List(kMarkingActsOn, 2), Number(kItemsPerPage, 5, 500), List(kCategoryFilter, 0),
      Any(kReciteStartDay), List(kBookMode, 4), List(kDefaultGrade, 0), Number(kWordFontSize, 6, 24),
      Number(kTranslationFontSize, 6, 24), Any(kListeningColour), Number(kFirstColumnWidth, 80, 260),
      Number(kJudgingTime, 1000, 20000), Number(kRecitingTime, 1000, 20000), Number(kPictureWidth, 50, 200),
      Number(kPictureHeight, 50, 200), Check(kUseItemSpeed), CheckExactly1(kUseDayOffset),
      Number(kDayOffset, -10000, 10000), Check(kFixedBook), Check(kDropOnHighlighter), List(kGradeDisplay, 2),
      Number(kDictationInterval, 2000, 32000), Check(kTranslationOnOpen), Check(kCategoryWordsOnly),
      Check(kReviewWindowOn), Number(kReviewWindowStart, -10000, 0), Number(kReviewWindowEnd, -10000, 0),
      Number(kReviewAbilityLow, 0, 10000), Number(kReviewAbilityHigh, 0, 10000), List(kRoundAtLeast, 2),
      Number(kRoundBound, 0, 30000), List(kReviewGradeAveraging, 3), List(kReviewAbilityAveraging, 3),
      Any(kReviewGrades), List(kReviewAnswer, 3)};
  return controls;
}

std::optional<TKeyRange> KeyValueRange(bool book_key, int key) {
  // Only the first control with a matching key counts. Check kinds give 0..1, List(kPronunciation,
  // 3) gives 0..2, and Number gives its bounds. A List without a count, a Value, or an unknown key
  // has no range.
  for (const TKeyControl& control : book_key ? BookSetupControls() : SetupControls()) {
    if (control.key != key) continue;
    switch (control.kind) {
      case TKeyControl::Kind::Check:
      case TKeyControl::Kind::CheckExactly1: return TKeyRange{0, 1};
      case TKeyControl::Kind::List:
        if (control.high <= 0) return std::nullopt;
        return TKeyRange{0, control.high - 1};
      case TKeyControl::Kind::Number: return TKeyRange{control.low, control.high};
      case TKeyControl::Kind::Value: return std::nullopt;
    }
  }
  return std::nullopt;
}

const std::vector<int>& BookSetupKeys() {
  // The letter and algorithm keys, every book control key and the grade keys, sorted and
  // deduplicated so that a key listed twice is saved once.
  static const std::vector<int> keys = [] {
    std::vector<int> all = {BookKey::kFirstLetter, BookKey::kLastLetter, BookKey::kAbilityAlgorithm,
                            BookKey::kSpeedAlgorithm};
    for (const auto& control : BookSetupControls()) all.push_back(control.key);
    for (int key : TUserBookConfig::GradeKeys()) all.push_back(key);
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
  }();
  return keys;
}

TBookSetupPage BookSetupPageOfFocusGroup(int group) {
  switch (group) {
    case 2: case 15: case 34: return TBookSetupPage::Review;
    case 3: case 6: case 10: case 14: case 16: case 17: case 18: case 19: case 32: return TBookSetupPage::Other;
    case 5: case 11: case 13: case 33: return TBookSetupPage::Advanced;
    case 7: case 35: return TBookSetupPage::Initialise;
    // Any group not listed here opens the Basic page.
    default: return TBookSetupPage::Basic;
  }
}

std::string DayLabel(int days) {
  switch (days) {
    case 0: return "今天";
    case -1: return "昨天";
    case -2: return "前天";
    // Days 0, -1 and -2 have names of their own; other days count back, so -5 gives "前5天".
    default: return "前" + std::to_string(-days) + "天";
  }
}

// The sign gives the direction: 3 becomes {ahead, 3} and -3 becomes {back, 3}. KeyOfDayOffset
// reverses this.
TDayOffset DayOffsetOfKey(int key) { return {key > 0, std::abs(key)}; }

int KeyOfDayOffset(const TDayOffset& offset) { return offset.ahead ? offset.count : -offset.count; }

// The offset is measured from today: with today 100, picked 97 gives {back, 3}, and
// DateOfDayOffset(100, that) gives 97 again.
TDayOffset DayOffsetOfDate(int today, int picked) { return {picked > today, std::abs(picked - today)}; }

int DateOfDayOffset(int today, const TDayOffset& offset) { return today + KeyOfDayOffset(offset); }

int LetterPosition(int key, int stored) {
  // stored is a character code. Anything outside 'A'..'Z' falls to 'Z' for the last-letter key and
  // to 'A' for any other key.
  if (stored >= 'A' && stored <= 'Z') return stored - 'A';
  return key == BookKey::kLastLetter ? 'Z' - 'A' : 0;
}

// Out-of-range positions are clamped, so 30 gives 'Z' and -1 gives 'A'.
int LetterCode(int position) { return 'A' + std::clamp(position, 0, 'Z' - 'A'); }

int ReviewGradeBit(int grade) {
  // Grade 0 and the remembered grade are tested before the 1..10 range, where grade 3 gives 0x4.
  // Any other grade gives 0, so it is never checked and WithReviewBox leaves the bits unchanged.
  if (grade == 0) return 0x800;
  if (grade == BookKey::kRememberedGrade) return 0x400;
  if (grade >= 1 && grade <= 10) return 1 << (grade - 1);
  return 0;
}

bool ReviewBoxChecked(int bits, int grade) {
  const int bit = ReviewGradeBit(grade);
  return bit != 0 && (bits & bit) != 0;
}

int WithReviewBox(int bits, int grade, bool checked) {
  const int bit = ReviewGradeBit(grade);
  return checked ? bits | bit : bits & ~bit;
}

// Slot 0 holds the remembered grade; every other slot holds the grade with its own number.
int GradeOfSlot(int slot) { return slot == 0 ? BookKey::kRememberedGrade : slot; }

int TStateSlots::Value(int slot) const {
  // A slot outside the array reads as 10, and SetValue ignores such a slot.
  return slot >= 0 && slot < kStateSlots ? values[static_cast<std::size_t>(slot)] : 10;
}

void TStateSlots::SetValue(int slot, int value) {
  if (slot >= 0 && slot < kStateSlots) values[static_cast<std::size_t>(slot)] = value;
}

TStateSlots StateSlotsOf(const TUserBookConfig& config) {
  TStateSlots slots;
  for (int slot = 0; slot < kStateSlots; ++slot) {
    const int grade = GradeOfSlot(slot);
    slots.values[static_cast<std::size_t>(slot)] = config.GradeValue(grade);
    slots.names[static_cast<std::size_t>(slot)] = config.GradeCaption(grade);
  }
  return slots;
}

void WriteStateSlots(const TStateSlots& slots, TUserBookConfig& config) {
  for (int slot = 0; slot < kStateSlots; ++slot) {
    const int grade = GradeOfSlot(slot);
    config.Set(TUserBookConfig::GradeKey(grade), slots.values[static_cast<std::size_t>(slot)]);
    config.SetGradeCaption(grade, slots.names[static_cast<std::size_t>(slot)]);
  }
}

std::string StateLabel(const std::string& name, int value) { return name + "(" + std::to_string(value) + ")"; }

TStatePanel StatePanelOf(const TStateSlots& slots, int count_position, int default_grade_key) {
  TStatePanel panel;
  // The position is clamped to 0..8 and then 3 is added, so 3 to 11 slots are shown; position 2
  // shows slots 0..4.
  const int shown = std::clamp(count_position, 0, 8) + 3;
  for (int slot = 0; slot < shown; ++slot) {
    panel.shown_slots.push_back(slot);
    panel.labels.push_back(StateLabel(slots.names[static_cast<std::size_t>(slot)], slots.Value(slot)));
    panel.default_grades.push_back(slots.names[static_cast<std::size_t>(slot)]);
  }
  // The key is reduced into 0..10 even when it is negative (-1 gives 10). A value beyond the shown
  // slots falls to the last one: with 5 shown, 7 gives 4.
  const int wanted = ((default_grade_key % 11) + 11) % 11;
  panel.default_grade_position = wanted < shown ? wanted : shown - 1;
  panel.remembered_standard = slots.Value(0);
  return panel;
}

bool SaveBookSetupDefaults(const TUserBookConfig& shown, int user, int defaults_book, std::string& error) {
  TUserBookConfig stored(shown.Channel());
  if (!stored.Load(user, defaults_book)) {
    error = shown.Channel().LastError();
    return false;
  }
  // A user without stored defaults of this kind takes the shown book's other keys as the start.
  TUserBookConfig defaults = stored.Empty() ? shown : stored;
  for (int key : BookSetupKeys()) defaults.Set(key, shown.Key(key));
  for (int slot = 0; slot < kStateSlots; ++slot) {
    defaults.SetGradeCaption(GradeOfSlot(slot), shown.GradeCaption(GradeOfSlot(slot)));
  }
  // Study time is zeroed so that the defaults carry none of the shown book's time counts.
  defaults.Set(BookKey::kStudySecondsToday, 0);
  defaults.Set(BookKey::kStudySecondsTotal, 0);
  if (!defaults.StoreAll(user, defaults_book)) {
    error = shown.Channel().LastError();
    return false;
  }
  return true;
}

// A name that holds only characters Trim removes cannot be confirmed.
bool IsConfirmableName(const std::string& name) { return !Trim(name).empty(); }

}  // namespace zidezo
