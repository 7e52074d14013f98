// The look-up modes driven by command codes: search, relations, categories, examples, word
// information and dictionary entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "EngineFixture.h"
#include "base/Clock.h"
#include "crypto/CompressedBlob.h"
#include "learners/DataCenter.h"
#include "learners/WordLookup.h"
#include "reciting/RecordRule.h"
#include "reciting/modes/BookModes.h"
#include "reciting/modes/StandardStrategy.h"
#include "reciting/modes/LookupModes.h"
#include "reciting/modes/WordModes.h"

namespace zidezo::testing {
namespace {

// BookOf numbers its words from here, and its Zidezo insert takes every library word with a number
// from here upward. Words added by an earlier BookOf in the same test would therefore join the
// later book too.
constexpr int kFirstFixtureWord = 900001;

// Library words of the fixture, numbered from 900001 in this order.
struct FixtureWord {
  std::string name;
  std::string translation;
  // WORD_CLASS holds category numbers between commas, as ",n,m,"; a lone comma is the empty list.
  std::string sharedCategories = ",";
};

class LookupModeTest : public EngineFixture {
 protected:
  // Adds the words to the library and makes a book of them; returns the book.
  TUserBook& BookOf(const std::string& name, const std::vector<FixtureWord>& words) {
    // Word i gets number 900001 + i, so the second word of a test is kFirstFixtureWord + 1.
    for (std::size_t i = 0; i < words.size(); ++i) {
      EXPECT_TRUE(center->Channel().ExecSql(
          "insert into TotalWords (WORD_ID, WORD_NAME, WORD_TRANS, WORD_CLASS, WORD_EXAMPLE) values (?, ?, ?, ?, '')",
          {Int(kFirstFixtureWord + static_cast<int>(i)), Text(words[i].name), Text(words[i].translation),
           Text(words[i].sharedCategories)}))
          << center->Channel().LastError();
    }
    // MakeBook with 0 items adds no library word ("limit 0") but still sets the book's
    // configuration. The next insert then adds the fixture words as new rows with speed 12 and
    // never-dates.
    TUserBook& book = MakeBook(name, 0);
    EXPECT_TRUE(center->Channel().ExecSql(
        "insert into Zidezo (User_ID, BOOK_ID, REFERENCE_ID, BOOK_INDEX, WORD_NAME, Word_Index, Word_Frequency, "
        "RANDOM_NUM, ABILITY, WORD_ROUND, State, Speed, UPDATE_DATE, Real_Date) "
        "select ?, ?, WORD_ID, 1, WORD_NAME, WORD_ID, 0, 0, 0, 0, 0, 12, ?, ? from TotalWords where WORD_ID >= ?",
        {Int(learner->Number()), Int(book.Number()), Real(kNeverDate), Real(kNeverDate), Int(kFirstFixtureWord)}));
    return book;
  }

  template <typename Mode>
  Mode* TopAs() {
    // Gives nullptr when the top mode is of another kind, so callers assert on the result before
    // using it.
    return dynamic_cast<Mode*>(world->TopMode());
  }

  // The scripted dialog answers the next find request from this queue, so the request must be
  // queued before Ctrl+F opens the dialog.
  void Find(const std::string& text, bool whole_dictionary = false) {
    dialogs.finds.push_back({text, whole_dictionary, false});
    Press('F', vk::kModifierCtrl);
  }

  int RelationWordCount(int group) {
    return Count("select count(*) from RelationWord where USER_ID = ? and RELATION_ID = ?", {Int(learner->Number()), Int(group)});
  }
};

// "&" needs both terms. "zzap*" matches zzapple and zzapricot, and the second term matches the
// translations of zzapple and zzgrape, so only zzapple holds both. The memory-state label shows
// the ampersand doubled.
TEST_F(LookupModeTest, SearchWithAmpersandAndWildcardsFindsBothTermsAndShowsTheTextLiterally) {
  TUserBook& book = BookOf("查找", {{"zzapple", "苹果"}, {"zzapricot", "杏"}, {"zzbanana", "香蕉"}, {"zzgrape", "葡萄 苹果"}});
  Open(book);
  Find("zzap* & 苹果");
  auto* search = TopAs<TSearchStrategy>();
  ASSERT_NE(search, nullptr);
  EXPECT_EQ(Names(), std::vector<std::string>{"zzapple"});
  EXPECT_EQ(Status(screen::kMemoryState), "zzap* && 苹果");
  EXPECT_EQ(Status(screen::kBookState), "查找2");
  // "|" and "?" widen it; the whole dictionary names the learner's dictionary.
  Press(vk::kEscape);
  // "?" stands for one character and "|" takes either side, giving zzapple and zzbanana. Searching
  // the whole dictionary changes the book name label to the learner's dictionary.
  Find("zzap?le | zzb*", true);
  EXPECT_EQ(Names(), (std::vector<std::string>{"zzapple", "zzbanana"}));
  EXPECT_EQ(Status(screen::kBookName), "[" + learner->Name() + "]词典");
}

// A text of blanks pushes no mode. The second Ctrl+F finds the request queue empty, which the
// dialog treats as cancelled.
TEST_F(LookupModeTest, BlankSearchIsNotPushedAndCancelChangesNothing) {
  TUserBook& book = BookOf("空白", {{"zzone", "一"}});
  Open(book);
  Find("   ");
  EXPECT_EQ(world->ModeCount(), 1);
  Press('F', vk::kModifierCtrl);  // cancelled: the script has no request
  EXPECT_EQ(world->ModeCount(), 1);
}

// Neither B nor Z pushes a mode when the word has nothing to list, and no message is needed for
// the count to stay 1.
TEST_F(LookupModeTest, AntonymKeyOnAWordWithoutAntonymsDoesNothing) {
  TUserBook& book = BookOf("反义", {{"zzlonely", "孤独"}});
  Open(book);
  Press('B');
  Press('Z');
  EXPECT_EQ(world->ModeCount(), 1);
}

// The 73 words zzw100 to zzw172 are more than one screen, so the search shows only its first page.
// Ctrl+S stores all 73 as one relation group named by the search text, and replaces the search
// with a relation mode, so the count stays 2. The saved-count message appears only after a Tick.
TEST_F(LookupModeTest, CtrlSSavesEveryResultNotOnlyThePageShownAsARelationGroup) {
  std::vector<FixtureWord> words;
  for (int i = 0; i < 73; ++i) words.push_back({"zzw" + std::to_string(100 + i), "词"});
  TUserBook& book = BookOf("保存", words);
  Open(book);
  Find("zzw*");
  ASSERT_NE(TopAs<TSearchStrategy>(), nullptr);
  EXPECT_LT(Names().size(), 73u) << "a screen of the first page is shown";
  Press('S', vk::kModifierCtrl);
  auto* relation = TopAs<TRelationStrategy>();
  ASSERT_NE(relation, nullptr);
  ASSERT_EQ(relation->Groups().size(), 1u);
  const int group = relation->Groups()[0];
  EXPECT_EQ(RelationWordCount(group), 73);
  EXPECT_EQ(center->Channel().QueryText("select RELATION_CONTENT from Relation where USER_ID = ? and RELATION_ID = ?",
                                        {Int(learner->Number()), Int(group)}).value_or(""),
            "zzw*");
  EXPECT_EQ(world->ModeCount(), 2) << "the search was replaced";
  world->Tick();
  EXPECT_EQ(Status(screen::kWordMarkers), "已保存 73 个");
  EXPECT_EQ(Status(screen::kMemoryState), "[zzw*]");
  // A group of its own starts with its answers shown.
  EXPECT_EQ(Answer(0), "词");
}

// Each "|长" is 2 characters but 4 UTF-8 bytes. The stored name keeps 120 characters, zzlong plus
// 57 repeats, which is 6 + 57 * 4 = 234 bytes, and so ends on a character boundary.
TEST_F(LookupModeTest, GroupNamesAreCutAtCharactersNotBytes) {
  TUserBook& book = BookOf("长名", {{"zzlong", "长"}});
  Open(book);
  std::string text = "zzlong";
  for (int i = 0; i < 130; ++i) text += "|长";
  Find(text);
  Press('S', vk::kModifierCtrl);
  auto* relation = TopAs<TRelationStrategy>();
  ASSERT_NE(relation, nullptr);
  const std::string name = center->Channel()
                               .QueryText("select RELATION_CONTENT from Relation where RELATION_ID = ? and USER_ID = ?",
                                          {Int(relation->Groups()[0]), Int(learner->Number())})
                               .value_or("");
  EXPECT_EQ(name, text.substr(0, 6 + 57 * 4)) << "120 characters: zzlong and 57 times |长";
}

// The group is built through WordInformation before the book opens, so R finds it on zzred. Ctrl+3
// sets hardness 3. N asks for confirmation: a no keeps both words and the mode, while a yes
// removes the group's words and its Relation row and drops back to the book mode.
TEST_F(LookupModeTest, DeletingTheLastRelationClosesTheModeAndCancelKeepsIt) {
  TUserBook& book = BookOf("关联", {{"zzred", "红"}, {"zzblue", "蓝"}});
  TWordInformation& information = learner->WordInformation();
  const int group = information.NextRelationNumber();
  ASSERT_TRUE(information.NewRelation(group, "颜色"));
  ASSERT_TRUE(information.AddWordToRelation(kFirstFixtureWord, group));
  ASSERT_TRUE(information.AddWordToRelation(kFirstFixtureWord + 1, group));
  Open(book);
  Press('R');
  ASSERT_NE(TopAs<TRelationStrategy>(), nullptr);
  EXPECT_EQ(Status(screen::kMemoryState), "zzred[颜色]");
  EXPECT_EQ(Status(screen::kMemoryScore), "未定");
  Press('3', vk::kModifierCtrl);
  EXPECT_EQ(Status(screen::kMemoryScore), "中等");
  EXPECT_EQ(information.RelationHardness(group), 3);
  dialogs.answers.push_back(false);
  Press('N');
  EXPECT_EQ(RelationWordCount(group), 2);
  EXPECT_EQ(world->ModeCount(), 2);
  dialogs.answers.push_back(true);
  Press('N');
  EXPECT_EQ(RelationWordCount(group), 0);
  EXPECT_EQ(Count("select count(*) from Relation where RELATION_ID = ? and USER_ID = ?", {Int(group), Int(learner->Number())}), 0);
  EXPECT_EQ(world->ModeCount(), 1);
  EXPECT_NE(AsBookMode(world->TopMode()), nullptr);
}

// zzcherry has both categories and zzplum only red. The filter key takes the 1-based position of
// the category in ListCategoryNames, not its number, and SetKey gets the value before the key.
// Under the fruit filter only zzcherry shows. C starts at the next category, red, and lists both
// of red's words. Ctrl+5 sets red's hardness.
TEST_F(LookupModeTest, CategoryKeyUnderAFilterStartsAfterTheFilteredCategory) {
  TWordInformation& information = learner->WordInformation();
  const int fruit = information.NewCategory("水果");
  const int red = information.NewCategory("红色");
  const std::string both = "," + std::to_string(fruit) + "," + std::to_string(red) + ",";
  TUserBook& book = BookOf("分类", {{"zzcherry", "樱桃"}, {"zzplum", "李子"}});
  ASSERT_TRUE(center->Channel().ExecSql(
      "insert into UserWordInfo (User_ID, Word_ID, Relation_Count, CategoryContent, ReciteCount) values (?, ?, 0, ?, 0)",
      {Int(learner->Number()), Int(kFirstFixtureWord), Text(both)}));
  ASSERT_TRUE(center->Channel().ExecSql(
      "insert into UserWordInfo (User_ID, Word_ID, Relation_Count, CategoryContent, ReciteCount) values (?, ?, 0, ?, 0)",
      {Int(learner->Number()), Int(kFirstFixtureWord + 1), Text("," + std::to_string(red) + ",")}));
  // The filter is the first of the learner's categories: "水果".
  int position = 0;
  const auto listed = information.ListCategoryNames();
  for (std::size_t i = 0; i < listed.size(); ++i) {
    if (listed[i].number == fruit) position = static_cast<int>(i) + 1;
  }
  ASSERT_GT(position, 0);
  ASSERT_TRUE(book.Config().SetKey(learner->Number(), book.Number(), position, BookKey::kCategoryFilter));
  Open(book);
  ASSERT_EQ(Names(), std::vector<std::string>{"zzcherry"});
  Press('C');
  auto* category = TopAs<TCategoryStrategy>();
  ASSERT_NE(category, nullptr);
  EXPECT_EQ(category->CurrentCategory(), red);
  EXPECT_EQ(Status(screen::kMemoryState), "zzcherry[红色]");
  EXPECT_EQ(Names(), (std::vector<std::string>{"zzcherry", "zzplum"}));
  Press('5', vk::kModifierCtrl);
  EXPECT_EQ(information.CategoryHardness(red), 5);
  // On the word with one category, under the same filter, C has nothing new to show.
  Press(vk::kEscape);
  Press(vk::kDown);
  EXPECT_EQ(world->ModeCount(), 1);
}

// Score 4 and speed 12 give 4 * 12 = 48 hours, converted to days by kDayPerHour and added to
// UPDATE_DATE 45000.25. The last time is read from UPDATE_DATE, whose .25 of a day is 06:00, and
// not from Real_Date.
TEST_F(LookupModeTest, NextAppearanceOfScoreFourAndRateTwelveIsWhenTheSelectionFindsItDue) {
  TUserBook& book = BookOf("词况", {{"zzinfo", "信息"}, {"zznever", "从未"}});
  const auto set = [&](int key, int value) { ASSERT_TRUE(book.Config().SetKey(learner->Number(), book.Number(), value, key)); };
  set(BookKey::kUseItemSpeed, 1);
  set(BookKey::kAbilityLimit, 20);
  set(BookKey::kBookMode, kAllMode);
  ASSERT_TRUE(center->Channel().ExecSql(
      "update Zidezo set ABILITY = 4, Speed = 12, WORD_ROUND = 3, UPDATE_DATE = 45000.25, Real_Date = 45000.3 "
      "where User_ID = ? and BOOK_ID = ? and REFERENCE_ID = ?",
      {Int(learner->Number()), Int(book.Number()), Int(kFirstFixtureWord)}));
  Open(book);
  Press('Q');
  auto* info = TopAs<TWordInfoStrategy>();
  ASSERT_NE(info, nullptr);
  std::map<std::string, std::string> table(info->Table().begin(), info->Table().end());
  const double next = 45000.25 + 4 * 12 * kDayPerHour;  // 48 hours of the due rule
  EXPECT_EQ(table["下次出现"], FormatDayNumber(next, "YY-MM-DD HH:NN:SS"));
  EXPECT_EQ(table["上次时间"], "23-03-15 06:00:00");
  EXPECT_EQ(table["速率"], "12");
  EXPECT_EQ(table["遍数"], "3");
  // The selection agrees: due from that moment, not a minute before.
  set(BookKey::kBookMode, kPlanMode);
  // The clock is saved and restored so later steps see the real time. One minute before the due
  // moment and one second after, the plan selection differs by exactly one word: zzinfo.
  const double now = Now();
  clock.Clock().Set(next - 1.0 / 1440);
  const int before = CountSelection(book, kPlanMode).value_or(-1);
  clock.Clock().Set(next + 1.0 / 86400);
  const int after = CountSelection(book, kPlanMode).value_or(-1);
  clock.Clock().Set(now);
  EXPECT_EQ(after - before, 1);
  // A word never answered never appeared.
  Press(vk::kEscape);
  Press(vk::kDown);
  Press('Q');
  info = TopAs<TWordInfoStrategy>();
  ASSERT_NE(info, nullptr);
  std::map<std::string, std::string> never(info->Table().begin(), info->Table().end());
  EXPECT_EQ(never["下次出现"], "从未");
  EXPECT_EQ(never["上次时间"], "从未");
}

struct TSentenceSearchCase {
  const char* name;
  const char* sentence;
  std::vector<std::string> found;  // sorted
  friend void PrintTo(const TSentenceSearchCase& row, std::ostream* out) { *out << row.name; }
};

class SentenceWordSearch : public LookupModeTest, public ::testing::WithParamInterface<TSentenceSearchCase> {};

// Regression: the words of a sentence kept the punctuation next to them, and every contraction was
// dropped, so "Good morning." found only "good" and "I'm sorry." nothing.
TEST_P(SentenceWordSearch, PunctuationAndContractionsMissedFaultFindTheWords) {
  // The library has the other words.
  TUserBook& book = BookOf("句子词", {{"am", "是"}, {"I'm", "我是"}});
  Open(book);
  TSearchRequest request;
  request.kind = TSearchKind::kSentence;
  request.text = GetParam().sentence;
  world->PushMode(std::make_unique<TSearchStrategy>(*world, &book, request));
  std::vector<std::string> found = Names();
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, GetParam().found);
}

INSTANTIATE_TEST_SUITE_P(
    Sentences, SentenceWordSearch,
    ::testing::Values(TSentenceSearchCase{"full_stop", "Good morning.", {"good", "morning"}},
                      TSentenceSearchCase{"contraction_whole_and_parts", "I'm sorry.", {"I", "I'm", "am", "sorry"}},
                      TSentenceSearchCase{"typographic_apostrophe_and_negation", "Don\u2019t!", {"do", "not"}},
                      TSentenceSearchCase{"chinese_punctuation", "\u201CSorry\u201D\uFF0C", {"sorry"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Regression: categories given in a covering mode were not read again by the book's mode, whose
// "." mark and C tip stayed as they were.
TEST_F(LookupModeTest, CategoryEditedInACoveringModeNotReReadFaultShowsOnTheBooksRow) {
  // Category display must be on for the book row to carry the "." mark checked below.
  ASSERT_TRUE(learner->Config().SetKey(UserKey::kShowCategories, 1));
  TUserBook& book = BookOf("分类", {{"zzcategory", "分类"}});
  Open(book);
  ASSERT_EQ(screen.Grid().Cells(0, 0), "zzcategory");
  Find("zzcategory");
  ASSERT_NE(TopAs<TSearchStrategy>(), nullptr);
  // G in the search mode takes ",7," from the scripted text dialog as the word's categories. After
  // Escape, the book mode must read the word again to show the mark and the count.
  dialogs.texts = {",7,"};
  Press('G');
  Press(vk::kEscape);
  ASSERT_EQ(world->ModeCount(), 1);
  EXPECT_EQ(screen.Grid().Cells(0, 0), "zzcategory.");
  EXPECT_EQ(world->CurrentItem()->CategoryCount(), 1) << "the C tip needs the category";
}

// The example mode reads its two rows from the example channel, not from WORD_EXAMPLE. A row shows
// only its first line until Space opens both lines. Enter on the second row, without the edit
// right, only gives a message: the stored example and translationChanged stay as they were.
TEST_F(LookupModeTest, EnterOnAnExampleWithoutTheEditRightStoresNothing) {
  TUserBook& book = BookOf("例句", {{"zzexample", "例"}});
  ASSERT_TRUE(center->Channel().ExecSql("update TotalWords set WORD_EXAMPLE = ? where WORD_ID = ?",
                                        {Text("An old one.\r\n旧的。"), Int(kFirstFixtureWord)}));
  TAdoChannel* examples = center->Lookup().ExampleChannel();
  ASSERT_NE(examples, nullptr);
  ASSERT_TRUE(examples->ExecSql("insert into Example (WORD_ID, Example_Index, EXAMPLE_Content) values (?, 1, ?), (?, 2, ?)",
                                {Int(kFirstFixtureWord), Text("First example.\r\n第一个。"), Int(kFirstFixtureWord),
                                 Text("Second example.\r\n第二个。")}));
  ASSERT_FALSE(learner->MayEditDictionary());
  Open(book);
  Press('A');
  auto* mode = TopAs<TExampleStrategy>();
  ASSERT_NE(mode, nullptr);
  ASSERT_EQ(mode->Rows().size(), 2u);
  EXPECT_EQ(screen.Grid().Cells(0, 0), "First example.");
  Press(vk::kSpace);
  EXPECT_EQ(screen.Grid().Cells(0, 0), "First example.\r\n第一个。");
  Press(vk::kDown);
  Press(vk::kReturn);
  ASSERT_FALSE(dialogs.messages.empty());
  EXPECT_EQ(dialogs.messages.back(), "您没有修改词典的权限，例句没有改变。");
  EXPECT_EQ(center->Channel().QueryText("select WORD_EXAMPLE from TotalWords where WORD_ID = ?", {Int(kFirstFixtureWord)}).value_or(""),
            "An old one.\r\n旧的。");
  EXPECT_TRUE(world->translationChanged.empty());
  // A is not offered over the examples themselves.
  Press('A');
  EXPECT_EQ(world->ModeCount(), 2);
}

// The first entry is packed text, and the second is three raw bytes that cannot be unpacked, so it
// shows as unreadable. The numeric colour attribute does not reach the shown document. ReadingLink
// only queues its work, and nothing happens until the timer fires. A missing word gives a message
// and pushes nothing.
TEST_F(LookupModeTest, DictionaryLinkToAMissingWordSaysSoAndOpensNothing) {
  TUserBook& book = BookOf("词典", {{"zzentry", "条目"}, {"zzother", "其他"}});
  TAdoChannel* dictionary = center->Lookup().DictionaryChannel();
  ASSERT_NE(dictionary, nullptr);
  const std::string entry = "<html><body><p style=\"color:15924991\">entry</p>"
                            "<a href=\"{Marwendolicastra}///zzother\">other</a></body></html>";
  ASSERT_TRUE(dictionary->ExecSql("insert into Dictionary (WORD_ID, WORD_NOTE) values (?, ?), (?, ?)",
                                  {Int(kFirstFixtureWord), Blob(PackBlob(ToBytes(entry))), Int(kFirstFixtureWord + 1),
                                   Blob(Bytes{1, 2, 3})}));
  Open(book);
  Press('E');
  auto* mode = TopAs<TDictionarysStrategy>();
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(mode->Document().find("15924991"), std::string::npos);
  world->ReadingLink("{Marwendolicastra}///zzmissing");
  timers.FireAll(1);
  EXPECT_EQ(world->ModeCount(), 2);
  EXPECT_EQ(dialogs.messages.back(), "词典里没有单词“zzmissing”。");
  // A present word opens once the click returned; its damaged entry shows as unreadable.
  world->ReadingLink("{Marwendolicastra}///zzother");
  EXPECT_EQ(world->ModeCount(), 2);
  timers.FireAll(1);
  ASSERT_EQ(world->ModeCount(), 3);
  EXPECT_EQ(TopAs<TDictionarysStrategy>()->Document(), TDictionarysStrategy::kUnreadableText);
  // A push asked for while another mode came to the top is dropped; only web addresses open.
  Press(vk::kEscape);
  // The link is queued while the second dictionary mode is on top, then Escape changes the top
  // before the timer fires, so the push is dropped and only the book stays.
  world->ReadingLink("{Marwendolicastra}///zzother");
  Press(vk::kEscape);
  timers.FireAll(1);
  EXPECT_EQ(world->ModeCount(), 1);
  // E opens a dictionary mode again before two links of other kinds. Only the web address reaches
  // host.opened.
  world->KeyDown('E', 0);
  world->ReadingLink("file:///etc/passwd");
  world->ReadingLink("https://example.org/");
  EXPECT_EQ(host.opened, std::vector<std::string>{"https://example.org/"});
}

}  // namespace
}  // namespace zidezo::testing

namespace zidezo::testing {
namespace {

// The English explanations: a stored entry of the installation first, WordNet next.
class EnglishExplanationTest : public LookupModeTest {};

// "went" has no stored entry, so E reads WordNet. The document holds the base form "go" in bold,
// its gloss and the WordNet source note.
TEST_F(EnglishExplanationTest, KeyEExplainsAWordWithoutStoredEntryThroughWordNetsBaseForm) {
  ASSERT_TRUE(center->Dictionary().WordNet().Available()) << "WordNet is not installed";
  TUserBook& book = BookOf("英英", {{"went", "去（过去式）"}});
  Open(book);
  Press('E');
  auto* mode = TopAs<TDictionarysStrategy>();
  ASSERT_NE(mode, nullptr);
  EXPECT_NE(mode->Document().find("change location; move, travel, or proceed"), std::string::npos);
  EXPECT_NE(mode->Document().find("<b>go</b>"), std::string::npos);
  EXPECT_NE(mode->Document().find("WordNet 3.0"), std::string::npos);
}

// With a stored entry for the word, E shows it and no WordNet text. Summary returns the body text
// of that entry.
TEST_F(EnglishExplanationTest, AStoredDictionaryEntryWinsOverWordNet) {
  TUserBook& book = BookOf("自有", {{"went", "去（过去式）"}});
  TAdoChannel* dictionary = center->Lookup().DictionaryChannel();
  ASSERT_NE(dictionary, nullptr);
  ASSERT_TRUE(dictionary->ExecSql("insert into Dictionary (WORD_ID, WORD_NOTE) values (?, ?)",
                                  {Int(kFirstFixtureWord), Blob(PackBlob(ToBytes("<html><body>our own entry</body></html>")))}));
  Open(book);
  Press('E');
  auto* mode = TopAs<TDictionarysStrategy>();
  ASSERT_NE(mode, nullptr);
  EXPECT_NE(mode->Document().find("our own entry"), std::string::npos);
  EXPECT_EQ(mode->Document().find("WordNet"), std::string::npos);
  EXPECT_EQ(center->Dictionary().Summary(kFirstFixtureWord, "went"), "our own entry");
}

// Pointing WordNet at a folder that does not exist makes it unavailable. E then pushes nothing and
// shows no message, while the popup's dictionary button still pushes a mode that shows
// kNoEnglishExplanation.
TEST_F(EnglishExplanationTest, WithoutWordNetKeyEIsOffAndThePopupButtonSaysThereIsNone) {
  TemporaryFolder elsewhere;
  center->Dictionary().UseWordNetFolder(elsewhere.Path() / "missing");
  TUserBook& book = BookOf("无词典", {{"went", "去（过去式）"}});
  Open(book);
  Press('E');
  EXPECT_EQ(world->ModeCount(), 1);
  EXPECT_TRUE(dialogs.messages.empty());
  world->WordPopupButton(TWordPopupButton::Dictionary, "studies");
  auto* mode = TopAs<TDictionarysStrategy>();
  ASSERT_NE(mode, nullptr);
  EXPECT_NE(mode->Document().find(kNoEnglishExplanation), std::string::npos);
  EXPECT_TRUE(dialogs.messages.empty());
}

// Synonyms and antonyms are turned on. zzgood's empty translation makes the answer take WordNet's
// lists, marked with the source. The word with its own meaning gets no bracketed list at all.
TEST_F(EnglishExplanationTest, AnImportedWordWithoutMeaningShowsWordNetsSynonymsAndAntonymsMarkedAsSuch) {
  ASSERT_TRUE(center->Dictionary().WordNet().Available());
  TUserBook& book = BookOf("导入近反", {{"good", ""}, {"bad", "adj. 坏的"}});
  book.Config().Set(BookKey::kShowSynonyms, 1);
  book.Config().Set(BookKey::kShowAntonyms, 1);
  Open(book);
  auto* mode = dynamic_cast<TStandardStrategy*>(world->TopMode());
  ASSERT_NE(mode, nullptr);
  std::unique_ptr<TWord> good = book.LoadItem(kFirstFixtureWord);
  std::unique_ptr<TWord> bad = book.LoadItem(kFirstFixtureWord + 1);
  ASSERT_TRUE(good && bad);
  const std::string answer = mode->AnswerText(*good, false);
  EXPECT_NE(answer.find("【近】goodness, commodity"), std::string::npos) << answer;
  EXPECT_NE(answer.find("【反】evil, bad (WordNet)"), std::string::npos) << answer;
  EXPECT_NE(answer.find("(WordNet)"), std::string::npos) << answer;
  // A word with a meaning of its own keeps its own, empty, lists.
  EXPECT_EQ(mode->AnswerText(*bad, false).find("【"), std::string::npos) << mode->AnswerText(*bad, false);
}

// Q on a word with an empty meaning puts a WordNet explanation into the answer column of the first
// row of the word information table.
TEST_F(EnglishExplanationTest, WordInformationExplainsAWordThatHasNoMeaningOfItsOwn) {
  ASSERT_TRUE(center->Dictionary().WordNet().Available());
  TUserBook& book = BookOf("导入", {{"children", ""}});
  Open(book);
  Press('Q');
  ASSERT_NE(TopAs<TWordInfoStrategy>(), nullptr);
  EXPECT_NE(screen.Grid().Cells(1, 0).find("【英】n. (child) a young person of either sex"), std::string::npos)
      << screen.Grid().Cells(1, 0);
}

}  // namespace
}  // namespace zidezo::testing
