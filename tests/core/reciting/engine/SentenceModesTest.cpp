/*
 * Checks the reciting formats of a sentence book and the oral practice shared with word books, by
 * pressing keys and reading the fake screen, status panel and database. The SentenceModes fixture
 * builds a sentence book from the first three library sentences through SQL and keeps their ids,
 * contents and explanations in parallel vectors. OpenAs sets the format and only then builds the
 * world, so it has to run before Practice, Element or Button, which all read the world's top mode.
 * The parameterised rows run one test over the standard, reverse and listening formats. Several
 * tests build their own world so they can open word books instead.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "EngineFixture.h"
#include "learners/Voices.h"
#include "media/AudioInput.h"
#include "media/SpeakingMedia.h"
#include "media/WaveFile.h"
#include "reciting/modes/BookModes.h"
#include "reciting/modes/OralStrategy.h"
#include "reciting/modes/SentenceStrategy.h"

namespace zidezo::testing {
namespace {

// The ready learner with a sentence book of three library sentences of his own, all due, and a
// microphone that records what the test hands it. No voice speaks.
class SentenceModes : public EngineFixture {
 protected:
  // With no speech engine, the listening and oral tests see nothing spoken. The insert and the
  // select below both use "order by Sentence_ID limit 3", so ids[i], sentences[i] and
  // explanations[i] describe the book's i-th record.
  void SetUp() override {
    EngineFixture::SetUp();
    center->UseVoices(std::make_unique<TVoices>(TVoices::Engine::None));
    SetListHeight(400);
    std::string error;
    book = learner->AddBook(kSentenceBook, "句子练习", false, 1, kSentenceDefaultsBook, learner->Number(), error);
    ASSERT_NE(book, nullptr) << error;
    // REFERENCE_ID and Word_Index both take the Sentence_ID, and WORD_NAME stays empty, so the
    // rows are known only by their sentence number.
    ASSERT_TRUE(center->Channel().ExecSql(
        "insert into Zidezo (User_ID, BOOK_ID, REFERENCE_ID, BOOK_INDEX, WORD_NAME, Word_Index, Word_Frequency, "
        "RANDOM_NUM, ABILITY, WORD_ROUND, State, Speed, UPDATE_DATE, Real_Date) select ?, ?, Sentence_ID, 1, '', "
        "Sentence_ID, 0, 0, 0, 0, 0, 12, ?, ? from TotalSentences order by Sentence_ID limit 3",
        {Int(learner->Number()), Int(book->Number()), Real(kNeverDate), Real(kNeverDate)}));
    auto rows = center->Channel().Query(
        "select Sentence_ID, Sentence_Content, Sentence_Explain from TotalSentences order by Sentence_ID limit 3");
    ASSERT_TRUE(rows);
    for (rows->First(); !rows->Eof(); rows->Next()) {
      ids.push_back(rows->AsInt("Sentence_ID"));
      // Trimmed, because the tests compare against answers built with Trim.
      sentences.push_back(Trim(rows->AsText("Sentence_Content")));
      explanations.push_back(Trim(rows->AsText("Sentence_Explain")));
    }
    // Fewer than three library sentences stops the setup, since the tests index up to [2].
    ASSERT_EQ(ids.size(), 3u);
    // These keys are set after the book is made, so they replace whatever the defaults book
    // supplied for it.
    TUserBookConfig& config = book->Config();
    config.Set(BookKey::kBookMode, kPlanMode);
    config.Set(BookKey::kShowExplanation, 0);
    config.Set(BookKey::kItemOrder, 0);
    config.Set(BookKey::kDefaultGrade, 1);
    config.Set(BookKey::kDropOnHighlighter, 0);
    config.Set(BookKey::kFixedBook, 0);
    config.Set(BookKey::kTranslationOnOpen, 0);
  }
  // The format is written before the world is built because OpenBook picks the mode from the
  // book's configuration. Each call replaces the previous world, and the fake input is wired in as
  // the audio input.
  void OpenAs(int format) {
    book->Config().Set(BookKey::kReciteFormat, format);
    TEngineServices services{&metrics, &timers, &dialogs, &host, paths.root};
    services.audioInput = &input;
    world = std::make_unique<TQueueWorld>(*center, *learner, screen, services);
    ASSERT_TRUE(world->OpenBook(*book));
  }
  // The sentence oral strategy is tried first. Any other top mode has to be a TOralStrategy,
  // because a failed reference dynamic_cast throws std::bad_cast.
  TOralPractice& Practice() {
    if (auto* oral = dynamic_cast<TSentenceOralStrategy*>(world->TopMode())) return oral->Practice();
    return dynamic_cast<TOralStrategy&>(*world->TopMode()).Practice();
  }
  // A missing element is recorded as a non-fatal failure, and a static default element is
  // returned, so the caller can still read its fields without a null check.
  const TScreenElement& Element(const char* role) {
    const TScreenElement* element = screen.Find(Practice().Name(role));
    EXPECT_NE(element, nullptr) << role;
    static const TScreenElement none;
    return element ? *element : none;
  }
  // The index selects a role from kButtonRoles. The tests use 2 for the own-pronunciation button
  // and 3 for the record button.
  const TScreenElement& Button(int index) { return Element(TOralPractice::kButtonRoles[index]); }
  // Visible buttons are checked before the overflow menu, so a command counts as offered even when
  // it was pushed out of the bar.
  bool BarOffers(const std::string& caption) const {
    for (const TCommandButton* button : screen.CommandBar().VisibleButtons()) {
      if (button->caption == caption) return true;
    }
    for (const TCommandMenuItem& item : screen.CommandBar().overflowMenu) {
      if (item.caption == caption) return true;
    }
    return false;
  }
  // Runs the WORD_ROUND query for one sentence of this book through Count. The tests expect 1 once
  // Backspace has passed that sentence.
  int Records(int sentence) {
    return Count("select WORD_ROUND from Zidezo where User_ID = ? and BOOK_ID = ? and REFERENCE_ID = ?",
                 {Int(learner->Number()), Int(book->Number()), Int(sentence)});
  }

  // Set by SetUp to the book it adds, and never null afterwards, because SetUp asserts on it.
  TUserBook* book = nullptr;
  // Handed to every world as its audio input. Tests make it fail or feed it levels.
  TFakeAudioInput input;
  // Kept in Sentence_ID order, in step with sentences and explanations.
  std::vector<int> ids;
  std::vector<std::string> sentences, explanations;
};

struct TSentenceModeCase {
  const char* name;
  int format;
  // Indexes the test's hidden[] array: 0 for sentences[0], 1 for explanations[0] and 2 for the
  // empty string.
  int shown;     // 0 the sentence, 1 the explanation, 2 nothing
  // After Space, tells whether the explanation comes before the sentence in the revealed answer.
  bool explanationFirst;
};

class SentenceModeRows : public SentenceModes, public ::testing::WithParamInterface<TSentenceModeCase> {};

// Rows are named by their position, not their content. Space reveals both sides joined by "\r\n"
// in the row's order, D hides them again, and the first X shows every row, so row 2 no longer
// equals the hidden side. A second X returns row 1 to its hidden side.
TEST_P(SentenceModeRows, EachModeShowsItsSideUntilRevealedAndNumbersItsRows) {
  const TSentenceModeCase& row = GetParam();
  OpenAs(row.format);
  auto* mode = dynamic_cast<TSentenceStandardStrategy*>(world->TopMode());
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(mode->Layer(), TSentenceStandardStrategy::kSentenceLayer);
  EXPECT_EQ(Status(screen::kBookState).find("暂用标准方式"), std::string::npos);
  // Column 0 is the number column, and its width is fixed by the strategy.
  EXPECT_EQ(screen.Grid().ColWidth(0), TSentenceStandardStrategy::kNumberColumnWidth);
  ASSERT_EQ(Names(), (std::vector<std::string>{"1", "2", "3"}));
  const std::string hidden[] = {sentences[0], explanations[0], ""};
  EXPECT_EQ(Answer(0), hidden[row.shown]);
  Press(vk::kSpace);
  EXPECT_EQ(Answer(0), row.explanationFirst ? Trim(explanations[0] + "\r\n" + sentences[0])
                                            : Trim(sentences[0] + "\r\n" + explanations[0]));
  Press('D');  // D hides it again
  EXPECT_EQ(Answer(0), hidden[row.shown]);
  Press('X');
  EXPECT_NE(Answer(2), hidden[row.shown]);
  Press('X');
  // The vector is indexed by shown in the same way as hidden[], but for the second sentence.
  EXPECT_EQ(Answer(1), std::vector<std::string>({sentences[1], explanations[1], ""})[row.shown]);
  EXPECT_TRUE(mode->DisabledKeys(mode->SelectedItem()).empty());
  EXPECT_TRUE(BarOffers("朗读(W)"));
  EXPECT_TRUE(BarOffers("全显(X)"));
}

// The lambda names each instance after its row: Standard hides to the sentence, Reverse to the
// explanation and reveals it first, and Listen shows nothing.
INSTANTIATE_TEST_SUITE_P(Formats, SentenceModeRows,
                         ::testing::Values(TSentenceModeCase{"Standard", kStandardFormat, 0, false},
                                           TSentenceModeCase{"Reverse", kReverseFormat, 1, true},
                                           TSentenceModeCase{"Listen", kListenFormat, 2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The down key selects the second sentence, so J files ids[1] into the notebook book numbered 3
// and links it to the mode. A word added meanwhile gets a SentenceLinks row but no LinkWords row
// under the sentence's number.
TEST_F(SentenceModes, JPutsTheSentenceIntoNotebookThreeAndWordsCollectedMeanwhileAreLinkedToIt) {
  OpenAs(kStandardFormat);
  Press(vk::kDown);
  Press('J');
  EXPECT_EQ(Count("select count(*) from Zidezo where User_ID = ? and BOOK_ID = 3 and REFERENCE_ID = ?",
                  {Int(learner->Number()), Int(ids[1])}),
            1);
  EXPECT_EQ(world->TopMode()->Link()->sentence, ids[1]);
  auto word = learner->WordInformation().FindWordByName(LibraryNames(1)[0]);
  ASSERT_NE(word, nullptr);
  ASSERT_TRUE(world->TopMode()->AddToNotebook(*word));
  const SqlParams key{Int(learner->Number()), Int(ids[1])};
  EXPECT_EQ(Count("select count(*) from SentenceLinks where User_ID = ? and Sentence_ID = ?", key), 1);
  EXPECT_EQ(Count("select count(*) from LinkWords where User_ID = ? and Link_ID = ?", key), 0);
  // A notebook list that happens to carry the sentence's number is forgotten without its links.
  ASSERT_TRUE(center->Channel().ExecSql("insert into LinkWords(User_ID, Link_ID, Word_ID) values(?, ?, 1)", key));
  TUserBook& words = MakeBook("特定", 2);
  words.Config().Set(BookKey::kBookMode, kSpecificMode);
  words.ChosenItems() = {word->number};
  ASSERT_TRUE(world->OpenBook(words));
  // With the list number equal to the sentence id and the sentence set to -1, N treats the link as
  // a list only.
  world->TopMode()->Link()->listNumber = ids[1];
  world->TopMode()->Link()->sentence = -1;
  // Confirms the question that N asks before forgetting the list.
  dialogs.answers = {true};
  Press('N');
  EXPECT_EQ(Count("select count(*) from LinkWords where User_ID = ? and Link_ID = ?", key), 0);
  EXPECT_EQ(Count("select count(*) from SentenceLinks where User_ID = ? and Sentence_ID = ?", key), 1);
}

// The first Enter starts recording and the second stops it. The level delivered in between gives
// the own wave its peaks, and after that the play and own-pronunciation buttons are enabled.
// Moving right shows a sentence with no recording, and moving back finds the first recording kept.
TEST_F(SentenceModes, TheOralSentenceModeRecordsWithEnterTwiceAndOnlyThenOffersTheOwnPronunciation) {
  OpenAs(kOralFormat);
  auto* mode = dynamic_cast<TSentenceOralStrategy*>(world->TopMode());
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(mode->Layer(), TSentenceStandardStrategy::kOralLayer);
  EXPECT_EQ(mode->Title(), "文章");
  EXPECT_TRUE(BarOffers("录音(回车)"));
  EXPECT_TRUE(BarOffers("循环对比(S)"));
  // The pointer is read again after later key presses, so the screen keeps updating this same
  // element.
  const TScreenElement* reading = screen.Find(screen::Element(screen::kReading));
  ASSERT_NE(reading, nullptr);
  EXPECT_TRUE(reading->visible);
  EXPECT_EQ(reading->text, Trim(sentences[0] + "\r\n" + explanations[0]));
  EXPECT_FALSE(screen.Find(screen::Element(screen::kWordList))->visible);
  EXPECT_FALSE(Button(2).enabled);  // 您的发音(F)
  EXPECT_EQ(Button(3).text, "开始录音(Enter)");
  Press(vk::kReturn);
  EXPECT_TRUE(Practice().Media()->IsRecording());
  EXPECT_EQ(Button(3).text, "停止录音(Enter)");
  EXPECT_TRUE(Element(TOralPractice::kOwnWaveRole).recording);
  input.DeliverLevel(9000, 44100);
  Press(vk::kReturn);
  EXPECT_FALSE(Practice().Media()->IsRecording());
  EXPECT_TRUE(Button(2).enabled);
  EXPECT_TRUE(Button(0).enabled);
  EXPECT_EQ(Button(3).text, "开始录音(Enter)");
  EXPECT_FALSE(Element(TOralPractice::kOwnWaveRole).peaks.empty());
  EXPECT_EQ(Element(TOralPractice::kOwnWaveRole).text, "您的发音");
  // Another item and back: the recording is still there.
  Press(vk::kRight);
  EXPECT_EQ(reading->text, Trim(sentences[1] + "\r\n" + explanations[1]));
  EXPECT_FALSE(Button(2).enabled);
  Press(vk::kLeft);
  EXPECT_TRUE(Practice().Media()->HasOwn());
  EXPECT_TRUE(Button(2).enabled);
}

// Backspace first stops the recording, then passes the item without keeping any media for it. The
// item is still stored, and the reading panel moves on to the second sentence.
TEST_F(SentenceModes, BackspaceWhileRecordingStopsItFirstThenPassesTheItem) {
  OpenAs(kOralFormat);
  Press(vk::kReturn);
  ASSERT_TRUE(input.Active());
  Press(vk::kBack);
  EXPECT_FALSE(input.Active());
  EXPECT_FALSE(Practice().HasMedia(ids[0]));
  EXPECT_EQ(Records(ids[0]), 1);
  EXPECT_EQ(screen.Find(screen::Element(screen::kReading))->text, Trim(sentences[1] + "\r\n" + explanations[1]));
}

// The wave reference is taken before ShowHelp and read after it. Covering the mode both ends the
// recording and hides the wave.
TEST_F(SentenceModes, EscWhileRecordingStopsItAndCoveringTheModeStopsIt) {
  OpenAs(kOralFormat);
  Press(vk::kReturn);
  ASSERT_TRUE(input.Active());
  Press(vk::kEscape);
  EXPECT_FALSE(input.Active());
  Press(vk::kReturn);
  ASSERT_TRUE(input.Active());
  const TScreenElement& wave = Element(TOralPractice::kStandardWaveRole);
  world->ShowHelp("");
  EXPECT_FALSE(input.Active());
  EXPECT_FALSE(wave.visible);
}

// A failing input gives one message that starts with kNoRecordingDeviceMessage (rfind at 0 tests
// the prefix). The mode stays usable, since Backspace still stores the item.
TEST_F(SentenceModes, WithoutAnInputDeviceEnterSaysSoAndTheModeGoesOn) {
  input.failing = true;
  OpenAs(kOralFormat);
  Press(vk::kReturn);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].rfind(kNoRecordingDeviceMessage, 0), 0u);
  EXPECT_FALSE(Practice().Media()->IsRecording());
  Press(vk::kBack);
  EXPECT_EQ(Records(ids[0]), 1);
}

// With no recording file and no voice, the result text explains why, and the standard wave has no
// peaks to draw.
TEST_F(SentenceModes, ASentenceWithoutRecordingAndVoiceSaysWhyItHasNoModel) {
  OpenAs(kOralFormat);
  EXPECT_NE(Element(TOralPractice::kResultRole).text.find("没有录音，也没有可用的语音"), std::string::npos)
      << Element(TOralPractice::kResultRole).text;
  EXPECT_TRUE(Element(TOralPractice::kStandardWaveRole).peaks.empty());
}

// A silent wave file named after the first library word becomes that word's model recording. Two
// Backspaces pass the book's items, and the practice then shows its end text and hides the wave.
// The world is built here instead of through OpenAs, which opens the sentence book.
TEST_F(SentenceModes, AWordBookOfTheOralFormatShowsTheWordAndItsRecordingsModel) {
  TUserBook& words = MakeBook("说单词", 2);
  words.Config().Set(BookKey::kReciteFormat, kOralFormat);
  const std::string first = LibraryNames(1)[0];
  std::filesystem::create_directories(paths.root / "wav");
  {
    std::ofstream file(paths.root / "wav" / (first + ".wav"), std::ios::binary);
    const Bytes silence = SilenceWave();
    file.write(reinterpret_cast<const char*>(silence.data()), static_cast<std::streamsize>(silence.size()));
  }
  TEngineServices services{&metrics, &timers, &dialogs, &host, paths.root};
  services.audioInput = &input;
  world = std::make_unique<TQueueWorld>(*center, *learner, screen, services);
  ASSERT_TRUE(world->OpenBook(words));
  auto* mode = dynamic_cast<TOralStrategy*>(world->TopMode());
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(mode->Layer(), TOralStrategy::kWordOralLayer);
  EXPECT_EQ(Element(TOralPractice::kWordRole).text, first);
  EXPECT_TRUE(Element(TOralPractice::kWordRole).visible);
  EXPECT_EQ(Element(TOralPractice::kResultRole).text, "播放标准发音...");
  EXPECT_EQ(Element(TOralPractice::kStandardWaveRole).text, "标准发音");
  EXPECT_FALSE(Element(TOralPractice::kStandardWaveRole).peaks.empty());
  Press(vk::kBack);
  Press(vk::kBack);
  EXPECT_EQ(Element(TOralPractice::kWordRole).text, "背记结束！");
  EXPECT_FALSE(Element(TOralPractice::kStandardWaveRole).visible);
}

// SetUp left no voice, so nothing is spoken. The book-name status carries the notice, and its
// right edge must not reach past the state status's left edge.
TEST_F(SentenceModes, SilentListeningRegressionTheListeningModeSaysWhenItCannotReadASentence) {
  // No voice: the learner is told instead of hearing nothing.
  OpenAs(kListenFormat);
  EXPECT_TRUE(host.spoken.empty());
  EXPECT_EQ(Status(screen::kBookName), TSentenceStandardStrategy::kNoVoiceText);
  const TScreenElement* name = screen.Find(screen::Status(screen::kBookName));
  const TScreenElement* state = screen.Find(screen::Status(screen::kBookState));
  EXPECT_LE(name->left + name->width, state->left) << "the notice is not written over its neighbour";
}

// Opening reads the first sentence. After moving down, opening help with F1 and closing it with
// Escape still leaves one reading of the second sentence, and W adds exactly one more reading.
TEST_F(SentenceModes, SilentListeningRegressionTheListeningModeReadsEachSentenceOnceWhateverKey4) {
  center->UseVoices(std::make_unique<TVoices>());
  if (!center->Voices().Available()) GTEST_SKIP() << "no espeak-ng voice";
  ASSERT_TRUE(learner->Config().SetKey(UserKey::kPronunciation, 0));  // the shipped setting: recordings
  OpenAs(kListenFormat);
  EXPECT_EQ(host.spoken, std::vector<std::string>{sentences[0]});
  Press(vk::kDown);
  Press(vk::kF1);
  Press(vk::kEscape);
  EXPECT_EQ(host.spoken, (std::vector<std::string>{sentences[0], sentences[1]})) << "once per selection";
  Press('W');
  EXPECT_EQ(host.spoken.back(), sentences[1]) << "W reads it again";
  EXPECT_EQ(host.spoken.size(), 3u);
}

// Each case adds a word with id 900001 + i and its picture file, gives a fresh book a single
// record for that word, and opens it in a new world with pictures on. Only the name without a
// folder part gets a picture.
TEST_F(SentenceModes, PictureNameRegressionTheOralModeShowsOnlyPicturesTheWordCanName) {
  // "zz/escape" names a file in a folder of its own: a word is no path.
  const std::vector<std::pair<std::string, bool>> cases = {{"zz/escape", false}, {"zzpicture", true}};
  std::filesystem::create_directories(paths.root / "Picture");
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const int id = 900001 + static_cast<int>(i);
    ASSERT_TRUE(center->Channel().ExecSql(
        "insert into TotalWords (WORD_ID, WORD_NAME, WORD_TRANS, WORD_CLASS, WORD_EXAMPLE) values (?, ?, '图', ',', '')",
        {Int(id), Text(cases[i].first)}));
    const std::filesystem::path file = paths.root / "Picture" / (cases[i].first + ".jpg");
    // The parent folder is created for each file, so the "zz/escape" file is really written inside
    // its own subfolder.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "jpg";
    TUserBook& words = MakeBook("图" + std::to_string(i), 0);
    ASSERT_TRUE(center->Channel().ExecSql(
        "insert into Zidezo (User_ID, BOOK_ID, REFERENCE_ID, BOOK_INDEX, WORD_NAME, Word_Index, Word_Frequency, "
        "RANDOM_NUM, ABILITY, WORD_ROUND, State, Speed, UPDATE_DATE, Real_Date) values (?, ?, ?, 1, ?, 1, 0, 0, 0, 0, "
        "0, 12, ?, ?)",
        {Int(learner->Number()), Int(words.Number()), Int(id), Text(cases[i].first), Real(kNeverDate), Real(kNeverDate)}));
    words.Config().Set(BookKey::kReciteFormat, kOralFormat);
    words.Config().Set(BookKey::kShowPicture, 1);
    TEngineServices services{&metrics, &timers, &dialogs, &host, paths.root};
    services.audioInput = &input;
    world = std::make_unique<TQueueWorld>(*center, *learner, screen, services);
    ASSERT_TRUE(world->OpenBook(words));
    ASSERT_EQ(Element(TOralPractice::kWordRole).text, cases[i].first);
    EXPECT_EQ(Element(TOralPractice::kPictureRole).visible, cases[i].second) << cases[i].first;
    EXPECT_EQ(Element(TOralPractice::kPictureRole).picture.empty(), !cases[i].second) << cases[i].first;
  }
}

}  // namespace
}  // namespace zidezo::testing
