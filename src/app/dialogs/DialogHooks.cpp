/*
 * Real() fills each TDialogHooks member with the Qt dialog it stands for, and TDialogScriptHost
 * forwards a script's stop question and messages to ask and inform with its stored parent. The
 * host keeps only a reference to the hooks, so they must outlive it.
 */
#include "dialogs/DialogHooks.h"

#include <QColorDialog>
#include <QDialog>
#include <QMessageBox>

#include "controls/Colours.h"
#include "controls/InputText.h"

namespace zidezo::app {

TDialogHooks TDialogHooks::Real() {
  TDialogHooks hooks;
  hooks.ask = [](QWidget* parent, const QString& text) {
    // Cancel is the default button; only OK gives true.
    return QMessageBox::question(parent, QStringLiteral("提醒"), text, QMessageBox::Ok | QMessageBox::Cancel,
                                 QMessageBox::Cancel) == QMessageBox::Ok;
  };
  hooks.inform = [](QWidget* parent, const QString& text) {
    QMessageBox::information(parent, QStringLiteral("提醒"), text);
  };
  hooks.input = [](QWidget* parent, const QString& caption, const QString& prompt, QString& value, int max_length) {
    return InputText(caption, prompt, value, max_length, parent);
  };
  hooks.choose_colour = [](QWidget* parent, int& bgr) {
    const QColor chosen = QColorDialog::getColor(ColourOf(bgr), parent);
    // On cancel bgr is left as it was.
    if (!chosen.isValid()) return false;
    bgr = BgrOf(chosen);
    return true;
  };
  hooks.run = [](QDialog& dialog) { return dialog.exec(); };
  return hooks;
}

// The caption is ignored; the question always shows the hooks' caption.
bool TDialogScriptHost::AskStopLongRun(const std::string& /*caption*/, const std::string& question) {
  return hooks_.ask(parent_, QString::fromStdString(question));
}

void TDialogScriptHost::ShowMessage(const std::string& text) { hooks_.inform(parent_, QString::fromStdString(text)); }

}  // namespace zidezo::app
