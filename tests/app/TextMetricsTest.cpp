// The screen's text measurement against what the list actually draws.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTextOption>
#include <string>
#include <vector>

#include "controls/Fonts.h"
#include "views/EngineDevices.h"

namespace zidezo::app {
namespace {

// The bands of rows with ink of an image: (first row, last row) of each drawn line.
std::vector<std::pair<int, int>> InkBands(const QImage& image) {
  std::vector<std::pair<int, int>> bands;
  bool inside = false;
  for (int y = 0; y < image.height(); ++y) {
    bool ink = false;
    for (int x = 0; x < image.width() && !ink; ++x) ink = qGray(image.pixel(x, y)) < 128;
    if (ink && !inside) bands.emplace_back(y, y);
    if (ink) bands.back().second = y;
    inside = ink;
  }
  return bands;
}

int FirstInkColumn(const QImage& image, std::pair<int, int> band) {
  for (int x = 0; x < image.width(); ++x) {
    for (int y = band.first; y <= band.second; ++y) {
      if (qGray(image.pixel(x, y)) < 128) return x;
    }
  }
  return -1;
}

// A three-line answer as the list holds it (CR LF between lines, Chinese in the first two): a
// press on the first letter of the third line, where the list drew it, finds that letter.
TEST(TextMetrics, HitTestRegressionAPressOnTheThirdLineOfAnAnswerFindsTheCharacterDrawnThere) {
  const TFontSpec font{"Arial", 12, false};
  const std::string text = "n. 苹果；苹果树\r\nadj. 红色的 ripe\r\ntarget word";
  const int width = 400;
  QImage image(width, 200, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    painter.setFont(FaceFont(QString::fromStdString(font.name), font.size, font.bold));
    painter.setPen(Qt::black);
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    painter.drawText(QRectF(0, 0, width, 200), QString::fromStdString(text), option);
  }
  const auto bands = InkBands(image);
  ASSERT_EQ(bands.size(), 3u) << "three lines drawn";
  const int x = FirstInkColumn(image, bands[2]) + 2;
  // The lower part of the third line's letters: where a row cut at the face's height goes wrong.
  const int y = bands[2].second - 1;
  TQtTextMetrics metrics;
  const int at = metrics.CharacterAt(font, width, text, x, y);
  EXPECT_EQ(at, static_cast<int>(text.find("target")));
  const int below = metrics.CharacterAt(font, width, text, FirstInkColumn(image, bands[1]) + 2, bands[1].first + 1);
  EXPECT_EQ(below, static_cast<int>(text.find("adj.")));
}

}  // namespace
}  // namespace zidezo::app
