#pragma once

#include <optional>
#include <string>

#include "AdminCommand.h"

namespace zidezo {
class TDataCenter;
class TUser;
class TUserBook;
}  // namespace zidezo

namespace zidezo::admin {

// The learner of a name or number with his settings loaded as a login loads them; nullptr when
// none has it, or after saying why his settings cannot be read.
TUser* FindLearner(TDataCenter& center, const std::string& given);
// The learner's word or sentence book of a name or number; nullptr when he has none.
TUserBook* FindBook(const TUser& user, const std::string& given);
// The book named by the command's USER and BOOK arguments; nullptr after saying which is missing.
TUserBook* FindLearnerBook(TDataCenter& center, const std::string& learner, const std::string& book);
// A day number counted from 1899-12-30 (a fraction gives the time of day): the whole text must
// be a finite number, not negative. nullopt otherwise.
std::optional<double> ParseDayNumber(const std::string& text);
// The message for an --at value ParseDayNumber refused.
std::string DayNumberMessage(const std::string& text);
// The command's "--at DAYNUMBER" (none when not given); false after printing the message and the
// usage when the value is no day number.
bool ReadAtOption(const Arguments& arguments, const char* usage, std::optional<double>& at);

}  // namespace zidezo::admin
