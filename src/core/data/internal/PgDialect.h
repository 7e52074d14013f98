#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zidezo::internal {

// A statement of the program's dialect rewritten for a PostgreSQL server.
struct TPgStatement {
  std::string text;
  // How many "?" placeholders the original had ($1 .. $n in text).
  int parameters = 0;
  // The numbers of the extra placeholders that stand where the original called Now(): the
  // channel binds the program clock there, so both engines read the same time.
  std::vector<int> clock_parameters;
  // The numbers of placeholders that stand right after limit: a negative count there means no
  // limit in the embedded engine and is bound as NULL (no limit) on the server.
  std::vector<int> limit_parameters;
};

// Rewrites the few things the two dialects spell differently, outside quoted text: "?" becomes
// $n, Now() a bound clock, Int( a function of our own (int is a type name on the server),
// json_each( the server's JSON array function, rowid the row's physical position, and a cast
// "as real" a double (the server's real is single precision). Everything else (Round, Len, IIf,
// UCase, LCase, instr, two-argument max and min, random) is a function installed with the
// server's schema under the same name.
TPgStatement TranslateForServer(std::string_view statement);

}  // namespace zidezo::internal
