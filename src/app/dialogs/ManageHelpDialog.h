#pragma once

#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <vector>

#include "reciting/help/TipsManager.h"

namespace zidezo {
class TAdoChannel;
}

namespace zidezo::app {

// "维护帮助": the layers of shortcut tips on the left, the tips of the chosen layer on the right,
// and the buttons that show or hide the selected tips on the command bar.
class TfrmManageHelp : public QDialog {
  Q_OBJECT
 public:
  TfrmManageHelp(TAdoChannel& channel, int user, QWidget* parent = nullptr);

  // Something was shown or hidden: the command bar must read its tips again.
  bool Changed() const { return manager_.Changed(); }

  QListWidget* Layers() const { return layers_; }
  QTableWidget* Tips() const { return tips_; }
  QPushButton* VisibleButton() const { return visible_; }
  QPushButton* InvisibleButton() const { return invisible_; }
  // Makes the selected tips visible or not; shows a message when that could not be stored.
  void SetSelectedVisible(bool visible);

 private:
  void ShowLayer(int index);
  int CurrentLayer() const;

  TTipsManager manager_;
  std::vector<TTipLayer> layer_list_;
  QListWidget* layers_ = nullptr;
  QTableWidget* tips_ = nullptr;
  QPushButton* visible_ = nullptr;
  QPushButton* invisible_ = nullptr;
};

}  // namespace zidezo::app
