/*
 * Tests the export of listening material. Each word's recording, found as wav/<word>.wav, is
 * converted and placed after a silent interval, with one more interval after the last word. The
 * result is written as a wave file, an MP3 and a lyric whose lines carry each word's start plus an
 * offset. TListeningExport is built from the words, options, output and recording folders and an
 * optional TVoices. RunListeningExport drives Step() to the end, and Summary() gives the files,
 * the words heard, the length and the skipped words with their reasons. Other cases cover free
 * file names, refused options, cancelling and sweeping up what a killed export left.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "base/Files.h"
#include "base/StaleFiles.h"
#include "learners/Voices.h"
#include "media/AudioClip.h"
#include "media/ListeningMaterial.h"
#include "media/LyricHandle.h"
#include "media/WaveFile.h"

namespace zidezo {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAreArray;

// A tone of the given length and format as wave data.
Bytes Tone(int milliseconds, int rate, int channels, int bits) {
  // Frames are truncated: 1234 ms at 11025 Hz gives 13604 frames, and 500 ms gives 5512.
  const std::int64_t frames = static_cast<std::int64_t>(milliseconds) * rate / 1000;
  Bytes data;
  for (std::int64_t i = 0; i < frames; ++i) {
    const double value = 0.5 * std::sin(static_cast<double>(i) * 2 * M_PI * 440 / rate);
    for (int c = 0; c < channels; ++c) {
      if (bits == 8) {
        // 8-bit wave samples are unsigned around 128, so silence is 0x80 and half scale reaches
        // about 128 plus or minus 64.
        data.push_back(static_cast<std::uint8_t>(128 + std::lround(value * 127)));
      } else {
        // 16-bit samples are written low byte first, and each channel repeats the same value.
        const auto sample = static_cast<std::int16_t>(std::lround(value * 32767));
        data.push_back(static_cast<std::uint8_t>(sample & 0xFF));
        data.push_back(static_cast<std::uint8_t>((sample >> 8) & 0xFF));
      }
    }
  }
  return data;
}

// Recordings in wav/ (written per test) and an empty output folder.
class ListeningExport : public ::testing::Test {
 protected:
  // Both folders are created inside this test's own temporary folder.
  void SetUp() override {
    fs::create_directories(Wav());
    fs::create_directories(Out());
  }
  fs::path Wav() const { return folder.Path() / "wav"; }
  fs::path Out() const { return folder.Path() / "out"; }

  // Writes wav/<word>.wav. The defaults give 8-bit mono at kMaterialRate, the rate the export
  // writes, so such a recording needs no conversion.
  void Record(const std::string& word, int milliseconds, int rate = kMaterialRate, int channels = 1, int bits = 8) {
    std::string error;
    ASSERT_TRUE(WriteWave(Wav() / (word + ".wav"), TWaveFormat::Pcm(channels, rate, bits),
                          Tone(milliseconds, rate, channels, bits), error))
        << error;
  }

  // Runs the export to its end; the summary of a finished run.
  TListeningSummary Export(const std::vector<TListeningWord>& words, TListeningOptions options = {},
                           TVoices* voices = nullptr) {
    TListeningExport run(words, options, Out(), Wav(), voices);
    std::string error;
    EXPECT_TRUE(RunListeningExport(run, error)) << error;
    return run.Summary();
  }

  TLyricHandle ReadLyric(const fs::path& file) {
    TLyricHandle lyric;
    // The lyric is parsed from the raw bytes, in whatever encoding the export wrote.
    lyric.LoadFromBytes(ReadWholeFile(file));
    return lyric;
  }

  std::vector<std::string> OutputNames() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Out())) names.push_back(entry.path().filename().string());
    return names;
  }

  testing::TemporaryFolder folder;
};

// Item 0 is the lyric's opening line, so n words give n + 1 times.
std::vector<std::int32_t> Times(const TLyricHandle& lyric) {
  std::vector<std::int32_t> times;
  for (const TLyricItem& item : lyric.Items()) times.push_back(item.Time);
  return times;
}

TEST_F(ListeningExport, ThreeWordsWithInterval3AndOffset2AreStampedFromTheAudioWritten) {
  Record("one", 800);
  Record("two", 1234);
  Record("three", 500);
  const TListeningSummary summary = Export({{"one", ""}, {"two", ""}, {"three", ""}}, {.interval_seconds = 3,
                                                                                      .offset_seconds = 2});
  EXPECT_EQ(summary.files.wav, Out() / "Zidezo.wav");
  EXPECT_EQ(summary.words, 3);
  EXPECT_TRUE(summary.skipped.empty());

  // 800 ms is 8820 frames and 1234 ms 13604 frames, so word 3 starts at 3 * 33075 + 8820 + 13604
  // frames = 11033.9 ms: its line at 13034 ms, written in hundredths.
  const TLyricHandle lyric = ReadLyric(summary.files.lrc);
  // 2000 is the opening line at the offset. "one" starts after one interval, so 3000 + 2000. "two"
  // starts after 33075 + 8820 + 33075 frames, which is 6800 ms, so 8800.
  EXPECT_THAT(Times(lyric), ElementsAre(2000, 5000, 8800, 13030));
  EXPECT_EQ(lyric.Items()[1].Text, "one");
  EXPECT_EQ(lyric.Info().Title, TListeningExport::LyricHeader().Title);
  EXPECT_EQ(lyric.Info().Album, "Zorbel");

  TWaveFormat format;
  Bytes data;
  std::string error;
  ASSERT_TRUE(ReadWaveFile(summary.files.wav, format, data, error)) << error;
  EXPECT_EQ(format.channels, 1);
  // The recordings were made at the material rate, so their frame counts carry over unchanged.
  EXPECT_EQ(format.samplesPerSecond, 11025u);
  EXPECT_EQ(format.bitsPerSample, 8);
  // Four intervals, one before each word and one after the last, plus the frames of the three
  // words.
  ASSERT_EQ(data.size(), 4u * 33075 + 8820 + 13604 + 5512);
  // Three seconds of 8-bit silence, then the first word.
  EXPECT_EQ(std::count(data.begin(), data.begin() + 33075, 0x80), 33075);
  EXPECT_NE(std::count(data.begin() + 33075, data.begin() + 33075 + 8820, 0x80), 8820);
}

TEST_F(ListeningExport, TheMp3IsLayerThreeAt22050HzWithTheLyricTitleAndTheWaveFilesLength) {
  Record("one", 1000);
  Record("two", 700);
  // Three 1 s intervals plus 1.0 and 0.7 s of words give the 4.7 s expected below.
  const TListeningSummary summary = Export({{"one", ""}, {"two", ""}}, {.interval_seconds = 1, .offset_seconds = 0});
  SF_INFO info{};
  SNDFILE* mp3 = sf_open(summary.files.mp3.c_str(), SFM_READ, &info);
  ASSERT_NE(mp3, nullptr) << sf_strerror(nullptr);
  // The sub-format bits must name MPEG layer III.
  EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, SF_FORMAT_MPEG_LAYER_III);
  EXPECT_EQ(info.samplerate, kMaterialMp3Rate);
  EXPECT_EQ(info.channels, 1);
  // The MP3's decoded length may differ from the wave's by at most 0.2 s.
  EXPECT_NEAR(static_cast<double>(info.frames) / info.samplerate, summary.seconds, 0.2);
  EXPECT_NEAR(summary.seconds, 4.7, 0.001);
  const char* title = sf_get_string(mp3, SF_STR_TITLE);
  // The title is compared only when libsndfile reports one.
  if (title != nullptr) {
    EXPECT_EQ(std::string(title), TListeningExport::LyricHeader().Title);
  }
  sf_close(mp3);
}

// 16-bit mono samples at 11025 Hz of an audio file as an independent tool decodes it; empty when
// the tool is missing or fails.
std::vector<std::int16_t> DecodedBy(const std::string& tool, const fs::path& file, const fs::path& raw) {
  // Both tools are asked for the same raw form, signed 16-bit mono at 11025 Hz, so the sample
  // lists can be compared index by index. The paths are single-quoted for the shell.
  const std::string command = tool == "sox" ? "sox '" + file.string() + "' -t raw -e signed -b 16 -c 1 -r 11025 '" +
                                                  raw.string() + "' 2>/dev/null"
                                            : "ffmpeg -v error -y -i '" + file.string() +
                                                  "' -f s16le -ac 1 -ar 11025 '" + raw.string() + "' 2>/dev/null";
  // Any non-zero exit, including a missing tool, gives an empty result.
  if (std::system(command.c_str()) != 0) return {};
  const std::string bytes = testing::ReadFile(raw);
  std::vector<std::int16_t> samples(bytes.size() / 2);
  // The bytes are copied as host-order int16 values, and an odd trailing byte is dropped by the
  // halving above.
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

// Where the sound first reaches a third of full scale at or after the millisecond; -1 when never.
double OnsetMs(const std::vector<std::int16_t>& samples, std::int64_t from_ms) {
  // Starts at the sample for from_ms, at 11025 per second, and uses 32768 / 3, which is 10922, as
  // the threshold.
  for (std::size_t i = static_cast<std::size_t>(from_ms * 11025 / 1000); i < samples.size(); ++i) {
    if (std::abs(samples[i]) > 32768 / 3) return i * 1000.0 / 11025;
  }
  return -1;
}

// Without a gapless frame decoders played the encoder's and their own delay first: the MP3's words
// sounded 50 ms after the wave's and after their lyric lines.
TEST_F(ListeningExport, TheMp3AsFfmpegDecodesItSoundsEachWordWithinFiveMillisecondsOfTheWave) {
  // The test runs only when the shell finds both tools.
  if (std::system("command -v ffmpeg >/dev/null 2>&1 && command -v sox >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "ffmpeg and sox are needed (scripts/install-deps installs them)";
  }
  Record("one", 600);
  Record("two", 400);
  Record("three", 500);
  const TListeningSummary summary =
      Export({{"one", ""}, {"two", ""}, {"three", ""}}, {.interval_seconds = 1, .offset_seconds = 0});
  const std::vector<std::int16_t> wave = DecodedBy("sox", summary.files.wav, folder.Path() / "wave.raw");
  const std::vector<std::int16_t> mp3 = DecodedBy("ffmpeg", summary.files.mp3, folder.Path() / "mp3.raw");
  ASSERT_FALSE(wave.empty());
  ASSERT_FALSE(mp3.empty());
  // The decoded MP3 may be at most 60 ms longer or shorter than the wave.
  EXPECT_NEAR(mp3.size() / 11025.0, wave.size() / 11025.0, 0.06);
  const TLyricHandle lyric = ReadLyric(summary.files.lrc);
  // The opening line plus three words.
  ASSERT_EQ(lyric.Count(), 4);
  for (int line = 1; line < lyric.Count(); ++line) {
    const std::int32_t stamp = lyric.GetItem(line).Time;
    // Searching from 100 ms before each stamp finds that word's onset and not the previous word's,
    // which ended at least one 1 s interval earlier.
    const double in_wave = OnsetMs(wave, stamp - 100), in_mp3 = OnsetMs(mp3, stamp - 100);
    EXPECT_NEAR(in_wave, stamp, 10) << lyric.GetItem(line).Text;
    // The wave must sound within 10 ms of the lyric stamp, and the MP3 within 5 ms of the wave.
    EXPECT_NEAR(in_mp3, in_wave, 5) << lyric.GetItem(line).Text;
  }
}

TEST_F(ListeningExport, AStereo16BitRecordingAt22050HzIsHeardAndTheNextWordStaysInSync) {
  // One second of 16-bit stereo at 22050 Hz is to become 8-bit mono at 11025 Hz, about 11025
  // frames.
  Record("stereo", 1000, 22050, 2, 16);
  Record("after", 500);
  const TListeningSummary summary = Export({{"stereo", ""}, {"after", ""}}, {.interval_seconds = 2,
                                                                             .offset_seconds = 0});
  EXPECT_EQ(summary.words, 2);
  TWaveFormat format;
  Bytes data;
  std::string error;
  ASSERT_TRUE(ReadWaveFile(summary.files.wav, format, data, error)) << error;
  // What remains after three 2 s intervals of 22050 frames each and the 5512 frames of "after" is
  // the converted word.
  const std::int64_t stereo_frames = static_cast<std::int64_t>(data.size()) - 3 * 22050 - 5512;
  EXPECT_NEAR(stereo_frames, 11025, 20);
  // Heard: the converted word is not silence.
  EXPECT_GT(*std::max_element(data.begin() + 22050, data.begin() + 22050 + stereo_frames), 0xB8);
  const TLyricHandle lyric = ReadLyric(summary.files.lrc);
  // "after" starts after two intervals and the converted word, in milliseconds at 11025 Hz, so a
  // wrong frame count for the stereo word moves it.
  const std::int64_t after = (2 * 22050 + stereo_frames) * 1000 / 11025;
  EXPECT_NEAR(lyric.Items()[2].Time, after, 10);
}

TEST_F(ListeningExport, AWordListedTwiceIsOneLyricLineWithTwoStamps) {
  Record("apple", 500);
  const TListeningSummary summary = Export({{"apple", ""}, {"apple", ""}}, {.interval_seconds = 1,
                                                                           .offset_seconds = 0});
  EXPECT_EQ(summary.words, 2);
  const std::string text = ReadWholeFile(summary.files.lrc);
  // The stamps 1000 and 1000 + 500 + 1000 = 2500 share one line of the written file.
  EXPECT_THAT(text, HasSubstr("[00:01.00][00:02.50]apple\r\n"));
}

TEST_F(ListeningExport, AnExplanationWithLineBreaksBracketsAndPhoneticSymbolsIsOneWholeLine) {
  Record("apple", 300);
  Record("pear", 300);
  const TListeningSummary summary =
      Export({{"apple", "n.\r\n苹果 [1] ˈæpl\n"}, {"pear", "  梨  "}}, {.explanation = true});
  const TLyricHandle lyric = ReadLyric(summary.files.lrc);
  ASSERT_EQ(lyric.Count(), 3);
  // Word and explanation are joined by four spaces. Each line-break character inside the
  // explanation becomes a space, the trailing one is dropped, and the spaces around the pear's
  // explanation are trimmed.
  EXPECT_EQ(lyric.Items()[1].Text, "apple    n.  苹果 [1] ˈæpl");
  EXPECT_EQ(lyric.Items()[2].Text, "pear    梨");
}

TEST_F(ListeningExport, ALyricThatGbkHoldsIsWrittenAsGbk) {
  Record("pear", 300);
  const TListeningSummary summary = Export({{"pear", "梨"}}, {.explanation = true});
  // The file is checked for the raw encoded bytes that follow the word and its four spaces.
  EXPECT_THAT(ReadWholeFile(summary.files.lrc), HasSubstr("pear    \xC0\xE6"));
}

TEST_F(ListeningExport, ANegativeOffsetNeverPlacesALineBeforeZero) {
  Record("apple", 300);
  const TListeningSummary summary = Export({{"apple", ""}}, {.interval_seconds = 3, .offset_seconds = -2});
  // The opening line's -2000 is raised to 0, while "apple" at 3000 - 2000 lands at 1000.
  EXPECT_THAT(Times(ReadLyric(summary.files.lrc)), ElementsAre(0, 1000));
}

TEST_F(ListeningExport, WordsThatCannotBeHeardAreLeftOutOfAudioAndLyricAndListedWithTheirReason) {
  Record("apple", 400);
  // A file that begins like a RIFF header but holds no wave data.
  testing::WriteFile(Wav() / "broken.wav", "RIFF not really a wave");
  const TListeningSummary summary =
      Export({{"apple", ""}, {"broken", ""}, {"missing", ""}, {"  ", ""}}, {.interval_seconds = 1,
                                                                           .offset_seconds = 0});
  EXPECT_EQ(summary.words, 1);
  ASSERT_EQ(summary.skipped.size(), 3u);
  EXPECT_EQ(summary.skipped[0].word, "broken");
  EXPECT_THAT(summary.skipped[0].reason, HasSubstr("broken.wav"));
  EXPECT_EQ(summary.skipped[1].word, "missing");
  // A word with no recording and no synthesis gets this fixed reason.
  EXPECT_EQ(summary.skipped[1].reason, "没有真人发音");
  EXPECT_EQ(ReadLyric(summary.files.lrc).Count(), 2);
  // Two 1 s intervals around apple's 400 ms, which is 4410 frames at 11025 Hz.
  EXPECT_DOUBLE_EQ(summary.seconds, 2 + 4410 / 11025.0);
}

// Float recordings were decoded as silence and still counted as words; a recording that declared
// 1 Hz had the export allocate gigabytes before the resampler refused the ratio.
TEST_F(ListeningExport, AFloatRecordingIsHeardAtItsStampAndDamagedOrSilentOnesAreSkippedWithTheirReason) {
  SF_INFO info{};
  info.samplerate = 22050;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* out = sf_open((Wav() / "float.wav").c_str(), SFM_WRITE, &info);
  ASSERT_NE(out, nullptr) << sf_strerror(nullptr);
  // 13230 frames are 600 ms at 22050 Hz, which becomes 6615 frames at the material rate, the
  // window searched below.
  std::vector<float> tone(13230);  // 600 ms at half of full scale
  for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * std::sin(static_cast<float>(i) * 2 * M_PI * 440 / 22050);
  sf_writef_float(out, tone.data(), static_cast<sf_count_t>(tone.size()));
  sf_close(out);
  std::string error;
  // hertz.wav declares a rate of 1 Hz while holding a one-second tone of 1000 bytes built at 1000
  // Hz.
  ASSERT_TRUE(WriteWave(Wav() / "hertz.wav", TWaveFormat::Pcm(1, 1, 8), Tone(1000, 1000, 1, 8), error)) << error;
  // quiet.wav holds 5512 bytes of 0x80, half a second of 8-bit silence.
  ASSERT_TRUE(WriteWave(Wav() / "quiet.wav", TWaveFormat::Pcm(1, 11025, 8), Bytes(5512, 0x80), error)) << error;
  Record("after", 400);

  const TListeningSummary summary =
      Export({{"hertz", ""}, {"float", ""}, {"quiet", ""}, {"after", ""}}, {.interval_seconds = 1, .offset_seconds = 0});
  EXPECT_EQ(summary.words, 2);
  ASSERT_EQ(summary.skipped.size(), 2u);
  EXPECT_EQ(summary.skipped[0].word, "hertz");
  // The reason for hertz names its 1 Hz rate, and the reason for quiet names the silence.
  EXPECT_THAT(summary.skipped[0].reason, HasSubstr("采样率 1 Hz"));
  EXPECT_EQ(summary.skipped[1].word, "quiet");
  EXPECT_THAT(summary.skipped[1].reason, HasSubstr("静音"));

  const TLyricHandle lyric = ReadLyric(summary.files.lrc);
  ASSERT_EQ(lyric.Count(), 3);
  EXPECT_EQ(lyric.Items()[1].Text, "float");
  TWaveFormat format;
  Bytes data;
  ASSERT_TRUE(ReadWaveFile(summary.files.wav, format, data, error)) << error;
  // The line's millisecond stamp becomes a byte index into the 8-bit mono wave, which with offset
  // 0 is where float's audio begins.
  const std::size_t stamp = static_cast<std::size_t>(lyric.Items()[1].Time) * kMaterialRate / 1000;
  ASSERT_LT(stamp + 6615, data.size());
  int peak = 0;
  for (std::size_t i = stamp; i < stamp + 6615; ++i) peak = std::max(peak, std::abs(data[i] - 0x80));
  // The largest distance from 0x80 must exceed 20% of 128, about 26.
  EXPECT_GT(peak / 128.0, 0.2);
}

// An export killed midway left its hidden files in the learner's folder for good, and one killed
// between its renames left a wave file without its MP3 and lyric.
TEST_F(ListeningExport, WhatAKilledExportLeftIsSweptAndItsInterruptedRenamesAreFinished) {
  // Every planted file is dated two hours back, so it is the hold on .Zidezo-Live01, not its age,
  // that keeps that file.
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(2);
  const auto hidden = [this](const std::string& name, const std::string& content) {
    testing::WriteFile(Out() / name, content);
    fs::last_write_time(Out() / name, fs::file_time_type::clock::now() - std::chrono::hours(2));
  };
  hidden(".Zidezo-K1lled", "half a wave");
  hidden(".Zidezo-Live01", "a running export's wave");
  // The set's wave already has its final name, while its MP3 and lyric still sit under hidden
  // names.
  testing::WriteFile(Out() / "Zidezo.wav", "the killed set's wave");
  hidden(".Zidezo-Mp3aaa", "the killed set's mp3");
  hidden(".Zidezo-Lrcbbb", "the killed set's lyric");
  // A set file lists pairs of hidden name and final name, one per line, for the renames of one
  // export.
  hidden(".Zidezo-set-Cccccc", ".Zidezo-Wavccc\nZidezo.wav\n.Zidezo-Mp3aaa\nZidezo.mp3\n.Zidezo-Lrcbbb\nZidezo.lrc\n");
  fs::last_write_time(Out() / ".Zidezo-set-Cccccc", old);
  // Held through HoldTemporaryFile to stand for an export still running; it is closed only after
  // the new export has run.
  const int live = ::open((Out() / ".Zidezo-Live01").c_str(), O_RDONLY);
  ASSERT_TRUE(HoldTemporaryFile(live));

  Record("apple", 300);
  const TListeningSummary summary = Export({{"apple", ""}});
  ::close(live);
  // Zidezo.wav exists, so the new export takes the next number.
  EXPECT_EQ(summary.files.wav, Out() / "Zidezo(1).wav");
  // The interrupted renames are completed, so the hidden MP3 and lyric now carry their final
  // names.
  EXPECT_EQ(testing::ReadFile(Out() / "Zidezo.mp3"), "the killed set's mp3");
  EXPECT_EQ(testing::ReadFile(Out() / "Zidezo.lrc"), "the killed set's lyric");
  // The unheld hidden files and the set file are gone, while the held one stays.
  EXPECT_THAT(OutputNames(), UnorderedElementsAreArray({"Zidezo.wav", "Zidezo.mp3", "Zidezo.lrc", "Zidezo(1).wav",
                                                        "Zidezo(1).mp3", "Zidezo(1).lrc", ".Zidezo-Live01"}));
}

TEST_F(ListeningExport, WithSynthesisAWordWithoutRecordingIsSpoken) {
  TVoices voices;
  // Skipped when TVoices finds no espeak-ng voice.
  if (!voices.Available()) GTEST_SKIP() << "no espeak-ng voice";
  const TListeningSummary summary = Export({{"window", "窗户"}}, {.synthesis = true}, &voices);
  EXPECT_EQ(summary.words, 1);
  // One spoken word with the default options must give more than 6.2 s.
  EXPECT_GT(summary.seconds, 6.2);
}

// existing lists files created first; chosen is the expected stem without its extension.
struct TNamesCase {
  const char* test;
  std::vector<std::string> existing;
  std::string chosen;
  friend void PrintTo(const TNamesCase& row, std::ostream* out) { *out << row.test; }
};

class ListeningNames : public ::testing::TestWithParam<TNamesCase> {};

TEST_P(ListeningNames, TheNumberIsChosenSoThatNoneOfTheThreeFilesExists) {
  testing::TemporaryFolder folder;
  for (const std::string& name : GetParam().existing) testing::WriteFile(folder.Path() / name, "x");
  std::string error;
  const auto files = ChooseListeningFiles(folder.Path(), error);
  ASSERT_TRUE(files) << error;
  EXPECT_EQ(files->mp3, folder.Path() / (GetParam().chosen + ".mp3"));
  EXPECT_EQ(files->wav, folder.Path() / (GetParam().chosen + ".wav"));
  EXPECT_EQ(files->lrc, folder.Path() / (GetParam().chosen + ".lrc"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ListeningNames,
    ::testing::Values(TNamesCase{"empty_folder", {}, "Zidezo"},
                      TNamesCase{"mp3_and_first_number_taken", {"Zidezo.mp3", "Zidezo(1).mp3"}, "Zidezo(2)"},
                      TNamesCase{"only_a_lyric_left_behind", {"Zidezo.lrc"}, "Zidezo(1)"},
                      TNamesCase{"wave_of_number_one_taken", {"Zidezo.wav", "Zidezo(1).wav"}, "Zidezo(2)"}),
    [](const auto& info) { return std::string(info.param.test); });

TEST_F(ListeningExport, ExistingFilesAreNeverOverwritten) {
  Record("apple", 300);
  testing::WriteFile(Out() / "Zidezo.mp3", "mine");
  testing::WriteFile(Out() / "Zidezo(1).mp3", "mine too");
  const TListeningSummary summary = Export({{"apple", ""}});
  // Zidezo and Zidezo(1) each already have an MP3, so all three files use Zidezo(2) and the
  // existing files keep their contents.
  EXPECT_EQ(summary.files.lrc, Out() / "Zidezo(2).lrc");
  EXPECT_EQ(ReadWholeFile(Out() / "Zidezo.mp3"), "mine");
  EXPECT_THAT(OutputNames(), UnorderedElementsAreArray({"Zidezo.mp3", "Zidezo(1).mp3", "Zidezo(2).mp3",
                                                        "Zidezo(2).wav", "Zidezo(2).lrc"}));
}

TEST_F(ListeningExport, CancellingOrAbandoningHalfWayLeavesNoFileBehind) {
  Record("apple", 300);
  const std::vector<TListeningWord> words(10, {"apple", ""});
  {
    TListeningExport run(words, {}, Out(), Wav(), nullptr);
    // With ten words, four steps leave the export unfinished while its temporary files already
    // exist.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(run.Step());
    EXPECT_FALSE(OutputNames().empty());  // the temporary files exist while it runs
    run.Cancel();
    EXPECT_TRUE(run.Cancelled());
    // A cancelled run refuses any further step, and its files are already gone.
    EXPECT_FALSE(run.Step());
    EXPECT_THAT(OutputNames(), ::testing::IsEmpty());
  }
  {
    TListeningExport run(words, {}, Out(), Wav(), nullptr);
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(run.Step());
  }
  // Destroying an unfinished run also removes its files.
  EXPECT_THAT(OutputNames(), ::testing::IsEmpty());
}

TEST_F(ListeningExport, AListInWhichNoWordCanBeHeardFailsAndWritesNothing) {
  TListeningExport run({{"missing", ""}}, {}, Out(), Wav(), nullptr);
  std::string error;
  EXPECT_FALSE(RunListeningExport(run, error));
  EXPECT_EQ(error, "列表中没有一个单词有声音（没有真人发音）");
  EXPECT_THAT(OutputNames(), ::testing::IsEmpty());
}

// options are the export's settings, folder_exists selects Out() or a missing subfolder, and
// message must appear in the error.
struct TRefusedCase {
  const char* test;
  TListeningOptions options;
  bool folder_exists;
  const char* message;
  friend void PrintTo(const TRefusedCase& row, std::ostream* out) { *out << row.test; }
};

class RefusedListeningExport : public ListeningExport, public ::testing::WithParamInterface<TRefusedCase> {};

TEST_P(RefusedListeningExport, SaysWhatIsWrongAndWritesNothing) {
  Record("apple", 300);
  const fs::path out = GetParam().folder_exists ? Out() : Out() / "nowhere";
  TListeningExport run({{"apple", ""}}, GetParam().options, out, Wav(), nullptr);
  std::string error;
  EXPECT_FALSE(RunListeningExport(run, error));
  EXPECT_TRUE(run.Failed());
  EXPECT_THAT(error, HasSubstr(GetParam().message));
  EXPECT_THAT(OutputNames(), ::testing::IsEmpty());
}

// Intervals of 0 and 21 are refused. An offset of 3 with an interval of 3 is refused with a
// message naming -2 to 2. A missing output folder is named in the message.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedListeningExport,
    ::testing::Values(TRefusedCase{"interval_zero", {.interval_seconds = 0, .offset_seconds = 0}, true, "单词间隔"},
                      TRefusedCase{"interval_21", {.interval_seconds = 21, .offset_seconds = 0}, true, "单词间隔"},
                      TRefusedCase{"offset_as_long_as_interval", {.interval_seconds = 3, .offset_seconds = 3}, true,
                                   "-2 到 2"},
                      TRefusedCase{"no_such_folder", {}, false, "nowhere"}),
    [](const auto& info) { return std::string(info.param.test); });

}  // namespace
}  // namespace zidezo
