#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../learners/InstalledFixture.h"
#include "data/AdoChannel.h"
#include "learners/User.h"
#include "learners/UserBook.h"
#include "learners/Word.h"
#include "reciting/ReviewSchedule.h"
#include "reciting/engine/HeadlessDevices.h"
#include "reciting/engine/QueueWorld.h"
#include "learners/ScreenNames.h"
#include "reciting/modes/StandardStrategy.h"

namespace zidezo::testing {

// The ready learner of a new installation with books of library words whose answers are one line
// (only the translation shows), on a screen measured in cells of 8 x 16 pixels, rows 20 pixels
// high (user key 10 = 10), timers fired by hand and dialogs answered from a script.
class EngineFixture : public InstalledFixture {
 protected:
  void SetUp() override {
    InstalledFixture::SetUp();
    ASSERT_TRUE(learner->LoggedIn());
    TUserConfig& config = learner->Config();
    ASSERT_TRUE(config.SetKey(UserKey::kFontSize, 10));
    ASSERT_TRUE(config.SetKey(UserKey::kShowTipBar, 1));
    ASSERT_TRUE(config.SetKey(UserKey::kFirstColumnWidth, 160));
    ASSERT_TRUE(config.SetKey(UserKey::kShowExampleTranslation, 0));
    ASSERT_TRUE(config.SetKey(UserKey::kGradeColourBase + 2, kStateTwoColour));
    // The learner recites the books this fixture makes, not his library book.
    for (const auto& book : learner->WordBooks()) book->SetActiveSequence(0);
  }

  void TearDown() override {
    world.reset();
    InstalledFixture::TearDown();
  }

  // A word book of the first `items` library words, in that order, all new (due at once).
  TUserBook& MakeBook(const std::string& name, int items) {
    std::string error;
    TUserBook* book = learner->AddBook(kWordBook, name, false, 1, kWordDefaultsBook, learner->Number(), error);
    EXPECT_NE(book, nullptr) << error;
    EXPECT_TRUE(center->Channel().ExecSql(
        "insert into Zidezo (User_ID, BOOK_ID, REFERENCE_ID, BOOK_INDEX, WORD_NAME, Word_Index, Word_Frequency, "
        "RANDOM_NUM, ABILITY, WORD_ROUND, State, Speed, UPDATE_DATE, Real_Date) "
        "select ?, ?, WORD_ID, 1, WORD_NAME, WORD_ID, 0, 0, 0, 0, 0, 12, ?, ? from TotalWords "
        "order by WORD_ID limit ?",
        {Int(learner->Number()), Int(book->Number()), Real(kNeverDate), Real(kNeverDate), Int(items)}))
        << center->Channel().LastError();
    TUserBookConfig& config = book->Config();
    for (int key : {BookKey::kShowExplanation, BookKey::kShowPhonetics, BookKey::kShowSynonyms, BookKey::kShowAntonyms,
                    BookKey::kShowAnalogous, BookKey::kShowMemoryAid, BookKey::kShowExample,
                    BookKey::kShowFurtherRelated, BookKey::kShowPicture, BookKey::kDropOnHighlighter,
                    BookKey::kFixedBook, BookKey::kCategoryFilter, BookKey::kMarkingActsOn, BookKey::kBookMode}) {
      config.Set(key, 0);
    }
    config.Set(BookKey::kShowTranslation, 1);
    config.Set(BookKey::kItemsPerPage, 50);
    config.Set(BookKey::kItemOrder, 0);
    config.Set(BookKey::kDefaultGrade, 1);
    config.Set(BookKey::kUseHighlighter, 1);
    config.Set(BookKey::kTranslationOnOpen, 0);
    config.Set(BookKey::kGradeDisplay, 0);
    return *book;
  }

  // The main window's size; the word list is 74 pixels narrower and 124 lower (the command bar shows).
  void SetWindow(int width, int height) {
    TLayoutRecord window{screen::Element(screen::kMainWindow), 0, 0, width, height, 0xEEF8FB, 10, 0};
    TLayoutRecord list{screen::Element(screen::kWordList), 0, 0, 0, 0, 0xFFFFFF, 12, 0};
    ASSERT_TRUE(learner->SaveLayouts(0, {window, list}));
  }
  // A list `height` pixels high.
  void SetListHeight(int height) { SetWindow(800, height + 124); }

  void StartWorld() {
    TEngineServices services{&metrics, &timers, &dialogs, &host, paths.root};
    world = std::make_unique<TQueueWorld>(*center, *learner, screen, services);
  }

  void Open(TUserBook& book) {
    if (!world) StartWorld();
    ASSERT_TRUE(world->OpenBook(book));
  }

  void Press(int key, int modifier = 0) { world->KeyDown(key, modifier); }
  void PressTimes(int key, int times) {
    for (int i = 0; i < times; ++i) Press(key);
  }

  TStandardStrategy& Top() { return *AsBookModeOrFail(world->TopMode()); }
  static TStandardStrategy* AsBookModeOrFail(TQueueStrategy* mode) {
    auto* book_mode = dynamic_cast<TStandardStrategy*>(mode);
    EXPECT_NE(book_mode, nullptr);
    return book_mode;
  }

  std::string Status(const char* name) const {
    const TScreenElement* label = screen.Find(screen::Status(name));
    return label ? label->text : "<no label>";
  }

  // The names in the list's first column, row by row (the empty screen has none).
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    const TKorvanaGridModel& grid = screen.Grid();
    for (int row = 0; row < grid.RowCount(); ++row) {
      if (!grid.Cells(0, row).empty()) names.push_back(grid.Cells(0, row));
    }
    return names;
  }
  int SelectedRow() const { return screen.Grid().Row(); }
  std::string Answer(int row) const { return screen.Grid().Cells(1, row); }
  TColour NameColour(int row) { return screen.Grid().CellProperty(0, row).BackgroundColour(); }

  // Library word names in WORD_ID order.
  std::vector<std::string> LibraryNames(int count) {
    std::vector<std::string> names;
    auto rows = center->Channel().Query("select WORD_NAME from TotalWords order by WORD_ID limit ?", {Int(count)});
    for (rows->First(); !rows->Eof(); rows->Next()) names.push_back(rows->AsText("WORD_NAME"));
    return names;
  }

  int Round(const TUserBook& book, const std::string& name) {
    return Count("select WORD_ROUND from Zidezo where User_ID = ? and BOOK_ID = ? and WORD_NAME = ?",
                 {Int(learner->Number()), Int(book.Number()), Text(name)});
  }
  int StoredState(const TUserBook& book, const std::string& name) {
    return Count("select State from Zidezo where User_ID = ? and BOOK_ID = ? and WORD_NAME = ?",
                 {Int(learner->Number()), Int(book.Number()), Text(name)});
  }

  static constexpr TColour kStateTwoColour = 0x80FF80;
  int StudyCounter(int key) {
    return Count("select NUMBEREX from Config where USER_ID = ? and SEQUENCE = ?", {Int(learner->Number()), Int(key)});
  }

  TFixedWidthMetrics metrics;
  TManualTimers timers;
  TScriptedDialogs dialogs;
  THeadlessHost host;
  TScreenModel screen;
  std::unique_ptr<TQueueWorld> world;
};

}  // namespace zidezo::testing
