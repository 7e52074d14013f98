/*
 * Gives exercise tests a new bank database in a temporary folder and helpers that fill it. SetUp
 * writes a Feature row holding kExerciseBankMark, closes the file, then reopens it through
 * exercises::OpenBank, which must succeed. AddQuestion writes a question with its choices as the
 * authoring side does. AddPaper writes a paper and links its questions to it, and Count reads back
 * a single number.
 */
#pragma once

#include <gtest/gtest.h>

// Cases name only the question fields they need; the others keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <string>
#include <vector>

#include "TestSupport.h"
#include "crypto/Cipher.h"
#include "data/AdoChannel.h"
#include "data/Catalogue.h"
#include "exercises/bank/ExerciseBank.h"
#include "exercises/bank/Vocabulary.h"

namespace zidezo::testing {

// A fresh exercise bank in a temporary folder, with helpers that write questions as the
// authoring side does (content and explanation enciphered with the test-content key).
class BankFixture : public ::testing::Test {
 protected:
  static constexpr const char* kKey = "TestContentKey16";
  // Two user IDs, so tests can tell a learner's papers from another user's.
  static constexpr int kLearner = 7;
  static constexpr int kOther = 8;

  void SetUp() override {
    const std::string path = folder.File("Exercise.db");
    ASSERT_TRUE(bank.CreateDatabase(path));
    ASSERT_TRUE(bank.ExecSql("create table Feature (Content text)"));
    ASSERT_TRUE(bank.ExecSql("insert into Feature values (?)", {Text(kExerciseBankMark)}));
    // The channel is closed so OpenBank can reopen the same file.
    bank.Close();
    std::string error;
    ASSERT_TRUE(exercises::OpenBank(bank, path, error)) << error;
  }

  // Defaults give a type-3 question with key 1 and flag 1, which means its content is enciphered.
  // An order of 0 means the ID is used as the order.
  struct Row {
    int id = 0;
    int type = 3;
    int sub_type = 0;
    int material = 0;
    int number = 0;
    int key = 1;
    std::string content = "question";
    std::string explain;
    int flag = 1;
    std::string subject = "000001";
    int order = 0;
    int versatile = 0;
    int version = 1;
  };

  void AddQuestion(const Row& row, int options = 0) {
    // Content is enciphered only when flag is nonzero. An empty explanation stays "" rather than
    // being enciphered.
    const std::string content = row.flag != 0 ? EncipherText(row.content, kKey) : row.content;
    const std::string explain = row.explain.empty() ? "" : EncipherText(row.explain, kKey);
    ASSERT_TRUE(bank.ExecSql(
        "insert into Question (QuestionID, QuestionGUID, Version, QuestionTitle, QuestionType, SubType, QuestionSubject, "
        "QuestionOrder, QuestionSuiteFlag, MaterialID, Number, QuestionContent, QuestionExplain, QuestionKey, KeyIndex, "
        "QuestionCategory, CharCount, Versatile) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'k', ?, 0, 20, ?)",
        {Int(row.id), Text("{GUID-" + std::to_string(row.id) + "}"), Int(row.version), Text("title " + std::to_string(row.id)),
         Int(row.type), Int(row.sub_type), Text(row.subject), Int(row.order == 0 ? row.id : row.order), Int(row.flag),
         Int(row.material), Int(row.number), Text(content), Text(explain), Int(row.key), Int(row.versatile)}))
        << bank.LastError();
    // Choices are numbered from 1, and only the one equal to key is marked IsKey. With defaults
    // and 4 options, option 1 is the answer.
    for (int i = 1; i <= options; ++i) {
      ASSERT_TRUE(bank.ExecSql("insert into Choice (QuestionID, ChoiceIndex, ChoiceContent, IsKey) values (?, ?, ?, ?)",
                               {Int(row.id), Int(i), Text("option " + std::to_string(i)), Int(i == row.key ? 1 : 0)}));
    }
  }

  // A paper of the owner holding the questions (answerable IDs).
  void AddPaper(int suite, int owner, const std::vector<int>& questions, bool have_answer = true, int class_id = 100001) {
    // The HashCode is "H" followed by the suite number, and Sequence repeats that number.
    ASSERT_TRUE(bank.ExecSql("insert into Suite (SuiteID, UserID, Title, HashCode, Sequence, TheClass, HaveAnswer) values (?, ?, ?, ?, ?, ?, ?)",
                             {Int(suite), Int(owner), Text("paper " + std::to_string(suite)), Text("H" + std::to_string(suite)), Int(suite), Int(class_id), Int(have_answer ? 1 : 0)}));
    for (int id : questions) {
      ASSERT_TRUE(bank.ExecSql("insert into SuiteQuestion (UserID, SuiteID, QuestionID) values (?, ?, ?)", {Int(owner), Int(suite), Int(id)}));
    }
  }

  int Count(const std::string& sql, const SqlParams& params = {}) {
    // Gives -1 when the query returns no value, so it cannot be mistaken for a real count of 0.
    return static_cast<int>(bank.QueryInteger(sql, params).value_or(-1));
  }

  TemporaryFolder folder;
  TAdoChannel bank;
};

}  // namespace zidezo::testing
