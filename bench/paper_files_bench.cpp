// Paper and answer files: importing a test paper of 300 questions with 30 MB of audio, writing the
// answer file of a sheet of 300 answers.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include "base/Files.h"
#include "crypto/Cipher.h"
#include "crypto/CompressedBlob.h"
#include "data/AdoChannel.h"
#include "data/Catalogue.h"
#include "exercises/bank/ExerciseBank.h"
#include "exercises/files/AnswerFile.h"
#include "exercises/files/PaperFile.h"
#include "learners/User.h"

namespace {

// Question texts of a paper are enciphered with the installation's key.
constexpr const char* kBenchKey = "BenchContentKey1";

using namespace zidezo;
using namespace zidezo::exercises;

// The recursive CTE in MakeBank and WriteTheAnswerFileOf300Answers also stops at 300, so both must
// change together with this count.
constexpr int kQuestions = 300;
// 102,400 bytes per question, which makes 30,720,000 bytes over 300 questions.
constexpr int kAudioBytes = 100 * 1024;  // 300 x 100 KB = 30 MB
// The same learner as the UserID 5 of the AnswerSuite and Answer rows inserted below.
constexpr int kLearner = 5;

// A folder of its own, removed at the end.
struct Folder {
  // Named after the process id. Any leftover folder is cleared before the folder is created again,
  // and the destructor removes it.
  Folder() : path(std::filesystem::temp_directory_path() / ("zidezo-bench-paper-" + std::to_string(getpid()))) {
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~Folder() { std::filesystem::remove_all(path); }
  std::filesystem::path path;
};

// An empty bank (or one with the questions of a paper of 300) of the exercise kind.
void MakeBank(TAdoChannel& bank, const std::filesystem::path& file, bool with_paper) {
  // The old file is removed first, so CreateDatabase always starts from an empty database.
  std::filesystem::remove(file);
  if (!bank.CreateDatabase(file.string()) || !CreateTables(bank, ExerciseDatabaseDefinition())) throw std::runtime_error(bank.LastError());
  // A recursive CTE that yields i = 1 to 300, which the statements below select from.
  const char* numbers = "with recursive n(i) as (select 1 union all select i + 1 from n where i < 300) ";
  std::vector<SqlStatement> statements = {{"insert into Feature values (?)", {Text(kExerciseBankMark)}}};
  if (with_paper) {
    // Suite 1 belongs to user 99, not the learner, which is how a paper arrives from elsewhere.
    statements.push_back({"insert into Suite (SuiteID, UserID, Title, HashCode, Sequence, TheClass, HaveAnswer) values "
                          "(1, 99, '期末考试', '0123456789ABCDEF0123456789ABCDEF', 1, 202601, 0)", {}});
    // Every third question (i = 3, 6, …, 100 in all) gets type 9 and the rest type 3. All of them
    // share the same enciphered content.
    statements.push_back({std::string(numbers) +
                              "insert into Question (QuestionID, QuestionGUID, Version, QuestionTitle, QuestionType, SubType, QuestionSubject, "
                              "QuestionOrder, QuestionSuiteFlag, MaterialID, Number, QuestionContent, QuestionExplain, QuestionKey, KeyIndex) "
                              "select i, '{Q-' || i || '}', 1, 'q' || i, case when i % 3 = 0 then 9 else 3 end, 0, '000001', i, 1, 0, 0, "
                              "?, '', '', 2 from n",
                          {Text(EncipherText("content", kBenchKey))}});
    // Joining with the four values of k gives each question four choices, 1,200 rows in total.
    // Only k = 2 is marked as the key.
    statements.push_back({std::string(numbers) + "insert into Choice (QuestionID, ChoiceIndex, ChoiceContent, IsKey) "
                                                 "select i, k, 'option', k = 2 from n, (select 1 as k union select 2 union select 3 union select 4)",
                          {}});
    statements.push_back({std::string(numbers) + "insert into SuiteQuestion (UserID, SuiteID, QuestionID) select 99, 1, i from n", {}});
  }
  if (!bank.ExecSqlList(statements)) throw std::runtime_error(bank.LastError());
}

// The paper file: the paper of 300 questions with 100 KB of audio each (noise, as compressed audio
// hardly compresses further).
std::string PaperFileBytes(const std::filesystem::path& folder) {
  TAdoChannel paper;
  MakeBank(paper, folder / "paper.db", true);
  // Changes the Feature mark from the bank's mark to the test paper's mark, so the database is
  // taken as a paper.
  if (!paper.ExecSql("update Feature set Content = ?", {Text(kTestPaperMark)})) throw std::runtime_error(paper.LastError());
  std::uint32_t seed = 12345;
  const bool stored = paper.InTransaction([&] {
    for (int id = 1; id <= kQuestions; ++id) {
      Bytes audio(kAudioBytes);
      // A linear congruential generator from seed 12345 whose top byte is used each step. The
      // result is noise, so packing the blob hardly shrinks the 30 MB.
      for (auto& byte : audio) byte = static_cast<std::uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
      if (!paper.RunSql("insert into Material (QuestionID, Mp3) values (?, ?)", {Int(id), Blob(audio)})) return false;
    }
    return true;
  });
  if (!stored) throw std::runtime_error(paper.LastError());
  // The database is closed before its whole file is read and packed into the text of the paper
  // file.
  paper.Close();
  const std::string database = ReadWholeFile(folder / "paper.db");
  return ToText(PackBlob(ToBytes(database)));
}

// Importing the paper file into a learner's bank that has none of its questions yet.
void ImportAPaperOf300QuestionsWith30MBOfAudio(benchmark::State& state) {
  Folder folder;
  const std::string file = PaperFileBytes(folder.path);
  for (auto _ : state) {
    // A fresh empty bank is made outside the timing, so every timed import finds none of the
    // paper's questions.
    state.PauseTiming();
    TAdoChannel bank;
    MakeBank(bank, folder.path / "Exercise.db", false);
    state.ResumeTiming();
    const TFileOutcome outcome = ImportPaperFile(bank, kLearner, kBenchKey, file, folder.path / "Temp");
    if (outcome.result != TFileResult::Imported) state.SkipWithError(outcome.reason.c_str());
  }
  // Bytes divided by 1,048,576 give MB.
  state.counters["file MB"] = static_cast<double>(file.size()) / (1024 * 1024);
}
BENCHMARK(ImportAPaperOf300QuestionsWith30MBOfAudio)->Unit(benchmark::kMillisecond)->Iterations(5);

// Reading a sheet of 300 answers (every third one a written Chinese text) and writing its file.
void WriteTheAnswerFileOf300Answers(benchmark::State& state) {
  Folder folder;
  TAdoChannel bank;
  MakeBank(bank, folder.path / "Exercise.db", true);
  const char* numbers = "with recursive n(i) as (select 1 union all select i + 1 from n where i < 300) ";
  // Answer sheet 1 of learner 5 with 300 answers. Every third answer holds a Chinese text
  // containing & and <, and the others are empty.
  if (!bank.ExecSqlList({{"insert into AnswerSuite (ID, UserID, SuiteID, QuestionCount, CorrectCount, TotalTime, FinishDate, HashCode, AMend, Remark) "
                          "values (1, 5, 1, 300, 0, 600, 46000.5, 'FEDCBA9876543210FEDCBA9876543210', 0, '')", {}},
                         {std::string(numbers) +
                              "insert into Answer (UserID, SuiteID, QuestionID, AnswerKey, AnswerContent, AnswerScore, AnswerOrder) "
                              "select 5, 1, i, 2, case when i % 3 = 0 then '我认为这句话的意思是：学习英语需要每天坚持 & <练习>。' else '' end, 0, i from n",
                          {}}})) {
    state.SkipWithError(bank.LastError().c_str());
    return;
  }
  TUserFields fields;
  // The learner's name and number, which ReadAnswerSheet takes into the sheet.
  fields.real_name = "王镕";
  fields.learner_number = "2026001";
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string error;
    // Both reading the sheet from the bank and writing the file are timed. The counter keeps the
    // size of the last file written.
    const auto document = ReadAnswerSheet(bank, kLearner, fields, 1, error);
    if (!document) state.SkipWithError(error.c_str());
    else bytes = WriteAnswerFile(*document).size();
  }
  state.counters["file bytes"] = static_cast<double>(bytes);
}
BENCHMARK(WriteTheAnswerFileOf300Answers)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
