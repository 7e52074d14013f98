#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "InstalledFixture.h"
#include "learners/MailPassword.h"
#include "learners/NewInstallation.h"
#include "learners/UserBook.h"

namespace zidezo {
namespace {

using UserTest = testing::InstalledFixture;

TEST_F(UserTest, TheReadyLearnerLogsInWithAnEmptyPasswordAndTemplatesAreNoLearners) {
  EXPECT_EQ(learner->Name(), "学生");
  EXPECT_TRUE(learner->IsAdministrator());
  EXPECT_EQ(center->Learners().size(), 1u);
  // Three users: the learner and the two templates.
  EXPECT_EQ(center->Users().size(), 3u);
  EXPECT_TRUE(center->Login(learner, ""));
  // The typed password is trimmed, so blanks match the empty password.
  EXPECT_TRUE(center->Login(learner, "   "));
  EXPECT_EQ(center->CurrentUser(), learner);
  EXPECT_TRUE(learner->IsLoggedIn());
}

TEST_F(UserTest, PasswordsMatchTrimmedWithoutCaseAndAreNotStoredInPlainText) {
  TUser* user = MakeUser("李雷", "Secret42");
  struct Case {
    const char* typed;
    bool matches;
  };
  // Matching trims and ignores case; a shorter prefix or empty input does not match.
  for (const Case& c : {Case{"Secret42", true}, Case{"  sEcReT42 ", true}, Case{"secret4", false}, Case{"", false}}) {
    EXPECT_EQ(center->Login(user, c.typed), c.matches) << c.typed;
  }
  const std::string stored =
      center->Channel().QueryText("select USER_PASSWORD from USERS where User_ID = ?", {Int(user->Number())}).value();
  // The stored value must not contain the plain text.
  EXPECT_EQ(stored.find("ecret"), std::string::npos);
  // Editing other fields keeps the password.
  TUserFields fields = user->Fields();
  fields.real_name = "Li Lei";
  // With change_password false, saving keeps the stored hash.
  fields.change_password = false;
  ASSERT_TRUE(user->Save(fields));
  EXPECT_TRUE(user->CheckPassword("secret42"));
}

TEST_F(UserTest, TheLastLoggedInLearnerIsPreselectedNextTime) {
  TUser* second = MakeUser("韩梅梅");
  ASSERT_TRUE(center->Login(second, ""));
  ASSERT_TRUE(center->Login(learner, ""));
  // Second is the last to log in, after the learner in between.
  ASSERT_TRUE(center->Login(second, ""));
  // A second data center reads back only what the logins stored.
  TDataCenter reopened(paths);
  std::string error;
  ASSERT_TRUE(reopened.Open(error)) << error;
  EXPECT_EQ(reopened.Learners()[static_cast<std::size_t>(reopened.LastActiveLearnerIndex())]->Name(), "韩梅梅");
  EXPECT_EQ(reopened.CurrentUser()->Name(), "韩梅梅");
}

TEST_F(UserTest, ANewUserGetsTheNextNumberNoteBooksAndTheTemplateConfiguration) {
  // Make the sentence defaults differ from the word defaults, to see which one the sentence note book takes.
  ASSERT_TRUE(center->Channel().ExecSql(
      "update UserBookConfig set NUMBEREX = 77 where User_ID = 116 and USERBOOK_ID = 0 and SEQUENCE = 71"));
  TUser* user = MakeUser("王芳");
  // New users take the next number after the highest one.
  EXPECT_EQ(user->Number(), learner->Number() + 1);
  const SqlParams me{Int(user->Number())};
  EXPECT_EQ(Count("select count(*) from USERBOOKS where USER_ID = ?", me), 4);
  auto names = center->Channel().QueryText(
      "select group_concat(BOOK_NAME, '|') from (select BOOK_NAME from USERBOOKS where USER_ID = ? order by BOOK_ID)", me);
  EXPECT_EQ(names, "阅读笔记本|听说笔记本|句子笔记本|例子笔记本");
  // Book 4 is created with Deletable 2, the value the help book test also reads.
  EXPECT_EQ(Count("select Deletable from USERBOOKS where USER_ID = ? and BOOK_ID = 4", me), 2);
  // Note book 3 took the defaults set to 77, while note book 1 did not.
  EXPECT_EQ(Count("select NUMBEREX from UserBookConfig where User_ID = ? and USERBOOK_ID = 3 and SEQUENCE = 71", me), 77);
  EXPECT_NE(Count("select NUMBEREX from UserBookConfig where User_ID = ? and USERBOOK_ID = 1 and SEQUENCE = 71", me), 77);
  EXPECT_EQ(Count("select count(*) from UserBookConfig where User_ID = ? and USERBOOK_ID in (-1, 0)", me),
            Count("select count(*) from UserBookConfig where User_ID = 116 and USERBOOK_ID in (-1, 0)"));
  EXPECT_EQ(Count("select count(*) from Config where USER_ID = ?", me), Count("select count(*) from Config where USER_ID = 2"));
  // The counters in keys 43 to 62 start at zero.
  EXPECT_EQ(Count("select sum(NUMBEREX) from Config where USER_ID = ? and SEQUENCE between 43 and 62", me), 0);
  EXPECT_TRUE(std::filesystem::is_directory(user->DesktopFolder()));
  EXPECT_EQ(user->WordBooks().size() + user->SentenceBooks().size(), 4u);
}

TEST_F(UserTest, DuplicateNamesAreRefusedWithoutUsingAUserNumber) {
  TUserFields fields;
  // Blanks are trimmed before the check, so this collides with the learner's name.
  fields.name = " 学生 ";
  std::string error;
  EXPECT_EQ(center->CreateUser(fields, error), nullptr);
  EXPECT_EQ(error, kDuplicateUserNameMessage);
  EXPECT_EQ(Count("select count(*) from USERS where USER_NAME = ?", {Text("学生")}), 1);
  // The refused attempt used up no number, so the next user still gets learner + 1.
  EXPECT_EQ(MakeUser("李明")->Number(), learner->Number() + 1);
  TUserFields renamed = center->FindUser(learner->Number() + 1)->Fields();
  renamed.name = "学生";
  // Renaming onto an existing name is refused in the same way as creating.
  EXPECT_FALSE(center->FindUser(learner->Number() + 1)->Save(renamed, &error));
  EXPECT_EQ(error, kDuplicateUserNameMessage);
}

// The USERS row used to be committed before the rest: a failure in between left a learner without
// configuration or books who could log in, and the check called the installation healthy.
TEST_F(UserTest, CreatingALearnerIsAllOrNothing) {
  const struct {
    const char* step;
    const char* trigger;
  } cases[] = {
      {"the user number", "before update of UserMaxID on USERS"},
      {"the USERS row", "before insert on USERS"},
      {"the configuration", "before insert on Config"},
      {"the note books", "before insert on USERBOOKS"},
      {"the study counters", "before update of NUMBEREX on Config"},
  };
  const int users = Count("select count(*) from USERS");
  const int counter = Count("select UserMaxID from USERS where User_ID = 116");
  const int next = learner->Number() + 1;
  for (const auto& test : cases) {
    // Each trigger aborts one step of creation with a message the test can find.
    ASSERT_TRUE(center->Channel().ExecSql(std::string("create temp trigger injected ") + test.trigger +
                                          " begin select raise(abort, '注入的故障'); end"));
    TUserFields fields;
    fields.name = "王五";
    std::string error;
    EXPECT_EQ(center->CreateUser(fields, error), nullptr) << test.step;
    EXPECT_NE(error.find("注入的故障"), std::string::npos) << test.step << ": " << error;
    // After each abort nothing remains: the USERS count and the number counter are unchanged, the
    // number it would have taken has no rows, and no learner is in memory.
    EXPECT_EQ(Count("select count(*) from USERS"), users) << test.step;
    EXPECT_EQ(Count("select UserMaxID from USERS where User_ID = 116"), counter) << test.step;
    for (const char* table : {"Config", "USERBOOKS", "UserBookConfig", "Interface", "Zidezo"}) {
      EXPECT_EQ(Count(std::string("select count(*) from ") + table + " where User_ID = ?", {Int(next)}), 0)
          << test.step << ", " << table;
    }
    EXPECT_EQ(center->Learners().size(), 1u) << test.step;
    ASSERT_TRUE(center->Channel().ExecSql("drop trigger injected"));
  }
  // The installation check finds nothing left behind.
  EXPECT_TRUE(CheckInstallationContent(paths).Healthy());
  // The number no failed attempt could keep goes to the next real user.
  EXPECT_EQ(MakeUser("王五")->Number(), next);
}

TEST_F(UserTest, TheCheckReportsALearnerWithoutConfiguration) {
  ASSERT_TRUE(center->Channel().ExecSql(
      "insert into USERS (User_ID, USER_NAME, USER_PASSWORD, User_Type, BookMaxID) values (500, '孤儿', '', 0, 0)"));
  const InstallationReport report = CheckInstallationContent(paths);
  EXPECT_FALSE(report.Healthy());
  EXPECT_NE(::testing::PrintToString(report.problems).find("孤儿"), std::string::npos)
      << ::testing::PrintToString(report.problems);
}

// The user dialog holds only the hash: saving a learner's fields stored the hash of "" in its place.
TEST_F(UserTest, EditingALearnersOtherFieldsKeepsHisPassword) {
  TUser* created = MakeUser("李雷", "Secret42");
  TDataCenter reopened(paths);
  std::string error;
  ASSERT_TRUE(reopened.Open(error)) << error;
  const struct {
    const char* name;
    TUser* user;
  } cases[] = {{"just created", created}, {"loaded", reopened.FindUser(created->Number())}};
  for (const auto& test : cases) {
    TUserFields fields = test.user->Fields();
    fields.real_name = std::string("Li Lei ") + test.name;
    ASSERT_TRUE(test.user->Save(fields, &error)) << error;
    EXPECT_TRUE(test.user->CheckPassword("secret42")) << test.name;
    // After saving, the empty password must not match.
    EXPECT_FALSE(test.user->CheckPassword("")) << test.name;
  }
  TUserFields changed = created->Fields();
  changed.password = "new";
  changed.change_password = true;
  ASSERT_TRUE(created->Save(changed));
  // The new password matches regardless of case.
  EXPECT_TRUE(created->CheckPassword("NEW"));
}

// A failed write at login looked like a wrong password, and the current user had already switched.
TEST_F(UserTest, ALoginThatCannotBeStoredSaysWhereAndKeepsTheCurrentUser) {
  TUser* other = MakeUser("韩梅梅");
  const struct {
    const char* name;
    const char* fault;
    const char* undo;
    const char* message;
  } cases[] = {
      {"a read-only database", "pragma query_only = 1", "pragma query_only = 0", "readonly"},
      {"a failed write", "create temp trigger injected before update on USERS begin select raise(abort, '磁盘已满'); end",
       "drop trigger injected", "磁盘已满"},
  };
  for (const auto& test : cases) {
    ASSERT_TRUE(center->Login(learner, ""));
    ASSERT_TRUE(center->Channel().RunSql(test.fault)) << center->Channel().LastError();
    // The error starts non-empty, so the test can see that Login rewrites it.
    std::string error = "stale";
    EXPECT_FALSE(center->Login(other, "", &error)) << test.name;
    // The message names the configuration database file and includes the database's own error.
    EXPECT_NE(error.find(paths.ConfigDatabase().string()), std::string::npos) << test.name << ": " << error;
    EXPECT_NE(error.find(test.message), std::string::npos) << test.name << ": " << error;
    // A failed store does not switch the current user.
    EXPECT_EQ(center->CurrentUser(), learner) << test.name;
    ASSERT_TRUE(center->Channel().RunSql(test.undo));
    EXPECT_FALSE(center->Login(other, "wrong", &error));
    // A wrong password clears the error instead of reporting a failure.
    EXPECT_EQ(error, "") << "a wrong password is no failure to report";
    EXPECT_EQ(center->CurrentUser(), learner);
  }
  EXPECT_TRUE(center->Login(other, ""));
  EXPECT_EQ(center->CurrentUser(), other);
}

TEST_F(UserTest, DeletingAUserRemovesEveryRowThenTheFolderAndRefusesTemplatesAndTheLoggedIn) {
  TUser* user = MakeUser("张三");
  const int number = user->Number();
  std::string error;
  TUserBook* book = user->AddBook(kWordBook, "基础", false, 1, kWordDefaultsBook, number, error);
  ASSERT_NE(book, nullptr);
  ASSERT_TRUE(book->AddBookContents(kWordBook, book->Number(), 1));
  ASSERT_TRUE(center->Channel().ExecSql("insert into UserWordInfo (User_ID, Word_ID, ReciteCount) values (?, 1, 3)", {Int(number)}));
  // The user's folder, the parent of his desktop folder, is what deletion must remove.
  const auto folder = user->DesktopFolder().parent_path();
  std::string why;
  // The two template users are refused.
  EXPECT_FALSE(center->DeleteUser(center->FindUser(2), why));
  EXPECT_FALSE(center->DeleteUser(center->FindUser(116), why));
  ASSERT_TRUE(center->Login(user, ""));
  // A logged-in user is refused, with a reason.
  EXPECT_FALSE(center->DeleteUser(user, why));
  EXPECT_FALSE(why.empty());
  ASSERT_TRUE(center->Login(learner, ""));
  ASSERT_TRUE(center->DeleteUser(user, why)) << why;
  // Administrators maintain the users: the last one used to be deletable, leaving nobody who could.
  ASSERT_TRUE(center->Login(MakeUser("李四"), ""));
  // The learner is an administrator and is refused even when another user is logged in.
  EXPECT_FALSE(center->DeleteUser(learner, why));
  EXPECT_EQ(why, "管理员不能删除。");
  EXPECT_NE(center->FindUser(learner->Number()), nullptr);
  for (const char* table : {"USERS", "USERBOOKS", "Zidezo", "Config", "UserBookConfig", "UserWordInfo"}) {
    EXPECT_EQ(Count(std::string("select count(*) from ") + table + " where User_ID = ?", {Int(number)}), 0) << table;
  }
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_EQ(center->FindUser(number), nullptr);
  // The remaining learner's records are untouched.
  EXPECT_GT(Count("select count(*) from Zidezo where User_ID = ?", {Int(learner->Number())}), 0);
}

TEST_F(UserTest, TodayCountersResetAtTheFirstLoginOfANewDayOnly) {
  TUser* user = MakeUser("赵六");
  TUserConfig& config = user->Config();
  ASSERT_TRUE(config.Load(user->Number()));
  // Day 44999 is before the fixture's day 45000, so the next login is the first of a new day.
  ASSERT_TRUE(config.SetKey(UserKey::kLastStudyDay, 44999));
  ASSERT_TRUE(config.SetKey(43, 50));
  ASSERT_TRUE(config.SetKey(44, 500));
  ASSERT_TRUE(center->Login(user, ""));
  // The login clears key 43 and leaves key 44.
  EXPECT_EQ(user->Config().Key(43), 0);
  EXPECT_EQ(user->Config().Key(44), 500);
  EXPECT_EQ(user->Config().Key(UserKey::kLastStudyDay), 45000);
  // Study time is added into key 43, which holds 1 afterwards.
  EXPECT_EQ(user->AddStudyTime(43, 44), 1);
  // A second login on the same day keeps the counter, read back after reloading.
  ASSERT_TRUE(center->Login(user, ""));
  user->Config().Load(user->Number());
  EXPECT_EQ(user->Config().Key(43), 1);
}

TEST_F(UserTest, QuestionOrderIsCompletedInTheFixedOrder) {
  // Three names of the fixed list in a custom order; loading appends the missing ones in fixed
  // order, up to fifteen.
  ASSERT_TRUE(center->Channel().ExecSql("update USERS set QuestionOrder = ? where User_ID = ?",
                                        {Text("阅读理解,完型填空,听力单选题"), Int(learner->Number())}));
  TDataCenter reopened(paths);
  std::string error;
  ASSERT_TRUE(reopened.Open(error));
  const auto& order = reopened.FindUser(learner->Number())->QuestionOrder();
  ASSERT_EQ(order.size(), 15u);
  EXPECT_EQ(order[0], "阅读理解");
  EXPECT_EQ(order[2], "听力单选题");
  // Index 3 is the first name appended.
  EXPECT_EQ(order[3], "材料听力题");
  EXPECT_EQ(order[14], "多项选择题");
}

TEST_F(UserTest, LayoutsRoundTripAndKeyUsesCount) {
  // Each record is a name followed by seven numbers; top is the second number and font_colour the
  // last.
  std::vector<TLayoutRecord> layouts = {{"单词", 1, 2, 3, 4, 5, 6, 7}, {"释义", 10, 20, 30, 40, 50, 60, 70}};
  ASSERT_TRUE(learner->SaveLayouts(3, layouts));
  const auto loaded = learner->LoadLayouts(3);
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(loaded[1].name, "释义");
  EXPECT_EQ(loaded[1].font_colour, 70);
  EXPECT_EQ(loaded[0].top, 2);
  EXPECT_EQ(Count("select max(SEQUENCE) from Interface where USER_ID = ? and Style = 3", {Int(learner->Number())}), 27);
  // A row for layer 5, key 610 is inserted by hand, and counting key 10 with modifier 4 lands on
  // it.
  ASSERT_TRUE(center->Channel().ExecSql("insert into PressCount values (?, 5, 610, 0, 1)", {Int(learner->Number())}));
  EXPECT_TRUE(learner->CountKeyUse(5, 10, 4));
  EXPECT_EQ(Count("select ClickCount from PressCount where UserID = ? and LayerKey = 610", {Int(learner->Number())}), 1);
}

TEST(UserInput, TheDialogChecksNameLast) {
  // The arguments are name, password and confirmation, and the confirmation is compared trimmed
  // and without case.
  EXPECT_EQ(ValidateUserInput("a", "x", " X "), "");
  EXPECT_EQ(ValidateUserInput("a", "x", "y"), "密码输入不一致！");
  // With a blank name and a mismatch, the name's message is returned, since the name is checked
  // last.
  EXPECT_EQ(ValidateUserInput("  ", "x", "y"), "用户名不能为空！ ");
}

TEST_F(UserTest, MailSettingsPersistAndThePasswordLivesOutsideTheDatabaseReadableByTheUserAlone) {
  ::setenv("ZIDEZO_NO_KEYRING", "1", 1);  // the file store, whatever session runs the tests
  TUserFields fields = learner->Fields();
  fields.smtp_host = "smtp.school.example";
  fields.smtp_port = 2525;
  fields.smtp_security = TMailSecurity::Plain;
  fields.pop3_host = "pop3.school.example";
  fields.pop3_security = TMailSecurity::StartTls;
  fields.email_address = "student@school.example";
  // Blanks around the mail password are trimmed before it is stored.
  fields.email_password = "  mail secret ";
  fields.mail_ca_file = "/etc/school/ca.pem";
  ASSERT_TRUE(learner->Save(fields));
  // No part of the mail password is written to USERS.
  EXPECT_EQ(Count("select count(*) from USERS where LoginPassword like '%secret%'"), 0);
  const auto file = MailPasswordFile(paths, learner->Number());
  EXPECT_EQ(testing::ReadFile(file), "mail secret");
  // The file is readable and writable by its owner only.
  EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all, std::filesystem::perms::owner_read |
                                                                                          std::filesystem::perms::owner_write);

  TDataCenter reopened(paths);
  std::string error;
  ASSERT_TRUE(reopened.Open(error)) << error;
  const TUserFields& read = reopened.Learners().front()->Fields();
  EXPECT_EQ(read.email_password, "mail secret");
  EXPECT_EQ(read.smtp_port, 2525);
  EXPECT_EQ(read.smtp_security, TMailSecurity::Plain);
  // The POP3 port was never set, so it reads 0.
  EXPECT_EQ(read.pop3_port, 0);
  EXPECT_EQ(read.pop3_security, TMailSecurity::StartTls);
  EXPECT_EQ(read.email_address, "student@school.example");
  EXPECT_EQ(read.mail_ca_file, "/etc/school/ca.pem");

  // An empty password removes the file.
  fields = read;
  fields.email_password = "";
  ASSERT_TRUE(reopened.Learners().front()->Save(fields));
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(UserTest, AnOldDatabasesMailPasswordMovesOutOnTheFirstStore) {
  ::setenv("ZIDEZO_NO_KEYRING", "1", 1);
  // A database made before the mail table, with the password in USERS.
  ASSERT_TRUE(center->Channel().ExecSql("drop table UserMail"));
  ASSERT_TRUE(center->Channel().ExecSql("update USERS set LoginPassword = 'old secret' where User_ID = ?",
                                        {Int(learner->Number())}));
  // The first data center is closed before the database is reopened.
  center.reset();
  TDataCenter reopened(paths);
  std::string error;
  ASSERT_TRUE(reopened.Open(error)) << error;
  TUser* user = reopened.Learners().front();
  EXPECT_EQ(user->Fields().email_password, "old secret");
  // Without a mail row, the security settings take their defaults: StartTls for SMTP and Implicit
  // for POP3.
  EXPECT_EQ(user->Fields().smtp_security, TMailSecurity::StartTls);
  EXPECT_EQ(user->Fields().pop3_security, TMailSecurity::Implicit);
  ASSERT_TRUE(user->Save(user->Fields()));
  // The first save empties the USERS column and moves the password into the file.
  EXPECT_EQ(reopened.Channel().QueryText("select LoginPassword from USERS where User_ID = ?", {Int(user->Number())}), "");
  EXPECT_EQ(testing::ReadFile(MailPasswordFile(paths, user->Number())), "old secret");
  EXPECT_EQ(user->Fields().email_password, "old secret");
}

}  // namespace
}  // namespace zidezo
