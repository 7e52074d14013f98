/*
 * Builds, as SQL text, the two scripts that prepare a PostgreSQL server for a class. One creates
 * the shared schema zidezo_fn with functions that behave like the embedded engine's, the two group
 * roles, the table that maps login roles to user numbers, and the two functions that read that
 * table. The other grants one database schema's tables to the groups and adds row-level policies
 * built from each table's user column. The security script names those roles and calls
 * zidezo_fn.current_learner() and zidezo_fn.is_teacher(), so the functions script must already
 * have run on the server.
 */
#include "data/ServerSchema.h"

#include "base/Text.h"
#include "data/Catalogue.h"

namespace zidezo {
namespace {

// Rows of these users are the templates and shared settings every learner reads.
constexpr const char* kSharedUsers = "(0, 2, 116)";

// Matches Suite, SuiteQuestion and SuiteClass in any letter case; every role may read all rows of
// these tables, and teachers may write them.
bool IsPaperTable(const std::string& table) {
  return EqualsNoCase(table, "Suite") || EqualsNoCase(table, "SuiteQuestion") || EqualsNoCase(table, "SuiteClass");
}

// Matches AnswerSuite, Answer and QuestionInfo in any letter case; teachers may write these
// tables, but reading keeps the usual own, shared or teacher rule.
bool IsCorrectionTable(const std::string& table) {
  return EqualsNoCase(table, "AnswerSuite") || EqualsNoCase(table, "Answer") || EqualsNoCase(table, "QuestionInfo");
}

}  // namespace

// Each statement uses IF NOT EXISTS, CREATE OR REPLACE or a caught duplicate error, so the script
// can run again. Examples: round(2.5) gives 2 and round(3.5) gives 4, and numeric arguments are
// cast to double precision so that both types round alike. len(-120) gives 4 because the number is
// measured as text, and zidezo_int(-1.5) gives -2. iif with a NULL number takes the no branch, and
// ucase and lcase change only the 26 ASCII letters.
std::string ServerFunctionsScript() {
  // ServerRoles is closed to PUBLIC and is read only through the two SECURITY DEFINER functions.
  // They compare against session_user, so they look up the login role rather than the owner.
  // current_learner() gives -1 when that role has no row.
  return R"SQL(
CREATE SCHEMA IF NOT EXISTS zidezo_fn;
CREATE EXTENSION IF NOT EXISTS citext SCHEMA zidezo_fn;
GRANT USAGE ON SCHEMA zidezo_fn TO PUBLIC;
-- The server's round() of a double rounds halves to even (rint); that of numeric does not.
CREATE OR REPLACE FUNCTION zidezo_fn.round(x double precision) RETURNS bigint
  LANGUAGE sql IMMUTABLE AS $$ SELECT pg_catalog.round(x)::bigint $$;
CREATE OR REPLACE FUNCTION zidezo_fn.round(x numeric) RETURNS bigint
  LANGUAGE sql IMMUTABLE AS $$ SELECT pg_catalog.round(x::double precision)::bigint $$;
CREATE OR REPLACE FUNCTION zidezo_fn.round(x double precision, decimals integer) RETURNS double precision
  LANGUAGE sql IMMUTABLE AS $$ SELECT pg_catalog.round(x * (10::double precision ^ decimals)) / (10::double precision ^ decimals) $$;
CREATE OR REPLACE FUNCTION zidezo_fn.round(x numeric, decimals integer) RETURNS double precision
  LANGUAGE sql IMMUTABLE AS $$ SELECT zidezo_fn.round(x::double precision, decimals) $$;
CREATE OR REPLACE FUNCTION zidezo_fn.len(x text) RETURNS bigint
  LANGUAGE sql IMMUTABLE AS $$ SELECT char_length(x)::bigint $$;
CREATE OR REPLACE FUNCTION zidezo_fn.len(x bigint) RETURNS bigint
  LANGUAGE sql IMMUTABLE AS $$ SELECT char_length(x::text)::bigint $$;
CREATE OR REPLACE FUNCTION zidezo_fn.zidezo_int(x double precision) RETURNS bigint
  LANGUAGE sql IMMUTABLE AS $$ SELECT floor(x)::bigint $$;
CREATE OR REPLACE FUNCTION zidezo_fn.iif(condition boolean, yes anycompatible, no anycompatible) RETURNS anycompatible
  LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN condition THEN yes ELSE no END $$;
CREATE OR REPLACE FUNCTION zidezo_fn.iif(condition double precision, yes anycompatible, no anycompatible) RETURNS anycompatible
  LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN coalesce(condition, 0) <> 0 THEN yes ELSE no END $$;
CREATE OR REPLACE FUNCTION zidezo_fn.ucase(x text) RETURNS text
  LANGUAGE sql IMMUTABLE AS $$ SELECT translate(x, 'abcdefghijklmnopqrstuvwxyz', 'ABCDEFGHIJKLMNOPQRSTUVWXYZ') $$;
CREATE OR REPLACE FUNCTION zidezo_fn.lcase(x text) RETURNS text
  LANGUAGE sql IMMUTABLE AS $$ SELECT translate(x, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz') $$;
CREATE OR REPLACE FUNCTION zidezo_fn.instr(haystack text, needle text) RETURNS bigint
  LANGUAGE sql IMMUTABLE AS $$ SELECT strpos(haystack, needle)::bigint $$;
CREATE OR REPLACE FUNCTION zidezo_fn.max(a anycompatible, b anycompatible) RETURNS anycompatible
  LANGUAGE sql IMMUTABLE AS $$ SELECT greatest(a, b) $$;
CREATE OR REPLACE FUNCTION zidezo_fn.min(a anycompatible, b anycompatible) RETURNS anycompatible
  LANGUAGE sql IMMUTABLE AS $$ SELECT least(a, b) $$;
-- The embedded engine's random() is a 64-bit integer.
CREATE OR REPLACE FUNCTION zidezo_fn.random() RETURNS bigint
  LANGUAGE sql VOLATILE AS $$ SELECT floor((pg_catalog.random() * 2 - 1) * 9.2e18)::bigint $$;
-- The two groups belong to the whole server (several class databases may share them).
DO $$ BEGIN
  BEGIN CREATE ROLE zidezo_learner NOLOGIN; EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END;
  BEGIN CREATE ROLE zidezo_teacher NOLOGIN; EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END;
END $$;
-- Which user number each login role stands for.
CREATE TABLE IF NOT EXISTS zidezo_fn.ServerRoles (RoleName text PRIMARY KEY, User_ID bigint NOT NULL, Kind text NOT NULL);
REVOKE ALL ON zidezo_fn.ServerRoles FROM PUBLIC;
-- Both run as their owner (to read the role table), so they ask about the login role.
CREATE OR REPLACE FUNCTION zidezo_fn.current_learner() RETURNS bigint
  LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog
  AS $$ SELECT coalesce((SELECT User_ID FROM zidezo_fn.ServerRoles WHERE RoleName = session_user), -1) $$;
CREATE OR REPLACE FUNCTION zidezo_fn.is_teacher() RETURNS boolean
  LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog
  AS $$ SELECT pg_has_role(session_user, 'zidezo_teacher', 'MEMBER') $$;
)SQL";
}

// Returns the first column named User_ID or UserID in any letter case, spelled as the definition
// spells it, so the policies use the real name; ServerSecurityScript reads an empty result as a
// shared table.
std::string UserColumnOf(const TableDefinition& table) {
  for (const ColumnDefinition& column : table.columns) {
    if (EqualsNoCase(column.name, "User_ID") || EqualsNoCase(column.name, "UserID")) return column.name;
  }
  return "";
}

// Every table gets SELECT for both groups. A table with a user column also gets learner writes,
// teacher writes (only on paper and correction tables), row-level security, and four policies that
// are dropped and created anew so the script can run again.
std::string ServerSecurityScript(const DatabaseDefinition& database, const std::string& schema) {
  std::string script = "GRANT USAGE ON SCHEMA " + schema + " TO zidezo_learner, zidezo_teacher;\n";
  for (const TableDefinition& definition : database.tables) {
    const std::string table = schema + "." + definition.name;
    const std::string user = UserColumnOf(definition);
    script += "GRANT SELECT ON " + table + " TO zidezo_learner, zidezo_teacher;\n";
    if (user.empty()) continue;  // the shared library: read by all, written by the administrator
    script += "GRANT INSERT, UPDATE, DELETE ON " + table + " TO zidezo_learner;\n";
    if (IsCorrectionTable(definition.name) || IsPaperTable(definition.name)) {
      script += "GRANT INSERT, UPDATE, DELETE ON " + table + " TO zidezo_teacher;\n";
    }
    script += "ALTER TABLE " + table + " ENABLE ROW LEVEL SECURITY;\n";
    // For a table Answer with column User_ID, readable becomes "User_ID =
    // zidezo_fn.current_learner() OR User_ID IN (0, 2, 116) OR zidezo_fn.is_teacher()".
    const std::string own = user + " = zidezo_fn.current_learner()";
    std::string readable = own + " OR " + user + " IN " + kSharedUsers + " OR zidezo_fn.is_teacher()";
    if (IsPaperTable(definition.name)) readable = "true";
    // Algorithm rows with a non-zero UseShare are readable by everyone, on top of the usual rule.
    if (EqualsNoCase(definition.name, "Algorithm")) readable += " OR UseShare <> 0";
    std::string writable = own;
    if (IsCorrectionTable(definition.name) || IsPaperTable(definition.name)) writable += " OR zidezo_fn.is_teacher()";
    for (const char* name : {"zidezo_read", "zidezo_insert", "zidezo_update", "zidezo_delete"}) {
      script += "DROP POLICY IF EXISTS " + std::string(name) + " ON " + table + ";\n";
    }
    script += "CREATE POLICY zidezo_read ON " + table + " FOR SELECT USING (" + readable + ");\n";
    script += "CREATE POLICY zidezo_insert ON " + table + " FOR INSERT WITH CHECK (" + writable + ");\n";
    // Update checks the old row (USING) and the new row (WITH CHECK), so a learner can neither
    // change another user's row nor move his own row to another user number.
    script += "CREATE POLICY zidezo_update ON " + table + " FOR UPDATE USING (" + writable + ") WITH CHECK (" +
              writable + ");\n";
    script += "CREATE POLICY zidezo_delete ON " + table + " FOR DELETE USING (" + writable + ");\n";
  }
  return script;
}

}  // namespace zidezo
