#pragma once

#include <memory>
#include <optional>
#include <string>

#include "AdminCommand.h"
#include "data/AdoChannel.h"

namespace zidezo {
class TDataCenter;
class TUser;
}  // namespace zidezo

namespace zidezo::admin {

// What every exercise and paper command opens: the installation, the learner (the first
// positional argument) and his bank (--bank FILE, else the installation's).
struct TExerciseContext {
  std::unique_ptr<TDataCenter> center;
  TUser* learner = nullptr;
  TAdoChannel bank;
  std::string key;
};

// False after printing why the installation, the learner or the bank cannot be opened. A command
// that only reads opens both without writing, so that it works on a read-only data root.
enum class TContextUse { kWrites, kReads };
bool OpenContext(const Arguments& arguments, TExerciseContext& context, TContextUse use = TContextUse::kWrites);

// Prints the command's usage on the error output; returns the exit code of bad usage (2).
int Usage(const std::string& usage);

// A whole decimal integer; nullopt for anything else.
std::optional<int> ParseNumber(const std::string& text);

}  // namespace zidezo::admin
