/*
 * Builds the compiled program's lists (variables, methods and instructions, with one source line
 * per instruction) and resolves names against them by scope. A scope is a string of 4-character
 * groups, one group per nesting level. AddVariable also files each non-constant under its
 * lower-case name for FindVariable, while FindMethod scans the method list directly. Indexes are
 * positions in the vectors, so ClearLists must run before a new compile.
 */
#include "script/KorvanaCodeMaker.h"

#include "base/Text.h"

namespace zidezo {

// E.g. "1001" is level 1 and an 8-character scope is level 2; a partial trailing group does not
// count.
std::size_t ScopeLevels(std::string_view scope) { return scope.size() / kScopeGroupLength; }

bool ScopeLess(std::string_view a, std::string_view b) {
  // Neither scope has leading zeros, so the shorter one is the smaller number; equal lengths
  // compare as text, e.g. "10011002" < "10011003".
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

void TKorvanaCodeMaker::ClearLists() {
  variables_.clear();
  methods_.clear();
  code_.clear();
  code_lines_.clear();
  variables_by_name_.clear();
  // The line restarts at 0, so instructions emitted before any token is read carry no line.
  emit_line_ = 0;
}

TUserVar& TKorvanaCodeMaker::AddVariable(std::string name, std::string scope, TVarKind kind) {
  TUserVar& variable = variables_.emplace_back();
  // The index equals the position in variables_, which is what instructions use as their operand.
  variable.index = static_cast<int>(variables_.size()) - 1;
  variable.name = std::move(name);
  variable.scope = std::move(scope);
  variable.kind = kind;
  // Constants stay out of the name index, so FindVariable can never return one.
  if (kind != TVarKind::Constant) variables_by_name_[ToLowerAscii(variable.name)].push_back(variable.index);
  return variable;
}

TUserMethod& TKorvanaCodeMaker::AddMethod(std::string name, std::string scope) {
  TUserMethod& method = methods_.emplace_back();
  method.index = static_cast<int>(methods_.size()) - 1;
  method.name = std::move(name);
  method.scope = std::move(scope);
  return method;
}

TVMPCode& TKorvanaCodeMaker::Emit(TOpCode op, std::int32_t operand) {
  code_.push_back({op, operand});
  // code_lines_ grows in step with code_, so entry i is the line current when instruction i was
  // emitted.
  code_lines_.push_back(emit_line_);
  return code_.back();
}

int TKorvanaCodeMaker::InstructionLine(int index) const {
  return index >= 0 && index < static_cast<int>(code_lines_.size()) ? code_lines_[static_cast<std::size_t>(index)] : 0;
}

TUserVar* TKorvanaCodeMaker::FindVariable(std::string_view name, std::string_view scope) {
  const bool result = EqualsNoCase(name, "Result");
  // Result slots are named scope + "Result", e.g. "10011002Result", so the key ties "Result" to
  // the current method's scope only.
  const std::string result_name = result ? std::string(scope) + "Result" : std::string();
  const auto found = variables_by_name_.find(ToLowerAscii(result ? std::string_view(result_name) : name));
  if (found == variables_by_name_.end()) return nullptr;
  if (result) {
    for (const int index : found->second) {
      TUserVar& variable = Variable(index);
      if (variable.kind == TVarKind::Result && variable.name == result_name) return &variable;
    }
    return nullptr;
  }
  // The innermost enclosing scope wins.
  TUserVar* best = nullptr;
  for (const int index : found->second) {
    TUserVar& variable = Variable(index);
    // Candidates are variables whose scope occurs in the current scope; Result slots are reached
    // only through the branch above.
    if (variable.kind == TVarKind::Result || scope.find(variable.scope) == std::string_view::npos) continue;
    const std::size_t level = ScopeLevels(variable.scope);
    // Levels outside 1 .. the current scope's level are skipped, e.g. a scope shorter than 4
    // characters (level 0).
    if (level < 1 || level > ScopeLevels(scope)) continue;
    // The deeper scope wins; on a tie the earliest declared one stays, because the comparison is
    // strict.
    if (best == nullptr || level > ScopeLevels(best->scope)) best = &variable;
  }
  return best;
}

TUserMethod* TKorvanaCodeMaker::FindMethod(std::string_view name, std::string_view scope) {
  const std::size_t levels = ScopeLevels(scope);
  // First a method declared directly inside the current scope (one level deeper), then one whose
  // scope is the current scope itself, which lets a method call itself.
  for (const std::size_t wanted : {levels + 1, levels}) {
    for (TUserMethod& method : methods_) {
      if (ScopeLevels(method.scope) == wanted && method.scope.find(scope) != std::string::npos &&
          EqualsNoCase(method.name, name)) {
        return &method;
      }
    }
  }
  // Then outwards, level by level: methods under the enclosing prefix whose scope sorts before the
  // current one, e.g. from "10011003" the sibling "10011002" is found but "10011004" is not.
  for (std::size_t level = levels; level >= 2; --level) {
    const std::string_view prefix = scope.substr(0, (level - 1) * kScopeGroupLength);
    for (TUserMethod& method : methods_) {
      if (ScopeLevels(method.scope) == level && method.scope.find(prefix) != std::string::npos &&
          ScopeLess(method.scope, scope) && EqualsNoCase(method.name, name)) {
        return &method;
      }
    }
  }
  return nullptr;
}

}  // namespace zidezo
