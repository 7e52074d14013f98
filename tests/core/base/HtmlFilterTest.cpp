#include <gtest/gtest.h>

#include <string>

#include "base/HtmlFilter.h"

namespace zidezo {
namespace {

// Received papers once named local files in every spelling a viewer accepts; only the exact text
// "src=" was caught, so a picture anywhere on the disk was shown and "/dev/zero" read until the
// program died. Each row must come out naming no file.
TEST(HtmlFilter, ReceivedPaperNamingLocalFilesInAnySpellingKeepsNoAddress) {
  struct Case {
    const char* name;
    const char* html;
  };
  const Case cases[] = {
      {"blanks around the equals sign", "<p>a<img src = \"/dev/zero\">b</p>"},
      {"capitals and line ends", "<p>a<IMG\nSRC\n=\n\"file:///dev/zero\">b</p>"},
      {"unquoted after a line end", "<p>a<img\r\nsrc=/dev/zero>b</p>"},
      {"background attribute", "<table background=\"/dev/zero\"><tr><td>a</td></tr></table>"},
      {"css url in a style attribute", "<p style=\"background-image: url('/dev/zero')\">a</p>"},
      {"css url spelled with an escape", "<p style=\"background-image: u\\72l(/dev/zero)\">a</p>"},
      {"css url in a style block", "<style>p { background: URL(/dev/zero) }</style><p>a</p>"},
      {"stylesheet link", "<link rel=stylesheet href=\"/dev/zero\"><p>a</p>"},
      {"single quotes", "<img src='/dev/zero'>"},
      {"slash before the attribute", "<img/src=\"/dev/zero\">"},
      {"address after a data picture", "<img src=\"data:image/png;base64,AA\" src=\"/dev/zero\">"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string filtered = FilterHtml(c.html);
    EXPECT_EQ(filtered.find("/dev/zero"), std::string::npos) << filtered;
  }
}

TEST(HtmlFilter, KeepsTextFormattingAndDataPicturesAndCountsThem) {
  THtmlContents contents;
  const std::string html = "<p class=x onclick=y><b>a &lt; b</b> 2 < 3<img SRC = 'data:image/png;base64,AAAA'></p><!-- <img src=/x> -->";
  EXPECT_EQ(FilterHtml(html, &contents), "<p class=x onclick=y><b>a &lt; b</b> 2 &lt; 3<img SRC = 'data:image/png;base64,AAAA'></p>");
  EXPECT_EQ(contents.pictures, 1);
  EXPECT_EQ(contents.picture_bytes, 3u);
  EXPECT_EQ(FilterHtml("<style>p { color: red }</style><script>alert(1)</script>x"), "<style>p { color: red }</style>x");
  EXPECT_EQ(FilterHtml("<p>cut <img src=\"never closed"), "<p>cut ");
}

}  // namespace
}  // namespace zidezo
