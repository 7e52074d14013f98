/*
 * Picks background files and drives background music from clock ticks. FilesOfKinds lists the
 * matching files of a folder in sorted order. ChooseBackgroundFile resolves mode 1 to the chosen
 * file and mode 2 to a random listed file. TBackgroundMusic::Tick compares the settings with the
 * last ones it saw. It then keeps the chosen file looping, or loads a random file that has not
 * failed once the previous one has stopped. Load records failed files in a set and returns a
 * message only for the first failure, until Reload or a settings change.
 */
#include "media/Background.h"

#include <algorithm>
#include <system_error>

#include "base/Text.h"
#include "base/WordFiles.h"
#include "media/AudioMedia.h"

namespace zidezo {

std::vector<std::filesystem::path> FilesOfKinds(const std::filesystem::path& folder,
                                                std::span<const std::string_view> extensions) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  // The error_code overloads never throw, and the loop stops at the first error, so a missing or
  // unreadable folder gives an empty list.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string extension = it->path().extension().string();
    const bool wanted = std::any_of(extensions.begin(), extensions.end(),
                                    [&](std::string_view kind) { return EqualsNoCase(extension, kind); });
    if (wanted && IsFile(it->path())) files.push_back(it->path());
  }
  // Sorting makes the order independent of directory order, so a given random index always picks
  // the same file.
  std::sort(files.begin(), files.end());
  return files;
}

std::optional<std::filesystem::path> ChooseBackgroundFile(int mode, const std::filesystem::path& folder,
                                                          std::string_view chosen,
                                                          std::span<const std::string_view> extensions,
                                                          const TRandomIndex& random) {
  if (mode == 1) {
    std::optional<std::filesystem::path> file = WordFile(folder, chosen, "");
    if (file && IsFile(*file)) return file;
    return std::nullopt;
  }
  if (mode != 2) return std::nullopt;
  const std::vector<std::filesystem::path> files = FilesOfKinds(folder, extensions);
  if (files.empty()) return std::nullopt;
  // The modulo keeps the index in range even if the random function returns the count or more.
  return files[random(files.size()) % files.size()];
}

TBackgroundMusic::TBackgroundMusic(IAudioOutput& output, ITimerFactory& timers, TRandomIndex random)
    : output_(output), timers_(timers), random_(std::move(random)) {}

TBackgroundMusic::~TBackgroundMusic() = default;

std::string TBackgroundMusic::Playing() const {
  return player_ && player_->GetState() != TAudioMedia::kStopped ? player_->FileName() : std::string();
}

std::string TBackgroundMusic::Load(const std::filesystem::path& file, bool loop) {
  // The player is created on the first load and reused for every later file.
  if (!player_) player_ = std::make_unique<TAudioMedia>(output_, timers_);
  std::string error;
  if (!player_->LoadFromFile(file.string(), error)) {
    failed_.insert(file);
    // The file stays in failed_ either way; later failures return nothing until reported_ is
    // cleared.
    if (reported_) return {};
    reported_ = true;
    return "背景音乐无法播放：" + error;
  }
  player_->SetLoop(loop);
  return {};
}

void TBackgroundMusic::Reload() {
  if (player_) player_->Stop();
  player_.reset();
  failed_.clear();
  reported_ = false;
}

std::string TBackgroundMusic::Tick(const TSettings& settings) {
  // A change of settings forgives earlier failures and stops the current sound, so the code below
  // starts afresh.
  if (!(settings == settings_)) {
    settings_ = settings;
    failed_.clear();
    reported_ = false;
    if (player_) player_->Stop();
  }
  // Any mode other than 1 or 2 drops the player, so Playing returns empty.
  if (settings.mode != 1 && settings.mode != 2) {
    player_.reset();
    return {};
  }
  const bool stopped = !player_ || player_->GetState() == TAudioMedia::kStopped;
  if (settings.mode == 1) {
    const std::optional<std::filesystem::path> file =
        ChooseBackgroundFile(1, settings.folder, settings.chosen, kMusicKinds, random_);
    if (!file || failed_.count(*file) > 0) return {};
    // When the player holds some other file, or no player exists yet, the chosen file is loaded to
    // loop.
    if (!player_ || player_->FileName() != file->string()) return Load(*file, true);
    // Restarts the same chosen file from its start once it has stopped.
    if (stopped) {
      player_->SetLoop(true);
      player_->PlayFromStart();
    }
    return {};
  }
  // Mode 2 leaves a playing file alone; only after it stops is another random file, minus the
  // failed ones, loaded without looping.
  if (!stopped) return {};
  std::vector<std::filesystem::path> files = FilesOfKinds(settings.folder, kMusicKinds);
  files.erase(std::remove_if(files.begin(), files.end(), [&](const auto& file) { return failed_.count(file) > 0; }),
              files.end());
  // Once every file has failed, each tick returns nothing until the settings change or Reload is
  // called.
  if (files.empty()) return {};
  return Load(files[random_(files.size()) % files.size()], false);
}

}  // namespace zidezo
