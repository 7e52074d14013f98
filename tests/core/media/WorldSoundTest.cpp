/*
 * Checks that the reciting world's W key and its automatic pronunciation reach a sound output. A
 * host stands in for the program: it logs every word asked for and hands it to a real pronouncer,
 * which writes to a virtual output that counts starts and holds a state. The fixture writes silent
 * recordings for the first five library words, so pronouncing needs no voice engine. It then
 * builds the world with that host among its services.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../reciting/engine/EngineFixture.h"
#include "media/AudioOutput.h"
#include "media/Pronunciation.h"
#include "media/WaveFile.h"
#include "reciting/VirtualKeys.h"

namespace zidezo::testing {
namespace {

// The program's road from the world to the sound card, with a sound card that only counts.
class PronouncingHost final : public IEngineHost {
 public:
  // The pronouncer takes output in the initializer list; output is declared first, so it is
  // already constructed.
  PronouncingHost(TVoices& voices, const std::filesystem::path& wav) : pronouncer(output, &voices, wav) {}
  bool WindowActive() const override { return true; }
  void Pronounce(const std::string& word) override {
    std::string error;
    // The word is logged before it is played, so the log shows every request even when playing
    // fails; the error text is dropped.
    words.push_back(word);
    pronouncer.PronounceWord(word, error);
  }
  void StopPronouncing() override { pronouncer.StopWord(); }

  TVirtualAudioOutput output;
  TPronouncer pronouncer;
  std::vector<std::string> words;
};

// The first library words have recordings at 11025 Hz; no voice is needed.
class WorldSound : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    for (const char* word : {"the", "a", "an", "and", "of"}) {
      // Recordings go under a folder named by the word's first letter.
      std::filesystem::create_directories(paths.Wav() / std::string(1, word[0]));
      WriteFile(paths.Wav() / std::string(1, word[0]) / (std::string(word) + ".wav"), ToText(SilenceWave()));
    }
    // The services are built only after the files exist, and they must include the sound host.
    TEngineServices services{&metrics, &timers, &dialogs, &sound, paths.root};
    world = std::make_unique<TQueueWorld>(*center, *learner, screen, services);
  }

  // No voice engine, so any sound must come from the recordings.
  TVoices voices{TVoices::Engine::None};
  PronouncingHost sound{voices, paths.Wav()};
};

TEST_F(WorldSound, WPlaysTheSelectedWordsRecordingOnTheWordOutput) {
  Open(MakeBook("发音", 5));
  Press('W');
  ASSERT_EQ(sound.words, (std::vector<std::string>{"the"}));
  // One start at the recordings' 11025 Hz shows the file itself was played.
  EXPECT_EQ(sound.output.starts, 1);
  EXPECT_EQ(sound.output.format.sampleRate, 11025);
  EXPECT_EQ(sound.output.CurrentState(), IAudioOutput::State::Playing);
}

TEST_F(WorldSound, AutomaticPronunciationComesHalfASecondAfterAWordIsSelectedAndOnlyIfItStillIs) {
  Open(MakeBook("发音", 5));
  // Lets the first word's automatic pronunciation fire, then moves down twice before the next half
  // second passes. Only the word still selected, "an", is spoken.
  timers.FireAll(500);
  Press(vk::kDown);
  Press(vk::kDown);
  timers.FireAll(500);
  EXPECT_EQ(sound.words.back(), "an");
  EXPECT_EQ(std::count(sound.words.begin(), sound.words.end(), "a"), 0) << "a was left before its half second";
  EXPECT_EQ(sound.output.CurrentState(), IAudioOutput::State::Playing);
}

TEST_F(WorldSound, CoveringTheModeStopsItsWordAndItsPendingPronunciation) {
  TUserBook& first = MakeBook("发音", 5);
  TUserBook& second = MakeBook("盖住", 5);
  Open(first);
  Press('W');
  Press(vk::kDown);
  const std::size_t heard = sound.words.size();
  // Opening a second book covers the first mode, which must stop its playing word.
  Open(second);
  EXPECT_EQ(sound.output.CurrentState(), IAudioOutput::State::Stopped);
  const int starts = sound.output.starts;
  // Fires only the half-second pronunciation timers.
  for (TManualTimers::TManualTimer* timer : timers.Timers()) {
    if (timer->Interval() == 500) timer->Fire();
  }
  // Only the new top mode's own first word may sound; the covered mode's "a" never does.
  EXPECT_EQ(std::count(sound.words.begin() + heard, sound.words.end(), "a"), 0);
  EXPECT_LE(sound.output.starts, starts + 1);
}

}  // namespace
}  // namespace zidezo::testing
