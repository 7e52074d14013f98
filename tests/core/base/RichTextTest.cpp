/*
 * Tests the rich-text converter. RichTextToHtml runs on a table of small documents checked by
 * substring, on damaged input and tightened limits, on large materials that must be shown or
 * refused with a reason, and on table rows. ReadingViewHtml's wrapping of formatted and plain text
 * and RichTextPlain's output are checked last. Html is the shared helper, and it fails the test
 * whenever conversion gives no value.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/RichText.h"

namespace zidezo {
namespace {

// On a refused document it records a failure with the converter's error and returns an empty
// string, so the caller's own find fails as well.
std::string Html(std::string_view document) {
  std::string error;
  const auto html = RichTextToHtml(document, error);
  EXPECT_TRUE(html.has_value()) << error;
  return html.value_or("");
}

TEST(RichText, ReadsTheSubsetArticlesUse) {
  struct Case {
    const char* name;
    std::string document;
    std::string expected;  // a part of the HTML
  };
  const Case cases[] = {
      {"code page 936 escapes", "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0 \\'cb\\'ce\\'cc\\'e5;}}\\f0 \\'d3\\'ef\\'b7\\'a8\\par}", "<p>语法</p>"},
      {"unicode with its stand-in skipped", "{\\rtf1\\uc1 caf\\u233?\\par}", "<p>café</p>"},
      {"negative unicode", "{\\rtf1\\uc1 \\u-28647?\\par}", "<p>這</p>"},
      {"bold, italic and underline runs", "{\\rtf1 a{\\b b}\\i c\\i0\\ul d\\ulnone\\par}",
       "<p>a<span style=\"font-weight:bold;\">b</span><span style=\"font-style:italic;\">c</span><span style=\"text-decoration:underline;\">d</span></p>"},
      {"colour from the table, size in half points", "{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;}\\cf1\\fs28 red\\par}",
       "<span style=\"color:#ff0000;font-size:14pt;\">red</span>"},
      {"escaped braces and markup characters", "{\\rtf1 \\{x\\} <b> & \\\\\\par}", "<p>{x} &lt;b&gt; &amp; \\</p>"},
      {"line break", "{\\rtf1 a\\line b}", "a<br>b"},
      {"png picture as a data address", "{\\rtf1 {\\*\\shppict{\\pict\\pngblip 89504e47}}{\\nonshppict{\\pict\\wmetafile8 0102}}}",
       "<img src=\"data:image/png;base64,iVBORw==\">"},
      {"hyperlink field", "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"$GrammarSuite$:AB\"}{\\fldrslt \\ul go\\ulnone }}.\\par}",
       "<a href=\"$GrammarSuite$:AB\"><span style=\"text-decoration:underline;\">go</span></a>."},
      {"ignorable destinations are skipped", "{\\rtf1 {\\*\\generator Writer;}{\\info{\\title T}}text}", "<p>text</p>"},
      {"html passes with fetching removed", "<p onclick=x>a<img src=\"http://example.invalid/a.png\"><script>alert(1)</script></p>",
       "<p onclick=x>a<img src=\"\"></p>"},
      {"plain text becomes paragraphs", "one\r\n<two>", "<p>one</p><p>&lt;two&gt;</p>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each expected string only has to occur somewhere in the output, so the surrounding markup
    // may vary.
    EXPECT_NE(Html(c.document).find(c.expected), std::string::npos) << Html(c.document);
  }
}

TEST(RichText, DamagedDocumentsEndCleanlyAndLimitsAreKept) {
  // Truncated, unbalanced and broken escapes read what is there.
  EXPECT_NE(Html("{\\rtf1 {\\b half").find("half"), std::string::npos);
  EXPECT_NE(Html("{\\rtf1 a}}}b").find("a"), std::string::npos);
  EXPECT_NE(Html("{\\rtf1 x\\'g1\\'").find("x"), std::string::npos);
  // The binary length claims more bytes than follow, and the text after it must not appear.
  EXPECT_EQ(Html("{\\rtf1 \\bin99999 abc").find("abc"), std::string::npos) << "a lying binary length ends the document";

  TRichTextLimits limits;
  limits.max_depth = 8;
  std::string deep = "{\\rtf1 ";
  // Twenty open groups inside the document's own group pass the depth limit of 8, and the error
  // must mention that limit.
  for (int i = 0; i < 20; ++i) deep += "{";
  std::string error;
  EXPECT_FALSE(RichTextToHtml(deep + "x", error, limits).has_value());
  EXPECT_NE(error.find("8"), std::string::npos) << error;

  // The limits are reset before each check, so only one bound is tightened at a time.
  limits = TRichTextLimits{};
  limits.max_picture = 4;
  // Sixteen hex digits make 8 picture bytes, twice the limit of 4.
  EXPECT_FALSE(RichTextToHtml("{\\rtf1{\\pict\\pngblip 0102030405060708}}", error, limits).has_value());
  limits = TRichTextLimits{};
  limits.max_input = 10;
  // The document is 18 characters long, past the 10 allowed.
  EXPECT_FALSE(RichTextToHtml("{\\rtf1 0123456789}", error, limits).has_value());
}

// Materials that held the program for minutes: an HTML material the filter read in quadratic time,
// rich text expanding to megabytes, megabytes of pictures, and megabytes of invalid escapes. Each
// is now shown or refused with a reason, and nothing beyond a paper's needs reaches the screen.
TEST(RichText, MaterialsBeyondAPapersNeedsAreRefusedAndOthersShown) {
  // Appends whole pieces until at least the given number of bytes is held, so the result can run
  // over by less than one piece. The reserve covers that last piece.
  auto repeat = [](const std::string& piece, std::size_t bytes) {
    std::string text;
    text.reserve(bytes + piece.size());
    while (text.size() < bytes) text += piece;
    return text;
  };
  struct Case {
    const char* name;
    std::string document;
    bool shown;
  };
  // 400 base64 characters, which is 300 bytes of picture per image.
  const std::string pixel = "data:image/png;base64," + std::string(400, 'A');
  const Case cases[] = {
      {"240 KB of HTML", "<html><body>" + repeat("<p>Some <b>bold</b> words, <i>src</i>=x.</p>\n", 240u << 10) + "</body></html>", true},
      {"11.5 MB of rich text", "{\\rtf1 " + repeat("The quick brown fox jumps over the lazy dog.\\par ", 11776u << 10) + "}", false},
      {"15 MB of pictures", "<p>" + repeat("<img src=\"" + pixel + "\">", 15u << 20) + "</p>", false},
      {"3 MB of pictures in many", "<p>" + repeat("<img src=\"" + pixel + "\">", 3u << 20) + "</p>", false},
      {"8 MB of invalid unicode escapes", "{\\rtf1\\uc1 " + repeat("\\u-10000?\\u99999999?", 8u << 20) + "}", false},
      {"a paper's reading material", "{\\rtf1 " + repeat("A line of a story.\\par ", 40u << 10) + "}", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    const std::optional<std::string> html = RichTextToHtml(c.document, error);
    EXPECT_EQ(html.has_value(), c.shown) << error;
    // A refused material must also say why.
    if (!c.shown) {
      EXPECT_FALSE(error.empty());
    }
  }
}

TEST(RichText, TableRowsBecomeParagraphsWithTheirCellsSideBySide) {
  std::string error;
  // Each \cell adds an em space after its text and each \row closes a paragraph; \cellx adds
  // nothing to the text.
  EXPECT_EQ(RichTextToHtml("{\\rtf1\\trowd\\cellx100 Day\\cell Time\\cell\\row\\trowd Mon\\cell 9\\cell\\row}", error),
            "<p>Day&emsp;Time&emsp;</p><p>Mon&emsp;9&emsp;</p>");
}

TEST(RichText, AReadingViewShowsFormattedDocumentsInItsFontAndPlainTextWithItsSpaces) {
  const std::string font = "font-family:Tahoma";
  EXPECT_EQ(ReadingViewHtml("{\\rtf1 {\\b A}\\par}", font), "<div style=\"font-family:Tahoma\"><p><span style=\"font-weight:bold;\">A</span></p></div>");
  EXPECT_EQ(ReadingViewHtml("<p>x</p><script>y</script>", font), "<div style=\"font-family:Tahoma\"><p>x</p></div>");
  // Plain text goes into a pre with pre-wrap. It keeps its double spaces, CR LF becomes LF and the
  // angle brackets are escaped.
  EXPECT_EQ(ReadingViewHtml("A  <B>\r\n1  2", font), "<pre style=\"font-family:Tahoma; white-space:pre-wrap\">A  &lt;B&gt;\n1  2</pre>");
  const std::string refused = ReadingViewHtml("{\\rtf1" + std::string(100, '{'), font);
  // rfind from position 0 checks that the refusal text begins the output.
  EXPECT_EQ(refused.rfind("<p>内容无法显示：", 0), 0u) << refused;
}

TEST(RichText, PlainTextOfADocument) {
  // The font table adds nothing to the text, and \par becomes a newline.
  EXPECT_EQ(RichTextPlain("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\b A\\b0 b\\par c}"), "Ab\nc");
  EXPECT_EQ(RichTextPlain("<p>a<b>b</b></p>"), "ab");
}

}  // namespace
}  // namespace zidezo
