/*
 * Supplies the logic behind the setup dialog: which page a focus group opens, which user keys the
 * dialog shows and their values, and storing them as the template user's defaults. It also works
 * out which parts of the world must be reset after "确定". It keeps stored list and number values
 * within what a control offers. It checks a chosen picture or music file and copies it into the
 * user's folder under a name that overwrites nothing. Key maps are compared through ValueOf, so a
 * key left out of a snapshot reads as 0.
 */
#include "learners/SetupModel.h"

#include <algorithm>
#include <system_error>

#include "base/Text.h"
#include "data/AdoChannel.h"
#include "learners/UserConfig.h"

namespace zidezo {

int ValueOf(const TKeyValues& values, int key) {
  const auto found = values.find(key);
  return found == values.end() ? 0 : found->second;
}

TSetupPage SetupPageOfFocusGroup(int group) {
  switch (group) {
    case 1: case 2: case 4: case 17: return TSetupPage::Basic;
    case 5: case 6: case 7: case 9: case 11: case 18: return TSetupPage::Other;
    case 20: return TSetupPage::WordBooks;
    case 21: return TSetupPage::SentenceBooks;
    case 22: return TSetupPage::Users;
    // Any group not listed above, including 0, negative ones and, say, 3, opens the Advanced page.
    default: return TSetupPage::Advanced;
  }
}

const std::vector<int>& SetupDialogKeys() {
  using namespace UserKey;
  // Built once on first call and returned by reference, so every caller shares this one list.
  static const std::vector<int> keys = {
      kUseRelationColours, kRelationColour, kSecondRelationColour, kPronunciation, kSpeakOnClick, kShowReciteState,
      kShowExampleTranslation, kVoice, kReadingFontSize, kSpeechRate, kSpeechVolume, kCentreWindow, kStartFunction,
      kNoteLookedUpWords, kLookUpWindowTime, kRelationDifficulties, kShowBackdrop, kBackdropColour, kCategoryRatings,
      kRelateNotedWords, kShowCategories, kBackdropPicture, kBookPicture, kBackgroundMusic, kReadingFont,
      kExerciseAnswerColour, kExerciseKeyColour, kSubtitleHeight, kSubtitleFontSize, kTypedAnswerBackground,
      kShowTipBar, kTeacherRemarkColour, kExaminationMode};
  return keys;
}

TKeyValues ConfigValues(const TUserConfig& config, const std::vector<int>& keys) {
  TKeyValues values;
  for (int key : keys) values[key] = config.Key(key);
  return values;
}

bool SaveSetupDefaults(TAdoChannel& channel, const TKeyValues& shown, std::string& error) {
  // The template user's configuration is loaded first, so only keys that are both on the dialog
  // list and in shown change. Keys of shown outside that list are ignored.
  TUserConfig defaults(channel);
  if (!defaults.Load(kConfigTemplateUser)) {
    error = channel.LastError();
    return false;
  }
  for (int key : SetupDialogKeys()) {
    if (const auto found = shown.find(key); found != shown.end()) defaults.Set(key, found->second);
  }
  // SaveSettings writes the dialog's keys only; the others of the set are the template's own values.
  if (!defaults.SaveSettings()) {
    error = channel.LastError();
    return false;
  }
  return true;
}

const std::vector<int>& ChangeMaskKeys() {
  using namespace UserKey;
  static const std::vector<int> keys = {kPronunciation, kShowReciteState, kShowExampleTranslation, kFirstColumnWidth,
                                        kFontSize, kReadingFontSize, kSpeechRate, kSpeechVolume, kReadingFont,
                                        kShowTipBar};
  return keys;
}

int SetupChangeMask(const TKeyValues& snapshot, const TKeyValues& after) {
  using namespace UserKey;
  const auto changed = [&](int key) { return ValueOf(snapshot, key) != ValueOf(after, key); };
  int mask = 0;
  // Keys 8 and 10 are not on the dialog, so any value but 0 counts as a change of the layout.
  if (changed(kShowExampleTranslation) || changed(kShowTipBar) || ValueOf(after, kFirstColumnWidth) != 0 ||
      ValueOf(after, kFontSize) != 0) {
    mask |= ChangeBit::kLayout;
  }
  if (changed(kShowReciteState)) mask |= ChangeBit::kReciteState;
  if (changed(kReadingFontSize) || changed(kReadingFont)) mask |= ChangeBit::kReading;
  // Rate and volume count only while pronunciation is 1 after the change. With pronunciation 0
  // before and after, a rate going from 3 to 5 sets no bit; with pronunciation 1 it sets kVoice.
  if (changed(kPronunciation) ||
      (ValueOf(after, kPronunciation) == 1 && (changed(kSpeechRate) || changed(kSpeechVolume)))) {
    mask |= ChangeBit::kVoice;
  }
  return mask;
}

// Examples: stored 2 with 3 entries gives 2; stored 3 or -1 with 3 entries gives 0.
int ListPosition(int stored, int entries) { return stored >= 0 && stored < entries ? stored : 0; }

// std::max keeps std::clamp's low <= high requirement; when high is below low the result is low,
// e.g. Clamped(7, 10, 5) is 10.
int Clamped(int value, int low, int high) { return std::clamp(value, low, std::max(low, high)); }

namespace {

bool HasExtension(const std::filesystem::path& file, std::initializer_list<const char*> extensions) {
  // Lower-cased so ".JPG" matches ".jpg"; a file without an extension matches nothing.
  const std::string extension = ToLowerAscii(file.extension().string());
  return std::any_of(extensions.begin(), extensions.end(), [&](const char* e) { return extension == e; });
}

}  // namespace

bool IsPictureFile(const std::filesystem::path& file) { return HasExtension(file, {".bmp", ".jpg"}); }

bool IsMusicFile(const std::filesystem::path& file) { return HasExtension(file, {".mp3", ".wav"}); }

std::string FreeCopyName(const std::filesystem::path& folder, const std::filesystem::path& file) {
  namespace fs = std::filesystem;
  std::error_code ignored;
  const fs::path name = file.filename();
  // A failing existence check reads as a free name, since its error is ignored.
  if (!fs::exists(folder / name, ignored)) return name.string();
  const std::string stem = name.stem().string();
  const std::string extension = name.extension().string();
  // With "bg.jpg" taken, the candidates are "bg1.jpg", "bg2.jpg" and so on.
  for (int number = 1; number <= 10000; ++number) {
    const std::string candidate = stem + std::to_string(number) + extension;
    if (!fs::exists(folder / candidate, ignored)) return candidate;
  }
  return {};
}

std::optional<std::string> CopyIntoUserFolder(const std::filesystem::path& chosen, const std::filesystem::path& folder,
                                              std::string& error) {
  namespace fs = std::filesystem;
  std::error_code code;
  const fs::path same = folder / chosen.filename();
  // Choosing the very file already in the folder copies nothing and keeps its name.
  if (fs::exists(same, code) && fs::equivalent(chosen, same, code)) return chosen.filename().string();
  fs::create_directories(folder, code);
  const std::string target = FreeCopyName(folder, chosen);
  if (target.empty()) {
    error = "文件夹 " + folder.string() + " 中没有可用的文件名。";
    return std::nullopt;
  }
  // copy_options::none fails rather than overwrite an existing target.
  if (!fs::copy_file(chosen, folder / target, fs::copy_options::none, code)) {
    error = "无法复制 " + chosen.string() + " 到 " + (folder / target).string() + "：" + code.message();
    return std::nullopt;
  }
  return target;
}

}  // namespace zidezo
