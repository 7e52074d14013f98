#pragma once

#include <string>
#include <vector>

#include "script/KorvanaCodeMaker.h"

namespace zidezo {

// The built-ins compiled once, for copying into every program.
class TSysMethodTemplate : public TKorvanaCodeMaker {
 public:
  void Build();
  void AppendTo(TKorvanaCodeMaker& maker) const;
};

// The built-in functions: the 16 of old, then Exp, Ln and Power. Their numbers never change, since a
// built-in's scope (10011001 onwards) follows its number.
inline constexpr std::size_t kSysMethodCount = 19;

// Registers the built-in functions in their fixed order.
void RegisterSysMethods(TKorvanaCodeMaker& maker);

inline constexpr const char* kLogarithmDomainMessage = "不能对零或负数取对数！";
inline constexpr const char* kPowerDomainMessage = "负数不能取非整数次幂！";
inline constexpr const char* kRealOverflowMessage = "实数运算溢出！";

// One entry of the algorithm editor's "系统函数" menu: its caption and the text it inserts.
struct TSysMethodMenuEntry {
  std::string caption;
  std::string insertion;
};
// The menu's entries, one per built-in function: the display functions first, then the others in
// the order of the built-ins.
const std::vector<TSysMethodMenuEntry>& SysMethodMenu();

}  // namespace zidezo
