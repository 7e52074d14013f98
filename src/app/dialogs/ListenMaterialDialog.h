#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "media/ListeningMaterial.h"
#include "shell/Dialogs.h"

class QCheckBox;
class QLineEdit;
class QProgressDialog;
class QPushButton;
class QSpinBox;
class QTimer;

namespace zidezo {
class TDataCenter;
class TUserConfig;
}  // namespace zidezo

namespace zidezo::app {

// "听力材料配置": what the listening material holds, its pauses and the folder it is written to.
class TfrmListenMaterial : public QDialog {
  Q_OBJECT
 public:
  TfrmListenMaterial(const TListeningOptions& options, const QString& folder, QWidget* parent = nullptr);

  TListeningOptions Options() const;
  QString Folder() const;

  // How "..." asks for a folder; tests answer without a window.
  std::function<QString(const QString& current)> choose_folder;

  QCheckBox* WordName() const { return word_name_; }
  QCheckBox* WordTrans() const { return word_trans_; }
  QCheckBox* Synthesis() const { return synthesis_; }
  QSpinBox* Interval() const { return interval_; }
  QSpinBox* Synchronise() const { return synchronise_; }
  QLineEdit* SelectDir() const { return select_dir_; }
  QPushButton* Browse() const { return browse_; }
  QPushButton* OkButton() const { return ok_; }

 private:
  void IntervalChanged(int interval);

  QCheckBox* word_name_ = nullptr;
  QCheckBox* word_trans_ = nullptr;
  QCheckBox* synthesis_ = nullptr;
  QSpinBox* interval_ = nullptr;
  QSpinBox* synchronise_ = nullptr;
  QLineEdit* select_dir_ = nullptr;
  QPushButton* browse_ = nullptr;
  QPushButton* ok_ = nullptr;
};

// One export from a word list: the settings dialog, then the export a word per step under a
// progress dialog with "取消", then its summary. The folder is remembered in the settings file.
class TListeningMaterialRun : public QObject {
  Q_OBJECT
 public:
  TListeningMaterialRun(TDataCenter& center, const TUserConfig& config, IDialogs& dialogs, QWidget* parent);
  ~TListeningMaterialRun() override;

  // How the settings dialog is answered; tests answer without a window. True for "确定".
  std::function<bool(TfrmListenMaterial& dialog)> run_setup;
  // Called when the run has ended (finished, failed or cancelled).
  std::function<void()> on_end;

  // Asks the settings and starts; false when the list is empty or the dialog was cancelled.
  bool Start(std::vector<TListeningWord> words);
  bool Running() const { return timer_ != nullptr; }
  QProgressDialog* Progress() const { return progress_; }
  // The export of the current or last run.
  const TListeningExport* Export() const { return export_.get(); }

  // The summary shown at the end of a finished export.
  static QString SummaryText(const TListeningSummary& summary);
  // The remembered folder when it exists, else the data root.
  QString RememberedFolder() const;

 private:
  void Tick();
  void End();

  TDataCenter& center_;
  const TUserConfig& config_;
  IDialogs& dialogs_;
  QWidget* parent_;
  std::unique_ptr<TListeningExport> export_;
  QProgressDialog* progress_ = nullptr;
  QTimer* timer_ = nullptr;
};

}  // namespace zidezo::app
