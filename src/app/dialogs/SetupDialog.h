#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <map>
#include <vector>

#include "learners/SetupModel.h"

class QCheckBox;
class QGroupBox;
class QPushButton;
class QTabWidget;
class QTimer;

namespace zidezo {
class TDataCenter;
class TUser;
class TUserConfig;
struct TKeyControl;
}  // namespace zidezo

namespace zidezo::app {

// "设置": the current learner's user keys on the pages "基  本", "其  它" and "高  级". "确定" stores
// them in one transaction and reports in ChangeMask what the reciting modes must redo; "取消"
// changes nothing stored. With a focus group the dialog shows that group's page, flashes the group
// and cannot store.
class TfrmSetup : public QDialog {
  Q_OBJECT
 public:
  TfrmSetup(TDataCenter& center, TUser& user, QWidget* parent = nullptr);

  // Before showing: 0 for the full dialog, N > 0 for focus mode on group N.
  void SetFocusGroup(int group);
  int FocusGroup() const { return focus_group_; }
  // What the last "确定" changed (ChangeBit values).
  int ChangeMask() const { return change_mask_; }
  // The check boxes the world reads after "确定".
  bool ShowAllRelations() const;
  bool ShowAllCategories() const;

  // Questions answered by OK or Cancel; tests script them.
  void SetQuestion(std::function<bool(const QString& text)> ask) { ask_ = std::move(ask); }

  // For tests and the help links: the pages and controls by key.
  QTabWidget* Pages() const { return pages_; }
  QWidget* Control(int key) const;
  QGroupBox* Group(int number) const;
  QPushButton* OkButton() const { return ok_; }
  QPushButton* DefaultsButton() const { return defaults_; }
  QPushButton* SaveDefaultsButton() const { return save_defaults_; }
  QPushButton* ClearStudyTimeButton() const { return clear_study_time_; }

  void accept() override;
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Build();
  QWidget* MakeControl(const TKeyControl& control, const QString& caption);
  void LoadControls(const TUserConfig& config);
  // The values the controls would store, keyed by user key.
  TKeyValues ControlValues() const;
  void SaveAsDefault();
  void ClearStudyTime();
  void Flash();

  TDataCenter& center_;
  TUser& user_;
  QTabWidget* pages_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* defaults_ = nullptr;
  QPushButton* save_defaults_ = nullptr;
  QPushButton* clear_study_time_ = nullptr;
  QCheckBox* show_all_relations_ = nullptr;
  QCheckBox* show_all_categories_ = nullptr;
  QTimer* flash_timer_ = nullptr;
  bool flash_on_ = false;
  std::map<int, QWidget*> controls_;
  std::map<int, std::vector<QCheckBox*>> bit_boxes_;  // keys 20 and 23
  TKeyValues loaded_;    // the stored values the controls were loaded from
  TKeyValues snapshot_;  // the dialog's values right after opening
  int focus_group_ = 0;
  int change_mask_ = 0;
  std::function<bool(const QString&)> ask_;
};

}  // namespace zidezo::app
