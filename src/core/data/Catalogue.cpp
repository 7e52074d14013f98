/*
 * Describes the tables, columns and indexes of five database kinds as plain data, and turns that
 * data into schema for either engine. Catalogue builds the definitions once; FindDatabase and
 * FindTable look them up ignoring case. SchemaScript renders a definition as CREATE statements
 * with the column types of SQLite or of the server, CreateTables runs that script through a
 * channel in one transaction, and MissingSchema compares a live database with its definition to
 * report missing tables and columns.
 */
#include "data/Catalogue.h"

#include "base/Text.h"
#include "data/AdoChannel.h"

namespace zidezo {
namespace {

// Short builders that pair a column name with its type, so each table reads as one list.
ColumnDefinition I(std::string name) { return {std::move(name), ColumnType::Integer}; }
ColumnDefinition D(std::string name) { return {std::move(name), ColumnType::DateTime}; }
ColumnDefinition T(std::string name) { return {std::move(name), ColumnType::Text}; }
ColumnDefinition M(std::string name) { return {std::move(name), ColumnType::Memo}; }
ColumnDefinition B(std::string name) { return {std::move(name), ColumnType::Blob}; }
ColumnDefinition F(std::string name) { return {std::move(name), ColumnType::Float}; }

// Each table lists its name, its columns in creation order and its indexes; an index is a
// comma-separated column list, and an empty list means no index.
DatabaseDefinition ConfigDatabase() {
  return {"Config",
          {
              {"Feature", {I("MajorVersion"), I("MinorVersion")}, {}},
              {"USERS",
               {I("User_ID"), T("USER_NAME"), T("USER_PASSWORD"), T("User_RealName"), T("User_Number"),
                I("Update_Dictionary"), I("User_Type"), T("DeskTopPicture"), T("BookPicture"), T("MusicFile"),
                I("Active_Sequence"), T("SmtpHost"), T("Pop3Host"), T("LoginName"), T("LoginPassword"),
                T("EMailAddress"), T("TeacherEMailAddress"), T("QuestionOrder"), I("UserMaxID"), I("BookMaxID")},
               {"User_ID"}},
              // The mail servers' ports and protection of each learner (0 port: the protection's default).
              {"UserMail", {I("User_ID"), I("SmtpPort"), I("SmtpSecurity"), I("Pop3Port"), I("Pop3Security"), T("CaFile")},
               {"User_ID"}},
              {"USERBOOKS",
               {I("USER_ID"), I("BOOK_ID"), I("SEQUENCE"), I("Category"), I("RelationBook_ID"), I("Deletable"),
                T("BOOK_NAME"), I("Active_Sequence")},
               {"USER_ID,BOOK_ID"}},
              {"Zidezo",
               {I("User_ID"), I("BOOK_ID"), I("REFERENCE_ID"), I("BOOK_INDEX"), T("WORD_NAME"), I("Word_Index"),
                I("Word_Frequency"), I("RANDOM_NUM"), I("WORD_ROUND"), I("ABILITY"), I("State"), I("ABILITY2"),
                I("State2"), I("ABILITY3"), I("State3"), I("Speed"), D("UPDATE_DATE"), D("Real_Date")},
               // Real_Date: today's answers of a book are counted without reading all its records.
               {"User_ID,BOOK_ID,REFERENCE_ID", "User_ID,BOOK_ID,Word_Index", "User_ID,BOOK_ID,Real_Date"}},
              {"TotalWords",
               {I("WORD_ID"), T("WORD_NAME"), T("WORD_SYMBOL"), T("WORD_NEWSYMBOL"), M("WORD_TRANS"),
                M("WORD_EXPLAIN"), M("WORD_SYNONYMY"), M("WORD_ANTONYM"), M("WORD_GREANTONYM"), M("WORD_ANALOPY"),
                M("WORD_EXAMPLE"), M("WORD_AFFIX"), M("WORD_AIDS"), I("WORD_USAGE"), T("WORD_CLASS")},
               {"WORD_ID", "WORD_NAME"}},
              {"Words", {I("BOOK_ID"), I("REFERENCE_ID"), I("Word_Index"), I("Word_Frequency")},
               {"BOOK_ID,Word_Index", "REFERENCE_ID"}},
              {"Sentences", {I("BOOK_ID"), I("Sentence_ID"), I("Sentence_Index")}, {"BOOK_ID,Sentence_Index"}},
              {"TotalSentences",
               {I("Sentence_ID"), I("User_ID"), M("Sentence_Content"), M("Sentence_Explain"), M("Sentence_Analyse")},
               {"Sentence_ID"}},
              {"UserWordInfo",
               {I("User_ID"), I("Word_ID"), I("Relation_Count"), T("CategoryContent"), I("ReciteCount"), B("History")},
               {"User_ID,Word_ID"}},
              {"UserSentenceInfo", {I("User_ID"), I("Sentence_ID"), I("ReciteCount"), B("History")},
               {"User_ID,Sentence_ID"}},
              {"LinkWords", {I("User_ID"), I("Link_ID"), I("Word_ID")}, {"User_ID,Link_ID"}},
              {"SentenceLinks", {I("User_ID"), I("Sentence_ID"), I("Word_ID")}, {"User_ID,Sentence_ID"}},
              {"Relation", {I("USER_ID"), I("RELATION_ID"), M("RELATION_CONTENT"), I("Hardness")},
               {"USER_ID,RELATION_ID"}},
              {"RelationWord", {I("USER_ID"), I("RELATION_ID"), I("REFERENCE_ID")},
               {"USER_ID,RELATION_ID", "USER_ID,REFERENCE_ID"}},
              {"Category", {I("User_ID"), I("Sequence"), T("Class_Name")}, {"User_ID,Sequence"}},
              {"CategoryHardness", {I("User_ID"), I("Sequence"), I("Hardness")}, {"User_ID,Sequence"}},
              {"Config", {I("USER_ID"), I("SEQUENCE"), I("NUMBEREX"), T("CHOICE")}, {"USER_ID,SEQUENCE"}},
              {"UserBookConfig", {I("User_ID"), I("USERBOOK_ID"), I("SEQUENCE"), I("NUMBEREX"), T("CHOICE")},
               {"User_ID,USERBOOK_ID,SEQUENCE", "SEQUENCE,NUMBEREX"}},
              {"Interface", {I("USER_ID"), I("Style"), I("SEQUENCE"), I("NUMBEREX"), T("CHOICE"), T("EXPLAIN")},
               {"USER_ID,Style,SEQUENCE"}},
              {"Algorithm", {I("ID"), I("User_ID"), I("AlgorithmType"), T("Title"), M("Content"), I("UseShare")},
               {"ID", "User_ID,AlgorithmType"}},
              {"Irregular", {T("WordName"), T("PastStyle"), T("FinishStyle")}, {"PastStyle", "FinishStyle"}},
              {"Help", {I("ID"), I("Category"), T("Tilte"), T("HashCode"), I("Sequence"), B("Content")},
               {"HashCode", "Category,Sequence"}},
              {"Tips", {I("LayerID"), I("LayerKey"), T("Title"), T("Caption"), T("HashCode"), I("Sequence")},
               {"LayerID,Sequence"}},
              {"PressCount", {I("UserID"), I("LayerID"), I("LayerKey"), I("ClickCount"), I("Visible")},
               {"UserID,LayerID,LayerKey"}},
              {"FormatInfo", {I("Class"), I("Type"), T("TypeName"), I("Color")}, {"Class,Type"}},
              {"FormatContent", {I("Class"), T("Content")}, {"Class"}},
              {"LibraryBooks", {I("BOOK_ID"), I("Category"), T("GroupName"), T("BOOK_NAME"), I("Sequence")},
               {"BOOK_ID"}},
          }};
}

// One table whose rows are keyed by word and example index.
DatabaseDefinition ExampleDatabase() {
  return {"Example", {{"Example", {I("WORD_ID"), I("Example_Index"), M("EXAMPLE_Content")}, {"WORD_ID,Example_Index"}}}};
}

// The dictionary database has the base name REVeru and one table of blobs per word.
DatabaseDefinition DictionaryDatabase() {
  return {"REVeru", {{"Dictionary", {I("WORD_ID"), B("WORD_NOTE")}, {"WORD_ID"}}}};
}

// Question banks. Indexes follow the keys the bank's statements look up: questions by subject,
// material and identity; papers by learner and class; sheets and answers by sheet and question.
// Every bank can hold grammar articles (Content), the categories questions point to, and each
// learner's grade of an article; the grammar database of an installation is such a bank.
DatabaseDefinition ExerciseDatabase(const char* base_name) {
  // Exercise and Grammar are built from this one definition and differ only in base name.
  return {base_name,
          {
              {"Feature", {M("Content")}, {}},
              {"Question",
               {I("QuestionID"), T("QuestionGUID"), I("Version"), T("QuestionTitle"), I("QuestionType"), I("SubType"),
                T("QuestionSubject"), I("QuestionOrder"), I("QuestionSuiteFlag"), I("MaterialID"), I("Number"),
                M("QuestionContent"), M("QuestionExplain"), M("QuestionKey"), I("KeyIndex"), I("QuestionCategory"),
                I("CharCount"), I("Versatile")},
               {"QuestionID", "QuestionGUID", "QuestionSubject,QuestionOrder", "MaterialID"}},
              {"Choice", {I("QuestionID"), I("ChoiceIndex"), M("ChoiceContent"), I("IsKey")}, {"QuestionID,ChoiceIndex"}},
              {"Material", {I("QuestionID"), B("Mp3")}, {"QuestionID"}},
              {"List", {T("ID"), T("PID"), T("TITLE"), I("SORTID")}, {"ID", "PID,SORTID"}},
              {"Suite",
               {I("SuiteID"), I("UserID"), T("Title"), T("HashCode"), I("Sequence"), I("TheClass"), I("HaveAnswer")},
               {"SuiteID", "UserID,TheClass", "HashCode"}},
              {"SuiteClass", {I("ID"), I("UserID"), T("Title"), I("Sequence")}, {"ID", "UserID,Sequence"}},
              {"SuiteQuestion", {I("UserID"), I("SuiteID"), I("QuestionID")}, {"SuiteID,QuestionID", "QuestionID"}},
              {"AnswerSuite",
               {I("ID"), I("UserID"), I("SuiteID"), I("QuestionCount"), I("CorrectCount"), I("TotalTime"),
                D("FinishDate"), T("HashCode"), I("AMend"), M("Remark")},
               {"ID", "UserID,SuiteID", "HashCode"}},
              {"Answer",
               {I("UserID"), I("SuiteID"), I("QuestionID"), I("AnswerKey"), M("AnswerContent"), I("AnswerScore"),
                I("AnswerOrder")},
               {"SuiteID,QuestionID", "UserID,QuestionID"}},
              {"QuestionInfo", {I("UserID"), I("QuestionID"), I("AnswerCount"), I("Hardness"), F("Accuracy"), I("LastDate")},
               {"UserID,QuestionID", "QuestionID"}},
              {"LinkWords", {I("User_ID"), I("Link_ID"), I("Word_ID")}, {"User_ID,Link_ID"}},
              {"Content", {I("ID"), T("Title"), B("Article")}, {"ID"}},
              {"Category", {I("ID"), I("GrammarID")}, {"ID"}},
              {"UserHardness", {I("UserID"), I("ContentID"), I("Hardness"), I("LastDate")}, {"UserID,ContentID"}},
          }};
}

// On the server, whole numbers are 64-bit as in the embedded engine, and citext compares text
// without regard to case as COLLATE NOCASE does (also under like).
std::string ServerType(ColumnType type) {
  // DateTime and Float share double precision, so a date is held as a number on both engines.
  switch (type) {
    case ColumnType::Integer: return "bigint";
    case ColumnType::DateTime:
    case ColumnType::Float: return "double precision";
    case ColumnType::Text:
    case ColumnType::Memo: return "citext";
    case ColumnType::Blob: return "bytea";
  }
  // Only an enum value outside the listed cases reaches this fallback.
  return "bytea";
}

std::string SqlType(ColumnType type) {
  switch (type) {
    case ColumnType::Integer: return "INTEGER";
    case ColumnType::DateTime:
    case ColumnType::Float: return "REAL";
    case ColumnType::Text:
    // Text and Memo both get NOCASE, so comparisons and indexes on text ignore ASCII letter case
    // as on the server.
    case ColumnType::Memo: return "TEXT COLLATE NOCASE";
    case ColumnType::Blob: return "BLOB";
  }
  return "BLOB";
}

// Example: table Zidezo with columns User_ID,BOOK_ID gives ix_Zidezo_User_ID_BOOK_ID; the table
// prefix keeps names distinct where two tables index the same columns, as LinkWords does in both
// Config and the banks.
std::string IndexName(const std::string& table, const std::string& columns) {
  return "ix_" + table + "_" + ReplaceAll(columns, ",", "_");
}

}  // namespace

const std::vector<DatabaseDefinition>& Catalogue() {
  // Built once on first call, thread-safely as a function-local static; the returned reference and
  // the pointers from FindDatabase and FindTable stay valid for the whole run.
  static const std::vector<DatabaseDefinition> databases = {ConfigDatabase(), ExampleDatabase(), DictionaryDatabase(),
                                                            ExerciseDatabase("Exercise"), ExerciseDatabase("Grammar")};
  return databases;
}

// Exercise is always in the catalogue, so the dereference never meets a null.
const DatabaseDefinition& ExerciseDatabaseDefinition() { return *FindDatabase("Exercise"); }

// The first definition whose base name matches without case wins; an unknown name gives nullptr.
const DatabaseDefinition* FindDatabase(const std::string& base_name) {
  for (const auto& database : Catalogue()) {
    if (EqualsNoCase(database.base_name, base_name)) return &database;
  }
  return nullptr;
}

// Table names match without case, as on both engines.
const TableDefinition* FindTable(const DatabaseDefinition& database, const std::string& table) {
  for (const auto& definition : database.tables) {
    if (EqualsNoCase(definition.name, table)) return &definition;
  }
  return nullptr;
}

std::string SchemaScript(const DatabaseDefinition& database, bool server) {
  std::string script;
  for (const TableDefinition& table : database.tables) {
    // IF NOT EXISTS lets the script run again over a populated database without error, but it adds
    // no column to a table that already exists; MissingSchema reports such gaps.
    script += "CREATE TABLE IF NOT EXISTS " + table.name + " (";
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
      if (i > 0) script += ", ";
      // Example: Sentences on SQLite gives CREATE TABLE IF NOT EXISTS Sentences (BOOK_ID INTEGER,
      // Sentence_ID INTEGER, Sentence_Index INTEGER); and one index line.
      script += table.columns[i].name + " " + (server ? ServerType(table.columns[i].type) : SqlType(table.columns[i].type));
    }
    script += ");\n";
    for (const std::string& columns : table.indexes) {
      script += "CREATE INDEX IF NOT EXISTS " + IndexName(table.name, columns) + " ON " + table.name + " (" + columns + ");\n";
    }
  }
  return script;
}

bool CreateTables(TAdoChannel& channel, const DatabaseDefinition& database) {
  // The engine is taken from the channel, and ExecScript wraps all statements in one transaction,
  // so a failure leaves none of this run's tables or indexes behind.
  return channel.ExecScript(SchemaScript(database, channel.IsServer()));
}

std::vector<std::string> MissingSchema(TAdoChannel& channel, const DatabaseDefinition& database) {
  std::vector<std::string> missing;
  for (const TableDefinition& table : database.tables) {
    // ColumnNames separates a read failure (nullopt) from a missing table (empty list), giving the
    // first two message kinds below.
    const auto columns = channel.ColumnNames(table.name);
    if (!columns) {
      // The channel's error text is added, so the report shows why the table could not be read.
      missing.push_back("无法读取表 " + table.name + "：" + channel.LastError());
      continue;
    }
    // A table that is missing gets one entry instead of one per column.
    if (columns->empty()) {
      missing.push_back("缺少表 " + table.name);
      continue;
    }
    for (const ColumnDefinition& column : table.columns) {
      bool found = false;
      for (const std::string& name : *columns) {
        // Column names match without case; columns in the database that the definition lacks are
        // not reported.
        if (EqualsNoCase(name, column.name)) found = true;
      }
      if (!found) missing.push_back("表 " + table.name + " 缺少列 " + column.name);
    }
  }
  // An empty list means every defined table and column is present.
  return missing;
}

}  // namespace zidezo
