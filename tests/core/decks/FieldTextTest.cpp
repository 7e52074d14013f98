/*
 * Checks ReduceField and FieldHtml. ReduceField turns an Anki field's HTML into plain text and
 * collects the names of sounds and pictures it refers to. FieldHtml turns text back into field
 * HTML. Each case pairs input HTML with the expected text, sound names and picture names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decks/FieldText.h"

namespace zidezo::decks {
namespace {

struct FieldCase {
  const char* name;
  std::string html;
  std::string text;
  std::vector<std::string> sounds;
  std::vector<std::string> pictures;
};

class ReduceFieldTest : public testing::TestWithParam<FieldCase> {};

TEST_P(ReduceFieldTest, GivesTheTextAndTheReferences) {
  const TFieldText field = ReduceField(GetParam().html);
  EXPECT_EQ(field.text, GetParam().text);
  EXPECT_EQ(field.sounds, GetParam().sounds);
  EXPECT_EQ(field.pictures, GetParam().pictures);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, ReduceFieldTest,
    testing::Values(
        FieldCase{"TagsGoLineBreaksStay", "<b>n.</b> 苹果<br>adj. <i>红的</i><div>third</div>", "n. 苹果\nadj. 红的\nthird", {}, {}},
        FieldCase{"EntitiesAreDecoded", "&lt;a&gt; &amp; &quot;b&quot;&nbsp;&#20013;&#x6587; &bogus; & x", "<a> & \"b\" 中文 &bogus; & x", {}, {}},
        FieldCase{"ClozeKeepsTheAnswer", "{{c1::apple::fruit}} and {{c12::pear}} {{c::x}}", "apple and pear {{c::x}}", {}, {}},
        FieldCase{"SoundBecomesAReference", "hello[sound:hello.mp3] world [sound:a&amp;b.wav]", "hello world", {"hello.mp3", "a&b.wav"}, {}},
        FieldCase{"PictureBecomesAReference", "<img src=\"cat.jpg\">cat<IMG alt='x' SRC='dog.png'/>", "cat", {}, {"cat.jpg", "dog.png"}},
        FieldCase{"ScriptAndStyleAreNoText", "<style>b{}</style>a<script>alert(1)</script>b", "ab", {}, {}},
        FieldCase{"BlankLinesAtTheEndsGo", "<br><div>&nbsp;</div>  word  <br><br>", "word", {}, {}},
        FieldCase{"AnOpenTagIsKeptAsText", "a < b", "a < b", {}, {}}),
    [](const testing::TestParamInfo<FieldCase>& info) { return info.param.name; });

TEST(FieldHtmlTest, EscapesAndReducesBackToTheSameText) {
  const std::string text = "<fruit> & \"more\"\nsecond line";
  // Only <, > and & are escaped and quotes stay, while a newline becomes <br>. Reducing the result
  // gives back the original text.
  EXPECT_EQ(FieldHtml(text), "&lt;fruit&gt; &amp; \"more\"<br>second line");
  EXPECT_EQ(ReduceField(FieldHtml(text)).text, text);
}

}  // namespace
}  // namespace zidezo::decks
