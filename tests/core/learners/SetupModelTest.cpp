/*
 * Table-driven checks of the setup dialogs' model functions; none of them opens an installation.
 * They cover which change bits a dialog's edits raise, which page a focus group opens, day labels
 * and day offsets, letter keys and review boxes, and the state panel. They also cover how list,
 * number and check controls show and store a key, and the naming, copying and filtering of chosen
 * picture and music files. Each case table pairs inputs with the expected result and streams a
 * case name or value into the failure message, so a failing row can be found.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "TestSupport.h"
#include "learners/BookSetupModel.h"
#include "learners/SetupModel.h"
#include "learners/UserBookConfig.h"
#include "learners/UserConfig.h"

namespace zidezo {
namespace {

using namespace UserKey;

// Opening values of a learner who hears recordings, with keys 8 and 10 (not on the dialog) at 0.
TKeyValues Opening() {
  // Keys left out of this map are absent. A case that sets kFirstColumnWidth or kFontSize adds a
  // key rather than changing one.
  return {{kPronunciation, 0}, {kShowReciteState, 1}, {kShowExampleTranslation, 1}, {kReadingFontSize, 12},
          {kReadingFont, 0},   {kSpeechRate, 0},      {kSpeechVolume, 100},         {kShowTipBar, 0}};
}

// Each case starts from Opening() and overwrites only the listed keys before computing the mask.
TEST(ChangeMaskTest, NamesWhatTheDialogChanged) {
  const struct {
    const char* name;
    TKeyValues changes;
    int mask;
  } cases[] = {
      {"nothing", {}, 0},
      {"example translation", {{kShowExampleTranslation, 0}}, ChangeBit::kLayout},
      {"tip bar", {{kShowTipBar, 1}}, ChangeBit::kLayout},
      {"first column width not 0 though unchanged", {{kFirstColumnWidth, 140}}, ChangeBit::kLayout},
      {"font size not 0", {{kFontSize, 12}}, ChangeBit::kLayout},
      {"recite state", {{kShowReciteState, 0}}, ChangeBit::kReciteState},
      {"reading font size", {{kReadingFontSize, 14}}, ChangeBit::kReading},
      {"reading font", {{kReadingFont, 1}}, ChangeBit::kReading},
      {"pronunciation", {{kPronunciation, 1}}, ChangeBit::kVoice},
      {"rate under recordings", {{kSpeechRate, 5}}, 0},
      {"volume under no sound", {{kPronunciation, 2}, {kSpeechVolume, 5}}, ChangeBit::kVoice},
      {"rate under synthesis", {{kPronunciation, 1}, {kSpeechRate, 5}}, ChangeBit::kVoice},
      {"everything", {{kShowTipBar, 1}, {kShowReciteState, 0}, {kReadingFont, 1}, {kPronunciation, 1}}, 0x2D},
  };
  for (const auto& test : cases) {
    TKeyValues after = Opening();
    for (const auto& [key, value] : test.changes) after[key] = value;
    // Opening() is called a second time, so the before map is fresh and never aliases after.
    EXPECT_EQ(SetupChangeMask(Opening(), after), test.mask) << test.name;
  }
}

// Groups 1, 2, 4 and 17 open Basic; 5, 9 and 18 open Other; 20, 21 and 22 open the word-book,
// sentence-book and user pages. Every other listed group, including 0, -3 and 99, falls to
// Advanced.
TEST(SetupPagesTest, FocusGroupsOpenTheirPage) {
  const struct {
    int group;
    TSetupPage page;
  } cases[] = {{0, TSetupPage::Advanced},  {-3, TSetupPage::Advanced}, {1, TSetupPage::Basic},
               {2, TSetupPage::Basic},     {4, TSetupPage::Basic},     {17, TSetupPage::Basic},
               {5, TSetupPage::Other},     {9, TSetupPage::Other},     {18, TSetupPage::Other},
               {3, TSetupPage::Advanced},  {12, TSetupPage::Advanced}, {16, TSetupPage::Advanced},
               {19, TSetupPage::Advanced}, {23, TSetupPage::Advanced}, {99, TSetupPage::Advanced},
               {20, TSetupPage::WordBooks}, {21, TSetupPage::SentenceBooks}, {22, TSetupPage::Users}};
  for (const auto& test : cases) EXPECT_EQ(SetupPageOfFocusGroup(test.group), test.page) << test.group;
}

// In the book dialog, an unlisted group such as 0 or 99 falls to Basic, not to Advanced.
TEST(SetupPagesTest, FocusGroupsOpenTheirBookSetupPage) {
  const struct {
    int group;
    TBookSetupPage page;
  } cases[] = {{0, TBookSetupPage::Basic},      {1, TBookSetupPage::Basic},     {23, TBookSetupPage::Basic},
               {99, TBookSetupPage::Basic},     {2, TBookSetupPage::Review},    {15, TBookSetupPage::Review},
               {34, TBookSetupPage::Review},    {3, TBookSetupPage::Other},     {19, TBookSetupPage::Other},
               {32, TBookSetupPage::Other},     {5, TBookSetupPage::Advanced},  {33, TBookSetupPage::Advanced},
               {7, TBookSetupPage::Initialise}, {35, TBookSetupPage::Initialise}};
  for (const auto& test : cases) EXPECT_EQ(BookSetupPageOfFocusGroup(test.group), test.page) << test.group;
}

// 0, -1 and -2 have words of their own. From -3 on, the count is written into 前N天, so -10000 gives
// 前10000天.
TEST(DayLabelTest, NamesTheFirstDaysAndCountsTheRest) {
  const struct {
    int days;
    const char* label;
  } cases[] = {{0, "今天"}, {-1, "昨天"}, {-2, "前天"}, {-3, "前3天"}, {-10000, "前10000天"}};
  for (const auto& test : cases) EXPECT_EQ(DayLabel(test.days), test.label) << test.days;
}

// A picked date becomes a direction and a day count, and the key stores this as a signed offset.
// For example, 44995 against 45000 gives count 5, not ahead, and key -5. Reading key -5 back and
// applying it to 45000 must return 44995. Today is count 0 and not ahead.
TEST(DayOffsetTest, DirectionCountAndDateStayInStep) {
  const int today = 45000;
  const struct {
    const char* name;
    int picked;
    bool ahead;
    int count;
    int key;
  } cases[] = {{"five days back", today - 5, false, 5, -5},
               {"today", today, false, 0, 0},
               {"three days ahead", today + 3, true, 3, 3}};
  for (const auto& test : cases) {
    const TDayOffset offset = DayOffsetOfDate(today, test.picked);
    EXPECT_EQ(offset.ahead, test.ahead) << test.name;
    EXPECT_EQ(offset.count, test.count) << test.name;
    EXPECT_EQ(KeyOfDayOffset(offset), test.key) << test.name;
    const TDayOffset shown = DayOffsetOfKey(test.key);
    EXPECT_EQ(shown.ahead, test.ahead) << test.name;
    EXPECT_EQ(shown.count, test.count) << test.name;
    EXPECT_EQ(DateOfDayOffset(today, shown), test.picked) << test.name;
  }
}

// Positions run from 0 for 'A' to 25 for 'Z', so 'M' is 12. Any stored code outside 'A'..'Z',
// lower case included, shows 0 on the first-letter key and 25 on the last-letter key. LetterCode
// turns a position back into 'A' + position, and -1 into 'A'.
TEST(LetterKeyTest, CodesOutsideTheAlphabetShowTheListsDefault) {
  const struct {
    int key;
    int stored;
    int position;
  } cases[] = {{BookKey::kFirstLetter, 'A', 0},  {BookKey::kFirstLetter, 'M', 12}, {BookKey::kFirstLetter, -1, 0},
               {BookKey::kFirstLetter, 'a', 0},  {BookKey::kLastLetter, 'Z', 25},  {BookKey::kLastLetter, 0, 25},
               {BookKey::kLastLetter, 200, 25}, {BookKey::kLastLetter, 'C', 2}};
  for (const auto& test : cases) {
    EXPECT_EQ(LetterPosition(test.key, test.stored), test.position) << test.key << " " << test.stored;
    EXPECT_EQ(LetterCode(test.position), 'A' + test.position);
  }
  EXPECT_EQ(LetterCode(-1), 'A');
}

// Grades 1 to 11 use bit 1 << (grade - 1), so 4 gives 8 and 11 gives 0x400. Grade 0 takes the next
// bit, 0x800. Grades outside 0..11 have no bit.
TEST(ReviewBitsTest, EachBoxOwnsItsBit) {
  const struct {
    int grade;
    int bit;
  } cases[] = {{0, 0x800}, {1, 1}, {2, 2}, {4, 8}, {10, 0x200}, {11, 0x400}, {12, 0}, {-1, 0}};
  for (const auto& test : cases) {
    EXPECT_EQ(ReviewGradeBit(test.grade), test.bit) << test.grade;
    // A grade without a bit has nothing to set or clear, so only the bit lookup is checked for it.
    if (test.bit == 0) continue;
    EXPECT_TRUE(ReviewBoxChecked(WithReviewBox(0, test.grade, true), test.grade)) << test.grade;
    EXPECT_EQ(WithReviewBox(kAllReviewBoxes, test.grade, false), kAllReviewBoxes & ~test.bit) << test.grade;
  }
  int bits = 0;
  // Setting every grade from 0 to 11 into an empty mask must give exactly kAllReviewBoxes, so the
  // twelve bits are distinct and cover that constant.
  for (int grade = 0; grade <= 11; ++grade) bits = WithReviewBox(bits, grade, true);
  EXPECT_EQ(bits, kAllReviewBoxes);
}

// Builds eleven named slots. Slot 0 holds 9, and slot s from 1 on holds 5 - s, so the values run
// 9, 4, 3, 2, 1 and on down to -5.
TStateSlots Slots() {
  TStateSlots slots;
  const char* names[] = {"牢记", "记得", "模糊", "忘记", "陌生", "五", "六", "七", "八", "九", "十"};
  for (int slot = 0; slot < kStateSlots; ++slot) {
    // Names are looked up by slot number, so a slot's name and value always belong to the same
    // index.
    slots.names[static_cast<std::size_t>(slot)] = names[slot];
    slots.values[static_cast<std::size_t>(slot)] = slot == 0 ? 9 : 5 - slot;
  }
  return slots;
}

// Count position 0 shows three slots and position 1 shows four; position 20, beyond the list,
// shows all eleven. The default grade key picks a shown slot. Key 0 lands on slot 0, key 4 is past
// three shown slots and takes the last, and key 13 is read mod 11 as slot 2. remembered_standard
// is always slot 0's value.
TEST(StatePanelTest, ShowsTheFirstSlotsForTheCount) {
  const struct {
    const char* name;
    int count_position;
    int default_grade_key;
    std::vector<std::string> labels;
    int default_position;
  } cases[] = {
      {"three states", 0, 1, {"牢记(9)", "记得(4)", "模糊(3)"}, 1},
      {"default grade 11 is slot 0", 0, 0, {"牢记(9)", "记得(4)", "模糊(3)"}, 0},
      {"a default beyond the list takes the last", 0, 4, {"牢记(9)", "记得(4)", "模糊(3)"}, 2},
      {"key 79 read mod 11", 1, 13, {"牢记(9)", "记得(4)", "模糊(3)", "忘记(2)"}, 2},
      {"a count beyond the list shows eleven", 20, 10, {}, 10},
  };
  for (const auto& test : cases) {
    const TStatePanel panel = StatePanelOf(Slots(), test.count_position, test.default_grade_key);
    if (!test.labels.empty()) {
      EXPECT_EQ(panel.labels, test.labels) << test.name;
    } else {
      EXPECT_EQ(panel.labels.size(), 11u) << test.name;
    }
    EXPECT_EQ(panel.default_grades.size(), panel.labels.size()) << test.name;
    EXPECT_EQ(panel.default_grade_position, test.default_position) << test.name;
    EXPECT_EQ(panel.remembered_standard, 9) << test.name;
  }
  TStateSlots slots = Slots();
  // A slot outside 0..10 reads as 10, and SetValue ignores it. Setting slot 0 to 12 moves
  // remembered_standard to 12.
  EXPECT_EQ(slots.Value(11), 10);
  EXPECT_EQ(slots.Value(-1), 10);
  slots.SetValue(11, 99);  // ignored
  slots.SetValue(0, 12);
  EXPECT_EQ(StatePanelOf(slots, 0, 0).remembered_standard, 12);
}

// ShownValue maps a stored key to what its control shows. StoredValue gets the stored value plus
// the unedited shown value and returns what would be saved. A list shows and saves 0 for a
// position it does not offer, such as 7 or -1 on 0..3. With a 0..0 range, the entries argument
// sets the list's length. A number is shown clamped to its range, but the stored value is kept.
// CheckExactly1 counts only 1 as checked, while Check turns 2 into a stored 1.
TEST(KeyControlTest, ListsNeverShowOrStoreAPositionTheyDoNotOffer) {
  const TKeyControl review_answer{BookKey::kReviewAnswer, TKeyControl::Kind::List, 0, 3};
  const TKeyControl book_mode{BookKey::kBookMode, TKeyControl::Kind::List, 0, 4};
  const TKeyControl items{BookKey::kItemsPerPage, TKeyControl::Kind::Number, 5, 500};
  const TKeyControl example{BookKey::kShowExample, TKeyControl::Kind::CheckExactly1, 0, 1};
  const TKeyControl capitals{BookKey::kShowCapitals, TKeyControl::Kind::Check, 0, 1};
  const struct {
    const char* name;
    TKeyControl control;
    int stored;
    int entries;
    int shown;
    int stored_untouched;
  } cases[] = {
      {"key 39 = 7", review_answer, 7, 0, 0, 0},
      {"key 39 = -1", review_answer, -1, 0, 0, 0},
      {"key 39 = 2", review_answer, 2, 0, 2, 2},
      {"book mode 4 shows plan", book_mode, 4, 0, 0, 0},
      {"a category beyond the list", {BookKey::kCategoryFilter, TKeyControl::Kind::List, 0, 0}, 5, 3, 0, 0},
      {"a category in the list", {BookKey::kCategoryFilter, TKeyControl::Kind::List, 0, 0}, 2, 3, 2, 2},
      {"a list without entries", {BookKey::kCategoryFilter, TKeyControl::Kind::List, 0, 0}, 2, 0, 0, 0},
      {"items above the range shown clamped, kept", items, 1000, 0, 500, 1000},
      {"items below the range shown clamped, kept", items, 1, 0, 5, 1},
      {"example 2 shows unchecked", example, 2, 0, 0, 0},
      {"capitals 2 shows checked", capitals, 2, 0, 1, 1},
  };
  for (const auto& test : cases) {
    const int shown = ShownValue(test.control, test.stored, test.entries);
    EXPECT_EQ(shown, test.shown) << test.name;
    EXPECT_EQ(StoredValue(test.control, test.stored, shown), test.stored_untouched) << test.name;
  }
  // The shown 400 differs from the clamped 500, so it counts as an edit and replaces the stored
  // 1000.
  EXPECT_EQ(StoredValue(items, 1000, 400), 400) << "a changed number is stored";
}

// Every control's key must be a dialog key and the two tables must be the same length. So as long
// as controls do not repeat a key, each dialog key has a control.
TEST(KeyControlTest, TheTablesCoverTheDialogsKeys) {
  for (const auto& control : SetupControls()) {
    const auto& keys = SetupDialogKeys();
    EXPECT_NE(std::find(keys.begin(), keys.end(), control.key), keys.end()) << control.key;
  }
  EXPECT_EQ(SetupControls().size(), SetupDialogKeys().size());
  const auto& book_keys = BookSetupKeys();
  // Keys the book dialog must offer.
  for (int key : {1, 3, 4, 8, 26, 41, 42, 60, 72, 79, 80, 88}) {
    EXPECT_NE(std::find(book_keys.begin(), book_keys.end(), key), book_keys.end()) << key;
  }
  // Keys the book dialog must leave out.
  for (int key : {27, 28, 29, 30, 65}) {
    EXPECT_EQ(std::find(book_keys.begin(), book_keys.end(), key), book_keys.end()) << key;
  }
}

// Names are tried as a.jpg, then a1.jpg, a2.jpg and so on, and the first absent one is taken, so
// with b2.mp3 present the gap b1.mp3 is used. Files from earlier cases stay in the shared folder;
// the third case uses another base name, so they do not affect it.
TEST(CopyNameTest, ChoosesTheFirstFreeNumberedName) {
  testing::TemporaryFolder folder;
  const auto touch = [&](const std::string& name) { std::ofstream(folder.Path() / name) << name; };
  const struct {
    const char* name;
    std::vector<std::string> present;
    const char* chosen;
    const char* copy;
  } cases[] = {
      {"a free name", {}, "a.jpg", "a.jpg"},
      {"a.jpg and a1.jpg present", {"a.jpg", "a1.jpg"}, "a.jpg", "a2.jpg"},
      {"a gap is used", {"b.mp3", "b2.mp3"}, "b.mp3", "b1.mp3"},
  };
  for (const auto& test : cases) {
    for (const auto& name : test.present) touch(name);
    EXPECT_EQ(FreeCopyName(folder.Path(), test.chosen), test.copy) << test.name;
  }
}

// The chosen file arrives under the first free name, so the file already called a.jpg keeps its
// text and the setting must point at a1.jpg.
TEST(CopyNameTest, CopiesAChosenFileWithoutOverwriting) {
  testing::TemporaryFolder folder;
  const auto user_folder = folder.Path() / "Setting" / "7" / "DeskTop";
  std::filesystem::create_directories(folder.Path() / "elsewhere");
  std::filesystem::create_directories(user_folder);
  std::ofstream(folder.Path() / "elsewhere" / "a.jpg") << "new";
  std::ofstream(user_folder / "a.jpg") << "old";
  std::string error;
  EXPECT_EQ(CopyIntoUserFolder(folder.Path() / "elsewhere" / "a.jpg", user_folder, error), "a1.jpg")
      << error << ": the setting names the copy of the chosen file";
  std::ifstream old_file(user_folder / "a.jpg"), new_file(user_folder / "a1.jpg");
  std::string old_text, new_text;
  // Each file holds one word, so reading a single token with >> gets its whole text.
  old_file >> old_text;
  new_file >> new_text;
  EXPECT_EQ(old_text, "old");
  EXPECT_EQ(new_text, "new");
  // The file already in the folder is not copied again.
  EXPECT_EQ(CopyIntoUserFolder(user_folder / "a.jpg", user_folder, error), "a.jpg") << error;
  // No a2.jpg appears, so the second call made no copy.
  EXPECT_FALSE(std::filesystem::exists(user_folder / "a2.jpg"));
}

// Only .jpg and .bmp count as pictures and only .mp3 and .wav as music, in any letter case. A
// .png, a .jpeg and a bare "jpg" without a dot match neither.
TEST(CopyNameTest, PictureAndMusicFiltersIgnoreLetterCase) {
  const struct {
    const char* file;
    bool picture;
    bool music;
  } cases[] = {{"a.jpg", true, false},  {"a.JPG", true, false},  {"a.Bmp", true, false}, {"a.png", false, false},
               {"a.jpeg", false, false}, {"b.MP3", false, true}, {"b.Wav", false, true}, {"jpg", false, false}};
  for (const auto& test : cases) {
    EXPECT_EQ(IsPictureFile(test.file), test.picture) << test.file;
    EXPECT_EQ(IsMusicFile(test.file), test.music) << test.file;
  }
}

// A name made only of spaces or tabs is refused, while leading spaces before real text are
// accepted.
TEST(NameTest, BlankNamesCannotBeConfirmed) {
  EXPECT_TRUE(IsConfirmableName(" 新书本"));
  EXPECT_FALSE(IsConfirmableName(""));
  EXPECT_FALSE(IsConfirmableName("   "));
  EXPECT_FALSE(IsConfirmableName("\t"));
}

}  // namespace
}  // namespace zidezo
