/*
 * Tests what recording one answer does to an item's stored record, its in-memory copy and its
 * answer history. Each test runs once against the embedded database and once against the server.
 * The fixture's helpers read the history blob, the recite count and the first eight fields of the
 * record, and the tests compare these with the item's in-memory values after each answer. Cases
 * cover each book mode, day offsets, score and speed programs, clamping of damaged rounds, and an
 * earlier answer from another session. They also cover failures that must leave everything
 * unchanged, separate sentence histories, today's counters, and previews that store nothing.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "ReviewScheduleFixture.h"
#include "learners/AnswerHistory.h"
#include "learners/RoundCount.h"

namespace zidezo {
namespace {

using ::testing::Contains;
using ::testing::Not;
using ::testing::StartsWith;

class ReviewScheduleAnswerTest : public testing::ReviewScheduleFixture {
 protected:
  // Reads the packed history of one item. A missing row gives "(none)", which no real history text
  // equals. The table and column default to words and are overridden for sentences.
  std::string History(int item, const char* table = "UserWordInfo", const char* column = "Word_ID") {
    auto row = Channel().Query(std::string("select History from ") + table + " where User_ID = ? and " + column + " = ?",
                               {Int(learner->Number()), Int(item)});
    if (!row || row->Eof()) return "(none)";
    return UnpackHistory(row->AsBlob("History"));
  }
  // Where no row exists, the tests below read -1, as for an item that was never recorded.
  int ReciteCount(int item, const char* table = "UserWordInfo", const char* column = "Word_ID") {
    return Count(std::string("select ReciteCount from ") + table + " where User_ID = ? and " + column + " = ?",
                 {Int(learner->Number()), Int(item)});
  }
  // The in-memory reciting values, in the order of RecordText.
  static std::string MemoryText(const TWord& item) {
    return std::to_string(item.ability1) + "," + std::to_string(item.ability2) + "," + std::to_string(item.ability3) + "," +
           std::to_string(item.state1) + "," + std::to_string(item.state2) + "," + std::to_string(item.state3) + "," +
           std::to_string(item.round) + "," + std::to_string(item.speed);
  }
  // Keeps the text up to the eighth comma, so the stored reciting values line up with MemoryText.
  // For example, "1,0,0,1,0,0,1,24,..." gives "1,0,0,1,0,0,1,24".
  std::string StoredText(int item) {
    const std::string all = RecordText(item);
    std::size_t cut = 0;
    for (int commas = 0; commas < 8; ++commas) cut = all.find(',', cut) + 1;
    return all.substr(0, cut - 1);
  }
  // Sets the book mode and the answer setting of review mode. The tests below vary that setting
  // between 0 and 2.
  void SetMode(int mode, int review_answer = 2) {
    book->Config().Set(BookKey::kBookMode, mode);
    book->Config().Set(BookKey::kReviewAnswer, review_answer);
  }
};

TEST_P(ReviewScheduleAnswerTest, ANewItemIsDueAtOnceAndItsFirstAnswerStartsItsHistory) {
  auto item = Item(1);
  ASSERT_TRUE(Answer(*item, 1));
  // The shipped programs: score 1 after a first "remembered", the interval at least 24 hours.
  EXPECT_EQ(StoredText(1), "1,0,0,1,0,0,1,24");
  EXPECT_EQ(RecordValue(1, "UPDATE_DATE"), Now());
  EXPECT_EQ(RecordValue(1, "Real_Date"), Now());
  // Each entry is preceded by a comma, so a history holding one answer starts with one.
  EXPECT_EQ(History(1), "," + BuildHistoryEntry({1, Now(), Now(), 1, 1, 1, 24}));
  // The literal fixes the stored text format: fields joined by "$", with dates written to five
  // decimals.
  EXPECT_EQ(History(1), ",1$45000.50000$45000.50000$1$1$1$24");
  EXPECT_EQ(ReciteCount(1), 1);
  // An answered new item is no longer among the due items.
  EXPECT_THAT(Selected(), Not(Contains(1)));

  clock.Clock().AdvanceDays(1.1);
  // A second answer shifts the first one into the second slots: score 1 and state 1 move to
  // ability2 and state2. The round goes to 2 and the speed becomes 4.
  ASSERT_TRUE(Answer(*item, 2));
  EXPECT_EQ(StoredText(1), "1,1,0,2,1,0,2,4");
  EXPECT_EQ(ReciteCount(1), 2);
  const auto entries = ParseHistory(History(1));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1], (THistoryEntry{2, Now(), Now(), 1, 2, 1, 4}));
}

TEST_P(ReviewScheduleAnswerTest, TheInMemoryHistoryShiftsLikeTheStoredOne) {
  auto item = Item(4);  // scores 2, 1, 7 and states 2, 0, 3
  // After each graded answer, the in-memory values must match the stored ones and the stored
  // dates. Presentations are cleared, while the grade is kept.
  for (int grade : {1, 2, 1}) {
    ASSERT_TRUE(Answer(*item, grade));
    EXPECT_EQ(MemoryText(*item), StoredText(4)) << "after grade " << grade;
    EXPECT_EQ(item->ability, item->ability1);
    EXPECT_EQ(item->updateDate, RecordValue(4, "UPDATE_DATE"));
    EXPECT_EQ(item->realDate, RecordValue(4, "Real_Date"));
    EXPECT_EQ(item->presentations, 0);
    EXPECT_EQ(item->grade, grade) << "the pending state stays";
    clock.Clock().AdvanceDays(3);
  }
  // One history entry is counted per answer.
  EXPECT_EQ(ReciteCount(4), 3);
}

TEST_P(ReviewScheduleAnswerTest, TheSpeedIsAtLeastOne) {
  for (const char* result : {"0", "-5"}) {
    // The speed program is replaced by one returning 0, then by one returning -5. Both results are
    // stored and kept in memory as 1.
    book->SpeedProgram().SetText(std::string("function Korvana: Integer; begin Result := ") + result + "; end;");
    book->SpeedProgram().Compile();
    auto item = Item(4);
    ASSERT_TRUE(Answer(*item, 1));
    EXPECT_EQ(RecordValue(4, "Speed"), 1) << result;
    EXPECT_EQ(item->speed, 1);
  }
}

TEST_P(ReviewScheduleAnswerTest, WhatEachModeStores) {
  const std::string before = RecordText(5);
  // Each row names a mode and its review-answer setting, and says whether the dates move and
  // whether scores are recomputed.
  const struct {
    const char* what;
    int mode, review;
    bool datesMove, recomputed;
  } cases[] = {
      {"全部", kAllMode, 2, false, false},
      {"复习, nothing", kReviewMode, 0, false, false},
      {"复习, dates only", kReviewMode, 1, true, false},
      {"复习, recompute", kReviewMode, 2, true, true},
      {"计划", kPlanMode, 2, true, true},
      {"特定", kSpecificMode, 2, true, true},
  };
  for (const auto& test : cases) {
    // Each case restarts from the same clock and an identical copy of record 5 with no history
    // rows, so earlier cases cannot affect later ones.
    clock.Clock().Set(45000.5);
    ASSERT_TRUE(Channel().ExecSql("delete from Zidezo where User_ID = ? and BOOK_ID = ? and REFERENCE_ID = 5",
                                  {Int(learner->Number()), Int(book->Number())}));
    ASSERT_TRUE(Channel().ExecSql("delete from UserWordInfo where User_ID = ?", {Int(learner->Number())}));
    // Rows()[4] is the fixture row for item 5, as the next assertion confirms.
    AddRecord(Rows()[4]);
    ASSERT_EQ(RecordText(5), before);
    SetMode(test.mode, test.review);
    auto item = Item(5);
    const std::string memory = MemoryText(*item);
    const double date = item->updateDate;
    clock.Clock().AdvanceHours(1);
    ASSERT_TRUE(Answer(*item, 1)) << test.what;
    EXPECT_EQ(RecordValue(5, "UPDATE_DATE") == Now(), test.datesMove) << test.what;
    EXPECT_EQ(item->updateDate == Now(), test.datesMove) << test.what;
    EXPECT_EQ(RecordValue(5, "Real_Date") == Now(), test.datesMove) << test.what;
    // "1,2,0,0,0,0,3,12" is the record's stored text before the answer, so any difference means it
    // was recomputed.
    EXPECT_EQ(StoredText(5) != "1,2,0,0,0,0,3,12", test.recomputed) << test.what;
    EXPECT_EQ(MemoryText(*item) != memory, test.recomputed) << test.what;
    // A recomputing mode writes one history row with count 1. The other modes write none, which
    // reads as -1.
    EXPECT_EQ(ReciteCount(5), test.recomputed ? 1 : -1) << test.what;
    // Modes that leave the dates alone store nothing at all, so the whole record and the in-memory
    // date stay unchanged.
    if (!test.datesMove) {
      EXPECT_EQ(RecordText(5), before) << test.what;
      EXPECT_EQ(item->updateDate, date) << test.what;
    }
  }
}

TEST_P(ReviewScheduleAnswerTest, RememberedModeResetsTheItemSoThatItIsDueAgain) {
  SetMode(kRememberedMode);
  auto item = Item(3);
  ASSERT_TRUE(Answer(*item, 1));
  // The scores, states and round go to 0 while the speed of 12 is kept, and both dates become
  // kNeverDate.
  EXPECT_EQ(StoredText(3), "0,0,0,0,0,0,0,12");
  EXPECT_EQ(RecordValue(3, "UPDATE_DATE"), kNeverDate);
  EXPECT_EQ(RecordValue(3, "Real_Date"), kNeverDate);
  EXPECT_EQ(MemoryText(*item), "0,0,0,0,0,0,0,12");
  EXPECT_EQ(ReciteCount(3), -1) << "a reset writes no history";
  SetMode(kPlanMode);
  // Back in plan mode, the reset item is due again.
  EXPECT_THAT(Selected(), Contains(3));
}

TEST_P(ReviewScheduleAnswerTest, TheDayOffsetMovesTheStoredDate) {
  book->Config().Set(BookKey::kUseDayOffset, 1);
  // A day offset of -2 moves the stored update date and the history's due date two days back,
  // while Real_Date keeps the true time.
  book->Config().Set(BookKey::kDayOffset, -2);
  auto item = Item(1);
  ASSERT_TRUE(Answer(*item, 1));
  EXPECT_EQ(RecordValue(1, "UPDATE_DATE"), Now() - 2);
  EXPECT_EQ(RecordValue(1, "Real_Date"), Now());
  EXPECT_EQ(ParseHistory(History(1)).front().due, Now() - 2);
  // Dates only in review mode move the same way.
  SetMode(kReviewMode, 1);
  auto other = Item(2);
  ASSERT_TRUE(Answer(*other, 1));
  EXPECT_EQ(RecordValue(2, "UPDATE_DATE"), Now() - 2);
}

TEST_P(ReviewScheduleAnswerTest, AFailedStepStoresNothingAndLeavesTheItemAsItWas) {
  auto item = Item(4);
  const std::string record = RecordText(4);
  const std::string memory = MemoryText(*item);
  // Each failure below must leave the stored record, the in-memory values and today's learned
  // count as they were.
  const int learned = book->LearnedToday();
  auto unchanged = [&](const char* what) {
    EXPECT_EQ(RecordText(4), record) << what;
    EXPECT_EQ(MemoryText(*item), memory) << what;
    EXPECT_EQ(book->LearnedToday(), learned) << what;
  };
  std::string error;

  // A damaged stored history.
  ASSERT_TRUE(Channel().ExecSql(
      "insert into UserWordInfo (User_ID, Word_ID, CategoryContent, Relation_Count, ReciteCount, History) "
      "values (?, 4, '', 0, 3, X'0500000001020304')",
      {Int(learner->Number())}));
  // The blob does not parse as a history, so the answer fails before anything is stored, and the
  // stored count of 3 stays.
  EXPECT_FALSE(Answer(*item, 1, &error));
  EXPECT_THAT(error, StartsWith(kHistoryFailedMessage));
  unchanged("damaged history");
  EXPECT_EQ(ReciteCount(4), 3);
  ASSERT_TRUE(Channel().ExecSql("delete from UserWordInfo where User_ID = ?", {Int(learner->Number())}));

  // A score program that does not compile.
  book->AbilityProgram().SetText("function Korvana: Integer; begin Result := ; end;");
  EXPECT_FALSE(Answer(*item, 1, &error));
  EXPECT_FALSE(error.empty());
  unchanged("script error");
  // This failure comes before a history row exists, so none is created.
  EXPECT_EQ(ReciteCount(4), -1);

  // A record that is gone.
  book->AbilityProgram().SetText(book->AlgorithmText(book->Config().Key(BookKey::kAbilityAlgorithm)));
  ASSERT_TRUE(Channel().ExecSql("delete from Zidezo where User_ID = ? and BOOK_ID = ? and REFERENCE_ID = 4",
                                {Int(learner->Number()), Int(book->Number())}));
  EXPECT_FALSE(Answer(*item, 1, &error));
  EXPECT_FALSE(error.empty());
  // The in-memory values stay as loaded, even though there is no record left to compare with.
  EXPECT_EQ(MemoryText(*item), memory);
  EXPECT_EQ(ReciteCount(4), -1);
}

// On a full disk the COMMIT failed after every statement had run, and the failure came back with
// an empty message: the learner saw a blank box and a script saw success. The log file of the
// database is made a node of /dev/full, which refuses every write as a full disk does.
TEST_P(ReviewScheduleAnswerTest, AnAnswerTheFullDiskRefusedIsNamedAndChangesNothingRegression) {
  // A device node can only replace the log file of a database on this machine, so the server
  // backend is skipped.
  if (GetParam() == testing::TBackend::Server) GTEST_SKIP() << "the disk of the server is the server's";
  auto item = Item(4);
  const std::string record = RecordText(4);
  const std::string memory = MemoryText(*item);
  const int learned = book->LearnedToday();
  // Failed answers are counted, and this answer must add exactly one.
  const int failed = FailedAnswers();
  const std::string file = Channel().FileName();
  const std::string log = file + "-wal";
  // Closing the database leaves no log file, so the device node can be created under that name.
  // Reopening then sends every log write to the node.
  Channel().Close();
  ASSERT_FALSE(std::filesystem::exists(log));
  ASSERT_EQ(::mknod(log.c_str(), S_IFCHR | 0600, makedev(1, 7)), 0);  // a node of /dev/full
  ASSERT_TRUE(Channel().OpenDatabase(file)) << Channel().LastError();
  std::string error;
  EXPECT_FALSE(Answer(*item, 1, &error));
  // The refused commit comes back with its own message rather than an empty one.
  EXPECT_EQ(error, kDiskFullAnswerMessage);
  EXPECT_EQ(FailedAnswers(), failed + 1);
  EXPECT_EQ(book->LearnedToday(), learned);
  EXPECT_EQ(MemoryText(*item), memory);
  EXPECT_EQ(RecordText(4), record);
  // After the node is removed and the database reopened, the record still reads as before, so
  // nothing of the refused answer reached the file.
  Channel().Close();
  std::filesystem::remove(log);
  ASSERT_TRUE(Channel().OpenDatabase(file));
  EXPECT_EQ(RecordText(4), record);
}

// Another session recorded an answer for the item after this one loaded it: recording from the
// loaded copy wrote round 2 over round 2, and one answer was lost.
TEST_P(ReviewScheduleAnswerTest, AnAnswerCountsFromTheStoredRecordNotTheLoadedCopyRegression) {
  auto mine = Item(4);    // round 1, as loaded
  auto theirs = Item(4);  // the same item in another session
  // The other session answers first, storing round 2 while this copy still holds round 1.
  ASSERT_TRUE(Answer(*theirs, 1));
  // Recording counts from the stored round 2, so this copy ends at round 3 with two history
  // entries.
  ASSERT_TRUE(Answer(*mine, 2));
  EXPECT_EQ(mine->round, 3);
  EXPECT_EQ(RecordValue(4, "WORD_ROUND"), 3);
  EXPECT_EQ(ReciteCount(4), 2);
}

// A damaged round next to the largest integer overflowed when one was added.
TEST_P(ReviewScheduleAnswerTest, ADamagedStoredRoundIsClampedRegression) {
  // 2147483647 is the largest 32-bit int. Loading clamps it to kMaxRound, and the answer keeps it
  // there instead of adding one.
  ASSERT_TRUE(Channel().ExecSql("update Zidezo set WORD_ROUND = 2147483647 where User_ID = ? and BOOK_ID = ? and "
                                "REFERENCE_ID = 4",
                                {Int(learner->Number()), Int(book->Number())}));
  auto item = Item(4);
  EXPECT_EQ(item->round, kMaxRound);
  ASSERT_TRUE(Answer(*item, 1));
  EXPECT_EQ(RecordValue(4, "WORD_ROUND"), kMaxRound);
  // A negative round loads as 0, and the answer raises it to 1.
  ASSERT_TRUE(Channel().ExecSql("update Zidezo set WORD_ROUND = -5 where User_ID = ? and BOOK_ID = ? and REFERENCE_ID = 4",
                                {Int(learner->Number()), Int(book->Number())}));
  auto negative = Item(4);
  EXPECT_EQ(negative->round, 0);
  ASSERT_TRUE(Answer(*negative, 1));
  EXPECT_EQ(RecordValue(4, "WORD_ROUND"), 1);
}

TEST_P(ReviewScheduleAnswerTest, SentenceHistoriesHaveATableOfTheirOwn) {
  std::string error;
  TUserBook* sentences = learner->AddBook(kSentenceBook, "句子复习", false, 1, kSentenceDefaultsBook, learner->Number(), error);
  ASSERT_NE(sentences, nullptr) << error;
  ASSERT_TRUE(sentences->AddBookContents(kSentenceBook, sentences->Number(), 1001));
  ASSERT_TRUE(sentences->OpenForReciting(error)) << error;
  // The due sentences are selected under the name "Search1", and the first page loaded from that
  // name holds one item.
  ASSERT_NE(SelectDueItems(*sentences, "Search1"), nullptr);
  auto page = learner->LoadItemPage("Search1", 1, true, *sentences, false, 0);
  ASSERT_EQ(page.size(), 1u);
  TWord& sentence = *page.front();
  // A word that happens to carry the same number keeps its own history.
  ASSERT_TRUE(Channel().ExecSql(
      "insert into UserWordInfo (User_ID, Word_ID, CategoryContent, Relation_Count, ReciteCount) values (?, ?, '', 0, 5)",
      {Int(learner->Number()), Int(sentence.number)}));
  sentence.grade = 1;
  ASSERT_TRUE(RecordAnswer(*sentences, sentence, error)) << error;
  // The word row keeps its count of 5 while the sentence row gets its first entry, so the two
  // tables never share a row by number.
  EXPECT_EQ(ReciteCount(sentence.number), 5);
  EXPECT_EQ(ReciteCount(sentence.number, "UserSentenceInfo", "Sentence_ID"), 1);
  EXPECT_EQ(ParseHistory(History(sentence.number, "UserSentenceInfo", "Sentence_ID")).size(), 1u);
  EXPECT_EQ(sentence.round, 1);
}

TEST_P(ReviewScheduleAnswerTest, TodaysCountsRiseWithEveryRecordedAnswer) {
  const int learned = book->LearnedToday(), fresh = book->NewToday();
  auto new_item = Item(1);
  auto old_item = Item(4);
  ASSERT_TRUE(Answer(*new_item, 1));
  ASSERT_TRUE(Answer(*old_item, 1));
  // Item 1 is new and item 4 has earlier answers, so the learned count rises by 2 and the new
  // count by 1.
  EXPECT_EQ(book->LearnedToday(), learned + 2);
  EXPECT_EQ(book->NewToday(), fresh + 1);
  // The text shows the learned count, then the new count in brackets, then a trailing W, e.g.
  // "7(3)W".
  EXPECT_EQ(book->TodayCountsText(), std::to_string(learned + 2) + "(" + std::to_string(fresh + 1) + ")W");
  // Counting from the records gives the same.
  const std::string counted = book->TodayCountsText();
  // CountToday recounts from the stored records and must agree with the counts kept in memory.
  book->CountToday();
  EXPECT_EQ(book->TodayCountsText(), counted);
}

TEST_P(ReviewScheduleAnswerTest, PreviewsChangeNothing) {
  TReviewSchedule schedule;
  auto item = Item(1);
  const std::string record = RecordText(1);
  const std::string memory = MemoryText(*item);
  // For this new item, grade 1 and grade 2 both preview a score of 1, while grade 11 previews the
  // book's score limit.
  EXPECT_EQ(schedule.PreviewScore(*book, *item, 1), 1);
  EXPECT_EQ(schedule.PreviewScore(*book, *item, 11), book->Config().Key(BookKey::kAbilityLimit));
  EXPECT_EQ(schedule.PreviewScore(*book, *item, 2), 1);
  // The previews leave the record, the in-memory values and the history untouched.
  EXPECT_EQ(RecordText(1), record);
  EXPECT_EQ(MemoryText(*item), memory);
  EXPECT_EQ(ReciteCount(1), -1);
}

TEST_P(ReviewScheduleAnswerTest, APreviewRunsOnAProgramOfItsOwn) {
  // A score program that counts its runs in a global variable.
  ASSERT_TRUE(Channel().ExecSql(
      "insert into Algorithm (ID, User_ID, AlgorithmType, Title, Content, UseShare) values (901, ?, 1, '计数', ?, 0)",
      {Int(learner->Number()),
       Text("var Calls: Integer;\r\nfunction Korvana: Integer;\r\nbegin\r\n  Calls := Calls + 1;\r\n  Result := Calls;\r\nend;")}));
  book->Config().Set(BookKey::kAbilityAlgorithm, 901);
  book->AbilityProgram().SetText(book->AlgorithmText(901));
  TReviewSchedule schedule;
  auto item = Item(1);
  // The schedule runs its own compiled copy, so its counter rises through 1, 2 and 3 across the
  // previews.
  for (int expected = 1; expected <= 3; ++expected) EXPECT_EQ(schedule.PreviewScore(*book, *item, 1), expected);
  ASSERT_TRUE(Answer(*item, 1));
  EXPECT_EQ(RecordValue(1, "ABILITY"), 1) << "the book's own program ran once";
  // The answer ran the book's program, not the schedule's copy, so the next preview continues from
  // 3 to 4.
  EXPECT_EQ(schedule.PreviewScore(*book, *item, 1), 4);

  // A changed algorithm text is compiled afresh; a broken one gives an error, not a score.
  ASSERT_TRUE(Channel().ExecSql("update Algorithm set Content = 'function Korvana: Integer; begin Result := ; end;' where ID = 901"));
  std::string error;
  EXPECT_EQ(schedule.PreviewScore(*book, *item, 1, &error), std::nullopt);
  EXPECT_FALSE(error.empty());
}

// Each test runs once per backend, and BackendName gives each run its name.
INSTANTIATE_TEST_SUITE_P(Backends, ReviewScheduleAnswerTest, ::testing::Values(testing::TBackend::Embedded, testing::TBackend::Server),
                         testing::BackendName);

}  // namespace
}  // namespace zidezo
