/*
 * Owns two outputs made by the factory, one for the pronouncer and one for the background music,
 * and routes every error text through Report. Pronounce reads the learner's pronunciation key on
 * each call, while Speak always uses synthesis. MusicTick gives the music the current settings and
 * reports whatever it returns. The no-device flag is shared by the whole process, so only the
 * first such notice reaches OnNotice until ForgetNoDeviceNotice clears the flag.
 */
#include "audio/WorldSound.h"

#include <random>

#include "audio/QtAudioOutput.h"
#include "learners/DataCenter.h"
#include "learners/User.h"
#include "learners/UserConfig.h"

namespace zidezo::app {
namespace {

bool& NoDeviceTold() {
  // This is a function-local static, so every TWorldSound instance shares the one flag.
  static bool told = false;
  return told;
}

std::size_t RandomIndex(std::size_t count) {
  static std::mt19937 generator{std::random_device{}()};
  // The index is drawn uniformly from 0 to count - 1 by one generator shared by all callers.
  return std::uniform_int_distribution<std::size_t>(0, count - 1)(generator);
}

}  // namespace

TAudioOutputFactory QtAudioOutputs() {
  return [] { return std::make_unique<TQtAudioOutput>(); };
}

// The outputs are declared before pronouncer_ and music_, so they already exist when those members
// bind to them.
TWorldSound::TWorldSound(TDataCenter& center, TUser& user, ITimerFactory& timers, const TAudioOutputFactory& outputs)
    : center_(center),
      user_(user),
      word_output_(outputs()),
      music_output_(outputs()),
      pronouncer_(*word_output_, nullptr, center.Paths().Wav()),
      music_(*music_output_, timers, RandomIndex) {}

TWorldSound::~TWorldSound() = default;

void TWorldSound::ForgetNoDeviceNotice() { NoDeviceTold() = false; }

void TWorldSound::Report(const std::string& message) {
  if (message.empty()) return;
  // Only the no-device text is held back after its first showing; every other message passes
  // through each time.
  if (message == kNoSoundDeviceMessage) {
    if (NoDeviceTold()) return;
    NoDeviceTold() = true;
  }
  // With no OnNotice set, the message is dropped.
  if (OnNotice) OnNotice(message);
}

void TWorldSound::Pronounce(const std::string& word) {
  const TPronunciationSetting setting = PronunciationSettingFromKey(user_.Config().Key(UserKey::kPronunciation));
  if (setting == TPronunciationSetting::None) return;
  Say(word, setting);
}

void TWorldSound::Speak(const std::string& text) { Say(text, TPronunciationSetting::Synthesis); }

void TWorldSound::Say(const std::string& word, TPronunciationSetting setting) {
  // The setting is set on every call because Pronounce and Speak share this one pronouncer.
  pronouncer_.SetSetting(setting);
  // The voice engine starts with the first word, not with the world (it is slow to start).
  pronouncer_.SetVoices(&center_.Voices());
  std::string error;
  pronouncer_.PronounceWord(word, error);
  Report(error);
}

void TWorldSound::StopWord() { word_output_->Stop(); }

void TWorldSound::MusicTick() {
  TBackgroundMusic::TSettings settings;
  settings.mode = user_.Config().Key(UserKey::kBackgroundMusic);
  settings.folder = user_.MusicFolder();
  settings.chosen = user_.MusicFile();
  Report(music_.Tick(settings));
}

void TWorldSound::ReloadMusic() {
  music_.Reload();
  // Ticking at once starts the new music now rather than at the next second's tick.
  MusicTick();
}

}  // namespace zidezo::app
