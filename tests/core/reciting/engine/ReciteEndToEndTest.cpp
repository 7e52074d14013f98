#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../../learners/InstalledFixture.h"
#include "data/AdoChannel.h"
#include "learners/AnswerHistory.h"
#include "learners/User.h"
#include "learners/UserBook.h"
#include "learners/Word.h"
#include "reciting/ReviewSchedule.h"
#include "reciting/engine/HeadlessDevices.h"
#include "reciting/engine/KeyNames.h"
#include "reciting/engine/QueueWorld.h"
#include "learners/ScreenNames.h"

namespace zidezo::testing {
namespace {

using ::testing::IsEmpty;

// The ready learner of a new installation, logged in as the program logs him in, reciting on the
// screen of his own layout measured in fixed-width cells.
class ReciteEndToEnd : public InstalledFixture {
 protected:
  void SetUp() override {
    InstalledFixture::SetUp();
    ASSERT_EQ(learner->Name(), "学生");
    ASSERT_TRUE(center->SelectUser(learner));
    ASSERT_TRUE(learner->LoggedIn());
    world = std::make_unique<TQueueWorld>(*center, *learner, screen,
                                          TEngineServices{&metrics, &timers, &dialogs, &host, paths.root});
  }
  void TearDown() override {
    world.reset();
    InstalledFixture::TearDown();
  }

  void Press(const char* name) {
    const auto key = KeyOfName(name);
    ASSERT_TRUE(key) << name;
    world->KeyDown(key->key, key->modifier);
  }
  std::string Status(const char* name) const { return screen.Find(screen::Status(name))->text; }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (int row = 0; row < screen.Grid().RowCount(); ++row) {
      if (!screen.Grid().Cells(0, row).empty()) names.push_back(screen.Grid().Cells(0, row));
    }
    return names;
  }
  int ItemOf(const TUserBook& book, const std::string& name) {
    return Count("select REFERENCE_ID from Zidezo where User_ID = ? and BOOK_ID = ? and WORD_NAME = ?",
                 {Int(learner->Number()), Int(book.Number()), Text(name)});
  }
  std::vector<int> PlanSelection(TUserBook& book) {
    std::string error;
    TResultSet* rows = SelectDueItems(book, "EndToEndPlan", &error);
    EXPECT_NE(rows, nullptr) << error;
    std::vector<int> items;
    for (rows->First(); rows != nullptr && !rows->Eof(); rows->Next()) items.push_back(rows->AsInt("REFERENCE_ID"));
    return items;
  }

  TFixedWidthMetrics metrics;
  TManualTimers timers;
  TScriptedDialogs dialogs;
  THeadlessHost host;
  TScreenModel screen;
  std::unique_ptr<TQueueWorld> world;
};

// The columns an answer writes, as one text.
std::string RecordText(TAdoChannel& channel, int user, int book, int item) {
  return channel
      .QueryText("select ABILITY || ',' || ABILITY2 || ',' || ABILITY3 || ',' || State || ',' || State2 || ',' || "
                 "State3 || ',' || WORD_ROUND || ',' || Speed || ',' || UPDATE_DATE || ',' || Real_Date from Zidezo "
                 "where User_ID = ? and BOOK_ID = ? and REFERENCE_ID = ?",
                 {Int(user), Int(book), Int(item)})
      .value_or("<no record>");
}

std::string HistoryText(TAdoChannel& channel, int user, int item) {
  auto row = channel.Query("select History from UserWordInfo where User_ID = ? and Word_ID = ?", {Int(user), Int(item)});
  if (!row || row->Eof()) return "<no history>";
  return UnpackHistory(row->AsBlob("History"));
}

// The same answers given straight to the review schedule, item by item, in a second new
// installation: what the shipped algorithms store without any screen.
class TwinInstallation {
 public:
  explicit TwinInstallation(int book_number) {
    std::string error;
    EXPECT_TRUE(EnsureInstallation(paths_, error)) << error;
    center_ = std::make_unique<TDataCenter>(paths_);
    EXPECT_TRUE(center_->Open(error)) << error;
    learner_ = center_->Learners().front();
    EXPECT_TRUE(center_->SelectUser(learner_) && learner_->LoggedIn());
    for (const auto& book : learner_->WordBooks()) {
      if (book->Number() == book_number) book_ = book.get();
    }
    EXPECT_NE(book_, nullptr);
    EXPECT_TRUE(book_->OpenForReciting(error)) << error;
  }
  void Answer(int item, int state) {
    auto word = book_->LoadItem(item);
    ASSERT_NE(word, nullptr) << item;
    word->grade = state;
    std::string error;
    ASSERT_TRUE(RecordAnswer(*book_, *word, error)) << error;
  }
  std::string Record(int item) { return RecordText(center_->Channel(), learner_->Number(), book_->Number(), item); }
  std::string History(int item) { return HistoryText(center_->Channel(), learner_->Number(), item); }

 private:
  TemporaryFolder folder_;
  DataPaths paths_{folder_.Path() / "twin"};
  std::unique_ptr<TDataCenter> center_;
  TUser* learner_ = nullptr;
  TUserBook* book_ = nullptr;
};

// He logs in, his book opens, he gives states to some rows of the first screen and passes it with K;
// every row of the screen is then stored as the review schedule stores it, and a fresh selection of
// the book no longer holds them.
TEST_F(ReciteEndToEnd, StatesGivenOnAScreenAreStoredAsTheDefaultAlgorithmsComputeAndLeaveThePlan) {
  ASSERT_TRUE(world->OpenStartBook());
  TUserBook& book = *world->CurrentBook();
  // A new learner has opened no book: his first word book with records, the library book.
  EXPECT_EQ(book.Name(), "基础词汇（一）");
  ASSERT_EQ(book.Config().Key(BookKey::kDropOnHighlighter), 0) << "a state must not record the row at once here";
  const std::vector<int> plan_before = PlanSelection(book);
  ASSERT_EQ(plan_before.size(), 181u) << "a new book is all due";

  const std::vector<std::string> shown = Names();
  ASSERT_GE(shown.size(), 4u);
  const int default_state = book.Config().Key(BookKey::kDefaultGrade) == 0 ? BookKey::kRememberedGrade
                                                                            : book.Config().Key(BookKey::kDefaultGrade);
  // Row by row: a digit for some, and the score each will get as the status previews it.
  const std::map<std::size_t, int> given = {{0, 1}, {1, 2}, {3, 1}};
  std::map<std::string, int> state_of;
  std::map<std::string, int> previewed;
  for (std::size_t row = 0; row < shown.size(); ++row) {
    if (row > 0) Press("Down");
    ASSERT_EQ(world->CurrentItem()->name, shown[row]);
    const auto digit = given.find(row);
    if (digit != given.end()) Press(std::to_string(digit->second).c_str());
    state_of[shown[row]] = digit != given.end() ? digit->second : default_state;
    const std::string preview = Status(screen::kMemoryScore);
    ASSERT_EQ(preview.rfind("0->", 0), 0u) << "a new item scores 0 before its answer: " << preview;
    previewed[shown[row]] = std::stoi(preview.substr(3));
  }
  EXPECT_EQ(Count("select count(*) from Zidezo where User_ID = ? and WORD_ROUND > 0", {Int(learner->Number())}), 0)
      << "nothing is stored while the rows stay on the screen";

  Press("K");
  // K records the rows its marking key names and leaves the others on the screen.
  const bool graded_pass = book.Config().Key(BookKey::kMarkingActsOn) == 1;
  std::vector<std::string> left;
  for (std::size_t row = 0; row < shown.size(); ++row) {
    if ((given.count(row) > 0) != graded_pass) left.push_back(shown[row]);
  }
  EXPECT_EQ(Names(), left);
  // Reopening the book records the states given to the rows still shown before it selects afresh.
  ASSERT_TRUE(world->OpenBook(book));
  EXPECT_THAT(dialogs.messages, IsEmpty());
  EXPECT_EQ(book.LearnedToday(), static_cast<int>(shown.size())) << "each answer counted once";

  TwinInstallation twin(book.Number());
  std::vector<int> answered;
  for (const std::string& name : shown) {
    SCOPED_TRACE(name);
    const int item = ItemOf(book, name);
    answered.push_back(item);
    const int state = state_of[name];
    EXPECT_EQ(Count("select ABILITY from Zidezo where User_ID = ? and BOOK_ID = ? and REFERENCE_ID = ?",
                    {Int(learner->Number()), Int(book.Number()), Int(item)}),
              previewed[name])
        << "the stored score is the one the status previewed";
    twin.Answer(item, state);
    EXPECT_EQ(RecordText(center->Channel(), learner->Number(), book.Number(), item), twin.Record(item));
    const std::string history = HistoryText(center->Channel(), learner->Number(), item);
    EXPECT_EQ(history, twin.History(item));
    const auto entries = ParseHistory(history);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].round, 1);
    EXPECT_EQ(entries[0].answered, 45000.5);
    EXPECT_EQ(entries[0].grade, state);
    EXPECT_EQ(entries[0].gradeValue, book.GradeValue(state));
    EXPECT_EQ(entries[0].ability, previewed[name]);
  }
  // The default (memory-model) algorithms on a new item: remembered (state 1) score 5 at 28 hours a
  // point (5.8 days), forgotten (state 2) score 2 at 18 hours (1.5 days).
  for (const auto& [row, state] : given) {
    const int item = ItemOf(book, shown[row]);
    const std::string expected = state == 1 ? "5,0,0,1,0,0,1,28,45000.5,45000.5" : "2,0,0,2,0,0,1,18,45000.5,45000.5";
    EXPECT_EQ(RecordText(center->Channel(), learner->Number(), book.Number(), item), expected) << shown[row];
  }

  const std::vector<int> plan_after = PlanSelection(book);
  EXPECT_EQ(plan_after.size(), plan_before.size() - shown.size());
  for (int item : answered) EXPECT_EQ(std::count(plan_after.begin(), plan_after.end(), item), 0) << item;
  // The reopened book's first screen starts with what the fresh plan selection holds first.
  const std::vector<std::string> reopened = Names();
  ASSERT_FALSE(reopened.empty());
  for (std::size_t row = 0; row < reopened.size(); ++row) EXPECT_EQ(ItemOf(book, reopened[row]), plan_after[row]);
}

}  // namespace
}  // namespace zidezo::testing
