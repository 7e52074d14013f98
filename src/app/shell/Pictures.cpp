/*
 * Draws all of the program's pictures in code with QPainter rather than loading image files: the
 * tool bar's small pictures, the login and logo banners, the decorative strip and the program
 * icon. The tool pictures are drawn by DrawToolPicture in a 20 x 20 logical square, and
 * ToolPicture paints that square onto a pixmap at device pixel ratio 2. ToolBarPictures builds the
 * whole set once and keeps it, indexed by TToolPicture. ProgramIcon is the only function that
 * touches the resource file: it registers the resources on its first call and falls back to a
 * drawn icon.
 */
#include "shell/Pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

// Resources of a static library are registered by hand.
static void RegisterProgramResources() { Q_INIT_RESOURCE(zidezo); }

namespace zidezo::app {

namespace {

// The three colours that every picture here shares: kInk for strokes and solid shapes, kPaper for
// page fills, and kTeal for the tick and the start of the gradients.
const QColor kInk(0x2a, 0x5d, 0x9f);
const QColor kTeal(0x3c, 0x8d, 0x7a);
const QColor kPaper(0xf4, 0xef, 0xe0);

// A filled triangle with its tip at (tip_x, 10) and a vertical base at base_x running from y 4 to
// 16. A tip to the left of the base points left: kPicturePrior uses tip 4 and base 15,
// kPictureNext uses tip 16 and base 5.
void Triangle(QPainter& p, double tip_x, double base_x) {
  p.drawPolygon(QPolygonF({QPointF(tip_x, 10), QPointF(base_x, 4), QPointF(base_x, 16)}));
}

// One picture in a 20 x 20 unit square; strokes of 1.6 units stay legible at scale 1.
void DrawToolPicture(QPainter& p, int which) {
  // Each case starts from this ink pen and brush, and a case changes them only for its own
  // strokes. The painter is not saved here, so the caller gets it back in whatever state the last
  // case left it.
  const QPen ink(kInk, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(ink);
  p.setBrush(kInk);
  // Any value without a case of its own falls through to default, which draws the leaving door.
  // kPictureReturn has no case and is drawn there.
  switch (which) {
    case kPictureUser:
      p.drawEllipse(QRectF(6.5, 1.5, 7, 7));
      // Angles are in sixteenths of a degree: a start of 0 and a span of 180 * 16 give the upper
      // half of the ellipse, the shoulders below the head.
      p.drawPie(QRectF(2.5, 10.5, 15, 14), 0, 180 * 16);
      break;
    case kPictureBooks:  // an open book: two pages and their lines
      p.setBrush(kPaper);
      p.drawPolygon(QPolygonF({QPointF(10, 5), QPointF(2, 3), QPointF(2, 16), QPointF(10, 18)}));
      p.drawPolygon(QPolygonF({QPointF(10, 5), QPointF(18, 3), QPointF(18, 16), QPointF(10, 18)}));
      p.setPen(QPen(kInk, 1.1));
      // Three lines on each page. Each line rises 1.2 units from the spine outward, so the two
      // pages mirror each other around x 10.
      for (double y : {7.5, 10.5, 13.5}) {
        p.drawLine(QPointF(4.5, y - 1.2), QPointF(8, y));
        p.drawLine(QPointF(12, y), QPointF(15.5, y - 1.2));
      }
      break;
    case kPictureExercise:  // a sheet with a tick
      p.setBrush(kPaper);
      p.drawRect(QRectF(3, 1.5, 14, 17));
      p.setPen(QPen(kTeal, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawPolyline(QPolygonF({QPointF(6, 10), QPointF(9, 13.5), QPointF(14.5, 5.5)}));
      break;
    // A bar at x 3 to 5 with a left-pointing triangle whose tip (x 6) sits just right of the bar.
    // kPictureLast mirrors this with its bar at x 15 to 17.
    case kPictureFirst:
      p.drawRect(QRectF(3, 4, 2, 12));
      Triangle(p, 6, 16);
      break;
    case kPicturePrior: Triangle(p, 4, 15); break;
    case kPictureNext: Triangle(p, 16, 5); break;
    case kPictureLast:
      p.drawRect(QRectF(15, 4, 2, 12));
      Triangle(p, 14, 4);
      break;
    case kPictureTime:
      p.setBrush(kPaper);
      p.drawEllipse(QRectF(1.5, 1.5, 17, 17));
      p.drawLine(QPointF(10, 10), QPointF(10, 4.5));
      p.drawLine(QPointF(10, 10), QPointF(14, 12.5));
      break;
    case kPicturePin:
      p.drawEllipse(QRectF(6, 1.5, 8, 8));
      p.drawLine(QPointF(4, 10), QPointF(16, 10));
      p.drawLine(QPointF(10, 10), QPointF(10, 18.5));
      break;
    case kPictureKeys:  // a keyboard: keys in two rows and the space bar
      p.setBrush(Qt::NoBrush);
      p.drawRoundedRect(QRectF(1, 5, 18, 11), 1.5, 1.5);
      p.setPen(Qt::NoPen);
      p.setBrush(kInk);
      // Steps of 3.2 from 3.5 while below 17 give x 3.5, 6.7, 9.9, 13.1 and 16.3, so there are
      // five keys per row, and the second row is shifted 1.2 units right.
      for (double x = 3.5; x < 17; x += 3.2) {
        p.drawRect(QRectF(x, 7.2, 1.8, 1.8));
        p.drawRect(QRectF(x + 1.2, 10, 1.8, 1.8));
      }
      p.drawRect(QRectF(5.5, 13, 9, 1.6));
      break;
    case kPictureSetup: {  // a gear
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(kInk, 3, Qt::SolidLine, Qt::FlatCap));
      // Eight teeth 45 degrees apart, each a line from radius 5.5 to 8.5 around the centre (10,
      // 10). save and restore undo each translate and rotate, so the rotations do not add up from
      // one tooth to the next.
      for (int tooth = 0; tooth < 8; ++tooth) {
        p.save();
        p.translate(10, 10);
        p.rotate(tooth * 45.0);
        p.drawLine(QPointF(0, -5.5), QPointF(0, -8.5));
        p.restore();
      }
      p.setPen(QPen(kInk, 2.2));
      p.drawEllipse(QRectF(4.5, 4.5, 11, 11));
      break;
    }
    case kPictureHelp: {
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(QRectF(1.5, 1.5, 17, 17));
      // The question mark is text. Its 13-pixel size is in the 20-unit square, so it scales with
      // the pixmap's ratio like the shapes do.
      QFont font(QStringLiteral("DejaVu Sans"));
      font.setPixelSize(13);
      font.setBold(true);
      p.setFont(font);
      p.drawText(QRectF(1.5, 1.5, 17, 17), Qt::AlignCenter, QStringLiteral("?"));
      break;
    }
    default:  // leaving: a door and an arrow out of it
      p.setPen(QPen(QColor(0xb0, 0x30, 0x30), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.setBrush(Qt::NoBrush);
      p.drawPolyline(QPolygonF({QPointF(11, 5), QPointF(11, 2), QPointF(2.5, 2), QPointF(2.5, 18), QPointF(11, 18),
                                QPointF(11, 15)}));
      p.drawLine(QPointF(7, 10), QPointF(18, 10));
      p.drawPolyline(QPolygonF({QPointF(14.5, 6.5), QPointF(18, 10), QPointF(14.5, 13.5)}));
      break;
  }
}

QPixmap ToolPicture(int which) {
  // The pixmap has 40 x 40 device pixels at ratio 2. QPainter then works in 20 x 20 logical units,
  // which matches DrawToolPicture's coordinates.
  constexpr qreal kRatio = 2;
  QPixmap picture(kToolPictureSize * kRatio, kToolPictureSize * kRatio);
  picture.setDevicePixelRatio(kRatio);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  DrawToolPicture(p, which);
  return picture;
}

}  // namespace

const std::vector<QPixmap>& ToolBarPictures() {
  // The set is built once, on the first call. Entry i is the picture for TToolPicture value i, for
  // every i below kToolPictureCount.
  static const std::vector<QPixmap> pictures = [] {
    std::vector<QPixmap> all;
    for (int i = 0; i < kToolPictureCount; ++i) all.push_back(ToolPicture(i));
    return all;
  }();
  return pictures;
}

// A 360 x 120 banner: a diagonal gradient from kTeal to kInk, a page with lines, and two lines of
// text in white. The pixmap is not cleared first because fillRect covers all of it.
QPixmap LoginPicture() {
  QPixmap picture(360, 120);
  QPainter p(&picture);
  QLinearGradient sky(0, 0, 360, 120);
  sky.setColorAt(0, kTeal);
  sky.setColorAt(1, kInk);
  p.fillRect(picture.rect(), sky);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(kPaper);
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(24, 22, 62, 78, 4, 4);
  p.setPen(QPen(kInk, 3, Qt::SolidLine, Qt::RoundCap));
  // The lines sit at y 40, 51, 62, 73 and 84: five lines inside the page, which runs from y 22 to
  // 100.
  for (int y = 40; y <= 84; y += 11) p.drawLine(34, y, 76, y);
  p.setPen(Qt::white);
  QFont title("宋体");
  title.setPixelSize(30);
  title.setBold(true);
  p.setFont(title);
  p.drawText(QRect(104, 24, 240, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("背词"));
  QFont slogan("宋体");
  slogan.setPixelSize(14);
  p.setFont(slogan);
  p.drawText(QRect(106, 68, 240, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("每天记一点，天天有进步"));
  return picture;
}

QPixmap LogoPicture() {
  QPixmap picture(420, 220);
  QPainter p(&picture);
  QLinearGradient sky(0, 0, 0, 220);
  sky.setColorAt(0, kTeal);
  sky.setColorAt(1, kInk);
  p.fillRect(picture.rect(), sky);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(kPaper);
  p.setPen(Qt::NoPen);
  // Three pages, each 6 pixels right of and 6 above the one before. They are drawn from i 2 down
  // to 0, so the page at (40, 40) comes last and lies on top.
  for (int i = 2; i >= 0; --i) p.drawRoundedRect(40 + i * 6, 40 - i * 6, 90, 120, 4, 4);
  p.setPen(QPen(kInk, 4, Qt::SolidLine, Qt::RoundCap));
  for (int y = 60; y <= 130; y += 14) p.drawLine(56, y, 116, y);
  return picture;
}

QPixmap DecoratePicture(int width) {
  // At least one pixel wide, even for a width of 0 or less. The band fills the top 4 of the 6
  // rows, and the bottom 2 rows stay see-through.
  QPixmap picture(std::max(width, 1), 6);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  QLinearGradient band(0, 0, width, 0);
  band.setColorAt(0, kTeal);
  band.setColorAt(1, kPaper);
  p.fillRect(QRect(0, 0, width, 4), band);
  return picture;
}

QIcon ProgramIcon() {
  // Initialising a function-local static runs RegisterProgramResources exactly once, on the first
  // call.
  static const bool registered = (RegisterProgramResources(), true);
  (void)registered;
  QIcon icon(QStringLiteral(":/zidezo/icons/zidezo.svg"));
  // If the resource gives no 32-pixel image, a plain page picture in the same colours is drawn in
  // its place.
  if (!icon.pixmap(32, 32).isNull()) return icon;
  QPixmap fallback(32, 32);
  fallback.fill(kTeal);
  QPainter p(&fallback);
  p.fillRect(6, 4, 22, 24, kPaper);
  p.setPen(QPen(kInk, 2));
  for (int y = 10; y <= 22; y += 6) p.drawLine(10, y, 24, y);
  return QIcon(fallback);
}

}  // namespace zidezo::app
