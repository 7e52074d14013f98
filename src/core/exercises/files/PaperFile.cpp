/*
 * Moves test papers between a learner's exercise bank and packed paper files, each of which is a
 * compressed SQLite database holding one paper. ImportPaperFile unpacks the blob into a private
 * temporary file and opens it read-only under SQLite's defensive settings. It then checks the
 * schema, integrity, kind and row counts, and copies the paper into the bank in one transaction,
 * unless the learner already has a paper with that hash code. PackPaperFile goes the other way: it
 * creates an empty exercise database, attaches the bank, copies the paper with its questions and
 * their choice and Material rows, optionally blanks the keys, and packs the file. TPrivateFile
 * owns each temporary database and removes it, with SQLite's side files, when it goes out of
 * scope.
 */
#include "exercises/files/PaperFile.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <span>

#include "base/Files.h"
#include "base/StaleFiles.h"
#include "base/Text.h"
#include "crypto/CompressedBlob.h"
#include "data/AdoChannel.h"
#include "data/Catalogue.h"
#include "exercises/bank/ExerciseBank.h"
#include "exercises/bank/SuiteStore.h"
#include "exercises/bank/Vocabulary.h"

namespace zidezo::exercises {
namespace {

// These are the first 16 bytes of every SQLite 3 database file, terminating NUL included, which is
// why the length is given explicitly.
constexpr std::string_view kSqliteMagic{"SQLite format 3\0", 16};

// The prefix and suffix both name the private files and let the sweep find the ones an earlier,
// interrupted import left behind.
constexpr std::string_view kPrivatePrefix = "paper-";
constexpr std::string_view kPrivateSuffix = ".db";

// A file of our own in the temporary folder, readable by the user alone, removed at the end. It is
// held as in use while it lives; what an import killed midway left is swept by the next one.
class TPrivateFile {
 public:
  // The folder is created if it is absent, and a failure there only shows up when mkstemps fails.
  // mkstemps replaces the six X's while keeping the ".db" suffix, whose length it is told, and
  // creates the file with mode 0600.
  TPrivateFile(const std::filesystem::path& folder, std::string& error) {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    SweepStaleFiles(folder, kPrivatePrefix, kPrivateSuffix, {"-journal", "-wal", "-shm"});
    std::string name = (folder / (std::string(kPrivatePrefix) + "XXXXXX" + std::string(kPrivateSuffix))).string();
    descriptor_ = ::mkstemps(name.data(), static_cast<int>(kPrivateSuffix.size()));
    if (descriptor_ < 0) {
      error = "无法在 " + folder.string() + " 中建立临时文件：" + std::strerror(errno);
      return;
    }
    HoldTemporaryFile(descriptor_);
    // The path is set only on success, so the destructor removes nothing when creation failed, and
    // error then holds the reason.
    path_ = name;
  }
  // Removes the database together with any journal, WAL or shared-memory file SQLite made beside
  // it while the copy was open. Failures to remove are ignored.
  ~TPrivateFile() {
    if (descriptor_ >= 0) ::close(descriptor_);
    if (!path_.empty()) {
      std::error_code ignored;
      for (const char* suffix : {"", "-journal", "-wal", "-shm"}) std::filesystem::remove(path_.string() + suffix, ignored);
    }
  }
  // Not copyable, because two owners would close and remove the same file twice.
  TPrivateFile(const TPrivateFile&) = delete;
  TPrivateFile& operator=(const TPrivateFile&) = delete;

  bool Ok() const { return descriptor_ >= 0; }
  const std::filesystem::path& Path() const { return path_; }

  // Loops until every byte is written and retries when a signal interrupts write. Any other result
  // of zero or less ends the loop with the reason. An empty span writes nothing and succeeds.
  bool Write(std::span<const std::uint8_t> bytes, std::string& error) {
    for (std::size_t done = 0; done < bytes.size();) {
      const ssize_t count = ::write(descriptor_, bytes.data() + done, bytes.size() - done);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) {
        error = std::string("无法写入临时文件：") + std::strerror(errno);
        return false;
      }
      done += static_cast<std::size_t>(count);
    }
    return true;  // the descriptor stays open: it holds the file as in use
  }

 private:
  int descriptor_ = -1;
  std::filesystem::path path_;
};

// True when bytes holds text at offset at. A buffer too short for it gives false rather than
// reading past its end.
bool StartsWith(const Bytes& bytes, std::size_t at, std::string_view text) {
  return bytes.size() >= at + text.size() && std::memcmp(bytes.data() + at, text.data(), text.size()) == 0;
}

// Year-and-term classes are numbered year x 100 + term; other numbers are another installation's
// hand-made classes, which mean nothing here.
bool IsYearTermClass(int class_id) { return class_id >= 100000 * 2 && class_id <= 999901 && class_id % 100 <= 1; }

// Makes sure the List row that imported papers hang under exists, adding it under the root subject
// with SORTID 99. A failed count query is treated as absent, so the insert is tried.
bool EnsureImportSubject(TAdoChannel& bank) {
  if (bank.QueryInteger("select count(*) from List where ID = ?", {Text(kImportSubject)}).value_or(0) > 0) return true;
  return bank.RunSql("insert into List (ID, PID, TITLE, SORTID) values (?, ?, ?, 99)",
                     {Text(kImportSubject), Text(kRootSubject), Text(kImportSubjectTitle)});
}

// The column names of a table of the channel's main database, as one comma list.
std::string ColumnList(TAdoChannel& channel, const std::string& table) {
  std::string columns;
  auto info = channel.Query("select name from pragma_table_info(?)", {Text(table)});
  if (!info) return columns;
  for (info->First(); !info->Eof(); info->Next()) {
    if (!columns.empty()) columns += ", ";
    // Each name is double-quoted with inner quotes doubled, so a name that is a keyword or holds a
    // quote still works in the insert-select statements. A failed query gives an empty list.
    columns += "\"" + ReplaceAll(info->AsText("name"), "\"", "\"\"") + "\"";
  }
  return columns;
}

// A received paper holds plain tables of the exercise database and nothing else: a view or a
// trigger would run the sender's statements while we read it.
bool CheckPaperSchema(TAdoChannel& source, std::string& error) {
  // sqlite_master lists every table, index, view and trigger. Indexes and SQLite's own sqlite_
  // tables are allowed, and a virtual table is recognised by its CREATE statement.
  auto entries = source.Query("select type, name, coalesce(sql, '') as sql from sqlite_master");
  if (!entries) {
    error = "试卷数据库已损坏，无法读取它的结构（" + source.LastError() + "）";
    return false;
  }
  const DatabaseDefinition& expected = ExerciseDatabaseDefinition();
  std::set<std::string, NoCaseLess> tables;
  for (entries->First(); !entries->Eof(); entries->Next()) {
    const std::string type = entries->AsText("type"), name = entries->AsText("name");
    if (type == "index") continue;
    if (type != "table" || ToLowerAscii(entries->AsText("sql")).starts_with("create virtual")) {
      error = "试卷数据库含有" + std::string(type == "view" ? "视图" : type == "trigger" ? "触发器" : "虚拟表") + " " + name + "，不予导入";
      return false;
    }
    if (name.starts_with("sqlite_")) continue;
    // Every other table must be one the exercise database defines, with names compared without
    // regard to case. The five tables read later must all be present.
    if (FindTable(expected, name) == nullptr) {
      error = "试卷数据库有本程序不认识的表：" + name;
      return false;
    }
    tables.insert(name);
  }
  for (const char* needed : {"Feature", "Suite", "Question", "Choice", "Material"}) {
    if (!tables.contains(needed)) {
      error = std::string("试卷数据库缺少 ") + needed + " 表";
      return false;
    }
  }
  return true;
}

// A paper is read into memory whole; more rows than any real paper holds are refused.
bool CheckPaperSize(TAdoChannel& source, std::string& error) {
  const std::pair<const char*, int> limits[] = {{"Question", kMaxPaperQuestions}, {"Choice", kMaxPaperQuestions * kMaxOptions}, {"Material", kMaxPaperQuestions}};
  for (const auto& [table, limit] : limits) {
    // Counting over a subquery limited to limit + 1 rows stops early on a huge table yet still
    // detects an excess. For example, with a limit of 3 at most 4 rows are counted, and 4 > 3
    // refuses the paper.
    const auto rows = source.QueryInteger(std::string("select count(*) from (select 1 from ") + table + " limit ?)", {Int(limit + 1)});
    if (!rows) {
      error = std::string("无法读取试卷的 ") + table + " 表：" + source.LastError();
      return false;
    }
    if (*rows > limit) {
      error = std::string("试卷的 ") + table + " 表超过 " + std::to_string(limit) + " 行，不是本程序能做的试卷";
      return false;
    }
  }
  return true;
}

}  // namespace

// Exactly 32 hexadecimal digits in either case; anything else is not a hash code.
bool IsHashCode(std::string_view text) {
  if (text.size() != 32) return false;
  for (char c : text) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

TFileOutcome ImportPaperFile(TAdoChannel& bank, int learner, const std::string& key, std::string_view file_bytes,
                             const std::filesystem::path& temp_folder) {
  Bytes payload;
  try {
    // Only the blob's own errors are reported as damage here.
    payload = UnpackBlob({reinterpret_cast<const std::uint8_t*>(file_bytes.data()), file_bytes.size()});
  } catch (const EBlobError& damage) {
    return TFileOutcome::Damage(damage.what());
  }
  // A Jet or ACE database carries one of these names from byte 4 of its header, so such a paper
  // gets its own reason.
  if (StartsWith(payload, 4, "Standard Jet DB") || StartsWith(payload, 4, "Standard ACE DB")) {
    return TFileOutcome::Damage("试卷是 Jet 数据库（.mdb），不支持这种格式");
  }
  // The SQLite header is 100 bytes long, so a shorter payload cannot be a database, and the two
  // bytes patched below lie within it.
  if (!StartsWith(payload, 0, kSqliteMagic) || payload.size() < 100) return TFileOutcome::Damage("文件中不是习题数据库");
  // Our private copy is read without a write-ahead log, whatever the sender's database used.
  if (payload[18] == 2) payload[18] = 1;
  // Bytes 18 and 19 are the header's write and read format versions: 2 means WAL and 1 means the
  // rollback journal.
  if (payload[19] == 2) payload[19] = 1;

  // The paper file is good so far: failing to unpack it here is this machine's trouble (a full
  // disk, a folder we may not write), not damage.
  std::string error;
  // The private file is declared before source, so it is destroyed after the connection closes and
  // is never removed while still open.
  TPrivateFile file(temp_folder, error);
  if (!file.Ok() || !file.Write(payload, error)) return TFileOutcome::Fail(error);
  TAdoChannel source;
  // A file SQLite cannot open is the sender's damage, unlike the local failures just above.
  if (!source.OpenReadOnly(file.Path().string())) return TFileOutcome::Damage("试卷数据库已损坏，无法打开（" + source.LastError() + "）");
  // SQLite's defensive mode and an untrusted schema limit what the sender's stored schema may do,
  // and both are set before that schema is read at all.
  sqlite3_db_config(source.Handle(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(source.Handle(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  if (!CheckPaperSchema(source, error)) return TFileOutcome::Damage(error);
  // Any result other than the single "ok", including a failed query, counts as damage.
  if (source.QueryText("pragma quick_check").value_or("") != "ok") return TFileOutcome::Damage("试卷数据库已损坏");
  // The kind is checked before the sizes, so a sound database of another kind is skipped rather
  // than called damaged.
  if (BankKind(source) != TBankKind::TestPaper) return TFileOutcome::Skip("不是试卷文件");
  if (!CheckPaperSize(source, error)) return TFileOutcome::Damage(error);
  // Only the first Suite row by rowid is taken as the paper.
  auto paper = source.Query("select Title, HashCode, TheClass, HaveAnswer from Suite order by rowid limit 1");
  if (!paper) return TFileOutcome::Damage("无法读取试卷：" + source.LastError());
  if (paper->IsEmpty()) return TFileOutcome::Damage("文件中没有试卷");
  const std::string hash = Trim(paper->AsText("HashCode"));
  // A title from outside is bounded like one typed in.
  const std::string title = ClipPaperTitle(paper->AsText("Title"));
  if (!IsHashCode(hash)) return TFileOutcome::Damage("试卷《" + title + "》的标识码无效");

  TSuiteStore store(bank);
  // HaveAnswer counts as true only when it is exactly 1.
  const bool have_answer = paper->AsInt("HaveAnswer") == 1;
  const int file_class = paper->AsInt("TheClass");
  int suite_id = 0;
  bool already = false;
  // The flag already and the text in error tell the outcomes apart after the transaction: the
  // paper was already present, it proved damaged while being copied, or the bank could not store
  // it.
  const bool imported = bank.InTransaction([&] {
    // Checked inside the write transaction, which one process holds at a time: two imports of one
    // paper at once store it once.
    const auto present = bank.QueryInteger("select count(*) from Suite where HashCode = ? and UserID = ?", {Text(hash), Int(learner)});
    // A failed count query ends the import as a bank failure.
    if (!present) return false;
    if (*present > 0) {
      already = true;
      return false;
    }
    if (!EnsureImportSubject(bank)) return false;
    suite_id = store.NextSuiteID();
    std::optional<int> class_id = file_class;
    // A year-and-term class is kept and made sure to exist for the learner; any other number gets
    // a new class of the learner's instead. For example, 202401 is kept, while 202403 (term 3) and
    // 12 (below 200000) are both replaced.
    if (!IsYearTermClass(file_class)) class_id = store.NewPaperClass(learner);
    else if (!store.EnsureSuiteClass(learner, file_class)) return false;
    if (!class_id) return false;
    // The stored title is the clipped one, not the file's own.
    if (!bank.RunSql("insert into Suite (SuiteID, UserID, Title, HashCode, Sequence, TheClass, HaveAnswer) values (?, ?, ?, ?, ?, ?, ?)",
                     {Int(suite_id), Int(learner), Text(title), Text(hash), Int(suite_id), Int(*class_id), Int(have_answer ? 1 : 0)})) {
      return false;
    }
    return store.ImportQuestions(source, learner, suite_id, key, error);
  });
  if (already) return TFileOutcome::Skip("试卷《" + title + "》已经导入过");
  if (!imported) {
    // An error that does not begin with the question import's failure text is the paper's damage.
    // An empty error, or one with that prefix, is the bank's failure to store the paper and is
    // reported with the bank's last error.
    if (!error.empty() && !error.starts_with("导入题目失败")) return TFileOutcome::Damage(error);
    return TFileOutcome::Fail("试卷《" + title + "》没有导入，习题库没能保存它：" + bank.LastError());
  }
  TFileOutcome outcome;
  outcome.reason = "已导入试卷《" + title + "》" + (have_answer ? "" : "(无答案)");
  outcome.paperID = suite_id;
  return outcome;
}

std::optional<std::string> PackPaperFile(const std::filesystem::path& bank_file, int suite_id, bool without_keys,
                                         const std::filesystem::path& temp_folder, std::string& error) {
  // The browsing paper is refused before any file is made.
  if (suite_id == kBrowsePaper) {
    error = "查看试题用的试卷是每个学员自己的，不能导出";
    return std::nullopt;
  }
  TPrivateFile file(temp_folder, error);
  if (!file.Ok()) return std::nullopt;
  {
    TAdoChannel paper;
    // The delete journal mode keeps the whole database in the one file that is read back below,
    // with no -wal file beside it.
    if (!paper.CreateDatabase(file.Path().string()) ||
        sqlite3_exec(paper.Handle(), "pragma journal_mode = delete", nullptr, nullptr, nullptr) != SQLITE_OK ||
        !CreateTables(paper, ExerciseDatabaseDefinition()) || !paper.RunSql("attach database ? as bank", {Text(bank_file.string())})) {
      error = "无法建立试卷数据库：" + paper.LastError();
      return std::nullopt;
    }
    // A failed count is treated as no paper.
    if (paper.QueryInteger("select count(*) from bank.Suite where SuiteID = ?", {Int(suite_id)}).value_or(0) == 0) {
      error = "习题库中没有试卷 " + std::to_string(suite_id);
      return std::nullopt;
    }
    const SqlParams id = {Int(suite_id)};
    // This subquery appears twice in the question copy, hence the two suite ID parameters there.
    const std::string in_paper = "(select QuestionID from bank.SuiteQuestion where SuiteID = ?)";
    const bool packed = paper.InTransaction([&] {
      // The column lists are read from the new, empty database, so only columns the exercise
      // database defines are copied, in the same order on both sides of each insert.
      const std::string questions = ColumnList(paper, "Question");
      const std::string choices = ColumnList(paper, "Choice");
      const std::string audio = ColumnList(paper, "Material");
      const std::string suites = ColumnList(paper, "Suite");
      // Questions include the material questions the paper's questions name by MaterialID, and the
      // choice and Material rows follow whatever questions were copied. With without_keys, every
      // key, explanation and the HaveAnswer flag are blanked in the copy only.
      return paper.RunSql("insert into Feature (Content) values (?)", {Text(kTestPaperMark)}) &&
             paper.RunSql("insert into Suite (" + suites + ") select " + suites + " from bank.Suite where SuiteID = ?", id) &&
             paper.RunSql("insert into Question (" + questions + ") select " + questions +
                              " from bank.Question where QuestionID in " + in_paper +
                              " or QuestionID in (select MaterialID from bank.Question where QuestionID in " + in_paper + ")",
                          {Int(suite_id), Int(suite_id)}) &&
             paper.RunSql("insert into Choice (" + choices + ") select " + choices +
                          " from bank.Choice where QuestionID in (select QuestionID from main.Question)") &&
             paper.RunSql("insert into Material (" + audio + ") select " + audio +
                          " from bank.Material where QuestionID in (select QuestionID from main.Question)") &&
             (!without_keys || (paper.RunSql("update Choice set IsKey = 0") &&
                                paper.RunSql("update Question set KeyIndex = 0, QuestionKey = '', QuestionExplain = ''") &&
                                paper.RunSql("update Suite set HaveAnswer = 0")));
    });
    if (!packed) {
      error = "无法打包试卷 " + std::to_string(suite_id) + "：" + paper.LastError();
      return std::nullopt;
    }
    paper.RunSql("detach database bank");
  }
  // The channel's scope has ended, so the database is closed before its bytes are read and packed.
  // The private file is removed when the function returns.
  try {
    const std::string database = ReadWholeFile(file.Path());
    const Bytes blob = PackBlob({reinterpret_cast<const std::uint8_t*>(database.data()), database.size()});
    return ToText(blob);
  } catch (const std::exception& failure) {
    error = failure.what();
    return std::nullopt;
  }
}

}  // namespace zidezo::exercises
