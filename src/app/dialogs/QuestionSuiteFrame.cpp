/*
 * Builds the paper-management pane: a tree of paper classes and papers on the left, and tabs with
 * the answer sheets and question details of the selection on the right. Each change to the tree is
 * first written to the bank through TSuiteStore and then shown, in most cases by Reload(); this
 * covers adding, renaming, deleting, reordering and dragging a paper to another class. Reload()
 * rebuilds the tree from LoadPaperTree and selects the previous node again. Tree items carry their
 * kind, ID and owner in item data roles, and Own() uses the owner to decide which nodes this
 * learner may change. Papers arrive by file import or mail and leave by export or mail, through
 * ImportQuietly and PackSelectedPaper.
 */
#include "dialogs/QuestionSuiteFrame.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTreeWidgetItemIterator>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <set>

#include "base/Clock.h"
#include "base/Text.h"
#include "controls/BusyCursor.h"
#include "data/AdoChannel.h"
#include "data/SampleBank.h"
#include "dialogs/CorrectAnswersDialog.h"
#include "dialogs/MailWindows.h"
#include "dialogs/QuestionListModel.h"
#include "exercises/bank/SuiteStore.h"
#include "exercises/bank/Vocabulary.h"
#include "exercises/composition/PaperTree.h"
#include "exercises/files/FileNames.h"
#include "exercises/files/ImportFiles.h"
#include "exercises/files/PaperFile.h"
#include "exercises/mail/MailOptions.h"
#include "exercises/mail/MailTag.h"
#include "reciting/engine/EngineServices.h"

namespace zidezo::app {

using namespace zidezo::exercises;

namespace {

constexpr const char* kCaption = "提醒";
QString ToQt(const std::string& text) { return QString::fromStdString(text); }
// Titles of classes and papers hold at most 60 characters.
std::string ShortTitle(const std::string& title) { return ToQt(Trim(title)).left(60).toStdString(); }

}  // namespace

// Drag and drop is enabled with a move action, but dropEvent never lets Qt move items itself; the
// frame decides through CanDrop and OnDrop.
TSuiteTree::TSuiteTree(QWidget* parent) : QTreeWidget(parent) {
  setDragEnabled(true);
  setAcceptDrops(true);
  setDropIndicatorShown(true);
  setDragDropMode(QAbstractItemView::DragDrop);
  setDefaultDropAction(Qt::MoveAction);
}

QStringList TSuiteTree::mimeTypes() const { return {QString::fromLatin1(kPaperFormat)}; }

// Only a single dragged item can produce drag data, so a multiple selection drags nothing.
QMimeData* TSuiteTree::mimeData(const QList<QTreeWidgetItem*>& items) const {
  return items.size() == 1 ? DragData(items.front()) : nullptr;
}

// The payload is "<address of this tree>:<paper ID>" in kPaperFormat. Root and class items give no
// data, so only papers can be dragged.
QMimeData* TSuiteTree::DragData(QTreeWidgetItem* paper) const {
  if (paper == nullptr || paper->data(0, TFmeQuestionSuite::kKindRole).toInt() != TFmeQuestionSuite::kPaper) return nullptr;
  auto* data = new QMimeData;
  const QString mark = QString::number(reinterpret_cast<quintptr>(this));
  data->setData(QString::fromLatin1(kPaperFormat),
                (mark + ':' + QString::number(paper->data(0, TFmeQuestionSuite::kIdRole).toInt())).toLatin1());
  return data;
}

QTreeWidgetItem* TSuiteTree::DraggedPaper(const QMimeData* data) const {
  if (data == nullptr || !data->hasFormat(QString::fromLatin1(kPaperFormat))) return nullptr;
  const QList<QByteArray> parts = data->data(QString::fromLatin1(kPaperFormat)).split(':');
  // A payload is refused unless its first part equals this tree's own address, which keeps out
  // drags started elsewhere.
  if (parts.size() != 2 || parts[0] != QByteArray::number(reinterpret_cast<quintptr>(this))) return nullptr;
  bool number = false;
  const int paper = parts[1].toInt(&number);
  if (!number) return nullptr;
  // The paper is found again by its ID in the current items rather than read back as a pointer, so
  // a paper no longer in the tree yields nullptr.
  for (QTreeWidgetItemIterator it(const_cast<TSuiteTree*>(this)); *it; ++it) {
    if ((*it)->data(0, TFmeQuestionSuite::kKindRole).toInt() == TFmeQuestionSuite::kPaper &&
        (*it)->data(0, TFmeQuestionSuite::kIdRole).toInt() == paper) {
      return *it;
    }
  }
  return nullptr;
}

// Entering accepts any drag of one of this tree's papers; dragMoveEvent decides whether the item
// under the cursor takes it.
void TSuiteTree::dragEnterEvent(QDragEnterEvent* event) {
  if (DraggedPaper(event->mimeData()) != nullptr) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void TSuiteTree::dragMoveEvent(QDragMoveEvent* event) {
  QTreeWidgetItem* target = itemAt(event->position().toPoint());
  // With no CanDrop callback set, nothing can be dropped.
  if (CanDrop && CanDrop(DraggedPaper(event->mimeData()), target)) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void TSuiteTree::dropEvent(QDropEvent* event) {
  QTreeWidgetItem* target = itemAt(event->position().toPoint());
  QTreeWidgetItem* paper = DraggedPaper(event->mimeData());
  // The tree is never moved by Qt: the frame moves the paper in the bank and shows the result.
  event->setDropAction(Qt::IgnoreAction);
  event->accept();
  // The event is accepted with IgnoreAction even when the drop is refused. OnDrop runs only if
  // CanDrop still agrees at the drop point.
  if (CanDrop && CanDrop(paper, target) && OnDrop) OnDrop(paper, target);
}

// The detail model is created in the initializer list so that BuildDetailPage, called from the
// body, can attach it to the view.
TFmeQuestionSuite::TFmeQuestionSuite(TAdoChannel& bank, int learner, std::vector<std::string> type_order, IEngineDialogs& dialogs,
                                     QWidget* parent)
    : QWidget(parent),
      bank_(bank),
      learner_(learner),
      dialogs_(dialogs),
      detail_model_(new TQuestionListModel(std::move(type_order), this, TQuestionListModel::TKind::Details)) {
  setObjectName("fmeQuestionSuite");
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* left = new QVBoxLayout;
  // Papers arrive by file and by mail: those two commands have a row of their own, so that they
  // never fold into the overflow; the tree's commands follow in a second row.
  auto* arrivals = new QToolBar(this);
  arrivals->setObjectName("tbArrivals");
  QAction* import = arrivals->addAction(QString::fromUtf8(exercises::kImportCommandCaption));
  import->setObjectName(QString::fromUtf8(exercises::kImportCommandCaption));
  connect(import, &QAction::triggered, this, [this] { ChooseFilesToImport(); });
  // Receiving and sending by mail stay hidden until SetMail supplies a mail window.
  receive_ = arrivals->addAction(QStringLiteral("接收试卷和批改信息"));
  receive_->setObjectName(QStringLiteral("接收试卷和批改信息"));
  receive_->setVisible(false);
  connect(receive_, &QAction::triggered, this, [this] { ReceiveMail(); });
  left->addWidget(arrivals);
  // The teacher's desk has a row of its own too: the learner's two commands stay in view.
  auto* teacher = new QToolBar(this);
  teacher->setObjectName("tbTeacher");
  QAction* correct = teacher->addAction(QStringLiteral("批改答题信息…"));
  correct->setObjectName(QStringLiteral("批改答题信息"));
  connect(correct, &QAction::triggered, this, [this] { OpenCorrections(); });
  left->addWidget(teacher);
  auto* commands = new QToolBar(this);
  commands->setObjectName("tbSuite");
  const std::pair<const char*, std::function<void()>> actions[] = {
      {"增加类别", [this] { AddClass(); }},   {"修改名称", [this] { Rename(); }},    {"删除节点", [this] { DeleteNode(); }},
      {"上移结点", [this] { MoveNode(-1); }}, {"下移结点", [this] { MoveNode(1); }},
  };
  for (const auto& [caption, run] : actions) {
    QAction* action = commands->addAction(QString::fromUtf8(caption));
    action->setObjectName(QString::fromUtf8(caption));
    connect(action, &QAction::triggered, this, run);
  }
  left->addWidget(commands);
  tree_ = new TSuiteTree(this);
  tree_->setObjectName("tvSuite");
  tree_->setHeaderHidden(true);
  // Drops go through MayDrop and MovePaper. MovePaper checks again against items it looks up by
  // ID.
  tree_->CanDrop = [this](QTreeWidgetItem* paper, QTreeWidgetItem* target) { return MayDrop(paper, target); };
  tree_->OnDrop = [this](QTreeWidgetItem* paper, QTreeWidgetItem* target) {
    MovePaper(paper->data(0, kIdRole).toInt(), target->data(0, kIdRole).toInt());
  };
  tree_->setContextMenuPolicy(Qt::ActionsContextMenu);
  // Exporting and sending papers are context-menu actions of the tree. Both are enabled only while
  // a paper with a positive ID is current.
  export_paper_ = new QAction(QStringLiteral("导出试卷…"), tree_);
  export_paper_->setObjectName("actExportPaper");
  connect(export_paper_, &QAction::triggered, this, [this] { ExportPaper(); });
  send_paper_ = new QAction(QStringLiteral("发送试卷…"), tree_);
  send_paper_->setObjectName("actSendPaper");
  send_paper_->setVisible(false);
  connect(send_paper_, &QAction::triggered, this, [this] { SendPaper(); });
  tree_->addActions({export_paper_, send_paper_});
  left->addWidget(tree_);
  layout->addLayout(left, 2);

  tabs_ = new QTabWidget(this);
  sheets_ = new QTreeWidget(tabs_);
  sheets_->setObjectName("lvAnswer");
  sheets_->setRootIsDecorated(false);
  sheets_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  sheets_->setHeaderLabels({"答卷编号", "题目数量", "正确数量", "得分", "答题用时(分)", "答题日期", "批改情况"});
  sheets_->setContextMenuPolicy(Qt::ActionsContextMenu);
  auto* details = new QAction(QStringLiteral("答卷详情"), sheets_);
  details->setObjectName("actSheetDetails");
  connect(details, &QAction::triggered, this, [this] { ShowSheetDetails(); });
  auto* review = new QAction(QStringLiteral("复习"), sheets_);
  review->setObjectName("actReview");
  connect(review, &QAction::triggered, this, [this] { ReviewSheet(); });
  auto* remove = new QAction(QStringLiteral("删除答卷"), sheets_);
  remove->setObjectName("actDeleteSheet");
  connect(remove, &QAction::triggered, this, [this] { DeleteSheet(); });
  sheets_->addActions({details, review, remove});
  connect(sheets_, &QTreeWidget::itemDoubleClicked, this, [this] { ShowSheetDetails(); });
  tabs_->addTab(sheets_, QStringLiteral("试题答卷"));
  tabs_->addTab(BuildDetailPage(), QStringLiteral("题目明细"));
  // When the user switches to the details tab, it loads the current paper's questions.
  // ShowSheetDetails sets switching_ while it switches tabs, so this handler does not replace its
  // sheet details.
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
    if (index == 1 && !switching_) ShowPaperDetails();
  });
  layout->addWidget(tabs_, 3);

  // This handler runs for every new current item, including those set by Reload. It therefore
  // needs export_paper_, send_paper_ and sheets_ already built, which is why Reload is called
  // last.
  connect(tree_, &QTreeWidget::currentItemChanged, this, [this] {
    // The browse paper is every learner's own scratch paper: it is not handed out.
    const bool paper = SelectedPaper() > 0;
    export_paper_->setEnabled(paper);
    send_paper_->setEnabled(paper);
    LoadSheets();
    emit selectionChanged();
  });
  connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    // A double click on a paper emits paperChosen with its ID; classes and the root emit nothing.
    if (item->data(0, kKindRole).toInt() == kPaper) emit paperChosen(item->data(0, kIdRole).toInt());
  });
  Reload();
}

QWidget* TFmeQuestionSuite::BuildDetailPage() {
  auto* page = new QWidget(tabs_);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  auto* commands = new QToolBar(page);
  commands->setObjectName("tbDetails");
  key_review_ = commands->addAction(QStringLiteral("重点复习"));
  key_review_->setObjectName("actKeyReview");
  key_review_->setVisible(false);  // only over the details of answer sheets
  // Emits only when some selected detail row comes from an answer sheet; see SelectedAnswers.
  connect(key_review_, &QAction::triggered, this, [this] {
    if (auto answers = SelectedAnswers(); !answers.empty()) emit keyReview(answers);
  });
  QAction* choose = commands->addAction(QStringLiteral("选做"));
  choose->setObjectName("actChooseQuestions");
  connect(choose, &QAction::triggered, this, [this] {
    if (auto chosen = SelectedDetails(); !chosen.empty()) emit questionsChosen(chosen);
  });
  QAction* add = commands->addAction(QStringLiteral("添加到试卷"));
  add->setObjectName("actDetailAddToPaper");
  connect(add, &QAction::triggered, this, [this] {
    if (auto chosen = SelectedDetails(); !chosen.empty()) emit addToPaper(chosen);
  });
  score_ = new QLabel(page);
  score_->setObjectName("lblScore");
  commands->addWidget(score_);
  column->addWidget(commands);
  details_ = new QTableView(page);
  details_->setObjectName("lvDetail");
  details_->setModel(detail_model_);
  details_->setSelectionBehavior(QAbstractItemView::SelectRows);
  details_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  details_->setSortingEnabled(false);
  details_->verticalHeader()->hide();
  details_->horizontalHeader()->setSectionsClickable(true);
  // Each column as wide as its widest text, the heading included ("最后做题时间" is never cut).
  details_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // The view's own sorting is off, and a header click always asks the model for ascending order.
  // The model remembers the column, so the next FillDetails keeps it.
  connect(details_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
    detail_model_->sort(section, Qt::AscendingOrder);
  });
  column->addWidget(details_);
  return page;
}

// When sheets is true, LoadSheetDetails runs over the given sheet IDs; otherwise LoadPaperDetails
// runs over the first ID, or 0 when there is none. On failure the error is shown and the model,
// marks and score label keep their previous state. The score is cleared here; ShowSheetDetails
// sets it afterwards for a single sheet.
void TFmeQuestionSuite::FillDetails(bool sheets, const std::vector<int>& ids) {
  std::vector<std::unique_ptr<TQuestion>> rows;
  std::string error;
  const bool loaded = sheets ? LoadSheetDetails(bank_, learner_, ids, rows, error)
                             : LoadPaperDetails(bank_, learner_, ids.empty() ? 0 : ids.front(), rows, error);
  if (!loaded) {
    dialogs_.Message(error, kCaption);
    return;
  }
  detail_model_->SetShowMarks(sheets);
  detail_model_->SetQuestions(std::move(rows));
  key_review_->setVisible(sheets);
  score_->clear();
}

void TFmeQuestionSuite::ShowSheetDetails() {
  std::vector<int> ids;
  // The selected sheets are used first, and with none selected, the current sheet. The IDs are
  // sorted so LoadSheetDetails gets them in ascending order whatever the order of selection.
  for (const QTreeWidgetItem* item : sheets_->selectedItems()) ids.push_back(item->data(0, Qt::UserRole).toInt());
  if (ids.empty() && SelectedSheet() > 0) ids.push_back(SelectedSheet());
  if (ids.empty()) return;
  std::sort(ids.begin(), ids.end());
  FillDetails(true, ids);
  // A score is shown only for a single sheet, copied from the fourth column of that sheet's row.
  if (ids.size() == 1) {
    for (int i = 0; i < sheets_->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* line = sheets_->topLevelItem(i);
      if (line->data(0, Qt::UserRole).toInt() == ids.front()) score_->setText(QStringLiteral("分数：") + line->text(3));
    }
  }
  // Setting the tab while switching_ is true keeps the currentChanged handler from loading the
  // paper's details over these.
  switching_ = true;
  tabs_->setCurrentIndex(1);
  switching_ = false;
}

// When a class or the root is current, the detail list is emptied instead, and the review command
// and score are hidden and cleared.
void TFmeQuestionSuite::ShowPaperDetails() {
  if (const int paper = SelectedPaper(); paper > 0) {
    FillDetails(false, {paper});
  } else {
    detail_model_->SetQuestions({});
    key_review_->setVisible(false);
    score_->clear();
  }
}

std::vector<int> TFmeQuestionSuite::SelectedDetailRows() const {
  std::vector<int> rows;
  for (const QModelIndex& index : details_->selectionModel()->selectedRows()) rows.push_back(index.row());
  // selectedRows gives rows in selection order; sorting makes the chosen questions follow the
  // list's order.
  std::sort(rows.begin(), rows.end());
  return rows;
}

std::vector<TChosenQuestion> TFmeQuestionSuite::SelectedDetails() const {
  std::vector<TChosenQuestion> chosen;
  std::set<int> seen;  // a question answered on two sheets is added once
  for (int row : SelectedDetailRows()) {
    const TQuestion& question = detail_model_->At(row);
    // The second member records whether QuestionSuiteFlag is nonzero.
    if (seen.insert(question.QuestionID).second) chosen.push_back({question.QuestionID, question.QuestionSuiteFlag != 0});
  }
  return chosen;
}

// Groups the selected rows by answer sheet, in the order each sheet first appears. For example,
// rows of sheets 9, 4, 9 give {9: [q1, q3]} then {4: [q2]}. Rows with SheetID <= 0, as in a
// paper's details, are skipped.
std::vector<std::pair<int, std::vector<int>>> TFmeQuestionSuite::SelectedAnswers() const {
  std::vector<std::pair<int, std::vector<int>>> answers;
  for (int row : SelectedDetailRows()) {
    const TQuestion& question = detail_model_->At(row);
    if (question.SheetID <= 0) continue;
    auto line = std::find_if(answers.begin(), answers.end(), [&](const auto& entry) { return entry.first == question.SheetID; });
    if (line == answers.end()) line = answers.insert(answers.end(), {question.SheetID, {}});
    line->second.push_back(question.QuestionID);
  }
  return answers;
}

bool TFmeQuestionSuite::Own(const QTreeWidgetItem* item) const {
  // An item belongs to this learner when its owner role equals learner_. While the frame itself
  // runs as kSharedLearner, nothing counts as its own, so no node can be changed from there.
  return item != nullptr && item->data(0, kOwnerRole).toInt() == learner_ && learner_ != kSharedLearner;
}

// The key and folder are used by every later import; the folder is also the scratch folder for
// packing and the answers folder when there is no mail window.
void TFmeQuestionSuite::SetFileImport(std::string key, std::filesystem::path temp_folder) {
  import_key_ = std::move(key);
  import_temp_ = std::move(temp_folder);
}

void TFmeQuestionSuite::ChooseFilesToImport() {
  const QStringList chosen = QFileDialog::getOpenFileNames(this, QString::fromUtf8(exercises::kImportCommandCaption), QString(),
                                                           ToQt(exercises::PaperFileFilter()));
  std::vector<std::filesystem::path> files;
  for (const QString& file : chosen) files.emplace_back(file.toStdString());
  // Cancelling the file dialog gives an empty list, and nothing is imported.
  if (!files.empty()) ImportPaperFiles(files);
}

exercises::TImportReport TFmeQuestionSuite::ImportQuietly(const std::vector<std::filesystem::path>& files) {
  const TBusyCursor busy;
  // Imports under a busy cursor, with the learner, import key, today's day number and temp folder,
  // and shows nothing. ReceiveMail calls it for mailed files, and ShowImport displays the report.
  return exercises::ImportFiles(bank_, {learner_, import_key_, DayOf(Now()), import_temp_}, files);
}

void TFmeQuestionSuite::ShowImport(const exercises::TImportReport& report) {
  // The tree is reloaded before the last imported paper is selected, since the new papers exist
  // only in the bank until then. The per-file lines are appended to the summary only when some
  // file failed.
  Reload();
  if (report.lastPaper > 0) Select(kPaper, report.lastPaper);
  std::string message = report.Summary();
  if (report.failed > 0) {
    for (const std::string& line : report.lines) message += "\n" + line;
  }
  dialogs_.Message(message, kCaption);
}

void TFmeQuestionSuite::ImportPaperFiles(const std::vector<std::filesystem::path>& files) {
  ShowImport(ImportQuietly(files));
}

void TFmeQuestionSuite::SetMail(TMailWindows* mail) {
  mail_ = mail;
  // Both mail commands show exactly while a mail window is set.
  receive_->setVisible(mail_ != nullptr);
  send_paper_->setVisible(mail_ != nullptr);
}

std::optional<std::string> TFmeQuestionSuite::PackSelectedPaper(std::string& title) {
  const int paper = SelectedPaper();
  if (paper <= 0) return std::nullopt;
  // The title names the file, and "试卷" is used when the query gives no text.
  title = bank_.QueryText("select Title from Suite where SuiteID = ?", {Int(paper)}).value_or("试卷");
  // The learner chooses whether answers go with the paper, and cancelling ends packing. Choosing
  // the second answer, without answers, passes true to PackPaperFile.
  const auto keys = dialogs_.Choice("试卷的答案", {"包含答案和解析", "不含答案（收卷批改后再发批改信息）"}, 0);
  if (!keys) return std::nullopt;
  std::string error;
  std::optional<std::string> bytes;
  {
    const TBusyCursor busy;
    // Packing uses the import temp folder if one is set, otherwise the system temp directory.
    const std::filesystem::path temp = import_temp_.empty() ? std::filesystem::temp_directory_path() : import_temp_;
    bytes = PackPaperFile(bank_.FileName(), paper, *keys == 1, temp, error);
  }
  // On failure the message is shown here and nullopt is returned, so callers just stop.
  if (!bytes) dialogs_.Message("试卷没有打包：" + error, kCaption);
  return bytes;
}

void TFmeQuestionSuite::ExportPaper() {
  std::string title;
  const auto bytes = PackSelectedPaper(title);
  if (!bytes) return;
  auto path = dialogs_.SaveFileName("导出试卷", CleanFileName(title) + kPaperFileExtension, "试卷文件(*.crs)");
  if (!path) return;
  // A name typed without an extension gets kPaperFileExtension.
  if (!path->has_extension()) path->replace_extension(kPaperFileExtension);
  std::string error;
  if (!WriteFileWhole(*path, *bytes, error)) {
    dialogs_.Message("试卷没有导出：" + error, kCaption);
    return;
  }
  dialogs_.Message("导出成功！", kCaption);
}

void TFmeQuestionSuite::SendPaper() {
  if (mail_ == nullptr || SelectedPaper() <= 0) return;
  std::vector<std::string> addresses;
  // Asks until the text parses to at least one address, and cancel or a blank entry ends sending.
  // A failed parse shows the parser's error, and an empty parse asks for one address. Either way
  // the typed text prefills the next prompt. A good list is kept, joined with ", ", for the next
  // send.
  while (addresses.empty()) {
    const auto typed = dialogs_.InputText("发送试卷", "请输入学生的邮箱地址（多个地址用逗号分开）：", paper_addresses_);
    if (!typed || Trim(*typed).empty()) return;
    std::string error;
    const auto parsed = ParseAddressList(*typed, error);
    if (!parsed || parsed->empty()) {
      dialogs_.Message(parsed ? "请输入至少一个邮箱地址。" : error, kCaption);
      paper_addresses_ = *typed;
      continue;
    }
    addresses = *parsed;
    paper_addresses_ = Join(addresses, ", ");
  }
  std::string title;
  const auto bytes = PackSelectedPaper(title);
  if (!bytes) return;
  std::string error;
  // The attachment folder is created if missing, and an error from that is not checked. Only a
  // failed file creation or write stops the send with a message.
  const std::filesystem::path folder = mail_->Services().paths.Attachment();
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  const auto file = CreateFreeFile(folder, CleanFileName(title) + kPaperFileExtension, error);
  if (!file || !WriteFileWhole(*file, *bytes, error)) {
    dialogs_.Message("试卷没有发送：" + error, kCaption);
    return;
  }
  // The job carries the single packed file to all parsed addresses under the paper's title.
  mail_->SendJob(FilesJob(kPaperMailKind, addresses, title, {*file}), this);
}

TfrmCorrectAnswers* TFmeQuestionSuite::OpenCorrections() {
  // The corrections window is made once and kept as a child, so later calls show and raise the
  // same window. Its folder of received answers is fixed at creation, so a mail window set
  // afterwards by SetMail does not change it.
  if (corrections_ == nullptr) {
    const std::filesystem::path received =
        mail_ != nullptr ? mail_->Services().paths.UserFolder(learner_) / "Answers" : import_temp_ / "Answers";
    corrections_ = new TfrmCorrectAnswers(bank_, dialogs_, mail_, received, this);
  }
  corrections_->show();
  corrections_->raise();
  corrections_->activateWindow();
  return corrections_;
}

void TFmeQuestionSuite::ReceiveMail() {
  if (mail_ == nullptr) return;
  // Mailed files are imported by ImportQuietly as they are received, and the sender is not used.
  const auto report = mail_->ReceivePapers(
      [this](const std::vector<std::filesystem::path>& files, const std::string& /*sender*/) { return ImportQuietly(files); }, this);
  // Whatever was imported shows, also when the mailbox failed halfway.
  if (report && !report->import.lines.empty()) ShowImport(report->import);
}

void TFmeQuestionSuite::Fail(const std::string& what) {
  // Appends the bank's last error to the message, when there is one.
  const std::string reason = bank_.LastError();
  dialogs_.Message(reason.empty() ? what : what + "：" + reason, kCaption);
}

bool TFmeQuestionSuite::Reload() {
  TPaperTree model;
  std::string error;
  if (!LoadPaperTree(bank_, learner_, model, error)) {
    dialogs_.Message(error, kCaption);
    return false;
  }
  // The current node's kind and ID are read before clear() deletes every item. They are used to
  // select the same node in the new tree, falling back to the root.
  const QTreeWidgetItem* current = tree_->currentItem();
  const int kind = current ? current->data(0, kKindRole).toInt() : kRoot;
  const int id = current ? current->data(0, kIdRole).toInt() : 0;
  tree_->clear();
  // Root, classes and papers carry their kind and ID. Only classes and papers carry the owner that
  // Own() compares with the learner.
  auto* root = new QTreeWidgetItem(tree_, {ToQt(model.root.Title)});
  root->setData(0, kKindRole, kRoot);
  root->setData(0, kIdRole, model.root.ID);
  for (const TPaperClassNode& node : model.classes) {
    auto* item = new QTreeWidgetItem(root, {ToQt(node.info.Title)});
    item->setData(0, kKindRole, kClass);
    item->setData(0, kIdRole, node.info.ID);
    item->setData(0, kOwnerRole, node.info.UserID);
    for (const TQuestionSuite& paper : node.papers) {
      auto* leaf = new QTreeWidgetItem(item, {ToQt(PaperText(paper))});
      leaf->setData(0, kKindRole, kPaper);
      leaf->setData(0, kIdRole, paper.SuiteID);
      leaf->setData(0, kOwnerRole, paper.UserID);
    }
  }
  tree_->expandAll();
  // Selecting sets the current item, which fires the currentItemChanged handler and reloads the
  // sheet list.
  if (!Select(static_cast<TNodeKind>(kind), id)) tree_->setCurrentItem(root);
  return true;
}

QTreeWidgetItem* TFmeQuestionSuite::FindNode(TNodeKind kind, int id) const {
  for (QTreeWidgetItemIterator it(tree_); *it; ++it) {
    // The root matches by kind alone; classes and papers must match both kind and ID, so a class
    // and a paper with the same ID number are never confused.
    if ((*it)->data(0, kKindRole).toInt() == kind && (kind == kRoot || (*it)->data(0, kIdRole).toInt() == id)) return *it;
  }
  return nullptr;
}

bool TFmeQuestionSuite::Select(TNodeKind kind, int id) {
  QTreeWidgetItem* item = FindNode(kind, id);
  if (item == nullptr) return false;
  tree_->setCurrentItem(item);
  return true;
}

int TFmeQuestionSuite::SelectedPaper() const {
  const QTreeWidgetItem* item = tree_->currentItem();
  // Gives 0 unless a paper is current, and callers test for a positive ID.
  return item && item->data(0, kKindRole).toInt() == kPaper ? item->data(0, kIdRole).toInt() : 0;
}

int TFmeQuestionSuite::SelectedClass() const {
  const QTreeWidgetItem* item = tree_->currentItem();
  return item && item->data(0, kKindRole).toInt() == kClass ? item->data(0, kIdRole).toInt() : 0;
}

int TFmeQuestionSuite::SelectedSheet() const {
  const QTreeWidgetItem* item = sheets_->currentItem();
  return item ? item->data(0, Qt::UserRole).toInt() : 0;
}

void TFmeQuestionSuite::LoadSheets() {
  sheets_->clear();
  const QTreeWidgetItem* item = tree_->currentItem();
  const int kind = item ? item->data(0, kKindRole).toInt() : kRoot;
  const int id = item ? item->data(0, kIdRole).toInt() : 0;
  std::vector<TSheetRow> rows;
  std::string error;
  // The root passes class 0 and paper -1, a class passes its ID and -1, and a paper passes 0 and
  // its ID.
  if (!exercises::LoadSheets(bank_, learner_, kind == kClass ? id : 0, kind == kPaper ? id : -1, rows, error)) {
    dialogs_.Message(error, kCaption);
    return;
  }
  for (const TSheetRow& row : rows) {
    // Sheet IDs show as eight digits, zero padded. The plain ID goes to Qt::UserRole for
    // SelectedSheet and ShowSheetDetails.
    auto* line = new QTreeWidgetItem(sheets_, {QStringLiteral("%1").arg(row.ID, 8, 10, QLatin1Char('0')),
                                               QString::number(row.QuestionCount), QString::number(row.CorrectCount),
                                               QString::number(row.Score()), QString::number(row.Minutes()),
                                               TQuestionListModel::DateText(static_cast<int>(row.FinishDate)),
                                               ToQt(AmendTitle(row.AMend))});
    line->setData(0, Qt::UserRole, row.ID);
  }
}

void TFmeQuestionSuite::AddClass() {
  const QTreeWidgetItem* item = tree_->currentItem();
  // Classes are added only under the root, so the command does nothing while a class or paper is
  // current.
  if (item != nullptr && item->data(0, kKindRole).toInt() != kRoot) return;
  const auto title = dialogs_.InputText("输入标题", "请输入标题:     ", "");
  if (!title || Trim(*title).empty()) return;  // a blank title changes nothing
  const auto made = TSuiteStore(bank_).AddClass(learner_, ShortTitle(*title));
  if (!made) {
    Fail("类别没有增加");
    return;
  }
  Reload();
  // The new class is selected after the reload, using the ID the store returned.
  Select(kClass, *made);
}

void TFmeQuestionSuite::Rename() {
  QTreeWidgetItem* item = tree_->currentItem();
  if (item == nullptr || item->data(0, kKindRole).toInt() == kRoot || !Own(item)) return;
  const bool is_class = item->data(0, kKindRole).toInt() == kClass;
  const int id = item->data(0, kIdRole).toInt();
  // Classes show their bare title. The tree shows a paper as PaperText, so its title is read from
  // the bank for editing, limited to the learner's own papers. The shown text is used if the query
  // gives none.
  std::string current = item->text(0).toStdString();
  if (!is_class) {
    current = bank_.QueryText("select Title from Suite where SuiteID = ? and UserID = ?", {Int(id), Int(learner_)}).value_or(current);
  }
  const auto title = dialogs_.InputText("输入标题", "请输入标题:     ", current);
  // Cancel, a blank entry or an unchanged title leaves the bank untouched.
  if (!title || Trim(*title).empty() || *title == current) return;
  TSuiteStore store(bank_);
  const std::string text = ShortTitle(*title);
  if (!(is_class ? store.RenameClass(learner_, id, text) : store.RenamePaper(learner_, id, text))) {
    Fail("名称没有修改");
    return;
  }
  Reload();
}

void TFmeQuestionSuite::DeleteNode() {
  QTreeWidgetItem* item = tree_->currentItem();
  if (item == nullptr || item->data(0, kKindRole).toInt() == kRoot) return;
  // The template learner's classes and papers are shared: nobody deletes them here.
  if (!Own(item)) return;
  const bool is_class = item->data(0, kKindRole).toInt() == kClass;
  const int id = item->data(0, kIdRole).toInt();
  // The question defaults to no, and only a confirmed delete reaches the store.
  if (!dialogs_.Question(is_class ? "您是否删除这个类别？" : "您是否删除这个试卷？", kCaption, false)) return;
  TSuiteStore store(bank_);
  if (!(is_class ? store.DeleteClass(learner_, id) : store.DeletePaper(learner_, id))) {
    Fail(is_class ? "类别没有删除" : "试卷没有删除");
    return;
  }
  Reload();
}

void TFmeQuestionSuite::MoveNode(int step) {
  QTreeWidgetItem* item = tree_->currentItem();
  // Only the root has no parent, and it never moves.
  if (item == nullptr || item->parent() == nullptr) return;
  QTreeWidgetItem* parent = item->parent();
  const int index = parent->indexOfChild(item);
  const int other = index + step;
  if (other < 0 || other >= parent->childCount()) return;
  // The shared classes and papers keep their places: their order is every learner's.
  if (!Own(item) || !Own(parent->child(other))) return;
  // Decide the new order of the learner's own siblings, store it, then show it.
  std::vector<int> ids;
  // Builds the order with the two positions swapped, keeping only the learner's own nodes. For
  // example, with children A(own), B(shared), C(own), D(own), moving C down (index 2, other 3)
  // gives ids [A, D, C].
  for (int i = 0; i < parent->childCount(); ++i) {
    const int at = i == index ? other : (i == other ? index : i);
    if (Own(parent->child(at))) ids.push_back(parent->child(at)->data(0, kIdRole).toInt());
  }
  TSuiteStore store(bank_);
  const bool classes = item->data(0, kKindRole).toInt() == kClass;
  if (!(classes ? store.RenumberClasses(learner_, ids) : store.RenumberPapers(learner_, ids))) {
    Fail("次序没有保存");
    return;
  }
  // The item moves in the tree only after the bank stores the order, without a reload, and stays
  // current.
  QTreeWidgetItem* moved = parent->takeChild(index);
  parent->insertChild(other, moved);
  tree_->setCurrentItem(moved);
}

bool TFmeQuestionSuite::MayDrop(QTreeWidgetItem* paper, QTreeWidgetItem* target) const {
  // A drop is allowed only for the learner's own paper onto another of the learner's own classes.
  // Its present class, a paper and the root are all refused.
  return paper != nullptr && target != nullptr && paper->data(0, kKindRole).toInt() == kPaper && Own(paper) &&
         target->data(0, kKindRole).toInt() == kClass && Own(target) && paper->parent() != target;
}

bool TFmeQuestionSuite::MovePaper(int paper, int class_id) {
  QTreeWidgetItem* item = FindNode(kPaper, paper);
  QTreeWidgetItem* target = FindNode(kClass, class_id);
  if (!MayDrop(item, target)) {
    dialogs_.Message("试卷只能移到您自己的另一个类别里。", kCaption);
    return false;
  }
  // The moved paper is numbered last in the target class, after each paper already there. The move
  // and the renumbering run inside one InTransaction call, and both must succeed.
  std::vector<int> siblings;
  for (int i = 0; i < target->childCount(); ++i) siblings.push_back(target->child(i)->data(0, kIdRole).toInt());
  siblings.push_back(paper);
  TSuiteStore store(bank_);
  const bool moved = bank_.InTransaction([&] { return store.MovePaper(learner_, paper, class_id) && store.RenumberPapers(learner_, siblings); });
  if (!moved) {
    Fail("试卷没有移动");
    return false;
  }
  Reload();
  Select(kPaper, paper);
  return true;
}

void TFmeQuestionSuite::DeleteSheet() {
  const int sheet = SelectedSheet();
  if (sheet <= 0) return;
  if (!dialogs_.Question("您是否删除这份答卷？", kCaption, false)) return;
  if (!TSuiteStore(bank_).DeleteSheet(learner_, sheet)) {
    Fail("答卷没有删除");
    return;
  }
  // Only the sheet list is reloaded; the tree and the details tab stay as they are.
  LoadSheets();
}

void TFmeQuestionSuite::ReviewSheet() {
  // Emits sheetReview only when a sheet with a positive ID is current.
  if (const int sheet = SelectedSheet(); sheet > 0) emit sheetReview(sheet);
}

}  // namespace zidezo::app
