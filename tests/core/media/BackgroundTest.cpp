/*
 * Checks how background pictures and music are picked from a folder. ChooseBackgroundFile takes a
 * mode (0 none, 1 the chosen file, 2 random), a folder, a chosen name, a set of file kinds and a
 * function that gives the random index. TBackgroundMusic applies the same settings on each Tick,
 * plays through a virtual output, keeps or replaces its player and returns an error text. Its
 * timers never run, so the test calls each Tick, and the random index comes from the fixture's
 * next field.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "TestSupport.h"
#include "base/Timer.h"
#include "media/AudioMedia.h"
#include "media/AudioOutput.h"
#include "media/Background.h"
#include "media/WaveFile.h"

namespace zidezo {
namespace {

namespace fs = std::filesystem;

// These timers never report active, so nothing but the test's Tick calls drives the music.
class NoTimers final : public ITimerFactory {
  class Timer final : public ITimer {
    void SetInterval(int) override {}
    int Interval() const override { return 200; }
    void Start() override {}
    void Stop() override {}
    bool Active() const override { return false; }
  };

 public:
  std::unique_ptr<ITimer> CreateTimer() override { return std::make_unique<Timer>(); }
};

// A picture and music folder: b.jpg, a.BMP, notes.txt; one.wav (1 s), two.wav (1 s), bad.mp3.
class BackgroundFolder {
 public:
  // Every file but the waves holds the single byte "x", so bad.mp3 cannot be decoded. Each wave is
  // 16000 zero bytes of 8000 Hz 16-bit mono, which is one second.
  BackgroundFolder() {
    for (const char* name : {"b.jpg", "a.BMP", "notes.txt", "bad.mp3"}) testing::WriteFile(Path() / name, "x");
    for (const char* name : {"one.wav", "two.wav"}) {
      testing::WriteFile(Path() / name, ToText(WaveBytes(TWaveFormat::Pcm(1, 8000, 16), Bytes(16000, 0))));
    }
  }
  fs::path Path() const { return folder_.Path(); }

 private:
  testing::TemporaryFolder folder_;
};

// mode picks none, chosen or random; random is what the index function returns; file is the
// expected name, empty when there is none.
struct TChooseCase {
  const char* test;
  int mode;
  std::string chosen;
  std::size_t random;
  const char* file;  // none: empty
  friend void PrintTo(const TChooseCase& row, std::ostream* out) { *out << row.test; }
};

class ChooseBackground : public ::testing::TestWithParam<TChooseCase> {};

TEST_P(ChooseBackground, GivesNoneTheChosenOrARandomFileOfTheKinds) {
  BackgroundFolder folder;
  const TChooseCase& row = GetParam();
  const auto file = ChooseBackgroundFile(row.mode, folder.Path(), row.chosen, kPictureKinds,
                                         [&](std::size_t) { return row.random; });
  // A missing result compares as an empty name.
  EXPECT_EQ(file ? file->filename().string() : std::string(), row.file);
}

// Only b.jpg and a.BMP count as pictures, and the upper-case extension still matches. Index 0
// gives a.BMP and 1 gives b.jpg, so the candidates are sorted by name. A chosen name that is
// missing or leads out of the folder gives none.
INSTANTIATE_TEST_SUITE_P(Table, ChooseBackground,
                         ::testing::Values(TChooseCase{"none", 0, "b.jpg", 0, ""},
                                           TChooseCase{"chosen", 1, "b.jpg", 0, "b.jpg"},
                                           TChooseCase{"chosen_missing", 1, "c.jpg", 0, ""},
                                           TChooseCase{"chosen_outside_the_folder", 1, "../b.jpg", 0, ""},
                                           TChooseCase{"random_first_by_name", 2, "", 0, "a.BMP"},
                                           TChooseCase{"random_second", 2, "", 1, "b.jpg"}));

TEST(ChooseBackground, AnEmptyOrMissingFolderMeansNoFile) {
  testing::TemporaryFolder empty;
  auto first = [](std::size_t) { return std::size_t{0}; };
  EXPECT_FALSE(ChooseBackgroundFile(2, empty.Path(), "", kMusicKinds, first));
  // A folder that does not exist gives no file, just like an empty one.
  EXPECT_FALSE(ChooseBackgroundFile(2, empty.Path() / "missing", "", kMusicKinds, first));
}

class MusicFixture : public ::testing::Test {
 protected:
  // Passes mode, folder and chosen name as the settings and returns what Tick reports, which is
  // empty when there is nothing to report.
  std::string Tick(int mode, const std::string& chosen = "") { return music.Tick({mode, folder.Path(), chosen}); }
  std::string Playing() const { return fs::path(music.Playing()).filename().string(); }

  BackgroundFolder folder;
  TVirtualAudioOutput output;
  NoTimers timers;
  std::size_t next = 0;
  // The lambda reads next at each draw, so a test can change it between ticks.
  TBackgroundMusic music{output, timers, [this](std::size_t) { return next; }};
};

TEST_F(MusicFixture, TheChosenFileStartsAgainWhenItHasStopped) {
  Tick(1, "one.wav");
  EXPECT_EQ(Playing(), "one.wav");
  ASSERT_NE(music.Player(), nullptr);
  music.Player()->Stop();
  Tick(1, "one.wav");
  EXPECT_EQ(Playing(), "one.wav");
  // A chosen file that was stopped from outside is started again on the next Tick, and a chosen
  // file plays in a loop.
  EXPECT_TRUE(music.Player()->GetLoop());
}

TEST_F(MusicFixture, RandomFilesFollowOneAnotherWithoutRepeat) {
  next = 2;  // one.wav of bad.mp3, one.wav, two.wav
  Tick(2);
  EXPECT_EQ(Playing(), "two.wav");
  // A random file does not loop, so it can end and let a new draw take over.
  EXPECT_FALSE(music.Player()->GetLoop());
  next = 1;
  // Advancing past the one-second length ends two.wav, so the next Tick draws index 1.
  output.Advance(1500);  // two.wav has ended
  Tick(2);
  EXPECT_EQ(Playing(), "one.wav");
}

TEST_F(MusicFixture, AReloadPlaysTheChosenFileFromItsStartAndDrawsANewRandomFile) {
  Tick(1, "one.wav");
  output.Advance(500);
  Tick(1, "one.wav");
  EXPECT_EQ(output.starts, 1) << "a playing file goes on";
  music.Reload();
  Tick(1, "one.wav");
  // After Reload the same chosen file starts again, which counts as a second start.
  EXPECT_EQ(output.starts, 2);
  EXPECT_EQ(Playing(), "one.wav");
  next = 1;
  Tick(2);
  EXPECT_EQ(Playing(), "one.wav");
  next = 2;
  Tick(2);
  EXPECT_EQ(Playing(), "one.wav") << "random files change only when one ends";
  music.Reload();
  Tick(2);
  // Reload forces a new draw, and index 2 gives two.wav.
  EXPECT_EQ(Playing(), "two.wav");
}

TEST_F(MusicFixture, AFileThatCannotBePlayedIsReportedOnceAndNotRetriedUntilTheSettingsChange) {
  EXPECT_NE(Tick(1, "bad.mp3"), "");
  // The first Tick reports why bad.mp3 failed; the second reports nothing and starts nothing, and
  // only a different chosen file is tried.
  EXPECT_EQ(Tick(1, "bad.mp3"), "");
  EXPECT_EQ(Playing(), "");
  EXPECT_EQ(output.starts, 0);
  Tick(1, "one.wav");
  EXPECT_EQ(Playing(), "one.wav");
}

TEST_F(MusicFixture, WithoutASoundDeviceNothingIsRetriedAndSettingZeroFreesThePlayer) {
  output.failing = true;
  // With the output failing, the first Tick reports an error and the next one starts nothing.
  EXPECT_NE(Tick(1, "one.wav"), "");
  Tick(1, "one.wav");
  EXPECT_EQ(output.starts, 0);
  output.failing = false;
  Tick(0);
  // Mode 0 releases the player, even after the failure.
  EXPECT_EQ(music.Player(), nullptr);
}

}  // namespace
}  // namespace zidezo
