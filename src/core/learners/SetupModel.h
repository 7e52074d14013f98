#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zidezo {

class TAdoChannel;
class TUserConfig;

// Key -> value of the keys a dialog shows; a key missing from the map reads as 0.
using TKeyValues = std::map<int, int>;
int ValueOf(const TKeyValues& values, int key);

// The pages of the setup dialog, in tab order.
enum class TSetupPage { Basic, Other, Advanced, WordBooks, SentenceBooks, Users };
// The page a focus group points at; without a focus group (0 or less) the dialog opens on "高  级".
TSetupPage SetupPageOfFocusGroup(int group);

// The user keys the setup dialog shows and stores; "保存为缺省" changes only these in the
// template user's rows.
const std::vector<int>& SetupDialogKeys();
// The values of the given keys of a configuration.
TKeyValues ConfigValues(const TUserConfig& config, const std::vector<int>& keys);

// "保存为缺省": the template user's rows take the shown values of the setup dialog's keys; his other
// keys stay as they are. False with error when storing failed (nothing changed then).
bool SaveSetupDefaults(TAdoChannel& channel, const TKeyValues& shown, std::string& error);

// What a "确定" changed, for the world's reset mask. snapshot holds the values the dialog showed
// at opening (keys it does not show are 0 there); after the configuration once stored.
namespace ChangeBit {
constexpr int kLayout = 1;       // keys 7 or 69 changed, or key 8 or 10 is not 0
constexpr int kVoice = 4;        // key 4 changed, or key 12 or 13 changed under speech synthesis
constexpr int kReciteState = 8;  // key 6 changed
constexpr int kReading = 0x20;   // key 11 or 42 changed
}  // namespace ChangeBit
int SetupChangeMask(const TKeyValues& snapshot, const TKeyValues& after);
// The keys SetupChangeMask reads from the configuration after "确定".
const std::vector<int>& ChangeMaskKeys();

// A list shows a stored position only when it has that entry; otherwise its first entry, so a
// list never stores -1 or a position it does not offer.
int ListPosition(int stored, int entries);
// A number box shows a stored value clamped to its range.
int Clamped(int value, int low, int high);

// "..." of the picture and music fields: a picture must end in ".bmp" or ".jpg", a music file in
// ".mp3" or ".wav", in any letter case.
bool IsPictureFile(const std::filesystem::path& file);
bool IsMusicFile(const std::filesystem::path& file);
// The first name in folder under which a copy of file may go without overwriting anything: the
// file's own name, else name + 1 .. 10000 + extension. Empty when all of them exist.
std::string FreeCopyName(const std::filesystem::path& folder, const std::filesystem::path& file);
// Copies a chosen file into the user's folder (created when missing) unless it already is the file
// of that name there. Returns the name the file goes by in the folder, a numbered one when another
// file had its name (so the setting names the file chosen, not the other); nothing, with error,
// when it cannot be copied.
std::optional<std::string> CopyIntoUserFolder(const std::filesystem::path& chosen, const std::filesystem::path& folder,
                                              std::string& error);

}  // namespace zidezo
