#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exercises/mail/MailExchange.h"

namespace zidezo::exercises {

// The texts of the mail commands' options, read strictly: nothing with the reason for bad input.

struct THostPort {
  std::string host;
  int port = 0;  // 0: the protection's default
};
// "HOST" or "HOST:PORT" (port 1-65535); "[v6]:PORT" for an IPv6 address.
std::optional<THostPort> ParseHostPort(std::string_view text, std::string& error);

// "new", "all" or "FIRST..LAST" with days as YYYY-MM-DD (or day numbers); the last not before the first.
std::optional<TReceiveRequest> ParseReceiveRange(std::string_view text, std::string& error);

// "paper", "answers" or "correction" (or their numbers 1, 2, 3).
std::optional<int> ParseMailKind(std::string_view text, std::string& error);

// Comma-separated whole numbers ("1,3"), at least one.
std::optional<std::vector<int>> ParseNumberList(std::string_view text, std::string& error);

// One address as a mail header and an SMTP command may carry it: a single token of at most 320
// bytes with one at sign inside, no blanks, controls or delimiters.
bool PlausibleMailAddress(const std::string& address);

// Comma- or line-separated addresses, each made header-safe and checked to be one address.
std::optional<std::vector<std::string>> ParseAddressList(std::string_view text, std::string& error);

// The choice list's row as the command prints it: number, title, sender, date, size.
std::string OfferedLine(const TOfferedMail& mail);

}  // namespace zidezo::exercises
