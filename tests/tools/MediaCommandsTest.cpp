/*
 * Checks the speak and lrc admin commands without the AdminCommand fixture: each test runs the
 * program through RunAdmin with its own TemporaryFolder. speak must write a wave of plausible
 * length, refuse a voice whose English dictionary is missing, and refuse bad arguments without
 * writing a file. lrc must print a lyric's header, its lines with start and end times, and the
 * file as written back, showing control characters as escapes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "AdminProcess.h"
#include "TestSupport.h"
#include "base/WordFiles.h"

namespace zidezo::testing {
namespace {

using ::testing::HasSubstr;

class MediaCommands : public ::testing::Test {
 protected:
  TRun Admin(const std::vector<std::string>& arguments) {
    // stdout and stderr go to files in the temporary folder and come back in the TRun.
    return RunAdmin(arguments, folder.File("out"), folder.File("err"));
  }
  TemporaryFolder folder;
};

TEST_F(MediaCommands, SpeakWritesAWaveThatSoxReadsOfPlausibleLength) {
  const std::string wave = folder.File("x.wav");
  const TRun run = Admin({"speak", "apple", "--out", wave});
  // Exit 1 with this message means no voice is installed, which skips the test rather than failing
  // it.
  if (run.exit == 1 && run.err.find("没有可用的语音") != std::string::npos) GTEST_SKIP() << run.err;
  ASSERT_EQ(run.exit, 0) << run.err;
  if (std::system("command -v soxi >/dev/null 2>&1") != 0) GTEST_SKIP() << "soxi is not installed";
  const TRun soxi = RunCaptured("soxi -D " + Quoted(wave), folder.File("soxi.out"), folder.File("soxi.err"));
  ASSERT_EQ(soxi.exit, 0) << soxi.err;
  const double seconds = std::stod(soxi.out);
  // The bounds for one short word: over 0.2 s rules out a mere click, and under 3 s rules out
  // runaway output.
  EXPECT_GT(seconds, 0.2);
  EXPECT_LT(seconds, 3.0);
}

// espeak-ng's data as a broken installation has it: everything but the English dictionary. The
// folder to give as ESPEAK_DATA_PATH; empty when no espeak-ng data is found.
std::string DataWithoutEnglishDictionary(const std::filesystem::path& scratch) {
  namespace fs = std::filesystem;
  for (const char* place : {"/usr/lib/x86_64-linux-gnu/espeak-ng-data", "/usr/lib/aarch64-linux-gnu/espeak-ng-data",
                            "/usr/share/espeak-ng-data", "/usr/lib/espeak-ng-data"}) {
    // The first place holding the English dictionary is used, and the rest are not tried.
    if (!fs::is_regular_file(fs::path(place) / "en_dict")) continue;
    const fs::path data = scratch / "espeak-ng-data";
    fs::create_directories(data);
    for (const auto& entry : fs::directory_iterator(place)) {
      // Links every entry except en_dict, so the copy differs from the real data only by that
      // file.
      if (entry.path().filename() != "en_dict") fs::create_symlink(entry.path(), data / entry.path().filename());
    }
    // The scratch folder that holds espeak-ng-data is returned, not espeak-ng-data itself.
    return scratch.string();
  }
  return {};
}

// A voice without its dictionary said "hello" as a click of 10 ms, and the command called it done.
TEST_F(MediaCommands, AVoiceMissingItsDictionaryIsNoVoiceAndWritesNothing) {
  const std::string data = DataWithoutEnglishDictionary(folder.Path());
  if (data.empty()) GTEST_SKIP() << "no espeak-ng data found";
  const std::string wave = folder.File("x.wav");
  // The variable is set for this one run only, so the program reads the copy without en_dict.
  const TRun run = RunCaptured("ESPEAK_DATA_PATH=" + Quoted(data) + " " + Quoted(ZIDEZO_ADMIN) + " speak hello --out " +
                                   Quoted(wave),
                               folder.File("out"), folder.File("err"));
  EXPECT_EQ(run.exit, 1);
  EXPECT_THAT(run.err, HasSubstr("语音数据可能不完整"));
  EXPECT_FALSE(IsFile(wave));
}

struct TRefusedCase {
  const char* test;
  std::vector<std::string> arguments;
  int exit;
  const char* message;
  friend void PrintTo(const TRefusedCase& row, std::ostream* out) { *out << row.test; }
};

class RefusedMediaCommands : public MediaCommands, public ::testing::WithParamInterface<TRefusedCase> {};

TEST_P(RefusedMediaCommands, SayWhatIsWrongAndWriteNothing) {
  const TRun run = Admin(GetParam().arguments);
  EXPECT_EQ(run.exit, GetParam().exit);
  EXPECT_THAT(run.err, HasSubstr(GetParam().message));
  // Only x.wav in the temporary folder is checked.
  EXPECT_FALSE(IsFile(folder.Path() / "x.wav"));
}

// Usage errors exit 2; a file that cannot be read or written exits 1 with its path in the message.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedMediaCommands,
    ::testing::Values(TRefusedCase{"speak_without_out", {"speak", "apple"}, 2, "--out"},
                      TRefusedCase{"speak_blank", {"speak", "  ", "--out", "x.wav"}, 2, "单词"},
                      TRefusedCase{"speak_bad_rate", {"speak", "apple", "--out", "x.wav", "--rate", "fast"}, 2,
                                   "--rate"},
                      TRefusedCase{"speak_into_a_missing_folder",
                                   {"speak", "apple", "--out", "/nonexistent/folder/x.wav"}, 1, "/nonexistent"},
                      TRefusedCase{"lrc_missing_file", {"lrc", "/nonexistent/a.lrc"}, 1, "/nonexistent/a.lrc"},
                      TRefusedCase{"lrc_without_file", {"lrc"}, 2, "歌词文件"}));

TEST_F(MediaCommands, LrcPrintsTheHeaderEachLineAndTheFileAsWritten) {
  // The file starts with a UTF-8 byte order mark and uses CRLF line ends; its second line carries
  // two stamps.
  WriteFile(folder.Path() / "a.lrc", "\xEF\xBB\xBF[ti:Story]\r\n[00:01.00][00:05.00]Again\r\n[00:03.2]Note [1] here\r\n");
  const TRun run = Admin({"lrc", folder.File("a.lrc")});
  ASSERT_EQ(run.exit, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("标题: Story\n"));
  // Lines are listed in time order, each ending one ms before the next starts (1000 to 3199, then
  // 3200 to 4999), and the last runs to 2147483646. The two stamps on one line give Again twice.
  EXPECT_THAT(run.out, HasSubstr("[行] 3\n1000\t3199\tAgain\n3200\t4999\tNote [1] here\n5000\t2147483646\tAgain\n"));
  // When written back, the stamp 00:03.2 gains a second decimal and the tag is written as Ti.
  EXPECT_THAT(run.out, HasSubstr("[写出]\n[Ti:Story]\n[00:01.00][00:05.00]Again\n[00:03.20]Note [1] here\n"));
}

// The lyric's escape sequences reached the terminal, which obeyed them (colours, a cleared screen).
TEST_F(MediaCommands, ControlCharactersOfALyricArePrintedAsEscapesRegression) {
  // The title holds an ESC sequence, and the text holds a BEL and the C1 character U+009B encoded
  // as C2 9B.
  WriteFile(folder.Path() / "a.lrc", "[ti:\x1B[2JStory]\r\n[00:01.00]Again\x07 \xC2\x9B""31m red\r\n");
  const TRun run = Admin({"lrc", folder.File("a.lrc")});
  ASSERT_EQ(run.exit, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("标题: \\x1B[2JStory\n"));
  EXPECT_THAT(run.out, HasSubstr("\tAgain\\x07 \\x9B31m red\n"));
  // None of the raw control bytes may reach the output.
  EXPECT_EQ(run.out.find('\x1B'), std::string::npos);
  EXPECT_EQ(run.out.find('\x07'), std::string::npos);
  EXPECT_EQ(run.out.find("\xC2\x9B"), std::string::npos);
}

}  // namespace
}  // namespace zidezo::testing
