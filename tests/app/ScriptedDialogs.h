#pragma once

#include <QString>
#include <vector>

#include "shell/Dialogs.h"

namespace zidezo::app::testing {

// Message boxes that only remember what they were asked to show.
class ScriptedDialogs : public IDialogs {
 public:
  struct Shown {
    QString caption, text;
  };
  std::vector<Shown> shown;
  void Message(QWidget*, const QString& caption, const QString& text, TMessageKind) override {
    shown.push_back({caption, text});
  }
};

}  // namespace zidezo::app::testing
