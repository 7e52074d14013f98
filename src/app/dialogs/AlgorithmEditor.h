#pragma once

#include <QDialog>
#include <array>
#include <vector>

#include "dialogs/DialogHooks.h"
#include "script/AlgorithmStore.h"
#include "script/CodeFormat.h"

class QAction;
class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QsciScintilla;
class QsciLexerPascal;

namespace zidezo {
class TDataCenter;
class TUserBook;
}  // namespace zidezo

namespace zidezo::app {

// "设置算法": the score (type 1) or speed (type 0) algorithms the learner may use, in a code editor
// with Pascal colouring. An algorithm text is stored only when it compiles; shipped algorithms
// (owner 2) are read-only. Unsaved edits are offered for saving before another algorithm is chosen
// or the dialog closes. "测试" runs the editor's text with the test panel's inputs. The pop-up's
// "配置编译环境" shows the colour scheme ("设置编辑格式").
class TfrmSetCodeFormat : public QDialog {
  Q_OBJECT
 public:
  TfrmSetCodeFormat(TDataCenter& center, TUserBook& book, int type, const TDialogHooks& hooks,
                    QWidget* parent = nullptr);
  ~TfrmSetCodeFormat() override;

  int Type() const { return type_; }
  int Selected() const { return selected_; }
  const std::vector<TAlgorithm>& Algorithms() const { return algorithms_; }
  // Chooses list entry index, offering to save unsaved edits first; false when it stayed.
  bool Select(int index);

  // For tests and screenshots.
  QComboBox* List() const { return list_; }
  QsciScintilla* Editor() const { return editor_; }
  QLabel* ChangeMark() const { return change_mark_; }
  QPushButton* Button(const QString& caption) const;  // "测试", "删除", "保存", "另存", "退出"
  QMenu* PopupMenu() const { return popup_; }
  QAction* PopupItem(const QString& caption) const;
  QGroupBox* TestPanel() const { return test_panel_; }
  QSpinBox* TestInput(const QString& name) const;  // "Ability1", "Speed", "Ability", ...
  QComboBox* TestState(int which) const { return test_states_[static_cast<std::size_t>(which)]; }  // 0 State, 1..3
  QLineEdit* TestResult() const { return test_result_; }
  QStackedWidget* Frames() const { return frames_; }
  QPushButton* Swatch(int element) const { return swatches_[static_cast<std::size_t>(element)]; }
  QsciScintilla* SampleEditor() const { return sample_; }
  QPushButton* SaveFormatButton() const { return save_format_; }

  void Test();
  void Delete();
  void Save();
  void SaveAs();
  void Rename();
  void Share();
  void SaveFormat();

  void reject() override;

 private:
  void BuildAlgorithmFrame(QWidget* frame);
  void BuildTestPanel();
  void BuildFormatFrame(QWidget* frame);
  void BuildPopup();
  void FillList();
  void ShowSelection(int index);
  void UpdateChangeMark();
  bool Changed() const;
  // Unsaved edits: ask, and save on OK. False when the edits were to be saved and could not be.
  bool OfferSaving();
  void ApplyFormat(const TCodeFormat& format, QsciScintilla& editor, QsciLexerPascal& lexer);
  void ShowFrame(int frame);
  void InsertText(const QString& text);

  TDataCenter& center_;
  TUserBook& book_;
  int type_;
  const TDialogHooks& hooks_;
  TAlgorithmStore store_;
  TDialogScriptHost script_host_;
  TCodeFormat format_;
  std::vector<TAlgorithm> algorithms_;
  int selected_ = -1;
  bool selecting_ = false;

  QStackedWidget* frames_ = nullptr;
  QComboBox* list_ = nullptr;
  QLabel* change_mark_ = nullptr;
  QsciScintilla* editor_ = nullptr;
  QsciLexerPascal* lexer_ = nullptr;
  std::vector<QPushButton*> buttons_;
  QMenu* popup_ = nullptr;
  QGroupBox* test_panel_ = nullptr;
  std::array<QComboBox*, 4> test_states_{};
  std::vector<std::pair<QString, QSpinBox*>> test_inputs_;
  QLabel* ability_label_ = nullptr;
  QDateTimeEdit* current_time_ = nullptr;
  QDateTimeEdit* last_time_ = nullptr;
  QLineEdit* test_result_ = nullptr;
  std::array<QPushButton*, TCodeFormat::kElementCount> swatches_{};
  std::array<int, TCodeFormat::kElementCount> swatch_colours_{};
  QsciScintilla* sample_ = nullptr;
  QsciLexerPascal* sample_lexer_ = nullptr;
  QPushButton* save_format_ = nullptr;
};

}  // namespace zidezo::app
