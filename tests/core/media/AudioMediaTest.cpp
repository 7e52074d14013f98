/*
 * Drives TAudioMedia over a virtual audio output and timers that never fire on their own, so each
 * test decides when time passes and when the player ticks. PlayerFixture loads a silent mono wave
 * of a chosen length and rate with an optional lyric. Its Play() then advances the output clock
 * and calls Tick() in kTickMs steps while the player's timer is active. The cases cover play,
 * pause and stop, moving by lyric line or by segment, A-B repeat, sentence repeat, speed steps,
 * volume, looping, copying one line out as wave and lyric, and a player with no file.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/Timer.h"
#include "media/AudioMedia.h"
#include "media/AudioOutput.h"
#include "media/WaveFile.h"

namespace zidezo {
namespace {

// Timers that never fire by themselves: the test ticks the player.
class StillTimers final : public ITimerFactory {
 public:
  // Records the interval and the active flag only; nothing calls back, so ticks come only from the
  // fixture's Play().
  class StillTimer final : public ITimer {
   public:
    void SetInterval(int milliseconds) override { interval = milliseconds; }
    int Interval() const override { return interval; }
    void Start() override { active = true; }
    void Stop() override { active = false; }
    bool Active() const override { return active; }
    int interval = 0;
    bool active = false;
  };
  // Keeps a non-owning pointer to the latest timer, while the player owns the timer through the
  // returned unique_ptr. last is therefore valid only while the player that asked for it exists.
  std::unique_ptr<ITimer> CreateTimer() override {
    auto timer = std::make_unique<StillTimer>();
    last = timer.get();
    return timer;
  }
  // Null until CreateTimer has been called, and Play() dereferences it without a check.
  StillTimer* last = nullptr;
};

// A mono 16-bit PCM wave of the given length.
Bytes SilentWave(int seconds, int rate) {
  // The data size is seconds times rate times two bytes per 16-bit mono frame: 20 s at 44100 Hz is
  // 1764000 zero bytes.
  return WaveBytes(TWaveFormat::Pcm(1, rate, 16), Bytes(static_cast<std::size_t>(seconds) * rate * 2, 0));
}

class PlayerFixture : public ::testing::Test {
 protected:
  void Load(int seconds, int rate = 44100, const std::string& lyric = "") {
    std::string error;
    // The lyric is parsed before loading. The empty default leaves no lyric lines, which is the
    // case the segment rows test.
    player.Lyric().Parse(lyric);
    ASSERT_TRUE(player.LoadFromBytes(SilentWave(seconds, rate), error)) << error;
  }
  // Plays for the time, ticking every 200 ms as the timer would.
  void Play(int milliseconds) {
    // Advances in whole kTickMs steps, so a length that is not a multiple is rounded up:
    // Play(1000) makes five steps and Play(800) four.
    for (int done = 0; done < milliseconds; done += TAudioMedia::kTickMs) {
      output.Advance(TAudioMedia::kTickMs);
      // After the player stops its timer, the output clock still advances but Tick() is no longer
      // called.
      if (timers.last->active) player.Tick();
    }
  }
  void At(std::int64_t ms) { player.SeekTo(ms); }

  TVirtualAudioOutput output;
  StillTimers timers;
  // Declared after output and timers, so both are built before the player that refers to them and
  // destroyed after it.
  TAudioMedia player{output, timers};
};

TEST_F(PlayerFixture, OpensPlaysAndReportsLengthPositionAndState) {
  Load(20);
  // Length is in milliseconds, so 20 s gives 20000, and loading starts playback at once.
  EXPECT_EQ(player.GetLength(), 20000);
  EXPECT_EQ(player.GetState(), TAudioMedia::kPlaying);
  EXPECT_TRUE(timers.last->active);
  Play(1000);
  EXPECT_EQ(player.GetPosition(), 1000);
  player.TogglePause();
  Play(1000);
  EXPECT_EQ(player.GetState(), TAudioMedia::kPaused);
  // While paused the output clock moves on, but the position stays at 1000.
  EXPECT_EQ(player.GetPosition(), 1000);
  player.Stop();
  // Stop() resets the position to zero and deactivates the timer.
  EXPECT_EQ(player.GetPosition(), 0);
  EXPECT_FALSE(timers.last->active);
}

// The player loads lyric and seeks to from, move is called through a member pointer, and the
// position must then equal to.
struct TNavigationCase {
  const char* test;
  std::string lyric;
  std::int64_t from;
  void (TAudioMedia::*move)();
  std::int64_t to;
  friend void PrintTo(const TNavigationCase& row, std::ostream* out) { *out << row.test; }
};

class Navigation : public PlayerFixture, public ::testing::WithParamInterface<TNavigationCase> {};

TEST_P(Navigation, MovesBySentenceAlongTheLyricOrBySegment) {
  Load(20, 44100, GetParam().lyric);
  At(GetParam().from);
  (player.*GetParam().move)();
  EXPECT_EQ(player.GetPosition(), GetParam().to);
}

// Three lines at 2, 6 and 15 s over a 20 s file, so the last line runs from 15000 to the length.
const std::string kLyric = "[00:02.00]one\n[00:06.00]two\n[00:15.00]three";

// Without a lyric, the start of a segment uses 8 s blocks: 9500 lies in the block from 8000. Next
// and previous move 8000 ms from the position: 3000 goes to 11000, 9500 to 1500, and 500 is
// clamped at 0. From 19500, next lands at 19200, 800 ms before the 20000 ms end. With kLyric, 7000
// lies in the line from 6000, and next on the last line leaves the position unchanged.
INSTANTIATE_TEST_SUITE_P(
    Table, Navigation,
    ::testing::Values(
        TNavigationCase{"segment_next", "", 3000, &TAudioMedia::GoNextSentence, 11000},
        TNavigationCase{"segment_next_near_the_end", "", 19500, &TAudioMedia::GoNextSentence, 19200},
        TNavigationCase{"segment_start", "", 9500, &TAudioMedia::GoSentenceStart, 8000},
        TNavigationCase{"segment_previous", "", 9500, &TAudioMedia::GoPreviousSentence, 1500},
        TNavigationCase{"segment_previous_at_the_start", "", 500, &TAudioMedia::GoPreviousSentence, 0},
        TNavigationCase{"lyric_start", kLyric, 7000, &TAudioMedia::GoSentenceStart, 6000},
        TNavigationCase{"lyric_next", kLyric, 7000, &TAudioMedia::GoNextSentence, 15000},
        TNavigationCase{"lyric_previous", kLyric, 7000, &TAudioMedia::GoPreviousSentence, 2000},
        TNavigationCase{"lyric_before_the_first_line_starts_at_zero", kLyric, 1000, &TAudioMedia::GoSentenceStart, 0},
        TNavigationCase{"lyric_next_before_the_first_line", kLyric, 1000, &TAudioMedia::GoNextSentence, 2000},
        TNavigationCase{"lyric_previous_from_the_first_line", kLyric, 3000, &TAudioMedia::GoPreviousSentence, 0},
        TNavigationCase{"lyric_next_on_the_last_line_stays", kLyric, 16000, &TAudioMedia::GoNextSentence, 16000}));

// A is set at 2000 and B at 5000, and state 2 means both marks are set. The third MarkAB clears
// them to state 0, after which 2000 ms of play from 4000 passes B and ends at 6000.
TEST_F(PlayerFixture, ABRepeatLoopsFromBackToAUntilTheThirdMark) {
  Load(20);
  At(2000);
  player.MarkAB();
  At(5000);
  player.MarkAB();
  EXPECT_EQ(player.GetABState(), 2);
  At(4000);
  Play(800);  // the tick at 4800 goes back to A
  // The jump back happens on the last of the four ticks, so the position is below 3000.
  EXPECT_LT(player.GetPosition(), 3000);
  player.MarkAB();
  EXPECT_EQ(player.GetABState(), 0);
  At(4000);
  Play(2000);
  EXPECT_EQ(player.GetPosition(), 6000);
}

TEST_F(PlayerFixture, ABRepeatGoesBackToAAlsoAfterAStalledTick) {
  Load(20);
  At(2000);
  player.MarkAB();
  At(5000);
  player.MarkAB();
  At(4000);
  output.Advance(3000);  // no tick for three seconds: the position is far past B
  player.Tick();
  // Even at 7000, two seconds past B, a single tick lands exactly on A.
  EXPECT_EQ(player.GetPosition(), 2000);
}

// repeats says whether SetSentenceRepeat(true) takes effect at anchor; start and end bound every
// position seen while it repeats.
struct TRepeatCase {
  const char* test;
  std::string lyric;
  std::int64_t anchor;
  bool repeats;
  std::int64_t start, end;
  friend void PrintTo(const TRepeatCase& row, std::ostream* out) { *out << row.test; }
};

class SentenceRepeat : public PlayerFixture, public ::testing::WithParamInterface<TRepeatCase> {};

TEST_P(SentenceRepeat, RepeatsTheAnchorsSentenceAndNeverAnEmptyOne) {
  const TRepeatCase& row = GetParam();
  Load(20, 44100, row.lyric);
  At(row.anchor);
  player.SetSentenceRepeat(true);
  EXPECT_EQ(player.GetSentenceRepeat(), row.repeats);
  if (!row.repeats) return;
  // lowest starts at end and highest at 0, so the first position read replaces both.
  std::int64_t lowest = row.end, highest = 0;
  // 150 ticks of 200 ms are 30 s, longer than the 20 s file. Without repeat the player would reach
  // the end, so the kPlaying check below shows that it wrapped.
  for (int tick = 0; tick < 150; ++tick) {
    Play(TAudioMedia::kTickMs);
    lowest = std::min(lowest, player.GetPosition());
    highest = std::max(highest, player.GetPosition());
  }
  EXPECT_EQ(player.GetState(), TAudioMedia::kPlaying);
  EXPECT_GE(lowest, row.start);
  EXPECT_LE(highest, row.end);
}

// Before the first line, the sentence runs from 0 to 2000. A lyric whose first line is at 0 has
// nothing before it, so anchor 0 takes that first line, 0 to 5000. The last line or segment ends
// at the file's length, 20000.
INSTANTIATE_TEST_SUITE_P(
    Table, SentenceRepeat,
    ::testing::Values(TRepeatCase{"first_line", kLyric, 3000, true, 2000, 6000},
                      TRepeatCase{"last_line_ends_at_the_length", kLyric, 16000, true, 15000, 20000},
                      TRepeatCase{"before_the_first_line", kLyric, 500, true, 0, 2000},
                      TRepeatCase{"lyric_starting_at_zero_has_no_sentence_before", "[00:00.00]a\n[00:05.00]b", 0,
                                  true, 0, 5000},
                      TRepeatCase{"segment_without_lyric", "", 9000, true, 8000, 16000},
                      TRepeatCase{"last_segment_ends_at_the_length", "", 17000, true, 16000, 20000}));

// rate is the file's sample rate, step the speed step set, frequency the playback rate expected,
// and after_one_second the position after 1000 ms of output time.
struct TSpeedCase {
  const char* test;
  int rate;
  int step;
  int frequency;
  std::int64_t after_one_second;
  friend void PrintTo(const TSpeedCase& row, std::ostream* out) { *out << row.test; }
};

class SpeedSteps : public PlayerFixture, public ::testing::WithParamInterface<TSpeedCase> {};

TEST_P(SpeedSteps, ScaleByTheFilesOwnRateWithinTheRange) {
  const TSpeedCase& row = GetParam();
  Load(20, row.rate);
  player.SetSpeedStep(row.step);
  // Step 10 plays at the file's own rate. Steps 0 and 20 lie 12000 Hz below and above 44100, and
  // 6000 Hz below 22050, so the range scales with the rate. Step 35 gives the same as 20.
  EXPECT_EQ(player.GetFrequency(), row.frequency);
  Play(1000);
  // Position grows by frequency over rate: 1000 ms at 32100 of 44100 is about 728 ms, and at 56100
  // about 1272 ms.
  EXPECT_NEAR(player.GetPosition(), row.after_one_second, 5);
}

INSTANTIATE_TEST_SUITE_P(Table, SpeedSteps,
                         ::testing::Values(TSpeedCase{"normal_44k", 44100, 10, 44100, 1000},
                                           TSpeedCase{"slowest_44k", 44100, 0, 32100, 728},
                                           TSpeedCase{"fastest_44k", 44100, 20, 56100, 1272},
                                           TSpeedCase{"beyond_the_range_is_the_fastest", 44100, 35, 56100, 1272},
                                           TSpeedCase{"normal_22k", 22050, 10, 22050, 1000},
                                           TSpeedCase{"slowest_22k", 22050, 0, 16050, 728}));

TEST_F(PlayerFixture, VolumeOutsideZeroToOneIsIgnoredAndTheTickListenerIsCalled) {
  Load(5);
  player.SetMasterVolume(0.25);
  player.SetMasterVolume(7);
  // 7 lies outside 0 to 1, so the earlier 0.25 stays.
  EXPECT_DOUBLE_EQ(player.GetMasterVolume(), 0.25);
  int ticks = 0;
  player.SetOnTimer([&] { ++ticks; });
  Play(1000);
  // 1000 ms at 200 ms per tick calls the listener five times.
  EXPECT_EQ(ticks, 5);
}

TEST_F(PlayerFixture, PlaybackStopsAtTheEndUnlessLooping) {
  Load(2);
  player.SetLoop(true);
  Play(3000);
  EXPECT_EQ(player.GetState(), TAudioMedia::kPlaying);
  // With looping, the 2 s file wraps after 2000 ms, so 3000 ms of play ends at 1000.
  EXPECT_EQ(player.GetPosition(), 1000);
  player.SetLoop(false);
  Play(2000);
  // Without looping, reaching the end stops the player.
  EXPECT_EQ(player.GetState(), TAudioMedia::kStopped);
}

TEST_F(PlayerFixture, CopySegmentGivesTheCurrentLineAsWaveAndLyric) {
  // At 8000 Hz the copied wave stays small; at 7000 the current line is "two", from 6000 to 15000.
  Load(20, 8000, kLyric);
  At(7000);
  Bytes wave;
  std::string lyric;
  ASSERT_TRUE(player.CopySegment(wave, lyric, nullptr, TLRCInfo{}));
  // 44 header bytes plus 9000 ms of 8 frames per ms at two bytes each.
  EXPECT_EQ(wave.size(), 44u + 9000u * 8 * 2);
  // The line is restamped to start at zero and written after an empty first line, with CRLF line
  // ends.
  EXPECT_EQ(lyric, "\r\n[00:00.00]two\r\n");
}

// The copied lyric was written in GBK with "?" for each phonetic symbol.
TEST_F(PlayerFixture, CopySegmentKeepsPhoneticSymbolsGbkLacksAsUtf8WithItsMark) {
  // At 7000 the current line is the one mixing phonetic symbols and Chinese text.
  Load(20, 8000, "[00:01.00]one\n[00:06.00]apple /ˈæpəl/ 苹果\n[00:15.00]three");
  At(7000);
  Bytes wave;
  std::string lyric;
  ASSERT_TRUE(player.CopySegment(wave, lyric, nullptr, TLRCInfo{}));
  // The text is kept as written, after three leading bytes that are the mark the test name speaks
  // of.
  EXPECT_EQ(lyric, "\xEF\xBB\xBF\r\n[00:00.00]apple /ˈæpəl/ 苹果\r\n");
}

TEST(PlayerWithoutFile, DoesNothingAndGivesNeutralValues) {
  TVirtualAudioOutput output;
  StillTimers timers;
  TAudioMedia player(output, timers);
  player.PlayFromStart();
  player.GoNextSentence();
  player.MarkAB();
  // Commands given with nothing loaded leave the player stopped, and the frequency reports 44100.
  EXPECT_EQ(player.GetState(), TAudioMedia::kStopped);
  EXPECT_EQ(player.GetLength(), 0);
  EXPECT_EQ(player.GetFrequency(), 44100);
  std::string error;
  // Bytes that are not audio make LoadFromBytes fail and fill the error.
  EXPECT_FALSE(player.LoadFromBytes(ToBytes("no sound here"), error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace zidezo
