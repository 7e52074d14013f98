/*
 * Converts script values between the three script types. A TDynaValue reads as a real, a boolean,
 * an integer or text according to its kind, and an empty value reads as zero, false or empty text.
 * Any real that must become an integer passes through RoundToInteger's finite and 32-bit range
 * checks.
 */
#include "script/ScriptValue.h"

#include <charconv>
#include <cmath>

#include "script/ScriptError.h"

namespace zidezo {

const char* TypeDisplayName(TScriptType type) {
  switch (type) {
    case TScriptType::Integer: return "整型";
    case TScriptType::Double: return "浮点型";
    case TScriptType::Boolean: return "布尔型";
  }
  return "";
}

bool IsAssignable(TScriptType slot, TScriptType value) {
  // A Double slot takes an Integer value, never the reverse.
  return slot == value || (slot == TScriptType::Double && value == TScriptType::Integer);
}

// Rounds to nearest with halves going to even, so 2.5 gives 2 and 3.5 gives 4; NaN, infinities and
// anything past the int32 range raise the range error.
std::int32_t RoundToInteger(double value) {
  if (!std::isfinite(value)) throw ScriptError(kIntegerRangeMessage);
  const double rounded = std::nearbyint(value);  // the default rounding mode sends halves to even
  if (rounded < -2147483648.0 || rounded > 2147483647.0) throw ScriptError(kIntegerRangeMessage);
  return static_cast<std::int32_t>(rounded);
}

double TDynaValue::AsReal() const {
  switch (kind) {
    case Kind::Empty: return 0.0;
    case Kind::Integer: return integer;
    case Kind::Double: return real;
    case Kind::Boolean: return boolean ? 1.0 : 0.0;
  }
  return 0.0;
}

bool TDynaValue::AsBool() const {
  switch (kind) {
    case Kind::Empty: return false;
    case Kind::Integer: return integer != 0;
    case Kind::Double: return real != 0.0;
    case Kind::Boolean: return boolean;
  }
  return false;
}

std::int32_t TDynaValue::AsInteger() const {
  switch (kind) {
    case Kind::Empty: return 0;
    case Kind::Integer: return integer;
    case Kind::Double: return RoundToInteger(real);
    case Kind::Boolean: return boolean ? 1 : 0;
  }
  return 0;
}

std::string TDynaValue::ToText() const {
  switch (kind) {
    case Kind::Empty: return "";
    case Kind::Integer: return std::to_string(integer);
    case Kind::Boolean: return boolean ? "True" : "False";
    case Kind::Double: {
      // As "%.15g" writes it, but with a decimal point whatever the C locale says.
      char buffer[40];
      // Fifteen significant digits, in fixed or exponent form whichever is shorter: 0.1 gives 0.1
      // and 1e20 gives 1e+20.
      const auto written = std::to_chars(buffer, buffer + sizeof buffer, real, std::chars_format::general, 15);
      return std::string(buffer, written.ptr);
    }
  }
  return "";
}

}  // namespace zidezo
