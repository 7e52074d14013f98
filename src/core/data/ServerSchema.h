#pragma once

#include <string>
#include <vector>

namespace zidezo {

struct DatabaseDefinition;
struct TableDefinition;

// The parts of a class server that the embedded files have no need of: the program's SQL
// functions, the case-insensitive text type, and the rules that keep each learner to his rows.

// Creates schema zidezo_fn with citext and the program's functions (Round halves to even, Len,
// Int as zidezo_int, IIf, UCase, LCase, instr, two-argument max and min, an integer random()).
// Run by the owner of the database; safe to run again.
std::string ServerFunctionsScript();

// The column of a table that names the learner a row belongs to; "" for shared tables.
std::string UserColumnOf(const TableDefinition& table);

// Row-level security for the tables of one database in its schema: a learner's role reads and
// changes only rows of his own user number and reads the shared rows (templates, library,
// papers); a teacher reads every row and writes corrections. Safe to run again.
std::string ServerSecurityScript(const DatabaseDefinition& database, const std::string& schema);

// The roles every learner and teacher role belongs to.
inline constexpr const char* kLearnerGroup = "zidezo_learner";
inline constexpr const char* kTeacherGroup = "zidezo_teacher";

}  // namespace zidezo
