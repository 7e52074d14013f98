/*
 * Two parts: TfrmListenMaterial collects the listening options and an output folder, and
 * TListeningMaterialRun drives an export with them. Start shows the dialog, stores the folder in
 * the settings file's "Config" section under "Path", builds a TListeningExport and starts a
 * zero-interval timer. Each Tick runs export steps for about kStepMilliseconds on the interface
 * thread, updates a window-modal progress dialog and checks its cancel button. End stops the
 * timer, hides the progress and calls on_end; Tick then reports the summary or the error.
 */
#include "dialogs/ListenMaterialDialog.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "data/Ini.h"
#include "learners/DataCenter.h"
#include "learners/UserConfig.h"
#include "learners/Voices.h"

namespace zidezo::app {

namespace {

QString ToQt(const std::string& text) { return QString::fromStdString(text); }

// Steps of the export are taken until this much time has passed, then the event loop runs again,
// so the progress moves and "取消" is heard well within half a second.
constexpr int kStepMilliseconds = 40;
// Words listed one by one in the summary; the rest are counted.
constexpr std::size_t kSkippedShown = 20;

// A seconds box clamped to [minimum, maximum], narrow enough to sit in a form row.
QSpinBox* SecondsBox(int minimum, int maximum, int value, QWidget* parent) {
  auto* box = new QSpinBox(parent);
  box->setRange(minimum, maximum);
  box->setValue(value);
  box->setSuffix(QStringLiteral(" 秒"));
  box->setMaximumWidth(90);
  return box;
}

}  // namespace

TfrmListenMaterial::TfrmListenMaterial(const TListeningOptions& options, const QString& folder, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(QStringLiteral("听力材料配置"));
  word_name_ = new QCheckBox(QStringLiteral("包含单词"), this);
  word_name_->setObjectName("chbWordName");
  word_name_->setChecked(true);
  word_name_->setEnabled(false);  // the word is always spoken and shown
  word_trans_ = new QCheckBox(QStringLiteral("包含释义"), this);
  word_trans_->setObjectName("chbWordTrans");
  word_trans_->setChecked(options.explanation);
  synthesis_ = new QCheckBox(QStringLiteral("包含无真人发音单词"), this);
  synthesis_->setObjectName("chbSynthesis");
  synthesis_->setChecked(options.synthesis);
  // options.interval_seconds sets both the interval and, below, the allowed offset range.
  interval_ = SecondsBox(kMinListeningInterval, kMaxListeningInterval, options.interval_seconds, this);
  interval_->setObjectName("udInterval");
  // The offset range depends on the interval and is reset by IntervalChanged.
  synchronise_ = SecondsBox(MinListeningOffset(options.interval_seconds), MaxListeningOffset(options.interval_seconds),
                            options.offset_seconds, this);
  synchronise_->setObjectName("udSynchronise");
  connect(interval_, &QSpinBox::valueChanged, this, &TfrmListenMaterial::IntervalChanged);

  select_dir_ = new QLineEdit(folder, this);
  select_dir_->setObjectName("txtSelectDir");
  select_dir_->setReadOnly(true);
  select_dir_->setMinimumWidth(280);
  browse_ = new QPushButton(QStringLiteral("..."), this);
  browse_->setFixedWidth(32);
  // Replaceable, so the folder can be supplied without a file dialog.
  choose_folder = [this](const QString& current) {
    return QFileDialog::getExistingDirectory(this, QStringLiteral("选择文件夹"), current);
  };
  connect(browse_, &QPushButton::clicked, this, [this] {
    const QString chosen = choose_folder(select_dir_->text());
    // Shown with native separators; Folder converts them back.
    if (!chosen.isEmpty()) select_dir_->setText(QDir::toNativeSeparators(chosen));
  });
  auto* folder_row = new QHBoxLayout;
  folder_row->addWidget(select_dir_, 1);
  folder_row->addWidget(browse_);

  auto* form = new QFormLayout;
  form->addRow(word_name_);
  form->addRow(word_trans_);
  form->addRow(synthesis_);
  form->addRow(QStringLiteral("单词间隔："), interval_);
  form->addRow(QStringLiteral("歌词同步："), synchronise_);
  form->addRow(QStringLiteral("保存路径："), folder_row);

  ok_ = new QPushButton(QStringLiteral("确定"), this);
  ok_->setObjectName("btnOK");
  ok_->setDefault(true);
  auto* no = new QPushButton(QStringLiteral("取消"), this);
  no->setObjectName("btnNo");
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(no, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(no);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);
}

// setRange also pulls the current offset into the new range.
void TfrmListenMaterial::IntervalChanged(int interval) {
  // The line may come at most a second short of the pause before or after the word.
  synchronise_->setRange(MinListeningOffset(interval), MaxListeningOffset(interval));
}

// The word itself is not an option: it is always included.
TListeningOptions TfrmListenMaterial::Options() const {
  TListeningOptions options;
  options.explanation = word_trans_->isChecked();
  options.synthesis = synthesis_->isChecked();
  options.interval_seconds = interval_->value();
  options.offset_seconds = synchronise_->value();
  return options;
}

QString TfrmListenMaterial::Folder() const { return QDir::fromNativeSeparators(select_dir_->text()); }

TListeningMaterialRun::TListeningMaterialRun(TDataCenter& center, const TUserConfig& config, IDialogs& dialogs,
                                             QWidget* parent)
    : QObject(parent), center_(center), config_(config), dialogs_(dialogs), parent_(parent) {
  // Replaceable so the setup dialog can be answered without exec.
  run_setup = [](TfrmListenMaterial& dialog) { return dialog.exec() == QDialog::Accepted; };
}

TListeningMaterialRun::~TListeningMaterialRun() {
  // An export still running is abandoned: it removes its temporary files.
  export_.reset();
  // progress_ is created with new in Start and owned here.
  delete progress_;
}

// Falls back to the data root when no folder is stored or the stored one no longer exists.
QString TListeningMaterialRun::RememberedFolder() const {
  TIni settings(center_.Paths().SettingsFile().string());
  settings.Section = "Config";
  const QString remembered = ToQt(settings.ReadString("Path"));
  if (!remembered.isEmpty() && QDir(remembered).exists()) return remembered;
  return ToQt(center_.Paths().root.string());
}

// False when an export is running, the list is empty or setup is cancelled; true means the export
// has started and goes on in Tick.
bool TListeningMaterialRun::Start(std::vector<TListeningWord> words) {
  if (Running()) return false;
  if (words.empty()) {
    dialogs_.Message(parent_, QStringLiteral("提醒"), QStringLiteral("列表中没有单词，无法生成听力材料。"),
                     TMessageKind::kInformation);
    return false;
  }
  // Options start at their defaults each time; only the folder is remembered.
  TfrmListenMaterial setup(TListeningOptions{}, RememberedFolder(), parent_);
  if (!run_setup(setup)) return false;
  const TListeningOptions options = setup.Options();
  const QString folder = setup.Folder();
  TIni settings(center_.Paths().SettingsFile().string());
  settings.Section = "Config";
  // A failed write only warns; the export still uses the chosen folder.
  if (!settings.WriteString("Path", folder.toStdString())) {
    dialogs_.Message(parent_, QStringLiteral("提醒"), QStringLiteral("保存路径没有记住，这次仍写到所选的文件夹。"),
                     TMessageKind::kWarning);
  }
  TVoices* voices = nullptr;
  // Voices are passed only for synthesis, after the user's voice settings are applied.
  if (options.synthesis) {
    center_.ApplyVoiceSettings(config_);
    voices = &center_.Voices();
  }
  export_ = std::make_unique<TListeningExport>(std::move(words), options, folder.toStdString(),
                                               center_.Paths().Wav(), voices);

  // A progress dialog left from an earlier run is deleted before a new one is made.
  delete progress_;
  progress_ = new QProgressDialog(QStringLiteral("正在生成听力材料……"), QStringLiteral("取消"), 0, export_->Total(),
                                  parent_);
  progress_->setWindowTitle(QStringLiteral("生成听力材料"));
  progress_->setWindowModality(Qt::WindowModal);
  progress_->setMinimumDuration(300);
  // Reaching the maximum neither hides nor resets the dialog; End hides it.
  progress_->setAutoClose(false);
  progress_->setAutoReset(false);
  progress_->setValue(0);
  timer_ = new QTimer(this);
  connect(timer_, &QTimer::timeout, this, &TListeningMaterialRun::Tick);
  // An interval of 0 fires on each pass of the event loop, so the interface stays live between
  // steps.
  timer_->start(0);
  return true;
}

void TListeningMaterialRun::Tick() {
  if (progress_->wasCanceled()) {
    export_->Cancel();
    End();
    return;
  }
  QElapsedTimer elapsed;
  elapsed.start();
  bool more = true;
  while (more && elapsed.elapsed() < kStepMilliseconds) more = export_->Step();
  progress_->setValue(export_->Done());
  if (more) return;
  End();
  // An export that neither finished nor failed ends without a message.
  if (export_->Finished()) {
    dialogs_.Message(parent_, QStringLiteral("提醒"), SummaryText(export_->Summary()), TMessageKind::kInformation);
  } else if (export_->Failed()) {
    dialogs_.Message(parent_, QStringLiteral("提醒"), QStringLiteral("生成听力材料失败：%1").arg(ToQt(export_->Error())),
                     TMessageKind::kWarning);
  }
}

void TListeningMaterialRun::End() {
  timer_->stop();
  // End can run inside the timer's own timeout, so the timer is deleted later rather than at once.
  timer_->deleteLater();
  timer_ = nullptr;
  progress_->hide();
  if (on_end) on_end();
}

QString TListeningMaterialRun::SummaryText(const TListeningSummary& summary) {
  QStringList lines{QStringLiteral("生成听力材料完毕！"), QString()};
  // The paths are listed in this order: mp3, wav, lrc.
  for (const auto* file : {&summary.files.mp3, &summary.files.wav, &summary.files.lrc}) {
    lines << QDir::toNativeSeparators(ToQt(file->string()));
  }
  // Rounded to whole seconds: 125.4 gives 125, shown as "2 分 5 秒".
  const int seconds = static_cast<int>(summary.seconds + 0.5);
  lines << QString() << QStringLiteral("共 %1 个单词，%2 分 %3 秒。").arg(summary.words).arg(seconds / 60).arg(seconds % 60);
  if (!summary.skipped.empty()) {
    lines << QStringLiteral("未收入 %1 个单词：").arg(summary.skipped.size());
    // At most kSkippedShown words are named; e.g. 23 skipped give 20 lines and then "……".
    for (std::size_t i = 0; i < summary.skipped.size() && i < kSkippedShown; ++i) {
      lines << QStringLiteral("  %1：%2").arg(ToQt(summary.skipped[i].word), ToQt(summary.skipped[i].reason));
    }
    if (summary.skipped.size() > kSkippedShown) lines << QStringLiteral("  ……");
  }
  return lines.join('\n');
}

}  // namespace zidezo::app
