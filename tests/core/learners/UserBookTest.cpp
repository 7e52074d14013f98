/*
 * Tests a learner's books against the installed database: filling a word book, merging, noting
 * words and sentences, removing books, the day offset applied on opening for reciting, statistics,
 * initialisation and the paging of named queries. SetUp gives each test a fresh word book filled
 * with 181 records in Zidezo, where item records are kept per user and book. Assertions mostly
 * read the tables back with Count or Query through the data center's channel rather than trusting
 * the objects' own state. Faults are injected by dropping tables.
 */
#include <gtest/gtest.h>

#include <set>

#include "InstalledFixture.h"
#include "learners/AnswerHistory.h"
#include "learners/UserBook.h"
#include "learners/Word.h"

namespace zidezo {
namespace {

class UserBookTest : public testing::InstalledFixture {
 protected:
  void SetUp() override {
    InstalledFixture::SetUp();
    user = learner;
    std::string error;
    book = user->AddBook(kWordBook, "测试", false, 1, kWordDefaultsBook, user->Number(), error);
    ASSERT_NE(book, nullptr) << error;
    ASSERT_TRUE(book->AddBookContents(kWordBook, book->Number(), 1));
  }
  // Counts the fixture user's item records in any book number, including note books and the merge
  // scratch book.
  int Records(int book_number) {
    return Count("select count(*) from Zidezo where User_ID = ? and BOOK_ID = ?", {Int(user->Number()), Int(book_number)});
  }
  TUser* user = nullptr;
  TUserBook* book = nullptr;
};

TEST_F(UserBookTest, AFilledBookCarriesTheInitialValuesAndRandomKeys) {
  const SqlParams me{Int(user->Number()), Int(book->Number())};
  EXPECT_EQ(Records(book->Number()), 181);
  // Every one of the 181 records carries the same initial values; only RANDOM_NUM varies.
  EXPECT_EQ(Count("select count(*) from Zidezo where User_ID = ? and BOOK_ID = ? and WORD_ROUND = 0 and Speed = 12 and "
                  "ABILITY = 0 and State = 0 and ABILITY3 = 0 and UPDATE_DATE = 40544 and Real_Date = 40544",
                  me),
            181);
  // More than 150 distinct keys out of 181 shows the keys are not one fixed value, while leaving
  // room for random collisions.
  EXPECT_GT(Count("select count(distinct RANDOM_NUM) from Zidezo where User_ID = ? and BOOK_ID = ?", me), 150);
  // No key falls outside 0 to 99999.
  EXPECT_EQ(Count("select count(*) from Zidezo where User_ID = ? and BOOK_ID = ? and RANDOM_NUM not between 0 and 99999", me), 0);
  EXPECT_TRUE(book->ContainsItem(1));
  auto word = book->LoadItem(1);
  ASSERT_NE(word, nullptr);
  EXPECT_EQ(word->name, "the");
  // An item number that is not in the book loads as null rather than failing.
  EXPECT_EQ(book->LoadItem(99999), nullptr);
  // The new book is appended last to the learner's word books.
  EXPECT_EQ(user->WordBooks().back().get(), book);
}

TEST_F(UserBookTest, MergingKeepsTheTargetsRecordsOfSharedItemsAndAddsTheRest) {
  std::string error;
  TUserBook* target = user->AddBook(kWordBook, "合并", false, 1, kWordDefaultsBook, user->Number(), error);
  ASSERT_NE(target, nullptr);
  // The target holds the first half of the source's words, with progress of its own.
  ASSERT_TRUE(center->Channel().ExecSql(
      "insert into Zidezo (User_ID, REFERENCE_ID, BOOK_ID, BOOK_INDEX, WORD_NAME, Word_Index, ABILITY, Speed, WORD_ROUND) "
      "select User_ID, REFERENCE_ID, ?, 1, WORD_NAME, Word_Index, 7, 12, 3 from Zidezo where User_ID = ? and BOOK_ID = ? "
      "and Word_Index <= 90",
      {Int(target->Number()), Int(user->Number()), Int(book->Number())}));
  // The first number is the target and the second the source.
  ASSERT_TRUE(user->MergeBooks(target->Number(), book->Number()));
  // 181 = the target's 90 kept records plus the 91 source items it lacked; the source keeps all of
  // its records.
  EXPECT_EQ(Records(target->Number()), 181);
  EXPECT_EQ(Records(book->Number()), 181);
  // The 90 shared items keep the target's ability 7 rather than taking the source's 0.
  EXPECT_EQ(Count("select count(*) from Zidezo where User_ID = ? and BOOK_ID = ? and ABILITY = 7",
                  {Int(user->Number()), Int(target->Number())}),
            90);
  // The scratch book used during the merge is left empty.
  EXPECT_EQ(Records(kMergeScratchBook), 0);
  // No reference appears twice in the target, so shared items were not added a second time.
  EXPECT_EQ(Count("select count(*) from (select REFERENCE_ID from Zidezo where User_ID = ? and BOOK_ID = ? group by "
                  "REFERENCE_ID having count(*) > 1)",
                  {Int(user->Number()), Int(target->Number())}),
            0);
}

TEST_F(UserBookTest, NotingWordsAndSentences) {
  const int note = 1;
  // These references are refused; Records(note) below counts only the two words that were
  // accepted.
  EXPECT_FALSE(user->AddWordToNoteBook(note, 0));
  EXPECT_FALSE(user->AddWordToNoteBook(note, 999999));
  EXPECT_TRUE(user->AddWordToNoteBook(note, 5));
  EXPECT_TRUE(user->AddWordToNoteBook(note, 6));
  // Progress is put on the noted record so that adding it again can be seen to keep it.
  ASSERT_TRUE(center->Channel().ExecSql("update Zidezo set ABILITY = 9 where User_ID = ? and BOOK_ID = 1 and REFERENCE_ID = 5",
                                        {Int(user->Number())}));
  EXPECT_TRUE(user->AddWordToNoteBook(note, 5));  // again: moves to the front, keeps its progress
  // Adding 5 again leaves two records, not a duplicate.
  EXPECT_EQ(Records(note), 2);
  // Ordering by Word_Index puts the front of the note book first, where the word just added again
  // must now be.
  auto first = center->Channel().Query("select REFERENCE_ID, ABILITY from Zidezo where User_ID = ? and BOOK_ID = 1 order by Word_Index",
                                       {Int(user->Number())});
  EXPECT_EQ(first->AsInt("REFERENCE_ID"), 5);
  EXPECT_EQ(first->AsInt("ABILITY"), 9);

  struct Case {
    const char* text;
    const char* sentence;
    const char* explanation;
  };
  // Any line end ends the sentence: text with LF alone kept its explanation inside the sentence.
  const Case cases[] = {{"3. I have 10. apples.\r\n我有苹果。", "I have 10. apples.", "我有苹果。"},
                        {"Sit down.\n请坐。", "Sit down.", "请坐。"},
                        {"Stand up.\r起立。\n大家", "Stand up.", "起立。\n大家"},
                        {"20.Go home.", "Go home.", ""},
                        {"He was born in 1990.", "He was born in 1990.", ""}};
  for (const Case& c : cases) {
    // With a null book, each sentence lands in note book 3, as Records(3) shows at the end.
    ASSERT_TRUE(user->AddSentenceToNoteBook(nullptr, c.text)) << c.text;
    // The highest Sentence_ID is the sentence just added.
    auto row = center->Channel().Query("select Sentence_Content, Sentence_Explain from TotalSentences order by Sentence_ID desc");
    EXPECT_EQ(row->AsText("Sentence_Content"), c.sentence);
    EXPECT_EQ(row->AsText("Sentence_Explain"), c.explanation);
  }
  EXPECT_EQ(Records(3), 5);
}

TEST_F(UserBookTest, RemovingABookRepointsTheBooksThatNamedIt) {
  std::string error;
  TUserBook* sentences = user->AddBook(kSentenceBook, "句子", false, 1, kSentenceDefaultsBook, user->Number(), error);
  ASSERT_NE(sentences, nullptr);
  // The word book now names the sentence book as its relation book.
  ASSERT_TRUE(user->SetRelationBook(book->Number(), sentences->Number()));
  ASSERT_TRUE(user->RemoveBook(sentences));
  // Removing the named book repoints the relation to book 3, both in memory and in USERBOOKS.
  EXPECT_EQ(book->RelationBook(), 3);
  EXPECT_EQ(Count("select RelationBook_ID from USERBOOKS where USER_ID = ? and BOOK_ID = ?", {Int(user->Number()), Int(book->Number())}), 3);
  const int number = book->Number();
  // Removal deletes the book's records and configuration rows and drops it from the user's list.
  ASSERT_TRUE(user->RemoveBook(book));
  EXPECT_EQ(Records(number), 0);
  EXPECT_EQ(Count("select count(*) from UserBookConfig where User_ID = ? and USERBOOK_ID = ?", {Int(user->Number()), Int(number)}), 0);
  EXPECT_EQ(user->FindBook(number), nullptr);
}

TEST_F(UserBookTest, TheDayOffsetShrinksByTheDaysBeyondTheFirstBetweenActivations) {
  struct Case {
    int gap_days;
    int offset_after;
  };
  // The offset starts at 5 with 99 study seconds today. A gap of 1 day keeps 5, since there is no
  // day beyond the first. A gap of 5 takes 4 off, giving 1. A gap of 0 is the same day, so nothing
  // changes. Any gap above zero clears today's seconds.
  for (const Case& c : {Case{1, 5}, Case{5, 1}, Case{0, 5}}) {
    ASSERT_TRUE(book->Config().SetKey(user->Number(), book->Number(), 5, BookKey::kDayOffset));
    // The fixture runs on day 45000, so the last activation lies gap_days back.
    ASSERT_TRUE(book->Config().SetKey(user->Number(), book->Number(), 45000 - c.gap_days, BookKey::kLastActivationDay));
    ASSERT_TRUE(book->Config().SetKey(user->Number(), book->Number(), 99, BookKey::kStudySecondsToday));
    // A fresh object loads the stored keys, so OpenForReciting works from the database rather than
    // from book's cached configuration.
    TUserBook fresh(*user, center->Channel());
    fresh.SetNumber(book->Number());
    ASSERT_TRUE(fresh.Config().Load(user->Number(), book->Number()));
    std::string error;
    ASSERT_TRUE(fresh.OpenForReciting(error)) << error;
    EXPECT_EQ(fresh.Config().Key(BookKey::kDayOffset), c.offset_after) << c.gap_days;
    EXPECT_EQ(fresh.Config().Key(BookKey::kStudySecondsToday), c.gap_days == 0 ? 99 : 0) << c.gap_days;
    // Opening for reciting also compiles the ability and speed programs.
    EXPECT_TRUE(fresh.AbilityProgram().Compiled());
    EXPECT_TRUE(fresh.SpeedProgram().Compiled());
  }
}

TEST_F(UserBookTest, StatisticsAndTodaysCounts) {
  const SqlParams me{Int(user->Number()), Int(book->Number())};
  // Items 1 and 2 get ability 9 with one round and item 3 gets ability 3 with four rounds, all
  // dated on day 45000.
  ASSERT_TRUE(center->Channel().ExecSql(
      "update Zidezo set ABILITY = 9, WORD_ROUND = 1, Real_Date = 45000.25 where User_ID = ? and BOOK_ID = ? and Word_Index <= 2", me));
  ASSERT_TRUE(center->Channel().ExecSql(
      "update Zidezo set ABILITY = 3, WORD_ROUND = 4, Real_Date = 45000.3 where User_ID = ? and BOOK_ID = ? and Word_Index = 3", me));
  const TBookStatistics statistics = book->Statistics();
  EXPECT_EQ(statistics.total, 181);
  // Three records touched out of 181 leaves 178 untouched.
  EXPECT_EQ(statistics.untouched, 178);
  EXPECT_EQ(statistics.learned, 3);
  // Ability 9 counts as remembered only when the book's limit is at most 9, so the expectation
  // follows the loaded limit.
  EXPECT_EQ(statistics.remembered, statistics.limit <= 9 ? 2 : 0);
  // The mean of 9, 9 and 3 is 7.0.
  EXPECT_DOUBLE_EQ(statistics.mean_ability_learned, 7.0);
  EXPECT_EQ(statistics.most_rounds, 4);
  // Item 3, the only one with four rounds, is the word "an".
  EXPECT_EQ(statistics.most_rounds_word, "an");
  book->CountToday();
  EXPECT_EQ(book->TodayCountsText(), "3(2)W");
}

TEST_F(UserBookTest, InitialisationIsAllOrNothing) {
  const SqlParams me{Int(user->Number()), Int(book->Number())};
  ASSERT_TRUE(center->Channel().ExecSql("update Zidezo set WORD_ROUND = 5, ABILITY = 4 where User_ID = ? and BOOK_ID = ?", me));
  // Rounds are reset and ability set to 2, then items without a recording get ability 1. The wav
  // folder holds no recordings here, so all 181 end at 1.
  TInitialUserBook options;
  options.reset_rounds = true;
  options.set_ability = true;
  options.ability = 2;
  options.no_recording = true;
  options.no_recording_ability = 1;
  ASSERT_TRUE(book->Initialise(options, (paths.Wav()).string(), paths.Picture().string()));
  EXPECT_EQ(Count("select count(*) from Zidezo where User_ID = ? and BOOK_ID = ? and WORD_ROUND = 0 and ABILITY = 1", me), 181);
  // A failing step rolls back the steps before it.
  ASSERT_TRUE(center->Channel().ExecSql("update Zidezo set WORD_ROUND = 5 where User_ID = ? and BOOK_ID = ?", me));
  // Without UserWordInfo the history step fails.
  ASSERT_TRUE(center->Channel().ExecSql("drop table UserWordInfo"));
  TInitialUserBook failing;
  failing.reset_rounds = true;
  failing.clear_histories = true;
  // The rounds reset requested in the same call must not remain, as the count of WORD_ROUND = 5
  // below shows.
  EXPECT_FALSE(book->Initialise(failing, "", ""));
  EXPECT_EQ(Count("select count(*) from Zidezo where User_ID = ? and BOOK_ID = ? and WORD_ROUND = 5", me), 181);
}

// A record named by a long sentence made the check for its recording throw (the file name was too
// long for the file system); such a name has no recording, and the files in both wav places count.
TEST_F(UserBookTest, NoRecordingCheckTakesLongNamesAndBothWavPlaces) {
  const SqlParams me{Int(user->Number()), Int(book->Number())};
  // Item 1's name becomes 300 characters, longer than a file name can be.
  ASSERT_TRUE(center->Channel().ExecSql("update Zidezo set WORD_NAME = ? where User_ID = ? and BOOK_ID = ? and Word_Index = 1",
                                        {Text(std::string(300, 's')), me[0], me[1]}));
  // One recording in a subfolder named by the word's first letter and one directly in the wav
  // folder; both have to count.
  std::filesystem::create_directories(paths.Wav() / "a");
  testing::WriteFile(paths.Wav() / "a" / "an.wav", "x");
  testing::WriteFile(paths.Wav() / "and.wav", "x");
  TInitialUserBook options;
  options.no_recording = true;
  options.no_recording_ability = 7;
  // A throw from the recording check fails the test here instead of ending it.
  ASSERT_NO_THROW(ASSERT_TRUE(book->Initialise(options, paths.Wav().string(), paths.Picture().string())));
  // 179 = 181 less "an" and "and"; the long name counts as having no recording.
  EXPECT_EQ(Count("select count(*) from Zidezo where User_ID = ? and BOOK_ID = ? and ABILITY = 7", me), 179);
  EXPECT_EQ(Count("select count(*) from Zidezo where User_ID = ? and BOOK_ID = ? and ABILITY = 7 and "
                  "WORD_NAME in ('an', 'and')", me),
            0);
}

// Sentence numbers overlap word numbers: clearing a sentence book's histories used to clear the
// word histories of the same numbers and keep the sentence ones.
TEST_F(UserBookTest, ClearingHistoriesClearsOnlyTheBooksOwnKind) {
  std::string error;
  TUserBook* sentences = user->AddBook(kSentenceBook, "句子", false, 1, kSentenceDefaultsBook, user->Number(), error);
  ASSERT_NE(sentences, nullptr) << error;
  ASSERT_TRUE(sentences->AddBookContents(kSentenceBook, sentences->Number(), 1001));
  // Ten items of each book; every one of them answered as a word and as a sentence.
  std::set<int> items;
  // The first ten references of each book go into one set, so a number the two kinds share is kept
  // once.
  for (const TUserBook* of : {sentences, book}) {
    auto rows = center->Channel().Query(
        "select REFERENCE_ID from Zidezo where User_ID = ? and BOOK_ID = ? order by REFERENCE_ID limit 10",
        {Int(user->Number()), Int(of->Number())});
    for (; !rows->Eof(); rows->Next()) items.insert(rows->AsInt("REFERENCE_ID"));
  }
  const struct {
    const char* name;
    TUserBook* cleared;
    const char* cleared_table;
    const char* item_column;
    const char* kept_table;
  } cases[] = {{"sentence book", sentences, "UserSentenceInfo", "Sentence_ID", "UserWordInfo"},
               {"word book", book, "UserWordInfo", "Word_ID", "UserSentenceInfo"}};
  for (const auto& test : cases) {
    // Both history tables are emptied for each case, so each starts from the same answered items.
    ASSERT_TRUE(center->Channel().ExecSqlList({{"delete from UserWordInfo", {}}, {"delete from UserSentenceInfo", {}}}));
    const THistoryEntry answer{1, 45001.25, 45000.5, 3, 2, 5, 12};
    for (int item : items) {
      for (THistoryOwner owner : {THistoryOwner::Word, THistoryOwner::Sentence}) {
        // Every item is answered both as a word and as a sentence, so a clear that hits the wrong
        // table shows up in the kept one.
        ASSERT_TRUE(RecordHistoryEntry(center->Channel(), owner, user->Number(), item, answer, error)) << error;
      }
    }
    TInitialUserBook options;
    options.clear_histories = true;
    ASSERT_TRUE(test.cleared->Initialise(options, "", "")) << test.name;
    // A row counts as answered when it has a recite count and a history.
    const std::string answered = " where User_ID = ? and ReciteCount > 0 and History is not null";
    EXPECT_EQ(Count(std::string("select count(*) from ") + test.kept_table + answered, {Int(user->Number())}),
              static_cast<int>(items.size()))
        << test.name << ": the other kind's histories stay";
    // Only the cleared book's own items are checked, since the other book's items may also have
    // rows in the cleared table.
    EXPECT_EQ(Count(std::string("select count(*) from ") + test.cleared_table + answered + " and " + test.item_column +
                        " in (select REFERENCE_ID from Zidezo where User_ID = ? and BOOK_ID = ?)",
                    {Int(user->Number()), Int(user->Number()), Int(test.cleared->Number())}),
              0)
        << test.name << ": its own histories go";
  }
}

TEST_F(UserBookTest, PagesOfANamedQuery) {
  // The named query lists the book's items in Word_Index order, and LoadItemPage reads it back by
  // name.
  ASSERT_NE(center->Channel().OpenNamedQuery("Page", std::string(kWordItemSelect) + " order by recite.Word_Index",
                                              {Int(user->Number()), Int(book->Number())}),
            nullptr);
  // Page 3 at 50 per page starts after item 150, leaving 181 - 150 = 31 items.
  auto page = user->LoadItemPage("Page", 50, true, *book, true, 3);
  ASSERT_EQ(page.size(), 31u);
  EXPECT_EQ(page[0]->book, book);
  EXPECT_TRUE(page[0]->answered);
  // A page size of INT_MAX returns all 181 items on page 0.
  EXPECT_EQ(user->LoadItemPage("Page", 2147483647, true, *book, false, 0).size(), 181u);
  // Page 4 would start after item 200, past the 181 items, so it is empty.
  EXPECT_TRUE(user->LoadItemPage("Page", 50, true, *book, false, 4).empty());
  EXPECT_TRUE(user->LoadItemPage("NoSuchQuery", 50, true, *book, false, 0).empty());
}

TEST_F(UserBookTest, ARecordOnlySelectionGetsItsTextsPageByPageAndKeepsItsRecords) {
  const SqlParams me{Int(user->Number()), Int(book->Number())};
  // This query selects only the records, in descending Word_Index order, so loading a page has to
  // fetch the texts.
  ASSERT_NE(center->Channel().OpenNamedQuery("Records", std::string(kWordRecordSelect) + " order by recite.Word_Index desc", me),
            nullptr);
  // Ability changes after the query was opened; the page still shows the value the selection took.
  ASSERT_TRUE(center->Channel().ExecSql("update Zidezo set ABILITY = 5 where User_ID = ? and BOOK_ID = ?", me));
  // No query named "Page" was opened in this test, so nothing loads.
  auto full = user->LoadItemPage("Page", 0, true, *book, false, 0);
  EXPECT_TRUE(full.empty());
  auto page = user->LoadItemPage("Records", 50, true, *book, false, 0);
  ASSERT_EQ(page.size(), 50u);
  // The texts must match what LoadItem gives for the same item.
  auto last = book->LoadItem(page[0]->number);
  EXPECT_EQ(page[0]->name, last->name);
  EXPECT_EQ(page[0]->translation, last->translation);
  EXPECT_FALSE(page[0]->translation.empty());
  EXPECT_EQ(page[0]->ability, 0) << "the record as the selection took it";
  // The descending order holds across the page.
  EXPECT_GT(page[0]->number, page[1]->number);
}

TEST_F(UserBookTest, GradesCaptionsAndHelpBook) {
  EXPECT_EQ(book->DefaultGrade(), 1) << "shipped: items passed without a state are remembered (state 1)";
  // Grade 0 reads as the default grade, 1.
  EXPECT_EQ(book->GradeValue(0), book->GradeValue(1));
  // Grade 11 is the book's ability limit.
  EXPECT_EQ(book->GradeValue(11), book->Config().Key(BookKey::kAbilityLimit));
  EXPECT_EQ(book->GradeCaption(11), "牢记");
  // Caption 22, set here, is read back through GradeCaption(0).
  ASSERT_TRUE(book->SetGradeCaption(22, "记住了"));
  EXPECT_EQ(book->GradeCaption(0), "记住了");
  // The 0x80 flag is masked off, leaving mode 2.
  ASSERT_TRUE(book->SetBookMode(0x80 | 2));
  EXPECT_EQ(book->BookMode(), 2);
  auto help = user->LoadHelpBook();
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->Deletable(), 2);
  // With book 4 removed from USERBOOKS, there is no help book to load.
  ASSERT_TRUE(center->Channel().ExecSql("delete from USERBOOKS where USER_ID = ? and BOOK_ID = 4", {Int(user->Number())}));
  EXPECT_EQ(user->LoadHelpBook(), nullptr);
}

}  // namespace
}  // namespace zidezo
