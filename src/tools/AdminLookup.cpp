/*
 * Finds the learner and the book an admin command names, loading the learner's settings as a login
 * does, and reads the --at day number. Failures print their reason to standard error and return
 * nullptr, false or nullopt, so the command only has to stop.
 */
#include "AdminLookup.h"

#include <charconv>
#include <cmath>
#include <iostream>

#include "learners/DataCenter.h"
#include "learners/Lookup.h"
#include "learners/UserBook.h"

namespace zidezo::admin {

namespace {

// The command acts for the learner: his settings (voice, rate, volume ...) hold as after a login.
TUser* WithSettings(TDataCenter& center, TUser* user) {
  // A null user passes through unchanged, so callers test the result once.
  if (user != nullptr && !user->Config().Load(user->Number())) {
    std::cerr << "无法读取用户" << user->Name() << "的设置：" << center.Channel().LastError() << "\n";
    return nullptr;
  }
  return user;
}

}  // namespace

TUser* FindLearner(TDataCenter& center, const std::string& given) {
  return WithSettings(center, FindLearnerByName(center, given));
}

TUserBook* FindBook(const TUser& user, const std::string& given) { return FindBookByName(user, given); }

TUserBook* FindLearnerBook(TDataCenter& center, const std::string& learner, const std::string& book) {
  TUser* user = FindLearnerByName(center, learner);
  if (user == nullptr) {
    std::cerr << "没有用户：" << learner << "\n";
    return nullptr;
  }
  // Settings load before the book is looked for; a failure there has already printed its own
  // message.
  if (WithSettings(center, user) == nullptr) return nullptr;
  TUserBook* found = FindBook(*user, book);
  if (found == nullptr) std::cerr << "用户" << user->Name() << "没有书本：" << book << "\n";
  return found;
}

std::optional<double> ParseDayNumber(const std::string& text) {
  // Accepts 45000.5. Refuses -1, 1e9 (past the bound), +5 and " 5" (from_chars takes no sign or
  // blank in front), and 12abc.
  double value = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars reads "nan" and "inf" too: neither is a date.
  if (failure != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value < 0 ||
      value > 2958465) {  // 31 December 9999
    return std::nullopt;
  }
  return value;
}

std::string DayNumberMessage(const std::string& text) {
  return "--at 需要一个日期数（从 1899-12-30 起的天数，例如 45000.5）：" + text;
}

bool ReadAtOption(const Arguments& arguments, const char* usage, std::optional<double>& at) {
  // Cleared first, so an absent option or a refused value leaves no day number behind.
  at.reset();
  if (arguments.options.count("at") == 0) return true;
  at = ParseDayNumber(arguments.Option("at"));
  if (at) return true;
  std::cerr << DayNumberMessage(arguments.Option("at")) << "\n" << usage;
  return false;
}

}  // namespace zidezo::admin
