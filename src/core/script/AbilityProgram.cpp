/*
 * Declares the input variables of the score programs and lets callers set them by position or by
 * name. Reset restores the base program and then declares each input in the order of the Input
 * enumeration, because the inline setters use those enumerators as indices into variables_. The
 * speed program adds Ability after the thirteen shared inputs. SetInputByName searches only the
 * first InputCount() variables, so script-declared globals cannot be set through it.
 */
#include "script/AbilityProgram.h"

#include <cmath>

#include "base/Clock.h"
#include "base/Text.h"

namespace zidezo {

// The call is qualified because a constructor reaches only this class's Reset anyway; it declares
// the inputs so the fixed-position setters have variables to write.
TAbilityProgram::TAbilityProgram(std::string_view text) : TKorvanaProgram(text) { TAbilityProgram::Reset(); }

void TAbilityProgram::DeclareInput(const char* name, TScriptType type, TDynaValue value) {
  TUserVar& variable = AddVariable(name, kGlobalScope, TVarKind::Variable);
  variable.type = type;
  variable.value = value;
}

void TAbilityProgram::Reset() {
  TKorvanaProgram::Reset();
  const double now = Now();
  // Sample starting values, so a freshly built program has a value for every input.
  const auto integer = [this](const char* name, int value) {
    DeclareInput(name, TScriptType::Integer, TDynaValue::Int(value));
  };
  DeclareInput("CurrentTime", TScriptType::Double, TDynaValue::Real(now));
  DeclareInput("LastReciteTime", TScriptType::Double, TDynaValue::Real(now - 10));
  integer("State", 1);
  integer("StateValue", 12);
  integer("State1", 1);
  integer("State2", 1);
  integer("State3", 1);
  integer("Ability1", 40);
  integer("Ability2", 30);
  integer("Ability3", 20);
  integer("OccurTotalTime", 5);
  integer("ThisRoundOccurTime", 2);
  integer("Speed", 12);
}

bool TAbilityProgram::SetInputByName(std::string_view name, double value) {
  for (int i = 0; i < InputCount(); ++i) {
    TUserVar& variable = variables_[static_cast<std::size_t>(i)];
    if (!EqualsNoCase(variable.name, name)) continue;
    // A matched name with a NaN or infinite value stops the search and fails; the input keeps its
    // old value.
    if (!std::isfinite(value)) return false;
    if (variable.type == TScriptType::Double) {
      variable.value = TDynaValue::Real(value);
    } else {
      // Rounds in the current rounding mode, which is to nearest-even by default, so 2.5 becomes 2
      // and 3.5 becomes 4.
      const double rounded = std::nearbyint(value);
      // Checked before the cast, because converting an out-of-range double to int is undefined;
      // 3e9 is refused here.
      if (rounded < -2147483648.0 || rounded > 2147483647.0) return false;
      variable.value = TDynaValue::Int(static_cast<int>(rounded));
    }
    return true;
  }
  return false;
}

TSpeedProgram::TSpeedProgram(std::string_view text) : TAbilityProgram(text) { TSpeedProgram::Reset(); }

// Ability is declared after the base inputs, which puts it at kAbility, equal to
// kAbilityInputCount (13).
void TSpeedProgram::Reset() {
  TAbilityProgram::Reset();
  DeclareInput("Ability", TScriptType::Integer, TDynaValue::Int(40));
}

}  // namespace zidezo
