#pragma once

#include <string>

namespace zidezo {

// One shortcut tip of a layer: the key (a virtual-key code, + 600 for a Ctrl key), its help topic,
// the explanation shown as hint, and the caption of its command-bar button.
struct TTip {
  int key = 0;
  std::string helpCode, explanation, caption;
};

}  // namespace zidezo
