#pragma once

#include <string>

#include "reciting/VirtualKeys.h"

namespace zidezo {

class TUserBook;

// A reciting mode, or the world that hosts them: it takes command codes (10000 + virtual key) with
// the modifier of the key that caused them, and shows itself in the screen model.
class TStrategy {
 public:
  virtual ~TStrategy() = default;

  virtual void Activate() {}
  virtual void Command(int /*code*/) {}
  virtual void Show() {}
  virtual void Deactivate() {}
  virtual TUserBook* CurrentBook() { return nullptr; }
  // The origin text of the selected item; none here.
  virtual std::string OriginText() { return {}; }
  virtual void Refresh() {}
  virtual void Reset() {}
  virtual void Layout() {}

  // Runs Command with the modifier stored for its duration.
  void HandleCommand(int code, int modifier) {
    modifiers_ = modifier;
    Command(code);
    modifiers_ = 0;
  }
  void ActivateAndShow() {
    Activate();
    Show();
  }
  int Modifiers() const { return modifiers_; }
  bool CtrlHeld() const { return modifiers_ == vk::kModifierCtrl; }
  static int CommandCode(int key) { return vk::CommandCode(key); }

 protected:
  int modifiers_ = 0;
};

}  // namespace zidezo
