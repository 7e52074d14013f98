#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zidezo {

// What an HTML document holds besides its text.
struct THtmlContents {
  std::size_t text_bytes = 0;     // everything but the pictures' data addresses
  std::size_t picture_bytes = 0;  // the decoded size of the pictures' data addresses
  int pictures = 0;               // data addresses kept
};

// HTML from a file or database the program did not write, made safe to show: nothing in it can
// make a viewer open a file or fetch anything. The document is read as a viewer reads it (tags
// and their attributes in any letter case, with blanks and line ends around "=", quoted or not)
// in one pass, so its time grows with its length:
// - an attribute that names an address to load (src, background and the like) keeps only a data
//   address of a picture, otherwise its value becomes empty;
// - a style attribute or style block that could name an address (url, @import, escapes) goes;
// - scripts, comments, declarations and the tags that load other documents (link, base, meta,
//   iframe, object, embed, frame) go;
// - every other byte stays as it was.
// contents, when given, receives what the result holds.
std::string FilterHtml(std::string_view html, THtmlContents* contents = nullptr);

}  // namespace zidezo
