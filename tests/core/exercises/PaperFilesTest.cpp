/*
 * Tests the import and export of paper files, teacher correction files, answer files, score tables
 * and file-name helpers against the bank database that BankFixture provides. PaperFilesTest builds
 * packed paper files from a fresh exercise database filled by a callback, imports them for
 * kLearner with kKey through a temporary unpack folder, and compares Snapshot dumps taken before
 * and after to prove that a refused file changed no row. CorrectionTest adds paper 1 without keys
 * and two answer sheets that share one hash, one for kLearner and one for kOther, then drives
 * ParseCorrectionFile followed by ApplyCorrection. Parameterised suites list damaged papers, oddly
 * built papers that still import, bad corrections, CSV fields and file names. Free-standing tests
 * cover the CSV score table, free file names and whole-file writes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include <cstdlib>
#include <functional>

#include "BankFixture.h"
#include "base/StaleFiles.h"
#include "crypto/CompressedBlob.h"
#include "exercises/bank/QuestionHistory.h"
#include "exercises/bank/SuiteStore.h"
#include "exercises/composition/PaperTree.h"
#include "exercises/files/AnswerFile.h"
#include "exercises/files/CorrectionFile.h"
#include "exercises/files/FileNames.h"
#include "exercises/files/ImportFiles.h"
#include "exercises/files/PaperFile.h"
#include "exercises/files/PaperXml.h"
#include "exercises/files/ScoreTable.h"
#include "learners/User.h"

namespace zidezo::testing {
namespace {

using namespace zidezo::exercises;
using ::testing::HasSubstr;
using ::testing::Not;

// Written into Suite.HashCode of the bank's paper. Packed files and correction files carry the
// same text, and that shared text is how they find the paper.
constexpr const char* kPaperHash = "0123456789ABCDEF0123456789ABCDEF";
// The hash of answer sheets. CorrectionTest gives both learners' sheets this value, so only the
// owner check can keep a correction off the other learner's sheet.
constexpr const char* kSheetHash = "FEDCBA9876543210FEDCBA9876543210";
// Handed to ApplyCorrection and ImportFiles as the current day. The history test expects it back
// in the rows that the marks create.
constexpr int kToday = 46000;

// One paper without keys: question {Q} (version 2) with two options and its audio.
void NewVersionPaper(TAdoChannel& paper) {
  // Builds a paper owned by user 99 with HaveAnswer 0. Its question 30 has GUID {Q} at version 2,
  // two choices of which the second is the key, and an audio row. A failed ASSERT_TRUE here
  // returns only from this helper, but the calling test is still marked failed.
  ASSERT_TRUE(paper.ExecScript(
      std::string("insert into Suite (SuiteID, UserID, Title, HashCode, Sequence, TheClass, HaveAnswer) values "
                  "(4, 99, '外来试卷', '") + kPaperHash + "', 1, 201101, 0);"
      "insert into Question (QuestionID, QuestionGUID, Version, QuestionType, SubType, QuestionSuiteFlag, MaterialID, QuestionSubject, KeyIndex) "
      "values (30, '{Q}', 2, 3, 0, 1, 0, 'x', 2);"
      "insert into Choice (QuestionID, ChoiceIndex, ChoiceContent, IsKey) values (30, 1, 'new 1', 0), (30, 2, 'new 2', 1);"
      "insert into Material (QuestionID, Mp3) values (30, x'4E4557');"));
}

// Adds two temporary folders to BankFixture. sources holds the databases that PaperBytes builds.
// temp is the unpack folder passed to every Import, so TempIsEmpty can show that an import removed
// what it unpacked.
class PaperFilesTest : public BankFixture {
 public:
  // Every row the files may touch, to show that a refused file changed nothing.
  std::string Snapshot() {
    std::string rows;
    // These are the tables an import or a correction may write. A table missing from this list
    // would let a refused file that changed it still pass the snapshot comparison.
    for (const char* table : {"Suite", "SuiteClass", "SuiteQuestion", "Question", "Choice", "Material", "AnswerSuite", "Answer",
                              "QuestionInfo", "List"}) {
      // Ordering by rowid gives two snapshots of unchanged tables the same text, so any comparison
      // of the strings depends only on row contents.
      auto set = bank.Query(std::string("select * from ") + table + " order by rowid");
      for (set->First(); !set->Eof(); set->Next()) {
        rows += table;
        // Each field is added as text after a "|", so a changed value or a changed column count
        // both change the snapshot.
        for (int field = 0; field < set->FieldCount(); ++field) rows += "|" + set->TextAt(field);
        rows += "\n";
      }
    }
    return rows;
  }

  // A paper file as a teacher's program packs it: a paper database filled by fill, compressed.
  std::string PaperBytes(const std::function<void(TAdoChannel&)>& fill, const std::string& mark = kTestPaperMark) {
    // ++papers gives each call its own file name (paper1.db, paper2.db, …). A test that packs
    // twice, such as the corrected-file test, therefore never reuses the previous database.
    const std::string path = sources.File("paper" + std::to_string(++papers) + ".db");
    TAdoChannel paper;
    EXPECT_TRUE(paper.CreateDatabase(path));
    // The tables come from the same definition the application uses, so the import sees a
    // well-formed paper unless fill changes it.
    EXPECT_TRUE(CreateTables(paper, ExerciseDatabaseDefinition()));
    // The Feature mark tells the importer what kind of database this is. Passing kExerciseBankMark
    // instead makes the import answer Skipped rather than Imported.
    EXPECT_TRUE(paper.ExecSql("insert into Feature (Content) values (?)", {Text(mark)}));
    fill(paper);
    // The database is closed before its bytes are read, so the file on disk holds everything that
    // fill wrote.
    paper.Close();
    const std::string database = ReadFile(path);
    // The raw database bytes are compressed with PackBlob and turned into text. This is the same
    // form that Import and the damaged-file cases work on.
    return ToText(PackBlob(ToBytes(database)));
  }

  // Every import goes to kLearner with kKey and unpacks into temp. TempIsEmpty relies on that
  // shared folder.
  TFileOutcome Import(const std::string& bytes) { return ImportPaperFile(bank, kLearner, kKey, bytes, temp.Path()); }

  bool TempIsEmpty() const { return std::filesystem::is_empty(temp.Path()); }

  TemporaryFolder sources;
  TemporaryFolder temp;
  int papers = 0;
};

TEST_F(PaperFilesTest, APackedPaperImportsOnceWithItsMaterialInTheTreeOfTheLearner) {
  // Question 1 is the reading material (flag 0). Questions 2 and 3 belong to material 1, and paper
  // 1, owned by kOther, lists only 2 and 3.
  AddQuestion({.id = 1, .type = kReading, .flag = 0});
  AddQuestion({.id = 2, .type = kReading, .material = 1, .key = 2}, 3);
  AddQuestion({.id = 3, .type = kReading, .material = 1, .key = 1}, 3);
  AddPaper(1, kOther, {2, 3}, true, 201101);
  // A known hash is set before packing, so the packed file names a paper that the learner does not
  // hold yet.
  ASSERT_TRUE(bank.ExecSql("update Suite set HashCode = ? where SuiteID = 1", {Text(kPaperHash)}));
  std::string error;
  // PackPaperFile reads the bank file by path and uses temp as its working folder, so the optional
  // it returns is the packed file text.
  const auto packed = PackPaperFile(bank.FileName(), 1, false, temp.Path(), error);
  ASSERT_TRUE(packed) << error;

  const TFileOutcome first = Import(*packed);
  ASSERT_EQ(first.result, TFileResult::Imported) << first.reason;
  EXPECT_EQ(bank.QueryText("select Title from Suite where SuiteID = ? and UserID = ?", {Int(first.paperID), Int(kLearner)}), "paper 1");
  // Two rows mean questions 2 and 3 were filed while the material row was not filed on its own.
  EXPECT_EQ(Count("select count(*) from SuiteQuestion where SuiteID = ? and UserID = ?", {Int(first.paperID), Int(kLearner)}), 2)
      << "the material comes with its questions, not as a row of its own";
  // The bank still holds three questions, so the imported questions matched existing ones by
  // identity and none was copied.
  EXPECT_EQ(Count("select count(*) from Question"), 3) << "the questions were matched by identity";
  // Importing creates the paper's class 201101 in the learner's tree.
  EXPECT_EQ(Count("select count(*) from SuiteClass where ID = 201101 and UserID = ?", {Int(kLearner)}), 1);
  // The List row for kImportSubject is expected to carry kImportSubjectTitle after the import.
  EXPECT_EQ(bank.QueryText("select TITLE from List where ID = ?", {Text(kImportSubject)}), kImportSubjectTitle);
  EXPECT_TRUE(TempIsEmpty()) << "the unpacked database is removed";

  const std::string before = Snapshot();
  // The same bytes a second time are refused as already imported. The snapshot comparison that
  // follows shows that nothing was written.
  const TFileOutcome second = Import(*packed);
  EXPECT_EQ(second.result, TFileResult::Skipped);
  EXPECT_THAT(second.reason, HasSubstr("已经导入过"));
  EXPECT_EQ(Snapshot(), before);
}

// A paper file once brought a title of 2,000,000 characters into the bank; an imported title is
// bounded as a typed one is, and never cut inside a character.
TEST_F(PaperFilesTest, AnImportedTitleIsCutAt120Characters) {
  std::string title;
  // Each 长 takes three bytes in UTF-8, so the title is 3000 bytes. A cut by byte count could split
  // a character.
  for (int i = 0; i < 1000; ++i) title += "长";
  const TFileOutcome imported = Import(PaperBytes([&](TAdoChannel& paper) {
    NewVersionPaper(paper);
    // The title is set inside the paper database before packing, so the limit has to be applied by
    // the import itself.
    ASSERT_TRUE(paper.ExecSql("update Suite set Title = ?", {Text(title)}));
  }));
  ASSERT_EQ(imported.result, TFileResult::Imported) << imported.reason;
  std::string expected;
  // The expected title is exactly kMaxPaperTitle whole characters.
  for (std::size_t i = 0; i < kMaxPaperTitle; ++i) expected += "长";
  EXPECT_EQ(bank.QueryText("select Title from Suite where SuiteID = ? and UserID = ?", {Int(imported.paperID), Int(kLearner)}), expected);
}

// A killed import left its 200 MB unpacked database in Temp for good. The next import sweeps what
// no running import holds and what is more than a minute old.
TEST_F(PaperFilesTest, TheDatabaseOfAKilledImportIsSweptByTheNextAndALiveOneIsKept) {
  AddQuestion({.id = 1, .type = kReading, .flag = 0});
  AddPaper(1, kOther, {1}, true, 201101);
  ASSERT_TRUE(bank.ExecSql("update Suite set HashCode = ? where SuiteID = 1", {Text(kPaperHash)}));
  std::string error;
  const auto packed = PackPaperFile(bank.FileName(), 1, false, temp.Path(), error);
  ASSERT_TRUE(packed) << error;
  // One hour back in time is well past the age at which the sweep may remove a file.
  const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  // A database and its journal are left as if by an import that was killed. Both are old and held
  // by no one.
  const std::filesystem::path killed = temp.Path() / "paper-Ab12Cd.db", journal = temp.Path() / "paper-Ab12Cd.db-journal";
  // live will be old but held open. fresh is held by no one but was just written. Both are
  // expected to stay.
  const std::filesystem::path live = temp.Path() / "paper-Live01.db", fresh = temp.Path() / "paper-Fresh1.db";
  // A file whose name does not follow the paper-*.db pattern is old as well, and the sweep must
  // leave it alone.
  const std::filesystem::path other = temp.Path() / "Synthesis.wav";
  for (const auto& file : {killed, journal, live, fresh, other}) WriteFile(file, "data");
  // Every file except fresh is made old, so only the hold protects live.
  for (const auto& file : {killed, journal, live, other}) std::filesystem::last_write_time(file, old);
  const int held = ::open(live.c_str(), O_RDONLY);
  // The open descriptor is registered with HoldTemporaryFile, which is how a running import marks
  // its database as in use.
  ASSERT_TRUE(HoldTemporaryFile(held));

  // The sweep runs as part of an ordinary import. No separate call is made.
  EXPECT_EQ(Import(*packed).result, TFileResult::Imported);
  EXPECT_FALSE(std::filesystem::exists(killed));
  EXPECT_FALSE(std::filesystem::exists(journal));
  EXPECT_TRUE(std::filesystem::exists(live));
  EXPECT_TRUE(std::filesystem::exists(fresh));
  EXPECT_TRUE(std::filesystem::exists(other));
  ::close(held);
}

TEST_F(PaperFilesTest, AHigherVersionReplacesOptionsAndAudioAndKeepsTheNumberAndSubject) {
  AddQuestion({.id = 5, .version = 1}, 2);
  // The bank's question 5 gets GUID {Q}, so the file's question 30 matches it. An old audio row is
  // added for the import to replace.
  ASSERT_TRUE(bank.ExecScript("update Question set QuestionGUID = '{Q}' where QuestionID = 5;"
                              "insert into Material (QuestionID, Mp3) values (5, x'4F4C44');"));
  const TFileOutcome outcome = Import(PaperBytes(NewVersionPaper));
  ASSERT_EQ(outcome.result, TFileResult::Imported) << outcome.reason;
  // The file's HaveAnswer is 0, so the outcome notes that the paper has no answers.
  EXPECT_THAT(outcome.reason, HasSubstr("(无答案)"));
  // Count reads the first column, here the QuestionID. The value 5 shows the bank kept its own
  // number rather than taking the file's 30.
  EXPECT_EQ(Count("select QuestionID from Question where QuestionGUID = '{Q}'"), 5);
  // The file's subject 'x' is not taken. The bank's subject stays.
  EXPECT_EQ(bank.QueryText("select QuestionSubject from Question where QuestionID = 5"), "000001");
  EXPECT_EQ(Count("select Version from Question where QuestionID = 5"), 2);
  // Both choices come from the file, in order, so the old options were removed rather than merged.
  EXPECT_EQ(bank.QueryText("select group_concat(ChoiceContent) from Choice where QuestionID = 5"), "new 1,new 2");
  EXPECT_EQ(bank.QueryText("select Mp3 from Material where QuestionID = 5"), "NEW");
}

// Describes one refused paper. bytes gets the fixture so it can call PaperBytes. reason is a
// substring the outcome's text must contain.
struct DamagedPaper {
  const char* name;
  std::function<std::string(PaperFilesTest&)> bytes;
  TFileResult result;
  const char* reason;
};

// Writes length into the first four bytes of the packed text, low byte first. For example, 1000
// becomes 0xE8, 0x03, 0, 0. The blob must be at least four bytes long.
std::string WithLength(std::string blob, std::uint32_t length) {
  for (int i = 0; i < 4; ++i) blob[i] = static_cast<char>(length >> (8 * i));
  return blob;
}

class DamagedPaperTest : public PaperFilesTest, public ::testing::WithParamInterface<DamagedPaper> {};

TEST_P(DamagedPaperTest, IsRefusedWithItsReasonAndChangesNothing) {
  // The bank gets a paper of its own before the import, so the snapshot has rows that a faulty
  // import could disturb.
  AddQuestion({.id = 1});
  AddPaper(1, kLearner, {1});
  const std::string before = Snapshot();
  const TFileOutcome outcome = Import(GetParam().bytes(*this));
  EXPECT_EQ(outcome.result, GetParam().result);
  EXPECT_THAT(outcome.reason, HasSubstr(GetParam().reason));
  EXPECT_EQ(Snapshot(), before);
  // Temp must be empty even after a refusal, so a refused import also removes anything it
  // unpacked.
  EXPECT_TRUE(TempIsEmpty());
}

// Most cases change one detail of NewVersionPaper, so the refusal comes from that detail alone.
// The damaged cases expect Damaged, while a file marked as an exercise bank expects Skipped.
INSTANTIATE_TEST_SUITE_P(
    Variants, DamagedPaperTest,
    ::testing::Values(
        DamagedPaper{"LyingLength", [](PaperFilesTest& t) { const auto b = t.PaperBytes(NewVersionPaper); return WithLength(b, 1000); },
                     TFileResult::Damaged, "更长"},
        DamagedPaper{"HugeStatedLength", [](PaperFilesTest& t) { return WithLength(t.PaperBytes(NewVersionPaper), 0xFFFFFFFF); },
                     TFileResult::Damaged, "超出上限"},
        DamagedPaper{"TrailingBytes", [](PaperFilesTest& t) { return t.PaperBytes(NewVersionPaper) + "tail"; },
                     TFileResult::Damaged, "多余字节"},
        DamagedPaper{"TruncatedStream", [](PaperFilesTest& t) { const auto b = t.PaperBytes(NewVersionPaper); return b.substr(0, b.size() / 2); },
                     TFileResult::Damaged, "截断"},
        DamagedPaper{"JetDatabase", [](PaperFilesTest&) { return ToText(PackBlob(ToBytes(std::string("\0\1\0\0Standard Jet DB\0", 20) + std::string(2000, '\0')))); },
                     TFileResult::Damaged, "Jet"},
        DamagedPaper{"PlainText", [](PaperFilesTest&) { return ToText(PackBlob(ToBytes(std::string(500, 'x')))); },
                     TFileResult::Damaged, "不是习题数据库"},
        DamagedPaper{"BrokenDatabasePages", [](PaperFilesTest& t) {
                       // The packed file is unpacked back to the raw database so that its pages
                       // can be damaged.
                       Bytes database = UnpackBlob(ToBytes(t.PaperBytes(NewVersionPaper)));
                       // Everything past the first 4096 bytes is overwritten with 0x5A, so the
                       // start of the file survives and the damage lies in later pages.
                       for (std::size_t i = 4096; i < database.size(); ++i) database[i] = 0x5A;
                       // The damaged database is packed again, so the length and stream checks
                       // pass and only the database check can refuse it.
                       return ToText(PackBlob(database));
                     }, TFileResult::Damaged, "损坏"},
        DamagedPaper{"NoPaperRow", [](PaperFilesTest& t) { return t.PaperBytes([](TAdoChannel&) {}); },
                     TFileResult::Damaged, "没有试卷"},
        DamagedPaper{"MalformedHash", [](PaperFilesTest& t) {
                       return t.PaperBytes([](TAdoChannel& p) {
                         NewVersionPaper(p);
                         // The hash contains a quote and comment text instead of the expected
                         // form, and it must be refused by the hash format check.
                         ASSERT_TRUE(p.ExecSql("update Suite set HashCode = 'x'' or 1=1 --'"));
                       });
                     }, TFileResult::Damaged, "标识码无效"},
        DamagedPaper{"QuestionOfAMaterialMissingFromTheFile", [](PaperFilesTest& t) {
                       return t.PaperBytes([](TAdoChannel& p) {
                         NewVersionPaper(p);
                         // Question 31 names material 1, which the file does not hold. The reason
                         // quotes the question's number, title and missing material.
                         ASSERT_TRUE(p.ExecSql("insert into Question (QuestionID, QuestionGUID, Version, QuestionTitle, QuestionType, "
                                               "QuestionSuiteFlag, MaterialID) values (31, '{R}', 1, '阅读第1题', 4, 1, 1)"));
                       });
                     }, TFileResult::Damaged, "题目 31（阅读第1题） 所属的材料 1 不在试卷文件中"},
        DamagedPaper{"QuestionTextThatDoesNotDecipher", [](PaperFilesTest& t) {
                       return t.PaperBytes([](TAdoChannel& p) {
                         NewVersionPaper(p);
                         // The content is 18 hexadecimal characters that do not decipher with
                         // kKey. The reason names question 30 by its number and title.
                         ASSERT_TRUE(p.ExecSql("update Question set QuestionTitle = '第一题', QuestionContent = '0123456789ABCDEF01'"));
                       });
                     }, TFileResult::Damaged, "题目 30（第一题） 无法解密"},
        DamagedPaper{"QuestionTableIsAViewOfTwoMillionRows", [](PaperFilesTest& t) {
                       return t.PaperBytes([](TAdoChannel& p) {
                         NewVersionPaper(p);
                         // Question becomes a view that would yield two million rows. The expected
                         // reason names the view, so the refusal comes from the schema and not
                         // from reading rows.
                         ASSERT_TRUE(p.ExecScript(
                             "drop table Question; create view Question as with recursive n(i) as (select 1 union all select i + 1 from n "
                             "where i < 2000000) select i as QuestionID, '' as QuestionGUID, 1 as Version, 3 as QuestionType, "
                             "0 as SubType, 1 as QuestionSuiteFlag, 0 as MaterialID from n;"));
                       });
                     }, TFileResult::Damaged, "视图 Question"},
        DamagedPaper{"ATrigger", [](PaperFilesTest& t) {
                       return t.PaperBytes([](TAdoChannel& p) {
                         NewVersionPaper(p);
                         // A trigger that would empty Choice on every insert is refused by its
                         // name.
                         ASSERT_TRUE(p.ExecSql("create trigger t after insert on Choice begin delete from Choice; end"));
                       });
                     }, TFileResult::Damaged, "触发器 t"},
        DamagedPaper{"ATableOfItsOwn", [](PaperFilesTest& t) {
                       return t.PaperBytes([](TAdoChannel& p) {
                         NewVersionPaper(p);
                         // A table outside the exercise definition is refused by its name.
                         ASSERT_TRUE(p.ExecSql("create table Payload (x blob)"));
                       });
                     }, TFileResult::Damaged, "不认识的表：Payload"},
        DamagedPaper{"MoreQuestionsThanAPaperHolds", [](PaperFilesTest& t) {
                       return t.PaperBytes([](TAdoChannel& p) {
                         NewVersionPaper(p);
                         // Rows 100 through 5100 are 5001 questions. Together with question 30
                         // that makes 5002, above the 5000 rows named in the reason.
                         ASSERT_TRUE(p.ExecSql("with recursive n(i) as (select 100 union all select i + 1 from n where i < 5100) "
                                               "insert into Question (QuestionID, QuestionType, QuestionSuiteFlag, MaterialID) select i, 3, 1, 0 from n"));
                       });
                     }, TFileResult::Damaged, "超过 5000 行"},
        DamagedPaper{"AnExerciseBankInstead", [](PaperFilesTest& t) { return t.PaperBytes(NewVersionPaper, kExerciseBankMark); },
                     TFileResult::Skipped, "不是试卷文件"}),
    [](const auto& info) { return std::string(info.param.name); });

// Describes a paper that must import. filed is the number of SuiteQuestion rows the learner's copy
// should get.
struct ReceivedPaper {
  const char* name;
  std::function<void(TAdoChannel&)> fill;
  int filed;  // questions the paper gets
};

class ReceivedPaperTest : public PaperFilesTest, public ::testing::WithParamInterface<ReceivedPaper> {};

// Papers that imported wrongly once: a repeated question was filed twice, the given items of an
// ordering task counted as questions, an extra column made the import fail quoting its statement
// (a quote in a column's name must not reach a statement either).
TEST_P(ReceivedPaperTest, FilesEachQuestionTheLearnerAnswersOnce) {
  const TFileOutcome outcome = Import(PaperBytes(GetParam().fill));
  ASSERT_EQ(outcome.result, TFileResult::Imported) << outcome.reason;
  EXPECT_EQ(Count("select count(*) from SuiteQuestion where SuiteID = ? and UserID = ?", {Int(outcome.paperID), Int(kLearner)}), GetParam().filed);
  // Grouping by question and taking the largest count shows that no question was filed twice in
  // the paper.
  EXPECT_EQ(Count("select count(*) from SuiteQuestion where SuiteID = ? group by QuestionID order by 1 desc limit 1", {Int(outcome.paperID)}), 1);
  // Exactly one {Q} row means a repeated question in the file did not add a second bank row.
  EXPECT_EQ(Count("select count(*) from Question where QuestionGUID = '{Q}'"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Variants, ReceivedPaperTest,
    ::testing::Values(
        ReceivedPaper{"ARepeatedQuestion", [](TAdoChannel& p) {
                        // A second Question row repeats question 30 with the same GUID and
                        // version. The import files it once.
                        NewVersionPaper(p);
                        ASSERT_TRUE(p.ExecSql("insert into Question (QuestionID, QuestionGUID, Version, QuestionType, SubType, QuestionSuiteFlag, "
                                              "MaterialID) values (30, '{Q}', 2, 3, 0, 1, 0)"));
                      }, 1},
        ReceivedPaper{"AnOrderingTaskWithAGivenItem", [](TAdoChannel& p) {
                        NewVersionPaper(p);
                        // Row 40 is the task itself (flag 0) and 41 is its given item (SubType 1).
                        // Only 42 and 43 are answered, so with question 30 the paper files 3
                        // questions.
                        ASSERT_TRUE(p.ExecSql("insert into Question (QuestionID, QuestionGUID, Version, QuestionType, SubType, QuestionSuiteFlag, "
                                              "MaterialID, Number, KeyIndex) values (40, '{T}', 1, 14, 0, 0, 0, 0, 0), "
                                              "(41, '{T1}', 1, 14, 1, 1, 40, 1, 1), (42, '{T2}', 1, 14, 0, 1, 40, 2, 2), (43, '{T3}', 1, 14, 0, 1, 40, 3, 3)"));
                      }, 3},
        ReceivedPaper{"AnExtraColumn", [](TAdoChannel& p) {
                        NewVersionPaper(p);
                        // An extra column with a default value must not make the import fail.
                        ASSERT_TRUE(p.ExecSql("alter table Question add column Extra text default 'x'"));
                      }, 1},
        ReceivedPaper{"AQuoteInAColumnName", [](TAdoChannel& p) {
                        NewVersionPaper(p);
                        // The column name holds a double quote, a closing parenthesis and comment
                        // text. The import must still succeed and file one question.
                        ASSERT_TRUE(p.ExecSql("alter table Question add column \"x\"\") values (1); --\" text"));
                      }, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A refused paper stores nothing that would make its corrected file "已经导入过".
TEST_F(PaperFilesTest, ACorrectedFileImportsAfterARefusedOne) {
  // Builds a fill callback. A readable paper gets content enciphered with kKey. The other gets
  // "ABCD", which does not decipher, so the two files differ only in that content and share one
  // hash.
  const auto fill = [](bool readable) {
    return [readable](TAdoChannel& p) {
      NewVersionPaper(p);
      ASSERT_TRUE(p.ExecSql("update Question set QuestionContent = ?", {Text(readable ? EncipherText("text", kKey) : "ABCD")}));
    };
  };
  // The refused file must store nothing under its hash. Otherwise the corrected file below would
  // be skipped as already imported.
  EXPECT_EQ(Import(PaperBytes(fill(false))).result, TFileResult::Damaged);
  const TFileOutcome corrected = Import(PaperBytes(fill(true)));
  EXPECT_EQ(corrected.result, TFileResult::Imported) << corrected.reason;
}

// A full disk once made a good paper "已损坏".
TEST_F(PaperFilesTest, APaperThatCannotBeUnpackedHereIsNotCalledDamaged) {
  // A regular file sits where the temporary folder's parent should be, so no folder can be made
  // under it and unpacking fails for a reason that has nothing to do with the paper.
  WriteFile(folder.File("occupied"), "a file where the temporary folder should be");
  const TFileOutcome outcome = ImportPaperFile(bank, kLearner, kKey, PaperBytes(NewVersionPaper), folder.File("occupied") + "/temp");
  // This outcome is Failed, not Damaged, and its reason speaks of temporary files.
  EXPECT_EQ(outcome.result, TFileResult::Failed);
  EXPECT_THAT(outcome.reason, Not(HasSubstr("损坏")));
  EXPECT_THAT(outcome.reason, HasSubstr("临时文件"));
  const std::string file = folder.File("good.crs");
  WriteFile(file, PaperBytes(NewVersionPaper));
  // Through ImportFiles the same cause is reported as not imported, and the summary counts the
  // file among those not imported.
  const TImportReport report = ImportFiles(bank, {kLearner, kKey, kToday, folder.File("occupied") + "/temp"}, {file});
  EXPECT_THAT(report.lines[0], HasSubstr("good.crs：没有导入（"));
  EXPECT_THAT(report.Summary(), HasSubstr("1 个文件没有导入"));
}

// Every learner has a browse paper 0: an answer file once carried another learner's browse-paper
// hash, and exporting paper 0 packed every learner's rows.
TEST_F(PaperFilesTest, TheBrowsePaperIsEachLearnersOwnAndIsNotExported) {
  AddQuestion({.id = 1});
  AddQuestion({.id = 2});
  // kOther's browse paper holds question 2 under the hash THEIRS. The answer file must not pick up
  // that hash.
  AddPaper(0, kOther, {2});
  ASSERT_TRUE(bank.ExecSql("update Suite set HashCode = 'THEIRS' where UserID = ?", {Int(kOther)}));
  AddPaper(0, kLearner, {1});
  // Sheet 1 belongs to the learner's own browse paper 0 and carries kSheetHash.
  ASSERT_TRUE(bank.ExecSql("insert into AnswerSuite (ID, UserID, SuiteID, QuestionCount, CorrectCount, TotalTime, FinishDate, HashCode, AMend, Remark) "
                           "values (1, ?, 0, 1, 0, 0, 46000, ?, 1, '')", {Int(kLearner), Text(kSheetHash)}));
  ASSERT_TRUE(bank.ExecSql("insert into Answer (UserID, SuiteID, QuestionID, AnswerKey, AnswerContent, AnswerScore, AnswerOrder) values (?, 1, 1, 1, '', 1, 0)",
                           {Int(kLearner)}));
  TUserFields fields{.real_name = "王明", .learner_number = "1"};
  std::string error;
  const auto document = ReadAnswerSheet(bank, kLearner, fields, 1, error);
  ASSERT_TRUE(document) << error;
  // The document's paper hash matches the learner's own row 0, as the next check confirms, and is
  // not THEIRS.
  EXPECT_EQ(document->paperHash, "H0");
  EXPECT_EQ(bank.QueryText("select HashCode from Suite where SuiteID = 0 and UserID = ?", {Int(kLearner)}), document->paperHash);
  // The bank is closed before PackPaperFile opens Exercise.db by path. Packing paper 0 must fail
  // with a message saying it cannot be exported.
  bank.Close();
  EXPECT_FALSE(PackPaperFile(folder.File("Exercise.db"), 0, false, temp.Path(), error));
  EXPECT_THAT(error, HasSubstr("不能导出"));
}

// The learner's paper without keys: choice questions 1 and 2 (three options), written question 3;
// his sheet and another learner's sheet carry the same hash code.
class CorrectionTest : public PaperFilesTest {
 public:
  // Builds paper 1 for kLearner with two single-choice questions keyed 1 and one translation
  // question, all without keys on the paper.
  void SetUp() override {
    PaperFilesTest::SetUp();
    AddQuestion({.id = 1, .type = kSingleChoice, .key = 1}, 3);
    AddQuestion({.id = 2, .type = kSingleChoice, .key = 1}, 3);
    AddQuestion({.id = 3, .type = kTranslation, .key = 0});
    AddPaper(1, kLearner, {1, 2, 3}, false);
    ASSERT_TRUE(bank.ExecSql("update Suite set HashCode = ? where SuiteID = 1", {Text(kPaperHash)}));
    // Sheet 10 is the learner's and sheet 11 is kOther's. Both are on paper 1 with the same hash,
    // answers and history, so any leak to kOther shows up as a change.
    for (const int owner : {kLearner, kOther}) {
      const int sheet = owner == kLearner ? 10 : 11;
      ASSERT_TRUE(bank.ExecSql("insert into AnswerSuite (ID, UserID, SuiteID, QuestionCount, CorrectCount, TotalTime, FinishDate, HashCode, AMend, Remark) "
                               "values (?, ?, 1, 3, 1, 60, 46000.5, ?, 0, '')", {Int(sheet), Int(owner), Text(kSheetHash)}));
      // ?1 and ?2 are reused in all three rows. The learner chose 1 (scored 1) and 3 (scored 0),
      // and wrote text for question 3 (scored 0).
      ASSERT_TRUE(bank.ExecSql("insert into Answer (UserID, SuiteID, QuestionID, AnswerKey, AnswerContent, AnswerScore, AnswerOrder) values "
                               "(?1, ?2, 1, 1, '', 1, 0), (?1, ?2, 2, 3, '', 0, 1), (?1, ?2, 3, 0, 'my text', 0, 2)",
                               {Int(owner), Int(sheet)}));
      ASSERT_TRUE(bank.ExecSql("insert into QuestionInfo (UserID, QuestionID, AnswerCount, Hardness, Accuracy, LastDate) values "
                               "(?1, 1, 1, 0, 1, 46000), (?1, 2, 1, 0, 0, 46000), (?1, 3, 1, 0, 0, 46000)", {Int(owner)}));
    }
  }

  // A correction as a teacher writes it, in any letter case of mark and names.
  static std::string KeyFile(const std::string& key1, const std::string& mark3, const std::string& explain = EncipherText("因为", kKey)) {
    // Section a gives keys for GUID-1 to 3, plus GUID-99, which is not in the paper. Section b
    // marks the sheet with CorrectCount 2, and c holds the remark. key1 becomes GUID-1's key,
    // mark3 becomes GUID-3's mark, and explain becomes GUID-1's explanation. Mark and element
    // names are written in another letter case than the parameterised cases use.
    return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root feature=\"812733a723f433b8fe7344781e0501ed\">\n"
                       "<a QuestionSuiteHashCode=\"") + kPaperHash + "\">"
           "<k QuestionGUID=\"{GUID-1}\" QuestionType=\"1\"><x>" + key1 + "</x><y>" + explain + "</y></k>"
           "<k QuestionGUID=\"{GUID-2}\" QuestionType=\"1\"><x>2</x><y></y></k>"
           "<k QuestionGUID=\"{GUID-3}\" QuestionType=\"3\"><x>参考译文</x><y></y></k>"
           "<k QuestionGUID=\"{GUID-99}\" QuestionType=\"1\"><x>9</x><y></y></k></a>\n"
           "<b AnswerSuiteHashCode=\"" + kSheetHash + "\" CorrectCount=\"2\">"
           "<m QuestionGUID=\"{GUID-1}\">1</m><m QuestionGUID=\"{GUID-2}\">0</m><m QuestionGUID=\"{GUID-3}\">" + mark3 + "</m></b>\n"
           "<c>写得不错</c></root>";
  }

  // A file that does not parse returns the refusal that ParseCorrectionFile filled in, before the
  // bank is touched. A file that parses is applied for kLearner with kKey on kToday.
  TFileOutcome Apply(const std::string& bytes) {
    TFileOutcome refused;
    const auto correction = ParseCorrectionFile(bytes, refused);
    if (!correction) return refused;
    return ApplyCorrection(bank, kLearner, *correction, kKey, kToday);
  }
};

TEST_F(CorrectionTest, KeysAndMarksReachOnlyTheLearnersSheetAndASecondApplyChangesNothing) {
  // value() turns the optional text into a string, so the test fails at once if kOther has no
  // answers.
  const std::string others_before = bank.QueryText("select group_concat(AnswerScore) from Answer where UserID = ?", {Int(kOther)}).value();
  const TFileOutcome outcome = Apply(KeyFile("3", "1"));
  ASSERT_EQ(outcome.result, TFileResult::Imported) << outcome.reason;
  EXPECT_EQ(outcome.paperID, 1);
  // Applying keys sets HaveAnswer to 1, so the paper loses its no-answer note.
  EXPECT_EQ(Count("select HaveAnswer from Suite where SuiteID = 1"), 1) << "\"(无答案)\" goes away";
  EXPECT_EQ(Count("select KeyIndex from Question where QuestionID = 1"), 3);
  // Key 3 makes only the third choice the key, so 0,0,1 follows ChoiceIndex order.
  EXPECT_EQ(bank.QueryText("select group_concat(IsKey) from (select IsKey from Choice where QuestionID = 1 order by ChoiceIndex)"), "0,0,1");
  EXPECT_EQ(bank.QueryText("select QuestionKey from Question where QuestionID = 3"), "参考译文");
  // The explanation is stored exactly as the file gave it, still enciphered.
  EXPECT_EQ(bank.QueryText("select QuestionExplain from Question where QuestionID = 1"), EncipherText("因为", kKey));
  // The scores follow the file's marks 1, 0 and 1, including the written question 3.
  EXPECT_EQ(bank.QueryText("select group_concat(AnswerScore) from Answer where UserID = ? order by QuestionID", {Int(kLearner)}), "1,0,1");
  EXPECT_EQ(bank.QueryText("select AMend || ' ' || CorrectCount || ' ' || Remark from AnswerSuite where ID = 10"), "1 2 写得不错");
  // Question 3 marked right brings its accuracy to 1.0.
  EXPECT_EQ(bank.QueryFloat("select Accuracy from QuestionInfo where UserID = ? and QuestionID = 3", {Int(kLearner)}), 1.0);
  EXPECT_EQ(bank.QueryText("select group_concat(AnswerScore) from Answer where UserID = ?", {Int(kOther)}), others_before);
  // Sheet 11 shares the hash but belongs to kOther, so its amended flag stays 0 and its remark
  // stays empty.
  EXPECT_EQ(bank.QueryText("select AMend || ' ' || Remark from AnswerSuite where ID = 11"), "0 ");

  const std::string after_first = Snapshot();
  ASSERT_EQ(Apply(KeyFile("3", "1")).result, TFileResult::Imported);
  // A second apply of the same file leaves every snapshotted row as it was.
  EXPECT_EQ(Snapshot(), after_first);
}

// A paper without keys stores its objective answers unmarked and out of the history: the teacher's
// marks, wrong ones included, are their first entry there, and only once.
TEST_F(CorrectionTest, TheMarksOfAKeylessSheetEnterTheHistoryOnce) {
  // Removing the history rows of questions 1 and 2 makes them look like keyless answers that never
  // entered the history.
  ASSERT_TRUE(bank.ExecSql("delete from QuestionInfo where UserID = ? and QuestionID in (1, 2)", {Int(kLearner)}));
  ASSERT_EQ(Apply(KeyFile("1", "1")).result, TFileResult::Imported);
  TQuestionHistoryStore history(bank, kLearner);
  EXPECT_EQ(history.Read(1), (TQuestionInfoRow{1, 0, 1.0, kToday}));
  // Question 2 marked wrong still gets a history row, dated kToday.
  EXPECT_EQ(history.Read(2), (TQuestionInfoRow{1, 0, 0.0, kToday})) << "a wrong mark is an answer too";
  ASSERT_EQ(Apply(KeyFile("1", "1")).result, TFileResult::Imported);
  // Applying the same marks again leaves the answer count at 1.
  EXPECT_EQ(history.Read(2)->AnswerCount, 1);
}

TEST_F(CorrectionTest, AccuracyStaysWithinZeroAndOneWhenAMarkIsTakenBack) {
  ASSERT_EQ(Apply(KeyFile("1", "1")).result, TFileResult::Imported);
  // The second file marks question 3 wrong after the first marked it right, so its accuracy must
  // return to 0.0 rather than drop below it.
  ASSERT_EQ(Apply(KeyFile("1", "0")).result, TFileResult::Imported);
  EXPECT_EQ(bank.QueryFloat("select Accuracy from QuestionInfo where UserID = ? and QuestionID = 3", {Int(kLearner)}), 0.0);
  // The marks are now 1, 0 and 0, so the stored count is 1 even though the file states
  // CorrectCount 2. The count comes from the marks.
  EXPECT_EQ(Count("select CorrectCount from AnswerSuite where ID = 10"), 1);
}

// Describes one refused correction. bytes is the whole file, and reason is a substring of the
// refusal.
struct BadCorrection {
  const char* name;
  std::string bytes;
  TFileResult result;
  const char* reason;
};

class BadCorrectionTest : public CorrectionTest, public ::testing::WithParamInterface<BadCorrection> {};

TEST_P(BadCorrectionTest, IsRefusedBeforeAnythingChanges) {
  const std::string before = Snapshot();
  const TFileOutcome outcome = Apply(GetParam().bytes);
  EXPECT_EQ(outcome.result, GetParam().result);
  EXPECT_THAT(outcome.reason, HasSubstr(GetParam().reason));
  // Every refusal happens before any write, so the snapshot must match.
  EXPECT_EQ(Snapshot(), before);
}

// Broken content expects Damaged. A file of another kind, or one whose paper hash matches no
// paper, expects Skipped. OverEightMegabytes is kMaxXmlFileBytes of spaces plus its tags, so it is
// just over the limit. NUL appears both as a decimal reference and as a hexadecimal one.
INSTANTIATE_TEST_SUITE_P(
    Variants, BadCorrectionTest,
    ::testing::Values(BadCorrection{"KeyBeyondTheOptions", CorrectionTest::KeyFile("4", "1"), TFileResult::Damaged, "不在选项之内"},
                      BadCorrection{"KeyNotANumber", CorrectionTest::KeyFile("B", "1"), TFileResult::Damaged, "不是选项号"},
                      BadCorrection{"MarkTwo", CorrectionTest::KeyFile("1", "2"), TFileResult::Damaged, "不是 0 或 1"},
                      BadCorrection{"ExplanationNotEnciphered", CorrectionTest::KeyFile("1", "1", "plain words"), TFileResult::Damaged, "解析"},
                      BadCorrection{"Doctype", "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY e \"x\">]><r Feature=\"812733A723F433B8FE7344781E0501ED\"/>",
                                    TFileResult::Damaged, "DOCTYPE"},
                      BadCorrection{"Malformed", "<r Feature=\"812733A723F433B8FE7344781E0501ED\"><a>", TFileResult::Damaged, "XML 格式错误"},
                      BadCorrection{"OverEightMegabytes", "<r>" + std::string(kMaxXmlFileBytes, ' ') + "</r>", TFileResult::Damaged, "上限"},
                      BadCorrection{"AnotherMark", "<r Feature=\"C494AA80C82ED697A1C87FA1B97E58AD\"><a/><b/><c/></r>", TFileResult::Skipped,
                                    "不是答案和批改信息文件"},
                      BadCorrection{"NoQuestionOfThePaper", std::string("<r Feature=\"812733A723F433B8FE7344781E0501ED\"><a QuestionSuiteHashCode=\"") +
                                                                kPaperHash + "\"><k QuestionGUID=\"{GUID-99}\" QuestionType=\"1\"><x>1</x><y/></k></a></r>",
                                    TFileResult::Damaged, "都不是试卷《paper 1》的题目"},
                      BadCorrection{"NulReferenceInTheRemark", ReplaceAll(CorrectionTest::KeyFile("1", "1"), "写得不错", "写得&#0;不错"),
                                    TFileResult::Damaged, "空字符"},
                      BadCorrection{"HexNulReference", ReplaceAll(CorrectionTest::KeyFile("1", "1"), "写得不错", "写得&#x000;不错"),
                                    TFileResult::Damaged, "空字符"},
                      BadCorrection{"AnotherLearnersPaper", "<r Feature=\"812733A723F433B8FE7344781E0501ED\"><a QuestionSuiteHashCode=\"00000000000000000000000000000000\"/></r>",
                                    TFileResult::Skipped, "没有与之对应"}),
    [](const auto& info) { return std::string(info.param.name); });

// A .Key with lower-case question identities once applied nothing and reported success; one without
// a remark silently dropped its marks.
TEST_F(CorrectionTest, IdentitiesInAnyCaseAndMarksWithoutARemarkApply) {
  std::string file = CorrectionTest::KeyFile("3", "1");
  // The GUIDs are lowercased and the remark is removed. Keys must still match the paper's
  // questions, and marks must still apply.
  file = ReplaceAll(ReplaceAll(file, "{GUID-", "{guid-"), "<c>写得不错</c>", "");
  // Section b is renamed AnswerMarkInfo, and the file must still be read as a marks section.
  file = ReplaceAll(ReplaceAll(file, "<b ", "<AnswerMarkInfo "), "</b>", "</AnswerMarkInfo>");
  const TFileOutcome outcome = Apply(file);
  ASSERT_EQ(outcome.result, TFileResult::Imported) << outcome.reason;
  EXPECT_EQ(Count("select KeyIndex from Question where QuestionID = 1"), 3);
  EXPECT_EQ(bank.QueryText("select group_concat(AnswerScore) from Answer where UserID = ? order by QuestionID", {Int(kLearner)}), "1,0,1");
  EXPECT_EQ(Count("select AMend from AnswerSuite where ID = 10"), 1);
}

// The teacher's program once counted a question answered twice in a file twice.
TEST_F(CorrectionTest, TheTeacherMarksOneAnswerPerQuestionTheLastWithAWarning) {
  TAnswerDocument answers;
  answers.paperHash = kPaperHash;
  answers.sheetHash = kSheetHash;
  // {guid-1} repeats question 1 in another letter case, with answer 2 after an earlier answer of
  // 1.
  answers.answers = {{"{GUID-1}", true, "1"}, {"{GUID-2}", true, "1"}, {"{guid-1}", true, "2"}};
  std::vector<std::string> warnings;
  std::string error;
  // No teacher marks and an empty remark are given, so the marks come from the bank's keys.
  const auto correction = MarkAnswerFile(bank, answers, {}, "", warnings, error);
  ASSERT_TRUE(correction) << error;
  ASSERT_EQ(correction->marks.size(), 2u);
  // Only question 2 is right: its answer 1 matches key 1. Question 1 is judged by its last answer,
  // 2, against key 1, so the count is 1.
  EXPECT_EQ(correction->correctCount, "1");
  // Question 2 is listed first, so question 1 takes its place from its last answer.
  EXPECT_EQ(correction->marks[0].questionGuid, "{GUID-2}");
  EXPECT_EQ(correction->marks[1].mark, "0") << "the last answer of question 1 is wrong";
  ASSERT_EQ(warnings.size(), 1u);
  // The warning names the repeated identity as the file wrote it.
  EXPECT_THAT(warnings[0], HasSubstr("{guid-1}"));
}

TEST_F(CorrectionTest, TwoSectionsUpdateKeysOnlyAndGbkAndUtf16FilesAreRead) {
  // The encoding is declared as GB2312, and the key text is given in those bytes. The check that
  // follows expects it stored as UTF-8.
  const std::string keys_only = std::string("<?xml version=\"1.0\" encoding=\"GB2312\"?><r Feature=\"812733A723F433B8FE7344781E0501ED\">"
                                            "<a QuestionSuiteHashCode=\"") + kPaperHash + "\"><k QuestionGUID=\"{GUID-3}\" QuestionType=\"3\">"
                                            "<x>\xB2\xCE\xBF\xBC</x><y/></k></a><b AnswerSuiteHashCode=\"" + kSheetHash + "\"><m QuestionGUID=\"{GUID-3}\">1</m></b></r>";
  ASSERT_EQ(Apply(keys_only).result, TFileResult::Imported);
  EXPECT_EQ(bank.QueryText("select QuestionKey from Question where QuestionID = 3"), "参考");
  // The sheet stays unmarked even though the file has a marks section.
  EXPECT_EQ(Count("select AMend from AnswerSuite where ID = 10"), 0) << "no sheet is marked with two sections";

  // FF FE is the UTF-16 little-endian byte order mark. Each ASCII byte that follows gets a zero
  // high byte.
  std::string utf16 = "\xFF\xFE";
  for (char c : KeyFile("2", "1")) {
    // Bytes of 0x80 and above are dropped, which removes every Chinese character whole, including
    // the remark. Key 2 and the hash attributes survive.
    if (static_cast<unsigned char>(c) >= 0x80) continue;  // the ASCII part suffices here
    utf16 += c;
    utf16 += '\0';
  }
  ASSERT_EQ(Apply(utf16).result, TFileResult::Imported);
  EXPECT_EQ(Count("select KeyIndex from Question where QuestionID = 1"), 2);
}

TEST_F(CorrectionTest, AnAnswerFileIsValidXmlInQuestionOrderAndKeepsANameOutsideGb2312) {
  // Question 4 is a multiple choice keyed 5. The next statement files it on paper 1 and answers it
  // on sheet 10 at order 3.
  AddQuestion({.id = 4, .type = kMultiChoice, .key = 5}, 3);
  ASSERT_TRUE(bank.ExecScript("insert into SuiteQuestion (UserID, SuiteID, QuestionID) values (7, 1, 4);"
                              "insert into Answer (UserID, SuiteID, QuestionID, AnswerKey, AnswerContent, AnswerScore, AnswerOrder) "
                              "values (7, 10, 4, 5, '', 1, 3);"
                              "update Answer set AnswerContent = 'a < b & \"c\"' || char(1) where QuestionID = 3;"));
  TUserFields fields;
  fields.real_name = "王镕😀";  // 镕 is in code page 936 but not in GB2312
  // The number is padded with spaces, and it is read back trimmed.
  fields.learner_number = " 2026001 ";
  std::string error;
  const auto document = ReadAnswerSheet(bank, kLearner, fields, 10, error);
  ASSERT_TRUE(document) << error;
  const std::string bytes = WriteAnswerFile(*document);
  EXPECT_THAT(bytes, ::testing::StartsWith("<?xml version=\"1.0\" encoding=\"GB2312\"?>"));
  // Characters outside GB2312 are written as decimal references: 38229 and 128512 are the code
  // points of the two characters.
  EXPECT_THAT(bytes, HasSubstr("&#38229;&#128512;"));
  // No newline is followed by a space, so the file carries no indentation.
  EXPECT_THAT(bytes, Not(HasSubstr("\n ")));
  const std::string file = folder.File("answers.ans");
  WriteFile(file, bytes);
  // xmllint --noout exits with 0 only for well-formed XML, which needs xmllint on the PATH. The
  // bytes are printed on failure.
  EXPECT_EQ(std::system(("xmllint --noout '" + file + "'").c_str()), 0) << bytes;

  const auto read = ParseAnswerFile(bytes, error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(read->studentName, "王镕😀");
  EXPECT_EQ(read->studentNumber, "2026001");
  EXPECT_EQ(read->paperHash, kPaperHash);
  EXPECT_EQ(read->sheetHash, kSheetHash);
  ASSERT_EQ(read->answers.size(), 4u);
  EXPECT_EQ(read->answers[0].questionGuid, "{GUID-1}");
  // The special characters come back unchanged, and char(1) does not come back.
  EXPECT_EQ(read->answers[2].text, "a < b & \"c\"");
  EXPECT_FALSE(read->answers[2].objective);
  EXPECT_EQ(read->answers[3].text, "5") << "a multiple choice of options 1 and 3";
  EXPECT_TRUE(read->answers[3].objective);
  // Only the part after the last slash of the title is kept, followed by the learner's name in
  // parentheses.
  EXPECT_EQ(AnswerFileBaseName("Unit 1/2", "王镕"), "2答题信息(王镕)");
}

TEST_F(CorrectionTest, AnAnswerFileNeedsTheLearnersNameAndNumberAndHisOwnSheet) {
  TUserFields fields;
  fields.real_name = "王明";
  std::string error;
  // A name without a learner number is refused with kMissingNameMessage.
  EXPECT_FALSE(ReadAnswerSheet(bank, kLearner, fields, 10, error));
  EXPECT_EQ(error, kMissingNameMessage);
  fields.learner_number = "1";
  EXPECT_FALSE(ReadAnswerSheet(bank, kLearner, fields, 11, error)) << "sheet 11 is another learner's";
}

TEST_F(CorrectionTest, TheTeachersMarksOfAnAnswerFileApplyBackToTheSheet) {
  TUserFields fields{.real_name = "王明", .learner_number = "1"};
  std::string error;
  const auto document = ReadAnswerSheet(bank, kLearner, fields, 10, error);
  ASSERT_TRUE(document) << error;
  // The key is set for marking only, so the learner's answer 3 counts as right.
  ASSERT_TRUE(bank.ExecSql("update Question set KeyIndex = 3 where QuestionID = 2"));  // the teacher's key: the learner chose 3
  std::vector<std::string> warnings;
  // The sheet goes through WriteAnswerFile and ParseAnswerFile, the way a teacher receives it. The
  // teacher marks GUID-3 right and adds a remark.
  const auto correction = MarkAnswerFile(bank, *ParseAnswerFile(WriteAnswerFile(*document), error), {{"{GUID-3}", true}}, "好", warnings, error);
  ASSERT_TRUE(correction) << error;
  // Question 1 (1 against key 1), question 2 (3 against key 3) and the teacher's mark on question
  // 3 make 3.
  EXPECT_EQ(correction->correctCount, "3");
  // The bank's key is set back to 1, so the value 3 checked below can only come from the applied
  // correction's keys.
  ASSERT_TRUE(bank.ExecSql("update Question set KeyIndex = 1 where QuestionID = 2"));
  ASSERT_EQ(Apply(WriteCorrectionFile(*correction)).result, TFileResult::Imported);
  EXPECT_EQ(Count("select KeyIndex from Question where QuestionID = 2"), 3);
  EXPECT_EQ(bank.QueryText("select group_concat(AnswerScore) from Answer where UserID = ? order by QuestionID", {Int(kLearner)}), "1,1,1");
  EXPECT_EQ(bank.QueryText("select CorrectCount || Remark from AnswerSuite where ID = 10"), "3好");
}

// The teacher's table: the learner's file of paper 1 marked by the bank's keys (question 1 right,
// question 2 wrong, question 3 written and not marked by the teacher).
TEST_F(CorrectionTest, ACorrectedAnswerFileGivesTheLearnersRowOfTheScoreTable) {
  // The name holds quotes and a comma, the characters a CSV row must quote.
  TUserFields fields{.real_name = "王\"小\",明", .learner_number = "2026001"};
  std::string error;
  const auto document = ReadAnswerSheet(bank, kLearner, fields, 10, error);
  ASSERT_TRUE(document) << error;
  // No teacher marks and an empty remark are given, so question 3 stays unmarked.
  const auto corrected = CorrectAnswerFile(bank, WriteAnswerFile(*document), {}, "", error);
  ASSERT_TRUE(corrected) << error;
  const TScoreRow& row = corrected->row;
  EXPECT_EQ(row.studentName, "王\"小\",明");
  EXPECT_EQ(row.studentNumber, "2026001");
  EXPECT_EQ(row.paperTitle, bank.QueryText("select Title from Suite where SuiteID = 1"));
  EXPECT_EQ(row.questionCount, 3);
  EXPECT_EQ(row.correctCount, 1);
  // One of three right is 33.3, which gives 33. The CSV test's two of three gives 67, so the score
  // is rounded, not cut off.
  EXPECT_EQ(row.Score(), 33);
  ASSERT_EQ(row.cells.size(), 3u);
  EXPECT_EQ(row.cells[0].Text(), "A（对）");
  // Options 1 and 3 are shown as A and C, each followed by its judgment.
  EXPECT_EQ(row.cells[1].Text(), "C（错）");
  EXPECT_EQ(row.cells[2].Text(), "my text") << "a written answer without the teacher's mark";
  EXPECT_EQ(corrected->correction.correctCount, "1");

  TAnswerDocument foreign = *document;
  foreign.paperHash = kSheetHash;
  // The paper hash is replaced with one the bank has no paper for, and the error says the bank
  // does not hold that paper.
  EXPECT_FALSE(CorrectAnswerFile(bank, WriteAnswerFile(foreign), {}, "", error));
  EXPECT_THAT(error, HasSubstr("习题库中没有这份试卷"));
  EXPECT_FALSE(CorrectAnswerFile(bank, "<r/>", {}, "", error)) << "no answer file";
}

// Describes one CSV field: the raw text and the form CsvField must write.
struct CsvFieldCase {
  const char* name;
  const char* field;
  const char* written;
};
class CsvFieldTest : public ::testing::TestWithParam<CsvFieldCase> {};

TEST_P(CsvFieldTest, QuotesOnlyWhatNeedsIt) { EXPECT_EQ(CsvField(GetParam().field), GetParam().written); }

// Only a comma, a quote (which is doubled), a line break or a leading space causes quoting. Plain
// and empty text stay as they are.
INSTANTIATE_TEST_SUITE_P(Fields, CsvFieldTest,
                         ::testing::Values(CsvFieldCase{"Plain", "王明", "王明"}, CsvFieldCase{"Empty", "", ""},
                                           CsvFieldCase{"Comma", "王,明", "\"王,明\""},
                                           CsvFieldCase{"Quote", "王\"明\"", "\"王\"\"明\"\"\""},
                                           CsvFieldCase{"LineBreak", "a\r\nb", "\"a\r\nb\""},
                                           CsvFieldCase{"OuterSpace", " a", "\" a\""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScoreTableTest, TheCsvHasTheMarkCrLfAQuestionColumnPerQuestionAndNoFormulas) {
  TScoreTable table;
  // The cells are a text and an optional verdict. true adds the right suffix, false adds the wrong
  // suffix, and an empty verdict adds nothing.
  table.rows.push_back({"王,明", "001", "卷", 3, 2, {{"A", true}, {"B", false}, {"=1+1", std::nullopt}}});
  table.rows.push_back({"@李", "002", "卷", 1, 0, {{"（未答）", false}}});
  // The output starts with the UTF-8 byte order mark EF BB BF. Rows end with CRLF, and question
  // columns run to the longest row's 3 cells, so the second row gets two empty fields. Text
  // starting with = or @ gets a leading apostrophe.
  EXPECT_EQ(ScoreTableCsv(table),
            "\xEF\xBB\xBF姓名,学号,试卷,得分,答对,题数,第1题,第2题,第3题\r\n"
            "\"王,明\",001,卷,67,2,3,A（对）,B（错）,'=1+1\r\n"
            "'@李,002,卷,0,0,1,（未答）（错）,,\r\n");
}

TEST_F(PaperFilesTest, ImportingManyFilesGoesOnAfterABadOneAndSaysSo) {
  // The extensions are written in mixed letter case, and files are still recognised by them.
  const std::string good = folder.File("好.CRS"), bad = folder.File("bad.crs"), other = folder.File("note.Key");
  WriteFile(good, PaperBytes(NewVersionPaper));
  WriteFile(bad, "garbage");
  WriteFile(other, "<r Feature=\"nothing\"/>");
  const TImportContext context{kLearner, kKey, kToday, temp.Path()};
  // The good file is listed twice, and report lines keep the input order.
  const TImportReport report = ImportFiles(bank, context, {bad, good, other, good});
  ASSERT_EQ(report.lines.size(), 4u);
  EXPECT_THAT(report.lines[0], HasSubstr("bad.crs：已损坏"));
  EXPECT_THAT(report.lines[1], HasSubstr("好.CRS：已导入试卷《外来试卷》(无答案)"));
  EXPECT_THAT(report.lines[2], HasSubstr("已跳过"));
  EXPECT_THAT(report.lines[3], HasSubstr("已经导入过"));
  // lastPaper is set from the one successful import.
  EXPECT_GT(report.lastPaper, 0);
  EXPECT_THAT(report.Summary(), HasSubstr("1 个文件已损坏"));
  // A run in which nothing fails ends with kImportDoneMessage, even though the file is now skipped
  // as already imported.
  EXPECT_EQ(ImportFiles(bank, context, {good}).Summary(), kImportDoneMessage);
  // A folder named like a paper file must be reported as not a file.
  std::filesystem::create_directory(folder.File("folder.crs"));
  const TImportReport folder_report = ImportFiles(bank, context, {folder.File("folder.crs")});
  EXPECT_THAT(folder_report.lines[0], HasSubstr("folder.crs：已损坏（不是文件")) << "a folder once was \"压缩数据已损坏：只有 0 个字节\"";
}

// Describes one file-name case: the given name and the cleaned name expected.
struct NameCase {
  const char* name;
  std::string given;
  std::string clean;
};

class CleanFileNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(CleanFileNameTest, KeepsTheLastComponentWithoutControlsOrLeadingDots) {
  const std::string clean = CleanFileName(GetParam().given);
  EXPECT_EQ(clean, GetParam().clean);
  EXPECT_LE(clean.size(), kMaxCleanNameBytes);
}

// LongChinese is 100 + 3 + 297 + 4 = 404 bytes. The cleaned name, 100 + 3 + 93 + 4 = 200 bytes,
// shortens the stem and keeps the extension.
INSTANTIATE_TEST_SUITE_P(Names, CleanFileNameTest,
                         ::testing::Values(NameCase{"UnixPath", "../../etc/passwd", "passwd"},
                                           NameCase{"WindowsPath", "C:\\Users\\x\\答案.ans", "答案.ans"},
                                           NameCase{"ControlsAndDots", "..\x01\x1B.hidden\x7F.ans", "hidden.ans"},
                                           NameCase{"NothingLeft", "/..", "未命名"},
                                           NameCase{"LongChinese", std::string(100, 'x') + "卷" + std::string(297, 'y') + ".ans",
                                                    std::string(100, 'x') + "卷" + std::string(93, 'y') + ".ans"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FreeFileTest, ANameTakenIsNeverOverwritten) {
  TemporaryFolder folder;
  WriteFile(folder.Path() / "卷.ans", "keep");
  std::string error;
  // The path parts are dropped, so the name is 卷.ans. That name is taken, so the first free one is
  // 卷(1).ans.
  const auto second = CreateFreeFile(folder.Path(), "../卷.ans", error);
  ASSERT_TRUE(second) << error;
  EXPECT_EQ(second->filename(), "卷(1).ans");
  EXPECT_EQ(ReadFile(folder.Path() / "卷.ans"), "keep");
  // A second request moves on to (2), and the existing file keeps its content.
  EXPECT_EQ(CreateFreeFile(folder.Path(), "卷.ans", error)->filename(), "卷(2).ans");
}

// The first repeat of a name was numbered 2, and every file searched from the start: ten thousand
// unnamed attachments took minutes and then failed.
TEST(FreeFileTest, RepeatsCountFromOneAndEachNameKeepsItsNextNumberRegression) {
  TemporaryFolder folder;
  // x(1).crs already exists, so the first repeat of x.crs has to skip it.
  WriteFile(folder.Path() / "x(1).crs", "made by someone else");
  // TFreeFileNames keeps a next number for each name, so a repeat does not search from (1) again.
  TFreeFileNames names(folder.Path());
  std::string error;
  std::vector<std::string> made;
  for (const char* name : {"x.crs", "x.crs", "y.crs", "x.crs", "y.crs"}) {
    const auto path = names.Create(name, error);
    ASSERT_TRUE(path) << error;
    made.push_back(path->filename().string());
  }
  // The repeated x takes (2) because (1) is occupied, then (3). y starts its own count at (1).
  EXPECT_EQ(made, (std::vector<std::string>{"x.crs", "x(2).crs", "y.crs", "x(3).crs", "y(1).crs"}));
  EXPECT_EQ(ReadFile(folder.Path() / "x(1).crs"), "made by someone else");
  // Far more files of one name than one search would try: each is found at once.
  for (int i = 0; i < 10050; ++i) ASSERT_TRUE(names.Create("未命名.crs", error)) << i << ": " << error;
  EXPECT_TRUE(std::filesystem::exists(folder.Path() / "未命名(10049).crs"));
}

// Saving over a pipe or a device replaced it with a regular file (as root, even /dev/null).
TEST(WriteFileWholeTest, OnlyRegularFilesAreReplacedRegression) {
  TemporaryFolder folder;
  const auto pipe = folder.Path() / "答案.ans";
  // mkfifo creates a named pipe where the file would be written.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::string error;
  // The pipe is not a regular file, so the write is refused and the reason says so.
  EXPECT_FALSE(WriteFileWhole(pipe, "new", error));
  EXPECT_NE(error.find("不是普通文件"), std::string::npos) << error;
  EXPECT_TRUE(std::filesystem::is_fifo(pipe));
  // The folder holds only the pipe, so the refused write left no temporary file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1) << "a temporary file was left";

  const auto file = folder.Path() / "卷.ans";
  WriteFile(file, "old");
  // A regular file is replaced whole with the new content.
  ASSERT_TRUE(WriteFileWhole(file, "new", error)) << error;
  EXPECT_EQ(ReadFile(file), "new");
}

}  // namespace
}  // namespace zidezo::testing
