#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <map>
#include <memory>
#include <vector>

#include "dialogs/DialogHooks.h"
#include "learners/BookSetupModel.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace zidezo {
class TDataCenter;
class TUserBook;
class TUserBookConfig;
}  // namespace zidezo

namespace zidezo::app {

class TFocusFlash;

// "单词书本设置": every book key of one word book on the pages "基  本", "其  它", "高  级",
// "复  习" and "初始化"; the memory states with their names, values and colours; the book's score
// and speed algorithms with the editor behind "设置". "确定" stores the keys and the state names in
// one transaction; "取消" stores nothing of them. State colours, algorithm edits and the
// initialisation take effect when they are made. With a focus group the dialog shows that group's
// page, flashes the group and cannot store keys.
class TfrmBookSetup : public QDialog {
  Q_OBJECT
 public:
  TfrmBookSetup(TDataCenter& center, TUserBook& book, TDialogHooks hooks = TDialogHooks::Real(),
                QWidget* parent = nullptr);
  ~TfrmBookSetup() override;

  // Before showing: 0 for the full dialog, N > 0 for focus mode on group N.
  void SetFocusGroup(int group);
  int FocusGroup() const { return focus_group_; }
  // The book's stored keys or records changed ("确定" or "初始化"): its reciting modes must redo.
  bool BookChanged() const { return book_changed_; }
  TUserBook& Book() const { return book_; }

  // For tests and the help links.
  QTabWidget* Pages() const { return pages_; }
  QWidget* Control(int key) const;
  QGroupBox* Group(int number) const;
  QLabel* StateLabel(int slot) const { return state_labels_[static_cast<std::size_t>(slot)]; }
  QComboBox* AlgorithmList(int type) const;
  QPushButton* AlgorithmButton(int type) const;
  QCheckBox* ReviewBox(int grade) const;  // 0 "状态未设定", 1 .. 11
  QComboBox* DayDirection() const { return day_direction_; }
  QDateEdit* DayOffsetDate() const { return day_date_; }
  QLabel* DayLabel(int key) const;  // beside keys 33 and 34
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }
  QPushButton* DefaultsButton() const { return defaults_; }
  QPushButton* SaveDefaultsButton() const { return save_defaults_; }
  QPushButton* InitialiseButton() const { return initialise_; }
  QCheckBox* InitialiseOption(const QString& caption) const;
  QSpinBox* InitialiseValue(const QString& caption) const;  // the value field of an option
  // A left press on a state label: the state dialog for that slot.
  void EditState(int slot);

  void accept() override;
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Build();
  QWidget* MakeControl(const TKeyControl& control, const QString& caption);
  void BuildStatePanel(QWidget* group);
  void BuildDayOffset(QWidget* group);
  void BuildReviewBoxes(QWidget* group);
  void BuildInitialisePage(QWidget* page);
  void LoadControls(const TUserBookConfig& config);
  void RefreshStatePanel();
  void FillAlgorithmLists();
  void SyncDayOffsetFromCount();
  void SyncDayOffsetFromDate();
  // The values the controls would store, keyed by book key.
  TKeyValues ControlValues() const;
  // A copy of base with the controls and the states written into it.
  void WriteControls(TUserBookConfig& config) const;
  void ShowDefaults();
  void SaveAsDefault();
  void Initialise();
  void OpenAlgorithmEditor(int type);
  int Today() const;
  // The book -1 or 0 that holds the user's defaults for books of this book's kind.
  int DefaultsBook() const;

  TDataCenter& center_;
  TUserBook& book_;
  TDialogHooks hooks_;
  std::unique_ptr<TUserBookConfig> defaults_shown_;  // after "缺省"; else the book's own is shown
  TStateSlots slots_;
  std::array<int, kStateSlots> slot_colours_{};
  std::array<QLabel*, kStateSlots> state_labels_{};
  TKeyValues loaded_;
  QTabWidget* pages_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* defaults_ = nullptr;
  QPushButton* save_defaults_ = nullptr;
  QPushButton* initialise_ = nullptr;
  QLineEdit* remembered_standard_ = nullptr;
  QComboBox* ability_list_ = nullptr;
  QComboBox* speed_list_ = nullptr;
  QPushButton* ability_button_ = nullptr;
  QPushButton* speed_button_ = nullptr;
  QSpinBox* day_count_ = nullptr;
  QComboBox* day_direction_ = nullptr;
  QDateEdit* day_date_ = nullptr;
  bool syncing_day_ = false;
  std::map<int, QLabel*> day_labels_;
  std::map<int, QCheckBox*> review_boxes_;  // by grade
  QCheckBox* all_review_boxes_ = nullptr;
  std::map<QString, QCheckBox*> initialise_options_;
  std::map<QString, QSpinBox*> initialise_values_;
  TFocusFlash* flash_ = nullptr;
  std::map<int, QWidget*> controls_;
  int focus_group_ = 0;
  bool book_changed_ = false;
  bool opened_ = false;  // loaded for the current opening
};

}  // namespace zidezo::app
