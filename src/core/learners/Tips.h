#pragma once

#include <string>
#include <vector>

namespace zidezo {

class TAdoChannel;
class TUserBook;

// One shortcut key of a layer as the command bar offers it.
struct TTip {
  int key = 0;             // Windows virtual-key code, + kCtrlKeyOffset for a Ctrl key
  std::string helpCode;    // the help topic of the key; empty for none
  std::string explanation; // the button's hint
  std::string caption;     // the button's text
};

// Stored tips name a Ctrl key by its code plus this offset; commands carry modifier 4 for Ctrl.
inline constexpr int kCtrlKeyOffset = 600;
inline constexpr int kCtrlModifier = 4;
// Ctrl+B: book setup of the book on screen, offered right after the memory states.
inline constexpr int kBookSetupTipKey = 'B' + kCtrlKeyOffset;

// The layer of the standard screen (standard, reverse, listening and picture word modes).
inline constexpr int kStandardLayer = 4;
// The layers of the spelling and dictation modes, of the flash cards and of the timed card loops.
inline constexpr int kSpellingLayer = 5;
inline constexpr int kCardLayer = 6;
inline constexpr int kTimedLoopLayer = 24;

// Layers whose modes recite a book and so offer the memory states as digit tips.
bool IsBookLayer(int layer);

// The key a stored tip is filed under: key + kCtrlKeyOffset with modifier 4, else the key.
int StoredTipKey(int key, int modifier);

// The tip list of a layer for a user, in the order the command bar shows it: Esc; for a book layer
// with a book, one digit per memory state 1 .. book key 62 + 2 (state 10 on the key "0", nothing
// beyond 10); the stored tips of the layer that the user has not hidden, the most used first (a tip
// without a PressCount row counts as visible and unused); I; F1. A failed read leaves the stored
// tips out.
std::vector<TTip> ReadTipsOfLayer(TAdoChannel& channel, int user, int layer, const TUserBook* book);

// One more use of a key in a layer. A stored tip that has no PressCount row for the user gets one
// (visible, used once), so that its use is not lost; keys without a stored tip count nothing.
// False only when a statement failed; nothing is changed then.
bool CountKeyUse(TAdoChannel& channel, int user, int layer, int key, int modifier);

}  // namespace zidezo
