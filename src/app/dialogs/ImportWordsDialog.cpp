/*
 * Imports a word list file as a library book and adds it to the user's books. ChooseFile reads the
 * first kPreviewRows rows with nothing chosen, sets the format controls from the detection while
 * filling_ suppresses their signals, then calls Preview, which reads again with the controls'
 * choice and rebuilds the column boxes (ShowFormat) and the table (ShowRows). A "chosen" property
 * on the column boxes records that the learner picked columns; changing the file, encoding,
 * separator or header clears it so columns are detected again. StartImport runs ImportWordBook on
 * a QThread; progress and the result come back to the dialog's thread through queued invokeMethod
 * calls, and Finished joins the thread and adds the book.
 */
#include "dialogs/ImportWordsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "base/Text.h"
#include "learners/DataCenter.h"
#include "learners/User.h"
#include "learners/UserBook.h"

namespace zidezo::app {
namespace {

// Combo box item i corresponds to element i of these arrays; IndexOf maps a detected value back to
// an item.
const TWordListEncoding kEncodings[] = {TWordListEncoding::kUtf8, TWordListEncoding::kUtf8WithMark, TWordListEncoding::kUtf16Le,
                                        TWordListEncoding::kUtf16Be, TWordListEncoding::kGb18030};
const TWordListSeparator kSeparators[] = {TWordListSeparator::kTab, TWordListSeparator::kComma, TWordListSeparator::kSemicolon};
const TWordColumn kColumns[] = {TWordColumn::kWord, TWordColumn::kPhonetic, TWordColumn::kMeaning, TWordColumn::kExample,
                                TWordColumn::kExampleTranslation, TWordColumn::kIgnore};

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Returns N when the value is absent, one past the last item.
template <class T, std::size_t N>
int IndexOf(const T (&values)[N], T value) {
  return static_cast<int>(std::find(values, values + N, value) - values);
}

}  // namespace

TfrmImportWords::TfrmImportWords(TDataCenter& center, TUser& user, QWidget* parent)
    : QDialog(parent), center_(center), user_(user) {
  setObjectName("frmImportWords");
  setWindowTitle(QStringLiteral("导入单词表"));
  auto* layout = new QVBoxLayout(this);

  auto* file_row = new QHBoxLayout;
  file_row->addWidget(new QLabel(QStringLiteral("文件：")));
  file_ = new QLineEdit(this);
  file_->setObjectName("txtFile");
  file_row->addWidget(file_, 1);
  auto* browse = new QPushButton(QStringLiteral("浏览…"), this);
  browse->setObjectName("btnBrowse");
  file_row->addWidget(browse);
  layout->addLayout(file_row);

  auto* format_row = new QHBoxLayout;
  format_row->addWidget(new QLabel(QStringLiteral("编码：")));
  encoding_ = new QComboBox(this);
  encoding_->setObjectName("cbEncoding");
  for (const TWordListEncoding encoding : kEncodings) encoding_->addItem(Q(EncodingName(encoding)));
  format_row->addWidget(encoding_);
  format_row->addWidget(new QLabel(QStringLiteral("分隔符：")));
  separator_ = new QComboBox(this);
  separator_->setObjectName("cbSeparator");
  for (const TWordListSeparator separator : kSeparators) separator_->addItem(Q(SeparatorCaption(separator)));
  format_row->addWidget(separator_);
  header_ = new QCheckBox(QStringLiteral("第一行是标题"), this);
  header_->setObjectName("chkHeader");
  format_row->addWidget(header_);
  format_row->addStretch();
  layout->addLayout(format_row);

  column_row_ = new QHBoxLayout;
  column_row_->addWidget(new QLabel(QStringLiteral("各列是：")));
  column_row_->addStretch();
  layout->addLayout(column_row_);

  layout->addWidget(new QLabel(QStringLiteral("预览（前 %1 行，按导入后的样子）：").arg(kPreviewRows)));
  table_ = new QTableWidget(0, 7, this);
  table_->setObjectName("tblPreview");
  table_->setHorizontalHeaderLabels({QStringLiteral("行"), QStringLiteral("单词"), QStringLiteral("音标"), QStringLiteral("释义"),
                                     QStringLiteral("例句"), QStringLiteral("例句译文"), QStringLiteral("说明")});
  table_->verticalHeader()->hide();
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(table_, 1);

  auto* form = new QFormLayout;
  name_ = new QLineEdit(this);
  name_->setObjectName("txtBookName");
  name_->setMaxLength(60);
  form->addRow(QStringLiteral("书名："), name_);
  layout->addLayout(form);
  replace_ = new QCheckBox(QStringLiteral("词库里已有的单词改用表中的释义"), this);
  replace_->setObjectName("chkReplaceMeanings");
  layout->addWidget(replace_);

  status_ = new QLabel(QStringLiteral("请选择单词表文件（每行一个单词，单词和释义之间用制表符、逗号或分号隔开）。"), this);
  status_->setObjectName("lblStatus");
  status_->setWordWrap(true);
  layout->addWidget(status_);
  progress_ = new QProgressBar(this);
  progress_->setObjectName("pbImport");
  progress_->hide();
  layout->addWidget(progress_);
  summary_ = new QTextBrowser(this);
  summary_->setObjectName("txtSummary");
  summary_->hide();
  layout->addWidget(summary_, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  import_ = new QPushButton(QStringLiteral("导入"), this);
  import_->setObjectName("btnImport");
  import_->setEnabled(false);
  cancel_ = new QPushButton(QStringLiteral("取消"), this);
  cancel_->setObjectName("btnCancel");
  cancel_->hide();
  close_ = new QPushButton(QStringLiteral("关闭"), this);
  close_->setObjectName("btnClose");
  buttons->addWidget(import_);
  buttons->addWidget(cancel_);
  buttons->addWidget(close_);
  layout->addLayout(buttons);
  resize(760, 560);
  // Enter in the file edit reads the file; it must not press a button as well.
  for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);

  connect(browse, &QPushButton::clicked, this, [this] { Browse(); });
  connect(file_, &QLineEdit::returnPressed, this, [this] { ChooseFile(file_->text()); });
  // Used by encoding, separator and header: the next read detects the columns anew. While filling_
  // is set, ChooseFile is setting these controls and calls Preview once itself.
  const auto again = [this] {
    if (!filling_) {
      for (QComboBox* box : columns_) box->setProperty("chosen", false);
      Preview();
    }
  };
  connect(encoding_, &QComboBox::currentIndexChanged, this, again);
  connect(separator_, &QComboBox::currentIndexChanged, this, again);
  connect(header_, &QCheckBox::toggled, this, again);
  // Import needs both a successful preview and a name that is not blank after trimming.
  connect(name_, &QLineEdit::textChanged, this, [this] { import_->setEnabled(previewed_ && !Trim(name_->text().toStdString()).empty()); });
  connect(import_, &QPushButton::clicked, this, [this] { StartImport(); });
  // Only sets the flag; the worker sees it when the progress callback returns false.
  connect(cancel_, &QPushButton::clicked, this, [this] {
    cancelled_ = true;
    status_->setText(QStringLiteral("正在取消……"));
  });
  // Goes through reject, so closing is refused while an import runs.
  connect(close_, &QPushButton::clicked, this, [this] { reject(); });
}

// The worker's lambda captures this, so the thread is stopped and joined before the members go
// away.
TfrmImportWords::~TfrmImportWords() {
  if (worker_) {
    cancelled_ = true;
    worker_->wait();
  }
}

QComboBox* TfrmImportWords::ColumnBox(int column) const {
  // nullptr for any column outside the boxes shown.
  return column >= 0 && column < ColumnCount() ? columns_[static_cast<std::size_t>(column)] : nullptr;
}

void TfrmImportWords::Browse() {
  const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("选择单词表"), file_->text(),
                                                    QStringLiteral("单词表 (*.txt *.tsv *.csv);;所有文件 (*)"));
  if (!file.isEmpty()) ChooseFile(file);
}

void TfrmImportWords::ChooseFile(const QString& file) {
  file_->setText(file);
  // The book name defaults to the file name without its last suffix, e.g. "words.v2.txt" gives
  // "words.v2".
  name_->setText(QFileInfo(file).completeBaseName());
  // A new file: everything is detected again.
  for (QComboBox* box : columns_) box->setProperty("chosen", false);
  previewed_ = false;
  TWordListReading reading;
  try {
    // An empty choice lets the reader detect encoding, separator, header and columns.
    reading = ReadWordListFile(file.toStdString(), {}, kPreviewRows);
  } catch (const std::exception& failure) {
    status_->setText(QStringLiteral("不能导入：") + QString::fromUtf8(failure.what()));
    table_->setRowCount(0);
    import_->setEnabled(false);
    return;
  }
  // Without the flag each of the three setters would start its own Preview.
  filling_ = true;
  encoding_->setCurrentIndex(IndexOf(kEncodings, reading.format.encoding));
  separator_->setCurrentIndex(IndexOf(kSeparators, reading.format.separator));
  header_->setChecked(reading.format.header);
  filling_ = false;
  Preview();
}

TWordListChoice TfrmImportWords::Choice(bool with_columns) const {
  TWordListChoice choice;
  // max(0, …) keeps an index of -1 (no current item) inside the arrays.
  choice.encoding = kEncodings[std::max(0, encoding_->currentIndex())];
  choice.separator = kSeparators[std::max(0, separator_->currentIndex())];
  choice.header = header_->isChecked();
  // Without columns the choice leaves them to detection, as after a change of encoding, separator
  // or header.
  if (with_columns) {
    std::vector<TWordColumn> columns;
    for (QComboBox* box : columns_) columns.push_back(kColumns[std::max(0, box->currentIndex())]);
    choice.columns = columns;
  }
  return choice;
}

void TfrmImportWords::Preview() {
  if (file_->text().isEmpty()) return;
  // Picking any column box flags all of them, so in practice this is all or none.
  const bool chosen = std::any_of(columns_.begin(), columns_.end(), [](QComboBox* box) { return box->property("chosen").toBool(); });
  previewed_ = false;
  import_->setEnabled(false);
  TWordListReading reading;
  try {
    reading = ReadWordListFile(file_->text().toStdString(), Choice(chosen), kPreviewRows);
    // Set only after a read that did not throw, so Import stays disabled after any failure.
    previewed_ = true;
  } catch (const std::exception& failure) {
    status_->setText(QStringLiteral("不能导入：") + QString::fromUtf8(failure.what()));
    if (!chosen) {
      table_->setRowCount(0);
      return;
    }
    // The columns as chosen cannot be imported: show them so that they can be mended.
    reading.format = DetectWordListFormat("", kEncodings[encoding_->currentIndex()], Choice(true));
  }
  // The number of column boxes follows the format's column count.
  ShowFormat(reading.format, static_cast<int>(reading.format.columns.size()));
  ShowRows(reading);
  if (previewed_) {
    status_->setText(QStringLiteral("编码：%1　分隔符：%2　%3　预览中导入 %4 行，合并 %5 行，拒绝 %6 行。")
                         .arg(Q(EncodingName(reading.format.encoding)), Q(SeparatorCaption(reading.format.separator)),
                              reading.format.header ? QStringLiteral("第一行是标题（不导入）") : QStringLiteral("没有标题行"))
                         .arg(reading.words.size())
                         .arg(reading.merged.size())
                         .arg(reading.refused.size()));
  }
  import_->setEnabled(previewed_ && !Trim(name_->text().toStdString()).empty());
}

// Boxes beyond fields are deleted from the end and missing ones added; e.g. five boxes and three
// fields delete boxes 5 and 4. filling_ keeps the index changes from marking boxes chosen or
// starting another preview.
void TfrmImportWords::ShowFormat(const TWordListFormat& format, int fields) {
  filling_ = true;
  while (ColumnCount() > fields) {
    delete columns_.back();
    columns_.pop_back();
  }
  while (ColumnCount() < fields) {
    auto* box = new QComboBox(this);
    box->setObjectName(QStringLiteral("cbColumn%1").arg(ColumnCount() + 1));
    for (const TWordColumn column : kColumns) box->addItem(QStringLiteral("第%1列：").arg(ColumnCount() + 1) + Q(ColumnCaption(column)));
    connect(box, &QComboBox::currentIndexChanged, this, [this, box] {
      if (filling_) return;
      box->setProperty("chosen", true);
      // Every box is marked, so the next read passes the whole column list, not only the one
      // changed.
      for (QComboBox* other : columns_) other->setProperty("chosen", true);
      Preview();
    });
    // Inserted before the trailing stretch, which stays the row's last item.
    column_row_->insertWidget(column_row_->count() - 1, box);
    columns_.push_back(box);
  }
  for (int i = 0; i < fields; ++i) columns_[static_cast<std::size_t>(i)]->setCurrentIndex(IndexOf(kColumns, format.columns[static_cast<std::size_t>(i)]));
  filling_ = false;
}

void TfrmImportWords::ShowRows(const TWordListReading& reading) {
  // Every previewed line in file order: the words as stored, and what was merged or refused.
  std::map<int, QStringList> rows;
  for (const TLibraryWord& word : reading.words) {
    rows[word.line] = {QString::number(word.line), Q(word.word), Q(word.symbol), Q(word.translation), Q(word.example),
                       Q(word.example_translation), QString()};
  }
  for (const TMergedLine& merged : reading.merged) {
    rows[merged.line] = {QString::number(merged.line), Q(merged.word), {}, {}, {}, {}, QStringLiteral("并入第%1行").arg(merged.first_line)};
  }
  for (const TRefusedLine& refused : reading.refused) {
    rows[refused.line] = {QString::number(refused.line), {}, {}, {}, {}, {}, QStringLiteral("不导入：") + Q(refused.reason)};
  }
  table_->setRowCount(static_cast<int>(rows.size()));
  int row = 0;
  for (const auto& [line, cells] : rows) {
    // Each row has seven cells, one per table column.
    for (int column = 0; column < cells.size(); ++column) table_->setItem(row, column, new QTableWidgetItem(cells[column]));
    ++row;
  }
  table_->resizeColumnsToContents();
}

void TfrmImportWords::SetRunning(bool running) {
  // Everything but "取消" is disabled during an import; "取消" is shown only then.
  for (QWidget* control : std::initializer_list<QWidget*>{file_, encoding_, separator_, header_, name_, replace_, import_, close_}) {
    control->setEnabled(!running);
  }
  for (QComboBox* box : columns_) box->setEnabled(!running);
  findChild<QPushButton*>("btnBrowse")->setEnabled(!running);
  cancel_->setVisible(running);
  cancel_->setEnabled(running);
  progress_->setVisible(running);
}

void TfrmImportWords::StartImport() {
  // Guards against a second start and against importing an unpreviewed or failed reading.
  if (worker_ || !previewed_) return;
  const std::string name = Trim(name_->text().toStdString());
  if (name.empty()) return;
  TWordImport import;
  import.file = file_->text().toStdString();
  import.book_name = name;
  // An installation without an example database still takes the words.
  import.without_examples = !std::filesystem::exists(center_.Paths().ExampleDatabase());
  TWordImportOptions options;
  // Same rule as Preview: columns are passed only when the learner picked them.
  const bool chosen = std::any_of(columns_.begin(), columns_.end(), [](QComboBox* box) { return box->property("chosen").toBool(); });
  options.choice = std::make_shared<TWordListChoice>(Choice(chosen));
  options.replace_meanings = replace_->isChecked();
  // Runs on the worker thread: it posts the bar update to the dialog's thread and tells the import
  // to stop once cancelled_ is set.
  options.progress = [this](int done, int total) {
    QMetaObject::invokeMethod(this, [this, done, total] {
      progress_->setMaximum(total);
      progress_->setValue(done);
    }, Qt::QueuedConnection);
    return !cancelled_;
  };
  cancelled_ = false;
  summary_->hide();
  progress_->setRange(0, 0);  // busy until the first report: the file is being read
  status_->setText(QStringLiteral("正在导入……"));
  SetRunning(true);
  // Paths, import and options are copied into the thread's lambda, which touches the dialog only
  // through cancelled_ and queued calls.
  const DataPaths paths = center_.Paths();
  worker_.reset(QThread::create([this, paths, import, options] {
    std::optional<TImportCounts> counts;
    QString failure;
    try {
      counts = ImportWordBook(paths, import, options);
    } catch (const TImportCancelled& cancelled) {
      // A cancellation's text is shown as it is, without the failure prefix.
      failure = QString::fromUtf8(cancelled.what());
    } catch (const std::exception& error) {
      failure = QStringLiteral("导入失败：") + QString::fromUtf8(error.what());
    }
    // Finished runs later on the dialog's thread, not on the worker.
    QMetaObject::invokeMethod(this, [this, counts, failure] { Finished(counts, failure); }, Qt::QueuedConnection);
  }));
  worker_->start();
}

void TfrmImportWords::Finished(std::optional<TImportCounts> counts, const QString& failure) {
  // The worker has posted its last call, so wait returns once its lambda ends; the thread is then
  // released and Running becomes false.
  worker_->wait();
  worker_.reset();
  SetRunning(false);
  if (!counts) {
    status_->setText(failure);
    return;
  }
  const std::string name = Trim(name_->text().toStdString());
  std::string error;
  // A null result leaves the words in the library but the book out of the user's list, with the
  // reason in error.
  imported_ = user_.AddLibraryBook(kWordBook, counts->book, name, error);
  QString text = Q(ImportSummaryText(*counts, name));
  if (imported_ != nullptr) {
    text += BookImported ? QStringLiteral("这本书已加入你的书本，并已打开。") : QStringLiteral("这本书已加入你的书本。");
    status_->setText(QStringLiteral("导入完成。"));
  } else {
    text += QStringLiteral("单词已存入词库，但没能加入你的书本：%1（可在 设置 → 词库 中加入）").arg(Q(error));
    status_->setText(QStringLiteral("导入完成，但书本没有加入。"));
  }
  summary_->setPlainText(text);
  summary_->show();
  // Re-enabled only by a new preview or a change of name.
  import_->setEnabled(false);
  if (imported_ != nullptr && BookImported) BookImported(*imported_);
}

// Escape and the window's close button also reach this override.
void TfrmImportWords::reject() {
  // The dialog stays while the import runs: "取消" stops it first.
  if (worker_) return;
  QDialog::reject();
}

}  // namespace zidezo::app
