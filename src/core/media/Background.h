#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <array>
#include <span>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zidezo {

class IAudioOutput;
class ITimerFactory;
class TAudioMedia;

// A random index below the count (count > 0).
using TRandomIndex = std::function<std::size_t(std::size_t count)>;

// The regular files of the folder whose extension is one of the given ones (letter case ignored),
// by name; none for a missing folder.
std::vector<std::filesystem::path> FilesOfKinds(const std::filesystem::path& folder,
                                                std::span<const std::string_view> extensions);

// The background file of a setting (user keys 27, 28, 29): 0 none; 1 the chosen file of the folder
// when it is one; 2 a random file of the kinds in the folder (none in an empty folder). A chosen
// name that would leave the folder is none.
std::optional<std::filesystem::path> ChooseBackgroundFile(int mode, const std::filesystem::path& folder,
                                                          std::string_view chosen,
                                                          std::span<const std::string_view> extensions,
                                                          const TRandomIndex& random);

inline constexpr std::array<std::string_view, 2> kPictureKinds = {".bmp", ".jpg"};
inline constexpr std::array<std::string_view, 2> kMusicKinds = {".mp3", ".wav"};

// The learner's background music: his chosen file over and over (mode 1), or random files of his
// music folder one after another (mode 2). A file that cannot be played is not tried again until
// the settings change.
class TBackgroundMusic {
 public:
  struct TSettings {
    int mode = 0;  // user key 29
    std::filesystem::path folder;
    std::string chosen;
    bool operator==(const TSettings&) const = default;
  };

  TBackgroundMusic(IAudioOutput& output, ITimerFactory& timers, TRandomIndex random);
  ~TBackgroundMusic();

  // Called on every clock tick. Returns a message the first time a file cannot be played.
  std::string Tick(const TSettings& settings);
  // The next tick plays afresh: the chosen file from its start, or another random file; files
  // that could not be played are tried again.
  void Reload();
  // The file playing now; empty when none.
  std::string Playing() const;
  TAudioMedia* Player() { return player_.get(); }

 private:
  std::string Load(const std::filesystem::path& file, bool loop);

  IAudioOutput& output_;
  ITimerFactory& timers_;
  TRandomIndex random_;
  std::unique_ptr<TAudioMedia> player_;
  TSettings settings_;
  std::set<std::filesystem::path> failed_;
  bool reported_ = false;
};

}  // namespace zidezo
