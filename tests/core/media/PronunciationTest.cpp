/*
 * Checks how a word is matched to a recorded wave file, spoken by a voice or left silent, and how
 * TPronouncer hands the result to an audio output. WordFilesFixture lays out a temporary folder of
 * silent recordings. A table of words and settings goes through ChoosePronunciation and also
 * checks that WordRecordingFiles never names a place outside the wav folder. Further tests pin the
 * file-name byte limit, playback on a virtual output, fallbacks to the voice or to an error
 * message, and writing synthesized speech to a file. Tests that need a voice are skipped where
 * none is installed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TestSupport.h"
#include "base/WordFiles.h"
#include "learners/Voices.h"
#include "media/AudioOutput.h"
#include "media/Pronunciation.h"
#include "media/WaveFile.h"

namespace zidezo {
namespace {

namespace fs = std::filesystem;
using Source = TPronunciationChoice::Source;

// A recording folder: wav/a/apple.wav, wav/pear.wav, wav/中/中文.wav, wav/K/Kiwi.wav (named as
// collections from other systems name them), and a file outside wav.
class WordFilesFixture {
 public:
  // Database/Config.wav sits beside wav, so a word naming a parent path would reach a real file if
  // lookup left the wav folder.
  WordFilesFixture() {
    fs::create_directories(Wav() / "a");
    fs::create_directories(Wav() / "中");
    fs::create_directories(Wav() / "K");
    fs::create_directories(folder_.Path() / "Database");
    for (const fs::path& file : {Wav() / "a" / "apple.wav", Wav() / "pear.wav", Wav() / "中" / "中文.wav",
                                 Wav() / "K" / "Kiwi.wav", folder_.Path() / "Database" / "Config.wav"}) {
      testing::WriteFile(file, ToText(SilenceWave()));
    }
  }
  fs::path Wav() const { return folder_.Path() / "wav"; }
  fs::path Root() const { return folder_.Path(); }

 private:
  testing::TemporaryFolder folder_;
};

// PronunciationSettingFromKey turns setting into a choice: in the rows, 0 prefers a recording and
// falls back to the voice, 1 uses the voice even when a recording exists, and 2 stays silent.
// speech tells whether a voice is present.
struct TChoiceCase {
  const char* test;
  std::string word;
  int setting;  // user key 4
  bool speech;
  Source source;
  const char* file;  // relative to the data root, for a recording
  friend void PrintTo(const TChoiceCase& row, std::ostream* out) { *out << row.test; }
};

class WordToFile : public ::testing::TestWithParam<TChoiceCase> {};

TEST_P(WordToFile, AWordIsPlayedFromItsRecordingSpokenOrSilentAndNeverEscapesTheWavFolder) {
  WordFilesFixture files;
  const TChoiceCase& row = GetParam();
  TPronunciationChoice choice;
  // ASSERT_NO_THROW wraps the choice so that an odd word, such as a 300-byte sentence, fails the
  // test instead of aborting it.
  ASSERT_NO_THROW(choice = ChoosePronunciation(row.word, PronunciationSettingFromKey(row.setting), files.Wav(), row.speech));
  EXPECT_EQ(choice.source, row.source);
  if (row.source == Source::Recording) {
    EXPECT_EQ(choice.file, files.Root() / row.file);
  }
  // rfind with position 0 matches only at the start, so this asserts that no candidate path, taken
  // relative to wav, begins with "..".
  for (const fs::path& place : WordRecordingFiles(files.Wav(), row.word)) {
    EXPECT_EQ(fs::relative(place, files.Wav()).string().rfind("..", 0), std::string::npos) << place;
  }
}

// Lookup tries the folder named by the first character, then wav itself, ignoring case both ways.
// Words with slashes, backslashes, control characters, a leading dot, or an absolute or parent
// path get no recording and fall to the voice, or to silence without one.
INSTANTIATE_TEST_SUITE_P(
    Table, WordToFile,
    ::testing::Values(
        TChoiceCase{"first_place_sub_folder", "apple", 0, true, Source::Recording, "wav/a/apple.wav"},
        TChoiceCase{"second_place_wav_itself", "pear", 0, true, Source::Recording, "wav/pear.wav"},
        TChoiceCase{"whole_first_character_folder", "中文", 0, true, Source::Recording, "wav/中/中文.wav"},
        TChoiceCase{"capital_word_finds_lower_case_file_and_folder", "Apple", 0, true, Source::Recording,
                    "wav/a/apple.wav"},
        TChoiceCase{"lower_case_word_finds_capital_file_and_folder", "kiwi", 0, true, Source::Recording,
                    "wav/K/Kiwi.wav"},
        TChoiceCase{"capital_word_finds_second_place_in_any_case", "PEAR", 0, true, Source::Recording, "wav/pear.wav"},
        TChoiceCase{"no_recording_is_spoken", "plum", 0, true, Source::Synthesis, ""},
        TChoiceCase{"no_recording_no_voice_is_silent", "plum", 0, false, Source::None, ""},
        TChoiceCase{"synthesis_setting_speaks_despite_a_recording", "apple", 1, true, Source::Synthesis, ""},
        TChoiceCase{"synthesis_setting_without_voice_is_silent", "apple", 1, false, Source::None, ""},
        TChoiceCase{"none_setting_is_silent", "apple", 2, true, Source::None, ""},
        TChoiceCase{"blank_word_is_silent", "   ", 0, true, Source::None, ""},
        TChoiceCase{"slash_word_has_no_recording_but_is_spoken", "and/or", 0, true, Source::Synthesis, ""},
        TChoiceCase{"parent_path_has_no_recording", "../Database/Config", 0, true, Source::Synthesis, ""},
        TChoiceCase{"absolute_path_has_no_recording", "/etc/passwd", 0, false, Source::None, ""},
        TChoiceCase{"leading_dot_has_no_recording", ".hidden", 0, false, Source::None, ""},
        TChoiceCase{"backslash_has_no_recording", "a\\b", 0, false, Source::None, ""},
        TChoiceCase{"control_character_has_no_recording", "ap\tple", 0, false, Source::None, ""},
        TChoiceCase{"sentence_of_300_bytes_no_throw", std::string(300, 'x'), 0, true, Source::Synthesis, ""}));

// The second lookup must find a file written after the first, so lookup cannot rest on a listing
// cached by the first call; the upper-case file name matches the mixed-case word.
TEST(FindWordRecording, SeesARecordingAddedAfterTheFolderWasListed) {
  WordFilesFixture files;
  EXPECT_EQ(FindWordRecording(files.Wav(), "Plum"), std::nullopt);
  testing::WriteFile(files.Wav() / "PLUM.wav", ToText(SilenceWave()));
  EXPECT_EQ(FindWordRecording(files.Wav(), "Plum"), files.Wav() / "PLUM.wav");
}

// A 246-byte word plus ".wav" makes 250 bytes and is accepted, while 247 bytes give no name.
// FirstCharacter takes one UTF-8 character, two bytes for é, and falls back to one byte when the
// text is not UTF-8.
TEST(WordFileName, IsTheWordWithinTheByteLimitAndNothingOutside) {
  EXPECT_EQ(WordFileName(std::string(246, 'a'), ".wav"), std::string(246, 'a') + ".wav");
  EXPECT_EQ(WordFileName(std::string(247, 'a'), ".wav"), std::nullopt);
  EXPECT_EQ(FirstCharacter("éclair"), "é");
  EXPECT_EQ(FirstCharacter("\xB0\xA1"), "\xB0");  // not UTF-8: one byte
}

class PronouncerFixture : public ::testing::Test {
 protected:
  // Members are built in declaration order, so the files, voices and output exist before
  // pronouncer takes them.
  WordFilesFixture files;
  TVoices voices;
  TVirtualAudioOutput output;
  TPronouncer pronouncer{output, &voices, files.Wav()};
};

// The output takes the recording's own 11025 Hz format; advancing 2000 lets all 11026 frames play,
// after which the output stops by itself.
TEST_F(PronouncerFixture, ARecordingIsHandedToTheOutputAtItsOwnFormat) {
  std::string error;
  EXPECT_EQ(pronouncer.PronounceWord("apple", error), Source::Recording) << error;
  EXPECT_EQ(output.format.sampleRate, 11025);
  EXPECT_EQ(output.CurrentState(), IAudioOutput::State::Playing);
  output.Advance(2000);
  EXPECT_EQ(output.PlayedFrames(), 11026);
  EXPECT_EQ(output.CurrentState(), IAudioOutput::State::Stopped);
}

// Each word starts the output once, so two starts show the second word restarted the same output;
// its first block must hold synthesized samples.
TEST_F(PronouncerFixture, ANewWordStopsTheOneBeforeAndSynthesisIsHandedToTheSameOutput) {
  if (!voices.Available()) GTEST_SKIP() << "no espeak-ng voice on this machine";
  std::string error;
  pronouncer.PronounceWord("apple", error);
  EXPECT_EQ(pronouncer.PronounceWord("banana", error), Source::Synthesis) << error;
  EXPECT_EQ(output.starts, 2);
  output.PullFirstBlock();
  EXPECT_FALSE(output.FirstBlock().empty());
}

// The garbage pear.wav is still found as pear's recording, but failing to decode it hands the word
// to the voice.
TEST_F(PronouncerFixture, AnUndecodableRecordingFallsBackToTheVoice) {
  if (!voices.Available()) GTEST_SKIP() << "no espeak-ng voice on this machine";
  testing::WriteFile(files.Wav() / "pear.wav", "not a wave file at all");
  std::string error;
  EXPECT_EQ(pronouncer.PronounceWord("pear", error), Source::Synthesis);
}

// A failing output makes PronounceWord return None and fill error instead of throwing.
TEST_F(PronouncerFixture, AMissingDeviceIsAMessageNotAThrow) {
  output.failing = true;
  std::string error;
  EXPECT_NO_THROW(EXPECT_EQ(pronouncer.PronounceWord("apple", error), Source::None));
  EXPECT_FALSE(error.empty());
}

// The length in seconds is the data bytes over the average bytes per second; 0.2 to 3 seconds
// bounds a single spoken word, and the file must be named Synthesis.wav inside the folder.
TEST(SpeakToFile, WritesAWaveOfPlausibleLengthIntoTheFolder) {
  TVoices voices;
  if (!voices.Available()) GTEST_SKIP() << "no espeak-ng voice on this machine";
  testing::TemporaryFolder folder;
  std::string error;
  ASSERT_TRUE(SpeakToFile(voices, "apple", folder.Path(), error)) << error;
  TWaveFormat format;
  Bytes data;
  ASSERT_TRUE(ReadWaveFile(folder.Path() / "Synthesis.wav", format, data, error)) << error;
  const double seconds = static_cast<double>(data.size()) / format.averageBytesPerSecond;
  EXPECT_GT(seconds, 0.2);
  EXPECT_LT(seconds, 3.0);
}

}  // namespace
}  // namespace zidezo
