#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "learners/User.h"

namespace zidezo {

class TKorvanaGridModel;
class TQueueWorld;
struct TScreenElement;

// The attributes of a layout record, as the design dialog numbers them.
enum TLayoutAttribute : int { kAttrLeft = 1, kAttrTop, kAttrWidth, kAttrHeight, kAttrColour, kAttrFontSize, kAttrFontColour };
inline constexpr int kMinWindowWidth = 712;
inline constexpr int kMinWindowHeight = 718;

// Stores the value in the record and applies it to its element (none: only the record). The main
// window is at least 712 x 718; the word list never moves (its place follows the window); only the
// word list, the word labels and the main window take colour and font.
void SetAttribute(TLayoutRecord& record, TScreenElement* element, TKorvanaGridModel& grid, int attribute, int value);
// Attributes 1 to 7 of the stored record in turn.
void RestoreRecord(TLayoutRecord& record, const TLayoutRecord& stored, TScreenElement* element, TKorvanaGridModel& grid);

// "设计界面" without a screen: the world's layout records of the standard screen, changed on the
// screen at once. Opening makes the status labels opaque in a colour of their own so that they can
// be seen and placed. Accept stores the records and tells the world what to redo; Cancel puts back
// every stored record by name, whatever was selected meanwhile.
class TInterfaceDesign {
 public:
  struct TEntry {
    std::string shown;  // the name without the screen's prefix, at most 20 characters
    std::size_t record; // index into the world's layout records
  };

  explicit TInterfaceDesign(TQueueWorld& world);

  const std::vector<TEntry>& Entries() const { return entries_; }
  const TLayoutRecord& Record(std::size_t entry) const;
  // Gives the attribute's value to every selected entry.
  void Set(const std::vector<std::size_t>& selected, int attribute, int value);
  // "点击设置界面整体颜色": every listed entry but the decoration lines takes the colour.
  void SetOverallColour(int colour);
  bool MainWindowResized() const { return window_resized_; }

  // "确定": false with error when the records could not be stored (the design stays open).
  bool Accept(std::string& error);
  // "取消".
  void Cancel();

 private:
  void Apply(std::size_t record, int attribute, int value);
  void MakeStatusLabelsTransparent();

  TQueueWorld& world_;
  std::vector<TEntry> entries_;
  bool window_resized_ = false;
};

}  // namespace zidezo
