#pragma once

#include <string>

namespace zidezo {

class TDataCenter;
class TUser;
class TUserBook;

// The learner a command names by name or number; nullptr when none has it.
TUser* FindLearnerByName(const TDataCenter& center, const std::string& given);
// The learner's word or sentence book of a name or number; nullptr when he has none.
TUserBook* FindBookByName(const TUser& user, const std::string& given);

}  // namespace zidezo
