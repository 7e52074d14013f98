#pragma once

#include <QString>
#include <functional>

#include "script/ScriptHost.h"

class QDialog;
class QWidget;

namespace zidezo::app {

// The modal pieces a dialog runs: message boxes, input boxes, the colour dialog and its own
// sub-dialogs. The program uses the real ones; tests answer by script.
struct TDialogHooks {
  // A question with OK and Cancel (caption "提醒"): true for OK.
  std::function<bool(QWidget* parent, const QString& text)> ask;
  // A message (caption "提醒").
  std::function<void(QWidget* parent, const QString& text)> inform;
  // The input box: true and value replaced on OK.
  std::function<bool(QWidget* parent, const QString& caption, const QString& prompt, QString& value, int max_length)>
      input;
  // The colour dialog preset to bgr: true and bgr replaced on OK.
  std::function<bool(QWidget* parent, int& bgr)> choose_colour;
  // Runs a sub-dialog modally and returns its result code.
  std::function<int(QDialog& dialog)> run;

  static TDialogHooks Real();
};

// Script runs of the dialogs: the long-run question and ShowMessage through the hooks.
class TDialogScriptHost final : public IScriptHost {
 public:
  TDialogScriptHost(const TDialogHooks& hooks, QWidget* parent) : hooks_(hooks), parent_(parent) {}
  bool AskStopLongRun(const std::string& caption, const std::string& question) override;
  void ShowMessage(const std::string& text) override;

 private:
  const TDialogHooks& hooks_;
  QWidget* parent_;
};

}  // namespace zidezo::app
