/*
 * Opens an exercise or grammar bank through a TAdoChannel and tells bank kinds apart by the mark
 * in the Feature table. OpenBank and OpenBankToRead share OpenBankFile, which checks that the file
 * exists, opens it and refuses any other kind. For writing only, it also adds missing tables and a
 * unique index.
 */
#include "exercises/bank/ExerciseBank.h"

#include <filesystem>

#include "base/Text.h"
#include "crypto/CipherKeys.h"
#include "data/AdoChannel.h"
#include "data/Catalogue.h"

namespace zidezo::exercises {

TBankKind BankKind(TAdoChannel& channel) {
  // Only the first Feature row by rowid decides; a failed query, as with a missing table or row,
  // gives Unknown.
  const auto mark = channel.QueryText("select Content from Feature order by rowid limit 1");
  if (!mark) return TBankKind::Unknown;
  const std::string text = Trim(*mark);
  if (EqualsNoCase(text, kExerciseBankMark)) return TBankKind::Exercise;
  if (EqualsNoCase(text, kGrammarBankMark)) return TBankKind::Grammar;
  if (EqualsNoCase(text, kTestPaperMark)) return TBankKind::TestPaper;
  return TBankKind::Unknown;
}

namespace {

bool OpenBankFile(TAdoChannel& channel, const std::string& path, bool read_only, std::string& error) {
  // Existence is checked first so a missing path gets its own message rather than a failed open.
  if (!std::filesystem::exists(path)) {
    error = "文件不存在：" + path;
    return false;
  }
  if (!(read_only ? channel.OpenReadOnly(path) : channel.OpenDatabase(path))) {
    error = kNotABankMessage + std::string("（") + channel.LastError() + "）";
    return false;
  }
  const TBankKind kind = BankKind(channel);
  // Test papers and unknown marks are refused like any other database.
  if (kind != TBankKind::Exercise && kind != TBankKind::Grammar) {
    channel.Close();
    error = kNotABankMessage;
    return false;
  }
  // A read-only open returns before CreateTables and the index, so nothing is written.
  if (read_only) return true;
  if (!CreateTables(channel, ExerciseDatabaseDefinition())) {
    error = "无法补全习题库 " + path + " 的表：" + channel.LastError();
    channel.Close();
    return false;
  }
  // One learner holds a paper once, however many imports run at once. A bank that already holds a
  // paper twice keeps working without the index; the import's own check still holds there.
  channel.ExecSql("create unique index if not exists ix_Suite_UserID_HashCode on Suite (UserID, HashCode)");
  return true;
}

}  // namespace

bool OpenBank(TAdoChannel& channel, const std::string& path, std::string& error) {
  return OpenBankFile(channel, path, false, error);
}

bool OpenBankToRead(TAdoChannel& channel, const std::string& path, std::string& error) {
  return OpenBankFile(channel, path, true, error);
}

std::string TestContentKey(const DataPaths& paths) {
  // Reads testContent from the key file in the Setting directory.
  return TCipherKeys::Load(paths.Setting() / kKeyFileName).testContent;
}

}  // namespace zidezo::exercises
