/*
 * Checks the tag carried in a mail subject. TaggedSubject trims the title and appends two blanks
 * and the marked 32-digit code from EncodeMailTag. ReadMailTag splits such a subject back into
 * title, tag and size in kilobytes, refusing kinds outside its accepted list. The tests also cover
 * the header-safe rewriting of titles and the spread of MailTagRandom.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "crypto/Cipher.h"
#include "crypto/CipherKeys.h"
#include "exercises/mail/MailTag.h"

namespace zidezo::exercises {
namespace {

const std::string& Key() {
  // Built once and used both to encode and to read every tag.
  static const std::string key = TCipherKeys::Defaults().mailTag;
  return key;
}

TEST(MailTagTest, ATagReadsBackWithItsKindSizeAndTitle) {
  const TMailTag tag{0, kCorrectionMailKind, 123456, 59999};
  const std::string subject = TaggedSubject("  期中试卷批改  ", tag, Key());
  const std::string digits = EncodeMailTag(tag, Key());
  // Of "  期中试卷批改  " only the inner text stays; the two blanks before the parenthesis come from the
  // format.
  EXPECT_EQ(subject, "期中试卷批改  ($Korvana$" + digits + ")");
  // Exactly 32 uppercase hexadecimal digits, nothing else.
  ASSERT_EQ(digits.size(), 32u);
  EXPECT_EQ(digits.find_first_not_of("0123456789ABCDEF"), std::string::npos);

  const auto reading = ReadMailTag(subject, "1,3", Key());
  ASSERT_TRUE(reading);
  EXPECT_EQ(reading->title, "期中试卷批改");
  EXPECT_EQ(reading->tag.kind, kCorrectionMailKind);
  EXPECT_EQ(reading->tag.size, 123456u);
  EXPECT_EQ(reading->tag.random, 59999);
  // Kilobytes count as started ones: 123456 >> 10 is 120, plus 1 gives 121.
  EXPECT_EQ(reading->sizeKb, (123456 >> 10) + 1);
}

TEST(MailTagTest, TheSizeTextCountsStartedKilobytes) {
  struct Case {
    std::uint32_t bytes;
    const char* text;
  };
  // 0 and 1023 bytes both give 1K, 1024 gives 2K, and 1048576 gives 1025K, since one is added even
  // to whole kilobytes.
  for (const Case& c : {Case{0, "1K"}, Case{1023, "1K"}, Case{1024, "2K"}, Case{2047, "2K"}, Case{1048576, "1025K"}}) {
    const auto reading = ReadMailTag(TaggedSubject("t", {0, kPaperMailKind, c.bytes, 1}, Key()), "1", Key());
    ASSERT_TRUE(reading) << c.bytes;
    EXPECT_EQ(SizeText(reading->sizeKb), c.text) << c.bytes;
  }
}

TEST(MailTagTest, ATagIsRefusedWhenItsKindIsNotAcceptedOrItsDigitsAreDamaged) {
  const std::string digits = EncodeMailTag({0, kAnswerMailKind, 10, 7}, Key());
  std::string lower = digits;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string flipped = digits;
  // Changes only the first digit to another valid digit, so the code keeps its form but not its
  // content.
  flipped[0] = flipped[0] == '0' ? '1' : '0';
  struct Case {
    std::string subject;
    const char* kinds;
    bool valid;
  };
  const Case cases[] = {
      {"answers  ($Korvana$" + digits + ")", "1,3", false},    // an answer mail is no paper or correction
      {"answers  ($Korvana$" + digits + ")", "2", true},
      {"answers  ($Korvana$" + digits + ")", " 1 , 2 ", true},
      {"answers  ($Korvana$" + lower + ")", "2", false},       // lowercase digits count as 0
      {"answers  ($Korvana$" + flipped + ")", "2", false},
      {"answers  ($Korvana$" + digits.substr(0, 31) + ")", "2", false},
      {"answers  (" + digits + ")", "2", false},                // no marker
      {"answers", "2", false},
      {"", "2", false},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadMailTag(c.subject, c.kinds, Key()).has_value(), c.valid) << c.subject;
}

TEST(MailTagTest, LineBreaksAndControlsInATitleCannotStartAHeader) {
  const std::string subject = TaggedSubject("paper\r\nBcc: all@example.org\t\x01x", {0, 1, 1, 1}, Key());
  // CR, LF, tab and other controls each become one blank, so the title cannot end the Subject
  // header.
  EXPECT_EQ(subject.find_first_of("\r\n\x01\t"), std::string::npos);
  EXPECT_EQ(subject.rfind("paper  Bcc: all@example.org  x  ($Korvana$", 0), 0u);
  // DEL (0x7f) counts as a control too.
  EXPECT_EQ(HeaderSafeText("a\nb\x7f"), "a b ");
}

TEST(MailTagTest, ABurstOfTagsIsDistinct) {
  std::set<std::string> subjects;
  for (int i = 0; i < 200; ++i) {
    const std::uint16_t random = MailTagRandom();
    // MailTagRandom stays below 60000.
    EXPECT_LT(random, 60000);
    // Title, kind and size are equal, so only the random part can make the subjects differ.
    subjects.insert(TaggedSubject("same title", {0, kAnswerMailKind, 100, random}, Key()));
  }
  // 200 draws below 60000 collide with a chance of about 28%; a clock seed would give one value.
  EXPECT_GE(subjects.size(), 198u);
}

}  // namespace
}  // namespace zidezo::exercises
