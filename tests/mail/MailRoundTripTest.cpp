// The exchange between a learner and his teacher by mail, each on an installation of his own, run
// with zidezo-admin as they run it, through the loopback Postfix and Dovecot servers.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "AdminProcess.h"
#include "MailServersTest.h"
#include "TestSupport.h"
#include "base/Text.h"
#include "data/AdoChannel.h"
#include "learners/NewInstallation.h"

namespace zidezo::testing {
namespace {

using ::testing::HasSubstr;

class MailRoundTrip : public MailServersTest {
 protected:
  void SetUp() override {
    MailServersTest::SetUp();
    if (IsSkipped()) return;
    ::setenv("ZIDEZO_NO_KEYRING", "1", 1);
    std::string error;
    ASSERT_TRUE(EnsureInstallation(learner, error)) << error;
    ASSERT_TRUE(EnsureInstallation(teacher, error)) << error;
  }

  TRun Admin(const DataPaths& home, std::vector<std::string> arguments) {
    arguments.insert(arguments.end(), {"--home", home.root.string()});
    return RunAdmin(arguments, folder.File("out"), folder.File("err"));
  }

  // The installation's user 学生 mails as name@localhost: SMTP with STARTTLS, POP3 with TLS.
  void SetAccount(const DataPaths& home, const std::string& name, const std::string& teachers) {
    WriteFile(folder.File(name + ".password"), servers.passwords[name] + "\n");
    const std::string smtp = servers.host + ":" + std::to_string(servers.smtpStartTlsPort);
    const std::string pop3 = servers.host + ":" + std::to_string(servers.pop3sPort);
    std::vector<std::string> arguments = {"mail", "account", "学生", "--smtp", smtp, "--smtp-security", "starttls",
                                          "--pop3", pop3, "--pop3-security", "tls", "--address", name + "@localhost",
                                          "--password-file", folder.File(name + ".password"), "--ca-file",
                                          servers.caFile, "--test"};
    if (!teachers.empty()) arguments.insert(arguments.end(), {"--teachers", teachers});
    const TRun set = Admin(home, arguments);
    ASSERT_EQ(set.exit, 0) << set.out << set.err;
    EXPECT_THAT(set.out, HasSubstr("SMTP连接：成功"));
    EXPECT_THAT(set.out, HasSubstr("POP3连接：成功"));
  }

  // Receives until a mail was taken (delivery is not instant); the last run.
  TRun ReceiveWhenArrived(const DataPaths& home, const std::vector<std::string>& options) {
    std::vector<std::string> arguments = {"mail", "receive", "学生"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    TRun run;
    do {
      run = Admin(home, arguments);
      if (run.exit != 0 || run.out.find("没有符合条件的邮件。") == std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < deadline);
    return run;
  }

  TemporaryFolder folder;
  DataPaths learner{folder.Path() / "learner"};
  DataPaths teacher{folder.Path() / "teacher"};
};

// The teacher mails a paper of his bank; the learner's receive imports it, he takes it and mails
// his answers; the teacher receives them, corrects them with his marks for the written answers and
// mails the correction back; the learner's receive imports it and his sheet shows the marks; a
// second receive offers nothing new.
TEST_F(MailRoundTrip, APaperGoesOutAndTheAnswersComeBackCorrectedIntoTheSheet) {
  SetAccount(learner, "learner", "teacher@localhost");
  SetAccount(teacher, "teacher", "");
  {
    TAdoChannel config;
    ASSERT_TRUE(config.OpenDatabase(learner.ConfigDatabase().string()));
    ASSERT_TRUE(config.ExecSql("update USERS set User_Number = ? where USER_NAME = '学生'", {Text("2026001")}));
  }
  std::smatch match;
  const TRun packed = Admin(teacher, {"paper", "export", "学生", "1", "--out", folder.File("第一单元.crs")});
  ASSERT_EQ(packed.exit, 0) << packed.err;
  const TRun mailed =
      Admin(teacher, {"mail", "send", "学生", "--kind", "paper", "--to", "learner@localhost", folder.File("第一单元.crs")});
  ASSERT_EQ(mailed.exit, 0) << mailed.out << mailed.err;
  const TRun paper = ReceiveWhenArrived(learner, {});
  ASSERT_EQ(paper.exit, 0) << paper.out << paper.err;
  EXPECT_THAT(paper.out, HasSubstr("第一单元"));
  EXPECT_THAT(paper.out, HasSubstr("已导入试卷《示例试卷一：听力、词汇和阅读》"));
  const TRun papers = Admin(learner, {"exercise", "papers", "学生"});
  // The learner's bank has a sample paper of the same title; the mailed one is listed last.
  std::string imported;
  const std::regex listed("试卷 (\\d+)\t示例试卷一：听力、词汇和阅读\n");
  for (auto it = std::sregex_iterator(papers.out.begin(), papers.out.end(), listed); it != std::sregex_iterator(); ++it) {
    imported = (*it)[1].str();
  }
  ASSERT_NE(imported, "") << papers.out;
  ASSERT_NE(imported, "1") << "the mailed paper is a paper of its own in the learner's bank: " << papers.out;

  WriteFile(folder.File("none.txt"), "");
  const TRun taken = Admin(learner, {"exercise", "take", "学生", imported, "--answers", folder.File("none.txt"), "--at", "46000"});
  ASSERT_EQ(taken.exit, 0) << taken.err;
  ASSERT_TRUE(std::regex_search(taken.out, match, std::regex("sheet (\\d+) questions"))) << taken.out;
  const std::string sheet = match[1].str();

  const TRun sent = Admin(learner, {"mail", "send", "学生", "--sheet", sheet});
  ASSERT_EQ(sent.exit, 0) << sent.out << sent.err;
  EXPECT_THAT(sent.out, HasSubstr("正在发送给teacher@localhost..."));

  const TRun fetched = ReceiveWhenArrived(teacher, {"--kinds", "2", "--save-to", folder.File("inbox")});
  ASSERT_EQ(fetched.exit, 0) << fetched.out << fetched.err;
  ASSERT_TRUE(std::regex_search(fetched.out, match, std::regex("已保存：([^\n]+\\.ans)\n"))) << fetched.out;
  const std::string answers = match[1].str();
  EXPECT_THAT(fetched.out, HasSubstr("learner@localhost"));

  // The teacher marks every written answer right.
  std::string marks;
  const std::string text = ReadFile(answers);
  const std::regex written("QuestionGUID=\"([^\"]+)\" QuestionType=\"3\"");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), written); it != std::sregex_iterator(); ++it) {
    marks += (*it)[1].str() + " 1\n";
  }
  ASSERT_FALSE(marks.empty()) << "the sample paper has a written question";
  WriteFile(folder.File("marks.txt"), marks);
  const std::string correction = folder.File("answers.Key");
  const TRun corrected = Admin(teacher, {"paper", "correct", answers, "--bank", teacher.ExerciseDatabase().string(),
                                         "--marks", folder.File("marks.txt"), "--out", correction});
  ASSERT_EQ(corrected.exit, 0) << corrected.err;
  const TRun returned =
      Admin(teacher, {"mail", "send", "学生", "--kind", "correction", "--to", "learner@localhost", correction});
  ASSERT_EQ(returned.exit, 0) << returned.out << returned.err;

  const TRun marked = ReceiveWhenArrived(learner, {});
  ASSERT_EQ(marked.exit, 0) << marked.out << marked.err;
  EXPECT_THAT(marked.out, HasSubstr("teacher@localhost"));
  EXPECT_THAT(marked.out, HasSubstr("已导入批改信息"));
  EXPECT_THAT(marked.out, HasSubstr("接收或导入完成！"));

  const TRun shown = Admin(learner, {"exercise", "sheet", "学生", sheet});
  ASSERT_EQ(shown.exit, 0) << shown.err;
  int markedWritten = 0;
  for (const std::string& line : Split(shown.out, '\n')) {
    const auto columns = Split(line, '\t');
    if (columns.size() < 5 || columns[0] == "history" || columns[2] != "-") continue;
    EXPECT_EQ(columns[4], "1") << "a written answer the teacher marked right: " << line;
    ++markedWritten;
  }
  EXPECT_EQ(markedWritten, static_cast<int>(Split(marks, '\n').size()) - 1) << shown.out;

  const TRun again = Admin(learner, {"mail", "receive", "学生"});
  EXPECT_EQ(again.exit, 0) << again.err;
  EXPECT_THAT(again.out, HasSubstr("没有符合条件的邮件。"));
}

}  // namespace
}  // namespace zidezo::testing
