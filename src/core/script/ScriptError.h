#pragma once

#include <stdexcept>
#include <string>

namespace zidezo {

// The one error of compiling or running a script. Its text is what the learner sees:
// "第%d行出错了。错误为：..." with the line of the user's text, for compile errors and run-time
// errors alike. Routines deep in the run-time raise the bare message; the interpreter adds the
// line of the instruction that was running.
class ScriptError : public std::runtime_error {
 public:
  explicit ScriptError(const std::string& message) : std::runtime_error(message) {}
  // The message with its 1-based line.
  static ScriptError AtLine(int line, const std::string& message) {
    return ScriptError("第" + std::to_string(line) + "行出错了。错误为：" + message);
  }
};

}  // namespace zidezo
