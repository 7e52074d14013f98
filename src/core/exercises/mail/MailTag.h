#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zidezo::exercises {

// The file kinds a tag names.
inline constexpr int kPaperMailKind = 1;
inline constexpr int kAnswerMailKind = 2;
inline constexpr int kCorrectionMailKind = 3;

inline constexpr const char* kTagMarker = "$Korvana$";

// What a tag says about its mail.
struct TMailTag {
  std::uint8_t parameter = 0;  // the sender's byte; 0 for everything this program sends
  int kind = 0;                // kPaperMailKind, kAnswerMailKind or kCorrectionMailKind
  std::uint32_t size = 0;      // total bytes of the attachments
  std::uint16_t random = 0;    // below 60000, so that a burst of mails gets distinct tags
};

// The 32 uppercase hexadecimal digits of the enciphered 16-byte tag.
std::string EncodeMailTag(const TMailTag& tag, std::string_view hexKey);

// Text for a header: line breaks and other control characters become spaces, so that nothing a
// user or a sender typed can start a header of its own.
std::string HeaderSafeText(std::string_view text);

// The subject of a tagged mail: the title trimmed, line breaks and control characters made
// spaces, then "  ($Korvana$" + digits + ")".
std::string TaggedSubject(std::string_view title, const TMailTag& tag, std::string_view hexKey);

// A valid tag read from a subject.
struct TTagReading {
  std::string title;  // the trimmed subject before the "(" that precedes the tag
  TMailTag tag;
  int sizeKb = 0;  // (size >> 10) + 1
};

// Nothing when the subject carries no marker, the digits do not decipher to a tag, or the tag's
// kind is not in acceptedKinds (a comma-separated list of decimal kinds, such as "1,3").
std::optional<TTagReading> ReadMailTag(std::string_view subject, std::string_view acceptedKinds,
                                       std::string_view hexKey);

// The size column of the choice list: sizeKb followed by "K".
std::string SizeText(int sizeKb);

// A number below 60000 from the system's random source.
std::uint16_t MailTagRandom();

}  // namespace zidezo::exercises
