/*
 * Places rectangles inside a screen's work area without resizing them, and moves a top-level
 * window there. When a rectangle is too large for the area, its top-left corner is kept inside.
 */
#include "shell/Placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace zidezo::app {

QRect PlacedInside(const QRect& window, const QRect& area) {
  QRect placed = window;
  // Right and bottom first, then left and top, so that the top-left corner wins when too large.
  if (placed.right() > area.right()) placed.moveRight(area.right());
  if (placed.bottom() > area.bottom()) placed.moveBottom(area.bottom());
  if (placed.left() < area.left()) placed.moveLeft(area.left());
  if (placed.top() < area.top()) placed.moveTop(area.top());
  return placed;
}

QRect CentredIn(const QSize& size, const QRect& area) {
  QRect centred(QPoint(0, 0), size);
  // The offsets go negative when size is larger than area; PlacedInside then pulls the rectangle
  // back to the area's top-left corner.
  centred.moveTopLeft(QPoint(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2));
  return PlacedInside(centred, area);
}

void KeepOnScreen(QWidget& window, bool centre) {
  const QScreen* screen = window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  const QRect frame = window.frameGeometry();
  const QRect placed = centre ? CentredIn(frame.size(), area) : PlacedInside(frame, area);
  // The window is shifted by the distance between the placed corner and its current frame corner.
  // That works however far pos() lies from the frame's corner.
  if (placed.topLeft() != frame.topLeft()) window.move(window.pos() + (placed.topLeft() - frame.topLeft()));
}

}  // namespace zidezo::app
