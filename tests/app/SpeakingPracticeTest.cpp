/*
 * Drives speaking practice in the recite world: the ready learner recites a sentence book in the
 * oral format, and the microphone records whatever the test delivers. SetUp logs in, adds and
 * configures the book, opens the world window with an input factory that keeps a pointer to the
 * input it made, then opens the book and finds its oral practice mode. The tests press Enter,
 * Escape and the practice's buttons, then read the waveforms, button texts and the practice
 * output.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>
#include <QTextBrowser>

#include "ReadyLearner.h"
#include "WorldWindow.h"
#include "ScriptedDialogs.h"
#include "TestSupport.h"
#include "learners/ScreenNames.h"
#include "learners/User.h"
#include "learners/UserBook.h"
#include "media/AudioInput.h"
#include "media/AudioOutput.h"
#include "media/SpeakingMedia.h"
#include "reciting/modes/BookModes.h"
#include "reciting/modes/OralStrategy.h"
#include "shell/DataCenterLink.h"
#include "shell/MainWindow.h"
#include "views/ReciteWorld.h"
#include "views/WaveformView.h"

namespace zidezo::app {
namespace {

// The ready learner recites his sentence book in the speaking-practice format, with a microphone
// that records what the test hands it.
class SpeakingPracticeTest : public ::testing::Test {
 protected:
  // The format and mode must be set before OpenBook, or the top mode would not be the oral
  // practice.
  void SetUp() override {
    ASSERT_TRUE(testing::LoginReadyLearner(link));
    TUser* learner = link.Center().CurrentUser();
    ASSERT_NE(learner, nullptr);
    std::string error;
    book = learner->AddLibraryBook(kSentenceBook, 1001, "日常实用句子", error);
    ASSERT_NE(book, nullptr) << error;
    book->Config().Set(BookKey::kReciteFormat, kOralFormat);
    book->Config().Set(BookKey::kBookMode, kAllMode);
    // The factory keeps a raw pointer to each input it makes while the world owns the input, so
    // the test can feed levels and check whether it is active.
    window = testing::OpenWorldWindow(link, dialogs, ReciteWorldFactory(link.Center(), sound.Factory(), [this] {
                                        auto made = std::make_unique<TFakeAudioInput>();
                                        input = made.get();
                                        return made;
                                      }));
    world = dynamic_cast<TReciteWorld*>(window->World());
    ASSERT_NE(world, nullptr);
    ASSERT_TRUE(world->Engine().OpenBook(*book));
    practice = OralPracticeOf(world->Engine().TopMode());
    ASSERT_NE(practice, nullptr);
  }
  TWaveformView* Wave(const char* role) {
    // Widgets are found through the renderer by the element name the practice gives each role. The
    // result is null if the widget is missing or of another type.
    return qobject_cast<TWaveformView*>(world->Renderer().WidgetOf(practice->Name(role)));
  }
  QAbstractButton* Button(int index) {
    // Button 3 starts and stops recording, and button 2 replays the learner's recording, enabled
    // only once one exists.
    return qobject_cast<QAbstractButton*>(world->Renderer().WidgetOf(practice->Name(TOralPractice::kButtonRoles[index])));
  }
  // The outputs of the world in the order made: practice, words, music.
  TVirtualAudioOutput& PracticeOutput() { return *sound.made[sound.made.size() - 3]; }

  // A manual clock fixes time for the test.
  testing::ManualClockScope clock{45000.5};
  testing::TemporaryFolder folder;
  TDataCenterLink link{DataPaths{folder.Path()}};
  testing::ScriptedDialogs dialogs;
  testing::TVirtualOutputs sound;
  TFakeAudioInput* input = nullptr;
  TUserBook* book = nullptr;
  std::unique_ptr<TfrmZavoDuzade> window;
  TReciteWorld* world = nullptr;
  TOralPractice* practice = nullptr;
};

TEST_F(SpeakingPracticeTest, RecordingShowsTheLevelThenBothWaveformsAndTheOwnButtonReplaysIt) {
  TWaveformView* standard = Wave(TOralPractice::kStandardWaveRole);
  TWaveformView* own = Wave(TOralPractice::kOwnWaveRole);
  ASSERT_TRUE(standard && own);
  EXPECT_TRUE(standard->isVisible());
  EXPECT_EQ(own->height(), TOralPractice::kWaveHeight);
  auto* reading = qobject_cast<QTextBrowser*>(world->Renderer().WidgetOf(screen::Element(screen::kReading)));
  ASSERT_NE(reading, nullptr);
  EXPECT_TRUE(reading->isVisible());
  EXPECT_FALSE(reading->toPlainText().isEmpty());
  ASSERT_TRUE(Button(2) && Button(3));
  EXPECT_FALSE(Button(2)->isEnabled());
  EXPECT_EQ(Button(3)->text(), QStringLiteral("开始录音(Enter)"));

  // Return starts recording: the input becomes active, the own waveform records and the button
  // offers to stop.
  window->HandleKey(Qt::Key_Return, Qt::NoModifier);
  ASSERT_TRUE(input->Active());
  EXPECT_TRUE(own->Recording());
  EXPECT_EQ(Button(3)->text(), QStringLiteral("停止录音(Enter)"));
  input->DeliverLevel(16000, 44100);
  // Three level intervals give the view time to take up the delivered level of 16000 (at 44100
  // Hz).
  QTest::qWait(TWaveformView::kLevelIntervalMs * 3);
  EXPECT_EQ(own->ShownLevel(), 16000);

  QTest::mouseClick(Button(3), Qt::LeftButton);  // the button is the Enter key
  EXPECT_FALSE(input->Active());
  EXPECT_FALSE(own->Recording());
  EXPECT_FALSE(own->Peaks().empty());
  // Peaks are kept at most one per pixel of the view's width.
  EXPECT_LE(static_cast<int>(own->Peaks().size()), own->width());
  ASSERT_TRUE(Button(2)->isEnabled());
  QTest::mouseClick(Button(2), Qt::LeftButton);
  // Two channels single out the learner's recording among the practice output's sounds.
  EXPECT_EQ(PracticeOutput().format.channels, 2) << "the learner's recording plays";
  EXPECT_EQ(PracticeOutput().CurrentState(), IAudioOutput::State::Playing);
  EXPECT_EQ(practice->Media()->StatusText(), "播放您的发音...");
}

TEST_F(SpeakingPracticeTest, EscWhileRecordingStopsTheMicrophone) {
  // Escape during a recording stops the microphone.
  window->HandleKey(Qt::Key_Return, Qt::NoModifier);
  ASSERT_TRUE(input->Active());
  window->HandleKey(Qt::Key_Escape, Qt::NoModifier);
  EXPECT_FALSE(input->Active());
}

}  // namespace
}  // namespace zidezo::app
