/*
 * Tests the user and login dialogs over a real new installation opened through TDataCenterLink in
 * a temporary folder. SetUp opens it and creates Tom with the password "Secret". EditUser runs a
 * user dialog whose callback fills the fields and calls Confirm. Failures are injected with
 * temporary SQL triggers or by making the database query-only, and every message lands in
 * ScriptedDialogs.
 */
#include <gtest/gtest.h>

#include "ScriptedDialogs.h"
#include "TestSupport.h"
#include "controls/InputText.h"
#include "shell/DataCenterLink.h"
#include "shell/LoginDialog.h"

namespace zidezo::app {
namespace {

// The user and login dialogs over a real new installation with the learner Tom (password "Secret").
class UserDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // The database must open before a user can be created.
    ASSERT_TRUE(link.Open(error)) << error;
    TUserFields fields;
    fields.name = "Tom";
    fields.password = "Secret";
    tom = link.Center().CreateUser(fields, error);
    ASSERT_NE(tom, nullptr) << error;
  }
  // Gives -1 when the name is not among the learners.
  int IndexOf(const QString& name) const { return static_cast<int>(link.LearnerNames().indexOf(name)); }
  bool Sql(const std::string& sql) { return link.Center().Channel().ExecSql(sql); }

  zidezo::testing::TemporaryFolder folder;
  TDataCenterLink link{DataPaths{folder.Path()}};
  testing::ScriptedDialogs dialogs;
  TUser* tom = nullptr;
};

// The dialog starts with empty password fields (only a hash is stored): saving stored the hash of "".
TEST_F(UserDialogTest, EditingALearnerKeepsHisPasswordUnlessANewOneIsTyped) {
  // Fills the real name and the given password pair, confirms and expects acceptance. It returns
  // what EditUser returns.
  const auto edit = [&](const QString& password, const QString& confirmation) {
    return EditUser(link.Center(), tom, false, dialogs, nullptr, [&](TfrmUser& dialog) {
      EXPECT_TRUE(dialog.PasswordEdit()->text().isEmpty());
      dialog.RealNameEdit()->setText("Tom Smith");
      dialog.PasswordEdit()->setText(password);
      dialog.ConfirmationEdit()->setText(confirmation);
      dialog.Confirm();
      EXPECT_EQ(dialog.result(), QDialog::Accepted);
    });
  };
  // Empty password fields keep the stored one: "" fails while "secret" still logs in.
  ASSERT_EQ(edit("", ""), tom);
  EXPECT_EQ(tom->Fields().real_name, "Tom Smith");
  EXPECT_FALSE(link.Login(IndexOf("Tom"), ""));
  EXPECT_TRUE(link.Login(IndexOf("Tom"), "secret"));
  // "Better" and "better" count as matching, so the new password holds and "BETTER" logs in.
  ASSERT_EQ(edit("Better", "better"), tom);
  EXPECT_FALSE(link.Login(IndexOf("Tom"), "Secret"));
  EXPECT_TRUE(link.Login(IndexOf("Tom"), "BETTER"));
  EXPECT_TRUE(dialogs.shown.empty());
}

// A name in use closed the dialog with a general message, losing the input and a user number.
TEST_F(UserDialogTest, ANameInUseKeepsTheDialogOpenWithItsMessage) {
  // The number after Tom's is what the new learner must get, so the refused attempt must not use
  // one up.
  const int next = tom->Number() + 1;
  TUser* made = EditUser(link.Center(), nullptr, false, dialogs, nullptr, [&](TfrmUser& dialog) {
    // "tom" clashes with Tom without regard to case. The dialog stays open with the real name
    // kept.
    dialog.NameEdit()->setText("tom");
    dialog.RealNameEdit()->setText("Jerry Mouse");
    dialog.Confirm();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].caption, "提示");
    EXPECT_EQ(dialogs.shown[0].text, "用户名已经存在！");
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.RealNameEdit()->text(), "Jerry Mouse");
    dialog.NameEdit()->setText("Jerry");
    dialog.Confirm();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  });
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Name(), "Jerry");
  EXPECT_EQ(made->Number(), next);
  EXPECT_GE(IndexOf("Jerry"), 0);
}

// A failure after the USERS row left a learner without configuration; no user number crashed.
TEST_F(UserDialogTest, ANewLearnerThatCannotBeStoredLeavesNothingAndTheDialogOpen) {
  // Each case makes a temporary trigger abort one step of storing a new learner. It expects no
  // user, one message carrying the trigger's text, the learner list unchanged and no Jerry row,
  // then drops the trigger before the next case.
  const struct {
    const char* step;
    const char* trigger;
  } cases[] = {
      {"no user number", "before update of UserMaxID on USERS"},
      {"the configuration", "before insert on Config"},
      {"the study counters", "before update of NUMBEREX on Config"},
  };
  const QStringList names = link.LearnerNames();
  for (const auto& test : cases) {
    ASSERT_TRUE(Sql(std::string("create temp trigger injected ") + test.trigger +
                    " begin select raise(abort, '注入的故障'); end"));
    dialogs.shown.clear();
    TUser* made = EditUser(link.Center(), nullptr, false, dialogs, nullptr, [&](TfrmUser& dialog) {
      dialog.NameEdit()->setText("Jerry");
      dialog.Confirm();
      EXPECT_NE(dialog.result(), QDialog::Accepted) << test.step;
      // The dialog stays open after the failed Confirm, so the callback closes it.
      dialog.reject();
    });
    EXPECT_EQ(made, nullptr) << test.step;
    ASSERT_EQ(dialogs.shown.size(), 1u) << test.step;
    EXPECT_TRUE(dialogs.shown[0].text.contains("注入的故障")) << test.step << ": " << dialogs.shown[0].text.toStdString();
    EXPECT_EQ(link.LearnerNames(), names) << test.step;
    EXPECT_EQ(link.Center().Channel().QueryInteger("select count(*) from USERS where USER_NAME = 'Jerry'"), 0);
    ASSERT_TRUE(Sql("drop trigger injected"));
  }
}

// A read-only database made the login look like a wrong password, and a cancelled user switch
// left the program on another learner than the window showed.
TEST_F(UserDialogTest, ALoginThatCannotBeWrittenSaysSoAndKeepsTheCurrentLearner) {
  // 学生 is logged in first, so a failed switch must leave him current.
  ASSERT_TRUE(link.Login(IndexOf("学生"), ""));
  const int current = link.CurrentLearnerIndex();
  // query_only makes every write fail while reads still work.
  ASSERT_TRUE(link.Center().Channel().RunSql("pragma query_only = 1"));
  TfrmLogin login(link, IndexOf("Tom"), current, "切换用户");
  login.SetDialogs(dialogs);
  login.show();
  login.PasswordEdit()->setText("Secret");
  // The login cannot be written, so it gives one message naming Config.db, keeps the dialog open
  // and cancelled, and leaves the current learner.
  login.TryLogin();
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_TRUE(dialogs.shown[0].text.contains("Config.db")) << dialogs.shown[0].text.toStdString();
  EXPECT_TRUE(login.isVisible());
  EXPECT_TRUE(login.Cancelled());
  EXPECT_EQ(link.CurrentLearnerIndex(), current);
  login.reject();

  // With writes allowed again, a wrong password fails without a LoginFailure text, and the right
  // one makes Tom current.
  ASSERT_TRUE(link.Center().Channel().RunSql("pragma query_only = 0"));
  EXPECT_FALSE(link.Login(IndexOf("Tom"), "wrong"));
  EXPECT_TRUE(link.LoginFailure().isEmpty()) << "a wrong password is no failure to report";
  EXPECT_TRUE(link.Login(IndexOf("Tom"), "Secret"));
  EXPECT_EQ(link.CurrentLearnerIndex(), IndexOf("Tom"));
}

}  // namespace
}  // namespace zidezo::app
