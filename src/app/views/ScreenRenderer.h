#pragma once

#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <map>
#include <vector>

#include "reciting/engine/QueueStrategy.h"
#include "reciting/engine/ScreenModel.h"

namespace zidezo::app {

class TKorvanaStringGrid;

// Draws a screen model into the main window: one widget per element, the word list grid over the
// model's own grid, and the command bar. Sync() makes the widgets match the model; the modes call
// it through the model's change notice.
class TScreenRenderer : public QObject {
  Q_OBJECT
 public:
  TScreenRenderer(TScreenModel& model, QWidget* window);
  ~TScreenRenderer() override;

  void Sync();
  TKorvanaStringGrid* Grid() const { return grid_; }
  QWidget* CommandBar() const { return bar_; }
  QMenu* OverflowMenu() const { return overflow_; }
  QWidget* WidgetOf(const std::string& name) const;
  // The widget of a row control (see TRowControl); null when the model has none of that name.
  QWidget* RowControl(const std::string& name) const;

  // A command-bar button or overflow item was clicked (with Ctrl: its help).
  std::function<void(const TTip& tip, bool ctrl)> OnTip;
  // A mouse press on a cell of the word list.
  std::function<void(const TGridMouse& mouse)> OnGridMouse;
  // A link of a reading view was clicked: its target as the document writes it.
  std::function<void(const std::string& target)> OnLink;
  // A press in a reading view that followed no link: the word under the mouse and the selection.
  std::function<void(const TReadingMouse& mouse)> OnReadingMouse;
  // A row control was clicked (value: the chosen menu entry) or a memo's text changed.
  std::function<void(const std::string& name, int value)> OnRowClick;
  std::function<void(const std::string& name, const std::string& text)> OnRowEdit;
  // The learner typed into an input element (the spelling box); a button element was clicked.
  std::function<void(const std::string& name, const std::string& text)> OnInputEdit;
  std::function<void(const std::string& name)> OnElementClick;
  // A button that stands for a key was clicked: the virtual key.
  std::function<void(int key)> OnKey;
  // The level of the microphone while a waveform shows a recording (0 to 32767).
  std::function<int()> RecordingLevel;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* Create(const TScreenElement& element);
  void SyncElement(const TScreenElement& element, QWidget* widget);
  void SyncCommandBar();
  void SyncGrid(const TScreenElement& list);
  // True while a written answer box of the rows holds the focus.
  bool AnswerBoxFocused() const;
  void SyncRowControls(bool shown);
  QWidget* CreateRowControl(const TRowControl& control);
  void SyncRowControl(const TRowControl& control, QWidget* widget);

  TScreenModel& model_;
  QPointer<QWidget> window_;
  std::map<const TScreenElement*, QPointer<QWidget>> widgets_;
  std::map<std::string, QPointer<QWidget>> row_widgets_;
  TKorvanaStringGrid* grid_ = nullptr;
  QWidget* bar_ = nullptr;
  std::vector<QToolButton*> buttons_;
  QMenu* overflow_ = nullptr;
};

}  // namespace zidezo::app
