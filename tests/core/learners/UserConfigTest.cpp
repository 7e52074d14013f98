/*
 * Tests how configuration rows are read and written. Stored values pass through per-key read rules
 * and missing rows fall back to defaults. Grade colours change only where a row exists, and saving
 * as default affects only users made afterwards. A book without key 79 defaults to grade 11 and
 * one without any configuration to grade 1, while the template users hold a row for every key.
 */
#include <gtest/gtest.h>

#include "InstalledFixture.h"
#include "learners/UserBook.h"

namespace zidezo {
namespace {

using UserConfigTest = testing::InstalledFixture;

TEST_F(UserConfigTest, ReadRulesAndDefaultsOfMissingRows) {
  const int user = learner->Number();
  struct Case {
    int key;
    int stored;
    int read;
  };
  // Each case stores a value and reads it back. Key 66 appears twice: 30 is raised to 60 while 80
  // stays 80, so its rule only lifts low values.
  for (const Case& c : {Case{68, 0, 12639424}, Case{66, 30, 60}, Case{67, 4, 10}, Case{17, -1, 0}, Case{66, 80, 80}}) {
    ASSERT_TRUE(center->Channel().ExecSql("update Config set NUMBEREX = ? where USER_ID = ? and SEQUENCE = ?",
                                          {Int(c.stored), Int(user), Int(c.key)}));
    // A new TUserConfig per case, so each Load reads the row just written.
    TUserConfig config(center->Channel());
    ASSERT_TRUE(config.Load(user));
    EXPECT_EQ(config.Key(c.key), c.read) << c.key;
  }
  ASSERT_TRUE(center->Channel().ExecSql("delete from Config where USER_ID = ? and SEQUENCE = 8", {Int(user)}));
  TUserConfig config(center->Channel());
  ASSERT_TRUE(config.Load(user));
  // With no row for key 8, its default of 140 is read.
  EXPECT_EQ(config.Key(8), 140);
}

TEST_F(UserConfigTest, GradeColoursAreWhiteWithoutARowAndOnlyExistingRowsChange) {
  const int user = learner->Number();
  ASSERT_TRUE(center->Channel().ExecSql("delete from Config where USER_ID = ? and SEQUENCE = 33", {Int(user)}));
  TUserConfig config(center->Channel());
  ASSERT_TRUE(config.Load(user));
  // Without row 33, colour 3 reads white (16777215, 0xFFFFFF).
  EXPECT_EQ(config.ColourKey(3), 16777215);
  // Setting a colour whose row is missing fails and leaves the default in place.
  EXPECT_FALSE(config.SetColourKey(3, 255));
  EXPECT_EQ(config.ColourKey(3), 16777215);
  // Colour 4 still has its row, so it can be changed.
  EXPECT_TRUE(config.SetColourKey(4, 255));
  EXPECT_EQ(config.ColourKey(4), 255);
}

TEST_F(UserConfigTest, SavingAsDefaultChangesLaterUsersOnly) {
  TUserConfig config(center->Channel());
  ASSERT_TRUE(config.Load(learner->Number()));
  config.Set(UserKey::kFontSize, 18);
  ASSERT_TRUE(config.SaveAsDefault());
  TUser* later = MakeUser("后来者");
  ASSERT_TRUE(later->Config().Load(later->Number()));
  // A user made after SaveAsDefault takes the new value.
  EXPECT_EQ(later->Config().Key(UserKey::kFontSize), 18);
  TUserConfig existing(center->Channel());
  ASSERT_TRUE(existing.Load(learner->Number()));
  // The user who saved the default keeps his own stored value.
  EXPECT_NE(existing.Key(UserKey::kFontSize), 18);
}

TEST_F(UserConfigTest, ABookWithoutKey79DefaultsToGrade11AndOneWithoutConfigurationToGrade1) {
  TUserBook* book = learner->WordBooks().back().get();
  ASSERT_TRUE(center->Channel().ExecSql("delete from UserBookConfig where User_ID = ? and USERBOOK_ID = ? and SEQUENCE = 79",
                                        {Int(learner->Number()), Int(book->Number())}));
  ASSERT_TRUE(book->Config().Load(learner->Number(), book->Number()));
  EXPECT_EQ(book->DefaultGrade(), 11);
  // A book without any configuration gave 11 as well.
  ASSERT_TRUE(center->Channel().ExecSql("delete from UserBookConfig where User_ID = ? and USERBOOK_ID = ?",
                                        {Int(learner->Number()), Int(book->Number())}));
  ASSERT_TRUE(book->Config().Load(learner->Number(), book->Number()));
  // After all the book's rows are deleted, the default grade falls to 1, unlike the 11 with only
  // key 79 missing.
  EXPECT_EQ(book->DefaultGrade(), 1);
}

TEST_F(UserConfigTest, TheTemplateRowsHoldEveryKey) {
  // User 2 holds the configuration template, with one row per stored key.
  EXPECT_EQ(Count("select count(*) from Config where USER_ID = 2"), static_cast<int>(TUserConfig::StoredKeys().size()));
  for (int book : {-1, 0}) {
    // User 116 holds the book defaults under book numbers -1 and 0, one row per key.
    for (int key : {1, 2, 5, 7, 8, 39, 42, 61, 62, 71, 79}) {
      EXPECT_EQ(Count("select count(*) from UserBookConfig where User_ID = 116 and USERBOOK_ID = ? and SEQUENCE = ?",
                      {Int(book), Int(key)}),
                1)
          << book << "/" << key;
    }
  }
}

}  // namespace
}  // namespace zidezo
