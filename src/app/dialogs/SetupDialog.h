#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <map>
#include <vector>

#include "learners/SetupModel.h"
#include "shell/DataCenterLink.h"

class QCheckBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace zidezo {
class TDataCenter;
class TUser;
class TUserConfig;
struct TKeyControl;
}  // namespace zidezo

namespace zidezo::app {

// The filter of the "..." buttons: pictures (.bmp, .jpg) or music (.mp3, .wav) in any letter case.
QString SetupFileFilter(bool picture);

class IDialogs;
class TFocusFlash;
class TfmeUserBooks;

// "设置": the current learner's user keys on the pages "基  本", "其  它" and "高  级", his word and
// sentence books ("词  库", "词群句库"), his pictures and music, and for administrators the users
// ("用户维护"). "确定" stores keys, pictures and book order in one transaction and reports in
// ChangeMask what the reciting modes must redo; "取消" changes nothing stored (book operations are
// stored when they run). With a focus group the dialog shows that group's page, flashes the group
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

  // Questions answered by OK or Cancel; tests script them (the book panels too).
  void SetQuestion(std::function<bool(const QString& text)> ask);
  // The user dialog of "添加", "修改" and the header's "修改"; messages of the user dialog.
  void SetUserDialogs(IDialogs& dialogs, TUserDialogRun run = {});
  // The open dialog of the "..." buttons: a file or nothing; tests choose instead.
  std::function<QString(const QString& caption, const QString& folder, const QString& filter)> ChooseFile;
  // The main window's ApplyUserSettings ("使用桌布" acts at once) and its user menu (after users changed).
  std::function<void()> ApplyUserSettings;
  std::function<void()> UsersChanged;
  // The change-boxes the world reads after "确定": "更改桌布图片", "更改书本图片", "更改背景音乐".
  bool ChangeDesktopPicture() const;
  bool ChangeBookPicture() const;
  bool ChangeMusic() const;

  // For tests and the help links: the pages and controls by key.
  QTabWidget* Pages() const { return pages_; }
  QWidget* Control(int key) const;
  QGroupBox* Group(int number) const;
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }
  QPushButton* DefaultsButton() const { return defaults_; }
  QPushButton* SaveDefaultsButton() const { return save_defaults_; }
  QPushButton* ClearStudyTimeButton() const { return clear_study_time_; }
  QPushButton* AdjustOrderButton() const { return adjust_order_; }
  TfmeUserBooks* WordBooks() const { return word_books_; }
  TfmeUserBooks* SentenceBooks() const { return sentence_books_; }
  QListWidget* UserList() const { return user_list_; }
  QPushButton* UserButton(const char* name) const;
  // The file name fields "桌布图片：", "书本图片：", "音乐文件：" (0, 1, 2).
  QLineEdit* FileField(int index) const { return file_fields_[index]; }
  QLabel* SliderValue(int key) const;
  // "..." of a file field.
  void ChooseFileFor(int index);
  // The commands of "用户维护" and the header.
  void AddUser();
  void DeleteSelectedUser();
  void ViewSelectedUser();
  void EditCurrentUser();
  void AdjustQuestionOrder();
  // "调整习题顺序" runs this instead of the modal dialog when set (tests).
  std::function<bool(std::vector<std::string>& order)> RunQuestionOrder;

  void accept() override;
  void reject() override;
  void done(int result) override;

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
  QWidget* BuildBooksPage(int kind);
  QWidget* BuildUsersPage();
  void BuildFileFields(QFormLayout* form);
  void FillUsers();
  void RefreshUserButtons();
  void Warn(const QString& text);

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
  QCheckBox* change_boxes_[3] = {};
  QLineEdit* file_fields_[3] = {};
  QPushButton* adjust_order_ = nullptr;
  QLabel* user_name_ = nullptr;
  TfmeUserBooks* word_books_ = nullptr;
  TfmeUserBooks* sentence_books_ = nullptr;
  QListWidget* user_list_ = nullptr;
  std::map<int, QLabel*> slider_values_;
  IDialogs* user_dialogs_ = nullptr;
  TUserDialogRun user_dialog_run_;
  TFocusFlash* flash_ = nullptr;
  std::map<int, QWidget*> controls_;
  std::map<int, std::vector<QCheckBox*>> bit_boxes_;  // keys 20 and 23
  TKeyValues loaded_;    // the stored values the controls were loaded from
  TKeyValues snapshot_;  // the dialog's values right after opening
  int focus_group_ = 0;
  bool opened_ = false;  // loaded for the current opening
  bool loading_ = false;  // LoadControls is setting the controls
  int change_mask_ = 0;
  std::function<bool(const QString&)> ask_;
};

}  // namespace zidezo::app
