#pragma once

#include <QDialog>
#include <functional>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace zidezo {
class TInterfaceDesign;
}

namespace zidezo::app {

// "设计界面": the elements of the reciting screen, their place and size, colour and font. Every
// change shows on the screen at once (through the design); "确定" stores, "取消" puts back.
class TfrmDesignInterface final : public QDialog {
  Q_OBJECT
 public:
  TfrmDesignInterface(TInterfaceDesign& design, QWidget* parent = nullptr);

  // The world redraws after each change.
  std::function<void()> Refresh;
  // The colour and font choosers; tests choose instead. Nothing chosen: an invalid colour, size 0.
  std::function<QColor(const QColor& start)> ChooseColour;
  std::function<std::pair<int, QColor>(int size, const QColor& colour)> ChooseFont;

  QListWidget* Elements() const { return elements_; }
  QSpinBox* Box(int attribute) const { return boxes_[attribute - 1]; }
  // "点击设置界面整体颜色" and the colour it shows (blue-green-red).
  QPushButton* OverallPanel() const { return overall_; }
  int OverallColour() const { return overall_colour_; }
  void PickColour();
  void PickFont();
  void PickOverallColour();
  std::vector<std::size_t> Selected() const;

 private:
  void ShowEntry();
  void Changed(int attribute, int value);

  TInterfaceDesign& design_;
  QListWidget* elements_ = nullptr;
  QSpinBox* boxes_[4] = {};
  QPushButton* colour_ = nullptr;
  QLabel* font_ = nullptr;
  QPushButton* overall_ = nullptr;
  int overall_colour_ = 0;
  bool showing_ = false;
};

}  // namespace zidezo::app
