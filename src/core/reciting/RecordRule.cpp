/*
 * Turns one answer into a new reciting record by running the book's score program and then its
 * forgetting-rate program, with both programs given the same record and answer inputs.
 * ComputeAnswer feeds the score it gets into the rate program and moves the earlier scores and
 * grades down one place.
 */
#include "reciting/RecordRule.h"

#include <algorithm>

#include "learners/RoundCount.h"
#include "script/AbilityProgram.h"

namespace zidezo {
namespace {

// Both programs receive these same values; the total occurrence count is the round after this
// answer, passed through ClampRound.
void FeedCommonInputs(TAbilityProgram& program, const TRecordValues& record, const TAnswerInputs& inputs) {
  program.SetCurrentTime(inputs.clock);
  program.SetLastReciteTime(record.updateDate);
  program.SetAbility1(record.ability1);
  program.SetAbility2(record.ability2);
  program.SetAbility3(record.ability3);
  program.SetState(inputs.state);
  program.SetState1(record.state1);
  program.SetState2(record.state2);
  program.SetState3(record.state3);
  program.SetThisRoundOccurTime(inputs.presentations);
  program.SetStateValue(inputs.stateValue);
  program.SetOccurTotalTime(ClampRound(std::int64_t{record.round} + 1));
}

}  // namespace

int ComputeScore(TAbilityProgram& program, const TRecordValues& record, const TAnswerInputs& inputs) {
  FeedCommonInputs(program, record, inputs);
  program.SetSpeed(inputs.scoreSpeed);
  program.Run();
  return program.GetResult();
}

TRecordValues ComputeAnswer(TAbilityProgram& score, TSpeedProgram& speed, const TRecordValues& record,
                            const TAnswerInputs& inputs) {
  // The score comes first because the rate program reads it through SetAbility.
  const int ability = ComputeScore(score, record, inputs);
  FeedCommonInputs(speed, record, inputs);
  speed.SetAbility(ability);
  speed.SetSpeed(record.speed);  // the rate program always sees the item's own rate
  speed.Run();
  TRecordValues next;
  next.round = ClampRound(std::int64_t{record.round} + 1);
  next.ability1 = ability;
  next.state1 = inputs.state;
  // Each older pair moves down one place and the third pair is dropped: ability1 50 and ability2
  // 40 become ability2 50 and ability3 40.
  next.ability2 = record.ability1;
  next.state2 = record.state1;
  next.ability3 = record.ability2;
  next.state3 = record.state2;
  next.speed = std::max(speed.GetResult(), 1);
  next.updateDate = inputs.clock;
  return next;
}

}  // namespace zidezo
