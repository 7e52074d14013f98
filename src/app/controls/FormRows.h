#pragma once

class QFormLayout;
class QWidget;

namespace zidezo::app {

// Adds a check box to a form: check boxes that follow one another share rows, columns to a row,
// so that a group of them takes a few lines instead of one each. A row of another kind added in
// between starts a new run.
void AddCheckToForm(QFormLayout* form, QWidget* check, int columns = 3);

}  // namespace zidezo::app
