/*
 * Wraps the process-wide espeak-ng engine. The constructor starts it once and lists its voices
 * with English sorted first, and Synthesise renders text into an in-memory PCM buffer with the
 * selected voice, rate and volume. Every engine call runs under one mutex. ApplySettings
 * re-applies this object's settings before each synthesis, because the engine keeps only one
 * current voice for the whole process.
 */
#include "learners/Voices.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <mutex>

#include "base/Text.h"

namespace zidezo {

namespace {

// The engine's state is global: it is started once per process and every use is serialised.
std::mutex& EngineMutex() {
  static std::mutex mutex;
  return mutex;
}

int StartEngine() {
  static const int sample_rate = [] {
    // Synchronous output makes espeak_Synth run the sample callback before it returns. A
    // non-positive result is kept as 0, which the constructor treats as no engine; the lambda runs
    // once, so a failed start is not retried.
    const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
    return rate > 0 ? rate : 0;
  }();
  return sample_rate;
}

int CollectSamples(short* wave, int count, espeak_EVENT* events) {
  // user_data carries the vector that Synthesise passed to espeak_Synth, and each chunk is
  // appended in order; returning 0 lets synthesis continue.
  if (wave != nullptr && count > 0 && events != nullptr && events->user_data != nullptr) {
    auto* samples = static_cast<std::vector<std::int16_t>*>(events->user_data);
    samples->insert(samples->end(), wave, wave + count);
  }
  return 0;  // go on
}

// The languages field is a list of (priority byte, name) pairs; the first name is the main one.
std::string MainLanguage(const espeak_VOICE& voice) {
  if (voice.languages == nullptr || voice.languages[0] == '\0') return {};
  return std::string(voice.languages + 1);
}

bool IsEnglish(const std::string& language) { return language == "en" || language.rfind("en-", 0) == 0; }

}  // namespace

TVoices::TVoices(Engine engine) {
  // Rate key 0 gives the engine's normal speed, set even when no engine starts.
  words_per_minute_ = RateToWordsPerMinute(0);
  if (engine == Engine::None) return;
  std::lock_guard lock(EngineMutex());
  sample_rate_ = StartEngine();
  if (sample_rate_ == 0) return;
  ListVoices();
  available_ = !voices_.empty();
  // Position 0 is selected, which the sort made the most preferred language.
  if (available_) selected_ = 0;
}

void TVoices::ListVoices() {
  const espeak_VOICE** listed = espeak_ListVoices(nullptr);
  if (listed == nullptr) return;
  for (; *listed != nullptr; ++listed) {
    const espeak_VOICE& voice = **listed;
    if (voice.name == nullptr || voice.identifier == nullptr) continue;
    // Voices under "mb/" need separately installed data and cannot speak on their own.
    if (std::strncmp(voice.identifier, "mb/", 3) == 0) continue;
    voices_.push_back({voice.name, MainLanguage(voice), voice.identifier});
  }
  // stable_sort keeps the engine's own order inside each preference group, so two en-us voices
  // stay as listed.
  std::stable_sort(voices_.begin(), voices_.end(), [](const Voice& a, const Voice& b) {
    return Preference(a.language) < Preference(b.language);
  });
}

int TVoices::Preference(const std::string& language) {
  // Compared case-insensitively, so "EN-US" gives 0, and "en-au" falls to 2 through the "en-"
  // prefix.
  const std::string code = ToLowerAscii(language);
  if (code == "en-us") return 0;
  if (code == "en-gb" || code == "en") return 1;
  return IsEnglish(code) ? 2 : 3;
}

std::string TVoices::Description(int index) const {
  if (index < 0 || index >= Count()) return {};
  const Voice& voice = voices_[index];
  return voice.language.empty() ? voice.name : voice.name + " (" + voice.language + ")";
}

const std::string& TVoices::Language(int index) const {
  static const std::string none;
  return index < 0 || index >= Count() ? none : voices_[index].language;
}

bool TVoices::Select(int position) {
  if (voices_.empty()) return false;
  // Wraps negatives too: with 5 voices, position -1 gives ((-1 % 5) + 5) % 5 = 4, and position 7
  // gives 2.
  selected_ = ((position % Count()) + Count()) % Count();
  return true;
}

int TVoices::RateToWordsPerMinute(int rate_key) {
  const int rate = std::clamp(rate_key, -10, 10);
  // Exponential scale: key 5 gives the normal rate times 3^0.5, about 1.73, and key -10 gives a
  // third of it. The result is then clamped to the engine's limits.
  const double words = espeakRATE_NORMAL * std::pow(3.0, rate / 10.0);
  return std::clamp(static_cast<int>(std::lround(words)), espeakRATE_MINIMUM, espeakRATE_MAXIMUM);
}

int TVoices::VolumeFromKey(int volume_key) { return std::clamp(volume_key, 0, 100); }

void TVoices::SetRate(int rate_key) { words_per_minute_ = RateToWordsPerMinute(rate_key); }

void TVoices::SetVolume(int volume_key) { volume_ = VolumeFromKey(volume_key); }

void TVoices::DropQueued() {
  if (!available_) return;
  std::lock_guard lock(EngineMutex());
  espeak_Cancel();
}

bool TVoices::ApplySettings() const {
  // Tries the identifier first, then the display name; when both fail the caller reports the
  // problem.
  if (espeak_SetVoiceByName(voices_[selected_].identifier.c_str()) != EE_OK &&
      espeak_SetVoiceByName(voices_[selected_].name.c_str()) != EE_OK)
    return false;
  espeak_SetParameter(espeakRATE, words_per_minute_, 0);
  espeak_SetParameter(espeakVOLUME, volume_, 0);
  return true;
}

TSpeechPcm TVoices::Synthesise(const std::string& text) {
  TSpeechPcm pcm;
  const std::string spoken = Trim(text);
  if (!available_ || spoken.empty()) return pcm;
  std::lock_guard lock(EngineMutex());
  if (!ApplySettings()) {
    pcm.problem = "语音“" + voices_[selected_].name + "”无法启用";
    return pcm;
  }
  espeak_SetSynthCallback(CollectSamples);
  std::vector<std::int16_t> samples;
  // The length includes the terminating null. &samples reaches CollectSamples as the event's
  // user_data, and synchronous mode keeps this local vector alive through every callback.
  const espeak_ERROR result = espeak_Synth(spoken.c_str(), spoken.size() + 1, 0, POS_CHARACTER, 0,
                                           espeakCHARS_UTF8, nullptr, &samples);
  if (result != EE_OK) {
    pcm.problem = "语音引擎读不出“" + spoken + "”";
    return pcm;
  }
  // Compared in 64-bit so the product cannot overflow. At 22050 Hz, 50 ms needs samples × 1000 ≥
  // 1,102,500, that is at least 1103 samples.
  if (static_cast<std::int64_t>(samples.size()) * 1000 < static_cast<std::int64_t>(kMinSpeechMs) * sample_rate_) {
    pcm.problem = "语音“" + voices_[selected_].name + "”没有读出声音（只有 " +
                  std::to_string(samples.size() * 1000 / sample_rate_) + " 毫秒，语音数据可能不完整）";
    return pcm;
  }
  pcm.samples = std::move(samples);
  pcm.sample_rate = sample_rate_;
  return pcm;
}

}  // namespace zidezo
