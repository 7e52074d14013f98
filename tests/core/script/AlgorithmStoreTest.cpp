/*
 * Tests TAlgorithmStore over a fresh Config database: adding, listing, updating, sharing,
 * renaming, deleting and compile-checked saving of algorithm texts. The fixture seeds two rows
 * owned by User_ID 2 with UseShare 0, and a store for user 7 acts on them. Shared rows are
 * read-only to that store, and a row referred to by any book's configuration can't be deleted.
 */
#include <gtest/gtest.h>

#include <vector>

#include "TestSupport.h"
#include "data/AdoChannel.h"
#include "data/Catalogue.h"
#include "script/AlgorithmStore.h"

namespace zidezo {
namespace {

// Members are built in declaration order, so channel_ exists before store_ takes it. SetUp then
// creates the database file in the folder, builds its tables and seeds the rows.
class AlgorithmStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(channel_.CreateDatabase(folder_.File("Config.db")));
    ASSERT_TRUE(CreateTables(channel_, *FindDatabase("Config")));
    // The seeded rows are ID 1 of type 1 and ID 2 of type 0, both owned by user 2, so new rows
    // take IDs from 3.
    ASSERT_TRUE(channel_.ExecSql("insert into Algorithm(ID, User_ID, AlgorithmType, Title, Content, UseShare) "
                                 "values (1, 2, 1, '共享', 'shared', 0), (2, 2, 0, '速率', 'rate', 0)"));
  }
  testing::TemporaryFolder folder_;
  TAdoChannel channel_;
  // The store works for user 7, so every seeded row belongs to someone else.
  TAlgorithmStore store_{channel_, 7};
};

// User 7's row gets ID 3 and user 8's gets 4. Listing for user 7 shows its own row first and
// deletable, then seeded ID 1 as not deletable, and leaves out user 8's row and the seeded row of
// the other type. Loading an unknown ID gives an empty text.
TEST_F(AlgorithmStoreTest, ListsOwnAlgorithmsBeforeSharedOnes) {
  const int own = store_.AddAlgorithm(kAbilityAlgorithm, "我的", "mine");
  EXPECT_EQ(own, 3);
  TAlgorithmStore other(channel_, 8);
  EXPECT_EQ(other.AddAlgorithm(kAbilityAlgorithm, "别人的", "theirs"), 4);
  std::vector<TAlgorithm> list;
  ASSERT_TRUE(store_.ListAlgorithms(kAbilityAlgorithm, list));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].id, own);
  EXPECT_TRUE(list[0].deletable);
  EXPECT_EQ(list[1].id, 1);
  EXPECT_FALSE(list[1].deletable);
  EXPECT_EQ(store_.LoadAlgorithmContent(own), "mine");
  EXPECT_EQ(store_.LoadAlgorithmContent(99), "");
}

TEST_F(AlgorithmStoreTest, UpdatesSharesAndDeletes) {
  const int id = store_.AddAlgorithm(kSpeedAlgorithm, "新", "a");
  ASSERT_TRUE(store_.UpdateAlgorithm(id, "改", "b"));
  EXPECT_EQ(store_.LoadAlgorithmContent(id), "b");
  // Sharing moves the row to User_ID 2, the owner of the seeded shared rows, after which user 7's
  // update is refused and the text stays "b".
  ASSERT_TRUE(store_.ShareAlgorithm(id));
  EXPECT_EQ(channel_.QueryInteger("select User_ID from Algorithm where ID = ?", {Int(id)}), 2);
  // Shared algorithms are read-only from then on.
  EXPECT_FALSE(store_.UpdateAlgorithm(id, "改", "c"));
  EXPECT_EQ(store_.LoadAlgorithmContent(id), "b");
  const int own = store_.AddAlgorithm(kSpeedAlgorithm, "自己的", "a");
  EXPECT_TRUE(store_.DeleteAlgorithm(own));
  EXPECT_EQ(store_.LoadAlgorithmContent(own), "");
}

// A shared algorithm a learner made could never be deleted, even when no book used it.
TEST_F(AlgorithmStoreTest, ASharedAlgorithmALearnerMadeIsDeletedOnceNoBookUsesIt) {
  const int id = store_.AddAlgorithm(kSpeedAlgorithm, "共享的", "a");
  ASSERT_TRUE(store_.ShareAlgorithm(id));
  // The configuration row belongs to user 9, so the refusal comes from another learner's book
  // using the ID, not only the owner's.
  ASSERT_TRUE(channel_.ExecSql("insert into UserBookConfig(User_ID, USERBOOK_ID, SEQUENCE, NUMBEREX, CHOICE) values (9, 3, 42, ?, '')",
                               {Int(id)}));
  EXPECT_FALSE(store_.DeleteAlgorithm(id)) << "another learner's book uses it";
  ASSERT_TRUE(channel_.ExecSql("delete from UserBookConfig where NUMBEREX = ? and SEQUENCE = 42", {Int(id)}));
  EXPECT_TRUE(store_.DeleteAlgorithm(id));
  EXPECT_EQ(store_.LoadAlgorithmContent(id), "");
  // The shipped shared algorithm (UseShare 0) stays.
  EXPECT_FALSE(store_.DeleteAlgorithm(1));
  EXPECT_EQ(channel_.QueryText("select Title from Algorithm where ID = 1"), "共享");
}

// A whole program around one statement.
std::string Program(const std::string& statement) {
  // Wraps one statement in a Korvana function with CRLF line ends, so the statement sits on the
  // program's third line.
  return "function Korvana: Integer;\r\nbegin\r\n  " + statement + "\r\nend;";
}
const std::string kGoodAbility = Program("Result := Ability1 + StateValue;");

TEST_F(AlgorithmStoreTest, StoresATextOnlyWhenItCompiles) {
  const int own = store_.AddAlgorithm(kAbilityAlgorithm, "我的", kGoodAbility);
  // A refused case must leave the stored text as it was, which is why each case reads the text
  // before saving. The cases run in order on the same row, so the later refusals on it are
  // compared with the text the first case stored.
  const struct {
    const char* name;
    int id;
    std::string text;
    const char* message;  // a part of the refusal; nullptr when it is stored
  } cases[] = {
      {"a program that compiles", own, Program("Result := Ability2;"), nullptr},
      {"a syntax error", own, Program("Result := ;"), "行出错了"},
      {"an undeclared input", own, Program("Result := Ability;"), "变量Ability没有定义"},
      {"a shipped algorithm", 1, kGoodAbility, kSharedAlgorithmMessage},
      {"no such algorithm", 99, kGoodAbility, "找不到算法 99"},
  };
  for (const auto& test : cases) {
    const std::string before = store_.LoadAlgorithmContent(test.id);
    std::string error;
    const bool stored = store_.SaveAlgorithm(test.id, test.text, error);
    EXPECT_EQ(stored, test.message == nullptr) << test.name << ": " << error;
    if (test.message == nullptr) {
      EXPECT_EQ(store_.LoadAlgorithmContent(test.id), test.text) << test.name;
    } else {
      EXPECT_NE(error.find(test.message), std::string::npos) << test.name << ": " << error;
      EXPECT_EQ(store_.LoadAlgorithmContent(test.id), before) << test.name;
    }
  }
}

// Both refusals return 0 and add no row, as the count of two seeded rows shows. The first is
// refused by the type check, the second by a title of only blanks. The same text is then accepted
// as a speed algorithm.
TEST_F(AlgorithmStoreTest, SavingAsANewAlgorithmChecksTheTextForItsType) {
  std::string error;
  // Ability is an input of speed programs only.
  const std::string reads_ability = Program("Result := Ability;");
  EXPECT_EQ(store_.SaveAlgorithmAs(kAbilityAlgorithm, "新算法", reads_ability, error), 0);
  EXPECT_NE(error.find("没有定义"), std::string::npos) << error;
  EXPECT_EQ(store_.SaveAlgorithmAs(kSpeedAlgorithm, "   ", reads_ability, error), 0);
  EXPECT_EQ(channel_.QueryInteger("select count(*) from Algorithm"), 2);
  const int id = store_.SaveAlgorithmAs(kSpeedAlgorithm, "新算法", reads_ability, error);
  EXPECT_GT(id, 0) << error;
  EXPECT_EQ(store_.LoadAlgorithmContent(id), reads_ability);
}

// A blank title and a seeded shared row are both refused. For the shared row the error is exactly
// kSharedAlgorithmMessage, and its title stays.
TEST_F(AlgorithmStoreTest, RenamingKeepsTheStoredTextAndSparesSharedOnes) {
  const int own = store_.AddAlgorithm(kAbilityAlgorithm, "旧名", kGoodAbility);
  std::string error;
  ASSERT_TRUE(store_.RenameAlgorithm(own, "新名", error)) << error;
  EXPECT_EQ(channel_.QueryText("select Title from Algorithm where ID = ?", {Int(own)}), "新名");
  EXPECT_EQ(store_.LoadAlgorithmContent(own), kGoodAbility);
  EXPECT_FALSE(store_.RenameAlgorithm(own, " ", error));
  EXPECT_FALSE(store_.RenameAlgorithm(1, "改名", error));
  EXPECT_EQ(error, kSharedAlgorithmMessage);
  EXPECT_EQ(channel_.QueryText("select Title from Algorithm where ID = 1"), "共享");
}

// Each pass adds a fresh row that one of user 7's books uses under a different SEQUENCE. Both
// refusals must leave the text in place.
TEST_F(AlgorithmStoreTest, RefusesToDeleteAnAlgorithmABookUses) {
  for (const int sequence : {8, 42}) {
    const int id = store_.AddAlgorithm(kAbilityAlgorithm, "用着", "x");
    ASSERT_TRUE(channel_.ExecSql("insert into UserBookConfig(User_ID, USERBOOK_ID, SEQUENCE, NUMBEREX, CHOICE) values (7, 1, ?, ?, '')",
                                 {Int(sequence), Int(id)}));
    EXPECT_FALSE(store_.DeleteAlgorithm(id)) << sequence;
    EXPECT_EQ(store_.LoadAlgorithmContent(id), "x");
  }
}

}  // namespace
}  // namespace zidezo
