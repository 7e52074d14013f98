#pragma once

#include <string>
#include <vector>

namespace zidezo {

class TAdoChannel;

enum class ColumnType { Integer, DateTime, Text, Memo, Blob, Float };

struct ColumnDefinition {
  std::string name;
  ColumnType type;
};

struct TableDefinition {
  std::string name;
  std::vector<ColumnDefinition> columns;
  // Each index is a comma-separated column list.
  std::vector<std::string> indexes;
};

// One database file of an installation and its tables.
struct DatabaseDefinition {
  std::string base_name;  // "Config" -> Database/Config.db
  std::vector<TableDefinition> tables;
};

// Every database the catalogue knows, in creation order.
const std::vector<DatabaseDefinition>& Catalogue();
const DatabaseDefinition* FindDatabase(const std::string& base_name);
const TableDefinition* FindTable(const DatabaseDefinition& database, const std::string& table);

// The CREATE TABLE and CREATE INDEX statements of a database, for the embedded engine or for a
// PostgreSQL server (into the schema first on the connection's search path).
std::string SchemaScript(const DatabaseDefinition& database, bool server = false);
// Creates the tables and indexes that are missing (an existing table is left as it is).
bool CreateTables(TAdoChannel& channel, const DatabaseDefinition& database);

// What is missing from an open database: tables and columns; empty when it is complete.
std::vector<std::string> MissingSchema(TAdoChannel& channel, const DatabaseDefinition& database);

// The kind marks an exercise database carries in the first row of its "Feature" table.
inline constexpr const char* kExerciseBankMark = "{D6590CBE-A7FB-407D-817E-FDDC6523B5DD}";
inline constexpr const char* kGrammarBankMark = "{0DA20B9F-2650-4FF6-BCD3-4FB8E04CAD14}";
inline constexpr const char* kTestPaperMark = "{D5064A6D-4CB7-42DB-8D49-E0E858891E62}";
// The exercise tables: the default bank, every other bank, grammar databases and paper contents.
const DatabaseDefinition& ExerciseDatabaseDefinition();

}  // namespace zidezo
