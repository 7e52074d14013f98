#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zidezo::exercises {

// What the scan needs of a mail's header lines.
struct TMailHeaders {
  std::string subject;        // decoded to UTF-8, control characters made spaces
  std::string sender;         // the first From address
  std::optional<double> date;  // local day number; nothing when missing or unreadable
};

struct TMailAttachment {
  std::string name;  // as the sender named it (decoded); may be empty or carry a path
  std::string bytes;
};

struct TReceivedMail {
  TMailHeaders headers;
  std::string body;  // the first text part, as UTF-8
  std::vector<TMailAttachment> attachments;
};

// A complete message (CR LF line ends): From and Reply-To the sender, To the recipient, Date,
// Message-ID, the subject (non-ASCII words as RFC 2047 encoded-words, the tag left plain at the
// end), a UTF-8 text body and each file as a base64 attachment under its file name. Nothing
// with the reason when a file cannot be read.
std::optional<std::string> BuildMailMessage(const std::string& from, const std::string& to, const std::string& subject,
                                            const std::string& body,
                                            const std::vector<std::filesystem::path>& attachments, std::string& error);

// Header lines (as TOP n 0 returns them, or a whole message).
TMailHeaders ParseMailHeaders(std::string_view raw);
// A whole message.
TReceivedMail ParseMailMessage(std::string_view raw);

}  // namespace zidezo::exercises
