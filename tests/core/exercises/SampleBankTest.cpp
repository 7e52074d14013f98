/*
 * Checks the sample exercise bank that a new installation builds. It must hold every question type
 * and subtype, encipher question texts with the installation's own content key while materials
 * stay plain, and store listening audio as a wave file when speech is available. Each ready paper
 * must score 100 when answered by its keys and 0 when left blank, and each letter task must offer
 * the same letters on every item. SetUpTestSuite creates one temporary folder and one
 * installation, which all tests share. SetUp then opens a fresh channel on that installation's
 * exercise database for each test. Sessions go through a fixed order: Load from a paper, answer
 * through ChooseOption or SetWrittenAnswer, HandIn, then SheetScore.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "TestSupport.h"
#include "crypto/Cipher.h"
#include "data/AdoChannel.h"
#include "exercises/bank/ExerciseBank.h"
#include "exercises/bank/Vocabulary.h"
#include "exercises/composition/PaperTree.h"
#include "exercises/session/Scoring.h"
#include "exercises/session/TestSession.h"
#include "learners/NewInstallation.h"
#include "learners/User.h"

namespace zidezo::exercises {
namespace {

// One new installation for the whole suite: installing speaks the listening audio.
class SampleBankTest : public ::testing::Test {
 protected:
  // Runs once before the first test. keys.ini must exist before EnsureInstallation runs, so that
  // the installation takes its content key from it; the tests later pass the same key to
  // DecipherText and compare it with TestContentKey. A failed ASSERT here only returns from this
  // function, and the error text says why.
  static void SetUpTestSuite() {
    folder_ = new testing::TemporaryFolder();
    paths_ = DataPaths{folder_->Path() / "home"};
    std::filesystem::create_directories(paths_.Setting());
    testing::WriteFile(paths_.Setting() / "keys.ini", "test_content=OwnInstallKey016\n");
    std::string error;
    ASSERT_TRUE(EnsureInstallation(paths_, error)) << error;
  }
  // folder_ is a raw static pointer so that the folder, and the installation inside it, live
  // across all tests of the suite; it is freed only after the last one.
  static void TearDownTestSuite() { delete folder_; }

  // Every test gets its own open channel, so a channel left in any state by one test is never
  // reused by the next.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(OpenBank(bank, paths_.ExerciseDatabase().string(), error)) << error;
  }

  static inline testing::TemporaryFolder* folder_ = nullptr;
  static inline DataPaths paths_;
  TAdoChannel bank;
};

// kinds collects each distinct (QuestionType, SubType) pair in the bank. Every type from 1 to
// kQuestionTypeCount must appear with subtype 0, except kComprehensive, which is looked up with
// subtype 1. Three further subtypes are checked one by one.
TEST_F(SampleBankTest, TheInstallationIsHealthyAndTheBankHoldsEveryType) {
  EXPECT_TRUE(CheckInstallationContent(paths_).Healthy());
  std::set<std::pair<int, int>> kinds;
  auto rows = bank.Query("select QuestionType, SubType from Question");
  for (rows->First(); !rows->Eof(); rows->Next()) kinds.insert({rows->AsInt("QuestionType"), rows->AsInt("SubType")});
  for (int type = 1; type <= kQuestionTypeCount; ++type) {
    const int sub = type == kComprehensive ? 1 : 0;
    EXPECT_TRUE(kinds.count({type, sub})) << QuestionTypeTitle(type);
  }
  EXPECT_TRUE(kinds.count({kComprehensive, kComprehensiveYesNo}) && kinds.count({kComprehensive, kComprehensiveWritten}) &&
              kinds.count({kOrdering, kOrderingGiven}));
  // The inner query picks the questions with exactly six Choice rows, and counting their choices
  // gives six per question. A result of at least 6 therefore proves at least one six-option
  // question exists.
  EXPECT_GE(bank.QueryInteger("select count(*) from Choice where QuestionID in (select QuestionID from Choice group by QuestionID having count(*) = 6)"), 6);
  TSubjectNode root;
  std::string error;
  // The subject tree must have five top nodes, and the third one (index 2) must have exactly one
  // child.
  ASSERT_TRUE(LoadSubjectTree(bank, root, error)) << error;
  ASSERT_EQ(root.children.size(), 5u);
  EXPECT_EQ(root.children[2].children.size(), 1u) << "reading has one sub-node";
}

TEST_F(SampleBankTest, TextsAreEncipheredWithTheInstallationsOwnKey) {
  // value_or("") turns a missing row into an empty text, so the comparison fails instead of
  // dereferencing an empty optional. Trim drops surrounding whitespace before the plain text is
  // compared.
  const std::string stored = bank.QueryText("select QuestionContent from Question where QuestionID = 5").value_or("");
  EXPECT_EQ(Trim(DecipherText(stored, "OwnInstallKey016")), "She ____ to school every day.");
  EXPECT_EQ(TestContentKey(paths_), "OwnInstallKey016");
  // Question 2 is a material; its stored text is compared raw, without DecipherText, so it must
  // start with the plain prefix.
  EXPECT_EQ(bank.QueryText("select QuestionContent from Question where QuestionID = 2").value_or("").substr(0, 2), "M:")
      << "materials stay as they are";
}

TEST_F(SampleBankTest, ListeningAudioIsAWaveFileWhenTheSpeechEngineRuns) {
  const auto audio = bank.Query("select Mp3 from Material where QuestionID = 1");
  ASSERT_TRUE(audio);
  // An empty Mp3 field means installation could not speak the audio; the test is skipped rather
  // than failed.
  if (audio->IsEmpty()) GTEST_SKIP() << "no speech engine on this machine";
  const Bytes wave = audio->AsBlob("Mp3");
  // A canonical WAV header is 44 bytes, so a larger blob holds at least a header plus some data.
  // The first four bytes must be the RIFF tag.
  ASSERT_GT(wave.size(), 44u);
  EXPECT_EQ(std::string(wave.begin(), wave.begin() + 4), "RIFF");
}

// Every objective answer right and every written one marked right scores 100; no answers score 0.
TEST_F(SampleBankTest, EachReadyPaperScoresAHundredWithTheKeysAndZeroWithoutAnswers) {
  TPaperTree tree;
  std::string error;
  // Loads the paper tree for learner 5 and gathers the SuiteID of every paper across all classes;
  // the sample must have exactly two.
  ASSERT_TRUE(LoadPaperTree(bank, 5, tree, error)) << error;
  std::vector<int> papers;
  for (const auto& node : tree.classes) {
    for (const auto& paper : node.papers) papers.push_back(paper.SuiteID);
  }
  ASSERT_EQ(papers.size(), 2u);
  for (int paper : papers) {
    // Each paper gets a fresh session. The content key is needed because question texts in the
    // bank are enciphered.
    TTestSession full(bank, 5, TestContentKey(paths_), QuestionTypeTitles());
    ASSERT_TRUE(full.Load(TSessionSource{TSourceKind::Paper, paper, {}, false}, error)) << error;
    for (TQuestion* question : full.Answerable()) {
      if (question->Written()) {
        full.SetWrittenAnswer(*question, "answer");
      } else if (question->QuestionType == kMultiChoice) {
        // For a multiple choice, KeyIndex is a bit mask where bit b set means option b+1 belongs
        // to the key. For example, KeyIndex 5 (bits 0 and 2) chooses options 1 and 3. Scanning 26
        // bits covers options A to Z.
        for (int bit = 0; bit < 26; ++bit) {
          if (question->KeyIndex & (1 << bit)) full.ChooseOption(*question, bit + 1);
        }
      } else {
        // Every other objective type keeps the number of its single right option in KeyIndex, so
        // choosing that number answers it right.
        EXPECT_TRUE(full.ChooseOption(*question, question->KeyIndex)) << question->QuestionID;
      }
    }
    // An empty prompt is how the session reports that no answerable question is left open.
    EXPECT_EQ(full.UnansweredPrompt(), "");
    ASSERT_TRUE(full.HandIn(45000.5, 30, error)) << error;
    for (TQuestion* question : full.Answerable()) {
      if (question->Written()) {
        // Written answers are not judged at hand-in. Marking each one right afterwards is what
        // lifts RightCount to QuestionCount, so that SheetScore gives 100.
        EXPECT_TRUE(full.MarkWritten(*question, true, 45000.5, error));
      }
    }
    EXPECT_EQ(SheetScore(full.RightCount(), full.QuestionCount()), 100) << "paper " << paper;

    // A second session on the same paper is handed in untouched: every answerable question must
    // count as unanswered, and the score must be 0.
    TTestSession empty(bank, 5, TestContentKey(paths_), QuestionTypeTitles());
    ASSERT_TRUE(empty.Load(TSessionSource{TSourceKind::Paper, paper, {}, false}, error)) << error;
    EXPECT_EQ(empty.UnansweredNumbers().size(), empty.Answerable().size());
    ASSERT_TRUE(empty.HandIn(45000.5, 0, error)) << error;
    EXPECT_EQ(SheetScore(empty.RightCount(), empty.QuestionCount()), 0);
  }
}

// The matching task lists A-E and the ordering task places A-D: once the menus offered A-B, and D
// only to the item whose answer is D.
TEST_F(SampleBankTest, EveryItemOfALetterTaskOffersTheTasksLettersAndAWrongLetterIsWrong) {
  std::string error;
  // Keyed by MaterialID, so all items of one task share an entry. emplace never overwrites, so
  // first->second is always the list offered by the task's first item.
  std::map<int, std::vector<int>> offered_by_material;
  int letter_items = 0;
  for (int paper : {1, 2}) {
    TTestSession session(bank, 5, TestContentKey(paths_), QuestionTypeTitles());
    ASSERT_TRUE(session.Load(TSessionSource{TSourceKind::Paper, paper, {}, false}, error)) << error;
    std::vector<TQuestion*> wrong;
    for (TQuestion* question : session.Answerable()) {
      if (!IsLetterAnswer(question->QuestionType)) continue;
      ++letter_items;
      const std::vector<int>& offered = session.OfferedLetters(*question);
      const auto [first, added] = offered_by_material.emplace(question->MaterialID, offered);
      EXPECT_EQ(offered, first->second) << "item " << question->QuestionID << " offers other letters than its task's first item";
      // The last letter offered is the key of no item but the task's last: answer it everywhere else.
      if (question->KeyIndex != offered.back()) {
        EXPECT_TRUE(session.ChooseOption(*question, offered.back())) << question->QuestionID;
        wrong.push_back(question);
      }
    }
    ASSERT_TRUE(session.HandIn(45000.5, 0, error)) << error;
    for (TQuestion* question : wrong) EXPECT_FALSE(question->Right) << question->QuestionID;
  }
  // Across both papers, at least five letter items must have been seen.
  EXPECT_GE(letter_items, 5);
  // letters(n) builds the numbers 1..n; for example, letters(4) gives {1, 2, 3, 4}, that is, A to
  // D.
  const auto letters = [](int count) {
    std::vector<int> all;
    for (int letter = 1; letter <= count; ++letter) all.push_back(letter);
    return all;
  };
  // operator[] inserts an empty list for a material never seen, so a missing task fails the
  // comparison rather than throwing.
  EXPECT_EQ(offered_by_material[19], letters(5)) << "the matching list runs A to E";
  EXPECT_EQ(offered_by_material[30], letters(4)) << "the ordering task places A to D";
}

}  // namespace
}  // namespace zidezo::exercises
