/*
 * Drives the mail exchange end to end against an in-memory fake transport: building and parsing
 * MIME messages, reading tagged subjects in many encodings, scanning a mailbox for offers,
 * receiving and importing attachments, and sending to several recipients. The fixture opens a new
 * mail store in a temporary folder, derives the account from learner settings, and collects what
 * the import callback is handed. Most tests deliver raw mails to the fake server, scan for offers,
 * receive them, and then check the saved file names, the store's last receive date and whether a
 * mail is offered again. The store remembers received mails, so the order of scans, receives and
 * store reopenings matters.
 */
#include <gtest/gtest.h>

#include <glib.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "FakeMailTransport.h"
#include "TestSupport.h"
#include "base/CodePage.h"
#include "base/Text.h"
#include "crypto/CipherKeys.h"
#include "data/AdoChannel.h"
#include "exercises/mail/MailExchange.h"
#include "exercises/mail/MailMessage.h"
#include "exercises/mail/MailStore.h"
#include "learners/User.h"

namespace zidezo::exercises {
namespace {

using testing::TFakeMailTransport;

// GLib allocates the encoded text, so it is copied into a std::string and the buffer is released
// with g_free.
std::string Base64(std::string_view bytes) {
  gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string text(encoded);
  g_free(encoded);
  return text;
}

// A mail as other mailers write them: the subject header as given (raw bytes, folded or encoded),
// a text part and attachments described by their header lines.
struct RawAttachment {
  std::string headers;  // Content-Type and Content-Disposition lines
  std::string bytes;
};

// Builds a multipart/mixed mail with the boundary b1, a base64 text part and one base64 part per
// attachment, every line ending in CRLF. An empty date header is left out entirely, which lets
// tests deliver undated mails.
std::string RawMail(const std::string& subjectHeader, const std::string& dateHeader, const std::string& body,
                    const std::vector<RawAttachment>& attachments, const std::string& from = "teacher@school.example") {
  std::string mail = "From: Teacher <" + from + ">\r\nTo: learner@school.example\r\n" + subjectHeader + "\r\n";
  if (!dateHeader.empty()) mail += dateHeader + "\r\n";
  mail += "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n";
  mail += "--b1\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n" + Base64(body) +
          "\r\n";
  for (const RawAttachment& attachment : attachments) {
    mail += "--b1\r\n" + attachment.headers + "Content-Transfer-Encoding: base64\r\n\r\n" + Base64(attachment.bytes) +
            "\r\n";
  }
  return mail + "--b1--\r\n";
}

// The file name is put inside the quotes as given, with no escaping, so tests can pass path
// separators, dots and duplicates straight through.
RawAttachment Named(const std::string& name, const std::string& bytes) {
  return {"Content-Type: application/octet-stream\r\nContent-Disposition: attachment; filename=\"" + name + "\"\r\n",
          bytes};
}

class MailExchangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fields = testing::LearnerMailFields();
    // The two teacher addresses are newline-separated; the account is derived only after this so
    // it sees them.
    fields.teacher_emails = "t1@school.example\nt2@school.example";
    account = MailAccountOf(fields);
    std::string error;
    // The true flag opens the store as new under Database in the temporary folder. The ASSERT ends
    // SetUp, and with it the test, if opening fails, showing the error text.
    store = TMailStore::Open(folder.Path() / "Database" / kMailStoreFileName, true, error);
    ASSERT_TRUE(store) << error;
  }

  // A tagged mail of a kind with the given attachments, dated.
  std::string Tagged(const std::string& title, int kind, const std::vector<RawAttachment>& attachments,
                     const std::string& date = "Date: Mon, 7 Dec 2026 10:00:00 +0000") {
    std::uint32_t size = 0;
    // The tag records the total attachment bytes. MailTagRandom gives each mail its own tag even
    // when title, kind and size repeat.
    for (const auto& attachment : attachments) size += static_cast<std::uint32_t>(attachment.bytes.size());
    const std::string subject = TaggedSubject(title, {0, kind, size, MailTagRandom()}, key);
    return RawMail("Subject: " + subject, date, "正文 of " + title, attachments);
  }

  // By default only mails not yet received are offered, the accepted kinds are the comma list
  // "1,3", and no progress callback is passed.
  TScanResult Scan(TReceiveRange range = TReceiveRange::NotYetReceived, const std::string& kinds = "1,3") {
    TReceiveRequest request;
    request.range = range;
    request.acceptedKinds = kinds;
    return ScanMailbox(server, account, store.get(), request, key, nullptr);
  }

  // Receives every offered mail; the import accepts all files unless told to fail.
  TReceiveReport ReceiveAll(const TScanResult& scan, bool importFails = false) {
    // The stub records every file and the sender for each call, reports each file name as a line,
    // and marks all files failed when importFails is set.
    const TMailImport import = [&](const std::vector<std::filesystem::path>& files, const std::string& sender) {
      imported.insert(imported.end(), files.begin(), files.end());
      senders.push_back(sender);
      TImportReport report;
      for (const auto& file : files) report.lines.push_back(file.filename().string());
      report.failed = importFails ? static_cast<int>(files.size()) : 0;
      return report;
    };
    // The true argument and the Attachment folder under the temporary directory are passed
    // unchanged for every receive.
    return ReceiveMails(server, account, *store, scan.offered, true, folder.Path() / "Attachment", import, nullptr);
  }

  std::vector<std::string> SavedNames(const TReceiveReport& report) {
    std::vector<std::string> names;
    for (const auto& path : report.saved) names.push_back(path.filename().string());
    return names;
  }

  testing::TemporaryFolder folder;
  // The same key builds and reads every tag in these tests.
  std::string key = TCipherKeys::Defaults().mailTag;
  TUserFields fields;
  TMailAccount account;
  std::unique_ptr<TMailStore> store;
  TFakeMailTransport server;
  std::vector<std::filesystem::path> imported;
  std::vector<std::string> senders;  // one per imported mail
};

TEST_F(MailExchangeTest, ABuiltMessageCarriesItsHeadersBodyAndAttachmentsAndReadsBack) {
  const auto file = folder.Path() / "期中试卷答题信息(张三).ans";
  // The length 14 is given explicitly so the embedded NUL and the bytes after it are written too.
  testing::WriteFile(file, std::string("<?xml?>\0binary", 14));
  const auto empty = folder.Path() / "empty.ans";
  testing::WriteFile(empty, "");
  // The long title forces the subject to fold over several lines, and its Chinese text forces
  // encoded words.
  const std::string subject = TaggedSubject("期中试卷答题信息(张三) — a rather long title that must fold over lines",
                                            {0, kAnswerMailKind, 14, 42}, key);
  std::string error;
  const auto raw = BuildMailMessage("learner@school.example", "t1@school.example", subject, "老师好", {file, empty}, error);
  ASSERT_TRUE(raw) << error;
  const std::string headers = "\r\n" + testing::HeaderPart(*raw);
  for (const char* header : {"\r\nFrom: learner@school.example\r\n", "\r\nReply-To: learner@school.example\r\n",
                             "\r\nTo: t1@school.example\r\n",
                             "\r\nDate: ", "\r\nMessage-Id: <", "=?UTF-8?B?"}) {
    EXPECT_NE(headers.find(header), std::string::npos) << header << "\n" << headers;
  }
  // The tag stays plain ASCII at the end of the subject, whatever the title's script.
  EXPECT_NE(headers.find("  ($Korvana$" + EncodeMailTag({0, kAnswerMailKind, 14, 42}, key) + ")\r\n"), std::string::npos)
      << headers;
  // Every line of the built message must end in CRLF and stay within the 998-character line limit
  // of RFC 5322. The ASSERT keeps end - 1 from indexing before the line starts.
  for (std::size_t start = 0, end; (end = raw->find('\n', start)) != std::string::npos; start = end + 1) {
    ASSERT_GT(end, start);
    EXPECT_EQ((*raw)[end - 1], '\r');
    EXPECT_LE(end - start, 998u);
  }

  const TReceivedMail mail = ParseMailMessage(*raw);
  EXPECT_EQ(mail.headers.subject, subject);
  EXPECT_EQ(mail.headers.sender, "learner@school.example");
  ASSERT_TRUE(mail.headers.date);
  // Dates are day numbers with a fractional day, so 1.0 / 24 allows one hour between building the
  // message and Now().
  EXPECT_NEAR(*mail.headers.date, Now(), 1.0 / 24);
  EXPECT_EQ(mail.body, "老师好");
  ASSERT_EQ(mail.attachments.size(), 2u);
  EXPECT_EQ(mail.attachments[0].name, "期中试卷答题信息(张三).ans");
  EXPECT_EQ(mail.attachments[0].bytes, std::string("<?xml?>\0binary", 14));
  EXPECT_EQ(mail.attachments[1].name, "empty.ans");
  EXPECT_EQ(mail.attachments[1].bytes, "");
}

TEST_F(MailExchangeTest, SubjectsAreReadFoldedSplitEncodedAndInRawGbk) {
  // Every case ends with the same ASCII tag, so only the way the title is written differs.
  const std::string tail = "  ($Korvana$" + EncodeMailTag({0, 1, 1, 1}, key) + ")";
  const std::string gbk = Utf8ToGbk("期中试卷");
  const std::string utf8 = "期中试卷";  // E6 9C 9F E4 B8 AD E8 AF 95 E5 8D B7
  struct Case {
    const char* what;
    std::string header;
  };
  // Each form must decode to the same UTF-8 title. That includes an encoded word split inside a
  // character, whose bytes must be joined before decoding, and raw GBK or UTF-8 bytes with no
  // charset label.
  const Case cases[] = {
      {"plain folded", "Subject: 期中试卷\r\n" + tail},
      {"one encoded word", "Subject: =?UTF-8?B?" + Base64(utf8) + "?=" + tail},
      {"split inside a character", "Subject: =?UTF-8?B?" + Base64(utf8.substr(0, 4)) + "?=\r\n =?UTF-8?B?" +
                                       Base64(utf8.substr(4)) + "?=" + tail},
      {"quoted-printable GB2312", "Subject: =?gb2312?Q?=C6=DA=D6=D0=CA=D4=BE=ED?=" + tail},
      {"GBK base64", "Subject: =?GBK?B?" + Base64(gbk) + "?=" + tail},
      {"raw GBK bytes", "Subject: " + gbk + tail},
      {"raw UTF-8 bytes", "Subject: " + utf8 + tail},
  };
  for (const Case& c : cases) {
    const TMailHeaders headers = ParseMailHeaders(c.header + "\r\nFrom: a@b.example\r\n\r\n");
    EXPECT_EQ(headers.subject, utf8 + tail) << c.what;
    // "1" is the accepted-kinds list, matching the kind 1 in the tag.
    const auto reading = ReadMailTag(headers.subject, "1", key);
    ASSERT_TRUE(reading) << c.what;
    EXPECT_EQ(reading->title, "期中试卷") << c.what;
  }
  // A header trying to smuggle a line break through an encoded word stays one line.
  const TMailHeaders injected = ParseMailHeaders("Subject: =?UTF-8?B?" + Base64("a\r\nBcc: x@y") + "?=\r\n\r\n");
  // The CR LF hidden in the encoded word must not survive decoding, or the subject could end early
  // and start a new header line.
  EXPECT_EQ(injected.subject.find_first_of("\r\n"), std::string::npos);
}

TEST_F(MailExchangeTest, TheScanOffersOnlyTaggedMailsOfTheAcceptedKindsInRangeAndSkipsHugeOnes) {
  // Six mails are delivered: one untagged, one answer, one over kMaxMailBytes, one undated, one
  // with an unreadable date and one ordinary dated paper.
  server.Deliver(RawMail("Subject: hello", "Date: Mon, 7 Dec 2026 09:00:00 +0000", "no tag", {}));
  server.Deliver(Tagged("answers", kAnswerMailKind, {Named("a.ans", "x")}));
  const std::string huge = server.Deliver(Tagged("huge paper", kPaperMailKind, {Named("h.crs", "x")}), kMaxMailBytes + 1);
  server.Deliver(Tagged("undated paper", kPaperMailKind, {Named("u.crs", "x")}, ""));
  server.Deliver(Tagged("bad date", kCorrectionMailKind, {Named("b.Key", "x")}, "Date: yesterday-ish"));
  server.Deliver(Tagged("paper", kPaperMailKind, {Named("p.crs", std::string(1024, 'p'))}));
  (void)huge;

  const TScanResult scan = Scan();
  ASSERT_EQ(scan.error, "");
  // total counts every mail in the box, while offered keeps only those that pass the tag, kind,
  // range and size checks.
  EXPECT_EQ(scan.total, 6);
  std::vector<std::string> titles;
  for (const auto& mail : scan.offered) titles.push_back(mail.title);
  // Newest (highest number) first; undated mails neither stop the walk nor are lost.
  EXPECT_EQ(titles, (std::vector<std::string>{"paper", "bad date", "undated paper"}));
  EXPECT_EQ(server.tops, 5);  // the huge mail is left unread
  EXPECT_EQ(scan.offered[0].sizeText, "2K");
  EXPECT_EQ(scan.offered[0].sender, "teacher@school.example");
  EXPECT_EQ(scan.offered[0].sentDate, DayNumberOfTime(1796637600));
  EXPECT_EQ(scan.offered[0].body, "正文 of paper");
  EXPECT_EQ(scan.offered[0].kind, kPaperMailKind);
  // The undated mail, last in the list, has no sent text.
  EXPECT_EQ(scan.offered[2].sentText, "");

  // A period takes only dated mails within its days.
  TReceiveRequest period;
  period.range = TReceiveRange::Period;
  // firstDay and lastDay are whole days. A one-day period on the paper's day finds it, and moving
  // both bounds one day later finds nothing.
  period.firstDay = DayOf(DayNumberOfTime(1796637600));
  period.lastDay = period.firstDay;
  const TScanResult dated = ScanMailbox(server, account, store.get(), period, key, nullptr);
  EXPECT_EQ(dated.offered.size(), 1u);
  period.firstDay += 1;
  period.lastDay += 1;
  EXPECT_TRUE(ScanMailbox(server, account, store.get(), period, key, nullptr).offered.empty());
  // A teacher receiving answers takes kind 2 only.
  const TScanResult answers = Scan(TReceiveRange::All, "2");
  ASSERT_EQ(answers.offered.size(), 1u);
  EXPECT_EQ(answers.offered[0].title, "answers");
}

TEST_F(MailExchangeTest, AMailReceivedIsNotOfferedAgainAndTheLastReceiveDateMoves) {
  server.Deliver(Tagged("paper", kPaperMailKind, {Named("p.crs", "p")}));
  const TScanResult first = Scan();
  ASSERT_EQ(first.offered.size(), 1u);
  const TReceiveReport report = ReceiveAll(first);
  EXPECT_EQ(report.error, "");
  // A received mail is saved, passed to the import with its sender, and recorded in the store.
  EXPECT_EQ(SavedNames(report), std::vector<std::string>{"p.crs"});
  EXPECT_EQ(imported.size(), 1u);
  EXPECT_EQ(senders, std::vector<std::string>{"teacher@school.example"}) << "an answer goes back to the sender";
  EXPECT_TRUE(Scan().offered.empty());
  // The default range now offers nothing, while All still offers the recorded mail.
  EXPECT_EQ(Scan(TReceiveRange::All).offered.size(), 1u);
  // The last receive date moves to the sent day of the received mail.
  EXPECT_EQ(store->LastReceiveDate(account.pop3.host, account.userName), DayNumberOfTime(1796637600));

  // The store lasts: a new session recognises the mail by its UIDL even when its number moved.
  const std::string received = server.mailbox[0].raw;
  server.Deliver(Tagged("later paper", kPaperMailKind, {Named("q.crs", "q")}));
  server.Remove(1);
  server.Deliver(received);  // the same mail again under another UIDL: its hash still knows it
  std::string error;
  // The store is released first so its file is closed before being reopened with the create flag
  // false.
  store.reset();
  store = TMailStore::Open(folder.Path() / "Database" / kMailStoreFileName, false, error);
  ASSERT_TRUE(store) << error;
  const TScanResult second = Scan();
  // Both the moved copy and the copy under a new UIDL are recognised, so only the new mail is
  // offered.
  ASSERT_EQ(second.offered.size(), 1u);
  EXPECT_EQ(second.offered[0].title, "later paper");
}

TEST_F(MailExchangeTest, AttachmentNamesAreCleanedGivenTheKindsExtensionAndNeverOverwrite) {
  server.Deliver(Tagged("papers", kPaperMailKind,
                        {Named("期中.crs", "one"), Named("期中.crs", "two"), Named("C:\\\\Users\\\\t\\\\unit 1.mdb", "three"),
                         Named("../../.hidden.crs", "four"),
                         {"Content-Type: application/octet-stream\r\n", "five"},
                         {"Content-Type: application/zip; name=\"=?UTF-8?B?" + Base64("第二单元.crs") + "?=\"\r\n", ""}}));
  server.Deliver(Tagged("correction", kCorrectionMailKind, {Named("期中.key", "six")}));
  const TReceiveReport report = ReceiveAll(Scan());
  ASSERT_EQ(report.error, "");
  std::vector<std::string> names = SavedNames(report);
  // Files come out newest mail first. The kind fixes the extension (.key becomes .Key, .mdb
  // becomes .crs), a repeated name gets (1), directory parts and leading dots are stripped, a part
  // with no name gets 未命名, and an encoded name in Content-Type is decoded.
  EXPECT_EQ(names, (std::vector<std::string>{"期中.Key", "期中.crs", "期中(1).crs", "unit 1.crs", "hidden.crs", "未命名.crs",
                                             "第二单元.crs"}));
  for (const auto& path : report.saved) {
    EXPECT_EQ(path.parent_path(), folder.Path() / "Attachment");
  }
  // Index 2 is the second 期中.crs, so both same-named attachments keep their own content.
  EXPECT_EQ(testing::ReadFile(report.saved[2]), "two");
  // An empty attachment is still saved, as an empty file.
  EXPECT_EQ(testing::ReadFile(report.saved[6]), "");
}

TEST_F(MailExchangeTest, AMailWhoseImportFailedStaysUnrecordedAndIsOfferedAgain) {
  server.Deliver(Tagged("paper", kPaperMailKind, {Named("p.crs", "p")}));
  const TReceiveReport failed = ReceiveAll(Scan(), true);
  EXPECT_EQ(failed.import.failed, 1);
  // After a failed import the date stays at its starting value, day one of kFirstReceiveYear, and
  // the mail is not recorded.
  EXPECT_EQ(store->LastReceiveDate(account.pop3.host, account.userName), DayNumberFromDate(kFirstReceiveYear, 1, 1));
  const TScanResult again = Scan();
  ASSERT_EQ(again.offered.size(), 1u);
  const TReceiveReport report = ReceiveAll(again);
  EXPECT_EQ(report.import.failed, 0);
  // The file from the failed attempt is still on disk, so the retry saves under p(1).crs instead
  // of overwriting it.
  EXPECT_EQ(SavedNames(report), std::vector<std::string>{"p(1).crs"});
  EXPECT_TRUE(Scan().offered.empty());
}

TEST_F(MailExchangeTest, ARetrievalErrorEndsTheReceiveKeepingWhatWasImported) {
  server.Deliver(Tagged("older", kPaperMailKind, {Named("o.crs", "o")}, "Date: Mon, 7 Dec 2026 08:00:00 +0000"));
  server.Deliver(Tagged("newer", kPaperMailKind, {Named("n.crs", "n")}, "Date: Tue, 8 Dec 2026 08:00:00 +0000"));
  const TScanResult scan = Scan();
  ASSERT_EQ(scan.offered.size(), 2u);
  // The newer mail is handled first, so the retrieval that fails is the older one's.
  server.retrieveFailsAt = 1;
  const TReceiveReport report = ReceiveAll(scan);
  EXPECT_EQ(report.error, "-ERR retrieval failed");
  EXPECT_EQ(SavedNames(report), std::vector<std::string>{"n.crs"});
  // The newest date reached is kept; the mail not reached is offered next time.
  EXPECT_EQ(store->LastReceiveDate(account.pop3.host, account.userName), DayNumberOfTime(1796716800));
  server.retrieveFailsAt = 0;
  const TScanResult next = Scan();
  ASSERT_EQ(next.offered.size(), 1u);
  EXPECT_EQ(next.offered[0].title, "older");

  // A connection failure comes back as the scan's error text, word for word.
  server.connectionError = "Connection refused";
  EXPECT_EQ(Scan().error, "Connection refused");
}

// A TOP answered -ERR (a mail deleted meanwhile) ended the whole scan.
TEST_F(MailExchangeTest, AMailTheServerRefusesIsSkippedWithALineAndTheScanGoesOnRegression) {
  server.Deliver(Tagged("first", kPaperMailKind, {Named("a.crs", "a")}));
  server.Deliver(Tagged("gone", kPaperMailKind, {Named("b.crs", "b")}));
  server.Deliver(Tagged("third", kPaperMailKind, {Named("c.crs", "c")}));
  // The TOP for the second mail is refused. The skipped line gives its number and the server's
  // reply, and the mails around it are still offered.
  server.topRefusedAt = 2;
  const TScanResult scan = Scan();
  EXPECT_EQ(scan.error, "");
  ASSERT_EQ(scan.offered.size(), 2u);
  EXPECT_EQ(scan.offered[0].title, "third");
  EXPECT_EQ(scan.offered[1].title, "first");
  EXPECT_EQ(scan.skipped, std::vector<std::string>{"第2封邮件无法读取，已跳过：-ERR no such message"});
}

struct TFilelessMail {
  const char* name;
  std::string raw;  // a tagged paper mail that yields no file
};

class FilelessMails : public MailExchangeTest, public ::testing::WithParamInterface<TFilelessMail> {};

// Such a mail was recorded as received ("接收或导入完成！") and never offered again.
TEST_P(FilelessMails, AreReportedAndStayUnrecordedRegression) {
  // The tag claims 10 bytes although the mail carries no file; SUBJECT in the template is replaced
  // by the tagged subject.
  const std::string subject = TaggedSubject("paper", {0, kPaperMailKind, 10, MailTagRandom()}, key);
  server.Deliver(ReplaceAll(GetParam().raw, "SUBJECT", subject));
  const TScanResult scan = Scan();
  ASSERT_EQ(scan.offered.size(), 1u);
  const TReceiveReport report = ReceiveAll(scan);
  EXPECT_EQ(report.error, "");
  EXPECT_EQ(report.import.failed, 1);
  // The line is the title, a full-width colon and kNoAttachmentMessage. The mail counts as failed,
  // so it is not recorded.
  EXPECT_EQ(report.import.lines, std::vector<std::string>{std::string("paper：") + kNoAttachmentMessage});
  EXPECT_NE(report.import.Summary(), kImportDoneMessage);
  EXPECT_EQ(Scan().offered.size(), 1u) << "offered again";
  EXPECT_EQ(store->LastReceiveDate(account.pop3.host, account.userName), DayNumberFromDate(kFirstReceiveYear, 1, 1));
}

INSTANTIATE_TEST_SUITE_P(
    Mails, FilelessMails,
    ::testing::Values(
        TFilelessMail{"no_attachment", "From: t@school.example\r\nSubject: SUBJECT\r\nDate: Mon, 7 Dec 2026 10:00:00 "
                                       "+0000\r\nContent-Type: text/plain\r\n\r\nthe paper is coming\r\n"},
        TFilelessMail{"only_a_text_part", RawMail("Subject: SUBJECT", "Date: Mon, 7 Dec 2026 10:00:00 +0000", "正文", {})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MailExchangeTest, TheScanShowsItsProgressAndStopsWhenCancelled) {
  // All three mails have the same attachment name and differ only by title.
  for (int i = 0; i < 3; ++i) server.Deliver(Tagged("paper " + std::to_string(i), kPaperMailKind, {Named("p.crs", "p")}));
  std::vector<std::string> texts;
  TReceiveRequest request;
  request.range = TReceiveRange::All;
  const TScanResult scan = ScanMailbox(server, account, store.get(), request, key,
                                       [&](const std::string& text, int step, int total) {
                                         texts.push_back(text + "|" + std::to_string(step) + "/" + std::to_string(total));
                                         // The callback cancels on its fourth call by returning
                                         // false.
                                         return texts.size() < 4;
                                       });
  EXPECT_TRUE(scan.cancelled);
  // The total is 10 steps per mail, 30 for three, and each mail read moves the step by 10. The
  // cancel comes while announcing the second mail, so only the newest one, paper 2, has been read
  // and offered.
  EXPECT_EQ(texts, (std::vector<std::string>{"正在连接...|0/0", "邮件总数：3|0/30", "正在接收第1封邮件(共3封)...|0/30",
                                             "正在接收第2封邮件(共3封)...|10/30"}));
  ASSERT_EQ(scan.offered.size(), 1u);
  EXPECT_EQ(scan.offered[0].title, "paper 2");
}

TEST_F(MailExchangeTest, PlainTextGoesOnlyToALoopbackServer) {
  struct Case {
    const char* host;
    TMailSecurity security;
    bool allowed;
  };
  const Case cases[] = {
      {"127.0.0.1", TMailSecurity::Plain, true},     {"127.1.2.3", TMailSecurity::Plain, true},
      {"localhost", TMailSecurity::Plain, true},     {"[::1]", TMailSecurity::Plain, true},
      {"::1", TMailSecurity::Plain, true},           {"mail.school.example", TMailSecurity::Plain, false},
      {"127.0.0.1.evil.example", TMailSecurity::Plain, false}, {"10.0.0.1", TMailSecurity::Plain, false},
      {"mail.school.example", TMailSecurity::StartTls, true}, {"mail.school.example", TMailSecurity::Implicit, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckMailSecurity({c.host, 25, c.security}).empty(), c.allowed) << c.host;
  }
  // Nothing leaves or is read over plain text to another host.
  account.smtp.security = account.pop3.security = TMailSecurity::Plain;
  server.Deliver(Tagged("paper", kPaperMailKind, {Named("p.crs", "p")}));
  TSendJob job;
  job.recipients.push_back({"None", "t1@school.example", "answers", {}});
  EXPECT_EQ(SendMails(server, account, job, {0}, key, nullptr).Message(), "不加密的连接只允许本机服务器：smtp.school.example");
  EXPECT_TRUE(server.sent.empty());
  EXPECT_EQ(Scan().error, "不加密的连接只允许本机服务器：pop3.school.example");
  EXPECT_EQ(server.tops, 0);
}

TEST_F(MailExchangeTest, AFailedRecipientDoesNotStopTheOthersAndABurstGetsDistinctTags) {
  const auto file = folder.Path() / "answers.ans";
  testing::WriteFile(file, std::string(1500, 'a'));
  TSendJob job;
  job.body = "请批改";
  for (const char* address : {"t1@school.example", "gone@school.example", "t3@school.example\r\nBcc: all@school.example",
                              "t4@school.example"}) {
    job.recipients.push_back({"None", address, "answers\nBcc: x@y", {file}});
  }
  job.recipients[0].name = "王老师";
  std::vector<std::string> steps;
  server.refusedRecipients = {"gone@school.example"};
  const TSendReport report =
      SendMails(server, account, job, {3, 2, 1, 0}, key, [&](const std::string& text, int, int) {
        steps.push_back(text);
        return true;
      });
  // The refused recipient is reported with the server's reply. The address with the CR LF is shown
  // with the break as two spaces, is rejected as invalid and never sent.
  EXPECT_EQ(report.Message(),
            std::string(kUndeliveredMessage) + "\ngone@school.example：550 mailbox unavailable" +
                "\nt3@school.example  Bcc: all@school.example：邮箱地址无效");
  ASSERT_EQ(server.sent.size(), 2u);
  EXPECT_EQ(server.sent[0].recipient, "t1@school.example");
  EXPECT_EQ(server.sent[1].recipient, "t4@school.example");
  EXPECT_EQ(steps.front(), kConnectingText);
  EXPECT_EQ(steps[1], "正在发送给王老师(t1@school.example)...");
  std::set<std::string> subjects;
  for (const auto& sent : server.sent) {
    const TReceivedMail mail = ParseMailMessage(sent.message);
    // The newline in the subject has become a space, and no Bcc header appears in the sent
    // message.
    EXPECT_EQ(mail.headers.subject.rfind("answers Bcc: x@y  ($Korvana$", 0), 0u) << mail.headers.subject;
    EXPECT_EQ(testing::HeaderPart(sent.message).find("\r\nBcc:"), std::string::npos);
    const auto reading = ReadMailTag(mail.headers.subject, "2", key);
    ASSERT_TRUE(reading);
    // The tag keeps the exact 1500 bytes, and the size in kilobytes rounds up to 2.
    EXPECT_EQ(reading->tag.size, 1500u);
    EXPECT_EQ(reading->sizeKb, 2);
    subjects.insert(mail.headers.subject);
  }
  // Two mails with the same title and file still get two different subjects, because each tag is
  // random.
  EXPECT_EQ(subjects.size(), 2u);

  // A cancel stops before the next recipient.
  server.sent.clear();
  const TSendReport cancelled = SendMails(server, account, job, {0, 3}, key, [&](const std::string& text, int, int) {
    // The callback cancels when the step text starts announcing t4, so only t1 is sent.
    return text.rfind("正在发送给t4", 0) != 0;
  });
  EXPECT_TRUE(cancelled.cancelled);
  EXPECT_EQ(server.sent.size(), 1u);
}

TEST_F(MailExchangeTest, SentMailsReachTheirReceiverThroughTheScan) {
  const auto file = folder.Path() / "paper.crs";
  testing::WriteFile(file, "crs bytes");
  // With deliverSent on, each sent mail lands in the fake mailbox and can be scanned.
  server.deliverSent = true;
  TSendJob job;
  job.kind = kPaperMailKind;
  for (int i = 0; i < 5; ++i) job.recipients.push_back({"None", "learner@school.example", "第一单元测验", {file}});
  ASSERT_EQ(SendMails(server, account, job, {0, 1, 2, 3, 4}, key, nullptr).Message(), "");
  const TScanResult scan = Scan();
  EXPECT_EQ(scan.offered.size(), 5u);  // distinct tags: none is taken for another already received
  const TReceiveReport report = ReceiveAll(scan);
  EXPECT_EQ(SavedNames(report), (std::vector<std::string>{"paper.crs", "paper(1).crs", "paper(2).crs", "paper(3).crs",
                                                          "paper(4).crs"}));
  EXPECT_TRUE(Scan().offered.empty());
}

TEST_F(MailExchangeTest, MissingSettingsAreNamedBeforeAnythingIsWritten) {
  struct Case {
    const char* what;
    void (*change)(TUserFields&);
  };
  // Each case blanks one setting. Whitespace-only values count as missing, and the teacher list
  // counts as missing if it has only blank lines.
  const Case cases[] = {
      {"no SMTP host", [](TUserFields& f) { f.smtp_host = " "; }},
      {"no address", [](TUserFields& f) { f.email_address = ""; }},
      {"no password", [](TUserFields& f) { f.email_password = ""; }},
      {"no teachers", [](TUserFields& f) { f.teacher_emails = "\n \n"; }},
  };
  for (const Case& c : cases) {
    TUserFields changed = fields;
    c.change(changed);
    std::string error;
    // The channel is never opened, so the settings check must fail before any database access.
    TAdoChannel unopened;
    EXPECT_FALSE(AnswerSheetJob(unopened, 7, changed, 1, folder.Path() / "Attachment", error)) << c.what;
    EXPECT_EQ(error, kMissingSendSettingsMessage) << c.what;
  }
  // No Attachment folder is created when settings are missing.
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "Attachment"));
  // Default-constructed fields give an account that fails both the SMTP and the POP3 check, each
  // with its own message.
  TMailAccount none = MailAccountOf(TUserFields{});
  EXPECT_EQ(CheckSmtpSettings(none), kMissingSmtpMessage);
  EXPECT_EQ(CheckPop3Settings(none), kMissingPop3Message);
  EXPECT_EQ(CheckSmtpSettings(account), "");
  EXPECT_EQ(CheckPop3Settings(account), "");
  EXPECT_EQ(account.userName, "learner");
  EXPECT_EQ(account.smtp.port, 587);
  EXPECT_EQ(account.pop3.port, 995);
}

}  // namespace
}  // namespace zidezo::exercises
