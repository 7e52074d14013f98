#pragma once

#include <QDialog>

#include "dialogs/DialogHooks.h"

class QLineEdit;
class QPushButton;
class QSpinBox;

namespace zidezo::app {

// "状态信息": one memory state's value, name and colour. "确定" is enabled only while the trimmed
// name is not empty.
class TfrmReciteStateInfo : public QDialog {
  Q_OBJECT
 public:
  TfrmReciteStateInfo(const TDialogHooks& hooks, int value, const QString& name, int colour,
                      QWidget* parent = nullptr);

  int Value() const;
  QString Name() const;  // trimmed
  int Colour() const { return colour_; }

  QSpinBox* ValueBox() const { return value_; }
  QLineEdit* NameBox() const { return name_; }
  QPushButton* ColourField() const { return colour_field_; }
  QPushButton* OkButton() const { return ok_; }

 private:
  void ShowColour();

  const TDialogHooks& hooks_;
  QSpinBox* value_ = nullptr;
  QLineEdit* name_ = nullptr;
  QPushButton* colour_field_ = nullptr;
  QPushButton* ok_ = nullptr;
  int colour_ = 0;
};

}  // namespace zidezo::app
