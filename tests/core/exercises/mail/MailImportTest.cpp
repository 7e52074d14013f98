/*
 * Drives the mail exchange end to end against a fake transport. SendMails puts tagged mails on the
 * fake transport, and ScanMailbox lists what is offered. ReceiveMails then fetches each offer and
 * either hands its attachments to an import callback or saves them in a folder. The fixture's mail
 * store is shared by every scan and receive of a test, so a mail it already records is not offered
 * again. The first test feeds papers through ImportFiles into the bank; the second builds an
 * answer-sheet job from stored answers and reads the saved file back.
 */
#include <gtest/gtest.h>

#include "../BankFixture.h"
#include "FakeMailTransport.h"
#include "crypto/CipherKeys.h"
#include "exercises/files/AnswerFile.h"
#include "exercises/files/ImportFiles.h"
#include "exercises/files/PaperFile.h"
#include "exercises/mail/MailExchange.h"
#include "exercises/mail/MailStore.h"
#include "learners/User.h"

namespace zidezo::testing {
namespace {

using namespace zidezo::exercises;

// A teacher mails a packed paper and a damaged one; the learner's receive imports them with the
// real import, and only what imported counts as received.
class MailImportTest : public BankFixture {
 protected:
  void SetUp() override {
    BankFixture::SetUp();
    // The same account sends and receives here, so the tests mail themselves.
    account = MailAccountOf(LearnerMailFields());
    std::string error;
    store = TMailStore::Open(folder.Path() / kMailStoreFileName, true, error);
    ASSERT_TRUE(store) << error;
    // With this set, mails sent through the fake server show up in its later scans, which every
    // test here depends on.
    server.deliverSent = true;
  }

  void Mail(const std::string& title, const std::filesystem::path& file) {
    TSendJob job;
    job.kind = kPaperMailKind;
    // One recipient whose subject title is given and whose only attachment is the file.
    job.recipients.push_back({"None", "learner@school.example", title, {file}});
    // The {0} selects recipient 0 of the job; an empty message means the send succeeded.
    ASSERT_EQ(SendMails(server, account, job, {0}, key, nullptr).Message(), "");
  }

  TReceiveReport ReceiveNew(std::size_t expectedOffers) {
    TReceiveRequest request;
    // The shared store is passed, so mails it already records as received are left out of the
    // offers.
    const TScanResult scan = ScanMailbox(server, account, store.get(), request, key, nullptr);
    EXPECT_EQ(scan.offered.size(), expectedOffers);
    const TImportContext context{kLearner, kKey, 46000, temp.Path()};
    // Each offer's attachments go through the real ImportFiles for kLearner; the sender is
    // ignored, and the import counts come back in the report's import part.
    return ReceiveMails(server, account, *store, scan.offered, true, folder.Path() / "Attachment",
                        [&](const std::vector<std::filesystem::path>& files, const std::string& /*sender*/) {
                          return ImportFiles(bank, context, files);
                        },
                        nullptr);
  }

  TemporaryFolder temp;
  TemporaryFolder outbox;
  // The mail tag key passed to every send and scan.
  std::string key = TCipherKeys::Defaults().mailTag;
  TMailAccount account;
  // Opened in SetUp and shared by every scan and receive of a test.
  std::unique_ptr<TMailStore> store;
  TFakeMailTransport server;
};

TEST_F(MailImportTest, AMailedPaperImportsOnceAndADamagedOneStaysOffered) {
  AddQuestion({.id = 1, .key = 2}, 3);
  AddQuestion({.id = 2, .key = 1}, 3);
  // Paper 1 is owned by kOther, so a learner-owned 'paper 1' can only come from the import.
  AddPaper(1, kOther, {1, 2});
  ASSERT_TRUE(bank.ExecSql("update Suite set HashCode = '0123456789ABCDEF0123456789ABCDEF' where SuiteID = 1"));
  std::string error;
  const auto packed = PackPaperFile(bank.FileName(), 1, false, temp.Path(), error);
  ASSERT_TRUE(packed) << error;
  WriteFile(outbox.Path() / "第一单元.crs", *packed);
  // A file with the paper extension but no paper inside, which the import has to refuse.
  WriteFile(outbox.Path() / "broken.crs", "not a paper at all");
  Mail("第一单元测验", outbox.Path() / "第一单元.crs");
  Mail("损坏的试卷", outbox.Path() / "broken.crs");

  const TReceiveReport first = ReceiveNew(2);
  EXPECT_EQ(first.error, "");
  // Of the two imports one failed, the damaged file, while the other set lastPaper and made
  // exactly one learner copy of paper 1.
  EXPECT_EQ(first.import.failed, 1);
  EXPECT_NE(first.import.lastPaper, 0);
  EXPECT_EQ(Count("select count(*) from Suite where UserID = ? and Title = 'paper 1'", {Int(kLearner)}), 1);

  // Only the damaged mail is offered again; the paper is not imported twice.
  const TReceiveReport second = ReceiveNew(1);
  // The damaged mail fails again, and the count stays at 1, so the paper mail was recorded in the
  // store once it had imported.
  EXPECT_EQ(second.import.failed, 1);
  EXPECT_EQ(Count("select count(*) from Suite where UserID = ? and Title = 'paper 1'", {Int(kLearner)}), 1);
}

// The test mode's "发送": the learner's sheet goes to each teacher as an answer file; the teacher's
// receive of answers (kind 2) saves it and reads it back.
TEST_F(MailImportTest, AnAnswerSheetReachesEachTeacherAsAnAnswerFile) {
  AddQuestion({.id = 1, .key = 2}, 3);
  // This time paper 1 belongs to the learner and holds question 1 only.
  AddPaper(1, kLearner, {1});
  // Answer sheet 10 for paper 1, with the single answer below whose key 3 the file later carries
  // as text "3".
  ASSERT_TRUE(bank.ExecSql("insert into AnswerSuite (ID, UserID, SuiteID, QuestionCount, CorrectCount, TotalTime, FinishDate, "
                           "HashCode, AMend, Remark) values (10, ?, 1, 1, 0, 60, 46000.5, 'FEDCBA9876543210FEDCBA9876543210', 0, '')",
                           {Int(kLearner)}));
  ASSERT_TRUE(bank.ExecSql("insert into Answer (UserID, SuiteID, QuestionID, AnswerKey, AnswerContent, AnswerScore, AnswerOrder) "
                           "values (?, 10, 1, 3, '', 0, 0)", {Int(kLearner)}));
  TUserFields fields = LearnerMailFields();
  fields.real_name = "王明";
  fields.learner_number = "2026001";
  // Blanks, a CR, LFs and an empty line surround the two addresses; the job must still yield
  // exactly two trimmed recipients.
  fields.teacher_emails = " t1@school.example \r\n\nt2@school.example\n";
  std::string error;
  const auto job = AnswerSheetJob(bank, kLearner, fields, 10, outbox.Path() / "Attachment", error);
  ASSERT_TRUE(job) << error;
  ASSERT_EQ(job->recipients.size(), 2u);
  EXPECT_EQ(job->kind, kAnswerMailKind);
  EXPECT_EQ(job->recipients[1].address, "t2@school.example");
  // The subject joins the paper title, the answer label and the learner's real name in
  // parentheses; the attachment has the same name with .ans.
  EXPECT_EQ(job->recipients[0].subject, "paper 1答题信息(王明)");
  EXPECT_EQ(job->recipients[0].attachments, (std::vector<std::filesystem::path>{outbox.Path() / "Attachment" / "paper 1答题信息(王明).ans"}));
  ASSERT_EQ(SendMails(server, account, *job, {0, 1}, key, nullptr).Message(), "");

  TReceiveRequest answers;
  // Only kind 2, the answer kind, is accepted by this scan.
  answers.acceptedKinds = "2";
  const TScanResult scan = ScanMailbox(server, account, store.get(), answers, key, nullptr);
  ASSERT_EQ(scan.offered.size(), 2u);
  EXPECT_EQ(scan.offered[0].title, "paper 1答题信息(王明)");
  // No import callback, so each fetched attachment is saved into the received folder.
  const TReceiveReport report =
      ReceiveMails(server, account, *store, scan.offered, true, outbox.Path() / "received", nullptr, nullptr);
  ASSERT_EQ(report.saved.size(), 2u);
  // Both attachments share a name, so the second is saved with "(1)" before the extension rather
  // than over the first.
  EXPECT_EQ(report.saved[1].filename(), "paper 1答题信息(王明)(1).ans");
  // ParseAnswerFile fills error on failure; the parsed sheet keeps the learner's name and the
  // stored answer key.
  const auto document = ParseAnswerFile(ReadFile(report.saved[0]), error);
  ASSERT_TRUE(document) << error;
  EXPECT_EQ(document->studentName, "王明");
  ASSERT_EQ(document->answers.size(), 1u);
  EXPECT_EQ(document->answers[0].text, "3");
}

}  // namespace
}  // namespace zidezo::testing
