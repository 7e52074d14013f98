#pragma once

#include <string>

namespace zidezo::exercises {

// What became of one imported file.
// Failed: a good file this machine could not take in (a full disk, a database that refused the write).
enum class TFileResult { Imported, Skipped, Damaged, Failed };

struct TFileOutcome {
  TFileResult result = TFileResult::Imported;
  std::string reason;  // why it was skipped or refused; what it changed when imported
  int paperID = 0;     // the learner's paper the file added or corrected; 0 for none

  static TFileOutcome Skip(std::string why) { return {TFileResult::Skipped, std::move(why)}; }
  static TFileOutcome Damage(std::string why) { return {TFileResult::Damaged, std::move(why)}; }
  static TFileOutcome Fail(std::string why) { return {TFileResult::Failed, std::move(why)}; }
};

}  // namespace zidezo::exercises
