/*
 * Compiles a user's algorithm text into the stack-machine code of TKorvanaCodeMaker and interprets
 * it. SetText wraps the text so the program stores Korvana()'s result in the global KorvanaValue.
 * Compile rebuilds every list from scratch, keeping the input values, and patches the leading jump
 * past the method bodies. Run clears the run-time stacks and Execute interprets the instructions.
 * Values live on stack_, active calls on calls_, and their parameters and results on slots_ from
 * each call's frame base. Every run-time failure becomes a ScriptError naming the source line of
 * the instruction at fault.
 */
#include "script/KorvanaProgram.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "base/Text.h"

#include "script/KorvanaAnalysis.h"
#include "script/ScriptError.h"
#include "script/SysMethods.h"

namespace zidezo {
namespace {

// The clock is read once per this many instructions: cheap, and still far below the 3600 ms.
constexpr int kGuardInterval = 256;
// Bounds that only a runaway script reaches; they keep such a script from eating the memory.
constexpr std::size_t kMaxCallDepth = 10000;
constexpr std::size_t kMaxStack = 100000;

[[noreturn]] void RunError(const char* message) { throw ScriptError(message); }

// Empty counts as integral, so an unset variable added to an integer keeps integer arithmetic
// instead of switching to reals.
bool IsIntegral(const TDynaValue& v) { return v.kind == TDynaValue::Kind::Integer || v.kind == TDynaValue::Kind::Empty; }
bool IsBoolean(const TDynaValue& v) { return v.kind == TDynaValue::Kind::Boolean; }

// Results are computed in 64 bits and checked here, e.g. 2147483647 + 1 gives 2147483648, which
// exceeds int32 and raises the overflow error instead of wrapping.
TDynaValue CheckedInteger(std::int64_t value) {
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
    RunError(kIntegerOverflowMessage);
  }
  return TDynaValue::Int(static_cast<std::int32_t>(value));
}

TDynaValue Arithmetic(TOpCode op, const TDynaValue& left, const TDynaValue& right) {
  // Booleans are refused before any conversion, so true + 1 is a run-time type error.
  if (IsBoolean(left) || IsBoolean(right)) RunError(kTypeMismatchMessage);
  // Slash always yields a real, even for integers: 7 / 2 gives 3.5.
  if (op == TOpCode::FDIV) {
    if (right.AsReal() == 0.0) RunError(kDivideByZeroMessage);
    return TDynaValue::Real(left.AsReal() / right.AsReal());
  }
  // Operands go through AsInteger in 64 bits; -7 div 2 gives -3 and -7 mod 2 gives -1, and
  // -2147483648 div -1 reaches CheckedInteger as 2147483648 and raises overflow.
  if (op == TOpCode::MOD || op == TOpCode::IDIV) {
    const std::int64_t a = left.AsInteger();
    const std::int64_t b = right.AsInteger();
    if (b == 0) RunError(kDivideByZeroMessage);
    return CheckedInteger(op == TOpCode::MOD ? a % b : a / b);  // both truncate toward zero
  }
  // Integer with integer stays integer; any real operand switches to double arithmetic, e.g. 2 *
  // 1.5 gives 3.0.
  if (IsIntegral(left) && IsIntegral(right)) {
    const std::int64_t a = left.AsInteger();
    const std::int64_t b = right.AsInteger();
    return CheckedInteger(op == TOpCode::ADD ? a + b : op == TOpCode::SUB ? a - b : a * b);
  }
  const double a = left.AsReal();
  const double b = right.AsReal();
  return TDynaValue::Real(op == TOpCode::ADD ? a + b : op == TOpCode::SUB ? a - b : a * b);
}

// and, or, xor: logical on Booleans, bitwise on numbers.
TDynaValue Logic(TOpCode op, const TDynaValue& left, const TDynaValue& right) {
  if (IsBoolean(left) || IsBoolean(right)) {
    // Once either side is Boolean, the other must be Boolean or empty: true and 1 is a type error,
    // while true and an unset variable is accepted.
    if (!(IsBoolean(left) || left.IsEmpty()) || !(IsBoolean(right) || right.IsEmpty())) RunError(kTypeMismatchMessage);
    const bool a = left.AsBool();
    const bool b = right.AsBool();
    return TDynaValue::Bool(op == TOpCode::AND ? a && b : op == TOpCode::OR ? a || b : a != b);
  }
  // Numbers combine bit by bit after AsInteger, e.g. 6 and 3 gives 2 and 6 xor 3 gives 5.
  const std::int32_t a = left.AsInteger();
  const std::int32_t b = right.AsInteger();
  return TDynaValue::Int(op == TOpCode::AND ? a & b : op == TOpCode::OR ? a | b : a ^ b);
}

bool Compare(TOpCode op, const TDynaValue& left, const TDynaValue& right) {
  // Both sides are compared as AsReal values, so 2 = 2.0 is true whatever the operands' kinds.
  const double a = left.AsReal();
  const double b = right.AsReal();
  switch (op) {
    case TOpCode::CMPGE: return a >= b;
    case TOpCode::CMPEQ: return a == b;
    case TOpCode::CMPLE: return a <= b;
    case TOpCode::CMPNE: return a != b;
    case TOpCode::CMPGT: return a > b;
    default: return a < b;
  }
}

TDynaValue Negate(const TDynaValue& value) {
  switch (value.kind) {
    // An unset value negates to integer 0.
    case TDynaValue::Kind::Empty: return TDynaValue::Int(0);
    // Widening first lets -(-2147483648) reach CheckedInteger and raise overflow.
    case TDynaValue::Kind::Integer: return CheckedInteger(-static_cast<std::int64_t>(value.integer));
    case TDynaValue::Kind::Double: return TDynaValue::Real(-value.real);
    case TDynaValue::Kind::Boolean: break;
  }
  RunError(kTypeMismatchMessage);
}

}  // namespace

TKorvanaProgram::TKorvanaProgram(std::string_view text) {
  stack_.reserve(100);
  SetText(text);
}

std::string TKorvanaProgram::WrapText(std::string_view user_text) {
  return "var KorvanaValue: Integer; " + NormaliseLineEnds(user_text) + "\r\nbegin KorvanaValue := Korvana(); end;";
}

void TKorvanaProgram::SetText(std::string_view text) {
  std::string copy(text);  // the text may be a view of user_text_ itself
  std::string wrapped = WrapText(copy);
  // The wrapper's last line follows the user's lines; errors there belong to the user's last line.
  const auto user_lines = std::count(wrapped.begin(), wrapped.end(), '\r');
  reader_.SetText(std::move(wrapped));
  reader_.SetLastLine(static_cast<int>(user_lines));
  user_text_ = std::move(copy);
  Reset();
}

void TKorvanaProgram::Reset() {
  // After a Reset, Compiled() stays false until a Compile finishes.
  ClearLists();
  compiled_ = false;
  result_variable_ = -1;
}

void TKorvanaProgram::Compile() {
  // Compiling starts from scratch every time, so a failed compile leaves nothing behind;
  // the inputs a caller already set survive it.
  std::vector<TDynaValue> inputs;
  // The first InputCount variables are the inputs, since the subclass's Reset declares them ahead
  // of everything; they are saved only when the lists still hold them.
  const int input_count = InputCount();
  if (static_cast<int>(variables_.size()) >= input_count) {
    for (int i = 0; i < input_count; ++i) inputs.push_back(variables_[static_cast<std::size_t>(i)].value);
  }
  Reset();
  // Reset is virtual, so the inputs are declared again at the same indexes and get their saved
  // values back.
  for (std::size_t i = 0; i < inputs.size(); ++i) variables_[i].value = inputs[i];
  reader_.Rewind();

  TCompileContext context{*this, reader_};
  // Instruction 0 is a jump whose target is not known yet; the built-ins' and declared methods'
  // code follows it.
  Emit(TOpCode::JMP);
  RegisterSysMethods(*this);
  TAnalyDeclare(context, kGlobalScope).Parse();
  // The jump now lands on the main block's first instruction, so a run starting at pc 0 skips
  // every method body.
  Instruction(0).operand = NextInstructionIndex();
  TAnalyStatement(context, kGlobalScope).Parse();
  // The index is kept so KorvanaResult reads the value without a name lookup.
  const TUserVar* result = GlobalVariable("KorvanaValue");
  result_variable_ = result != nullptr ? result->index : -1;
  // Set only after parsing completes; a ScriptError thrown earlier leaves it false.
  compiled_ = true;
}

int TKorvanaProgram::KorvanaResult() const {
  // -1 means nothing compiled since the last Reset, which reads as 0.
  return result_variable_ < 0 ? 0 : Variable(result_variable_).value.AsInteger();
}

TDynaValue TKorvanaProgram::Pop() {
  if (stack_.empty()) RunError(kStackUnderflowMessage);
  const TDynaValue value = stack_.back();
  stack_.pop_back();
  return value;
}

void TKorvanaProgram::Call(int method_index, int return_address) {
  // Checked before pushing, so at most kMaxCallDepth calls are active.
  if (calls_.size() >= kMaxCallDepth) RunError(kCallDepthMessage);
  const TUserMethod& method = Method(method_index);
  const int base = static_cast<int>(slots_.size());
  calls_.push_back({method_index, base, return_address});
  slots_.resize(slots_.size() + method.parameters.size());  // fresh slots start empty
  // Arguments were pushed left to right, so they are popped from the last parameter slot down: for
  // f(a, b), b goes to base + 1 and a to base.
  for (int i = method.parameter_count - 1; i >= 0; --i) slots_[static_cast<std::size_t>(base + i)] = Pop();
  // A built-in's routine runs at the CALL itself, reading the argument slots and writing the last
  // slot; Execute then continues at its entry.
  if (method.is_builtin) slots_.back() = method.native(slots_.data() + base, *host_);
}

int TKorvanaProgram::Return() {
  if (calls_.empty()) RunError(kStackUnderflowMessage);
  const TCallInfo call = calls_.back();
  const TUserMethod& method = Method(call.method);
  // A function's result is the last slot of its frame and must be pushed before the frame is
  // freed.
  if (method.is_function) {
    if (stack_.size() >= kMaxStack) RunError(kStackOverflowMessage);
    stack_.push_back(slots_.back());
  }
  slots_.resize(slots_.size() - method.parameters.size());
  calls_.pop_back();
  // return_address is the CALL's own index, so execution resumes just after it.
  return call.return_address + 1;
}

void TKorvanaProgram::CheckTimeGuard(std::int64_t run_start, std::int64_t& start, bool& stop_requested,
                                     std::uint64_t& steps) {
  // Called once per kGuardInterval instructions, so steps grows in blocks of 256: with a limit of
  // 1000 the run ends at the check where steps becomes 1024.
  steps += kGuardInterval;
  if (step_limit_ != 0 && steps > step_limit_) RunError(kStepLimitMessage);
  const std::int64_t now = timer_->Milliseconds();
  // Measured from the run's start, which never moves, unlike start below.
  if (time_limit_ > 0 && now - run_start > time_limit_) {
    char seconds[32];
    // E.g. a limit of 3500 ms appears as 3.5 in the message.
    const auto written = std::to_chars(seconds, seconds + sizeof seconds, static_cast<double>(time_limit_) / 1000.0);
    throw ScriptError(FormatMessage(kTimeLimitMessage, {std::string(seconds, written.ptr)}));
  }
  // start restarts each time the user chooses to go on, so the question comes again only after
  // another kLongRunMilliseconds.
  if (now - start <= kLongRunMilliseconds) return;
  if (host_->AskStopLongRun(kLongRunCaption, kLongRunQuestion)) {
    // Only a flag: Execute raises the stopped error before the next instruction, so the error
    // carries that instruction's line.
    stop_requested = true;
  } else {
    start = timer_->Milliseconds();
  }
}

// Only the run stacks are cleared, not variables_, which is why globals keep their values between
// runs.
void TKorvanaProgram::Run() {
  stack_.clear();
  calls_.clear();
  slots_.clear();
  Execute();
}

void TKorvanaProgram::Execute() {
  const std::int64_t run_start = timer_->Milliseconds();
  std::int64_t start = run_start;
  bool stop_requested = false;
  std::uint64_t steps = 0;
  // Counting down spares a clock read per instruction; the first check comes after 256
  // instructions.
  int countdown = kGuardInterval;
  const int count = static_cast<int>(code_.size());
  int pc = 0;
  int current = 0;
  try {
    while (pc < count) {
      // current keeps the running instruction for the error line, because pc has already moved on
      // when an error is thrown.
      current = pc;
      if (stop_requested) RunError(kStoppedRunMessage);
      if (--countdown == 0) {
        countdown = kGuardInterval;
        CheckTimeGuard(run_start, start, stop_requested, steps);
      }
      const TVMPCode instruction = code_[static_cast<std::size_t>(pc)];
      ++pc;
      switch (instruction.op) {
        case TOpCode::ADD:
        case TOpCode::SUB:
        case TOpCode::MUL:
        case TOpCode::FDIV:
        case TOpCode::MOD:
        case TOpCode::IDIV: {
          // The right operand is popped first because it was pushed last.
          const TDynaValue right = Pop();
          const TDynaValue left = Pop();
          stack_.push_back(Arithmetic(instruction.op, left, right));
          break;
        }
        case TOpCode::OR:
        case TOpCode::XOR:
        case TOpCode::AND: {
          const TDynaValue right = Pop();
          const TDynaValue left = Pop();
          stack_.push_back(Logic(instruction.op, left, right));
          break;
        }
        case TOpCode::CMPGE:
        case TOpCode::CMPEQ:
        case TOpCode::CMPLE:
        case TOpCode::CMPNE:
        case TOpCode::CMPGT:
        case TOpCode::CMPLT: {
          const TDynaValue right = Pop();
          const TDynaValue left = Pop();
          stack_.push_back(TDynaValue::Bool(Compare(instruction.op, left, right)));
          break;
        }
        case TOpCode::NEG: stack_.push_back(Negate(Pop())); break;
        case TOpCode::JMP: pc = instruction.operand; break;
        case TOpCode::JMPF:
          // Jumps only when the popped condition is false; otherwise execution falls through.
          if (!Pop().AsBool()) pc = instruction.operand;
          break;
        // The operand is a variable index: constants live in variables_ too.
        case TOpCode::PUSHC: stack_.push_back(variables_[static_cast<std::size_t>(instruction.operand)].value); break;
        // Adds the immediate operand with the same type and overflow checks as ADD.
        case TOpCode::ADDI: stack_.push_back(Arithmetic(TOpCode::ADD, Pop(), TDynaValue::Int(instruction.operand))); break;
        case TOpCode::LOAD: {
          const TUserVar& variable = variables_[static_cast<std::size_t>(instruction.operand)];
          // Globals and method locals hold their value in the variable itself; parameters,
          // references and results live in the current call's frame at frame_base + slot, so each
          // active call has its own copies.
          if (!variable.IsFrameSlot()) {
            stack_.push_back(variable.value);
          } else {
            if (calls_.empty()) RunError(kStackUnderflowMessage);
            stack_.push_back(slots_[static_cast<std::size_t>(calls_.back().frame_base + variable.slot)]);
          }
          break;
        }
        case TOpCode::STORE: {
          TUserVar& variable = variables_[static_cast<std::size_t>(instruction.operand)];
          const TDynaValue value = Pop();
          if (!variable.IsFrameSlot()) {
            variable.value = value;
          } else {
            if (calls_.empty()) RunError(kStackUnderflowMessage);
            slots_[static_cast<std::size_t>(calls_.back().frame_base + variable.slot)] = value;
          }
          break;
        }
        case TOpCode::CALL:
          // pc - 1 is the CALL's own index, kept as the return address and used for error lines
          // inside built-ins.
          Call(instruction.operand, pc - 1);
          pc = Method(instruction.operand).entry;
          break;
        case TOpCode::RET: pc = Return(); break;
        default: RunError(kUnknownInstructionMessage);
      }
    }
  } catch (const ScriptError& error) {
    // Run-time errors name the line of the instruction that was running, as compile errors do.
    int line = InstructionLine(current);
    // The built-ins' own code has no line: their caller's does.
    if (line <= 0 && !calls_.empty()) line = InstructionLine(calls_.back().return_address);
    if (line <= 0) throw;
    throw ScriptError::AtLine(line, error.what());
  }
  // A stop flagged at the last check with no instruction left still ends in the stopped error,
  // raised outside the try, so it carries no line.
  if (stop_requested) RunError(kStoppedRunMessage);
}

}  // namespace zidezo
