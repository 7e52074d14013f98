/*
 * Supports the algorithm editor's test and editing aids. RunAlgorithmTest builds an ability or
 * speed program from the text, attaches the host and timer, compiles it, writes every input, and
 * runs it. Any ScriptError from compiling or running becomes the error message.
 * AlgorithmTextChanged decides whether the editor holds unsaved changes, and
 * AlgorithmInsertionItems lists the names the editor can insert.
 */
#include "script/AlgorithmTest.h"

#include <memory>

#include "base/Text.h"
#include "script/AbilityProgram.h"
#include "script/AlgorithmStore.h"
#include "script/ScriptError.h"

namespace zidezo {

namespace {

// Dropping carriage returns lets a text with CRLF line ends compare equal to the same text with
// LF.
std::string WithoutCarriageReturns(const std::string& text) {
  std::string plain;
  plain.reserve(text.size());
  for (char c : text) {
    if (c != '\r') plain.push_back(c);
  }
  return plain;
}

}  // namespace

// Entries outside 1..10 map to 11: 0 and 12 give 11, 7 stays 7.
int TestGradeOfEntry(int entry) { return entry <= 0 || entry > 10 ? 11 : entry; }

bool RunAlgorithmTest(int type, const std::string& text, const TAlgorithmTestInputs& inputs, IScriptHost* host,
                      int& result, std::string& error, const IScriptTimer* timer) {
  // made owns the program; speed_program is non-null only for the speed type, so the extra Ability
  // input is written only where it is declared.
  std::unique_ptr<TAbilityProgram> made;
  TSpeedProgram* speed_program = nullptr;
  if (type == kSpeedAlgorithm) {
    auto speed = std::make_unique<TSpeedProgram>(text);
    speed_program = speed.get();
    made = std::move(speed);
  } else {
    made = std::make_unique<TAbilityProgram>(text);
  }
  TAbilityProgram& program = *made;
  program.SetHost(host);
  program.SetTimer(timer);
  try {
    program.Compile();
    program.SetCurrentTime(inputs.current_time);
    program.SetLastReciteTime(inputs.last_recite_time);
    program.SetState(inputs.state);
    program.SetState1(inputs.state1);
    program.SetState2(inputs.state2);
    program.SetState3(inputs.state3);
    program.SetStateValue(inputs.state_value);
    program.SetAbility1(inputs.ability1);
    program.SetAbility2(inputs.ability2);
    program.SetAbility3(inputs.ability3);
    program.SetSpeed(inputs.speed);
    program.SetOccurTotalTime(inputs.occur_total_time);
    program.SetThisRoundOccurTime(inputs.this_round_occur_time);
    if (speed_program != nullptr) speed_program->SetAbility(inputs.ability);
    program.Run();
  } catch (const ScriptError& failure) {
    error = failure.what();
    return false;
  }
  result = program.GetResult();
  return true;
}

bool AlgorithmTextChanged(const std::string& editor, const std::string& stored) {
  // Letter case and carriage returns are ignored, so texts differing only in these count as
  // unchanged.
  return !EqualsNoCase(WithoutCarriageReturns(editor), WithoutCarriageReturns(stored));
}

const std::vector<TInsertionItem>& AlgorithmInsertionItems() {
  // Each item is a label, the text to insert and a flag; the flag is set only on Ability, the
  // input that only the speed program declares. The last item inserts a number rather than an
  // input name.
  static const std::vector<TInsertionItem> items = {
      {"当前背记时间", "CurrentTime", false},
      {"上次背记时间", "LastReciteTime", false},
      {"当前记忆分值", "Ability", true},
      {"当前记忆状态", "State", false},
      {"当前记忆状态对应分值", "StateValue", false},
      {"最后第一次记忆状态", "State1", false},
      {"最后第二次记忆状态", "State2", false},
      {"最后第三次记忆状态", "State3", false},
      {"最后第一次记忆分值", "Ability1", false},
      {"最后第二次记忆分值", "Ability2", false},
      {"最后第三次记忆分值", "Ability3", false},
      {"遗忘速率", "Speed", false},
      {"背记遍数", "OccurTotalTime", false},
      {"本遍出现的次数", "ThisRoundOccurTime", false},
      {"一小时对应的数值", "0.04167", false},
  };
  // Built once on the first call; C++ makes that static initialization thread-safe.
  return items;
}

}  // namespace zidezo
