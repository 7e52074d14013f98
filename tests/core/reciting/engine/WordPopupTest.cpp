/*
 * Tests the popup that a right click on a word of a shown answer opens, which texts are looked up
 * at all, and the popup's buttons. The fixture opens a five-word book and shows the first answer,
 * so each test starts with text to click. Clicks go to world->GridMouse, and the popups,
 * pronounced words and messages are read back from the test host and dialogs.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "reciting/VirtualKeys.h"

namespace zidezo::testing {
namespace {

class WordPopupFixture : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    Open(MakeBook("弹出", 5));
    Press(vk::kSpace);  // the first answer shows: "art. 这；那；该（定冠词）"
  }
  // A press on the first letter of the first row's answer.
  void PressAnswer(bool right) { world->GridMouse(TGridMouse{1, 0, right, 2, 2}); }
};

TEST_F(WordPopupFixture, ARightClickOnAWordOfTheAnswerShowsItsEntriesWithItsOwnSelected) {
  PressAnswer(true);
  ASSERT_EQ(host.popups.size(), 1u);
  const TWordPopup& popup = host.popups.front();
  // The dot after "art" is not part of the looked-up text.
  EXPECT_EQ(popup.text, "art");
  ASSERT_GE(popup.selected, 0);
  EXPECT_EQ(popup.entries[popup.selected].name, "art");
  // A left click closes the popup again.
  PressAnswer(false);
  EXPECT_GE(host.popups_closed, 1);
}

TEST_F(WordPopupFixture, ExaminationModeShowsNoPopup) {
  ASSERT_TRUE(learner->Config().SetKey(UserKey::kExaminationMode, 1));
  PressAnswer(true);
  EXPECT_TRUE(host.popups.empty());
}

TEST_F(WordPopupFixture, OnlyTextsOfLettersAndSpacesAreLookedUp) {
  // Empty text, spaces only, an apostrophe, a digit, Chinese and a hyphen are all refused.
  for (const char* text : {"", "  ", "don't", "a1", "中文", "x-ray"}) {
    EXPECT_FALSE(MakeWordPopup(center->Lookup(), learner->Number(), text)) << text;
  }
  const std::optional<TWordPopup> phrase = MakeWordPopup(center->Lookup(), learner->Number(), " look after ");
  ASSERT_TRUE(phrase);
  // Surrounding spaces are trimmed, and an inner space keeps the phrase whole.
  EXPECT_EQ(phrase->text, "look after");
}

TEST_F(WordPopupFixture, ThePronunciationButtonSpeaksTheEntryAndTheOthersOpenTheirModes) {
  world->WordPopupButton(TWordPopupButton::Pronounce, "article");
  EXPECT_EQ(host.pronounced.back(), "article");
  // A word the library has, so each of the three buttons opens a mode above the book mode, which
  // Esc closes again.
  const std::string art = LibraryNames(1).front();
  struct Case {
    TWordPopupButton button;
    const char* title;
  };
  for (const Case& c : {Case{TWordPopupButton::AllExamples, "例句"}, Case{TWordPopupButton::Dictionary, "英英"},
                        Case{TWordPopupButton::Information, "词况"}}) {
    world->WordPopupButton(c.button, art);
    ASSERT_EQ(world->ModeCount(), 2) << c.title;
    EXPECT_EQ(world->TopMode()->Title(), c.title);
    Press(vk::kEscape);
  }
  // A word the dictionary lacks is named in a message and opens nothing.
  dialogs.messages.clear();
  world->WordPopupButton(TWordPopupButton::Information, "zzqqx");
  EXPECT_EQ(dialogs.messages, (std::vector<std::string>{"词典里没有单词“zzqqx”。"}));
  EXPECT_EQ(world->ModeCount(), 1);
}

}  // namespace
}  // namespace zidezo::testing
