/*
 * Exercises the speaking-practice media and its helpers against fake devices. A virtual audio
 * output, a fake microphone and manual timers stand in for the sound card and the clock, so each
 * test drives playback, recording and mode changes step by step by firing timers and advancing
 * output time. The media splits a clip into units: one per timed lyric line, plus one for the
 * whole material. Each unit has a standard sound cut from the clip and a slot for the learner's
 * own recording. Other tests cover cutting segments, drawing wave peaks per column, and building a
 * standard sound from a recording file or a speech voice.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "base/Files.h"
#include "learners/Voices.h"
#include "media/AudioClip.h"
#include "media/AudioInput.h"
#include "media/AudioMedia.h"
#include "media/Pronunciation.h"
#include "media/SpeakingMedia.h"
#include "media/WaveFile.h"
#include "reciting/engine/HeadlessDevices.h"

namespace zidezo {
namespace {

// Sample rate of the tones built here; 10 seconds at this rate is 110250 samples.
constexpr int kRate = 11025;

// A mono 16-bit sound of the given seconds at a constant level.
Bytes ToneWave(double seconds, std::int16_t level, int rate = kRate, int channels = 1) {
  TAudioClip clip;
  clip.channels = channels;
  clip.sampleRate = rate;
  clip.samples.assign(static_cast<std::size_t>(seconds * rate) * channels, level);
  // Every odd-indexed sample is negated, so the signal swings between +level and -level. With two
  // channels the left samples stay at +level and the right ones at -level, so each channel's peak
  // magnitude is still level.
  for (std::size_t i = 1; i < clip.samples.size(); i += 2) clip.samples[i] = static_cast<std::int16_t>(-level);
  return ClipWave(clip);
}

// Length in seconds is the sample count divided by channels, then by rate. Example: 2 s of stereo
// at 22050 Hz is 88200 samples, and 88200 / 2 / 22050 = 2.0. It returns -1 when the wave fails to
// decode or claims a zero rate, so a failed decode never matches an expected length.
double Seconds(const Bytes& wave) {
  std::string error;
  const auto clip = DecodeClip(wave, error);
  if (!clip || clip->sampleRate == 0) return -1;
  return static_cast<double>(clip->samples.size()) / clip->channels / clip->sampleRate;
}

// Five lines timed at 1, 3, 5, 7 and 9 seconds, meant for a 10-second tone.
constexpr const char* kFiveLines = "[00:01.00]one\n[00:03.00]two\n[00:05.00]three\n[00:07.00]four\n[00:09.00]five\n";

// Fixture owning the fake output, microphone and timers that every media here is built on.
// changes_ counts OnChange calls, so tests can see whether an action notified anyone.
class SpeakingMediaTest : public ::testing::Test {
 protected:
  // Builds a media on the fixture's devices; input may be null to mean no microphone. The hook is
  // set after construction, so nothing the constructor does is counted.
  std::unique_ptr<TSpeakingMedia> Media(std::optional<Bytes> audio, std::optional<std::string> lyric,
                                        IAudioInput* input) {
    auto media = std::make_unique<TSpeakingMedia>(output_, input, timers_, std::move(audio), std::move(lyric));
    media->OnChange = [this] { ++changes_; };
    return media;
  }
  TVirtualAudioOutput output_;
  TFakeAudioInput input_;
  TManualTimers timers_;
  int changes_ = 0;
};

// One row of the unit-bounds table. Bounds are in milliseconds, and an end of -1 marks a unit that
// runs to the end of the material.
struct TBoundsCase {
  const char* name;
  int unit;
  std::int64_t start;
  std::int64_t end;
  double seconds;  // of the unit's standard sound
};

class SpeakingUnitsTest : public SpeakingMediaTest, public ::testing::WithParamInterface<TBoundsCase> {};

TEST_P(SpeakingUnitsTest, FiveLyricLinesGiveSixUnitsAndOnlyTheLastLineRunsToTheEnd) {
  const TBoundsCase& row = GetParam();
  auto media = Media(ToneWave(10, 8000), kFiveLines, &input_);
  ASSERT_EQ(media->UnitCount(), 6);
  EXPECT_EQ(media->Unit(row.unit).bounds.start, row.start);
  EXPECT_EQ(media->Unit(row.unit).bounds.end, row.end);
  // Selecting also starts the unit's standard sound, which the state and status checks below rely
  // on.
  media->Select(row.unit);
  EXPECT_EQ(media->CurrentIndex(), row.unit);
  EXPECT_NEAR(Seconds(media->Unit(row.unit).standard), row.seconds, 0.01);
  EXPECT_EQ(output_.CurrentState(), IAudioOutput::State::Playing);
  EXPECT_EQ(media->StatusText(), "播放标准发音...");
}

// Each line starts 200 ms before its timestamp and ends 200 ms before the next line's. So the line
// at 1 s spans 800 to 2800 ms, which is 2.0 s. The last line starts at 8800 and gets the remaining
// 10 - 8.8 = 1.2 s. The sixth unit is the whole 10 s.
INSTANTIATE_TEST_SUITE_P(
    Units, SpeakingUnitsTest,
    ::testing::Values(TBoundsCase{"FirstLine", 0, 800, 2800, 2.0}, TBoundsCase{"ThirdLine", 2, 4800, 6800, 2.0},
                      TBoundsCase{"FourthLineEndsBeforeTheFifth", 3, 6800, 8800, 2.0},
                      TBoundsCase{"LastLineRunsToTheEnd", 4, 8800, -1, 1.2},
                      TBoundsCase{"WholeMaterial", 5, 0, -1, 10.0}),
    [](const auto& info) { return std::string(info.param.name); });

// The largest possible end must clamp to the 3-second length, giving 3 - 1 = 2 seconds of sound
// from a start of 1000 ms.
TEST(ExtractSegmentTest, RegressionAnEndFarPastTheLengthGivesTheRestWithoutOverflow) {
  std::string error;
  const auto rest = ExtractSegment(ToneWave(3, 8000), 1000, std::numeric_limits<std::int64_t>::max(), error);
  ASSERT_TRUE(rest) << error;
  EXPECT_NEAR(Seconds(*rest), 2.0, 0.001);
}

// Without a lyric the media has a single unit for the whole clip. Indexes 1 and -1 lie outside it
// and must leave both the selection and the change count untouched.
TEST_F(SpeakingMediaTest, SelectingOutsideTheUnitsDoesNothing) {
  auto media = Media(ToneWave(2, 8000), std::nullopt, &input_);
  ASSERT_EQ(media->UnitCount(), 1);
  media->Select(0);
  const int changes = changes_;
  media->Select(1);
  media->Select(-1);
  EXPECT_EQ(media->CurrentIndex(), 0);
  EXPECT_EQ(changes_, changes);
  EXPECT_EQ(media->CurrentText(), "");
}

TEST_F(SpeakingMediaTest, SwitchingUnitsWhileRecordingStoresTheRecordingInTheUnitThatRecorded) {
  auto media = Media(ToneWave(10, 8000), kFiveLines, &input_);
  media->Select(1);
  std::string error;
  // Recording opens the microphone as 44100 Hz stereo, and playing is unavailable while it runs.
  ASSERT_TRUE(media->ToggleRecord(error)) << error;
  EXPECT_TRUE(media->IsRecording());
  EXPECT_FALSE(media->CanPlay());
  EXPECT_EQ(media->StatusText(), "正在录音...");
  EXPECT_EQ(input_.format.channels, 2);
  EXPECT_EQ(input_.format.sampleRate, 44100);
  // Half a second of input: 22050 frames at level 12000, which RecordingLevel then reports.
  input_.DeliverLevel(12000, 44100 / 2);
  EXPECT_EQ(media->RecordingLevel(), 12000);
  media->Select(1);  // the recording unit itself: only shown again
  EXPECT_TRUE(media->IsRecording());
  // Moving to another unit ends the recording and files it under unit 1, where it began, leaving
  // unit 3 empty.
  media->Select(3);
  EXPECT_FALSE(media->IsRecording());
  EXPECT_FALSE(input_.Active());
  EXPECT_TRUE(media->Unit(3).own.empty());
  const Bytes& own = media->Unit(1).own;
  ASSERT_FALSE(own.empty());
  // The header states the sizes of what was recorded: 22050 frames of 4 bytes.
  TWaveFormat format;
  Bytes data;
  ASSERT_TRUE(ReadWave(ToText(own), format, data, error)) << error;
  EXPECT_EQ(data.size(), 22050u * 4);
  EXPECT_EQ(own.size(), 44u + 22050u * 4);
  // The little-endian RIFF size field at bytes 4 to 7 must equal the file size less the 8 bytes of
  // the RIFF id and the field itself.
  EXPECT_EQ(own[4] | own[5] << 8 | own[6] << 16 | own[7] << 24, static_cast<int>(own.size() - 8));
  // A finished recording leaves its unit in compare-own mode.
  EXPECT_EQ(media->Unit(1).mode, TSentence::kCompareOwn);
  media->Select(1);
  EXPECT_TRUE(media->HasOwn());
}

TEST_F(SpeakingMediaTest, WithoutAnInputDeviceRecordingGivesTheMessageAndPlayingGoesOn) {
  // Runs twice, once with no input device at all and once with a device whose start fails; both
  // must give the same outcome.
  for (IAudioInput* input : {static_cast<IAudioInput*>(nullptr), static_cast<IAudioInput*>(&input_)}) {
    input_.failing = true;
    auto media = Media(ToneWave(2, 8000), std::nullopt, input);
    media->Select(0);
    std::string error;
    EXPECT_FALSE(media->ToggleRecord(error));
    // rfind at position 0 checks that the error starts with the no-device message, so extra detail
    // may follow it.
    EXPECT_EQ(error.rfind(kNoRecordingDeviceMessage, 0), 0u) << error;
    EXPECT_FALSE(media->IsRecording());
    EXPECT_TRUE(media->CanPlay());
    // The unit stays in standard mode and its standard sound keeps playing.
    EXPECT_EQ(media->Unit(0).mode, TSentence::kPlayStandard);
    EXPECT_EQ(output_.CurrentState(), IAudioOutput::State::Playing);
  }
}

TEST_F(SpeakingMediaTest, ARecordingStopsByItselfAtItsLimit) {
  auto media = Media(ToneWave(2, 8000), std::nullopt, &input_);
  // A 1-second limit means 44100 frames at the input rate.
  media->SetRecordingLimitSeconds(1);
  media->Select(0);
  std::string error;
  ASSERT_TRUE(media->ToggleRecord(error));
  // 60000 frames are offered over two deliveries. Only the first 44100 are kept, so the stored
  // clip is exactly 1.0 s.
  input_.DeliverLevel(500, 30000);
  input_.DeliverLevel(500, 30000);  // past the limit: not kept
  // A timer tick is what lets the media see the limit and stop the input.
  timers_.FireAll(TSpeakingMedia::kTickMs);
  EXPECT_FALSE(media->IsRecording());
  EXPECT_FALSE(input_.Active());
  EXPECT_NEAR(Seconds(media->Unit(0).own), 1.0, 1e-6);
}

TEST_F(SpeakingMediaTest, DestroyingWhileRecordingStopsTheInputFirst) {
  auto media = Media(ToneWave(2, 8000), std::nullopt, &input_);
  media->Select(0);
  std::string error;
  ASSERT_TRUE(media->ToggleRecord(error));
  // Destroying the media must stop the microphone, so no later delivery reaches the destroyed
  // object.
  media.reset();
  EXPECT_FALSE(input_.Active());
  input_.DeliverLevel(100, 10);  // nothing receives it any more
}

TEST_F(SpeakingMediaTest, CompareAlternatesStandardAndOwnEachPlayedOnce) {
  auto media = Media(ToneWave(1, 8000), std::nullopt, &input_);
  media->Select(0);
  std::string error;
  ASSERT_TRUE(media->ToggleRecord(error));
  // One second of input makes the own recording as long as the 1-second standard.
  input_.DeliverLevel(3000, 44100);
  ASSERT_TRUE(media->ToggleRecord(error));
  media->PlayCompare();
  EXPECT_EQ(media->StatusText(), "循环对比发音...");
  EXPECT_EQ(media->Unit(0).mode, TSentence::kCompareStandard);
  // Advancing 1500 ms passes the end of the 1-second standard. The next tick switches to the
  // learner's stereo recording, and the following advance and tick switch back to the mono
  // standard.
  output_.Advance(1500);
  timers_.FireAll(TSpeakingMedia::kTickMs);
  EXPECT_EQ(media->Unit(0).mode, TSentence::kCompareOwn);
  EXPECT_EQ(output_.format.channels, 2);  // the learner's recording plays now
  output_.Advance(1500);
  timers_.FireAll(TSpeakingMedia::kTickMs);
  EXPECT_EQ(media->Unit(0).mode, TSentence::kCompareStandard);
  EXPECT_EQ(output_.format.channels, 1);
  // Pausing during the compare loop changes the status to the paused text.
  media->TogglePause();
  EXPECT_EQ(media->StatusText(), "暂停");
}

// A peaks row: width is the number of pixel columns offered, columns the count expected back, and
// level the peak expected in every column.
struct TPeaksCase {
  const char* name;
  Bytes wave;
  int width;
  std::size_t columns;
  int level;  // of every column, both channels
};

class WavePeaksTest : public ::testing::TestWithParam<TPeaksCase> {};

TEST_P(WavePeaksTest, PeaksAreLevelsPerColumnWithQuietSoundsScaledUp) {
  const TPeaksCase& row = GetParam();
  // WavePeaks gives at most one peak per column. It gives nothing for a zero width or for bytes
  // that are not a wave.
  const auto peaks = WavePeaks(row.wave, row.width);
  ASSERT_EQ(peaks.size(), row.columns);
  for (const TSpeakingPeak& peak : peaks) {
    EXPECT_NEAR(peak.left, row.level, 2);
    EXPECT_NEAR(peak.right, row.level, 2);
  }
}

// A loud tone keeps its level and a quiet one is scaled up. A 0.2-second sound yields 11 columns
// although 100 are offered. The stereo tone reads 16000 on both channels even though its right
// samples are negative. 8-bit silence, stored at the midpoint 128, reads as level 0.
INSTANTIATE_TEST_SUITE_P(
    Sounds, WavePeaksTest,
    ::testing::Values(TPeaksCase{"LoudStaysAsItIs", ToneWave(2, 20000), 100, 100, 20000},
                      TPeaksCase{"QuietIsScaledToNineTenths", ToneWave(2, 1000), 100, 100, 29768},
                      TPeaksCase{"ShortFillsColumnsOfTwentyMilliseconds", ToneWave(0.2, 20000), 100, 11, 20000},
                      TPeaksCase{"StereoRecording", ToneWave(1, 16000, 22050, 2), 50, 50, 16000},
                      TPeaksCase{"EightBitSilenceIsZero", SilenceWave(), 100, 51, 0},
                      TPeaksCase{"NoWidthDrawsNothing", ToneWave(1, 20000), 0, 0, 0},
                      TPeaksCase{"NoSoundDrawsNothing", ToBytes("not a wave"), 100, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A half-second stereo 22050 Hz file becomes 0.5 + 1 + 1 = 2.5 s. Over 25 columns each column
// covers 0.1 s, so column 0 lies in the leading silence and column 12 (1.2 to 1.3 s) lies inside
// the tone.
TEST(MakeStandardTest, ARecordingOfAnyFormatIsPaddedWithASecondOfSilenceOnEachSide) {
  testing::TemporaryFolder folder;
  const auto wav = folder.Path() / "wav";
  std::filesystem::create_directories(wav);
  testing::WriteFile(wav / "apple.wav", ToText(ToneWave(0.5, 20000, 22050, 2)));
  std::string error;
  // Voices are null, so the recording alone must be enough.
  const auto model = MakeStandard(wav, "apple", "apple", nullptr, false, error);
  ASSERT_TRUE(model) << error;
  EXPECT_NEAR(Seconds(*model), 2.5, 1e-6);
  const auto peaks = WavePeaks(*model, 25);
  ASSERT_EQ(peaks.size(), 25u);
  EXPECT_EQ(peaks.front().left, 0);
  EXPECT_EQ(peaks[12].left, 20000);
}

TEST(MakeStandardTest, AnItemWithoutRecordingAndVoiceGivesAMessageNamingIt) {
  testing::TemporaryFolder folder;
  // An engine of None cannot speak, so an item without a recording has no source for its sound.
  TVoices voices{TVoices::Engine::None};
  std::string error;
  EXPECT_FALSE(MakeStandard(folder.Path() / "wav", "pear", "pear", &voices, true, error));
  EXPECT_NE(error.find("“pear”没有录音"), std::string::npos) << error;
}

// A recording of gigabytes was read whole into memory before it was decoded.
TEST(MakeStandardTest, ARecordingOverTheBoundIsRefusedUnreadRegression) {
  testing::TemporaryFolder folder;
  const auto wav = folder.Path() / "wav";
  std::filesystem::create_directories(wav);
  testing::WriteFile(wav / "pear.wav", ToText(ToneWave(0.5, 20000)));
  std::filesystem::resize_file(wav / "pear.wav", kRecordingFileBytes + 1);  // sparse: costs no disk
  TVoices voices{TVoices::Engine::None};
  std::string error;
  // The size alone causes the refusal, which is reported as the recording file failing to open.
  EXPECT_FALSE(MakeStandard(wav, "pear", "pear", &voices, false, error));
  EXPECT_NE(error.find("无法打开录音文件"), std::string::npos) << error;
}

TEST(MakeStandardTest, TwoSentencesWithoutRecordingsGetTheirOwnSpeech) {
  testing::TemporaryFolder folder;
  TVoices voices;
  // Needs a working system voice; without one the test is skipped rather than failed.
  if (!voices.Available()) GTEST_SKIP() << "no voice on this machine";
  std::string error;
  const auto first = MakeStandard(folder.Path() / "wav", "Good morning.", "Good morning.", &voices, false, error);
  const auto second = MakeStandard(folder.Path() / "wav", "How are you today, my friend?",
                                   "How are you today, my friend?", &voices, false, error);
  ASSERT_TRUE(first && second) << error;
  // Different texts must give different speech, and the longer text a longer sound.
  EXPECT_NE(*first, *second);
  EXPECT_GT(Seconds(*second), Seconds(*first));
}

}  // namespace
}  // namespace zidezo
