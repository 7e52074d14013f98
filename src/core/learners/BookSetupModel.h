#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "learners/SetupModel.h"

namespace zidezo {

class TUserBookConfig;

// How a dialog control shows and stores one key.
struct TKeyControl {
  enum class Kind {
    Check,          // 1 or 0
    CheckExactly1,  // shown checked only when the key is exactly 1
    List,           // the position of the chosen entry, 0 .. entries - 1
    Number,         // low .. high
    Value,          // any value: colours, dates, bit sets
  };
  int key = 0;
  Kind kind = Kind::Check;
  int low = 0;   // Number: the range; List: unused
  int high = 0;  // Number: the range; List: the entry count (0: filled at run time)
};

// What a control shows for a stored value: lists their first entry for a value they do not offer
// (entries overrides the count of lists filled at run time), numbers the value clamped to the range.
int ShownValue(const TKeyControl& control, int stored, int entries = 0);
// What "确定" stores: a number stays as stored unless the control was changed, so that a value
// outside the range is not rewritten by merely opening the dialog; the other kinds store what they show.
int StoredValue(const TKeyControl& control, int stored, int shown);

// The user keys of the setup dialog and the book keys of the book setup dialog, with their controls.
const std::vector<TKeyControl>& SetupControls();
const std::vector<TKeyControl>& BookSetupControls();
// The book keys the book setup dialog shows (its controls and the grade keys).
const std::vector<int>& BookSetupKeys();

// The values a user key (book_key false) or a book key may take as its dialog offers them: a check
// 0 .. 1, a list its entries, a number its range. None when any value goes (colours, dates, keys
// without a control, lists filled at run time).
struct TKeyRange {
  int low = 0;
  int high = 0;
};
std::optional<TKeyRange> KeyValueRange(bool book_key, int key);

// The pages of the book setup dialog in tab order.
enum class TBookSetupPage { Basic, Other, Advanced, Review, Initialise };
TBookSetupPage BookSetupPageOfFocusGroup(int group);

// The label of a review window bound (0 .. -10000 days): "今天", "昨天", "前天", "前N天".
std::string DayLabel(int days);

// Book key 26 as the dialog shows it: a direction and a count of days.
struct TDayOffset {
  bool ahead = false;  // "提前时间"; otherwise "顺延时间"
  int count = 0;
};
TDayOffset DayOffsetOfKey(int key);
int KeyOfDayOffset(const TDayOffset& offset);
// Picking a date on the date picker; today and picked are day numbers.
TDayOffset DayOffsetOfDate(int today, int picked);
int DateOfDayOffset(int today, const TDayOffset& offset);

// The letter lists "起始单词：" (key 3) and "终止单词：" (key 4): a key holds the character code.
// A code outside "A" .. "Z" shows "A" for the first list and "Z" for the last.
int LetterPosition(int key, int stored);
int LetterCode(int position);

// Review state boxes of key 60: grade 0 is "状态未设定" (0x800), grades 1 .. 10 bit grade - 1,
// grade 11 0x400.
int ReviewGradeBit(int grade);
bool ReviewBoxChecked(int bits, int grade);
int WithReviewBox(int bits, int grade, bool checked);
inline constexpr int kAllReviewBoxes = 0xFFF;

// The eleven state slots of the dialog: slot 0 is grade 11 (book key 1), slots 1 .. 10 grades 1 .. 10.
inline constexpr int kStateSlots = 11;
int GradeOfSlot(int slot);
struct TStateSlots {
  std::array<int, kStateSlots> values{};
  std::array<std::string, kStateSlots> names;
  // A slot outside 0 .. 10 reads as 10 and is not written.
  int Value(int slot) const;
  void SetValue(int slot, int value);
};
TStateSlots StateSlotsOf(const TUserBookConfig& config);
void WriteStateSlots(const TStateSlots& slots, TUserBookConfig& config);

// The state panel for a position of "记忆状态个数：" (0 "三个" .. 8 "十一个").
struct TStatePanel {
  std::vector<int> shown_slots;               // shown labels, in order
  std::vector<std::string> labels;            // "%s(%d)" with name and value
  std::vector<std::string> default_grades;    // entries of "对书本熟悉程度："
  int default_grade_position = 0;             // key 79 mod 11, else the last entry
  int remembered_standard = 0;                // "牢记标准：", slot 0's value
};
TStatePanel StatePanelOf(const TStateSlots& slots, int count_position, int default_grade_key);
std::string StateLabel(const std::string& name, int value);

// "保存成缺省" of the book setup dialog: the user's defaults of the book's kind (defaults_book: -1
// word books, 0 sentence books) take the shown keys and grade captions of shown, with study
// seconds (keys 28, 29) 0; every other stored default stays.
bool SaveBookSetupDefaults(const TUserBookConfig& shown, int user, int defaults_book, std::string& error);

// The name of a merged or renamed book may be confirmed only when its trimmed text is not empty.
bool IsConfirmableName(const std::string& name);

}  // namespace zidezo
