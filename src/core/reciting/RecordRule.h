#pragma once

#include "base/Clock.h"

namespace zidezo {

class TAbilityProgram;
class TSpeedProgram;

// Hours per point of the forgetting rate in day numbers, as the due rule has always counted an
// hour (slightly more than 1/24).
inline constexpr double kDayPerHour = 0.04167;

// The reciting-record columns one answer reads and rewrites (1 is the most recent earlier answer).
struct TRecordValues {
  int round = 0;
  int ability1 = 0, state1 = 0, ability2 = 0, state2 = 0, ability3 = 0, state3 = 0;
  int speed = 12;
  double updateDate = kNeverDate;
};

// What a book feeds its programs for one answer besides the record.
struct TAnswerInputs {
  double clock = 0;      // now on the book's clock (the day offset added)
  int state = 0;         // the grade of this answer
  int stateValue = 0;    // the book's value of that grade
  int presentations = 1;
  int scoreSpeed = 12;   // the rate the score program sees: the item's own, or the book's fixed one
};

// The plan-mode due rule, the same comparison the selection statement makes: the item is due once
// `ability` periods of `periodDays` have passed since its update date and its score is below the
// remembered standard.
inline bool IsDueInPlan(double clock, double updateDate, int ability, double periodDays, int rememberedStandard) {
  return (clock - updateDate) / periodDays >= ability && ability < rememberedStandard;
}

// The new memory score: the score program run on the record (raises ScriptError; the program must
// be compiled).
int ComputeScore(TAbilityProgram& program, const TRecordValues& record, const TAnswerInputs& inputs);

// The record after one answer: the score program, then the forgetting-rate program given that
// score (a rate of 0 or less becomes 1); the earlier scores and grades move down one place, the
// round grows by one and the update date is the clock. Raises ScriptError; the record is the
// caller's until it chooses to store the result.
TRecordValues ComputeAnswer(TAbilityProgram& score, TSpeedProgram& speed, const TRecordValues& record,
                            const TAnswerInputs& inputs);

}  // namespace zidezo
