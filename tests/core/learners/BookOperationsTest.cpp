/*
 * Tests TUser's book operations on an installed database: adding library and note books, merging,
 * moving, initialising and saving setup defaults. Faults are injected with a temporary trigger
 * that aborts one chosen write. Each failure is then checked against the row counts of USERBOOKS,
 * UserBookConfig and Zidezo and against the in-memory book list, all of which must equal what was
 * there before. Success paths compare the order stored in USERBOOKS.SEQUENCE with the order of the
 * user's list. The defaults tests check that only keys shown on the setup dialogs reach the
 * template rows.
 */
#include <gtest/gtest.h>

#include "InstalledFixture.h"
#include "learners/BookSetupModel.h"
#include "learners/SetupModel.h"
#include "learners/UserBook.h"

namespace zidezo {
namespace {

// The books panel's operations that write several tables: each commits whole or leaves nothing,
// in the database and in the user's lists.
class BookOperationsTest : public testing::InstalledFixture {
 protected:
  void SetUp() override {
    InstalledFixture::SetUp();
    // Every test acts on the installed learner.
    user = learner;
  }
  int Records(int book) {
    // Counts the user's Zidezo rows for one book.
    return Count("select count(*) from Zidezo where User_ID = ? and BOOK_ID = ?", {Int(user->Number()), Int(book)});
  }
  int Rows(const char* table) {
    return Count(std::string("select count(*) from ") + table + " where User_ID = ?", {Int(user->Number())});
  }
  void Inject(const std::string& trigger) {
    // The trigger is temporary and always named injected, so Heal must drop it before the next
    // Inject; raise(abort) fails the statement with the message the tests look for in error.
    ASSERT_TRUE(center->Channel().ExecSql("create temp trigger injected " + trigger +
                                          " begin select raise(abort, '注入的故障'); end"));
  }
  void Heal() { ASSERT_TRUE(center->Channel().ExecSql("drop trigger injected")); }
  std::vector<int> StoredOrder(int kind) {
    std::vector<int> books;
    // The stored order: book ids of one category sorted by SEQUENCE.
    auto rows = center->Channel().Query("select BOOK_ID from USERBOOKS where USER_ID = ? and Category = ? order by SEQUENCE",
                                        {Int(user->Number()), Int(kind)});
    for (; rows && !rows->Eof(); rows->Next()) books.push_back(rows->AsInt("BOOK_ID"));
    return books;
  }
  std::vector<int> ListOrder(int kind) {
    std::vector<int> books;
    for (const auto& book : user->BookList(kind)) books.push_back(book->Number());
    return books;
  }
  TUser* user = nullptr;
};

TEST_F(BookOperationsTest, AddingALibraryBookStoresTheBookItsOrderAndItsRecords) {
  std::string error;
  const std::size_t before = user->WordBooks().size();
  TUserBook* added = user->AddLibraryBook(kWordBook, 1, "基础词汇", error);
  ASSERT_NE(added, nullptr) << error;
  // Library book 1 brings 181 record rows.
  EXPECT_EQ(Records(added->Number()), 181);
  ASSERT_EQ(user->WordBooks().size(), before + 1);
  // The new book goes to the end, so its Sequence equals the count before adding, its zero-based
  // position.
  EXPECT_EQ(user->WordBooks().back().get(), added);
  EXPECT_EQ(StoredOrder(kWordBook), ListOrder(kWordBook));
  EXPECT_EQ(added->Sequence(), static_cast<int>(before));
  // A new book starts with no study time.
  EXPECT_EQ(added->Config().Key(BookKey::kStudySecondsTotal), 0);
}

TEST_F(BookOperationsTest, AFailedLibraryBookLeavesNothing) {
  // Trigger timings and targets covering the user's book counter, the book row, its configuration,
  // the order and the records.
  const char* steps[] = {
      "before update of BookMaxID on USERS", "before insert on USERBOOKS", "before insert on UserBookConfig",
      "before update of SEQUENCE on USERBOOKS", "before insert on Zidezo"};
  const int books = Rows("USERBOOKS"), configs = Rows("UserBookConfig"), records = Rows("Zidezo");
  const int counter = Count("select BookMaxID from USERS where User_ID = ?", {Int(user->Number())});
  const std::vector<int> order = ListOrder(kWordBook);
  for (const char* step : steps) {
    Inject(step);
    std::string error;
    EXPECT_EQ(user->AddLibraryBook(kWordBook, 1, "基础词汇", error), nullptr) << step;
    // The error carries the trigger's message, so the failure came from the injected step.
    EXPECT_NE(error.find("注入的故障"), std::string::npos) << step << ": " << error;
    EXPECT_EQ(Rows("USERBOOKS"), books) << step;
    EXPECT_EQ(Rows("UserBookConfig"), configs) << step;
    EXPECT_EQ(Rows("Zidezo"), records) << step;
    // The BookMaxID counter on USERS is rolled back along with the rows.
    EXPECT_EQ(Count("select BookMaxID from USERS where User_ID = ?", {Int(user->Number())}), counter) << step;
    EXPECT_EQ(ListOrder(kWordBook), order) << step;
    Heal();
  }
}

TEST_F(BookOperationsTest, ANoteBookStartsEmptyUnderItsTrimmedNameAndABlankNameMakesNone) {
  std::string error;
  const int books = Rows("USERBOOKS");
  // A name of blanks only is refused before anything is written.
  EXPECT_EQ(user->AddNoteBook(kSentenceBook, "   ", error), nullptr);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(Rows("USERBOOKS"), books);
  TUserBook* note = user->AddNoteBook(kSentenceBook, "  句子笔记 ", error);
  ASSERT_NE(note, nullptr) << error;
  // Blanks on both sides of the name are trimmed.
  EXPECT_EQ(note->Name(), "句子笔记");
  // A note book gets no records.
  EXPECT_EQ(Records(note->Number()), 0);
  EXPECT_EQ(user->SentenceBooks().back().get(), note);
  EXPECT_EQ(StoredOrder(kSentenceBook), ListOrder(kSentenceBook));

  Inject("before update of SEQUENCE on USERBOOKS");
  const std::vector<int> order = ListOrder(kSentenceBook);
  EXPECT_EQ(user->AddNoteBook(kSentenceBook, "笔记本", error), nullptr) << "a book whose order was not stored is not kept";
  EXPECT_EQ(ListOrder(kSentenceBook), order);
  // books was counted before the first note was added, so books + 1 is that note alone: the failed
  // add left no row.
  EXPECT_EQ(Rows("USERBOOKS"), books + 1);
  Heal();
}

TEST_F(BookOperationsTest, MergingMakesANewBookWithTheFirstsRecordsAndTheSummedStudyTime) {
  std::string error;
  TUserBook* a = user->AddLibraryBook(kWordBook, 1, "甲", error);
  TUserBook* b = user->AddLibraryBook(kWordBook, 1, "乙", error);
  ASSERT_TRUE(a && b) << error;
  const SqlParams of_a{Int(user->Number()), Int(a->Number())};
  // Marks every record of the first book so the merged records can be traced to it.
  ASSERT_TRUE(center->Channel().ExecSql("update Zidezo set ABILITY = 7 where User_ID = ? and BOOK_ID = ?", of_a));
  ASSERT_TRUE(a->Config().SetKey(user->Number(), a->Number(), 100, BookKey::kStudySecondsTotal));
  ASSERT_TRUE(b->Config().SetKey(user->Number(), b->Number(), 23, BookKey::kStudySecondsTotal));
  ASSERT_TRUE(a->Config().SetKey(user->Number(), a->Number(), 30, BookKey::kItemsPerPage));
  TUserBook* merged = user->MergeIntoNewBook(kWordBook, {a, b}, "  新书本 ", error);
  ASSERT_NE(merged, nullptr) << error;
  EXPECT_EQ(merged->Name(), "新书本");
  // Still 181 rows although each source has 181, and all carry ABILITY 7, so the merged records
  // are the first book's only.
  EXPECT_EQ(Records(merged->Number()), 181);
  EXPECT_EQ(Count("select count(*) from Zidezo where User_ID = ? and BOOK_ID = ? and ABILITY = 7",
                  {Int(user->Number()), Int(merged->Number())}),
            181);
  // Study time is summed, 100 + 23 = 123, both in the loaded configuration and in the stored row
  // with SEQUENCE 29.
  EXPECT_EQ(merged->Config().Key(BookKey::kStudySecondsTotal), 123);
  EXPECT_EQ(Count("select NUMBEREX from UserBookConfig where User_ID = ? and USERBOOK_ID = ? and SEQUENCE = 29",
                  {Int(user->Number()), Int(merged->Number())}),
            123);
  EXPECT_EQ(merged->Config().Key(BookKey::kItemsPerPage), 30) << "the first book's configuration";
  EXPECT_EQ(user->WordBooks().back().get(), merged);
  EXPECT_EQ(StoredOrder(kWordBook), ListOrder(kWordBook));
  // The source books keep their records.
  EXPECT_EQ(Records(a->Number()), 181);
  EXPECT_EQ(Records(b->Number()), 181);
}

TEST_F(BookOperationsTest, AFailedMergeLeavesNothing) {
  std::string error;
  TUserBook* a = user->AddLibraryBook(kWordBook, 1, "甲", error);
  // b comes from library book 2 this time.
  TUserBook* b = user->AddLibraryBook(kWordBook, 2, "乙", error);
  ASSERT_TRUE(a && b) << error;
  // The last two triggers carry conditions, so only the matching Zidezo inserts and only the
  // update of the SEQUENCE 29 row abort.
  const char* steps[] = {"before insert on USERBOOKS", "before update of SEQUENCE on USERBOOKS",
                         "before insert on Zidezo when new.BOOK_ID <> 600000",
                         "before update of NUMBEREX on UserBookConfig when new.SEQUENCE = 29"};
  const int books = Rows("USERBOOKS"), configs = Rows("UserBookConfig"), records = Rows("Zidezo");
  const std::vector<int> order = ListOrder(kWordBook);
  for (const char* step : steps) {
    Inject(step);
    EXPECT_EQ(user->MergeIntoNewBook(kWordBook, {a, b}, "新书本", error), nullptr) << step;
    EXPECT_FALSE(error.empty()) << step;
    EXPECT_EQ(Rows("USERBOOKS"), books) << step;
    EXPECT_EQ(Rows("UserBookConfig"), configs) << step;
    EXPECT_EQ(Rows("Zidezo"), records) << step;
    EXPECT_EQ(ListOrder(kWordBook), order) << step;
    Heal();
  }
  // An empty or blank name is refused with a fixed message and writes nothing, as the row count
  // after the loop shows.
  for (const char* blank : {"", "   "}) {
    EXPECT_EQ(user->MergeIntoNewBook(kWordBook, {a, b}, blank, error), nullptr);
    EXPECT_EQ(error, "书本名称不能为空。");
  }
  EXPECT_EQ(Rows("USERBOOKS"), books);
}

TEST_F(BookOperationsTest, AnArrowStoresTheOrderAtOnce) {
  std::string error;
  ASSERT_TRUE(user->AddLibraryBook(kWordBook, 1, "甲", error));
  ASSERT_TRUE(user->AddLibraryBook(kWordBook, 2, "乙", error));
  std::vector<int> order = ListOrder(kWordBook);
  const int last = static_cast<int>(order.size()) - 1;
  // Moves the last book one place up, which for neighbours is a swap, and stores the new order at
  // once.
  ASSERT_TRUE(user->MoveBook(kWordBook, last, last - 1));
  std::swap(order[static_cast<std::size_t>(last)], order[static_cast<std::size_t>(last - 1)]);
  EXPECT_EQ(ListOrder(kWordBook), order);
  EXPECT_EQ(StoredOrder(kWordBook), order);
  // A failed store puts the list back.
  Inject("before update of SEQUENCE on USERBOOKS");
  // With the SEQUENCE update aborting, the move reports failure.
  EXPECT_FALSE(user->MoveBook(kWordBook, last, last - 1));
  Heal();
  EXPECT_EQ(ListOrder(kWordBook), order);
  EXPECT_EQ(StoredOrder(kWordBook), order);
  // A target past the end is refused.
  EXPECT_FALSE(user->MoveBook(kWordBook, last, last + 1));
}

TEST_F(BookOperationsTest, InitialisationZeroesStudyTimeInTheTableAndTheBook) {
  std::string error;
  TUserBook* book = user->AddLibraryBook(kWordBook, 1, "甲", error);
  ASSERT_NE(book, nullptr) << error;
  ASSERT_TRUE(book->Config().SetKey(user->Number(), book->Number(), 500, BookKey::kStudySecondsTotal));
  ASSERT_TRUE(book->Config().SetKey(user->Number(), book->Number(), 60, BookKey::kStudySecondsToday));
  TInitialUserBook options;
  // Only the study-time reset is asked for.
  options.reset_study_time = true;
  ASSERT_TRUE(book->Initialise(options, "", ""));
  EXPECT_EQ(book->Config().Key(BookKey::kStudySecondsTotal), 0);
  EXPECT_EQ(book->Config().Key(BookKey::kStudySecondsToday), 0);
  // Storing the whole configuration afterwards (the dialog's "确定") keeps them at 0.
  ASSERT_TRUE(book->Config().StoreAll(user->Number(), book->Number()));
  // Rows 28 and 29 are summed; a sum of 0 means neither kept a study time after StoreAll.
  EXPECT_EQ(Count("select sum(NUMBEREX) from UserBookConfig where User_ID = ? and USERBOOK_ID = ? and SEQUENCE in (28, 29)",
                  {Int(user->Number()), Int(book->Number())}),
            0);
}

TEST_F(BookOperationsTest, BookDefaultsTakeOnlyTheShownKeys) {
  std::string error;
  TUserBook* book = user->AddLibraryBook(kWordBook, 1, "甲", error);
  ASSERT_NE(book, nullptr) << error;
  TUserBookConfig& shown = book->Config();
  // Set changes only the loaded configuration; the book's rows are not written, as the last check
  // shows.
  shown.Set(BookKey::kItemsPerPage, 33);
  shown.Set(BookKey::kStudySecondsTotal, 700);
  shown.Set(BookKey::kModeValue30, 4242);  // not on the dialog
  shown.SetGradeCaption(1, "记住了");
  // The defaults as they were, for comparing keys the dialog does not show.
  TUserBookConfig before(center->Channel());
  ASSERT_TRUE(before.Load(user->Number(), kWordBookDefaults));
  // Copies the shown configuration into the kWordBookDefaults rows.
  ASSERT_TRUE(SaveBookSetupDefaults(shown, user->Number(), kWordBookDefaults, error)) << error;
  TUserBookConfig after(center->Channel());
  ASSERT_TRUE(after.Load(user->Number(), kWordBookDefaults));
  EXPECT_EQ(after.Key(BookKey::kItemsPerPage), 33);
  EXPECT_EQ(after.GradeCaption(1), "记住了");
  // Study counters are set to 0 in the defaults rather than copied, so 700 does not appear.
  EXPECT_EQ(after.Key(BookKey::kStudySecondsTotal), 0);
  EXPECT_EQ(after.Key(BookKey::kStudySecondsToday), 0);
  // Keys outside the dialog keep their earlier default values.
  EXPECT_EQ(after.Key(BookKey::kModeValue30), before.Key(BookKey::kModeValue30));
  EXPECT_EQ(after.Key(BookKey::kLastActivationDay), before.Key(BookKey::kLastActivationDay));
  // The book's own rows are untouched.
  EXPECT_NE(Count("select NUMBEREX from UserBookConfig where User_ID = ? and USERBOOK_ID = ? and SEQUENCE = 71",
                  {Int(user->Number()), Int(book->Number())}),
            33);
}

TEST_F(BookOperationsTest, UserDefaultsTakeOnlyTheShownKeys) {
  TUserConfig& config = user->Config();
  // Both values live only in the loaded configuration until something stores them.
  config.Set(UserKey::kReadingFontSize, 15);
  config.Set(UserKey::kFirstStudyTime, 999);  // a study counter, not on the dialog
  // The values of the keys the setup dialog shows; kFirstStudyTime is not among them.
  const TKeyValues shown = ConfigValues(config, SetupDialogKeys());
  TUserConfig before(center->Channel());
  ASSERT_TRUE(before.Load(kConfigTemplateUser));
  std::string error;
  // Writes the shown values to the configuration template user.
  ASSERT_TRUE(SaveSetupDefaults(center->Channel(), shown, error)) << error;
  TUserConfig after(center->Channel());
  ASSERT_TRUE(after.Load(kConfigTemplateUser));
  // Checked key by key, so any key off the dialog that changed would be caught.
  for (int key : TUserConfig::StoredKeys()) {
    const bool on_dialog = shown.count(key) > 0;
    EXPECT_EQ(after.Key(key), on_dialog ? shown.at(key) : before.Key(key)) << key;
  }
  // Reloading the learner's own rows shows whether Set or the save wrote 999 there.
  TUserConfig stored(center->Channel());
  ASSERT_TRUE(stored.Load(user->Number()));
  EXPECT_NE(stored.Key(UserKey::kFirstStudyTime), 999) << "the learner's rows are untouched";
}

}  // namespace
}  // namespace zidezo
