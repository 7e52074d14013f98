/*
 * Opens the shared state of the exercise commands and parses their whole-number arguments.
 * OpenContext fills a TExerciseContext step by step: the data center, then the learner named by
 * the first positional argument, then the exercise bank, then the content key. The first step that
 * fails prints why and returns false, and the members set by earlier steps stay set. Usage and
 * ParseNumber are small helpers that the command files share.
 */
#include "ExerciseContext.h"

#include <charconv>
#include <iostream>

#include "exercises/bank/ExerciseBank.h"
#include "learners/DataCenter.h"

namespace zidezo::admin {

using namespace zidezo::exercises;

bool OpenContext(const Arguments& arguments, TExerciseContext& context, TContextUse use) {
  const DataPaths paths{HomeOf(arguments)};
  const bool reads = use == TContextUse::kReads;
  context.center = std::make_unique<TDataCenter>(paths);
  std::string error;
  if (!context.center->Open(error, reads)) {
    std::cerr << "无法打开安装：" << error << "\n";
    return false;
  }
  // Callers must have checked that there is at least one positional argument.
  const std::string& given = arguments.positional[0];
  for (TUser* user : context.center->Learners()) {
    // The argument matches a name or the number as text. The loop does not stop, so when several
    // users match, the last one wins.
    if (user->Name() == given || std::to_string(user->Number()) == given) context.learner = user;
  }
  if (context.learner == nullptr) {
    std::cerr << "没有用户：" << given << "\n";
    return false;
  }
  // --bank replaces the installation's exercise database. A read-only use opens the bank without
  // writing.
  const std::string bank = arguments.Option("bank", paths.ExerciseDatabase().string());
  if (!(reads ? OpenBankToRead(context.bank, bank, error) : OpenBank(context.bank, bank, error))) {
    std::cerr << bank << "：" << error << "\n";
    return false;
  }
  try {
    // TestContentKey may throw; its message is printed and the context counts as failed.
    context.key = TestContentKey(paths);
  } catch (const std::exception& failure) {
    std::cerr << failure.what() << "\n";
    return false;
  }
  return true;
}

int Usage(const std::string& usage) {
  std::cerr << "用法：zidezo-admin " << usage << "\n";
  return 2;
}

std::optional<int> ParseNumber(const std::string& text) {
  int value = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Empty text, a leading '+' or trailing characters such as "12 " all fail, because from_chars
  // must use up the whole text.
  if (failure != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace zidezo::admin
