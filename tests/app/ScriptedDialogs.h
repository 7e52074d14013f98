#pragma once

#include <QString>
#include <vector>

#include "shell/Dialogs.h"

namespace zidezo::testing {

// Message boxes that only remember what they were asked to show.
class ScriptedDialogs : public app::IDialogs {
 public:
  struct Shown {
    QString caption, text;
  };
  std::vector<Shown> shown;
  void Message(QWidget*, const QString& caption, const QString& text, app::TMessageKind) override {
    shown.push_back({caption, text});
  }
};

}  // namespace zidezo::testing
