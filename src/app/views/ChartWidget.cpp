/*
 * Paints bar charts from TChart descriptions onto the widget. SetCharts compares the new list with
 * the stored one and stores it and schedules a repaint only when they differ; paintEvent then
 * hands each stored chart to PaintChart in list order, so a later chart paints over an earlier one
 * where their rectangles overlap. PaintChart works only in the chart's own rectangle: it reserves
 * a title strip and, for several series, a legend strip, fits a value axis to the tallest
 * category, then draws grid lines, bars, value labels and category labels in pixels derived from
 * the band width and the font metrics.
 */
#include "views/ChartWidget.h"

#include <QPainter>
#include <QPaintEvent>
#include <algorithm>
#include <cmath>

#include "controls/Colours.h"
#include "controls/Fonts.h"
#include "reciting/BookCharts.h"

namespace zidezo::app {
namespace {

// Pixel heights of the title strip at the top and the legend strip at the bottom; kAxisTicks is
// the tick count handed to AxisStep.
constexpr int kTitleHeight = 18;
constexpr int kLegendHeight = 16;
constexpr int kAxisTicks = 5;

// Values within 1e-9 of a whole number print without decimals, others with one decimal: 3 gives
// "3", 2.5 gives "2.5".
QString ValueText(double value) {
  return std::fabs(value - std::round(value)) < 1e-9 ? QString::number(static_cast<long long>(std::llround(value)))
                                                     : QString::number(value, 'f', 1);
}

// The height of a category: the sum of its series when stacked, else the largest of them.
double CategoryValue(const TChart& chart, std::size_t category) {
  // A series shorter than the category list counts as 0 there; with values 3 and 5 a stacked chart
  // gives 8, an unstacked one 5, and largest never drops below 0.
  double stacked = 0, largest = 0;
  for (const TChartSeries& series : chart.series) {
    const double value = category < series.values.size() ? series.values[category] : 0;
    stacked += value;
    largest = std::max(largest, value);
  }
  return chart.stacked ? stacked : largest;
}

void PaintChart(QPainter& painter, const TChart& chart) {
  const QRect area(chart.left, chart.top, chart.width, chart.height);
  // Charts under 40 px wide or high, or without categories, are skipped before anything is drawn.
  if (area.width() < 40 || area.height() < 40 || chart.categories.empty()) return;
  const QColor axis = ColourOf(chart.axisColour);
  QFont font = FaceFont(kSongTiFace, 9);
  painter.setFont(font);
  const QFontMetrics metrics(font);
  painter.setPen(axis);
  painter.drawText(QRect(area.left(), area.top(), area.width(), kTitleHeight), Qt::AlignCenter, QString::fromStdString(chart.title));
  const bool legend = chart.series.size() > 1;
  double maximum = 0;
  for (std::size_t category = 0; category < chart.categories.size(); ++category) {
    maximum = std::max(maximum, CategoryValue(chart, category));
  }
  const double step = AxisStep(maximum, kAxisTicks);
  // The axis top is the maximum rounded up to a whole number of steps and never less than one
  // step: a maximum of 23 with a step of 5 gives 25, a maximum of 0 gives one step.
  const double top_value = std::max(step, std::ceil(maximum / step) * step);
  int label_width = 0;
  for (const std::string& label : chart.categories) {
    label_width = std::max(label_width, metrics.horizontalAdvance(QString::fromStdString(label)));
  }
  // Room for the widest axis label, which is the top value's text, plus 6 px.
  const int value_width = metrics.horizontalAdvance(ValueText(top_value)) + 6;
  QRect plot = area.adjusted(0, kTitleHeight + 4, -4, -(legend ? kLegendHeight : 0));
  const std::size_t count = chart.categories.size();
  if (chart.horizontal) {
    // Lying bars need category labels on the left, room for bar-end values on the right and axis
    // labels below; upright bars need axis labels on the left, half a line on top so the top label
    // is not cut, and category labels below.
    plot.adjust(label_width + 6, 0, -value_width, -metrics.height() - 4);
  } else {
    plot.adjust(value_width, metrics.height() / 2, 0, -metrics.height() - 6);
  }
  // The title is already drawn when a plot this small is given up.
  if (plot.width() < 10 || plot.height() < 10) return;
  // Axis and grid lines at every step.
  QColor grid = axis;
  grid.setAlpha(50);
  // Running up to half a step past the top keeps the last grid line when repeated additions of
  // step land slightly above top_value; the zero line uses the full axis colour, the others the
  // faded grid colour.
  for (double value = 0; value <= top_value + step / 2; value += step) {
    const double share = value / top_value;
    painter.setPen(value == 0 ? axis : grid);
    if (chart.horizontal) {
      const int x = plot.left() + static_cast<int>(share * plot.width());
      painter.drawLine(x, plot.top(), x, plot.bottom());
      painter.setPen(axis);
      painter.drawText(QRect(x - 40, plot.bottom() + 2, 80, metrics.height()), Qt::AlignHCenter, ValueText(value));
    } else {
      const int y = plot.bottom() - static_cast<int>(share * plot.height());
      painter.drawLine(plot.left(), y, plot.right(), y);
      painter.setPen(axis);
      painter.drawText(QRect(area.left(), y - metrics.height() / 2, value_width - 4, metrics.height()),
                       Qt::AlignRight | Qt::AlignVCenter, ValueText(value));
    }
  }
  // Each category gets an equal band; 70% of it holds the bars, split among series drawn side by
  // side, and the 15% offset centres them: a band of 50 px with 2 unstacked series gives bars of
  // 17.5 px at offsets 7.5 and 25.
  const double band = (chart.horizontal ? plot.height() : plot.width()) / static_cast<double>(count);
  const std::size_t side_by_side = chart.stacked ? 1 : std::max<std::size_t>(1, chart.series.size());
  const double bar = std::max(1.0, band * 0.7 / static_cast<double>(side_by_side));
  // Category labels that would run into each other are written every few bands.
  std::size_t label_every = 1;
  // For upright charts, the number of bands one label needs: a 56 px label in 20 px bands gives
  // ceil(60 / 20) = 3, so every third category is labelled.
  if (!chart.horizontal && band > 0) label_every = static_cast<std::size_t>(std::ceil((label_width + 4) / band));
  for (std::size_t category = 0; category < count; ++category) {
    const double band_start = (chart.horizontal ? plot.top() : plot.left()) + band * static_cast<double>(category);
    // In a stacked chart base carries the sum so far, so each series starts where the one before
    // ended; unstacked it stays 0.
    double base = 0;
    for (std::size_t index = 0; index < chart.series.size(); ++index) {
      const TChartSeries& series = chart.series[index];
      const double value = category < series.values.size() ? series.values[category] : 0;
      const double offset = band * 0.15 + (chart.stacked ? 0 : bar * static_cast<double>(index));
      const double from = base / top_value, to = (base + value) / top_value;
      QRectF rect;
      if (chart.horizontal) {
        rect = QRectF(plot.left() + from * plot.width(), band_start + offset, (to - from) * plot.width(), bar);
      } else {
        rect = QRectF(band_start + offset, plot.bottom() - to * plot.height(), bar, (to - from) * plot.height());
      }
      // Values of 0 or below draw nothing, yet a stacked chart still adds them to base.
      if (value > 0) {
        painter.fillRect(rect, ColourOf(series.colour));
        painter.setPen(axis);
        // Stacked parts are labelled inside, single bars at their end.
        if (chart.stacked && chart.horizontal) {
          painter.drawText(rect, Qt::AlignCenter, ValueText(value));
        } else if (chart.horizontal) {
          painter.drawText(QRectF(rect.right() + 2, rect.top(), value_width, rect.height()), Qt::AlignVCenter, ValueText(value));
        } else {
          // Upright bars carry their label just above their top; stacked parts show the running
          // total, so the uppermost part shows the category's whole height.
          painter.drawText(QRectF(rect.left() - 20, rect.top() - metrics.height(), rect.width() + 40, metrics.height()),
                           Qt::AlignHCenter | Qt::AlignBottom, ValueText(chart.stacked ? base + value : value));
        }
      }
      if (chart.stacked) base += value;
    }
    painter.setPen(axis);
    const QString label = QString::fromStdString(chart.categories[category]);
    if (chart.horizontal) {
      painter.drawText(QRectF(area.left(), band_start, label_width + 2, band), Qt::AlignRight | Qt::AlignVCenter, label);
    } else if (category % std::max<std::size_t>(1, label_every) == 0) {
      // The label box is three bands wide, centred on the band's middle, so text wider than one
      // band still fits.
      painter.drawText(QRectF(band_start - band, plot.bottom() + 3, 3 * band, metrics.height()), Qt::AlignHCenter, label);
    }
  }
  if (legend) {
    // Legend entries run left to right from the plot's left edge: a 10 px swatch, then the name,
    // then 24 px plus the name's width to the next entry.
    int x = plot.left();
    const int y = area.bottom() - kLegendHeight + 3;
    for (const TChartSeries& series : chart.series) {
      painter.fillRect(QRect(x, y + 2, 10, 10), ColourOf(series.colour));
      painter.setPen(axis);
      const QString name = QString::fromStdString(series.name);
      painter.drawText(QPoint(x + 14, y + 11), name);
      x += 24 + metrics.horizontalAdvance(name);
    }
  }
}

}  // namespace

TChartWidget::TChartWidget(QWidget* parent) : QWidget(parent) {}

void TChartWidget::SetCharts(const std::vector<TChart>& charts) {
  auto same = [](const TChart& a, const TChart& b) {
    if (a.title != b.title || a.categories != b.categories || a.series.size() != b.series.size() ||
        a.left != b.left || a.top != b.top || a.width != b.width || a.height != b.height) {
      return false;
    }
    for (std::size_t i = 0; i < a.series.size(); ++i) {
      if (a.series[i].values != b.series[i].values || a.series[i].colour != b.series[i].colour) return false;
    }
    return true;
  };
  // Equality here looks at title, categories, position, size and each series' values and colour;
  // when all of these match nothing is stored and no repaint is asked for.
  if (charts.size() == charts_.size() && std::equal(charts.begin(), charts.end(), charts_.begin(), same)) return;
  charts_ = charts;
  update();
}

void TChartWidget::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, false);
  for (const TChart& chart : charts_) PaintChart(painter, chart);
}

}  // namespace zidezo::app
