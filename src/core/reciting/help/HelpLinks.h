#pragma once

#include <string>
#include <string_view>

namespace zidezo {

// What a link of a help topic does.
enum class THelpLinkKind {
  kNone,       // not a link of the manual
  kHelp,       // "$ReciteHelp$:" a help code: that topic
  kUpPage,     // "$ReciteUpPage$:" the topic shown before
  kBookSetup,  // "$ReciteBook$:" a focus group of the book setup
  kUserSetup,  // "$ReciteUser$:" a focus group of the user's setup
  kUserBook,   // "$ReciteUserBook$:" a reciting format to try on the example note book
  kWeb,        // "$ReciteWeb$:" an address for the browser
};

struct THelpLink {
  THelpLinkKind kind = THelpLinkKind::kNone;
  std::string target;  // what follows the marker
};

// The kind of a link and its target, which starts right after the marker whatever its length.
THelpLink ParseHelpLink(std::string_view href);

// The number a link names; 1 when the target is not an integer.
int HelpLinkNumber(const std::string& target);

// Only http and https addresses open in the browser.
bool IsWebAddress(const std::string& address);

}  // namespace zidezo
