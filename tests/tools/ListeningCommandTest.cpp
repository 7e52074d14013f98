/*
 * Exercises listening-export, which turns a learner's word book into a WAVE file, an MP3 and an
 * LRC lyric in the --dir folder. Results are checked with sox, soxi and ffprobe when they are
 * installed, and the test is skipped otherwise. The fixture creates an empty output folder before
 * each test, so refused runs can be checked to write nothing. Tool runs a shell line, and Seconds
 * reads the number it prints. One test compares the wave samples with the lyric stamps to see that
 * each word sounds where its line says, and another supplies a single recording without synthesis.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "AdminCommand.h"
#include "base/Files.h"
#include "base/WordFiles.h"
#include "media/LyricHandle.h"
#include "media/WaveFile.h"

namespace zidezo::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

constexpr const char* kBook = "基础词汇（一）";

// command -v exits 0 only when the tool is found, so the result is true just for an installed
// tool.
bool Installed(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

class ListeningCommand : public AdminCommand {
 protected:
  void SetUp() override {
    AdminCommand::SetUp();
    // Made here so every test, refused or not, starts from an existing empty folder.
    fs::create_directories(Out());
  }
  fs::path Out() const { return folder.Path() / "material"; }
  TRun Tool(const std::string& line) { return RunCaptured(line, folder.File("tool.out"), folder.File("tool.err")); }
  double Seconds(const std::string& line) {
    const TRun run = Tool(line);
    EXPECT_EQ(run.exit, 0) << line << "\n" << run.err;
    // Returning -1 on failure keeps std::stod away from empty or error output; the EXPECT above
    // has already recorded the failure.
    return run.exit == 0 ? std::stod(run.out) : -1;
  }
};

TEST_F(ListeningCommand, TheReadyLearnersBookBecomesAWaveAnMp3OfTheSameLengthAndOneLyricLinePerWord) {
  const TRun run = Admin({"listening-export", "学生", kBook, "--dir", Out().string(), "--synthesis"});
  // Synthesis needs an espeak-ng voice; without one, the test is skipped rather than failed.
  if (run.err.find("没有可用的语音") != std::string::npos) GTEST_SKIP() << "no espeak-ng voice: " << run.err;
  ASSERT_EQ(run.exit, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("生成听力材料完毕！"));
  std::smatch counted;
  // The word count the command reports drives the lyric and length checks below.
  ASSERT_TRUE(std::regex_search(run.out, counted, std::regex("单词 (\\d+) 个")));
  const int words = std::stoi(counted[1]);

  const fs::path wav = Out() / "Zidezo.wav", mp3 = Out() / "Zidezo.mp3", lrc = Out() / "Zidezo.lrc";
  ASSERT_TRUE(IsFile(wav) && IsFile(mp3) && IsFile(lrc)) << run.out;
  // Every word and the empty first line carry one stamp each.
  const std::string lyric = ReadWholeFile(lrc);
  const std::regex stamp("\\[\\d\\d:\\d\\d\\.\\d\\d\\]");
  const auto stamps = std::distance(std::sregex_iterator(lyric.begin(), lyric.end(), stamp), std::sregex_iterator());
  EXPECT_EQ(stamps, words + 1);
  // For example, a book of 10 words gives 4 + 10 + 1 = 15 newlines.
  EXPECT_EQ(std::count(lyric.begin(), lyric.end(), '\n'), 4 + words + 1);  // header, and the book has no repeats

  if (!Installed("soxi")) GTEST_SKIP() << "soxi is not installed (scripts/install-deps installs sox)";
  EXPECT_EQ(Tool("soxi -c " + Quoted(wav.string())).out, "1\n");
  // The wave is mono, 11025 Hz and 8-bit, and the sample test below relies on this rate.
  EXPECT_EQ(Tool("soxi -r " + Quoted(wav.string())).out, "11025\n");
  EXPECT_EQ(Tool("soxi -b " + Quoted(wav.string())).out, "8\n");
  const double wave_seconds = Seconds("soxi -D " + Quoted(wav.string()));
  // Each word must take more than three seconds: for example, 10 words must last more than 30
  // seconds.
  EXPECT_GT(wave_seconds, words * 3.0);

  if (!Installed("ffprobe")) GTEST_SKIP() << "ffprobe is not installed (scripts/install-deps installs ffmpeg)";
  const std::string probe = "ffprobe -v error -select_streams a:0 -show_entries ";
  EXPECT_EQ(Tool(probe + "stream=codec_name,sample_rate -of csv=p=0 " + Quoted(mp3.string())).out, "mp3,22050\n");
  // The MP3, at 22050 Hz, must last within 0.2 s of the wave.
  EXPECT_NEAR(Seconds(probe + "format=duration -of csv=p=0 " + Quoted(mp3.string())), wave_seconds, 0.2);
  EXPECT_THAT(Tool(probe + "format_tags=title,album -of compact " + Quoted(mp3.string())).out,
              HasSubstr("Zidezo Word Listening"));
}

// The command never read the learner's settings, so the voice spoke at volume 0: ten minutes of
// silence, called complete.
TEST_F(ListeningCommand, WithSynthesisOnANewInstallationEveryWordIsHeardWhereItsLyricLineSaysSo) {
  if (!Installed("sox")) GTEST_SKIP() << "sox is not installed (scripts/install-deps installs it)";
  const TRun run = Admin({"listening-export", "学生", kBook, "--dir", Out().string(), "--synthesis"});
  if (run.err.find("没有可用的语音") != std::string::npos) GTEST_SKIP() << "no espeak-ng voice: " << run.err;
  ASSERT_EQ(run.exit, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("未收入 0 个"));
  const fs::path raw = folder.Path() / "material.raw";
  // sox turns the 8-bit wave into raw signed 16-bit samples, so one 8-bit step becomes 256.
  ASSERT_EQ(Tool("sox " + Quoted((Out() / "Zidezo.wav").string()) + " -t raw -e signed -b 16 " + Quoted(raw.string()))
                .exit,
            0);
  const std::string bytes = ReadWholeFile(raw);
  std::vector<std::int16_t> samples(bytes.size() / 2);
  // The bytes are copied as native-endian int16; an odd trailing byte is dropped.
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);

  TLyricHandle lyric;
  lyric.LoadFromBytes(ReadWholeFile(Out() / "Zidezo.lrc"));
  ASSERT_GT(lyric.Count(), 1);
  // kRate matches the wave rate checked in the test above, and kOffsetMs is how far each stamp is
  // expected to lie after its word starts sounding.
  constexpr int kRate = 11025, kOffsetMs = 2000;
  for (int line = 1; line < lyric.Count(); ++line) {
    // The word starts sounding at its stamp less the offset: silence before, speech right after.
    const std::int64_t onset = lyric.GetItem(line).Time - kOffsetMs;
    std::int64_t heard = -1;
    int peak = 0;
    // The window runs from 500 ms before the onset to 600 ms after it: for an onset of 3000 ms
    // that is samples 27562 to 39690. samples.at throws if the window passes the end.
    for (std::int64_t i = (onset - 500) * kRate / 1000; i < (onset + 600) * kRate / 1000; ++i) {
      const int level = std::abs(samples.at(static_cast<std::size_t>(i)));
      // One step of the 8-bit material: its pauses are exact silence, and the American voice begins
      // "think" or "three" with a fricative only a step or two loud.
      if (heard < 0 && level >= 256) heard = i * 1000 / kRate;
      peak = std::max(peak, level);
    }
    // The peak must exceed a fifth of full scale (6553), so a quiet or silent word fails.
    EXPECT_GT(peak, 32768 / 5) << lyric.GetItem(line).Text;
    // The first sample at least one step loud must fall within 50 ms of the onset; heard stays -1
    // when no sample is, which fails this check.
    EXPECT_NEAR(heard, onset, 50) << lyric.GetItem(line).Text;
  }
}

TEST_F(ListeningCommand, WithoutSynthesisWordsWithoutARecordingAreListedAsLeftOut) {
  fs::create_directories(paths.Wav());
  Bytes tone(3300);  // 300 ms of a 8-bit square tone: a silent recording would be left out too
  // The level flips every 12 samples, a period of 24 samples or about 459 Hz, swinging around the
  // 8-bit midpoint 0x80.
  for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = i / 12 % 2 == 0 ? 0xC0 : 0x40;
  // Only the word "the" gets a recording, so every other word of the book has none.
  WriteFile(paths.Wav() / "the.wav", ToText(WaveBytes(TWaveFormat::Pcm(1, 11025, 8), tone)));
  const TRun run = Admin({"listening-export", "学生", kBook, "--dir", Out().string(), "--interval", "1", "--offset",
                          "0", "--explanation"});
  ASSERT_EQ(run.exit, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("单词 1 个"));
  // Words without a recording are listed as left out, and "a" is one of them.
  EXPECT_THAT(run.out, HasSubstr("  a：没有真人发音\n"));
  EXPECT_THAT(ReadWholeFile(Out() / "Zidezo.lrc"), HasSubstr("[00:01.00]the    art."));
}

struct TRefusedCase {
  const char* test;
  std::vector<std::string> arguments;  // after "listening-export"; "OUT" is the output folder
  int exit;
  const char* message;
  friend void PrintTo(const TRefusedCase& row, std::ostream* out) { *out << row.test; }
};

class RefusedListeningCommand : public ListeningCommand, public ::testing::WithParamInterface<TRefusedCase> {};

TEST_P(RefusedListeningCommand, SaysWhatIsWrongAndWritesNothing) {
  std::vector<std::string> arguments{"listening-export"};
  for (const std::string& argument : GetParam().arguments) arguments.push_back(argument == "OUT" ? Out().string() : argument);
  const TRun run = Admin(arguments);
  EXPECT_EQ(run.exit, GetParam().exit);
  EXPECT_THAT(run.err, HasSubstr(GetParam().message));
  // Out() was created empty in SetUp, so any file a refused run wrote would show up here.
  EXPECT_TRUE(fs::is_empty(Out()));
}

// Option errors exit 2, while an unknown learner, a book without words and a run without
// --synthesis where no word has a recording exit 1.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedListeningCommand,
    ::testing::Values(
        TRefusedCase{"no_dir", {"学生", kBook}, 2, "--dir"},
        TRefusedCase{"dir_is_no_folder", {"学生", kBook, "--dir", "/nonexistent/zidezo"}, 2, "不是一个文件夹"},
        TRefusedCase{"interval_zero", {"学生", kBook, "--dir", "OUT", "--interval", "0"}, 2, "单词间隔"},
        TRefusedCase{"interval_not_a_number", {"学生", kBook, "--dir", "OUT", "--interval", "3s"}, 2, "--interval"},
        TRefusedCase{"offset_outside_interval", {"学生", kBook, "--dir", "OUT", "--interval", "5", "--offset", "-5"}, 2,
                     "-4 到 4"},
        TRefusedCase{"sentence_book", {"学生", "句子笔记本", "--dir", "OUT"}, 2, "句子书本"},
        TRefusedCase{"unknown_learner", {"无名氏", kBook, "--dir", "OUT"}, 1, "无名氏"},
        TRefusedCase{"no_word_can_be_heard", {"学生", kBook, "--dir", "OUT"}, 1, "没有一个单词有声音（没有真人发音）"},
        TRefusedCase{"empty_book", {"学生", "阅读笔记本", "--dir", "OUT"}, 1, "列表中没有单词"}),
    [](const auto& info) { return std::string(info.param.test); });

}  // namespace
}  // namespace zidezo::testing
