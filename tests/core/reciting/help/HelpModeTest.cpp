/*
 * Tests the help mode that shows the manual's topics: paging in chapter and sequence order, the
 * back history over followed links, each kind of link, opening from F1 or a bar button, and its
 * effect on the modes below it. The fixture reads the shown topic from THelpStrategy and follows
 * links by passing href texts to world->ReadingLink. ShippedOrder builds the expected order
 * straight from the manual index in the reference data. Further tests damage or empty the Help
 * table to check the fallback texts, parse link markers on their own, and check that every help
 * code a book mode or tip names loads a non-empty document.
 */
#include <set>

#include "../engine/EngineFixture.h"
#include "learners/HelpManual.h"
#include "learners/Tips.h"
#include "reciting/help/HelpLinks.h"
#include "reciting/help/HelpStrategy.h"
#include "reciting/modes/LookupModes.h"
#include "reciting/modes/StatisticsModes.h"
#include "reciting/modes/WordModes.h"
#include "reciting/modes/BookModes.h"

namespace zidezo::testing {
namespace {

// Topic codes used as they stand; the tests follow them as link targets or expect them as the
// topic a key or button opens.
constexpr const char* kStandardTopic = "4212A2F0F5747667760FD1CACAF8626A";
constexpr const char* kEscTopic = "9BFCDFAA82B56FC5AE608CDDCB56E2BF";
constexpr const char* kStatesTopic = "E8E257B54C45500F4612392DB7B2030D";
constexpr const char* kScoresTopic = "3C15613105671E9FA15C7CED4C44126B";
constexpr const char* kLockTopic = "C7A8E0800AD48C9E5205B031111DAFF4";

class HelpMode : public EngineFixture {
 protected:
  // Null when the top mode is not the help mode.
  THelpStrategy* Help() { return dynamic_cast<THelpStrategy*>(world->TopMode()); }
  std::string Shown() {
    const THelp* topic = Help() ? Help()->ShownTopic() : nullptr;
    return topic ? topic->code : "<none>";
  }
  const TScreenElement& Reading() const { return *screen.Find(screen::Element(screen::kReading)); }
  const TScreenElement& List() const { return *screen.Find(screen::Element(screen::kWordList)); }
  // Starts the world only if no earlier step did; an empty code leaves the choice of topic to
  // ShowHelp.
  void OpenManual(const std::string& code = {}) {
    if (!world) StartWorld();
    world->ShowHelp(code);
    ASSERT_NE(Help(), nullptr);
  }
  void Follow(const std::string& target) { world->ReadingLink(target); }
  // The shipped topics in chapter and sequence order.
  std::vector<std::string> ShippedOrder() {
    // Read from the reference data directory, apart from the mode under test; the pairs compare
    // chapter first, then sequence.
    auto entries = ReadManualIndex(ReferenceDataDir());
    std::sort(entries.begin(), entries.end(), [](const TManualEntry& a, const TManualEntry& b) {
      return std::pair(a.chapter, a.sequence) < std::pair(b.chapter, b.sequence);
    });
    std::vector<std::string> codes;
    for (const TManualEntry& entry : entries) codes.push_back(entry.code);
    return codes;
  }
};

TEST_F(HelpMode, AnEmptyStackShowsTheManualWithTheHintHowToChooseABook) {
  StartWorld();
  world->Show();
  ASSERT_NE(Help(), nullptr);
  EXPECT_EQ(world->ModeCount(), 1);
  EXPECT_EQ(Shown(), ShippedOrder().front());
  EXPECT_TRUE(Reading().visible);
  EXPECT_TRUE(Reading().html);
  EXPECT_FALSE(List().visible);
  // The reading pane takes the list's width while the list is hidden.
  EXPECT_EQ(Reading().width, List().width);
  EXPECT_NE(Reading().text.find(TQueueWorld::kNoBookText), std::string::npos);
  EXPECT_NE(Reading().text.find("Zidezo"), std::string::npos);
  EXPECT_EQ(Status(screen::kBookName), "[学生]第一章 Zidezo软件概况");
  Press(vk::kEscape);
  EXPECT_EQ(world->ModeCount(), 1) << "the bottom mode stays";
}

TEST_F(HelpMode, PagingWalksEveryTopicChapterByChapterAndNeverPastTheEnds) {
  OpenManual();
  const std::vector<std::string> order = ShippedOrder();
  std::vector<std::string> walked{Shown()};
  // One Right per topic after the first must walk the whole index in order.
  for (std::size_t i = 1; i < order.size(); ++i) {
    Press(vk::kRight);
    walked.push_back(Shown());
  }
  EXPECT_EQ(walked, order);
  EXPECT_EQ(Status(screen::kBookName), "[学生]第六章 层快捷键介绍");
  EXPECT_EQ(Status(screen::kPageCount), "6");
  // Next on the last topic stays there, and its page button is off.
  Press(vk::kNext);
  EXPECT_EQ(Shown(), order.back()) << "nothing after the last topic";
  EXPECT_FALSE(screen.PageButtons().next);
  Press(vk::kHome);
  EXPECT_EQ(Shown(), order.front());
  Press(vk::kHome);
  EXPECT_EQ(Shown(), order.front()) << "Home on the first topic stays there";
  Press(vk::kPrior);
  EXPECT_EQ(Shown(), order.front());
  Press(vk::kEnd);
  EXPECT_EQ(Shown(), order.back());
  Press(vk::kLeft);
  EXPECT_EQ(Shown(), order[order.size() - 2]);
}

TEST_F(HelpMode, BackGoesOverThreeLinksInTurnAndNeverPushesTheTopicItLeaves) {
  OpenManual();
  const std::string first = Shown();
  // Each followed link pushes the topic it leaves, so the history holds the first topic, then the
  // states and scores topics.
  for (const char* code : {kStatesTopic, kScoresTopic, kLockTopic}) Follow(std::string("$ReciteHelp$:") + code);
  EXPECT_EQ(Shown(), kLockTopic);
  EXPECT_EQ(Help()->BackHistory(), (std::vector<std::string>{first, kStatesTopic, kScoresTopic}));
  // UpPage and the Back key each pop one topic; once the history is empty, UpPage stays on the
  // first topic.
  Follow("$ReciteUpPage$:");
  EXPECT_EQ(Shown(), kScoresTopic);
  Press(vk::kBack);
  EXPECT_EQ(Shown(), kStatesTopic);
  Follow("$ReciteUpPage$:");
  EXPECT_EQ(Shown(), first);
  EXPECT_TRUE(Help()->BackHistory().empty());
  Follow("$ReciteUpPage$:");
  EXPECT_EQ(Shown(), first);
}

TEST_F(HelpMode, FollowsEveryKindOfLink) {
  OpenManual();
  Follow(std::string("$ReciteHelp$:") + kScoresTopic);
  EXPECT_EQ(Shown(), kScoresTopic);
  Follow("$ReciteHelp$:00000000000000000000000000000000");
  EXPECT_EQ(Shown(), kScoresTopic) << "an unknown code leaves the topic";

  // Without the setup dialogs, both links show the not-provided message.
  Follow("$ReciteBook$:3");
  Follow("$ReciteUser$:2");
  EXPECT_EQ(dialogs.messages, (std::vector<std::string>{"此功能尚未提供", "此功能尚未提供"}));
  // Where the dialogs exist they open on the link's focus group; a text that is no number is 1.
  host.setup_dialogs = true;
  // The number after the marker is the focus group; "x" is no number, so the user setup opens on
  // group 1.
  Follow("$ReciteBook$:15");
  Follow("$ReciteUser$:x");
  EXPECT_EQ(host.book_setups, (std::vector<int>{3, 15}));
  EXPECT_EQ(host.user_setups, (std::vector<int>{2, 1}));
  EXPECT_EQ(dialogs.messages.size(), 2u);

  // Only the https address is opened; the file address is refused with a message, the third so
  // far.
  Follow("$ReciteWeb$:https://example.org/zidezo");
  Follow("$ReciteWeb$:file:///etc/passwd");
  EXPECT_EQ(host.opened, (std::vector<std::string>{"https://example.org/zidezo"}));
  EXPECT_EQ(dialogs.messages.size(), 3u) << "a refused address says why";

  // NUMBEREX of SEQUENCE 6 is read before the trial so that it can be compared afterwards.
  const int stored_format = Count("select NUMBEREX from UserBookConfig where User_ID = ? and USERBOOK_ID = ? and SEQUENCE = 6",
                                  {Int(learner->Number()), Int(kHelpBook)});
  // A UserBook link opens the help book in a new mode with the link's format.
  Follow("$ReciteUserBook$:3");
  ASSERT_EQ(world->ModeCount(), 2);
  TStandardStrategy& trial = Top();
  EXPECT_EQ(trial.CurrentBook()->Number(), kHelpBook);
  EXPECT_EQ(trial.RequestedFormat(), 3);
  EXPECT_EQ(trial.HelpTopic(), "A44E356D716B1F9DEAD725B11DA7CF99");
  EXPECT_EQ(Count("select NUMBEREX from UserBookConfig where User_ID = ? and USERBOOK_ID = ? and SEQUENCE = 6",
                  {Int(learner->Number()), Int(kHelpBook)}),
            stored_format)
      << "the format is tried in memory only";
  Press(vk::kEscape);
  ASSERT_NE(Help(), nullptr);
  Follow("$ReciteUserBook$:four");
  EXPECT_EQ(Top().RequestedFormat(), 1) << "a number that is not one counts as 1";
}

// One parse case: the href, the expected kind and the expected target after the marker.
struct LinkCase {
  const char* name;
  const char* href;
  THelpLinkKind kind;
  const char* target;
};

class HelpLinkParsing : public ::testing::TestWithParam<LinkCase> {};

TEST_P(HelpLinkParsing, TheTargetStartsRightAfterItsOwnMarker) {
  // ParseHelpLink splits an href into its kind and the text after the marker; a plain address
  // carries no marker and gives kNone with an empty target.
  const THelpLink link = ParseHelpLink(GetParam().href);
  EXPECT_EQ(link.kind, GetParam().kind);
  EXPECT_EQ(link.target, GetParam().target);
}

INSTANTIATE_TEST_SUITE_P(
    Markers, HelpLinkParsing,
    ::testing::Values(LinkCase{"Help", "$ReciteHelp$:ABC", THelpLinkKind::kHelp, "ABC"},
                      LinkCase{"UpPage", "$ReciteUpPage$:", THelpLinkKind::kUpPage, ""},
                      LinkCase{"Book", "$ReciteBook$:12", THelpLinkKind::kBookSetup, "12"},
                      LinkCase{"User", "$ReciteUser$:7", THelpLinkKind::kUserSetup, "7"},
                      LinkCase{"UserBook", "$ReciteUserBook$:5", THelpLinkKind::kUserBook, "5"},
                      LinkCase{"WebWithItsTwelveCharacters", "$ReciteWeb$:http://a.example/x", THelpLinkKind::kWeb,
                               "http://a.example/x"},
                      LinkCase{"PlainAddress", "http://a.example/", THelpLinkKind::kNone, ""}),
    [](const ::testing::TestParamInfo<LinkCase>& info) { return info.param.name; });

TEST(HelpLinkNumbers, AnythingButAnIntegerCountsAsOne) {
  // IsWebAddress accepts the scheme in any letter case but needs something after it, and refuses
  // other schemes.
  EXPECT_EQ(HelpLinkNumber("9"), 9);
  EXPECT_EQ(HelpLinkNumber("x"), 1);
  EXPECT_EQ(HelpLinkNumber(""), 1);
  EXPECT_EQ(HelpLinkNumber("3a"), 1);
  EXPECT_TRUE(IsWebAddress("HTTPS://example.org"));
  EXPECT_FALSE(IsWebAddress("javascript:alert(1)"));
  EXPECT_FALSE(IsWebAddress("https://"));
}

TEST_F(HelpMode, F1FromTheStandardModeOpensItsTopicAndEscReturnsToTheSameScreen) {
  TUserBook& book = MakeBook("帮助", 10);
  Open(book);
  // Moves the selection to row 1, so the return after Esc can be checked.
  Press(vk::kDown);
  const std::vector<std::string> names = Names();
  Press(vk::kF1);
  ASSERT_NE(Help(), nullptr);
  EXPECT_EQ(Shown(), kStandardTopic);
  EXPECT_NE(Reading().text.find("K"), std::string::npos);
  EXPECT_EQ(Reading().text.find(TQueueWorld::kNoBookText), std::string::npos) << "a book is open below";
  // F1 inside the manual moves to kHelpModeTopic without pushing another mode.
  Press(vk::kF1);
  EXPECT_EQ(world->ModeCount(), 2) << "F1 in the manual moves to its own topic";
  EXPECT_EQ(Shown(), kHelpModeTopic);
  Press(vk::kEscape);
  ASSERT_EQ(world->ModeCount(), 1);
  // Back on the book mode: the reading pane is hidden and the list shows the same names and
  // selection.
  EXPECT_FALSE(Reading().visible);
  EXPECT_TRUE(List().visible);
  EXPECT_EQ(Names(), names);
  EXPECT_EQ(SelectedRow(), 1);
}

TEST_F(HelpMode, ACtrlClickOnABarButtonOpensTheTopicOfItsKeyOrOfTheMode) {
  TUserBook& book = MakeBook("按钮", 5);
  Open(book);
  const TCommandBar& bar = screen.CommandBar();
  // Finds the visible bar button whose tip has the key; if none has it, records a failure and
  // returns a static empty tip.
  const auto button_of = [&](int key) -> const TTip& {
    for (const TCommandButton* button : bar.VisibleButtons()) {
      if (button->tip && button->tip->key == key) return *button->tip;
    }
    ADD_FAILURE() << "no button for key " << key;
    static const TTip none;
    return none;
  };
  const TTip esc = button_of(vk::kEscape);
  // The true flag marks the click as a Ctrl-click, which opens the tip's own topic.
  world->TipClicked(esc, true);
  EXPECT_EQ(Shown(), kEscTopic);
  Press(vk::kEscape);
  const TTip pass = button_of(kBookSetupTipKey);  // a tip the bar always shows
  ASSERT_TRUE(pass.helpCode.empty());
  world->TipClicked(pass, true);
  EXPECT_EQ(Shown(), kStandardTopic) << "a tip without a topic opens the mode's";
  EXPECT_EQ(world->ModeCount(), 2);
}

TEST_F(HelpMode, KeepsItsOwnNotebookLinkAndLeavesTheBookModesAlone) {
  TUserBook& book = MakeBook("笔记", 5);
  Open(book);
  // Marks the book mode's link so that any sharing with the help mode would show.
  TNoteBookLink& below = *Top().Link();
  below.listNumber = 7;
  Press(vk::kF1);
  ASSERT_NE(Help(), nullptr);
  EXPECT_NE(Help()->Link().get(), &below);
  // A topic of the manual is no notebook list.
  EXPECT_EQ(Help()->Link()->listNumber, -1);
  Press(vk::kRight);
  EXPECT_EQ(Help()->Link()->listNumber, -1);
  Press(vk::kEscape);
  EXPECT_EQ(Top().Link()->listNumber, 7);
  const int word = Top().SelectedItem()->number;
  // J adds the selected word to notebook list 7, the list kept on the book mode's link.
  Press('J');
  EXPECT_EQ(Count("select count(*) from LinkWords where User_ID = ? and Link_ID = 7 and Word_ID = ?",
                  {Int(learner->Number()), Int(word)}),
            1);
}

TEST_F(HelpMode, TrialRegressionATrialShowsTheExampleWordsAndNeverBecomesTheStartBook) {
  TUserBook& own = MakeBook("自己的书", 3);
  Open(own);
  Press(vk::kF1);
  ASSERT_NE(Help(), nullptr);
  // Opens a trial of the help book from the manual, above the learner's own book.
  Follow("$ReciteUserBook$:1");
  ASSERT_EQ(Top().CurrentBook()->Number(), kHelpBook);
  EXPECT_FALSE(Names().empty()) << "the example notebook of a new installation holds a few library words";
  EXPECT_EQ(world->RecitedBook(), Top().CurrentBook()) << "the book setup link opens the trial's book";
  // A fresh world starts from what was stored, where the trial must not have become the start
  // book.
  world.reset();
  StartWorld();
  ASSERT_TRUE(world->OpenStartBook());
  EXPECT_EQ(Top().CurrentBook()->Number(), own.Number()) << "the next start opens the learner's own book";
}

TEST_F(HelpMode, TheBookSetupLinkNamesTheBookBeingRecitedAndNoneWithoutOne) {
  OpenManual();
  // Only the manual is open, so no book is being recited.
  EXPECT_EQ(world->RecitedBook(), nullptr);
  TUserBook& book = MakeBook("设置", 2);
  Open(book);
  Press(vk::kF1);
  ASSERT_NE(Help(), nullptr);
  EXPECT_EQ(world->RecitedBook(), &book);
}

TEST_F(HelpMode, EmptySelectionRegressionABookWithNothingDueSaysSoAndHowToChooseABook) {
  TUserBook& empty = MakeBook("空书", 0);
  Open(empty);
  EXPECT_TRUE(Names().empty());
  // The answer cell holds the nothing-to-recite text followed by the no-book hint.
  EXPECT_EQ(Answer(0), std::string(TStandardStrategy::kNothingToReciteText) + TQueueWorld::kNoBookText);
  // The row must be tall enough for every wrapped line of that text at the answer column's width.
  const int lines = metrics.LineCount({}, screen.Grid().ColWidth(1), Answer(0));
  EXPECT_GE(screen.Grid().RowHeight(0), lines * metrics.LineHeight({})) << "the text is not cut";
}

TEST_F(HelpMode, ADamagedTopicSaysSoAndTheManualGoesOn) {
  // Overwrites one topic's content with bytes that are not a valid blob.
  ASSERT_TRUE(center->Channel().ExecSql("update Help set Content = ? where HashCode = ?",
                                        {Blob(ToBytes("not a blob")), Text(kScoresTopic)}));
  OpenManual(kScoresTopic);
  EXPECT_EQ(Shown(), kScoresTopic);
  EXPECT_NE(Reading().text.find(THelpStrategy::kUnreadableText), std::string::npos);
  // Paging on leaves the damaged topic, and the next topic reads normally.
  Press(vk::kRight);
  EXPECT_NE(Shown(), kScoresTopic);
  EXPECT_EQ(Reading().text.find(THelpStrategy::kUnreadableText), std::string::npos);
}

TEST_F(HelpMode, AnEmptyHelpTableShowsOneLineAndPagingDoesNothing) {
  ASSERT_TRUE(center->Channel().ExecSql("delete from Help"));
  OpenManual(kStandardTopic);
  EXPECT_NE(Reading().text.find(THelpStrategy::kMissingManualText), std::string::npos);
  // With no topics stored, none of these keys moves, shows a topic or raises a message.
  for (int key : {vk::kRight, vk::kLeft, vk::kHome, vk::kEnd, vk::kBack, int('L')}) Press(key);
  EXPECT_EQ(Help()->ShownTopic(), nullptr);
  EXPECT_TRUE(dialogs.messages.empty());
  const TPageButtons& pages = screen.PageButtons();
  EXPECT_FALSE(pages.first || pages.prior || pages.next || pages.last);
}

TEST_F(HelpMode, AnUnknownCodeOpensAtTheFirstTopic) {
  OpenManual("FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF");
  EXPECT_EQ(Shown(), ShippedOrder().front());
}

TEST_F(HelpMode, EveryHelpCodeABuiltModeOrTipNamesHasAReadableTopic) {
  std::set<std::string> codes{kHelpModeTopic};
  StartWorld();
  // Ten word formats and four sentence formats, each built as a book mode to collect its topic and
  // its layer's tips.
  for (const int kind : {kWordBook, kSentenceBook}) {
    const int formats = kind == kWordBook ? 10 : 4;
    for (int format = 0; format < formats; ++format) {
      std::string error;
      TUserBook* book = learner->AddBook(kind, "格式" + std::to_string(kind) + "_" + std::to_string(format), false, 1,
                                         kind == kWordBook ? kWordDefaultsBook : kSentenceDefaultsBook,
                                         learner->Number(), error);
      ASSERT_NE(book, nullptr) << error;
      book->Config().Set(BookKey::kReciteFormat, format);
      const auto mode = CreateBookMode(*world, *book);
      codes.insert(mode->HelpTopic());
      for (const TTip& tip : learner->TipsOfLayer(mode->Layer(), book)) {
        if (!tip.helpCode.empty()) codes.insert(tip.helpCode);
      }
      // Tips are dropped before the next format's tips are read.
      learner->DropAllTips();
    }
  }
  for (const TTip& tip : learner->TipsOfLayer(kHelpLayer, nullptr)) {
    if (!tip.helpCode.empty()) codes.insert(tip.helpCode);
  }
  // Every non-empty code in the Tips table is added too.
  auto stored = center->Channel().Query("select distinct HashCode from Tips where HashCode <> ''");
  for (stored->First(); !stored->Eof(); stored->Next()) codes.insert(stored->AsText("HashCode"));
  for (const char* code : {kStatisticsTopic, kSearchTopic, kRelationTopic, kCategoryTopic, kExampleTopic,
                           kDictionaryTopic, kWordInfoTopic, kOriginTopic}) {
    codes.insert(code);
  }
  EXPECT_EQ(codes.size(), 29u) << "14 book formats, the manual, Esc, the states, printing, the sentence and oral layers, and the look-up and statistics modes";
  // Each code must load through THelpStore as a document with content.
  THelpStore store(center->Channel(), center->Keys().help);
  for (const std::string& code : codes) {
    const auto document = store.LoadContent(code);
    EXPECT_TRUE(document && !document->empty()) << code;
  }
}

}  // namespace
}  // namespace zidezo::testing
