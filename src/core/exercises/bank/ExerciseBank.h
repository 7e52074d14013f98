#pragma once

#include <string>

#include "data/DataRoot.h"

namespace zidezo {
class TAdoChannel;
}

namespace zidezo::exercises {

enum class TBankKind { Unknown, Exercise, Grammar, TestPaper };

inline constexpr const char* kNotABankMessage = "您选择的不是习题库！";

// The kind mark of the first "Feature" row (trimmed, letter case ignored); Unknown when unreadable.
TBankKind BankKind(TAdoChannel& channel);

// Opens an exercise or grammar database for the learner: anything else is refused with
// kNotABankMessage (the channel is then closed); tables the bank lacks are added.
bool OpenBank(TAdoChannel& channel, const std::string& path, std::string& error);
// The same for reading only: nothing is written, so a bank on a read-only disk opens too.
bool OpenBankToRead(TAdoChannel& channel, const std::string& path, std::string& error);

// The installation's key of question texts (Setting/keys.ini, else the program's default).
std::string TestContentKey(const DataPaths& paths);

}  // namespace zidezo::exercises
