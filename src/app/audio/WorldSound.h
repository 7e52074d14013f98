#pragma once

#include <functional>
#include <memory>
#include <string>

#include "media/AudioOutput.h"
#include "media/Background.h"
#include "media/Pronunciation.h"

namespace zidezo {
class ITimerFactory;
class TDataCenter;
class TUser;
}  // namespace zidezo

namespace zidezo::app {

using TAudioOutputFactory = std::function<std::unique_ptr<IAudioOutput>()>;
// Outputs through the machine's sound device.
TAudioOutputFactory QtAudioOutputs();

// The sound of one learner's reciting world: words on one output (a new word ends the one before),
// the background music on another. Failures never throw: the first time sound is asked for and no
// device answers, OnNotice gets one line, once in the program's life; a file that cannot play is
// told of once.
class TWorldSound {
 public:
  TWorldSound(TDataCenter& center, TUser& user, ITimerFactory& timers, const TAudioOutputFactory& outputs);
  ~TWorldSound();

  // As user key 4 says: the recording, the voice, or nothing.
  void Pronounce(const std::string& word);
  // The text-to-speech voice, whatever the learner's pronunciation setting.
  void Speak(const std::string& text);
  void StopWord();
  // Called every second: the music of user key 29.
  void MusicTick();
  // "更改背景音乐": the music starts afresh now (the chosen file from its start, or a new random one).
  void ReloadMusic();

  std::function<void(const std::string&)> OnNotice;
  IAudioOutput& WordOutput() { return *word_output_; }
  IAudioOutput& MusicOutput() { return *music_output_; }

  // Whether the no-device line was given in this program (tests start it afresh).
  static void ForgetNoDeviceNotice();

 private:
  void Report(const std::string& message);

  TDataCenter& center_;
  TUser& user_;
  std::unique_ptr<IAudioOutput> word_output_;
  std::unique_ptr<IAudioOutput> music_output_;
  void Say(const std::string& word, TPronunciationSetting setting);

  TPronouncer pronouncer_;
  TBackgroundMusic music_;
};

}  // namespace zidezo::app
