#pragma once

#include <string>
#include <vector>

namespace zidezo {

class TAdoChannel;

// A layer of shortcut tips as the tips manager lists it.
struct TTipLayer {
  int id = 0;
  std::string name;  // "标准层(4)"
};

// One stored tip of a layer with the user's choice.
struct TManagedTip {
  int key = 0;  // LayerKey
  std::string caption;
  std::string explanation;
  bool visible = true;
};

// The name of a layer ("标准层"); "第N层" for a number without a name.
std::string LayerName(int layer);

// What the dialog "维护帮助" shows and changes for one user: the layers that have stored tips, the
// tips of a layer with "可视" or "不可视", and the choice of which tips the command bar offers.
class TTipsManager {
 public:
  TTipsManager(TAdoChannel& channel, int user) : channel_(channel), user_(user) {}

  // Every layer found in the tips, in number order.
  std::vector<TTipLayer> Layers();
  // The stored tips of the layer by their sequence; a tip the user has no row for is visible.
  std::vector<TManagedTip> TipsOf(int layer);
  // Shows or hides the tips of the layer in one transaction; false with LastError and nothing changed.
  bool SetVisible(int layer, const std::vector<int>& keys, bool visible);

  // Something was changed: the cached tip lists must go.
  bool Changed() const { return changed_; }
  const std::string& LastError() const { return error_; }

  static std::string VisibleText(bool visible) { return visible ? "可视" : "不可视"; }

 private:
  TAdoChannel& channel_;
  int user_;
  bool changed_ = false;
  std::string error_;
};

}  // namespace zidezo
