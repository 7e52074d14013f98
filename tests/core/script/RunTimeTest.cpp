/*
 * Tests the script interpreter's run-time behaviour: the line that errors report, values that
 * persist across runs, the long-run question, time and step limits, stack bounds, host output and
 * program inputs. Each test compiles a program once and then runs it. Any host or timer is
 * attached before Run, so questions, clock readings and messages are recorded by the test doubles.
 * RunError and RunScript build a program from text, run it, and return either the error message or
 * the result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptTestSupport.h"
#include "script/AbilityProgram.h"

namespace zidezo {
namespace {

using testing::RunError;
using testing::RunScript;
using testing::ScriptedHost;
using testing::SteppingTimer;

const std::string kEndless = "var x: Integer;\r\nfunction Korvana: Integer; begin while true do x := 1; Result := 1; end;";
// The host is expected to record each question as its caption and its text joined by "|".
const std::string kLongRunQuestionSeen = std::string(kLongRunCaption) + "|" + kLongRunQuestion;

// Builds the expected error text: the 1-based line number in the fixed prefix, followed by the
// message.
std::string At(int line, const std::string& message) {
  return "第" + std::to_string(line) + "行出错了。错误为：" + message;
}

// Run-time errors used to carry no line; each names the line of the instruction that failed.
TEST(ScriptRunTime, RunErrorsCarryTheLineOfTheFailingInstruction) {
  struct Case {
    const char* name;
    std::string body;  // the function's body, from the user's line 3 on
    std::string message;
  };
  const std::vector<Case> cases = {
      {"real division", "Result := 1 / 0;", At(3, "除数不能为零！")},
      {"integer division", "x := 1;\r\nResult := x div 0;", At(4, "除数不能为零！")},
      {"remainder", "\r\n\r\nResult := 1 mod 0;", At(5, "除数不能为零！")},
      {"sum overflow", "Result := Max(2147483647, 0) +\r\n Max(1, 0);", At(4, "整数运算溢出！")},
      {"product overflow", "Result := Max(65536, 0) * Max(65536, 0);", At(3, "整数运算溢出！")},
      {"beyond the integers", "Result := Round(IntPower(10, 300) * IntPower(10, 300));", At(3, "数值超出整数范围！")},
      {"square root of a negative", "x := 0;\r\nResult := Round(Sqrt(x - 1));", At(4, "不能对负数开平方！")},
      {"logarithm of zero", "Result := Round(Ln(0));", At(3, "不能对零或负数取对数！")},
      {"logarithm of a negative", "x := -2;\r\nResult := Round(Ln(x));", At(4, "不能对零或负数取对数！")},
      {"zero to a negative power", "Result := Round(Power(0, -1));", At(3, "除数不能为零！")},
      {"negative to a fractional power", "Result := Round(Power(-8, 0.5));", At(3, "负数不能取非整数次幂！")},
      {"power beyond the reals", "Result := Round(Power(10, 400));", At(3, "实数运算溢出！")},
      {"exponential beyond the reals", "Result := Round(Exp(1000));", At(3, "实数运算溢出！")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunError("var x: Integer;\r\nfunction Korvana: Integer;\r\nbegin " + c.body + " end;"), c.message) << c.name;
  }
}

// Neither variable is reset between runs, locals included: run 1 gives 1+10=11, run 2 gives
// 2+20=22, run 3 gives 3+30=33.
TEST(ScriptRunTime, GlobalsAndLocalsKeepTheirValuesAcrossRuns) {
  TKorvanaProgram program(
      "var Runs: Integer;\r\nfunction Korvana: Integer;\r\nvar Kept: Integer;\r\n"
      "begin Runs := Runs + 1; Kept := Kept + 10; Result := Runs + Kept; end;");
  program.Compile();
  std::vector<int> results;
  for (int i = 0; i < 3; ++i) {
    program.Run();
    results.push_back(program.KorvanaResult());
  }
  EXPECT_EQ(results, (std::vector<int>{11, 22, 33}));
}

// Ability1 5 plus State 2 gives 7, and rerunning with unchanged inputs must not change it.
TEST(ScriptRunTime, SameInputsGiveTheSameResult) {
  TAbilityProgram program("function Korvana: Integer; begin Result := Ability1 + State; end;");
  program.Compile();
  program.SetAbility1(5);
  program.SetState(2);
  program.Run();
  const int first = program.GetResult();
  program.Run();
  EXPECT_EQ(program.GetResult(), first);
  EXPECT_EQ(first, 7);
}

TEST(ScriptRunTime, TimeGuardAsksAndCancelGoesOn) {
  TKorvanaProgram program(kEndless);
  program.Compile();
  ScriptedHost host;
  host.answers = {false, true};  // Cancel, then OK
  SteppingTimer timer(50);       // 50 ms per clock reading, one reading per 256 instructions
  program.SetHost(&host);
  program.SetTimer(&timer);
  try {
    program.Run();
    FAIL() << "a stopped run is no result";
  } catch (const ScriptError& error) {
    EXPECT_STREQ(error.what(), "第2行出错了。错误为：算法运行被中止。");
  }
  ASSERT_EQ(host.questions.size(), 2u);
  EXPECT_EQ(host.questions[0], kLongRunQuestionSeen);
  // Cancel restarted the count: the second question came another 3600 ms later.
  EXPECT_GT(timer.Now(), 2 * kLongRunMilliseconds);
  // Result := 1 is never reached, so the result keeps its starting value of 0.
  EXPECT_EQ(program.KorvanaResult(), 0);
}

// The command line has nobody to answer the long-run question: a time limit ends the run.
TEST(ScriptRunTime, TimeLimitEndsEndlessLoopsWithTheirLine) {
  TKorvanaProgram program("var I: Integer;\r\nfunction Korvana: Integer;\r\nbegin\r\n  while True do I := I + 1;\r\nend;");
  program.Compile();
  ScriptedHost host;
  // Because every question is cancelled, only the 10000 ms limit can end this run.
  host.answers = {false, false, false, false};  // Cancel every question
  SteppingTimer timer(50);
  program.SetHost(&host);
  program.SetTimer(&timer);
  program.SetTimeLimit(10000);
  try {
    program.Run();
    FAIL() << "an endless loop has no result";
  } catch (const ScriptError& error) {
    EXPECT_STREQ(error.what(), "第4行出错了。错误为：算法运行超过了10秒的时间限制，可能陷入了死循环。");
  }
  // The clock moves in 50 ms readings, so the limit must stop the run within a few readings past
  // 10000 ms.
  EXPECT_GT(timer.Now(), 10000);
  EXPECT_LT(timer.Now(), 10200);
}

// Even a timer that jumps 10000 ms per reading leaves a one-statement run unquestioned.
TEST(ScriptRunTime, QuickRunsAskNothing) {
  TKorvanaProgram program("function Korvana: Integer; begin Result := 1; end;");
  program.Compile();
  ScriptedHost host;
  SteppingTimer timer(10000);
  program.SetHost(&host);
  program.SetTimer(&timer);
  program.Run();
  EXPECT_TRUE(host.questions.empty());
  EXPECT_EQ(program.KorvanaResult(), 1);
}

// Without any host or timer, the step limit alone ends the loop, naming its line.
TEST(ScriptRunTime, StepLimitEndsRunawayRuns) {
  TKorvanaProgram program(kEndless);
  program.Compile();
  program.SetStepLimit(100000);
  try {
    program.Run();
    FAIL();
  } catch (const ScriptError& error) {
    EXPECT_STREQ(error.what(), "第2行出错了。错误为：算法运行的步数超过了限制。");
  }
}

TEST(ScriptRunTime, RunawayRecursionAndStackGrowthAreErrors) {
  EXPECT_EQ(RunError("function F(N: Integer): Integer; begin Result := F(N + 1); end;\r\n"
                     "function Korvana: Integer; begin Result := F(1); end;"),
            "第1行出错了。错误为：函数调用层次过深！");
  TKorvanaProgram program("function Korvana: Integer; begin while true do Max(1, 2); end;");
  program.Compile();
  try {
    program.Run();
    FAIL();
  } catch (const ScriptError& error) {
    EXPECT_STREQ(error.what(), "第1行出错了。错误为：堆栈溢出！");
  }
}

// Three runs in a row check that one run's 99000 left-over results do not carry into the next.
TEST(ScriptRunTime, EveryRunStartsWithEmptyStacks) {
  // Results of calls made as statements stay on the stack only until the run ends.
  TKorvanaProgram program(
      "var i: Integer;\r\nfunction Korvana: Integer; begin for i := 1 to 99000 do begin Max(1, 2); end; Result := 1; end;");
  program.Compile();
  for (int run = 0; run < 3; ++run) EXPECT_NO_THROW(program.Run());
}

// Reals show with a decimal point, whole values without a fraction, and true as "True".
TEST(ScriptRunTime, ShowMessageAndShowBooleanGoThroughTheHost) {
  TKorvanaProgram program("function Korvana: Integer; begin ShowMessage(2.5); ShowBoolean(true); ShowMessage(Max(3, 1)); end;");
  program.Compile();
  ScriptedHost host;
  program.SetHost(&host);
  program.Run();
  ASSERT_EQ(host.messages.size(), 3u);
  EXPECT_EQ(host.messages[0], "2.5");
  EXPECT_EQ(host.messages[1], "True");
  EXPECT_EQ(host.messages[2], "3");
}

// The first sum is the inputs' starting values in order, with CurrentTime minus LastReciteTime
// giving 10. After the setters, Speed becomes 100 and Ability becomes 0, and the times are equal,
// so 12+40+10 becomes 100+0+0. The inputs set before Compile survive recompiling.
TEST(ScriptRunTime, InputsStartWithTheirInitialValuesAndSurviveCompiling) {
  TSpeedProgram program(
      "function Korvana: Integer; begin Result := State + StateValue + State1 + State2 + State3 + Ability1 + Ability2 + "
      "Ability3 + OccurTotalTime + ThisRoundOccurTime + Speed + Ability + Round(CurrentTime - LastReciteTime); end;");
  program.Compile();
  program.Run();
  EXPECT_EQ(program.GetResult(), 1 + 12 + 1 + 1 + 1 + 40 + 30 + 20 + 5 + 2 + 12 + 40 + 10);
  program.SetText(program.UserText());
  program.SetSpeed(100);
  program.SetAbility(0);
  program.SetCurrentTime(45000.0);
  program.SetLastReciteTime(45000.0);
  program.Compile();  // the book sets inputs first and compiles on first use
  program.Run();
  EXPECT_EQ(program.GetResult(), 1 + 12 + 1 + 1 + 1 + 40 + 30 + 20 + 5 + 2 + 100);
}

// 7 / 2 stays 3.5 in n, so n * 2 is 7; truncating would give 6.
TEST(ScriptRunTime, ValuesKeepTheirKind) {
  // Number constants are floating values; Integer variables keep what they are given.
  EXPECT_EQ(RunScript("var n: Integer;\r\nfunction Korvana: Integer; begin n := 7 / 2; Result := n * 2; end;"), 7);
}

}  // namespace
}  // namespace zidezo
