#pragma once

#include <QRect>

class QWidget;

namespace zidezo::app {

// The window's rectangle moved, not resized, so that it lies inside area; one larger than the area
// keeps its top-left corner there, so that its top strip (the tool bar) stays reachable.
QRect PlacedInside(const QRect& window, const QRect& area);
// The rectangle of the given size centred in area, and inside it.
QRect CentredIn(const QSize& size, const QRect& area);

// Moves a top-level window into the work area of its screen (panels excluded), centred when asked.
void KeepOnScreen(QWidget& window, bool centre = false);

}  // namespace zidezo::app
