/*
 * Defines the built-in script functions and the editor's menu of them. Each native routine reads
 * its arguments from an array of values and returns a value. The table pairs each routine with a
 * script declaration, and Build registers the entries in table order, numbered from 1.
 * RegisterSysMethods builds that template once; every call then copies its variables, methods and
 * code into the program being compiled, with their indexes moved past what the program already
 * holds.
 */
#include "script/SysMethods.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "script/KorvanaAnalysis.h"
#include "script/ScriptError.h"
#include "script/ScriptHost.h"

namespace zidezo {
namespace {

// Serves both ShowMessage and ShowBoolean: ToText writes a Boolean as True or False and a number
// as its digits, and the call returns an empty value.
TDynaValue Show(const TDynaValue* a, IScriptHost& host) {
  host.ShowMessage(a[0].ToText());
  return TDynaValue();
}
// Arguments pass through AsInteger, so a real argument is rounded half to even before the
// comparison.
TDynaValue Larger(const TDynaValue* a, IScriptHost&) { return TDynaValue::Int(std::max(a[0].AsInteger(), a[1].AsInteger())); }
TDynaValue Smaller(const TDynaValue* a, IScriptHost&) { return TDynaValue::Int(std::min(a[0].AsInteger(), a[1].AsInteger())); }
// The real maximum and minimum: the larger or smaller value itself, never rounded.
TDynaValue LargerReal(const TDynaValue* a, IScriptHost&) { return TDynaValue::Real(std::max(a[0].AsReal(), a[1].AsReal())); }
TDynaValue SmallerReal(const TDynaValue* a, IScriptHost&) { return TDynaValue::Real(std::min(a[0].AsReal(), a[1].AsReal())); }
TDynaValue Absolute(const TDynaValue* a, IScriptHost&) { return TDynaValue::Real(std::fabs(a[0].AsReal())); }
// Applies ceil first and then the range check, so Ceil(2.1) gives 3 and Ceil(3e9) raises the
// integer range error.
TDynaValue Ceiling(const TDynaValue* a, IScriptHost&) { return TDynaValue::Int(RoundToInteger(std::ceil(a[0].AsReal()))); }
TDynaValue Flooring(const TDynaValue* a, IScriptHost&) { return TDynaValue::Int(RoundToInteger(std::floor(a[0].AsReal()))); }
// Round(2.5) gives 2 and Round(3.5) gives 4, since halves go to the even neighbour.
TDynaValue Rounding(const TDynaValue* a, IScriptHost&) { return TDynaValue::Int(RoundToInteger(a[0].AsReal())); }
TDynaValue Square(const TDynaValue* a, IScriptHost&) { return TDynaValue::Real(a[0].AsReal() * a[0].AsReal()); }
TDynaValue SquareRoot(const TDynaValue* a, IScriptHost&) {
  const double value = a[0].AsReal();
  if (value < 0) throw ScriptError("不能对负数开平方！");
  return TDynaValue::Real(std::sqrt(value));
}
TDynaValue Truncation(const TDynaValue* a, IScriptHost&) { return TDynaValue::Int(RoundToInteger(std::trunc(a[0].AsReal()))); }
// Square-and-multiply over the bits of the exponent, which AsInteger rounds. IntPower(2, -3) runs
// with remaining 3: result becomes 2, then 8, and the negative exponent turns it into 1/8 = 0.125.
// The count is 64-bit so that negating -2147483648 cannot overflow.
TDynaValue IntegerPower(const TDynaValue* a, IScriptHost&) {
  const double base = a[0].AsReal();
  const std::int32_t exponent = a[1].AsInteger();
  std::int64_t remaining = exponent < 0 ? -static_cast<std::int64_t>(exponent) : exponent;
  double result = 1.0;
  for (double factor = base; remaining > 0; remaining >>= 1, factor *= factor) {
    if (remaining & 1) result *= factor;
  }
  if (exponent < 0) {
    // A zero base with a negative exponent would be 1/0; it is refused rather than turned into an
    // infinity.
    if (result == 0.0) throw ScriptError(kDivideByZeroMessage);
    result = 1.0 / result;
  }
  return TDynaValue::Real(result);
}

// A real result the values cannot hold (an overflow) is an error, not an infinity that fails later.
TDynaValue FiniteReal(double value) {
  if (!std::isfinite(value)) throw ScriptError(kRealOverflowMessage);
  return TDynaValue::Real(value);
}
TDynaValue Exponential(const TDynaValue* a, IScriptHost&) { return FiniteReal(std::exp(a[0].AsReal())); }
TDynaValue NaturalLogarithm(const TDynaValue* a, IScriptHost&) {
  const double value = a[0].AsReal();
  if (value <= 0) throw ScriptError(kLogarithmDomainMessage);
  return TDynaValue::Real(std::log(value));
}
// Checked before pow: a zero base with a negative exponent divides by zero, and a negative base
// with a fractional exponent has no real result (Power(-8, 0.5) fails, Power(-2, 3) gives -8). An
// overflowing result fails through FiniteReal.
TDynaValue RealPower(const TDynaValue* a, IScriptHost&) {
  const double base = a[0].AsReal(), exponent = a[1].AsReal();
  if (base == 0 && exponent < 0) throw ScriptError(kDivideByZeroMessage);
  if (base < 0 && std::trunc(exponent) != exponent) throw ScriptError(kPowerDomainMessage);
  return FiniteReal(std::pow(base, exponent));
}

// One built-in: the declaration compiled for it and the native routine it calls.
struct SysMethod {
  const char* declaration;
  TNativeRoutine routine;
};

// A built-in's position here is its number, so entries keep their order. Abs and AbsF, Sqr and
// SqrF, and ShowMessage and ShowBoolean each share one routine under different declarations.
constexpr std::array<SysMethod, kSysMethodCount> kSysMethods{{
    {"function ShowMessage(Value: Double): Double;", Show},
    {"function Max(Value1, Value2: Integer): Integer;", Larger},
    {"function MaxF(Value1, Value2: Double): Double;", LargerReal},
    {"function Min(Value1, Value2: Integer): Integer;", Smaller},
    {"function MinF(Value1, Value2: Double): Double;", SmallerReal},
    {"function Abs(Value: Integer): Integer;", Absolute},
    {"function AbsF(Value: Double): Double;", Absolute},
    {"function Ceil(Value: Double): Integer;", Ceiling},
    {"function Floor(Value: Double): Integer;", Flooring},
    {"function Round(Value: Double): Integer;", Rounding},
    {"function Sqr(Value: Integer): Integer;", Square},
    {"function SqrF(Value: Double): Double;", Square},
    {"function Sqrt(Value: Double): Double;", SquareRoot},
    {"function Trunc(Value: Double): Integer;", Truncation},
    {"function IntPower(Value1, Value2: Double): Double;", IntegerPower},
    {"function ShowBoolean(Value: Boolean): Boolean;", Show},
    {"function Exp(Value: Double): Double;", Exponential},
    {"function Ln(Value: Double): Double;", NaturalLogarithm},
    {"function Power(Value1, Value2: Double): Double;", RealPower},
}};

}  // namespace

// Built on the first call. The insertions leave the arguments empty for the user to fill in: one
// space per argument, with commas between.
const std::vector<TSysMethodMenuEntry>& SysMethodMenu() {
  static const std::vector<TSysMethodMenuEntry> kMenu = {
      {"显示实数值--ShowMessage", "ShowMessage( )"}, {"显示布尔值--ShowBoolean", "ShowBoolean( )"},
      {"整数最大值--Max", "Max( , )"},               {"实数最大值--MaxF", "MaxF( , )"},
      {"整数最小值--Min", "Min( , )"},               {"实数最小值--MinF", "MinF( , )"},
      {"整数绝对值--Abs", "Abs( )"},                 {"实数绝对值--AbsF", "AbsF( )"},
      {"实数顶板值--Ceil", "Ceil( )"},               {"实数地板值--Floor", "Floor( )"},
      {"实数4舍5入--Round", "Round( )"},             {"整数平方值--Sqr", "Sqr( )"},
      {"实数平方值--SqrF", "SqrF( )"},               {"实数开方值--Sqrt", "Sqrt( )"},
      {"实数取整数--Trunc", "Trunc( )"},             {"实数幂函数--IntPower", "IntPower( , )"},
      {"实数指数值--Exp", "Exp( )"},                 {"实数自然对数--Ln", "Ln( )"},
      {"实数乘方值--Power", "Power( , )"},
  };
  return kMenu;
}

void TSysMethodTemplate::Build() {
  for (std::size_t i = 0; i < kSysMethods.size(); ++i) {
    TAnalySysMethod::Register(*this, static_cast<int>(i) + 1, kSysMethods[i].declaration, kSysMethods[i].routine);
  }
}

void TSysMethodTemplate::AppendTo(TKorvanaCodeMaker& maker) const {
  // The declarations are parsed once; each compile copies the result, moved to its own indexes.
  const int variable_offset = static_cast<int>(maker.Variables().size());
  const int code_offset = maker.NextInstructionIndex();
  for (const TUserVar& variable : variables_) {
    TUserVar& copy = maker.AddVariable(variable.name, variable.scope, variable.kind);
    copy.type = variable.type;
    copy.slot = variable.slot;
  }
  for (const TUserMethod& method : methods_) {
    TUserMethod& copy = maker.AddMethod(method.name, method.scope);
    copy.is_function = method.is_function;
    copy.parameter_count = method.parameter_count;
    copy.is_builtin = true;
    copy.native = method.native;
    copy.entry = method.entry + code_offset;
    for (const int parameter : method.parameters) copy.parameters.push_back(parameter + variable_offset);
  }
  for (const TVMPCode& code : code_) maker.Emit(code.op, code.operand);
}

void RegisterSysMethods(TKorvanaCodeMaker& maker) {
  // A function-local static: built on the first registration and read-only after that, so every
  // compile shares one parse of the declarations.
  static const TSysMethodTemplate kTemplate = [] {
    TSysMethodTemplate built;
    built.Build();
    return built;
  }();
  kTemplate.AppendTo(maker);
}

}  // namespace zidezo
