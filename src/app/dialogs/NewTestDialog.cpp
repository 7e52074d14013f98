/*
 * Runs the dialog where a learner opens an exercise bank, narrows its questions by subject, scope
 * and filter, and then takes, browses or files the chosen ones. The constructor builds the
 * widgets, then opens the bank named in the settings. OpenBank swaps in a new channel, rebuilds
 * the paper manager and the subject tree, and the tree triggers RefreshList, which reloads the
 * question model through ListQuestions. selection_order_ records rows in the order the learner
 * picked them, so Chosen() keeps that order. Every way of starting a test ends in Finish, which
 * fills result_ and accepts; Cancel is the only other way out.
 */
#include "dialogs/NewTestDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <filesystem>

#include "base/Clock.h"
#include "controls/BusyCursor.h"
#include "data/AdoChannel.h"
#include "data/SampleBank.h"
#include "dialogs/QuestionFilterDialog.h"
#include "dialogs/QuestionListModel.h"
#include "dialogs/QuestionSuiteFrame.h"
#include "exercises/bank/ExerciseBank.h"
#include "exercises/bank/QuestionHistory.h"
#include "exercises/bank/SuiteStore.h"
#include "exercises/bank/Vocabulary.h"
#include "exercises/composition/PaperTree.h"
#include "learners/DataCenter.h"
#include "learners/User.h"
#include "reciting/engine/EngineServices.h"

namespace zidezo::app {

using namespace zidezo::exercises;

namespace {

// Caption of every message box this dialog raises.
constexpr const char* kCaption = "提醒";
// Item data role under which each subject tree item stores its subject code; RefreshList,
// SelectSubject and ClearSubjectHistory read it back.
constexpr int kCodeRole = Qt::UserRole;
QString ToQt(const std::string& text) { return QString::fromStdString(text); }

// Mirrors the subject tree depth-first under parent, in the order of node.children, giving each
// item its title and its code in kCodeRole; the parent item owns the items created here.
void AddSubjectNodes(QTreeWidgetItem* parent, const TSubjectNode& node) {
  for (const TSubjectNode& child : node.children) {
    auto* item = new QTreeWidgetItem(parent, {ToQt(child.title)});
    item->setData(0, kCodeRole, ToQt(child.code));
    AddSubjectNodes(item, child);
  }
}

}  // namespace

// bank_ starts as an empty channel so *bank_ can always be dereferenced even if no bank ever
// opens; the widgets must exist before OpenBank, which fills the tree and the list.
TfrmNewTest::TfrmNewTest(TDataCenter& center, TUser& learner, IEngineDialogs& dialogs, QWidget* parent)
    : QDialog(parent),
      center_(center),
      learner_(learner),
      dialogs_(dialogs),
      settings_(center.Paths().SettingsFile().string(), learner.Number()),
      bank_(std::make_unique<TAdoChannel>()) {
  setObjectName("frmNewTest");
  setWindowTitle(QStringLiteral("文章"));
  resize(900, 600);
  filter_.last_day = DayOf(Now());
  BuildWidgets();
  // settings_.Bank is given the default exercise database path; if what it returns is empty or not
  // a file, OpenBank returns false quietly and papers_ stays null.
  OpenBank(settings_.Bank(center.Paths().ExerciseDatabase().string()));
}

TfrmNewTest::~TfrmNewTest() = default;

// Finds the action by object name among the dialog's children, so the names given in BuildWidgets
// are its contract; an unknown name yields null.
QAction* TfrmNewTest::Action(const QString& name) const { return findChild<QAction*>(name); }

void TfrmNewTest::BuildWidgets() {
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QToolBar(this);
  bar->setObjectName("tbNewTest");
  // Each tool bar action gets a UTF-8 caption and an object name for Action(); connecting with
  // this as context drops the slot when the dialog goes.
  auto add = [&](const char* name, const char* caption, auto run) {
    QAction* action = bar->addAction(QString::fromUtf8(caption));
    action->setObjectName(QString::fromUtf8(name));
    connect(action, &QAction::triggered, this, run);
    return action;
  };
  // A cancelled file dialog returns an empty string, which is ignored, so the open bank stays.
  add("actOpen", "打开习题库", [this] {
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("打开习题库"), ToQt(center_.Paths().Database().string()),
                                                      QStringLiteral("习题库 (*.db *.mdb)"));
    if (!file.isEmpty()) OpenBank(file.toStdString());
  });
  // The action itself does nothing; its menu is rebuilt from settings_.RecentBanks each time it is
  // about to show, so banks remembered during this session appear too.
  QAction* recent = add("actRecent", "打开过的习题库", [] {});
  auto* recent_menu = new QMenu(this);
  recent->setMenu(recent_menu);
  connect(recent_menu, &QMenu::aboutToShow, this, [this, recent_menu] {
    // Clearing first keeps the entries of earlier openings from piling up; each path is captured
    // by value for its own action.
    recent_menu->clear();
    for (const std::string& path : settings_.RecentBanks()) {
      connect(recent_menu->addAction(ToQt(path)), &QAction::triggered, this, [this, path] { OpenBank(path); });
    }
  });
  bar->addSeparator();
  add("actAll", "所有的题目", [this] { ShowPapers(false); });
  add("actPapers", "已有试题", [this] { ShowPapers(true); });
  add("actFilter", "过滤", [this] { EditFilter(); });
  // Large and small are two checkable actions that exclude each other but may both be off, which
  // means all questions.
  QAction* large = add("actLarge", "大题", [] {});
  QAction* small = add("actSmall", "小题", [] {});
  large->setCheckable(true);
  small->setCheckable(true);
  // Checking large while small is on unchecks small first, which fires small's handler with large
  // already checked and sets TopLevel; then this handler sets TopLevel again, so the list reloads
  // twice.
  connect(large, &QAction::toggled, this, [this, small](bool on) {
    if (on) small->setChecked(false);
    SetScope(on ? TListScope::TopLevel : (small->isChecked() ? TListScope::Answerable : TListScope::All));
  });
  connect(small, &QAction::toggled, this, [this, large](bool on) {
    if (on) large->setChecked(false);
    SetScope(on ? TListScope::Answerable : (large->isChecked() ? TListScope::TopLevel : TListScope::All));
  });
  add("actSelectAll", "全选", [this] { list_->selectAll(); });
  bar->addSeparator();
  add("actTake", "做题", [this] { TakeTest(); });
  add("actBrowse", "浏览试题", [this] { Browse(); });
  add("actNewPaper", "生成空试卷", [this] { NewEmptyPaper(); });
  add("actAddToPaper", "添加到试卷", [this] { AddToCurrentPaper(); });
  add("actClearHistory", "删除做题历史记录", [this] { ClearHistory(); });
  layout->addWidget(bar);

  auto* middle = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  subjects_ = new QTreeWidget(this);
  subjects_->setObjectName("tvSubject");
  subjects_->setHeaderHidden(true);
  subjects_->setContextMenuPolicy(Qt::ActionsContextMenu);
  auto* clear_subject = new QAction(QStringLiteral("清空做题历史记录"), subjects_);
  clear_subject->setObjectName("actClearSubjectHistory");
  connect(clear_subject, &QAction::triggered, this, [this] { ClearSubjectHistory(); });
  subjects_->addAction(clear_subject);
  // Any change of current subject reloads the list; BuildSubjects blocks this signal while it
  // rebuilds the tree.
  connect(subjects_, &QTreeWidget::currentItemChanged, this, [this] { RefreshList(); });
  left->addWidget(subjects_);
  include_below_ = new QCheckBox(QStringLiteral("包含子结点"), this);
  include_below_->setObjectName("chkSubNodes");
  connect(include_below_, &QCheckBox::toggled, this, [this] { RefreshList(); });
  left->addWidget(include_below_);
  middle->addLayout(left, 1);

  pages_ = new QStackedWidget(this);
  auto* list_page = new QWidget(pages_);
  auto* list_layout = new QVBoxLayout(list_page);
  list_layout->setContentsMargins(0, 0, 0, 0);
  model_ = new TQuestionListModel(learner_.QuestionOrder(), this);
  list_ = new QTableView(list_page);
  list_->setObjectName("lvQuestion");
  list_->setModel(model_);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setSortingEnabled(true);
  list_->horizontalHeader()->setSortIndicatorShown(true);
  list_->setSortingEnabled(false);  // nothing sorted until the learner clicks a column
  // Sorting is driven by hand: a header click sorts the model by that column in the order the
  // header indicator now shows.
  connect(list_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
    const Qt::SortOrder order = list_->horizontalHeader()->sortIndicatorOrder();
    model_->sort(column, order);
  });
  list_->verticalHeader()->hide();
  list_->verticalHeader()->setDefaultSectionSize(22);
  // Each column as wide as its widest text, the heading included ("最后做题时间" is never cut).
  list_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  list_->setContextMenuPolicy(Qt::ActionsContextMenu);
  // Context menu actions for grades 1 to 5, titled by HardnessTitle, each passing its number to
  // SetGrade.
  for (int grade = 1; grade <= 5; ++grade) {
    auto* action = new QAction(ToQt(HardnessTitle(grade)), list_);
    action->setObjectName(QStringLiteral("actGrade%1").arg(grade));
    connect(action, &QAction::triggered, this, [this, grade] { SetGrade(grade); });
    list_->addAction(action);
  }
  auto* relations = new QAction(QStringLiteral("取消单词关联"), list_);
  relations->setObjectName("actClearRelations");
  connect(relations, &QAction::triggered, this, [this] { ClearRelations(); });
  list_->addAction(relations);
  connect(list_, &QTableView::doubleClicked, this, [this] { TakeTest(); });
  // Enter on the list takes the chosen questions, as a double click does.
  for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
    // WidgetShortcut makes Enter act only while the list has focus, so Enter in the tree or
    // elsewhere is not taken.
    auto* take = new QShortcut(QKeySequence(key), list_, nullptr, nullptr, Qt::WidgetShortcut);
    connect(take, &QShortcut::activated, this, [this] { TakeTest(); });
  }
  // Only column 0 indexes count, so a whole selected row is recorded once; a deselected row is
  // erased wherever it stands. Example: click row 5, ctrl-click row 2 gives {5, 2}; ctrl-click row
  // 5 again leaves {2}.
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this](const QItemSelection& selected, const QItemSelection& deselected) {
            for (const QModelIndex& index : deselected.indexes()) {
              if (index.column() == 0) std::erase(selection_order_, index.row());
            }
            for (const QModelIndex& index : selected.indexes()) {
              if (index.column() == 0) selection_order_.push_back(index.row());
            }
          });
  // A reset replaces every row, so the recorded row numbers no longer point at the same questions.
  connect(model_, &QAbstractItemModel::modelReset, this, [this] { selection_order_.clear(); });
  // A layout change moves rows; the order and the selection are dropped together so they never
  // disagree.
  connect(model_, &QAbstractItemModel::layoutChanged, this, [this] { selection_order_.clear(); list_->clearSelection(); });
  list_layout->addWidget(list_);
  // Shows the number of listed questions, or after an addition the summary AdditionSummary
  // returns.
  count_ = new QLabel(list_page);
  count_->setObjectName("lblCount");
  list_layout->addWidget(count_);
  pages_->addWidget(list_page);
  middle->addWidget(pages_, 3);
  layout->addLayout(middle);

  // Only Cancel is offered: the dialog is accepted solely through Finish.
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

// An empty path or one that is not a regular file returns false with no message; filesystem errors
// go into failure instead of throwing.
bool TfrmNewTest::OpenBank(const std::string& path) {
  std::error_code failure;
  if (path.empty() || !std::filesystem::is_regular_file(path, failure)) return false;
  // The bank opens into a fresh channel, so a failure leaves the open bank and its paper manager
  // untouched.
  auto opened = std::make_unique<TAdoChannel>();
  std::string error;
  if (!exercises::OpenBank(*opened, path, error)) {
    // The not-a-bank message is shown as it is; any other error is prefixed with the path.
    dialogs_.Message(error == kNotABankMessage ? error : path + "：" + error, kCaption);
    return false;
  }
  // The paper manager holds the channel it shows: it goes before the channel does.
  delete papers_;
  papers_ = nullptr;
  // Move-assigning destroys the old channel here, after the paper manager that used it.
  bank_ = std::move(opened);
  bank_path_ = path;
  settings_.RememberBank(path);
  // The title carries the file name without its extension, e.g. a path ending in math.db shows
  // math.
  setWindowTitle(QStringLiteral("做练习 — ") + ToQt(std::filesystem::path(path).stem().string()));
  // The paper manager comes first, then the tree (which refreshes the list), then UpdateActions,
  // which reads papers_.
  ReplacePaperManager();
  BuildSubjects();
  UpdateActions();
  return true;
}

// Expects papers_ already deleted or null and bank_ set; the manager is added as a further page of
// pages_, page 0 staying the question list.
void TfrmNewTest::ReplacePaperManager() {
  papers_ = new TFmeQuestionSuite(*bank_, learner_.Number(), learner_.QuestionOrder(), dialogs_, pages_);
  try {
    // TestContentKey may throw; the manager then gets an empty key.
    papers_->SetFileImport(exercises::TestContentKey(center_.Paths()), center_.Paths().Temp());
  } catch (const std::exception&) {
    papers_->SetFileImport("", center_.Paths().Temp());  // explanations in corrections cannot be checked: refused
  }
  // Mail windows may arrive before or after a bank opens: this line and SetMailWindows each pass
  // them on, so the current manager has them either way.
  papers_->SetMail(mail_);
  pages_->addWidget(papers_);
  connect(papers_, &TFmeQuestionSuite::paperChosen, this, [this](int paper) { Finish(TSourceKind::Paper, paper); });
  connect(papers_, &TFmeQuestionSuite::sheetReview, this, [this](int sheet) { Finish(TSourceKind::Sheet, sheet); });
  connect(papers_, &TFmeQuestionSuite::selectionChanged, this, [this] { UpdateActions(); });
  // Answer review goes out as ChosenAnswers with id 0, the answers carrying the data.
  connect(papers_, &TFmeQuestionSuite::keyReview, this, [this](const auto& answers) { Finish(TSourceKind::ChosenAnswers, 0, answers); });
  // Questions chosen in the manager are composed with an empty title proposal.
  connect(papers_, &TFmeQuestionSuite::questionsChosen, this, [this](const auto& chosen) { ComposeAndTake(chosen, ""); });
  connect(papers_, &TFmeQuestionSuite::addToPaper, this, [this](const auto& chosen) { AddQuestions(chosen); });
}

void TfrmNewTest::SetMailWindows(TMailWindows* mail) {
  mail_ = mail;
  if (papers_ != nullptr) papers_->SetMail(mail_);
}

void TfrmNewTest::BuildSubjects() {
  // The blocker keeps each tree change from reloading the list; one RefreshList runs at the end.
  const QSignalBlocker quiet(subjects_);
  subjects_->clear();
  TSubjectNode root;
  std::string error;
  // A load failure is shown, but the tree is still built with the top node alone.
  if (!LoadSubjectTree(*bank_, root, error)) dialogs_.Message(error, kCaption);
  auto* top = new QTreeWidgetItem(subjects_, {QStringLiteral("我的题库")});
  // The top node's code is the same "0000" RefreshList falls back on when nothing is current.
  top->setData(0, kCodeRole, QStringLiteral("0000"));
  AddSubjectNodes(top, root);
  top->setExpanded(true);
  subjects_->setCurrentItem(top);
  {
    // The bank opens on all its questions: its root holds none of its own.
    const QSignalBlocker quiet_box(include_below_);
    include_below_->setChecked(true);
  }
  RefreshList();
}

// Walks the whole tree depth-first and makes the first item with that code current, which reloads
// the list through currentItemChanged; returns false and changes nothing when no item has the
// code.
bool TfrmNewTest::SelectSubject(const std::string& code) {
  for (QTreeWidgetItemIterator it(subjects_); *it; ++it) {
    if ((*it)->data(0, kCodeRole).toString().toStdString() == code) {
      subjects_->setCurrentItem(*it);
      return true;
    }
  }
  return false;
}

// toggled fires only on a change, so setting the state the box already has does not reload.
void TfrmNewTest::SetIncludeBelow(bool on) { include_below_->setChecked(on); }

void TfrmNewTest::SetScope(TListScope scope) {
  scope_ = scope;
  RefreshList();
}

void TfrmNewTest::SetFilter(const TQuestionFilter& filter) {
  filter_ = filter;
  RefreshList();
}

// Builds the request from the current subject, the sub-node box, the scope and the filter; on
// failure the message is shown and the old rows stay in the model.
void TfrmNewTest::RefreshList() {
  TListRequest request;
  const QTreeWidgetItem* node = subjects_->currentItem();
  request.subject = node ? node->data(0, kCodeRole).toString().toStdString() : "0000";
  request.include_below = include_below_->isChecked();
  request.scope = scope_;
  request.filter = filter_;
  std::vector<std::unique_ptr<TQuestion>> questions;
  std::string error;
  TBusyCursor busy;
  if (!ListQuestions(*bank_, learner_.Number(), request, learner_.QuestionOrder(), questions, error)) {
    dialogs_.Message(error, kCaption);
    return;
  }
  model_->SetQuestions(std::move(questions));
  count_->setText(QStringLiteral("共 %1 道题").arg(model_->Count()));
}

// Clears first, then selects row by row; each select fires selectionChanged, so selection_order_
// ends in the order given.
void TfrmNewTest::SelectRows(const std::vector<int>& rows) {
  list_->clearSelection();
  for (int row : rows) {
    list_->selectionModel()->select(model_->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
}

// Page 0 is the question list; in paper mode the tree, the sub-node box and the list-only actions
// are hidden.
void TfrmNewTest::ShowPapers(bool papers) {
  pages_->setCurrentWidget(papers ? static_cast<QWidget*>(papers_) : pages_->widget(0));
  subjects_->setVisible(!papers);
  include_below_->setVisible(!papers);
  for (const char* name : {"actFilter", "actLarge", "actSmall", "actSelectAll", "actBrowse"}) Action(name)->setVisible(!papers);
  UpdateActions();
}

// Adding needs a current paper id above 0; its title joins the caption, e.g. id 7 titled A shows
// 添加到试卷(A). The manager's own add action copies the state and text.
void TfrmNewTest::UpdateActions() {
  const TCurrentPaper current = settings_.CurrentPaper();
  QAction* add = Action("actAddToPaper");
  add->setEnabled(current.id > 0);
  add->setText(current.id > 0 ? QStringLiteral("添加到试卷(%1)").arg(ToQt(current.title)) : QStringLiteral("添加到试卷"));
  if (papers_ != nullptr) {
    QAction* detail_add = papers_->findChild<QAction*>("actDetailAddToPaper");
    detail_add->setEnabled(current.id > 0);
    detail_add->setText(add->text());
  }
  const bool paper_mode = papers_ != nullptr && pages_->currentWidget() == papers_;
  // In list mode taking is always enabled; in paper mode only while a paper is selected.
  Action("actTake")->setEnabled(!paper_mode || papers_->SelectedPaper() > 0);
}

// Follows selection_order_, keeping rows still inside the model and still selected; a repeated row
// keeps its first place. The result is the order of picking, not of the rows.
std::vector<int> TfrmNewTest::ChosenRows() const {
  std::vector<int> rows;
  for (int row : selection_order_) {
    if (row < model_->Count() && list_->selectionModel()->isRowSelected(row, {}) && std::find(rows.begin(), rows.end(), row) == rows.end()) {
      rows.push_back(row);
    }
  }
  return rows;
}

// Pairs each chosen row's QuestionID with whether its QuestionSuiteFlag is nonzero.
std::vector<TChosenQuestion> TfrmNewTest::Chosen() const {
  std::vector<TChosenQuestion> chosen;
  for (int row : ChosenRows()) chosen.push_back({model_->At(row).QuestionID, model_->At(row).QuestionSuiteFlag != 0});
  return chosen;
}

// result_ is reset first so nothing from an earlier start survives; accept() closes the dialog for
// the caller to read Result().
void TfrmNewTest::Finish(TSourceKind kind, int id, std::vector<std::pair<int, std::vector<int>>> answers) {
  result_ = TTestStart{};
  result_.bankFile = bank_path_;
  result_.source.kind = kind;
  result_.source.id = id;
  result_.source.answers = std::move(answers);
  result_.currentPaper = settings_.CurrentPaper().id;
  accept();
}

// In paper mode a selected paper is taken directly, and with none selected nothing happens.
void TfrmNewTest::TakeTest() {
  if (papers_ != nullptr && pages_->currentWidget() == papers_) {
    if (const int paper = papers_->SelectedPaper(); paper > 0) Finish(TSourceKind::Paper, paper);
    return;
  }
  const QTreeWidgetItem* node = subjects_->currentItem();
  // The proposed title is 试卷 followed by the current subject's title and two spaces.
  ComposeAndTake(Chosen(), "试卷" + (node ? node->text(0).toStdString() : std::string()) + "  ");
}

// Empty input or a cancelled title returns before anything is written; the busy cursor covers only
// the composition, so an error is shown with the normal cursor.
void TfrmNewTest::ComposeAndTake(const std::vector<TChosenQuestion>& chosen, const std::string& proposal) {
  if (chosen.empty()) return;
  const auto title = AskPaperTitle(dialogs_, *bank_, proposal);
  if (!title) return;  // a cancelled composition creates no paper
  std::string error;
  std::optional<int> paper;
  {
    TBusyCursor busy;
    paper = ComposePaper(*bank_, learner_.Number(), *title, chosen, error);
  }
  if (!paper) {
    dialogs_.Message(error, kCaption);
    return;
  }
  Finish(TSourceKind::Paper, *paper);
}

// Stores the chosen questions as the browse paper kBrowsePaper, each as its id and answerable
// flag, then takes that paper.
void TfrmNewTest::Browse() {
  std::vector<std::pair<int, bool>> questions;
  for (const TChosenQuestion& question : Chosen()) questions.emplace_back(question.id, question.answerable);
  if (questions.empty()) return;
  bool made = false;
  {
    TBusyCursor busy;
    made = TSuiteStore(*bank_).MakeBrowsePaper(learner_.Number(), questions);
  }
  if (!made) {
    dialogs_.Message("无法生成“查看试题试卷”：" + bank_->LastError(), kCaption);
    return;
  }
  Finish(TSourceKind::Paper, kBrowsePaper);
}

// A paper made here becomes the current one; if the settings file cannot record it the learner is
// told, but the paper exists and the manager is reloaded all the same.
void TfrmNewTest::NewEmptyPaper() {
  const auto title = AskPaperTitle(dialogs_, *bank_, "试卷");
  if (!title) return;
  const auto paper = TSuiteStore(*bank_).CreatePaper(learner_.Number(), *title);
  if (!paper) {
    dialogs_.Message("试卷没有生成：" + bank_->LastError(), kCaption);
    return;
  }
  if (!settings_.SetCurrentPaper({*paper, *title})) dialogs_.Message("当前试卷没有记入设置文件。", kCaption);
  papers_->Reload();
  UpdateActions();
}

void TfrmNewTest::AddToCurrentPaper() { AddQuestions(Chosen()); }

// Does nothing without a current paper or questions; on success the count label is replaced by the
// summary of added and left-out questions.
void TfrmNewTest::AddQuestions(const std::vector<TChosenQuestion>& chosen) {
  const TCurrentPaper current = settings_.CurrentPaper();
  if (current.id <= 0 || chosen.empty()) return;
  std::string error;
  std::optional<int> added;
  std::vector<TLeftOut> left_out;
  {
    TBusyCursor busy;
    added = AddQuestionsToPaper(*bank_, learner_.Number(), current.id, chosen, error, &left_out);
  }
  if (!added) {
    dialogs_.Message(error, kCaption);
    return;
  }
  count_->setText(ToQt(AdditionSummary(model_->Count(), *added, left_out)));
}

// Writes the grade of every chosen question in one transaction; on success the rows are updated in
// place instead of reloading, so the selection and its order survive, and on failure the model is
// untouched.
void TfrmNewTest::SetGrade(int grade) {
  const std::vector<int> rows = ChosenRows();
  if (rows.empty()) return;
  std::vector<int> ids;
  for (int row : rows) ids.push_back(model_->At(row).QuestionID);
  TQuestionHistoryStore history(*bank_, learner_.Number());
  bool stored = false;
  {
    TBusyCursor busy;
    // A grade given in the list is no answer: a question never answered keeps the date of never.
    stored = bank_->InTransaction([&] { return history.SetHardness(ids, grade, kNeverAnswered); });
  }
  if (!stored) {
    dialogs_.Message("难度没有保存：" + bank_->LastError(), kCaption);
    return;
  }
  for (int row : rows) {
    model_->At(row).Hardness = grade;
    model_->RowChanged(row);
  }
}

// Asks first, with No as the default answer; after the transaction the list reloads, since the
// history columns have changed.
void TfrmNewTest::ClearHistory() {
  const std::vector<TChosenQuestion> chosen = Chosen();
  if (chosen.empty() || !dialogs_.Question("您是否删除选定习题的做题历史记录？", kCaption, false)) return;
  std::vector<int> ids;
  for (const TChosenQuestion& question : chosen) ids.push_back(question.id);
  TQuestionHistoryStore history(*bank_, learner_.Number());
  bool cleared = false;
  {
    TBusyCursor busy;
    cleared = bank_->InTransaction([&] { return history.Clear(ids); });
  }
  if (!cleared) {
    dialogs_.Message("做题历史记录没有删除：" + bank_->LastError(), kCaption);
    return;
  }
  RefreshList();
}

// Runs without a transaction wrapper and leaves the list as it is.
void TfrmNewTest::ClearRelations() {
  const std::vector<TChosenQuestion> chosen = Chosen();
  if (chosen.empty() || !dialogs_.Question("您是否取消选定习题和单词的关联？", kCaption, false)) return;
  std::vector<int> ids;
  for (const TChosenQuestion& question : chosen) ids.push_back(question.id);
  TBusyCursor busy;
  if (!TSuiteStore(*bank_).RemoveRelations(learner_.Number(), ids)) dialogs_.Message("单词关联没有取消：" + bank_->LastError(), kCaption);
}

// Clears history for the current subject with the same sub-node setting the list uses, so it
// matches what is listed.
void TfrmNewTest::ClearSubjectHistory() {
  const QTreeWidgetItem* node = subjects_->currentItem();
  if (node == nullptr || !dialogs_.Question("您是否删除选定分类的习题的做题历史记录？", kCaption, false)) return;
  TQuestionHistoryStore history(*bank_, learner_.Number());
  const std::string code = node->data(0, kCodeRole).toString().toStdString();
  bool cleared = false;
  {
    TBusyCursor busy;
    cleared = bank_->InTransaction([&] { return history.ClearSubject(code, include_below_->isChecked()); });
  }
  if (!cleared) {
    dialogs_.Message("做题历史记录没有删除：" + bank_->LastError(), kCaption);
    return;
  }
  RefreshList();
}

// The filter dialog starts from the current filter; only an accepted dialog replaces it and
// reloads.
void TfrmNewTest::EditFilter() {
  TfrmQuestionFilter dialog(filter_, this);
  if (dialog.exec() == QDialog::Accepted) SetFilter(dialog.Filter());
}

}  // namespace zidezo::app
