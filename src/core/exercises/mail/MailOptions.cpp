/*
 * Turns the mail commands' option texts into checked values. Each parser trims its input and, on
 * any fault, returns nothing with the reason in error. All number reading goes through
 * WholeNumber, ParseDay builds on it for dates, and ParseReceiveRange builds on ParseDay.
 * ParseAddressList passes each entry through HeaderSafeText and then PlausibleMailAddress, so a
 * list is taken whole or not at all.
 */
#include "exercises/mail/MailOptions.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "base/Clock.h"
#include "base/Text.h"

namespace zidezo::exercises {
namespace {

// The whole text must be digits. "12x" stops early and fails the end test, a value past int's
// range reports an error, and a leading plus sign or blank is refused, so each of these gives
// nothing.
std::optional<int> WholeNumber(std::string_view text) {
  int value = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || failure != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A day as YYYY-MM-DD (a real date) or as a day number.
std::optional<int> ParseDay(std::string_view text) {
  // A plain number counts as a day number only when positive. Zero or a negative number such as
  // "-5" is a whole number, so it fails here without reaching the date reading.
  if (const auto number = WholeNumber(text)) return *number > 0 ? number : std::nullopt;
  // Only the exact ten-character form passes, so "2024-1-5" is refused. The fields between the
  // dashes are still checked one by one below.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const auto year = WholeNumber(text.substr(0, 4));
  const auto month = WholeNumber(text.substr(5, 2));
  const auto day = WholeNumber(text.substr(8, 2));
  if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1 || *day > 31) return std::nullopt;
  const int number = DayOf(DayNumberFromDate(*year, *month, *day));
  // 31 February and the like roll into the next month: refuse them.
  if (DateText(number) != text) return std::nullopt;
  return number;
}

}  // namespace

bool PlausibleMailAddress(const std::string& address) {
  const auto at = address.find('@');
  // "a@b" passes, while "@b", "a@", "a@b@c" and anything over 320 bytes fail.
  if (at == std::string::npos || at == 0 || at + 1 >= address.size() || address.find('@', at + 1) != std::string::npos ||
      address.size() > 320) {
    return false;
  }
  // Nothing that could end or extend a header or an SMTP command.
  return std::none_of(address.begin(), address.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes from 0x80 up pass, so UTF-8 text in an address is allowed.
    return byte <= ' ' || byte == 0x7F || std::string_view("<>,;\"()").find(c) != std::string_view::npos;
  });
}

std::optional<THostPort> ParseHostPort(std::string_view text, std::string& error) {
  const std::string value = Trim(text);
  THostPort result;
  std::string_view port;
  // A bracketed host must be followed by nothing or by a colon, so "[::1]x" is refused. The
  // brackets are dropped from the host.
  if (value.starts_with('[')) {
    const auto close = value.find(']');
    if (close == std::string::npos || (close + 1 < value.size() && value[close + 1] != ':')) {
      error = "服务器地址无效：" + value;
      return std::nullopt;
    }
    result.host = value.substr(1, close - 1);
    // The port text starts after the "]:" pair.
    if (close + 1 < value.size()) port = std::string_view(value).substr(close + 2);
  } else if (const auto colon = value.find(':'); colon != std::string::npos) {
    result.host = value.substr(0, colon);
    port = std::string_view(value).substr(colon + 1);
  } else {
    result.host = value;
  }
  if (result.host.empty() || result.host.find_first_of(" \t\r\n/@") != std::string::npos) {
    error = "服务器地址无效：" + value;
    return std::nullopt;
  }
  // A trailing colon with nothing after it ("host:" or "[::1]:") still goes through the port check
  // and fails, instead of keeping port 0.
  if (!port.empty() || value.ends_with(':')) {
    const auto number = WholeNumber(port);
    if (!number || *number < 1 || *number > 65535) {
      error = "端口应为 1 到 65535 的整数：" + std::string(port);
      return std::nullopt;
    }
    result.port = *number;
  }
  return result;
}

std::optional<TReceiveRequest> ParseReceiveRange(std::string_view text, std::string& error) {
  TReceiveRequest request;
  const std::string value = Trim(text);
  // "new" keeps the request's default range and days.
  if (value == "new") return request;
  if (value == "all") {
    request.range = TReceiveRange::All;
    return request;
  }
  const auto dots = value.find("..");
  const auto first = dots == std::string::npos ? std::nullopt : ParseDay(std::string_view(value).substr(0, dots));
  const auto last = dots == std::string::npos ? std::nullopt : ParseDay(std::string_view(value).substr(dots + 2));
  // Both ends must parse and the last must not come before the first, so a single day (first equal
  // to last) is allowed. Text without ".." ends here too. Dates and day numbers may be mixed,
  // since both become day numbers.
  if (!first || !last || *last < *first) {
    error = "接收范围应为 new、all 或 起始日期..终止日期（YYYY-MM-DD）：" + value;
    return std::nullopt;
  }
  request.range = TReceiveRange::Period;
  request.firstDay = *first;
  request.lastDay = *last;
  return request;
}

std::optional<int> ParseMailKind(std::string_view text, std::string& error) {
  const std::string value = Trim(text);
  if (value == "paper" || value == "1") return kPaperMailKind;
  if (value == "answers" || value == "2") return kAnswerMailKind;
  if (value == "correction" || value == "3") return kCorrectionMailKind;
  error = "文件种类应为 paper、answers 或 correction：" + value;
  return std::nullopt;
}

std::optional<std::vector<int>> ParseNumberList(std::string_view text, std::string& error) {
  std::vector<int> numbers;
  // Each part must be a positive number after trimming, so the empty part in "1,,3" or a trailing
  // comma fails the whole list. Order and duplicates are kept.
  for (const std::string& part : Split(text, ',')) {
    const auto number = WholeNumber(Trim(part));
    if (!number || *number < 1) {
      error = "应为以逗号分隔的正整数：" + std::string(text);
      return std::nullopt;
    }
    numbers.push_back(*number);
  }
  if (numbers.empty()) {
    error = "应为以逗号分隔的正整数：" + std::string(text);
    return std::nullopt;
  }
  return numbers;
}

std::optional<std::vector<std::string>> ParseAddressList(std::string_view text, std::string& error) {
  std::vector<std::string> addresses;
  // Line breaks become commas so both separators work. HeaderSafeText then turns CR and tabs into
  // spaces, Trim removes them, and blank entries are skipped.
  for (const std::string& line : Split(ReplaceAll(std::string(text), "\n", ","), ',')) {
    const std::string address = Trim(HeaderSafeText(line));
    if (address.empty()) continue;
    if (!PlausibleMailAddress(address)) {
      error = "邮箱地址无效：" + address;
      return std::nullopt;
    }
    addresses.push_back(address);
  }
  // A text holding only separators or blanks counts as no address.
  if (addresses.empty()) {
    error = "没有邮箱地址";
    return std::nullopt;
  }
  return addresses;
}

std::string OfferedLine(const TOfferedMail& mail) {
  // The columns are tab-separated so they can be split again, and an empty date shows as "-".
  return std::to_string(mail.number) + "\t" + mail.title + "\t" + mail.sender + "\t" +
         (mail.sentText.empty() ? std::string("-") : mail.sentText) + "\t" + mail.sizeText;
}

}  // namespace zidezo::exercises
