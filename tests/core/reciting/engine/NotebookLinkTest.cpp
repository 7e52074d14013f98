// Where "add to notebook" goes (J, the word pop-up's notebook button, user key 18) and whose study
// time a mode counts, depending on the modes below it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "learners/Voices.h"
#include "reciting/modes/BookModes.h"
#include "reciting/modes/LookupModes.h"

namespace zidezo::testing {
namespace {

// Book numbers as they appear in Zidezo's BOOK_ID column, which InNotebook checks; a word that J
// collects without any sentence link is found under one of these two.
constexpr int kReadingNotebook = 1;
constexpr int kListeningNotebook = 2;
// Study counter numbers that StudyCounter reads after a link's timer fires; a look-up over the
// sentence book must raise the sentence counter and leave the word counter at zero.
constexpr int kSentenceStudyCounter = 45;
constexpr int kWordStudyCounter = 43;

// The ready learner with a word book of three library words and a sentence book of three library
// sentences, all due; no voice.
class NotebookLinks : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // The None engine replaces the voices before any book is made, so no test depends on speech.
    center->UseVoices(std::make_unique<TVoices>(TVoices::Engine::None));
    // A 400-pixel list holds all three rows of either book on one screen, so Down moves within the
    // screen rather than to another part.
    SetListHeight(400);
    words = &MakeBook("生词", 3);
    std::string error;
    sentences = learner->AddBook(kSentenceBook, "句子", false, 1, kSentenceDefaultsBook, learner->Number(), error);
    ASSERT_NE(sentences, nullptr) << error;
    // The sentence book is filled by a direct insert of the first three library sentences by
    // Sentence_ID, each with REFERENCE_ID and Word_Index set to that sentence number and both
    // dates kNeverDate, so that all three are due.
    ASSERT_TRUE(center->Channel().ExecSql(
        "insert into Zidezo (User_ID, BOOK_ID, REFERENCE_ID, BOOK_INDEX, WORD_NAME, Word_Index, Word_Frequency, "
        "RANDOM_NUM, ABILITY, WORD_ROUND, State, Speed, UPDATE_DATE, Real_Date) select ?, ?, Sentence_ID, 1, '', "
        "Sentence_ID, 0, 0, 0, 0, 0, 12, ?, ? from TotalSentences order by Sentence_ID limit 3",
        {Int(learner->Number()), Int(sentences->Number()), Real(kNeverDate), Real(kNeverDate)}));
    TUserBookConfig& config = sentences->Config();
    // Every listed key is zeroed and the default grade is set to 1 while the world is still
    // unstarted, since StartWorld is the last step of SetUp.
    for (int key : {BookKey::kBookMode, BookKey::kShowExplanation, BookKey::kItemOrder, BookKey::kDropOnHighlighter,
                    BookKey::kFixedBook, BookKey::kTranslationOnOpen, BookKey::kReciteFormat}) {
      config.Set(key, 0);
    }
    config.Set(BookKey::kDefaultGrade, 1);
    StartWorld();
  }

  // The sentence book open with its second sentence selected; that sentence's number.
  int OpenSecondSentence() {
    EXPECT_TRUE(world->OpenBook(*sentences));
    Press(vk::kDown);
    const TWord* selected = world->CurrentItem();
    EXPECT_NE(selected, nullptr);
    // Returns -1 when nothing is selected, after EXPECT_NE has already failed the test.
    return selected ? selected->number : -1;
  }
  // Ctrl+F over the whole dictionary for one library word; the search shows it selected.
  void SearchDictionaryFor(const std::string& name) {
    // Queues the answer the scripted find dialog gives to the Ctrl+F below, so it has to be pushed
    // before the key press.
    dialogs.finds.push_back({name, true, true});
    Press('F', vk::kModifierCtrl);
    // The search must push a TSearchStrategy as the top mode; the later J press then acts through
    // that mode and its link.
    ASSERT_NE(dynamic_cast<TSearchStrategy*>(world->TopMode()), nullptr);
    ASSERT_NE(world->CurrentItem(), nullptr);
    ASSERT_EQ(world->CurrentItem()->name, name);
  }
  int WordNumber(const std::string& name) {
    // Count returns the single value its query selects, here the word's id rather than a number of
    // rows.
    return Count("select WORD_ID from TotalWords where WORD_NAME = ?", {Text(name)});
  }
  // Counts every LinkWords row of the learner, whatever the word, so any link at all makes it
  // non-zero.
  int LinkWordRows() { return Count("select count(*) from LinkWords where User_ID = ?", {Int(learner->Number())}); }
  int SentenceLinks(int sentence, int word) {
    return Count("select count(*) from SentenceLinks where User_ID = ? and Sentence_ID = ? and Word_ID = ?",
                 {Int(learner->Number()), Int(sentence), Int(word)});
  }
  // Gives 1 when the word sits in that notebook and 0 when it does not.
  int InNotebook(int notebook, int word) {
    return Count("select count(*) from Zidezo where User_ID = ? and BOOK_ID = ? and REFERENCE_ID = ?",
                 {Int(learner->Number()), Int(notebook), Int(word)});
  }

  // Both are set in SetUp; words points at the book MakeBook returns by reference.
  TUserBook* words = nullptr;
  TUserBook* sentences = nullptr;
};

// A book mode opened over another mode keeps its own link: J never writes under the other mode's
// notebook list or sentence.
enum class TBelow { kManual, kSentence };
struct CoveredCase {
  const char* name;
  TBelow below;
};

// Runs the same check over each CoveredCase, with the case's name used as the test-name suffix.
class BookModeOverAnotherMode : public NotebookLinks, public ::testing::WithParamInterface<CoveredCase> {};

TEST_P(BookModeOverAnotherMode, TakesNeitherItsNotebookListNorItsSentence) {
  // kManual only shows the world, so the learner's manual is the mode below; kSentence opens the
  // sentence book with its second sentence selected.
  if (GetParam().below == TBelow::kManual) {
    world->Show();
  } else {
    OpenSecondSentence();
  }
  const int modes = world->ModeCount();
  Open(*words);
  // Open must push exactly one new mode, so that J below acts in the word book's own mode.
  ASSERT_EQ(world->ModeCount(), modes + 1);
  const int word = Top().SelectedItem()->number;
  Press('J');
  // J must write neither a LinkWords row nor a SentenceLinks row for the lower mode, only the
  // reading-notebook row of the word itself.
  EXPECT_EQ(LinkWordRows(), 0);
  EXPECT_EQ(Count("select count(*) from SentenceLinks where User_ID = ?", {Int(learner->Number())}), 0);
  EXPECT_EQ(InNotebook(kReadingNotebook, word), 1) << "the word itself goes to the reading notebook";
}

INSTANTIATE_TEST_SUITE_P(
    Links, BookModeOverAnotherMode,
    ::testing::Values(CoveredCase{"TheManualOfANewLearner", TBelow::kManual},
                      CoveredCase{"ASentenceBookWithASelectedSentence", TBelow::kSentence}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NotebookLinks, ALookUpOverASentenceLinksItsWordsToTheSentenceAndCountsSentenceStudy) {
  const int sentence = OpenSecondSentence();
  const std::string name = LibraryNames(1)[0];
  SearchDictionaryFor(name);
  Press('J');
  EXPECT_EQ(SentenceLinks(sentence, WordNumber(name)), 1);
  // The look-up reuses the link object of mode 0, the sentence book, so both its collecting and
  // its timing count for the sentence.
  EXPECT_EQ(world->TopMode()->Link(), world->ModeAt(0)->Link()) << "the look-up shares the book mode's link";
  // Firing the shared link's timer once must add one to the sentence counter and nothing to the
  // word counter.
  world->TopMode()->Link()->Timer().OnTimer();
  EXPECT_EQ(StudyCounter(kSentenceStudyCounter), 1);
  EXPECT_EQ(StudyCounter(kWordStudyCounter), 0);
}

TEST_F(NotebookLinks, ALookUpOverAListeningBookCollectsIntoTheListeningNotebook) {
  // The format is set before Open, so the book opens as a listening book and J collects into
  // notebook 2 instead of notebook 1.
  words->Config().Set(BookKey::kReciteFormat, kListenFormat);
  Open(*words);
  // The third of the three library words that the word book holds.
  const std::string name = LibraryNames(3)[2];
  SearchDictionaryFor(name);
  Press('J');
  EXPECT_EQ(InNotebook(kListeningNotebook, WordNumber(name)), 1);
  EXPECT_EQ(InNotebook(kReadingNotebook, WordNumber(name)), 0);
}

TEST_F(NotebookLinks, ThePopupNotebookButtonAndKey18CollectThroughTheTopModesLink) {
  const int sentence = OpenSecondSentence();
  const std::vector<std::string> names = LibraryNames(2);
  world->OpenWordPopup(names[0]);
  ASSERT_EQ(host.popups.size(), 1u);
  EXPECT_EQ(host.popups.back().notebookCaption, "加入指定笔记本");
  // With key 18 still off, only opening the pop-up links nothing to the selected sentence.
  EXPECT_EQ(SentenceLinks(sentence, WordNumber(names[0])), 0) << "key 18 is off";
  const int closed = host.popups_closed;
  // The notebook button collects through the top mode's link, which is the sentence book's link,
  // and then closes the pop-up.
  world->WordPopupButton(TWordPopupButton::Notebook, names[0]);
  EXPECT_EQ(SentenceLinks(sentence, WordNumber(names[0])), 1);
  EXPECT_GT(host.popups_closed, closed);
  // Once kNoteLookedUpWords is on, only opening a pop-up links the word to the selected sentence.
  ASSERT_TRUE(learner->Config().SetKey(UserKey::kNoteLookedUpWords, 1));
  world->OpenWordPopup(names[1]);
  EXPECT_EQ(SentenceLinks(sentence, WordNumber(names[1])), 1) << "key 18 collects what is looked up";
  // A word the library lacks is looked up without a message and collected nowhere.
  world->OpenWordPopup("zzqxwv");
  EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
}  // namespace zidezo::testing
