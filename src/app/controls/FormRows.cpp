/*
 * Packs check boxes that follow one another into a grid held in the form's last spanning row. The
 * grid's widget carries a dynamic property, so a later call can recognise that row and extend it.
 */
#include "controls/FormRows.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QWidget>

namespace zidezo::app {

namespace {

constexpr const char* kCheckRun = "checkRun";

}  // namespace

void AddCheckToForm(QFormLayout* form, QWidget* check, int columns) {
  QWidget* run = nullptr;
  if (form->rowCount() > 0) {
    // Only a spanning row can hold a run: a labelled row has no spanning item here, so a new run
    // starts.
    if (QLayoutItem* last = form->itemAt(form->rowCount() - 1, QFormLayout::SpanningRole)) {
      if (last->widget() != nullptr && last->widget()->property(kCheckRun).toBool()) run = last->widget();
    }
  }
  if (run == nullptr) {
    run = new QWidget;
    run->setProperty(kCheckRun, true);
    auto* grid = new QGridLayout(run);
    grid->setContentsMargins(0, 0, 0, 0);
    form->addRow(run);
  }
  auto* grid = static_cast<QGridLayout*>(run->layout());
  const int placed = grid->count();
  // The grid fills row by row: with 3 columns, the fifth check (placed = 4) lands at row 1, column
  // 1.
  grid->addWidget(check, placed / columns, placed % columns);
}

}  // namespace zidezo::app
