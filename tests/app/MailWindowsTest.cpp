/*
 * Drives the program's mail work through its own windows: sending an answer sheet to the learner's
 * teachers, receiving mailed papers, cancelling, unreachable servers, the range and progress
 * windows, the learner dialog's mail page and the teacher's round of paper, answers and
 * corrections. The fixture logs in the ready learner, completes the mail settings and builds
 * TMailWindows with services whose transport factory always wraps one fake server, whose message
 * boxes come from TScriptedDialogs, and whose run hook records each window's object name before
 * handing it to the next queued step. Each test queues steps in the order the windows will open,
 * triggers a command, then checks what the fake server holds, what was said, which windows ran and
 * that the attachment folder was left empty.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <QTreeWidget>
#include <atomic>
#include <deque>

#include "FakeMailTransport.h"
#include "ReadyLearner.h"
#include "ScriptedDialogs.h"
#include "TestSupport.h"
#include "controls/DayDates.h"
#include "crypto/CipherKeys.h"
#include "data/AdoChannel.h"
#include "dialogs/CorrectAnswersDialog.h"
#include "dialogs/MailProgress.h"
#include "dialogs/MailWindows.h"
#include "dialogs/NewTestDialog.h"
#include "dialogs/QuestionSuiteFrame.h"
#include "dialogs/ReceiveMailDialogs.h"
#include "dialogs/SendMailDialog.h"
#include "exercises/bank/ExerciseBank.h"
#include "exercises/files/PaperFile.h"
#include "exercises/mail/MailMessage.h"
#include "exercises/session/TestSession.h"
#include "learners/User.h"
#include "reciting/engine/HeadlessDevices.h"

namespace zidezo::app {
namespace {

using namespace zidezo::exercises;

// The program's windows make their own transport for each piece of work; the tests keep one fake
// server for all of them.
class TSharedTransport final : public IMailTransport {
 public:
  // Holds only a reference. Fixture members are destroyed in reverse order of declaration, so the
  // fake, declared before mail and dialog, outlives every transport those two make.
  explicit TSharedTransport(testing::TFakeMailTransport& fake) : fake_(fake) {}
  // Every send from any window lands in the one fake, so a test reads all outgoing mail from
  // fake.sent in the order it was sent.
  void Send(const TMailAccount& account, const std::string& recipient, const std::string& message) override {
    fake_.Send(account, recipient, message);
  }
  // Mailboxes also come from the shared fake, so mail that an earlier send delivered (with
  // deliverSent set) is what a later receive finds.
  std::unique_ptr<IMailbox> OpenMailbox(const TMailAccount& account) override { return fake_.OpenMailbox(account); }
  std::string TestSmtp(const TMailAccount& account) override { return fake_.TestSmtp(account); }
  std::string TestPop3(const TMailAccount& account) override { return fake_.TestPop3(account); }

 private:
  testing::TFakeMailTransport& fake_;
};

// The two teacher addresses are stored newline-separated in teacher_emails, which gives the send
// window two recipients in that order; the learner's address is both the sender of answers and the
// recipient of papers.
constexpr const char* kTeacher = "teacher@school.example";
constexpr const char* kOtherTeacher = "head@school.example";
constexpr const char* kLearnerAddress = "student@school.example";

// The ready learner of a new installation with a complete mail account, the test dialog over the
// sample bank, and a fake mail server. The windows the mail work opens are answered from a script
// in the order they open; a window without a step is cancelled.
class MailWindowsTest : public ::testing::Test {
 protected:
  using TStep = std::function<int(QDialog&)>;

  // A failed ASSERT inside SetUp ends the test before its body, so later steps may rely on a
  // logged-in learner and saved settings.
  void SetUp() override {
    ASSERT_TRUE(testing::LoginReadyLearner(link));
    learner = link.Center().CurrentUser();
    ASSERT_NE(learner, nullptr);
    // Starts from the learner's stored fields so that only the mail-related ones change; the name
    // and number fill the sheet title and the correction rows.
    TUserFields fields = learner->Fields();
    fields.real_name = "王小明";
    fields.learner_number = "2026001";
    fields.smtp_host = "smtp.school.example";
    fields.pop3_host = "pop3.school.example";
    fields.email_address = kLearnerAddress;
    fields.email_password = "mail secret";
    // Joined with a newline, the two teachers become two recipients.
    fields.teacher_emails = std::string(kTeacher) + "\n" + kOtherTeacher;
    std::string error;
    // The error text is streamed so that a refused save shows its reason.
    ASSERT_TRUE(learner->Save(fields, &error)) << error;

    TMailServices services;
    services.paths = link.Center().Paths();
    // A new wrapper for each piece of work, all over the same fake, so counters such as retrieves
    // and tops add up across windows.
    services.transport = [this] { return std::make_unique<TSharedTransport>(fake); };
    services.dialogs = &answers;
    // Records the name before answering, so a window that the script cancels still shows up in
    // opened.
    services.run = [this](QDialog& window) {
      opened.push_back(window.objectName().toStdString());
      // With no step queued, the window is cancelled; tests that want a cancel simply queue
      // nothing.
      if (steps.empty()) return static_cast<int>(QDialog::Rejected);
      // Steps are consumed front first: the first window to open gets the first queued step.
      const TStep step = steps.front();
      steps.pop_front();
      return step(window);
    };
    // Counts requests for the learner dialog instead of opening it, so the missing-settings tests
    // can check it was asked for.
    services.editLearner = [this] { ++learner_dialogs; };
    mail = std::make_unique<TMailWindows>(*learner, std::move(services));
    dialog = std::make_unique<TfrmNewTest>(link.Center(), *learner, answers);
    dialog->SetMailWindows(mail.get());
    // Shows the paper view so the paper manager, and with it the receive command, exists for
    // Receive().
    dialog->ShowPapers(true);
  }

  // A query with no row becomes -1, which fails any count comparison instead of stopping the test.
  int BankCount(const std::string& sql) { return static_cast<int>(dialog->Bank().QueryInteger(sql).value_or(-1)); }
  // The attachment folder holds nothing after a send or receive.
  bool NoAttachments() {
    // A folder that was never made counts as empty as well.
    const std::filesystem::path folder = link.Center().Paths().Attachment();
    return !std::filesystem::exists(folder) || std::filesystem::is_empty(folder);
  }
  // Loads the mail tag from the key file in the settings folder; TeacherMailsPaper passes it to
  // SendMails so the teacher's mail carries the same tag the program's windows would use.
  std::string TagKey() { return TCipherKeys::Load(link.Center().Paths().Setting() / kKeyFileName).mailTag; }

  // A sheet of the first sample paper, handed in.
  int HandedInSheet() {
    // The session works on the dialog's own bank with the learner's number, content key and
    // question order, so the sheet it writes is one the mail windows can find.
    TTestSession session(dialog->Bank(), learner->Number(), TestContentKey(link.Center().Paths()), learner->QuestionOrder());
    std::string error;
    EXPECT_TRUE(session.Load({TSourceKind::Paper, 1, {}, false}, error)) << error;
    // Hands in at the fixture clock's time 45000.5 with 60 as its second argument; a failure is
    // reported but the sheet id is still returned.
    EXPECT_TRUE(session.HandIn(45000.5, 60, error)) << error;
    return session.SheetID();
  }

  // A teacher mails a sample paper of the bank as a test-paper file to the learner.
  void TeacherMailsPaper(int paper, const std::string& title) {
    std::string error;
    // Packs sample paper `paper` into a paper file, with the flag true, using a scratch folder
    // under the temporary folder.
    const auto packed = PackPaperFile(dialog->BankPath(), paper, true, folder.Path() / "pack", error);
    ASSERT_TRUE(packed) << error;
    // The file name is built from the paper number with the .crs extension; paper 2 gives 第2套.crs.
    const std::filesystem::path file = folder.Path() / ("第" + std::to_string(paper) + "套.crs");
    testing::WriteFile(file, *packed);
    TMailAccount teacher;
    teacher.smtp.host = "smtp.school.example";
    teacher.address = kTeacher;
    teacher.userName = "teacher";
    teacher.password = "teacher secret";
    TSendJob job;
    job.kind = kPaperMailKind;
    job.body = title + "：请在周五前完成。";
    job.recipients.push_back({"None", kLearnerAddress, title, {file}});
    // Makes the fake put each sent mail into the recipient's mailbox, so the learner's later
    // receive finds it; it stays set after this call.
    fake.deliverSent = true;
    // Sends to recipient index 0 only; the progress callback always returns true, so the send is
    // never cancelled.
    const TSendReport report = SendMails(fake, teacher, job, {0}, TagKey(), [](const std::string&, int, int) { return true; });
    // An empty report message means every recipient took the mail.
    ASSERT_TRUE(report.Message().empty()) << report.Message();
  }

  // Runs "接收试卷和批改信息" of the paper manager.
  void Receive() {
    // The action's object name is its caption; a missing or hidden action fails here before
    // anything runs.
    QAction* command = dialog->PaperManager()->findChild<QAction*>(QStringLiteral("接收试卷和批改信息"));
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->isVisible());
    // Triggering runs the whole receive, with its windows answered by the queued steps, before
    // returning.
    command->trigger();
  }

  // Fixes the clock at 45000.5, i.e. within day 45000; the receive range defaults and the hand-in
  // time follow from it.
  testing::ManualClockScope clock{45000.5};
  testing::TemporaryFolder folder;
  // Declared after folder because members are initialised in declaration order and the link needs
  // the folder's path.
  TDataCenterLink link{DataPaths{folder.Path()}};
  TUser* learner = nullptr;
  TScriptedDialogs answers;
  testing::TFakeMailTransport fake;
  std::deque<TStep> steps;
  std::vector<std::string> opened;  // the windows run, by object name
  int learner_dialogs = 0;
  std::unique_ptr<TMailWindows> mail;
  std::unique_ptr<TfrmNewTest> dialog;
};

// The second teacher refuses mail, so one send succeeds and the refused address must be reported
// on its own.
TEST_F(MailWindowsTest, TheAnswerSheetGoesToEveryTeacherAndAnUndeliveredOneIsListed) {
  const int sheet = HandedInSheet();
  fake.refusedRecipients = {kOtherTeacher};
  steps.push_back([](QDialog& shown) {
    auto& window = dynamic_cast<TfrmSendMail&>(shown);
    EXPECT_EQ(window.windowTitle(), "发送邮件");
    EXPECT_EQ(window.Recipients()->count(), 2);
    EXPECT_EQ(window.Recipients()->item(0)->text(), kTeacher);
    EXPECT_EQ(window.Recipients()->item(1)->text(), kOtherTeacher);
    // The first recipient starts current and selected, so "send selected" is usable at once.
    EXPECT_EQ(window.Recipients()->currentRow(), 0);
    EXPECT_TRUE(window.Recipients()->item(0)->isSelected());
    EXPECT_TRUE(window.SendSelectedButton()->isEnabled());
    // The title is the paper's title followed by "答题信息" and the learner's real name in brackets;
    // the attachment is the same text with the .ans extension.
    EXPECT_EQ(window.Title()->text(), "示例试卷一：听力、词汇和阅读答题信息(王小明)");
    EXPECT_EQ(window.Attachments()->count(), 1);
    EXPECT_EQ(window.Attachments()->item(0)->text(), "示例试卷一：听力、词汇和阅读答题信息(王小明).ans");
    window.Body()->setPlainText("老师好，这是我的答案。");
    // Clicking "send all" closes the window as accepted, and the step passes that result back as
    // the run hook's return.
    window.SendAllButton()->click();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    return window.result();
  });
  mail->SendAnswerSheet(dialog->Bank(), sheet, nullptr);

  EXPECT_EQ(opened, (std::vector<std::string>{"frmSendMail"}));
  ASSERT_EQ(fake.sent.size(), 1u);
  EXPECT_EQ(fake.sent[0].recipient, kTeacher);
  // The sent message must carry the marker text that the subject test in the next case also looks
  // for.
  EXPECT_NE(fake.sent[0].message.find("$Korvana$"), std::string::npos);
  ASSERT_FALSE(answers.messages.empty());
  const std::string& said = answers.messages.back();
  // rfind with position 0 is a starts-with test: the last message begins with the undelivered
  // text.
  EXPECT_EQ(said.rfind(kUndeliveredMessage, 0), 0u) << said;
  EXPECT_NE(said.find(kOtherTeacher), std::string::npos) << said;
  // The delivered teacher must not appear at the start of any line of the undelivered list.
  EXPECT_EQ(said.find(std::string("\n") + kTeacher), std::string::npos) << said;
  EXPECT_TRUE(NoAttachments());
}

// Titles are kept per recipient: row 1 gets a blank title while it is current, row 0 then gets a
// real one, and switching rows must not carry one title over to the other.
TEST_F(MailWindowsTest, ABlankTitleIsRefusedAndEachRecipientKeepsItsOwnTitle) {
  const int sheet = HandedInSheet();
  steps.push_back([this](QDialog& shown) {
    auto& window = dynamic_cast<TfrmSendMail&>(shown);
    window.Recipients()->setCurrentRow(1);
    window.Title()->setText("   ");
    window.Recipients()->setCurrentRow(0);
    window.Title()->setText("第一单元答案");
    // Sending to all is refused because row 1's title is only spaces; the window stays open, says
    // so and makes row 1 current.
    window.SendToAll();
    EXPECT_NE(window.result(), QDialog::Accepted);
    EXPECT_EQ(answers.messages.back(), kEmptyTitleMessage);
    EXPECT_EQ(window.Recipients()->currentRow(), 1) << "the recipient without a title is shown";
    EXPECT_TRUE(window.Title()->text().trimmed().isEmpty());
    // Only the first teacher, whose title is set.
    window.Recipients()->clearSelection();
    window.Recipients()->item(0)->setSelected(true);
    window.SendToSelected();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    return window.result();
  });
  mail->SendAnswerSheet(dialog->Bank(), sheet, nullptr);
  ASSERT_EQ(fake.sent.size(), 1u);
  EXPECT_EQ(fake.sent[0].recipient, kTeacher);
  // The subject is the typed title, two spaces, then the bracketed marker and whatever follows it.
  EXPECT_EQ(ParseMailHeaders(fake.sent[0].message).subject.rfind("第一单元答案  ($Korvana$", 0), 0u)
      << ParseMailHeaders(fake.sent[0].message).subject;
  EXPECT_EQ(answers.messages.back(), kEmptyTitleMessage) << "nothing failed, nothing more to say";
}

// Settings are saved cumulatively: the second save keeps the empty teacher list and also clears
// the POP3 host, and each missing part names itself and asks once for the learner dialog.
TEST_F(MailWindowsTest, MissingSettingsSayWhatIsMissingAndOpenTheLearnerDialog) {
  const int sheet = HandedInSheet();
  TUserFields fields = learner->Fields();
  fields.teacher_emails = "";
  ASSERT_TRUE(learner->Save(fields));
  mail->SendAnswerSheet(dialog->Bank(), sheet, nullptr);
  EXPECT_EQ(answers.messages.back(), kMissingSendSettingsMessage);
  EXPECT_EQ(learner_dialogs, 1);

  fields.pop3_host = "";
  ASSERT_TRUE(learner->Save(fields));
  Receive();
  EXPECT_EQ(answers.messages.back(), kMissingPop3Message);
  EXPECT_EQ(learner_dialogs, 2);
  // Neither case gets as far as a window or a send.
  EXPECT_TRUE(opened.empty()) << "no window opened";
  EXPECT_TRUE(fake.sent.empty());
}

// Two mails arrive; the first receive takes only the one chosen, the second receive offers just
// the other one, and each imported paper adds one Suite row.
TEST_F(MailWindowsTest, ReceivingImportsOnlyTheChosenMailAndOffersTheOtherOneNextTime) {
  TeacherMailsPaper(1, "第一单元测验");
  TeacherMailsPaper(2, "第二单元测验");
  const int papers = BankCount("select count(*) from Suite");
  // Reused for both receives: the range window opens on "not yet received" with the last 15 days,
  // 44985 to 45000, derived from the clock's day.
  const auto range_step = [](QDialog& shown) {
    auto& range = dynamic_cast<TfrmReceiveRange&>(shown);
    EXPECT_EQ(range.windowTitle(), "收取邮件范围");
    EXPECT_TRUE(range.NotYetReceived()->isChecked());
    EXPECT_EQ(range.FirstDay()->date(), DateOfDay(45000 - 15));
    EXPECT_EQ(range.LastDay()->date(), DateOfDay(45000));
    return static_cast<int>(QDialog::Accepted);
  };
  steps.push_back(range_step);
  steps.push_back([](QDialog& shown) {
    auto& choice = dynamic_cast<TfrmReceiveChoice&>(shown);
    EXPECT_EQ(choice.windowTitle(), "接收邮件");
    // "receive selected" stays disabled until a row is current.
    EXPECT_FALSE(choice.ReceiveSelectedButton()->isEnabled());
    QTreeWidget* list = choice.List();
    EXPECT_EQ(list->headerItem()->text(TfrmReceiveChoice::kNumber), "编号");
    EXPECT_EQ(list->headerItem()->text(TfrmReceiveChoice::kSize), "附件大小");
    EXPECT_EQ(list->topLevelItemCount(), 2);
    QTreeWidgetItem* second = nullptr;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      QTreeWidgetItem* row = list->topLevelItem(i);
      EXPECT_EQ(row->text(TfrmReceiveChoice::kSender), kTeacher);
      // The attachment size column is shown in kilobytes, ending in K.
      EXPECT_TRUE(row->text(TfrmReceiveChoice::kSize).endsWith("K"));
      if (row->text(TfrmReceiveChoice::kTitle) == "第二单元测验") second = row;
    }
    // Rejecting when the row is not found makes the count checks fail instead of dereferencing
    // null.
    if (second == nullptr) return static_cast<int>(QDialog::Rejected);
    list->setCurrentItem(second);
    EXPECT_TRUE(choice.ReceiveSelectedButton()->isEnabled());
    choice.ReceiveSelectedButton()->click();
    EXPECT_EQ(choice.Chosen().size(), 1u);
    // EveryChosen tells "receive all" apart from a selection of rows.
    EXPECT_FALSE(choice.EveryChosen());
    return choice.result();
  });
  Receive();
  EXPECT_EQ(opened, (std::vector<std::string>{"frmReceiveRange", "frmReceiveChoice"}));
  EXPECT_EQ(answers.messages.back(), kImportDoneMessage);
  EXPECT_EQ(BankCount("select count(*) from Suite"), papers + 1);
  const int received = dialog->PaperManager()->SelectedPaper();
  // The imported paper is selected in the tree with an id above 2.
  ASSERT_GT(received, 2);
  EXPECT_EQ(dialog->PaperManager()->FindNode(TFmeQuestionSuite::kPaper, received)->text(0), "示例试卷二：写作、翻译和综合(无答案)");
  EXPECT_TRUE(NoAttachments());

  // The mail received is not offered again; the other one is, and "接收所有邮件" takes it.
  opened.clear();
  steps.push_back(range_step);
  steps.push_back([](QDialog& shown) {
    auto& choice = dynamic_cast<TfrmReceiveChoice&>(shown);
    EXPECT_EQ(choice.List()->topLevelItemCount(), 1);
    if (choice.List()->topLevelItemCount() == 1) {
      EXPECT_EQ(choice.List()->topLevelItem(0)->text(TfrmReceiveChoice::kTitle), "第一单元测验");
    }
    choice.ReceiveAllButton()->click();
    EXPECT_TRUE(choice.EveryChosen());
    return choice.result();
  });
  Receive();
  EXPECT_EQ(opened, (std::vector<std::string>{"frmReceiveRange", "frmReceiveChoice"}));
  EXPECT_EQ(BankCount("select count(*) from Suite"), papers + 2);
  EXPECT_EQ(answers.messages.back(), kImportDoneMessage);
}

// Cancelling either window must leave the mailbox unread, the bank unchanged, the mail store empty
// and nothing said.
TEST_F(MailWindowsTest, CancellingTheRangeOrTheChoiceReceivesAndWritesNothing) {
  TeacherMailsPaper(1, "第一单元测验");
  const int papers = BankCount("select count(*) from Suite");
  const size_t said = answers.messages.size();
  // Nothing is queued, so the range window is cancelled.
  Receive();  // the range cancelled
  EXPECT_EQ(opened, (std::vector<std::string>{"frmReceiveRange"}));
  EXPECT_EQ(fake.retrieves, 0);
  EXPECT_EQ(fake.tops, 0) << "the mailbox was not even read";

  opened.clear();
  steps.push_back([](QDialog& shown) {
    auto& range = dynamic_cast<TfrmReceiveRange&>(shown);
    range.All()->setChecked(true);
    // Checking All switches the request's range to All without any dates.
    EXPECT_EQ(range.Request().range, TReceiveRange::All);
    return static_cast<int>(QDialog::Accepted);
  });
  steps.push_back([](QDialog& shown) {
    auto& choice = dynamic_cast<TfrmReceiveChoice&>(shown);
    EXPECT_EQ(choice.List()->topLevelItemCount(), 1);
    return static_cast<int>(QDialog::Rejected);  // "取消"
  });
  Receive();
  EXPECT_EQ(opened, (std::vector<std::string>{"frmReceiveRange", "frmReceiveChoice"}));
  EXPECT_EQ(fake.retrieves, 0);
  EXPECT_EQ(BankCount("select count(*) from Suite"), papers);
  // The cancelled receive adds no message at all, not even a "nothing received".
  EXPECT_EQ(answers.messages.size(), said);
  TAdoChannel store;
  // Read-only access to the mail database, to see that no mail was recorded as received.
  ASSERT_TRUE(store.OpenReadOnly(link.Center().Paths().MailDatabase().string()));
  EXPECT_EQ(store.QueryInteger("select count(*) from EMailStore"), 0) << "no mail recorded as received";
  EXPECT_TRUE(NoAttachments());
}

// A mailbox that cannot be reached ends the receive with the reason, before any choice; a send
// that cannot connect lists every teacher with it.
TEST_F(MailWindowsTest, AServerThatCannotBeReachedEndsTheWorkWithItsReason) {
  // connectionError makes the fake fail at connection time, for the mailbox and for sending alike.
  TeacherMailsPaper(1, "第一单元测验");
  fake.connectionError = "无法连接到 pop3.school.example";
  // Accepts the range window as it opens.
  steps.push_back([](QDialog&) { return static_cast<int>(QDialog::Accepted); });
  Receive();
  EXPECT_EQ(opened, (std::vector<std::string>{"frmReceiveRange"}));
  ASSERT_FALSE(answers.messages.empty());
  EXPECT_NE(answers.messages.back().find("无法连接到 pop3.school.example"), std::string::npos) << answers.messages.back();
  EXPECT_TRUE(NoAttachments());

  const int sheet = HandedInSheet();
  // TeacherMailsPaper already put one mail in fake.sent, so the check compares against this count.
  const size_t sent = fake.sent.size();
  steps.push_back([](QDialog& shown) {
    dynamic_cast<TfrmSendMail&>(shown).SendToAll();
    return shown.result();
  });
  mail->SendAnswerSheet(dialog->Bank(), sheet, nullptr);
  EXPECT_EQ(fake.sent.size(), sent);
  const std::string& said = answers.messages.back();
  // The send reports the connection reason too, with nothing sent.
  EXPECT_NE(said.find("无法连接到 pop3.school.example"), std::string::npos) << said;
  EXPECT_TRUE(NoAttachments());
}

TEST_F(MailWindowsTest, TheRangeDialogShowsItsDatesOnlyForAPeriodAndTakesThemInOrder) {
  // The window opens on day 45000 and must be shown, or isVisible stays false for every child.
  TfrmReceiveRange range(45000);
  range.show();
  EXPECT_FALSE(range.FirstDay()->isVisible());
  range.Period()->setChecked(true);
  EXPECT_TRUE(range.FirstDay()->isVisible());
  EXPECT_TRUE(range.LastDay()->isVisible());
  range.FirstDay()->setDate(DateOfDay(45010));
  // First day 45010 after last day 45003: Request swaps them, giving firstDay 45003 and lastDay
  // 45010.
  range.LastDay()->setDate(DateOfDay(45003));
  const TReceiveRequest request = range.Request();
  EXPECT_EQ(request.range, TReceiveRange::Period);
  EXPECT_EQ(request.firstDay, 45003);
  EXPECT_EQ(request.lastDay, 45010);
  range.All()->setChecked(true);
  EXPECT_FALSE(range.FirstDay()->isVisible());
}

// The work runs on its own thread: the window keeps answering, and "取消" reaches the work as the
// progress callback's false.
TEST_F(MailWindowsTest, TheProgressWindowShowsTheWorkAndItsCancelStopsItAtTheNextStep) {
  // Atomic because the work thread increments it while the window's thread polls it;
  // stopped_by_cancel is only read after RunMailWork returns.
  std::atomic<int> steps_done{0};
  bool stopped_by_cancel = false;
  QString shown_text;
  const std::string failure = RunMailWork(
      nullptr, "接收邮件",
      [&](TMailWork& work) {
        // The work runs on a thread other than the application's.
        EXPECT_NE(QThread::currentThread(), qApp->thread());
        for (int step = 0; step < 100000; ++step) {
          // Progress returning false is the work's only sign of "取消"; it then stops at once.
          if (!work.Progress()("正在接收第" + std::to_string(step + 1) + "封邮件...", step, 10)) {
            stopped_by_cancel = true;
            return;
          }
          ++steps_done;
          // The pause keeps the work from finishing all its steps before the cancel arrives.
          QThread::msleep(2);
        }
      },
      [&](TfrmMailProgress& window) {
        EXPECT_EQ(window.windowTitle(), "接收邮件");
        EXPECT_TRUE(window.isVisible());
        // Wait on the window's thread until the work reported something, as a user would.
        while (steps_done < 3) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::processEvents();  // the steps reported before the count moved
        shown_text = window.Text()->text();
        // Rejecting marks the window cancelled and disables its cancel button, but it stays until
        // the work has returned.
        window.reject();  // Esc: cancels, the window stays until the work stopped
        EXPECT_TRUE(window.Cancelled());
        EXPECT_FALSE(window.CancelButton()->isEnabled());
      });
  EXPECT_TRUE(failure.empty()) << failure;
  EXPECT_TRUE(stopped_by_cancel);
  EXPECT_LT(steps_done, 100000);
  EXPECT_TRUE(shown_text.startsWith("正在接收第")) << shown_text.toStdString();

  // An exception escaping the work becomes RunMailWork's returned failure text.
  const std::string thrown = RunMailWork(nullptr, "发送邮件", [](TMailWork&) { throw std::runtime_error("连接被拒绝"); });
  EXPECT_EQ(thrown, "连接被拒绝");
}

TEST_F(MailWindowsTest, TheUserDialogStoresPortsAndProtectionsAndTestsTheConnection) {
  TUserFields fields = learner->Fields();
  // A setting the dialog does not show, saved first so the end can check that confirming the
  // dialog keeps it.
  fields.mail_ca_file = "/etc/school/ca.pem";
  ASSERT_TRUE(learner->Save(fields));
  testing::ScriptedDialogs boxes;
  EditUser(link.Center(), learner, false, boxes, nullptr, [&](TfrmUser& user) {
    user.ShowMailPage();
    EXPECT_EQ(user.Pages()->currentIndex(), 1);
    // The mail user label shows the part of the address before the @.
    EXPECT_EQ(user.MailUserLabel()->text(), "student");
    // A default port follows its protection; a typed one stays.
    EXPECT_EQ(user.SmtpSecurityBox()->currentIndex(), static_cast<int>(TMailSecurity::StartTls));
    EXPECT_EQ(user.SmtpPortBox()->value(), DefaultSmtpPort(TMailSecurity::StartTls));
    // Switching to Implicit moves a default port to Implicit's default; with the security box left
    // on StartTls's default, the port follows.
    user.SmtpSecurityBox()->setCurrentIndex(static_cast<int>(TMailSecurity::Implicit));
    EXPECT_EQ(user.SmtpPortBox()->value(), DefaultSmtpPort(TMailSecurity::Implicit));
    user.Pop3PortBox()->setValue(1995);
    // A port typed by hand (1995) is kept when the protection changes.
    user.Pop3SecurityBox()->setCurrentIndex(static_cast<int>(TMailSecurity::Plain));
    EXPECT_EQ(user.Pop3PortBox()->value(), 1995);
    EXPECT_EQ(user.Pop3SecurityBox()->itemText(2), "明文(仅本机)");
    user.EmailEdit()->setText("xiaoming@school.example");
    EXPECT_EQ(user.MailUserLabel()->text(), "xiaoming");

    // Set before the click so the connection test reaches the fake instead of a real server.
    user.SetMailTransport([this] { return std::make_unique<TSharedTransport>(fake); });
    user.TestConnectionButton()->click();
    // One click gives one box, with one SMTP line and one POP3 line.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "测试连接");
    EXPECT_TRUE(boxes.shown[0].text.startsWith("SMTP：")) << boxes.shown[0].text.toStdString();
    EXPECT_TRUE(boxes.shown[0].text.contains("\nPOP3：")) << boxes.shown[0].text.toStdString();

    fake.connectionError = "无法连接到服务器";
    user.TestConnectionButton()->click();
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_TRUE(boxes.shown[1].text.startsWith("SMTP：无法连接到服务器")) << boxes.shown[1].text.toStdString();
    // Plain text to a server elsewhere is refused before any connection.
    EXPECT_TRUE(boxes.shown[1].text.contains("\nPOP3：没有测试，")) << boxes.shown[1].text.toStdString();
    user.Confirm();
    EXPECT_EQ(user.result(), QDialog::Accepted);
  });
  EXPECT_EQ(learner->Fields().smtp_security, TMailSecurity::Implicit);
  EXPECT_EQ(learner->Fields().smtp_port, DefaultSmtpPort(TMailSecurity::Implicit));
  EXPECT_EQ(learner->Fields().pop3_security, TMailSecurity::Plain);
  EXPECT_EQ(learner->Fields().pop3_port, 1995);
  EXPECT_EQ(learner->Fields().email_address, "xiaoming@school.example");
  EXPECT_EQ(learner->Fields().mail_ca_file, "/etc/school/ca.pem") << "what the dialog does not show stays";
  TAdoChannel& config = link.Center().Channel();
  const SqlParams user{Int(learner->Number())};
  // The database holds 465 for the SMTP port, the value expected of DefaultSmtpPort(Implicit).
  EXPECT_EQ(config.QueryInteger("select SmtpPort from UserMail where User_ID = ?", user), 465);
  EXPECT_EQ(config.QueryInteger("select Pop3Port from UserMail where User_ID = ?", user), 1995);
  // Protections are stored as the enum's integer value.
  EXPECT_EQ(config.QueryInteger("select Pop3Security from UserMail where User_ID = ?", user), static_cast<int>(TMailSecurity::Plain));
}

}  // namespace
}  // namespace zidezo::app

namespace zidezo::app {
namespace {

// The teacher's round: a paper mailed from its context menu to two learners; answer mails received
// at the correction window are corrected, one row per sheet, and the correction goes back to the
// address the answers came from.
TEST_F(MailWindowsTest, TheTeacherMailsAPaperAndSendsTheCorrectionBackToTheSender) {
  // A paper goes out from its context menu, the learner's sheet comes back twice, the correction
  // desk shows one row for it and sends one correction to the address the answers came from.
  TFmeQuestionSuite& papers = *dialog->PaperManager();
  ASSERT_TRUE(papers.Select(TFmeQuestionSuite::kPaper, 1));
  QAction* send_paper = papers.Tree()->findChild<QAction*>("actSendPaper");
  ASSERT_NE(send_paper, nullptr);
  ASSERT_TRUE(send_paper->isVisible() && send_paper->isEnabled());
  // The scripted text answers the prompt for recipients; two comma-separated addresses become two
  // recipients.
  answers.texts = {"a@school.example, b@school.example"};
  answers.choices = {0};  // with keys
  steps.push_back([](QDialog& shown) {
    auto& window = dynamic_cast<TfrmSendMail&>(shown);
    EXPECT_EQ(window.Recipients()->count(), 2);
    EXPECT_EQ(window.Title()->text(), "示例试卷一：听力、词汇和阅读");
    EXPECT_EQ(window.Attachments()->count(), 1);
    if (window.Attachments()->count() == 1) { EXPECT_EQ(window.Attachments()->item(0)->text(), "示例试卷一：听力、词汇和阅读.crs"); }
    window.SendAllButton()->click();
    return window.result();
  });
  send_paper->trigger();
  ASSERT_EQ(fake.sent.size(), 2u);
  EXPECT_EQ(fake.sent[0].recipient, "a@school.example");
  EXPECT_EQ(fake.sent[1].recipient, "b@school.example");
  // Both the paper file and any packing leftovers are gone from the attachment folder after the
  // send.
  EXPECT_TRUE(NoAttachments());

  // The learner's answer sheet reaches the mailbox twice (once per teacher address).
  const int sheet = HandedInSheet();
  // Only the answer sheet is delivered into the mailbox; switching delivery off again keeps the
  // correction mail out of it.
  fake.deliverSent = true;
  steps.push_back([](QDialog& shown) {
    auto& window = dynamic_cast<TfrmSendMail&>(shown);
    window.SendAllButton()->click();
    return window.result();
  });
  mail->SendAnswerSheet(dialog->Bank(), sheet, nullptr);
  fake.deliverSent = false;

  steps.push_back([](QDialog&) { return static_cast<int>(QDialog::Accepted); });  // the range
  steps.push_back([](QDialog& shown) {
    auto& choice = dynamic_cast<TfrmReceiveChoice&>(shown);
    EXPECT_EQ(choice.List()->topLevelItemCount(), 2) << "the answer mails, not the papers";
    choice.ReceiveAllButton()->click();
    return choice.result();
  });
  // The receive runs from the correction desk, with the range step accepted and both answer mails
  // taken.
  TfrmCorrectAnswers* desk = papers.OpenCorrections();
  desk->ReceiveMail();
  // Two mails of one sheet make one row.
  ASSERT_EQ(desk->Grid()->rowCount(), 1) << "one sheet, one row";
  EXPECT_EQ(desk->Grid()->item(0, 0)->text(), "王小明");
  const std::filesystem::path kept = link.Center().Paths().UserFolder(learner->Number()) / "Answers";
  ASSERT_TRUE(std::filesystem::exists(kept));
  int keys = 0;
  // Counts the .Key files kept in the learner's Answers folder: two, one per received mail,
  // although the grid has one row.
  for (const auto& file : std::filesystem::directory_iterator(kept)) keys += file.path().extension() == ".Key" ? 1 : 0;
  EXPECT_EQ(keys, 2);

  const std::size_t before = fake.sent.size();
  steps.push_back([](QDialog& shown) {
    auto& window = dynamic_cast<TfrmSendMail&>(shown);
    EXPECT_EQ(window.Recipients()->count(), 1);
    // The single recipient is the learner's name with the sending address in brackets.
    if (window.Recipients()->count() == 1) { EXPECT_EQ(window.Recipients()->item(0)->text(), QString("王小明(") + kLearnerAddress + ")"); }
    EXPECT_EQ(window.Attachments()->count(), 1);
    if (window.Attachments()->count() == 1) { EXPECT_TRUE(window.Attachments()->item(0)->text().endsWith(".Key")); }
    window.SendAllButton()->click();
    return window.result();
  });
  // A real mouse click on the desk's button, so the button has to be enabled and wired.
  QTest::mouseClick(desk->findChild<QPushButton*>("btnSendCorrections"), Qt::LeftButton);
  ASSERT_EQ(fake.sent.size(), before + 1);
  EXPECT_EQ(fake.sent.back().recipient, kLearnerAddress);
  EXPECT_TRUE(std::filesystem::exists(kept)) << "the corrections stay where the teacher keeps them";
}

}  // namespace
}  // namespace zidezo::app
