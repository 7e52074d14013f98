/*
 * Marks answer files against the papers of the bank and keeps the results in two parallel lists:
 * table_.rows for the scores and entries_ for each sheet's files, sheet hash and mail address.
 * AddFiles and ReceiveMail both feed CorrectOne, which appends a row or replaces one. ShowTable
 * then rebuilds the grid from table_. SendCorrections reads entries_[i] together with
 * table_.rows[i], so both lists must keep the same length and order.
 */
#include "dialogs/CorrectAnswersDialog.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <map>
#include <system_error>

#include "base/Files.h"
#include "base/Text.h"
#include "controls/BusyCursor.h"
#include "data/AdoChannel.h"
#include "dialogs/MailWindows.h"
#include "exercises/files/AnswerFile.h"
#include "exercises/files/CorrectionFile.h"
#include "exercises/files/FileNames.h"
#include "exercises/files/PaperXml.h"
#include "exercises/mail/MailOptions.h"
#include "exercises/mail/MailTag.h"
#include "reciting/engine/EngineServices.h"

namespace zidezo::app {

using namespace zidezo::exercises;

namespace {

constexpr const char* kCaption = "提醒";
QString ToQt(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// The receive and send buttons show only when mail windows exist. The closing ShowTable sets the
// headers and disables export and send while the table is empty.
TfrmCorrectAnswers::TfrmCorrectAnswers(TAdoChannel& bank, IEngineDialogs& dialogs, TMailWindows* mail,
                                       std::filesystem::path received_folder, QWidget* parent)
    : QDialog(parent), bank_(bank), dialogs_(dialogs), mail_(mail), received_folder_(std::move(received_folder)) {
  setObjectName("frmCorrectAnswers");
  setWindowTitle(QStringLiteral("批改答题信息"));
  resize(760, 420);
  // By default ChooseFiles opens the Qt multi-file dialog. Cancel gives an empty list.
  ChooseFiles = [this] {
    std::vector<std::filesystem::path> files;
    for (const QString& file : QFileDialog::getOpenFileNames(this, QStringLiteral("批改答题信息"), QString(),
                                                             QStringLiteral("答题信息(*.ans)"))) {
      files.emplace_back(file.toStdString());
    }
    return files;
  };
  auto* layout = new QVBoxLayout(this);
  grid_ = new QTableWidget(this);
  grid_->setObjectName("tblScores");
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->verticalHeader()->hide();
  layout->addWidget(grid_);
  auto* buttons = new QHBoxLayout;
  const auto button = [&](const char* caption, const char* name, void (TfrmCorrectAnswers::*run)()) {
    auto* made = new QPushButton(QString::fromUtf8(caption), this);
    made->setObjectName(QString::fromUtf8(name));
    made->setAutoDefault(false);
    connect(made, &QPushButton::clicked, this, run);
    buttons->addWidget(made);
    return made;
  };
  button("添加答题信息…", "btnAddAnswers", &TfrmCorrectAnswers::AddFiles);
  QPushButton* receive = button("从邮件接收答题信息…", "btnReceiveAnswers", &TfrmCorrectAnswers::ReceiveMail);
  receive->setVisible(mail_ != nullptr);
  export_ = button("导出成绩表…", "btnExportScores", &TfrmCorrectAnswers::ExportTable);
  send_ = button("发送批改信息", "btnSendCorrections", &TfrmCorrectAnswers::SendCorrections);
  send_->setVisible(mail_ != nullptr);
  buttons->addStretch();
  auto* close = new QPushButton(QStringLiteral("关闭"), this);
  close->setObjectName("btnClose");
  close->setAutoDefault(false);
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  buttons->addWidget(close);
  layout->addLayout(buttons);
  ShowTable();
}

// Each failure comes back as "name：reason". Reading is capped at kMaxXmlFileBytes. The correction
// is written beside the answer file with the same stem and the kCorrectionFileExtension.
std::string TfrmCorrectAnswers::CorrectOne(const std::filesystem::path& file, const std::string& address) {
  const std::string name = file.filename().string();
  std::string bytes;
  try {
    bytes = ReadWholeFile(file, kMaxXmlFileBytes);
  } catch (const std::exception& failure) {
    return name + "：" + failure.what();
  }
  std::string error;
  auto corrected = CorrectAnswerFile(bank_, bytes, {}, "", error);
  if (!corrected) return name + "：" + error;
  std::filesystem::path key_file = file;
  key_file.replace_extension(kCorrectionFileExtension);
  if (!WriteFileWhole(key_file, WriteCorrectionFile(corrected->correction), error)) return name + "：" + error;
  TEntry entry{file, key_file, corrected->answers.sheetHash, address};
  // The same answer sheet corrected again replaces its row: one row per sheet.
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    // An empty hash never matches, so such sheets are always appended. When the new entry has no
    // address, the old one is kept. For example, a sheet first received by mail and later added
    // again from disk still goes back to its sender.
    if (!entry.sheetHash.empty() && entries_[i].sheetHash == entry.sheetHash) {
      if (entry.address.empty()) entry.address = entries_[i].address;
      entries_[i] = std::move(entry);
      table_.rows[i] = std::move(corrected->row);
      return "";
    }
  }
  entries_.push_back(std::move(entry));
  table_.rows.push_back(std::move(corrected->row));
  return "";
}

// The busy cursor ends before the table is redrawn and the failure message is shown.
void TfrmCorrectAnswers::Correct(const std::vector<std::filesystem::path>& files) {
  std::vector<std::string> failed;
  {
    const TBusyCursor busy;
    for (const auto& file : files) {
      if (std::string line = CorrectOne(file, ""); !line.empty()) failed.push_back(std::move(line));
    }
  }
  ShowTable();
  if (!failed.empty()) dialogs_.Message("以下答题信息没有批改：\n" + Join(failed, "\n"), kCaption);
}

void TfrmCorrectAnswers::AddFiles() {
  // If ChooseFiles is unset, it counts as no files chosen.
  const auto files = ChooseFiles ? ChooseFiles() : std::vector<std::filesystem::path>{};
  if (!files.empty()) Correct(files);
}

void TfrmCorrectAnswers::ReceiveMail() {
  if (mail_ == nullptr) return;
  std::error_code made;
  std::filesystem::create_directories(received_folder_, made);
  // Each correction goes back to the address its answers came from.
  const TMailImport correct = [&](const std::vector<std::filesystem::path>& files, const std::string& sender) {
    TImportReport report;
    for (const auto& file : files) {
      // The attachment folder is emptied after the receive: the answer and its correction stay here.
      std::string error;
      std::error_code failure;
      const auto copy = CreateFreeFile(received_folder_, file.filename().string(), error);
      std::string line;
      if (!copy) {
        line = file.filename().string() + "：" + error;
      } else {
        std::filesystem::copy_file(file, *copy, std::filesystem::copy_options::overwrite_existing, failure);
        line = failure ? file.filename().string() + "：" + failure.message() : CorrectOne(*copy, sender);
      }
      if (line.empty()) {
        report.lines.push_back(file.filename().string() + "：已批改");
      } else {
        report.lines.push_back(line);
        ++report.failed;
      }
    }
    return report;
  };
  // When ReceivePapers yields nothing, the table is not redrawn and no message is shown.
  const auto received = mail_->ReceivePapers(correct, this, std::to_string(kAnswerMailKind));
  if (!received) return;
  ShowTable();
  if (!received->import.lines.empty()) dialogs_.Message(Join(received->import.lines, "\n"), kCaption);
}

void TfrmCorrectAnswers::ExportTable() {
  if (table_.rows.empty()) {
    dialogs_.Message("还没有批改过答题信息。", kCaption);
    return;
  }
  auto path = dialogs_.SaveFileName("导出成绩表", "成绩表.csv", "成绩表(*.csv)");
  if (!path) return;
  // A name typed without an extension gets ".csv". For example, "scores" becomes "scores.csv".
  if (!path->has_extension()) path->replace_extension(".csv");
  std::string error;
  if (!WriteFileWhole(*path, ScoreTableCsv(table_), error)) {
    dialogs_.Message("成绩表没有导出：" + error, kCaption);
    return;
  }
  dialogs_.Message("导出成功！", kCaption);
}

void TfrmCorrectAnswers::SendCorrections() {
  if (mail_ == nullptr) return;
  if (entries_.empty()) {
    dialogs_.Message("还没有批改过答题信息。", kCaption);
    return;
  }
  TSendJob job;
  job.kind = kCorrectionMailKind;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    TEntry& entry = entries_[i];
    const TScoreRow& row = table_.rows[i];
    // A file from disk does not say where its learner reads mail: the teacher says it, once.
    while (entry.address.empty()) {
      const auto typed = dialogs_.InputText("发送批改信息", "请输入" + row.studentName + "（" + row.studentNumber + "）的邮箱地址：", "");
      if (!typed) return;  // Cancel sends nothing
      if (Trim(*typed).empty()) break;  // this learner is left out
      std::string error;
      const auto addresses = ParseAddressList(*typed, error);
      if (addresses && addresses->size() == 1) {
        entry.address = addresses->front();
      } else {
        dialogs_.Message(addresses ? "只能填写一个邮箱地址。" : error, kCaption);
      }
    }
    if (entry.address.empty()) continue;
    // A learner with no name is sent as "None". The subject is the paper title, then "批改信息", then
    // the name in parentheses, and the only attachment is the correction file.
    job.recipients.push_back({row.studentName.empty() ? "None" : row.studentName, entry.address,
                              row.paperTitle + "批改信息(" + row.studentName + ")", {entry.keyFile}});
  }
  // If every learner was skipped, no mail job is started.
  if (job.recipients.empty()) return;
  mail_->SendJob(std::move(job), this);
}

// The whole grid is cleared and refilled. Fields is given the header's size so that each row lines
// up with the columns.
void TfrmCorrectAnswers::ShowTable() {
  const std::vector<std::string> header = table_.Header();
  grid_->clear();
  grid_->setColumnCount(static_cast<int>(header.size()));
  grid_->setRowCount(static_cast<int>(table_.rows.size()));
  QStringList labels;
  for (const std::string& label : header) labels << ToQt(label);
  grid_->setHorizontalHeaderLabels(labels);
  for (std::size_t r = 0; r < table_.rows.size(); ++r) {
    const std::vector<std::string> fields = TScoreTable::Fields(table_.rows[r], header.size());
    for (std::size_t c = 0; c < fields.size(); ++c) {
      grid_->setItem(static_cast<int>(r), static_cast<int>(c), new QTableWidgetItem(ToQt(fields[c])));
    }
  }
  grid_->resizeColumnsToContents();
  export_->setEnabled(!table_.rows.empty());
  send_->setEnabled(!table_.rows.empty());
}

}  // namespace zidezo::app
