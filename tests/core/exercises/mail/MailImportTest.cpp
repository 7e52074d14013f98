#include <gtest/gtest.h>

#include "../BankFixture.h"
#include "FakeMailTransport.h"
#include "crypto/CipherKeys.h"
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
    fields.smtp_host = "smtp.school.example";
    fields.pop3_host = "pop3.school.example";
    fields.email_address = "learner@school.example";
    fields.email_password = "secret";
    account = MailAccountOf(fields);
    std::string error;
    store = TMailStore::Open(folder.Path() / kMailStoreFileName, true, error);
    ASSERT_TRUE(store) << error;
    server.deliverSent = true;
  }

  void Mail(const std::string& title, const std::filesystem::path& file) {
    TSendJob job;
    job.kind = kPaperMailKind;
    job.recipients.push_back({"None", "learner@school.example", title, {file}});
    ASSERT_EQ(SendMails(server, account, job, {0}, key, nullptr).Message(), "");
  }

  TReceiveReport ReceiveNew(std::size_t expectedOffers) {
    TReceiveRequest request;
    const TScanResult scan = ScanMailbox(server, account, store.get(), request, key, 46000, nullptr);
    EXPECT_EQ(scan.offered.size(), expectedOffers);
    const TImportContext context{kLearner, kKey, 46000, temp.Path()};
    return ReceiveMails(server, account, *store, scan.offered, true, folder.Path() / "Attachment",
                        [&](const std::vector<std::filesystem::path>& files) { return ImportFiles(bank, context, files); },
                        nullptr);
  }

  TemporaryFolder temp;
  TemporaryFolder outbox;
  std::string key = TCipherKeys::Defaults().mailTag;
  TUserFields fields;
  TMailAccount account;
  std::unique_ptr<TMailStore> store;
  TFakeMailTransport server;
};

TEST_F(MailImportTest, AMailedPaperImportsOnceAndADamagedOneStaysOffered) {
  AddQuestion({.id = 1, .key = 2}, 3);
  AddQuestion({.id = 2, .key = 1}, 3);
  AddPaper(1, kOther, {1, 2});
  ASSERT_TRUE(bank.ExecSql("update Suite set HashCode = '0123456789ABCDEF0123456789ABCDEF' where SuiteID = 1"));
  std::string error;
  const auto packed = PackPaperFile(bank.FileName(), 1, false, temp.Path(), error);
  ASSERT_TRUE(packed) << error;
  WriteFile(outbox.Path() / "第一单元.crs", *packed);
  WriteFile(outbox.Path() / "broken.crs", "not a paper at all");
  Mail("第一单元测验", outbox.Path() / "第一单元.crs");
  Mail("损坏的试卷", outbox.Path() / "broken.crs");

  const TReceiveReport first = ReceiveNew(2);
  EXPECT_EQ(first.error, "");
  EXPECT_EQ(first.import.failed, 1);
  EXPECT_NE(first.import.lastPaper, 0);
  EXPECT_EQ(Count("select count(*) from Suite where UserID = ? and Title = 'paper 1'", {Int(kLearner)}), 1);

  // Only the damaged mail is offered again; the paper is not imported twice.
  const TReceiveReport second = ReceiveNew(1);
  EXPECT_EQ(second.import.failed, 1);
  EXPECT_EQ(Count("select count(*) from Suite where UserID = ? and Title = 'paper 1'", {Int(kLearner)}), 1);
}

}  // namespace
}  // namespace zidezo::testing
