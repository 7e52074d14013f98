#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/Bytes.h"
#include "media/AudioClip.h"

namespace zidezo {

class IAudioOutput;
class TVoices;

// User key 4: where a word's sound comes from.
enum class TPronunciationSetting { Recording = 0, Synthesis = 1, None = 2 };
TPronunciationSetting PronunciationSettingFromKey(int key_value);

struct TPronunciationChoice {
  enum class Source { Recording, Synthesis, None } source = Source::None;
  std::filesystem::path file;  // the recording, for Source::Recording
};

// What pronouncing the word would play: with the recording setting the word's recording when one
// exists (both wav places), else the voice when there is one and the word is not blank; with the
// synthesis setting the voice; with none nothing. Never throws, whatever the word.
TPronunciationChoice ChoosePronunciation(std::string_view word, TPronunciationSetting setting,
                                         const std::filesystem::path& wav_folder, bool speech_available);

// The text as the voice says it (the voice's own sample rate); empty for blank text or no voice,
// and empty with the reason in problem (when given) when the voice fails or says next to nothing.
TAudioClip SpeechClip(TVoices& voices, std::string_view text, std::string* problem = nullptr);

// Speaks the text into folder/Synthesis.wav; false with a message when there is no voice, the
// voice says nothing or the file cannot be written.
bool SpeakToFile(TVoices& voices, std::string_view text, const std::filesystem::path& folder, std::string& error);
// The clip as a 16-bit PCM wave file, in memory or written to the path (false with a message).
Bytes ClipWave(const TAudioClip& clip);
bool WriteClipWave(const std::filesystem::path& path, const TAudioClip& clip, std::string& error);

// Word pronunciation through one output: a new word stops the one before.
class TPronouncer {
 public:
  TPronouncer(IAudioOutput& output, TVoices* voices, std::filesystem::path wav_folder)
      : output_(output), voices_(voices), wav_folder_(std::move(wav_folder)) {}

  void SetSetting(TPronunciationSetting setting) { setting_ = setting; }
  void SetVoices(TVoices* voices) { voices_ = voices; }
  TPronunciationSetting Setting() const { return setting_; }

  // Plays the word's recording or speaks it, as ChoosePronunciation says, and returns what it
  // chose. A recording that cannot be decoded falls back to the voice. Never throws; a device or
  // file failure leaves its message in error (empty otherwise).
  TPronunciationChoice::Source PronounceWord(std::string_view word, std::string& error);
  void StopWord();

 private:
  bool Play(const TAudioClip& clip, std::string& error);

  IAudioOutput& output_;
  TVoices* voices_;
  std::filesystem::path wav_folder_;
  TPronunciationSetting setting_ = TPronunciationSetting::Recording;
};

}  // namespace zidezo
