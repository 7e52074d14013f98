// zidezo-admin paper: test papers, answer files and corrections as files, for the learner and the teacher.
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "AdminCommand.h"
#include "ExerciseContext.h"
#include "base/Clock.h"
#include "base/Files.h"
#include "base/Text.h"
#include "exercises/bank/ExerciseBank.h"
#include "exercises/bank/Vocabulary.h"
#include "exercises/files/AnswerFile.h"
#include "exercises/files/CorrectionFile.h"
#include "exercises/files/FileNames.h"
#include "exercises/files/ImportFiles.h"
#include "exercises/files/PaperFile.h"
#include "exercises/files/ScoreTable.h"
#include "learners/DataCenter.h"

namespace zidezo::admin {
namespace {

using namespace zidezo::exercises;

// Reports the writer's error on standard error, so callers only need to return 1 on false.
bool Write(const std::string& path, const std::string& bytes) {
  std::string error;
  if (WriteFileWhole(path, bytes, error)) return true;
  std::cerr << error << "\n";
  return false;
}

// The bank as packing reads it, and a folder for the packing's scratch file. Packing works in
// the data root's Temp; on a read-only data root it uses the system's temporary folder, and a bank
// in a folder it cannot write is read from a copy there (the engine cannot read such a bank in
// place through the packing's connection).
class TReadableBank {
 public:
  // Scratch is the data root's Temp if it can be created and written, otherwise the system
  // temporary folder. A bank whose folder is writable is used in place, and an empty parent means
  // the current folder. Otherwise the bank and its "-wal" companion are copied into
  // scratch/zidezo-bank-PID.
  TReadableBank(const std::filesystem::path& bank, const DataPaths& paths) : file_(bank) {
    std::error_code failure;
    std::filesystem::create_directories(paths.Temp(), failure);
    scratch_ = !failure && Writable(paths.Temp()) ? paths.Temp() : std::filesystem::temp_directory_path();
    if (Writable(bank.parent_path().empty() ? std::filesystem::path(".") : bank.parent_path())) return;
    copy_ = scratch_ / ("zidezo-bank-" + std::to_string(::getpid()));
    std::filesystem::create_directories(copy_, failure);
    file_ = copy_ / bank.filename();
    // Each source is copied only while no error has occurred, and a companion that does not exist
    // is skipped. The first failure is kept and turned into error_.
    for (const std::string suffix : {"", "-wal"}) {
      const std::filesystem::path source = bank.string() + suffix;
      if (!failure && std::filesystem::exists(source)) {
        std::filesystem::copy_file(source, file_.string() + suffix, failure);
      }
    }
    if (failure) error_ = "无法复制习题库 " + bank.string() + " 到 " + copy_.string() + "：" + failure.message();
  }
  // Removes the copy folder only when a copy was made; a bank used in place is never touched.
  ~TReadableBank() {
    std::error_code ignored;
    if (!copy_.empty()) std::filesystem::remove_all(copy_, ignored);
  }
  bool Ok() const { return error_.empty(); }
  const std::string& Error() const { return error_; }
  const std::filesystem::path& File() const { return file_; }
  const std::filesystem::path& ScratchFolder() const { return scratch_; }

 private:
  // access() checks the real user's permission; 0 means the folder is writable.
  static bool Writable(const std::filesystem::path& folder) { return ::access(folder.c_str(), W_OK) == 0; }

  std::filesystem::path file_;
  std::filesystem::path scratch_;
  std::filesystem::path copy_;
  std::string error_;
};

constexpr const char* kExportUsage = "paper export USER PAPER --out FILE.crs [--without-keys] [--bank FILE] [--home DIR]";

// The paper must belong to the learner or the shared learner. Its title is looked up before any
// packing, both to check that and to print in the success message.
int Export(const Arguments& arguments) {
  const auto paper = arguments.positional.size() == 2 ? ParseNumber(arguments.positional[1]) : std::nullopt;
  if (!paper || arguments.Option("out").empty()) return Usage(kExportUsage);
  TExerciseContext context;
  if (!OpenContext(arguments, context, TContextUse::kReads)) return 1;
  const auto title = context.bank.QueryText("select Title from Suite where SuiteID = ? and UserID in (?, ?)",
                                            {Int(*paper), Int(context.learner->Number()), Int(kSharedLearner)});
  if (!title) {
    std::cerr << context.learner->Name() << " 没有试卷 " << *paper << "\n";
    return 1;
  }
  std::string error;
  // The bank object lives until the function returns, so a copied bank outlasts PackPaperFile and
  // is removed afterwards.
  const TReadableBank bank(context.bank.FileName(), context.center->Paths());
  if (!bank.Ok()) {
    std::cerr << bank.Error() << "\n";
    return 1;
  }
  const auto bytes =
      PackPaperFile(bank.File(), *paper, arguments.HasFlag("without-keys"), bank.ScratchFolder(), error);
  if (!bytes) {
    std::cerr << error << "\n";
    return 1;
  }
  if (!Write(arguments.Option("out"), *bytes)) return 1;
  std::cout << "已输出试卷《" << *title << "》：" << arguments.Option("out") << "\n";
  return 0;
}

constexpr const char* kImportUsage = "paper import USER FILE... [--bank FILE] [--home DIR]";

int Import(const Arguments& arguments) {
  if (arguments.positional.size() < 2) return Usage(kImportUsage);
  TExerciseContext context;
  if (!OpenContext(arguments, context)) return 1;
  const TImportContext import{context.learner->Number(), context.key, DayOf(Now()), context.center->Paths().Temp()};
  // Every argument after USER is a file, imported in order. The exit code is 1 if any file failed.
  const std::vector<std::filesystem::path> files(arguments.positional.begin() + 1, arguments.positional.end());
  const TImportReport report = ImportFiles(context.bank, import, files);
  for (const std::string& line : report.lines) std::cout << line << "\n";
  std::cout << report.Summary() << "\n";
  return report.failed == 0 ? 0 : 1;
}

constexpr const char* kAnswersUsage = "paper answers USER SHEET --out FILE.ans [--bank FILE] [--home DIR]";

int Answers(const Arguments& arguments) {
  const auto sheet = arguments.positional.size() == 2 ? ParseNumber(arguments.positional[1]) : std::nullopt;
  if (!sheet || arguments.Option("out").empty()) return Usage(kAnswersUsage);
  TExerciseContext context;
  if (!OpenContext(arguments, context)) return 1;
  std::string error;
  // Reads the learner's sheet with the learner's fields; on failure the reason is left in error.
  const auto document = ReadAnswerSheet(context.bank, context.learner->Number(), context.learner->Fields(), *sheet, error);
  if (!document) {
    std::cerr << error << "\n";
    return 1;
  }
  if (!Write(arguments.Option("out"), WriteAnswerFile(*document))) return 1;
  std::cout << "已输出答卷 " << *sheet << " 的 " << document->answers.size() << " 个答案：" << arguments.Option("out") << "\n";
  return 0;
}

// The teacher's marks of written answers: "QUESTIONGUID 1" or "QUESTIONGUID 0" per line; blank
// lines and lines starting with '#' are ignored.
bool ReadMarks(const std::string& file, std::map<std::string, bool>& marks) {
  // number counts every line, including blank and comment lines, so the line number in an error
  // matches the file. A line with only a GUID leaves mark empty and is rejected. "Q1 1 # note" is
  // rejected because "#" lands in extra. A repeated GUID takes its last mark.
  std::string text;
  try {
    text = ReadWholeFile(file, kSmallTextFileBytes);
  } catch (const std::exception& failure) {
    std::cerr << failure.what() << "\n";
    return false;
  }
  int number = 0;
  for (const std::string& raw : Split(text, '\n')) {
    ++number;
    const std::string line = Trim(raw);
    if (line.empty() || line.starts_with('#')) continue;
    std::istringstream words(line);
    std::string guid, mark, extra;
    words >> guid >> mark >> extra;
    if ((mark != "0" && mark != "1") || !extra.empty()) {
      std::cerr << file << " 第 " << number << " 行：应为“题目GUID 1”或“题目GUID 0”：" << line << "\n";
      return false;
    }
    marks[guid] = mark == "1";
  }
  return true;
}

constexpr const char* kCorrectUsage =
    "paper correct FILE.ans... --bank FILE --out FILE.Key|DIR [--marks FILE] [--remark TEXT] [--table FILE.csv]";

// Where the correction of an answer file goes: the --out file for one answer file; for several,
// the --out folder with each answer file's name and the extension of corrections.
std::filesystem::path CorrectionPath(const Arguments& arguments, const std::string& answer_file) {
  // For a.ans and c/x.ans, the correction of c/x.ans goes to OUT/x followed by
  // kCorrectionFileExtension.
  if (arguments.positional.size() == 1) return arguments.Option("out");
  return std::filesystem::path(arguments.Option("out")) /
         (std::filesystem::path(answer_file).stem().string() + kCorrectionFileExtension);
}

int Correct(const Arguments& arguments) {
  // Needs no learner or data center: the bank is opened directly from --bank.
  if (arguments.positional.empty() || arguments.Option("bank").empty() || arguments.Option("out").empty()) {
    return Usage(kCorrectUsage);
  }
  // Every file is read before anything is written: one that cannot be read stops the run.
  std::vector<std::string> contents;
  for (const std::string& file : arguments.positional) {
    try {
      contents.push_back(ReadWholeFile(file, kSmallTextFileBytes));
    } catch (const std::exception& failure) {
      std::cerr << failure.what() << "\n";
      return 1;
    }
  }
  std::map<std::string, bool> marks;
  if (!arguments.Option("marks").empty() && !ReadMarks(arguments.Option("marks"), marks)) return 1;
  std::string error;
  TAdoChannel bank;
  if (!OpenBank(bank, arguments.Option("bank"), error)) {
    std::cerr << arguments.Option("bank") << "：" << error << "\n";
    return 1;
  }
  // The --out folder is created only when several answer files are given; one file writes straight
  // to --out.
  if (arguments.positional.size() > 1) {
    std::error_code failure;
    std::filesystem::create_directories(arguments.Option("out"), failure);
    if (failure) {
      std::cerr << "无法建立文件夹 " << arguments.Option("out") << "：" << failure.message() << "\n";
      return 1;
    }
  }
  TScoreTable table;
  int failed = 0;
  // contents[i] belongs to positional[i]. A file that fails to correct or write is counted and
  // skipped, and the rest go on.
  for (std::size_t i = 0; i < arguments.positional.size(); ++i) {
    const std::string& file = arguments.positional[i];
    const auto corrected = CorrectAnswerFile(bank, contents[i], marks, arguments.Option("remark"), error);
    if (!corrected) {
      std::cerr << file << "：" << error << "\n";
      ++failed;
      continue;
    }
    for (const std::string& warning : corrected->warnings) std::cerr << file << "：" << warning << "\n";
    const std::filesystem::path out = CorrectionPath(arguments, file);
    if (!Write(out.string(), WriteCorrectionFile(corrected->correction))) {
      ++failed;
      continue;
    }
    const TScoreRow& row = corrected->row;
    std::cout << row.studentName << "（" << row.studentNumber << "）《" << corrected->answers.paperTitle << "》：评分 "
              << corrected->correction.marks.size() << " 题，答对 " << corrected->correction.correctCount << " 题，得分 "
              << row.Score() << "：" << out.string() << "\n";
    // A row joins the table only after its correction was written.
    table.rows.push_back(row);
  }
  // The table is written even when some files failed, with only the successful rows. A failure to
  // write it exits with 1 at once.
  if (!arguments.Option("table").empty()) {
    if (!Write(arguments.Option("table"), ScoreTableCsv(table))) return 1;
    std::cout << "成绩表（" << table.rows.size() << " 人）：" << arguments.Option("table") << "\n";
  }
  return failed == 0 ? 0 : 1;
}

// Only paper import is registered with TDataAccess::kWrites.
const AdminCommand export_command("paper export", std::string(kExportUsage) + "  把试卷打包成试卷文件", {"home", "bank", "out"}, Export);
const AdminCommand import_command("paper import", std::string(kImportUsage) + "  导入试卷文件和答案批改文件", {"home", "bank"}, Import, TDataAccess::kWrites);
const AdminCommand answers_command("paper answers", std::string(kAnswersUsage) + "  把一份答卷输出为答题信息文件",
                                   {"home", "bank", "out"}, Answers);
const AdminCommand correct_command("paper correct", std::string(kCorrectUsage) + "  按习题库的答案批改答题信息文件",
                                   {"home", "bank", "out", "marks", "remark", "table"}, Correct);

}  // namespace
}  // namespace zidezo::admin
