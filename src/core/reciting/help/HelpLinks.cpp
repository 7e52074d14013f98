/*
 * Reads the special links of help topics. A fixed list of markers decides the link kind, numeric
 * targets fall back to 1, and only http or https addresses with no spaces, quotes or angle
 * brackets count as web addresses.
 */
#include "reciting/help/HelpLinks.h"

#include <array>
#include <charconv>
#include <utility>

#include "base/Text.h"

namespace zidezo {

THelpLink ParseHelpLink(std::string_view href) {
  static constexpr std::array<std::pair<const char*, THelpLinkKind>, 6> kMarkers = {{
      {"$ReciteUserBook$:", THelpLinkKind::kUserBook},
      {"$ReciteUpPage$:", THelpLinkKind::kUpPage},
      {"$ReciteHelp$:", THelpLinkKind::kHelp},
      {"$ReciteBook$:", THelpLinkKind::kBookSetup},
      {"$ReciteUser$:", THelpLinkKind::kUserSetup},
      {"$ReciteWeb$:", THelpLinkKind::kWeb},
  }};
  const std::string text = Trim(std::string(href));
  // Markers are tested in table order against the trimmed text. The first prefix match wins, and
  // the rest, trimmed again, is the target.
  for (const auto& [marker, kind] : kMarkers) {
    if (StartsWith(text, marker)) return THelpLink{kind, Trim(text.substr(std::string_view(marker).size()))};
  }
  return THelpLink{};
}

int HelpLinkNumber(const std::string& target) {
  int number = 0;
  const char* end = target.data() + target.size();
  const auto result = std::from_chars(target.data(), end, number);
  // An empty, overflowing or partly numeric target such as "3a" gives 1, while "-2" gives -2.
  return result.ec == std::errc() && result.ptr == end && !target.empty() ? number : 1;
}

bool IsWebAddress(const std::string& address) {
  std::string lower = address;
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  const auto after = [&](std::string_view scheme) {
    return StartsWith(lower, scheme) && lower.size() > scheme.size();
  };
  return (after("http://") || after("https://")) &&
         address.find_first_of(" \t\r\n\"<>") == std::string::npos;
}

}  // namespace zidezo
