#pragma once

#include <string>
#include <vector>

namespace zidezo {

class IScriptHost;
class IScriptTimer;

// The algorithm editor's test panel: the inputs a learner sets before "测试".
struct TAlgorithmTestInputs {
  double current_time = 0;
  double last_recite_time = 0;
  int state = 1, state1 = 1, state2 = 1, state3 = 1;  // grades 1 .. 11
  int state_value = 9;
  int ability1 = 8, ability2 = 12, ability3 = 16;
  int speed = 12;
  int occur_total_time = 5;
  int this_round_occur_time = 1;
  int ability = 12;  // speed algorithms only ("本遍分值：")
};

// The state lists of the test panel offer the book's names of grades 0 .. 10; entry 0 stands for
// grade 11 (remembered).
int TestGradeOfEntry(int entry);

// "测试": compiles text as an algorithm of type (1 memory score, 0 forgetting rate), sets the
// inputs and runs it under host (the long-run question, ShowMessage; timer measures the run, null
// for the steady clock). The result, or false with the compile or run-time message in error.
bool RunAlgorithmTest(int type, const std::string& text, const TAlgorithmTestInputs& inputs, IScriptHost* host,
                      int& result, std::string& error, const IScriptTimer* timer = nullptr);

// The change mark: an editor text differs from the stored one when more than letter case and
// line ends differ (the editor writes CR LF, stored texts may have either).
bool AlgorithmTextChanged(const std::string& editor, const std::string& stored);

// One insertion item of the editor's pop-up: its caption and the text it inserts at the caret.
struct TInsertionItem {
  const char* caption;
  const char* text;
  bool speed_only;  // "当前记忆分值": only a forgetting-rate algorithm has the input Ability
};
const std::vector<TInsertionItem>& AlgorithmInsertionItems();

}  // namespace zidezo
