// zidezo-admin algorithm check FILE [--speed]
// zidezo-admin algorithm run FILE [--speed] [--max-seconds N] [NAME=VALUE ...]
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

#include "AdminCommand.h"
#include "base/Files.h"
#include "script/AbilityProgram.h"
#include "script/ScriptError.h"

namespace zidezo::admin {
namespace {

// A command line has nobody to answer the long-run question, so a run ends after this long.
constexpr double kDefaultMaxSeconds = 10;

// Reads the first positional argument as the program text. It prints why and returns null when no
// file is given or reading throws std::runtime_error. --speed picks TSpeedProgram over
// TAbilityProgram. Nothing is compiled here, so each caller calls Compile itself.
std::unique_ptr<TAbilityProgram> LoadProgram(const Arguments& arguments) {
  if (arguments.positional.empty()) {
    std::fprintf(stderr, "缺少算法文件。\n");
    return nullptr;
  }
  std::string text;
  try {
    text = ReadWholeFile(arguments.positional[0]);
  } catch (const std::runtime_error& failure) {
    std::fprintf(stderr, "%s\n", failure.what());
    return nullptr;
  }
  if (arguments.HasFlag("speed")) return std::make_unique<TSpeedProgram>(text);
  return std::make_unique<TAbilityProgram>(text);
}

// The whole text as a finite number, read alike under every locale.
std::optional<double> ParseFiniteNumber(std::string_view text) {
  double value = 0;
  // from_chars ignores the locale. The later checks refuse partial parses: "1.5x" stops at 'x', so
  // end falls short and the result is nullopt. "inf" parses but fails isfinite.
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || failure != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// Exits 1 when the file cannot be loaded or does not compile, and prints OK with exit 0 otherwise.
int Check(const Arguments& arguments) {
  auto program = LoadProgram(arguments);
  if (!program) return 1;
  try {
    program->Compile();
  } catch (const ScriptError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  std::printf("OK\n");
  return 0;
}

int Run(const Arguments& arguments) {
  double max_seconds = kDefaultMaxSeconds;
  if (arguments.options.count("max-seconds") > 0) {
    const auto given = ParseFiniteNumber(arguments.Option("max-seconds"));
    // Zero, negatives, non-numbers and anything above 86400 give exit code 2, the bad-usage code,
    // before the file is even read.
    if (!given || *given <= 0 || *given > 86400) {
      std::fprintf(stderr, "--max-seconds 需要 0 到 86400 之间的秒数：%s\n", arguments.Option("max-seconds").c_str());
      return 2;
    }
    max_seconds = *given;
  }
  auto program = LoadProgram(arguments);
  if (!program) return 1;
  try {
    program->Compile();
    // Inputs are set after Compile, from positional index 1 on, because index 0 is the file.
    // "rate=3" sets input "rate" to 3. A setting without '=' leaves value empty, so it fails
    // before the name is taken.
    for (std::size_t i = 1; i < arguments.positional.size(); ++i) {
      const std::string& setting = arguments.positional[i];
      const std::size_t equals = setting.find('=');
      const auto value = equals == std::string::npos ? std::nullopt : ParseFiniteNumber(std::string_view(setting).substr(equals + 1));
      if (!value || !program->SetInputByName(setting.substr(0, equals), *value)) {
        std::fprintf(stderr, "输入不正确：%s（应为 名称=数值，数值有限，整型输入在 32 位整数范围内）\n", setting.c_str());
        return 1;
      }
    }
    // The limit is whole milliseconds, rounded up: 0.0004 s gives ceil(0.4) = 1 ms, so a positive
    // limit never becomes zero.
    program->SetTimeLimit(static_cast<std::int64_t>(std::ceil(max_seconds * 1000)));
    program->Run();
    std::printf("%d\n", program->GetResult());
  } catch (const ScriptError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}

const AdminCommand kCheck("algorithm check", "algorithm check FILE [--speed]", {}, Check);
const AdminCommand kRun("algorithm run", "algorithm run FILE [--speed] [--max-seconds N] [NAME=VALUE ...]  (N 缺省为 10)",
                        {"max-seconds"}, Run);

}  // namespace
}  // namespace zidezo::admin
