/*
 * Builds one large exercise database that the benchmarks share. The constructor makes a fresh
 * folder, creates the database and its tables from the exercise definition, and fills every table
 * with one list of recursive-query inserts. It then closes the database and opens it again through
 * OpenBank, so the benchmarks use a bank opened the way an existing one is. Big() keeps one
 * function-local static instance, built on its first call, and its destructor deletes the folder
 * when the program ends. Any failure throws runtime_error carrying the channel's or OpenBank's
 * error text.
 */
#pragma once
// A large exercise bank for the benchmarks: 40,000 questions, 10,000 materials, 1,000 papers of
// 100 questions, history rows for a quarter of the questions; made by SQL directly in a temporary folder.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include "crypto/Cipher.h"
#include "data/AdoChannel.h"
#include "data/Catalogue.h"
#include "exercises/bank/ExerciseBank.h"

namespace zidezo::bench {

using namespace zidezo::exercises;

// Question texts and explanations are enciphered with this key, so any session that reads the bank
// must be given the same key.
inline constexpr const char* kKey = "BenchContentKey1";
// The UserID written into the classes, papers, paper questions and history rows.
inline constexpr int kLearner = 5;
inline constexpr int kMaterials = 10000;   // reading materials 1 .. 10000, three questions each
// Questions take the IDs 10001 to 50000, after the materials' IDs 1 to 10000. Question i up to
// 30000 belongs to material (i - 1) / 3 + 1 with Number (i - 1) % 3 + 1; for example, i = 4 gives
// material 2, number 1.
inline constexpr int kQuestions = 40000;   // 30,000 questions of materials, then 10,000 single choices
inline constexpr int kPapers = 1000;       // 100 questions each

// One bank for all benchmarks, made by SQL directly.
class BigBank {
 public:
  // The process id in the folder name keeps benchmark processes that run at the same time apart.
  BigBank() : folder_(std::filesystem::temp_directory_path() / ("zidezo-bench-exercise-" + std::to_string(getpid()))) {
    // Clears anything left by an earlier process that had the same id.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    const std::string path = (folder_ / "Exercise.db").string();
    if (!bank_.CreateDatabase(path) || !CreateTables(bank_, ExerciseDatabaseDefinition())) throw std::runtime_error(bank_.LastError());
    Fill();
    bank_.Close();
    std::string error;
    if (!OpenBank(bank_, path, error)) throw std::runtime_error(error);
  }
  ~BigBank() {
    bank_.Close();
    std::filesystem::remove_all(folder_);
  }
  TAdoChannel& Bank() { return bank_; }

 private:
  // The inserts run as one list on the open channel, and any failed step throws.
  void Fill() {
    const std::string text = EncipherText("Which answer is right for this question of the bank?", kKey);
    const std::string explain = EncipherText("Because the passage says so in its second sentence.", kKey);
    // Yields the rows i = 1 to ?, and that ? takes the first bound value. Each entry therefore
    // passes its row count first and its own parameters after it. Sub-node i = 23 gets ID
    // '00000402' under parent '000004'. Choice i = 6 belongs to question 10002 as option 2, and
    // option 2 is the key, matching QuestionKey 'B' and KeyIndex 2. Paper-question row i = 101
    // puts question 10041 into paper 2. History goes to every fourth question, 10004 to 50000.
    const char* numbers = "with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) ";
    const bool filled = bank_.ExecSqlList({
        {"insert into Feature values (?)", {Text(kExerciseBankMark)}},
        {std::string(numbers) + "insert into List (ID, PID, TITLE, SORTID) select printf('0000%02d', i), '0000', 'node ' || i, i from n",
         {Int(10)}},
        {std::string(numbers) +
             "insert into List (ID, PID, TITLE, SORTID) select printf('0000%02d%02d', i % 10 + 1, i / 10), printf('0000%02d', i % 10 + 1), "
             "'sub ' || i, i from n",
         {Int(40)}},
        {std::string(numbers) +
             "insert into Question (QuestionID, QuestionGUID, Version, QuestionTitle, QuestionType, SubType, QuestionSubject, QuestionOrder, "
             "QuestionSuiteFlag, MaterialID, Number, QuestionContent, QuestionExplain, QuestionKey, KeyIndex, CharCount, Versatile) "
             "select i, 'M' || i, 1, 'material ' || i, 4, 0, printf('0000%02d%02d', i % 10 + 1, i % 4), i, 0, 0, 0, "
             "'The passage of the material, a few sentences long.', ?, '', 0, 0, 0 from n",
         {Int(kMaterials), Text(explain)}},
        {std::string(numbers) +
             "insert into Question (QuestionID, QuestionGUID, Version, QuestionTitle, QuestionType, SubType, QuestionSubject, QuestionOrder, "
             "QuestionSuiteFlag, MaterialID, Number, QuestionContent, QuestionExplain, QuestionKey, KeyIndex, CharCount, Versatile) "
             "select 10000 + i, 'Q' || i, 1, 'question ' || i, case when i <= 30000 then 4 else 3 end, 0, "
             "printf('0000%02d%02d', i % 10 + 1, i % 4), i, 1, case when i <= 30000 then (i - 1) / 3 + 1 else 0 end, (i - 1) % 3 + 1, "
             "?, ?, 'B', 2, 0, 0 from n",
         {Int(kQuestions), Text(text), Text(explain)}},
        {std::string(numbers) +
             "insert into Choice (QuestionID, ChoiceIndex, ChoiceContent, IsKey) select 10000 + (i - 1) / 4 + 1, (i - 1) % 4 + 1, "
             "'option ' || i, case when (i - 1) % 4 = 1 then 1 else 0 end from n",
         {Int(kQuestions * 4)}},
        {std::string(numbers) + "insert into SuiteClass (ID, UserID, Title, Sequence) select 100000 + i, ?, 'class ' || i, i from n",
         {Int(10), Int(kLearner)}},
        {std::string(numbers) +
             "insert into Suite (SuiteID, UserID, Title, HashCode, Sequence, TheClass, HaveAnswer) "
             "select i, ?, 'paper ' || i, printf('%032d', i), i, 100000 + i % 10 + 1, 1 from n",
         {Int(kPapers), Int(kLearner)}},
        // Paper p holds the 100 questions from 10001 + 40 * (p - 1), so papers overlap and span materials.
        {std::string(numbers) +
             "insert into SuiteQuestion (UserID, SuiteID, QuestionID) select ?, (i - 1) / 100 + 1, "
             "10001 + ((((i - 1) / 100) * 40 + (i - 1) % 100) % 40000) from n",
         {Int(kPapers * 100), Int(kLearner)}},
        {std::string(numbers) +
             "insert into QuestionInfo (UserID, QuestionID, AnswerCount, Hardness, Accuracy, LastDate) "
             "select ?, 10000 + i * 4, 3, i % 6, 0.5, 45000 from n",
         {Int(kQuestions / 4), Int(kLearner)}},
    });
    if (!filled) throw std::runtime_error(bank_.LastError());
  }

  std::filesystem::path folder_;
  TAdoChannel bank_;
};

// Static initialisation builds the bank once per process, on first use.
inline BigBank& Big() {
  static BigBank bank;
  return bank;
}

}  // namespace zidezo::bench
