/*
 * Opens a link over a new data folder to check its version, learner list and login rule, then
 * reopens it over the same folder after damaging its optional databases to check the start
 * warning.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "shell/DataCenterLink.h"

#include <filesystem>

namespace zidezo::app {
namespace {

// The shell over a real new installation in a temporary folder.
TEST(DataCenterLink, NewInstallationOffersTheReadyLearnerAndTheLoginRule) {
  testing::TemporaryFolder folder;
  TDataCenterLink link(DataPaths{folder.Path()});
  std::string error;
  ASSERT_TRUE(link.Open(error)) << error;
  EXPECT_EQ(link.MajorVersion(), 2);
  EXPECT_EQ(link.MinorVersion(), 0);
  const QStringList names = link.LearnerNames();
  // indexOf gives -1 when the name is absent, so the assertion keeps a missing learner from being
  // used as an index.
  const int student = static_cast<int>(names.indexOf("学生"));
  ASSERT_GE(student, 0);

  TDataCenter& center = link.Center();
  TUserFields fields;
  fields.name = "Tom";
  fields.password = "Secret";
  ASSERT_NE(center.CreateUser(fields, error), nullptr) << error;
  // The list is read again after CreateUser, and Tom's position in it is the index that Login
  // takes.
  const int tom_index = static_cast<int>(link.LearnerNames().indexOf("Tom"));
  ASSERT_GE(tom_index, 0);

  const int before = link.CurrentLearnerIndex();
  // "Secrets" differs from the stored password by one letter, so Login fails and the current
  // learner stays the one from before.
  EXPECT_FALSE(link.Login(tom_index, "Secrets"));
  EXPECT_EQ(link.CurrentLearnerIndex(), before);
  EXPECT_TRUE(link.Login(tom_index, "  sECRET "));  // blanks and letter case do not matter
  EXPECT_EQ(link.CurrentLearnerIndex(), tom_index);
  EXPECT_TRUE(link.Login(student, ""));  // the ready learner's empty password
  EXPECT_EQ(link.CurrentLearnerIndex(), student);
}

// Regression: a missing or damaged Example.db or REVeru.db was ignored at start.
TEST(DataCenterLink, MissingOrDamagedOptionalDatabasesGiveOneStartWarningNamingThem) {
  testing::TemporaryFolder folder;
  const DataPaths paths{folder.Path()};
  {
    TDataCenterLink link(paths);
    std::string error;
    ASSERT_TRUE(link.Open(error)) << error;
    EXPECT_TRUE(link.StartWarning().isEmpty());
  }
  // One database is deleted and the other is overwritten with text, so one opening meets both a
  // missing and a damaged file and still succeeds.
  std::filesystem::remove(paths.ExampleDatabase());
  testing::WriteFile(paths.DictionaryDatabase(), "not a database at all, just text");
  TDataCenterLink link(paths);
  std::string error;
  ASSERT_TRUE(link.Open(error)) << error;
  const QString warning = link.StartWarning();
  EXPECT_TRUE(warning.contains("Example.db")) << warning.toStdString();
  EXPECT_TRUE(warning.contains("REVeru.db")) << warning.toStdString();
}

}  // namespace
}  // namespace zidezo::app
