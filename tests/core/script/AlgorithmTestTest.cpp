/*
 * Checks the algorithm test panel's runner and the editor's change mark. RunAlgorithmTest compiles
 * a text as the given type, feeds it the panel's inputs and reports the Korvana result or an
 * error. A long run asks a host whether to stop, paced by a timer.
 */
#include <gtest/gtest.h>

#include <string>

#include "script/AlgorithmStore.h"
#include "script/AlgorithmTest.h"
#include "ScriptTestSupport.h"

namespace zidezo {
namespace {

std::string Program(const std::string& statement) {
  return "function Korvana: Integer;\r\nbegin\r\n  " + statement + "\r\nend;";
}

// The result is compared only when message is null; otherwise the error must contain message.
struct TestRun {
  const char* name;
  int type;
  std::string text;
  int result;            // when message is empty
  const char* message;   // a part of the refusal
};

class AlgorithmTestRuns : public ::testing::TestWithParam<TestRun> {};

// All cases share these inputs. CurrentTime minus LastReciteTime is 45010.5 - 45000.5 = 10 days,
// and State1 is 3, so "State * 100 + State1" giving 1103 shows state entry 0 read as grade 11. The
// speed case gives 40 + Speed = 52, so Speed is 12, and "div (Speed - 12)" then divides by zero,
// which must come back as a line error.
TEST_P(AlgorithmTestRuns, ReadTheirInputsFromThePanel) {
  TAlgorithmTestInputs inputs;
  inputs.current_time = 45010.5;
  inputs.last_recite_time = 45000.5;
  inputs.state = TestGradeOfEntry(0);
  inputs.state1 = 3;
  inputs.ability = 40;
  int result = -1;
  std::string error;
  const bool ran = RunAlgorithmTest(GetParam().type, GetParam().text, inputs, nullptr, result, error);
  if (GetParam().message == nullptr) {
    ASSERT_TRUE(ran) << error;
    EXPECT_EQ(result, GetParam().result);
  } else {
    EXPECT_FALSE(ran);
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Panel, AlgorithmTestRuns,
    ::testing::Values(
        TestRun{"AbilityFromHistoryAndStateValue", kAbilityAlgorithm, Program("Result := Ability3 + StateValue;"), 25,
                nullptr},
        TestRun{"StateEntryZeroIsGradeEleven", kAbilityAlgorithm, Program("Result := State * 100 + State1;"), 1103,
                nullptr},
        TestRun{"DaysBetweenTheTwoDates", kAbilityAlgorithm, Program("Result := Trunc(CurrentTime - LastReciteTime);"),
                10, nullptr},
        TestRun{"SpeedReadsTheAbilityOfThisRound", kSpeedAlgorithm, Program("Result := Ability + Speed;"), 52, nullptr},
        TestRun{"AbilityAlgorithmHasNoAbilityInput", kAbilityAlgorithm, Program("Result := Ability;"),
                0, "变量Ability没有定义"},
        TestRun{"RunTimeErrorIsReported", kAbilityAlgorithm, Program("Result := Ability1 div (Speed - 12);"), 0,
                "行出错了"}),
    [](const ::testing::TestParamInfo<TestRun>& info) { return std::string(info.param.name); });

// With the stepping timer the endless loop reaches the question twice: the first answer lets it go
// on and the second stops it. The run then fails with kStoppedRunMessage and leaves result
// untouched at -1.
TEST(AlgorithmTestRun, ALongRunAsksTheLearnerAndStopsOnOk) {
  testing::ScriptedHost host;
  host.answers = {false, true};  // go on once, then stop
  testing::SteppingTimer timer(1000);
  int result = -1;
  std::string error;
  EXPECT_FALSE(RunAlgorithmTest(kAbilityAlgorithm, Program("while True do Result := Result + 1;"), {}, &host, result,
                                error, &timer));
  EXPECT_EQ(host.questions.size(), 2u);
  EXPECT_NE(error.find(kStoppedRunMessage), std::string::npos) << error;
  EXPECT_EQ(result, -1);
}

// Only letter case and CR LF against LF are ignored; an added line end still counts as a change.
TEST(AlgorithmChangeMark, IgnoresLetterCaseAndLineEndsOnly) {
  const struct {
    const char* name;
    std::string editor, stored;
    bool changed;
  } cases[] = {
      {"same text", "Result := 1;", "Result := 1;", false},
      {"other letter case", "RESULT := 1;", "result := 1;", false},
      {"CR LF against LF", "a;\r\nb;", "a;\nb;", false},
      {"a typed character", "Result := 12;", "Result := 1;", true},
      {"a typed line", "a;\r\n\r\nb;", "a;\r\nb;", true},
  };
  for (const auto& test : cases) EXPECT_EQ(AlgorithmTextChanged(test.editor, test.stored), test.changed) << test.name;
}

}  // namespace
}  // namespace zidezo
