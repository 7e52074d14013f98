/*
 * Tests the key admin command, which reads and sets a learner's book keys (with --book, by book
 * number or name) and user keys, and the range checks it applies. A refused value leaves the
 * stored one unchanged. A table of refused settings compares the read-back output before and after
 * each attempt. A table of reciting formats sets book key 6 and then recites with --dump to show
 * that each format is used.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "AdminCommand.h"

namespace zidezo::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

using KeyCommand = AdminCommand;

TEST_F(KeyCommand, ReadsAndSetsBookAndUserKeysWithinTheirRange) {
  // Setting prints the key, its new value and its text; here key 6 of book 5 becomes 9.
  TRun run = Admin({"key", "学生", "--book", "5", "6", "9"});
  ASSERT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(run.out, "书本键 6\t9\t背记方式\n");
  // Naming the book instead of giving its number reads the same key, so the 9 set above shows
  // again.
  run = Admin({"key", "学生", "--book", "基础词汇（一）", "6"});
  EXPECT_EQ(run.out, "书本键 6\t9\t背记方式\n");
  run = Admin({"key", "学生", "--book", "5", "57", "1000"});
  EXPECT_EQ(run.exit, 2);
  // The message gives the allowed range: book key 57 takes 2000 to 32000, so 1000 is refused with
  // exit 2.
  EXPECT_THAT(run.err, HasSubstr("书本键 57 的值应在 2000 到 32000 之间：1000"));
  run = Admin({"key", "学生", "--book", "5", "6", "10"});
  EXPECT_EQ(run.exit, 2) << "book key 6 offers ten formats";
  EXPECT_EQ(Admin({"key", "学生", "--book", "5", "6"}).out, "书本键 6\t9\t背记方式\n") << "a refused value changes nothing";
  // --text is stored with the value, and reading key 69 afterwards shows both.
  run = Admin({"key", "学生", "69", "0", "--text", "命令条"});
  ASSERT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(Admin({"key", "学生", "69"}).out, "用户键 69\t0\t命令条\n");
  EXPECT_EQ(Admin({"key", "没有这个人", "69"}).exit, 1);
  // A key that is not a number is an option error (exit 2), while an unknown learner gives exit 1.
  EXPECT_EQ(Admin({"key", "学生", "x"}).exit, 2);
}

struct TRefusedKey {
  const char* test;
  std::vector<std::string> arguments;  // after "key 学生"
  const char* message;
  friend void PrintTo(const TRefusedKey& row, std::ostream* out) { *out << row.test; }
};

class RefusedKeysStoreNothing : public AdminCommand, public ::testing::WithParamInterface<TRefusedKey> {};

// The setting of these keys went through and wrote values no dialog offers (a voice of -1, keys
// that no configuration has).
TEST_P(RefusedKeysStoreNothing, AsTheSetupDialogRefusesThem) {
  std::vector<std::string> arguments = {"key", "学生"};
  arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
  // Dropping the last argument, the value, turns the setting command into a read of the same key;
  // for example, {"key","学生","9","-1"} is read with {"key","学生","9"}.
  std::vector<std::string> reading(arguments.begin(), arguments.end() - 1);
  const std::string before = Admin(reading).out;
  const TRun run = Admin(arguments);
  EXPECT_EQ(run.exit, 2) << run.out;
  EXPECT_THAT(run.err, HasSubstr(GetParam().message));
  // A refused setting must leave the read output exactly as it was before.
  EXPECT_EQ(Admin(reading).out, before);
}

// The final lambda names each instance after its row's test field, so a failure names its case.
INSTANTIATE_TEST_SUITE_P(
    Keys, RefusedKeysStoreNothing,
    ::testing::Values(TRefusedKey{"voice_below_the_list", {"9", "-1"}, "用户键 9 的值应在 0 到 "},
                      TRefusedKey{"voice_beyond_the_list", {"9", "99999"}, "用户键 9 的值应在 0 到 "},
                      TRefusedKey{"user_key_no_configuration_has", {"99999", "1"}, "没有用户键 99999"},
                      TRefusedKey{"book_key_no_configuration_has", {"--book", "5", "99999", "1"}, "没有书本键 99999"}),
    [](const auto& info) { return std::string(info.param.test); });

struct TFormatRun {
  const char* test;
  const char* format;
  const char* keys;
  const char* shows;  // part of the dumped screen
  friend void PrintTo(const TFormatRun& row, std::ostream* out) { *out << row.test; }
};

class EachFormatAsAUser : public AdminCommand, public ::testing::WithParamInterface<TFormatRun> {};

TEST_P(EachFormatAsAUser, ChosenWithTheKeyCommandRecitesAScreen) {
  TRun run = Admin({"key", "学生", "--book", "5", "6", GetParam().format});
  ASSERT_EQ(run.exit, 0) << run.err;
  // The keys are fed to recite as input, and --dump prints the screen so its text can be matched.
  run = Admin({"recite", "学生", "5", "--keys", GetParam().keys, "--dump"});
  ASSERT_EQ(run.exit, 0) << run.err;
  // That message would mean the chosen format fell back to the standard one.
  EXPECT_THAT(run.out, Not(HasSubstr("暂用标准方式")));
  EXPECT_THAT(run.out, HasSubstr(GetParam().shows));
  // Each key sequence must get an answer recorded, which shows the screen was used and not just
  // displayed.
  EXPECT_THAT(run.out, HasSubstr("记录 1 个答案")) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, EachFormatAsAUser,
    ::testing::Values(TFormatRun{"reverse", "1", "Space 1 Enter", "> 1. %%%art. 一个；一（不定冠词）$$ | \n"},
                      TFormatRun{"listen", "2", "1 Enter", "> 1.  [底色"},
                      TFormatRun{"dictation", "4", "Text:teh Enter 1", "标签: t[eh]\n标签: the\n标签: 正确拼法:\n"},
                      TFormatRun{"picture", "5", "1 Enter", "> 1. 1 a | "},
                      TFormatRun{"like_other", "6", "Space Space", "按钮: 模糊\n按钮: 认识\n"},
                      TFormatRun{"timed_loop", "7", "Enter Enter", "按钮: 认识\n"},
                      TFormatRun{"timed_listening", "8", "Enter Enter", "按钮: 认识\n"},
                      TFormatRun{"spelling", "9", "Text:the Enter", "输入框:  [焦点]\n"}),
    [](const auto& info) { return std::string(info.param.test); });

}  // namespace
}  // namespace zidezo::testing
