/*
 * Turns a stored setting into a choice between a word's recording and synthesised speech, and
 * plays or saves the result. ChoosePronunciation decides the source, SpeechClip turns the voice's
 * output into a clip, and ClipWave and WriteClipWave store a clip as 16-bit PCM wave data.
 * TPronouncer runs the whole path for one word: it finds the source, decodes and plays a
 * recording, and falls back to the voice when the recording cannot be read or played.
 */
#include "media/Pronunciation.h"

#include "base/Files.h"
#include "base/Text.h"
#include "base/WordFiles.h"
#include "learners/Voices.h"
#include "media/AudioOutput.h"
#include "media/WaveFile.h"

namespace zidezo {

// Any key other than 1 or 2, such as 0 or an unknown value, selects Recording.
TPronunciationSetting PronunciationSettingFromKey(int key_value) {
  switch (key_value) {
    case 1: return TPronunciationSetting::Synthesis;
    case 2: return TPronunciationSetting::None;
    default: return TPronunciationSetting::Recording;
  }
}

// A Recording setting without a file falls through to the voice check. A blank word, or no speech,
// gives the empty choice.
TPronunciationChoice ChoosePronunciation(std::string_view word, TPronunciationSetting setting,
                                         const std::filesystem::path& wav_folder, bool speech_available) {
  using Source = TPronunciationChoice::Source;
  if (setting == TPronunciationSetting::None) return {};
  if (setting == TPronunciationSetting::Recording) {
    if (std::optional<std::filesystem::path> file = FindWordRecording(wav_folder, word)) {
      return {Source::Recording, *file};
    }
  }
  if (speech_available && !Trim(word).empty()) return {Source::Synthesis, {}};
  return {};
}

// The voice's problem is copied even when it is empty, so an earlier message in *problem is
// replaced.
TAudioClip SpeechClip(TVoices& voices, std::string_view text, std::string* problem) {
  TSpeechPcm pcm = voices.Synthesise(std::string(text));
  if (problem != nullptr) *problem = pcm.problem;
  TAudioClip clip;
  clip.samples = std::move(pcm.samples);
  clip.sampleRate = pcm.sample_rate;
  return clip;
}

namespace {

// Low byte first: the sample -2 (0xFFFE) becomes 0xFE then 0xFF.
Bytes LittleEndianSamples(const TAudioClip& clip) {
  Bytes data(clip.samples.size() * 2);
  for (std::size_t i = 0; i < clip.samples.size(); ++i) {
    data[2 * i] = static_cast<std::uint8_t>(clip.samples[i] & 0xFF);
    data[2 * i + 1] = static_cast<std::uint8_t>((clip.samples[i] >> 8) & 0xFF);
  }
  return data;
}

TWaveFormat ClipFormat(const TAudioClip& clip) { return TWaveFormat::Pcm(clip.channels, clip.sampleRate, 16); }

}  // namespace

Bytes ClipWave(const TAudioClip& clip) { return WaveBytes(ClipFormat(clip), LittleEndianSamples(clip)); }

bool WriteClipWave(const std::filesystem::path& path, const TAudioClip& clip, std::string& error) {
  return WriteWave(path, ClipFormat(clip), LittleEndianSamples(clip), error);
}

bool SpeakToFile(TVoices& voices, std::string_view text, const std::filesystem::path& folder, std::string& error) {
  if (!voices.Available()) {
    error = "没有可用的语音";
    return false;
  }
  std::string problem;
  const TAudioClip clip = SpeechClip(voices, text, &problem);
  // An empty clip is a failure. The voice's own problem is preferred over the generic message.
  if (clip.samples.empty()) {
    error = problem.empty() ? "语音没有读出“" + std::string(text) + "”" : problem;
    return false;
  }
  return WriteClipWave(folder / "Synthesis.wav", clip, error);
}

TPronunciationChoice::Source TPronouncer::PronounceWord(std::string_view word, std::string& error) {
  using Source = TPronunciationChoice::Source;
  error.clear();
  const bool speech = voices_ != nullptr && voices_->Available();
  TPronunciationChoice choice = ChoosePronunciation(word, setting_, wav_folder_, speech);
  if (choice.source == Source::Recording) {
    std::optional<TAudioClip> clip;
    // Read failures throw. Catching them here keeps the synthesis fallback open for a missing or
    // unreadable recording.
    try {
      clip = DecodeClip(ToBytes(ReadWholeFile(choice.file, kRecordingFileBytes)), error);
    } catch (const std::exception& failure) {
      error = failure.what();
    }
    if (clip && Play(*clip, error)) return Source::Recording;
    // The recording's error stays in error when there is no fallback.
    if (!speech || Trim(word).empty()) return Source::None;
    choice.source = Source::Synthesis;
  }
  if (choice.source == Source::Synthesis) {
    std::string problem;
    const TAudioClip clip = SpeechClip(*voices_, word, &problem);
    std::string device_error;
    if (!clip.samples.empty() && Play(clip, device_error)) return Source::Synthesis;
    // The synthesis problem is assigned last, so it wins over a device error.
    if (!device_error.empty()) error = device_error;
    if (!problem.empty()) error = problem;
  }
  return Source::None;
}

bool TPronouncer::Play(const TAudioClip& clip, std::string& error) { return PlayClip(output_, clip, error); }

void TPronouncer::StopWord() { output_.Stop(); }

}  // namespace zidezo
