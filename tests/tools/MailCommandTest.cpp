/*
 * Tests the mail admin command. Account settings are stored and shown, and the password is never
 * printed or kept in the USERS table. Bad options or missing settings are refused with exit 2 or 1
 * and change nothing. The fixture sets ZIDEZO_NO_KEYRING before the base setup, so it is already
 * in the environment for that setup and for the admin runs started afterwards.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "AdminCommand.h"
#include "data/AdoChannel.h"
#include "learners/MailPassword.h"

namespace zidezo::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class MailCommand : public AdminCommand {
 protected:
  void SetUp() override {
    ::setenv("ZIDEZO_NO_KEYRING", "1", 1);
    AdminCommand::SetUp();
  }
};

TEST_F(MailCommand, TheAccountIsStoredAndShownWithoutItsPassword) {
  WriteFile(folder.File("password"), "Very$ecret\n");
  const TRun set = Admin({"mail", "account", "学生", "--smtp", "127.0.0.1:2525", "--smtp-security", "plain", "--pop3",
                          "mail.school.example", "--address", "student@school.example", "--password-file",
                          folder.File("password"), "--teachers", "t1@school.example, t2@school.example", "--ca-file",
                          "/tmp/ca.pem"});
  ASSERT_EQ(set.exit, 0) << set.err;
  const TRun shown = Admin({"mail", "account", "学生"});
  ASSERT_EQ(shown.exit, 0) << shown.err;
  // Unset values fall back to defaults: POP3 shows port 995 with tls, and the account name is the
  // part of the address before @.
  for (const char* line : {"SMTP服务器：127.0.0.1:2525（plain）", "POP3服务器：mail.school.example:995（tls）",
                           "邮箱地址：student@school.example", "账号：student", "邮箱密码：已设置",
                           "老师邮箱：t1@school.example, t2@school.example", "证书文件：/tmp/ca.pem"}) {
    EXPECT_THAT(shown.out, HasSubstr(line));
  }
  for (const TRun* run : {&set, &shown}) {
    // Neither the setting run nor the showing run may print any part of the password, on either
    // stream.
    EXPECT_THAT(run->out + run->err, Not(HasSubstr("ecret")));
  }
  TAdoChannel config;
  ASSERT_TRUE(config.OpenDatabase(paths.ConfigDatabase().string()));
  // The password text must not be stored in the USERS table either.
  EXPECT_EQ(config.QueryInteger("select count(*) from USERS where LoginPassword like '%ecret%'"), 0);
}

TEST_F(MailCommand, BadOptionsAndMissingSettingsSayWhatIsWrongAndChangeNothing) {
  struct Case {
    std::vector<std::string> arguments;
    int exit;
    const char* message;
  };
  // Each row is a refused run: exit 2 for a malformed option, and exit 1 when settings or the
  // learner are missing. An address holding a newline counts as invalid.
  const Case cases[] = {
      {{"mail", "account", "学生", "--smtp", "host:70000"}, 2, "端口应为 1 到 65535 的整数"},
      {{"mail", "account", "学生", "--pop3-security", "ssl"}, 2, "应为 tls、starttls 或 plain"},
      {{"mail", "account", "学生", "--address", "a@x.example\nBcc: b@x.example"}, 2, "邮箱地址无效"},
      {{"mail", "account", "学生", "--teachers", "t1@x.example,nobody"}, 2, "邮箱地址无效：nobody"},
      {{"mail", "send", "学生", "--sheet", "1"}, 1, "SMTP服务器、邮箱地址、邮箱密码或者老师邮箱地址不能为空！"},
      {{"mail", "send", "学生", "--kind", "paper", "--to", "t@x.example"}, 2, "用法"},
      {{"mail", "send", "学生", "--kind", "zip", "--to", "t@x.example", "f"}, 2, "文件种类应为"},
      {{"mail", "receive", "学生", "--range", "yesterday"}, 2, "接收范围应为"},
      {{"mail", "receive", "学生", "--kinds", "1;3"}, 2, "正整数"},
      {{"mail", "receive", "学生"}, 1, "POP3服务器、邮箱地址或者邮箱密码不能为空！"},
      {{"mail", "receive", "无名氏"}, 1, "没有用户：无名氏"},
  };
  for (const Case& c : cases) {
    const TRun run = Admin(c.arguments);
    EXPECT_EQ(run.exit, c.exit) << c.arguments[1] << " " << c.message;
    EXPECT_THAT(run.err, HasSubstr(c.message));
  }
  // After all the refused runs, the account is still unset.
  const TRun shown = Admin({"mail", "account", "学生"});
  EXPECT_THAT(shown.out, HasSubstr("SMTP服务器：（未设置）"));
  EXPECT_THAT(shown.out, HasSubstr("邮箱密码：未设置"));
  // No refused run may create the mail database.
  EXPECT_FALSE(std::filesystem::exists(paths.MailDatabase()));
}

}  // namespace
}  // namespace zidezo::testing
