/*
 * Runs two dialogs for printing a learner's words or sentences. TfrmPrintSetup shows four option
 * boxes and a paper and column choice, built from word or sentence settings and read back as the
 * same kind; the box order is the contract between the two. TfrmPrintList loads one book, and for
 * words one category, into set_, filters it into shown_, keeps any column sort, and fills the
 * grid. Print asks for the setup, then builds the print table a slice per event loop turn and
 * hands the rows to the preview callback. run_setup and the preview callbacks are function members
 * set in the constructor, and printing goes only through them.
 */
#include "dialogs/PrintDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "learners/DataCenter.h"
#include "learners/User.h"
#include "learners/UserBook.h"
#include "dialogs/ListenMaterialDialog.h"
#include "views/Report.h"

namespace zidezo::app {

namespace {

QString ToQt(const std::string& text) { return QString::fromStdString(text); }

// Items of the print table built between two turns of the event loop.
constexpr std::size_t kItemsPerStep = 250;

}  // namespace

// Box order: translation, date, page number, examples, the indices WordSettings reads.
TfrmPrintSetup::TfrmPrintSetup(const TWordPrintSettings& settings, QWidget* parent) : QDialog(parent) {
  Build({QStringLiteral("  打印释义"), QStringLiteral("  打印日期"), QStringLiteral("  打印页数"),
         QStringLiteral("  打印例句")},
        {settings.translation, settings.layout.date, settings.layout.page_number, settings.examples}, settings.layout);
}

// Box order: explanation, analysis, date, page number, the indices SentenceSettings reads.
TfrmPrintSetup::TfrmPrintSetup(const TSentencePrintSettings& settings, QWidget* parent) : QDialog(parent) {
  Build({QStringLiteral("  打印解释"), QStringLiteral("  打印分析"), QStringLiteral("  打印日期"),
         QStringLiteral("  打印页数")},
        {settings.explanation, settings.analysis, settings.layout.date, settings.layout.page_number}, settings.layout);
}

// checked needs an entry for every caption; options_ keeps the boxes in caption order. Paper index
// 1 means A5, anything else A4.
void TfrmPrintSetup::Build(const QStringList& captions, const std::vector<bool>& checked, const TPrintLayout& layout) {
  setWindowTitle(QStringLiteral("打印设置"));
  auto* form = new QFormLayout;
  for (int i = 0; i < captions.size(); ++i) {
    auto* box = new QCheckBox(captions[i], this);
    box->setChecked(checked[static_cast<std::size_t>(i)]);
    options_.push_back(box);
    form->addRow(box);
  }
  paper_ = new QComboBox(this);
  paper_->addItems({QStringLiteral("A4"), QStringLiteral("A5")});
  paper_->setCurrentIndex(layout.paper == TPaper::kA5 ? 1 : 0);
  form->addRow(QStringLiteral("纸 型"), paper_);
  columns_ = new QSpinBox(this);
  columns_->setRange(1, 2);
  columns_->setValue(layout.Normalised().columns);
  form->addRow(QStringLiteral("每页列数"), columns_);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout_box = new QVBoxLayout(this);
  layout_box->addLayout(form);
  layout_box->addWidget(buttons);
  // Connected after the first setCurrentIndex, so the explicit call below applies the A5 rule to
  // the initial state.
  connect(paper_, &QComboBox::currentIndexChanged, this, &TfrmPrintSetup::PaperChanged);
  PaperChanged();
}

// A5 takes one column; A4 one or two.
void TfrmPrintSetup::PaperChanged() {
  const bool a5 = paper_->currentIndex() == 1;
  // The value is set before the box is disabled, so A5 always reads back one column.
  if (a5) columns_->setValue(1);
  columns_->setEnabled(!a5);
}

// Returns the normalised layout; the date and page-number flags are left at their defaults for the
// callers to set.
TPrintLayout TfrmPrintSetup::Layout() const {
  TPrintLayout layout;
  layout.paper = paper_->currentIndex() == 1 ? TPaper::kA5 : TPaper::kA4;
  layout.columns = columns_->value();
  return layout.Normalised();
}

// Reads the boxes by the word order set in the constructor.
TWordPrintSettings TfrmPrintSetup::WordSettings() const {
  TWordPrintSettings settings;
  settings.translation = options_[0]->isChecked();
  settings.layout = Layout();
  settings.layout.date = options_[1]->isChecked();
  settings.layout.page_number = options_[2]->isChecked();
  settings.examples = options_[3]->isChecked();
  return settings;
}

// Reads the boxes by the sentence order set in the constructor.
TSentencePrintSettings TfrmPrintSetup::SentenceSettings() const {
  TSentencePrintSettings settings;
  settings.explanation = options_[0]->isChecked();
  settings.analysis = options_[1]->isChecked();
  settings.layout = Layout();
  settings.layout.date = options_[2]->isChecked();
  settings.layout.page_number = options_[3]->isChecked();
  return settings;
}

// The default hooks run the setup modally and send the finished rows to the report's print
// preview.
TfrmPrintList::TfrmPrintList(TKind kind, TUser& user, TUserBook* book, IDialogs& dialogs, QWidget* parent)
    : QDialog(parent), kind_(kind), user_(user), dialogs_(dialogs), metrics_(std::make_unique<TReportMetrics>()) {
  const bool words = kind_ == TKind::kWords;
  setWindowTitle(words ? QStringLiteral("打印单词") : QStringLiteral("打印句子"));
  resize(560, 520);
  run_setup = [](TfrmPrintSetup& setup) { return setup.exec() == QDialog::Accepted; };
  preview_words = [this](const std::vector<TWordPrintRow>& rows, const TPrintLayout& layout) {
    TdmReport::PrintWords(rows, ReportOptions(layout), this);
  };
  preview_sentences = [this](const std::vector<TSentencePrintRow>& rows, const TPrintLayout& layout) {
    TdmReport::PrintSentences(rows, ReportOptions(layout), this);
  };

  books_ = new QComboBox(this);
  for (TUserBook* each : BooksOfKind()) books_->addItem(ToQt(each->Name()));
  const auto list = BooksOfKind();
  const auto chosen = std::find(list.begin(), list.end(), book);
  // The given book is preselected by its position, e.g. the third book of its kind gives index 2;
  // a book not in the list, null included, falls back to the first.
  books_->setCurrentIndex(chosen == list.end() ? 0 : static_cast<int>(chosen - list.begin()));
  auto* top = new QFormLayout;
  top->addRow(QStringLiteral("请选择书本:"), books_);
  categories_ = new QComboBox(this);
  if (words) {
    category_choices_ = CategoryChoices(user_);
    for (const TCategoryChoice& choice : category_choices_) categories_->addItem(ToQt(choice.caption));
    top->addRow(QStringLiteral("分  类："), categories_);
  } else {
    // The sentence kind still has the combo, hidden and empty, so LoadBook's connection and index
    // checks hold.
    categories_->hide();
  }

  auto* filter = new QGroupBox(QStringLiteral("筛选条件"), this);
  comparison_ = new QComboBox(filter);
  // Index 0, 1, 2 is cast straight to TPrintFilter::TComparison in Refilter.
  comparison_->addItems({QStringLiteral(" >="), QStringLiteral(" <="), QStringLiteral(" ==")});
  rounds_ = new QSpinBox(filter);
  rounds_->setRange(0, 100000);
  rounds_->setValue(0);
  min_ability_ = new QSpinBox(filter);
  min_ability_->setRange(-100000, 100000);
  min_ability_->setValue(0);
  max_ability_ = new QSpinBox(filter);
  max_ability_->setRange(-100000, 100000);
  // 0 to 4 is only the starting span; SpanFilterOverSet widens it to the loaded book.
  max_ability_->setValue(4);
  auto* filter_rows = new QVBoxLayout(filter);
  auto* round_row = new QHBoxLayout;
  round_row->addWidget(new QLabel(QStringLiteral("背记遍数："), filter));
  round_row->addWidget(comparison_);
  round_row->addWidget(rounds_);
  round_row->addStretch();
  auto* ability_row = new QHBoxLayout;
  ability_row->addWidget(new QLabel(QStringLiteral("记忆分值： "), filter));
  ability_row->addWidget(new QLabel(QStringLiteral("大于等于"), filter));
  ability_row->addWidget(min_ability_);
  ability_row->addWidget(new QLabel(QStringLiteral("小于等于"), filter));
  ability_row->addWidget(max_ability_);
  ability_row->addStretch();
  filter_rows->addLayout(round_row);
  filter_rows->addLayout(ability_row);

  grid_ = new QTableWidget(0, 4, this);
  grid_->setHorizontalHeaderLabels({words ? QStringLiteral("单   词") : QStringLiteral("句   子"),
                                    QStringLiteral("记忆分值"), QStringLiteral("背记遍数"), QStringLiteral("随机数")});
  // The random number only orders a list; it is not a thing the learner chooses words by.
  grid_->setColumnHidden(3, true);
  QFont title("Arial");
  title.setPointSize(11);
  grid_->horizontalHeader()->setFont(title);
  grid_->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
  grid_->setColumnWidth(0, 160);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->verticalHeader()->hide();
  grid_->horizontalHeader()->setSortIndicatorShown(false);
  connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfrmPrintList::SortByColumn);

  print_ = new QPushButton(QStringLiteral("打印"), this);
  listening_ = new QPushButton(QStringLiteral("生成听力材料"), this);
  auto* quit = new QPushButton(QStringLiteral("退出"), this);
  // Enter prints (the setup asks first); Esc leaves.
  print_->setDefault(true);
  listening_->setVisible(words);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(print_);
  buttons->addWidget(listening_);
  buttons->addWidget(quit);

  auto* status = new QStatusBar(this);
  status->addWidget(new QLabel(words ? QStringLiteral("当前的单词数") : QStringLiteral("当前的句子数"), status));
  count_ = new QLabel(QStringLiteral("0"), status);
  status->addWidget(count_);
  status->setSizeGripEnabled(false);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(filter);
  layout->addWidget(grid_, 1);
  layout->addLayout(buttons);
  layout->addWidget(status);

  connect(books_, &QComboBox::currentIndexChanged, this, &TfrmPrintList::LoadBook);
  connect(categories_, &QComboBox::currentIndexChanged, this, &TfrmPrintList::LoadBook);
  // Any filter change marks the filter as the learner's own, so later book loads keep it.
  connect(comparison_, &QComboBox::currentIndexChanged, this, [this] {
    filter_chosen_ = true;
    Refilter();
  });
  for (QSpinBox* box : {rounds_, min_ability_, max_ability_}) {
    connect(box, &QSpinBox::valueChanged, this, [this] {
      filter_chosen_ = true;
      Refilter();
    });
  }
  connect(print_, &QPushButton::clicked, this, &TfrmPrintList::Print);
  // The listening-material export arrives with the sound functions.
  listening_run_ = new TListeningMaterialRun(user_.Center(), user_.Config(), dialogs_, this);
  listening_run_->on_end = [this] { listening_->setEnabled(true); };
  connect(listening_, &QPushButton::clicked, this, [this] {
    std::vector<TListeningWord> words;
    // Uses shown_ as it is at the click, filtered and sorted.
    for (const TPrintableItem& item : shown_) words.push_back({item.name, item.translation});
    if (listening_run_->Start(std::move(words))) listening_->setEnabled(false);
  });
  connect(quit, &QPushButton::clicked, this, &QDialog::reject);
  LoadBook();
}

TfrmPrintList::~TfrmPrintList() = default;

// Returns raw pointers into the user's own book list; they stay valid while the user keeps those
// books.
std::vector<TUserBook*> TfrmPrintList::BooksOfKind() const {
  std::vector<TUserBook*> books;
  const auto& list = kind_ == TKind::kWords ? user_.WordBooks() : user_.SentenceBooks();
  for (const auto& book : list) books.push_back(book.get());
  return books;
}

// set_ is cleared first, so a bad index or a failed read leaves an empty list. A default category
// is used for sentences or an out-of-range choice; the wait cursor is restored before any message.
void TfrmPrintList::LoadBook() {
  set_.clear();
  const auto books = BooksOfKind();
  const int index = books_->currentIndex();
  if (index >= 0 && index < static_cast<int>(books.size())) {
    TCategoryChoice category;
    const int position = categories_->currentIndex();
    if (kind_ == TKind::kWords && position >= 0 && position < static_cast<int>(category_choices_.size())) {
      category = category_choices_[static_cast<std::size_t>(position)];
    }
    std::string error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto set = ReadPrintableSet(*books[static_cast<std::size_t>(index)], category, error);
    if (set && kind_ == TKind::kWords) AddEnglishExplanations(*set, user_.Center().Dictionary());
    QApplication::restoreOverrideCursor();
    if (set) {
      set_ = std::move(*set);
    } else {
      dialogs_.Message(this, QStringLiteral("提醒"), ToQt(error), TMessageKind::kWarning);
    }
  }
  if (!filter_chosen_) SpanFilterOverSet();
  Refilter();
}

void TfrmPrintList::SpanFilterOverSet() {
  // Until the learner sets a filter, the window shows the whole book: a book never recited has
  // every score at 0 and every count at 0, which a narrower default would hide.
  int lowest = 0, highest = 4;
  // Example: abilities -2, 3 and 7 give a span of -2 to 7; an empty book keeps 0 to 4.
  for (const TPrintableItem& item : set_) {
    lowest = std::min(lowest, item.ability);
    highest = std::max(highest, item.ability);
  }
  // The blockers keep each setValue from refiltering and from marking the filter as chosen;
  // LoadBook refilters once afterwards.
  const QSignalBlocker quiet_rounds(rounds_), quiet_min(min_ability_), quiet_max(max_ability_), quiet_way(comparison_);
  comparison_->setCurrentIndex(0);
  rounds_->setValue(0);
  min_ability_->setValue(lowest);
  max_ability_->setValue(highest);
}

// max(0, ...) maps the combo's -1 (no item) to the first comparison; an active column sort is
// reapplied after filtering.
void TfrmPrintList::Refilter() {
  TPrintFilter filter;
  filter.min_ability = min_ability_->value();
  filter.max_ability = max_ability_->value();
  filter.comparison = static_cast<TPrintFilter::TComparison>(std::max(0, comparison_->currentIndex()));
  filter.rounds = rounds_->value();
  shown_ = filter.Apply(set_);
  if (sort_column_ >= 0) SortPrintable(shown_, static_cast<TPrintColumn>(sort_column_), descending_);
  FillGrid();
}

// Clicking the sorted column flips the direction; any other column starts ascending. Example:
// column 1 ascending, column 1 again descending, then column 2 ascending.
void TfrmPrintList::SortByColumn(int column) {
  if (column < 0 || column > 3) return;
  descending_ = column == sort_column_ ? !descending_ : false;
  sort_column_ = column;
  grid_->horizontalHeader()->setSortIndicatorShown(true);
  grid_->horizontalHeader()->setSortIndicator(column, descending_ ? Qt::DescendingOrder : Qt::AscendingOrder);
  // Only shown_ is sorted; Refilter reapplies the sort after each new filter.
  SortPrintable(shown_, static_cast<TPrintColumn>(column), descending_);
  FillGrid();
}

// Repaints are held off while rows are rebuilt; column 0 shows the word's name or the sentence's
// content.
void TfrmPrintList::FillGrid() {
  grid_->setUpdatesEnabled(false);
  grid_->clearContents();
  grid_->setRowCount(static_cast<int>(shown_.size()));
  for (int row = 0; row < static_cast<int>(shown_.size()); ++row) {
    const TPrintableItem& item = shown_[static_cast<std::size_t>(row)];
    grid_->setItem(row, 0, new QTableWidgetItem(ToQt(kind_ == TKind::kWords ? item.name : item.content)));
    grid_->setItem(row, 1, new QTableWidgetItem(QString::number(item.ability)));
    grid_->setItem(row, 2, new QTableWidgetItem(QString::number(item.round)));
    grid_->setItem(row, 3, new QTableWidgetItem(QString::number(item.random)));
  }
  grid_->setUpdatesEnabled(true);
  count_->setText(QString::number(shown_.size()));
}

// Each timer tick runs one Step of kItemsPerStep items; the shared build and done live in the
// timer's lambda until the timer goes. The print button stays disabled meanwhile.
template <typename Row>
void TfrmPrintList::BuildInSteps(std::shared_ptr<TPrintTableBuild<Row>> build,
                                 std::function<void(std::vector<Row>&)> done) {
  // A long list is built a few hundred items per turn of the event loop, with its progress shown.
  auto* progress = new QProgressDialog(QStringLiteral("正在准备打印……"), QStringLiteral("取消"), 0,
                                       static_cast<int>(build->Total()), this);
  progress->setWindowTitle(windowTitle());
  progress->setMinimumDuration(300);
  progress->setValue(0);
  print_->setEnabled(false);
  build_timer_ = new QTimer(this);
  auto finish = [this, progress] {
    build_timer_->deleteLater();
    build_timer_ = nullptr;
    progress->deleteLater();
    print_->setEnabled(true);
  };
  connect(build_timer_, &QTimer::timeout, this, [this, build, done, progress, finish] {
    // A cancel tears down without calling done, so nothing is previewed.
    if (progress->wasCanceled()) {
      finish();
      return;
    }
    const bool finished = build->Step(kItemsPerStep);
    progress->setValue(static_cast<int>(build->Done()));
    if (!finished) return;
    build_timer_->stop();
    finish();
    // finish runs before done, so the print button is enabled again when the preview opens.
    done(build->Rows());
  });
  build_timer_->start(0);
}

// A Print while a build is still running does nothing.
void TfrmPrintList::Print() {
  if (Building()) return;
  if (kind_ == TKind::kWords) {
    TfrmPrintSetup setup(TWordPrintSettings::Load(user_.Config()), this);
    if (!run_setup(setup)) return;
    const TWordPrintSettings settings = setup.WordSettings();
    // The settings go into the config before saving; if saving fails the learner is warned and the
    // print still uses the chosen settings.
    settings.StoreInto(user_.Config());
    if (!user_.Config().SavePrintSettings()) {
      dialogs_.Message(this, QStringLiteral("提醒"), QStringLiteral("打印设置没有保存，这次仍按所选的设置打印。"),
                       TMessageKind::kWarning);
    }
    // shown_ is copied into a shared vector that the done callback holds, so the build keeps
    // reading the same items even if the list is refiltered meanwhile.
    auto items = std::make_shared<std::vector<TPrintableItem>>(shown_);
    auto build = std::make_shared<TPrintTableBuild<TWordPrintRow>>(WordPrintTableBuild(*items, settings, *metrics_));
    BuildInSteps<TWordPrintRow>(build, [this, items, settings](std::vector<TWordPrintRow>& rows) {
      preview_words(rows, settings.layout);
    });
  } else {
    // The sentence settings are not kept: every print starts from the defaults.
    TfrmPrintSetup setup(TSentencePrintSettings{}, this);
    if (!run_setup(setup)) return;
    const TSentencePrintSettings settings = setup.SentenceSettings();
    auto items = std::make_shared<std::vector<TPrintableItem>>(shown_);
    auto build =
        std::make_shared<TPrintTableBuild<TSentencePrintRow>>(SentencePrintTableBuild(*items, settings, *metrics_));
    BuildInSteps<TSentencePrintRow>(build, [this, items, settings](std::vector<TSentencePrintRow>& rows) {
      preview_sentences(rows, settings.layout);
    });
  }
}

}  // namespace zidezo::app
