#pragma once

#include <QWidget>
#include <vector>

#include "reciting/engine/ScreenModel.h"

namespace zidezo::app {

// Paints the charts of the screen model's chart element: bars per category (stacked or side by
// side, upright or lying), a value axis in steps of 1, 2 or 5 times a power of ten, every bar's
// value written at its end, and a legend when a chart has more than one series.
class TChartWidget : public QWidget {
  Q_OBJECT
 public:
  explicit TChartWidget(QWidget* parent = nullptr);

  void SetCharts(const std::vector<TChart>& charts);
  const std::vector<TChart>& Charts() const { return charts_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<TChart> charts_;
};

}  // namespace zidezo::app
