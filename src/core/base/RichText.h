#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zidezo {

// Articles and test materials arrive as rich text from files and databases the program did not
// write, so the reader is bounded in every direction.
// They are what a test paper's material needs: a document shown at once needs few pages of text
// and few pictures, and more would hold the screen for minutes.
struct TRichTextLimits {
  std::size_t max_input = 12u << 20;    // bytes of the document (pictures in hexadecimal double)
  int max_depth = 64;                   // nested groups
  std::size_t max_picture = 4u << 20;   // bytes of one picture
  std::size_t max_pictures = 4u << 20;  // bytes of all pictures
  int max_picture_count = 100;          // pictures
  std::size_t max_output = 384u << 10;  // bytes of the HTML made, without its pictures
};

// A rich-text document as HTML that a text view renders:
// - the rich-text format subset the articles use: code page 936 escapes (\'hh pairs), \uN with
//   \ucN, bold, italic, underline, colour from the colour table, size, paragraphs and line
//   breaks, tabs, PNG and JPEG pictures (as data addresses); other destinations are skipped;
// - HTML through FilterHtml, so that showing a document never opens or fetches anything;
// - anything else as plain text, one paragraph per line.
// Nothing, with error saying what went wrong, when the document is beyond the limits.
std::optional<std::string> RichTextToHtml(std::string_view document, std::string& error, const TRichTextLimits& limits = {});

// True for a document in the rich-text format or in HTML; plain text is neither.
bool IsFormattedDocument(std::string_view document);

// The paragraphs of HTML made by RichTextToHtml, each ending with its "</p>" (the last one may
// not when the document did not close it).
std::vector<std::string> HtmlParagraphs(std::string_view html);
// The pictures of an HTML fragment.
int HtmlPictureCount(std::string_view html);
// The height a picture of a document takes where text is laid out, in pixels.
inline constexpr int kRichTextPictureHeight = 200;

// A document as a reading view shows it, in the CSS font of font_style ("font-family:Tahoma"):
// rich text or HTML through RichTextToHtml (a document beyond the limits says why instead), plain
// text with every space and line kept.
std::string ReadingViewHtml(std::string_view document, const std::string& font_style);

// The plain text of such a document (for searching and for blank checks).
std::string RichTextPlain(std::string_view document);
// The text an HTML fragment shows: tags dropped, "<br>" a line break, the entities this program
// writes decoded. For measuring and searching, not a full HTML reader.
std::string HtmlVisibleText(std::string_view html);

}  // namespace zidezo
