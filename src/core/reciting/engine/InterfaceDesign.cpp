/*
 * Edits the world's layout records for the design dialog and carries each change onto the matching
 * screen element at once. The constructor lists every record but the word list under a shortened
 * name and gives the status labels an opaque design colour. Set and SetOverallColour go through
 * Apply, which calls SetAttribute and notes whether the main window's size changed. Accept saves
 * the records through the user, makes the labels see-through again and asks for a reset only after
 * a window resize. Cancel reloads the saved records and replays them attribute by attribute
 * through RestoreRecord.
 */
#include "reciting/engine/InterfaceDesign.h"

#include <algorithm>

#include "base/Text.h"
#include "learners/ScreenNames.h"
#include "learners/UserConfig.h"
#include "reciting/KorvanaGridModel.h"
#include "reciting/engine/QueueStrategy.h"
#include "reciting/engine/QueueWorld.h"
#include "reciting/engine/ScreenModel.h"

namespace zidezo {
namespace {

constexpr int kStatusDesignColour = 0xF0CAA6;
constexpr int kStatusDesignColourOnSame = 0xC0DCC0;
constexpr std::size_t kShownNameLength = 20;

bool IsWordList(const std::string& name) { return name.find(screen::kWordList) != std::string::npos; }
bool IsStatusLabel(const std::string& name) { return name.find(screen::kStatusRole) != std::string::npos; }
bool IsDecoration(const std::string& name) { return name.find("装饰") != std::string::npos; }
bool IsWordLabel(const std::string& name) { return name == screen::kExampleWord || name == screen::kExampleTranslation; }

// The first characters of a name (not bytes: names are Chinese).
std::string FirstCharacters(const std::string& text, std::size_t count) {
  std::size_t offset = 0;
  // Offset stops after count steps or at the end of the text, so a name shorter than count comes
  // back whole.
  for (std::size_t taken = 0; offset < text.size() && taken < count; ++taken) NextCodePoint(text, offset);
  return text.substr(0, offset);
}

// Any number other than 1 to 6 falls through to font_colour, so callers check the range first, as
// SetAttribute does.
int& Field(TLayoutRecord& record, int attribute) {
  switch (attribute) {
    case kAttrLeft: return record.left;
    case kAttrTop: return record.top;
    case kAttrWidth: return record.width;
    case kAttrHeight: return record.height;
    case kAttrColour: return record.colour;
    case kAttrFontSize: return record.font_size;
    default: return record.font_colour;
  }
}

}  // namespace

void SetAttribute(TLayoutRecord& record, TScreenElement* element, TKorvanaGridModel& grid, int attribute, int value) {
  // An attribute outside 1 to 7 changes neither the record nor the element.
  if (attribute < kAttrLeft || attribute > kAttrFontColour) return;
  Field(record, attribute) = value;
  if (element == nullptr) return;
  const bool window = element->kind == TElementKind::kWindow;
  // The minimum size is enforced on the record whatever attribute was set, so setting the window's
  // colour also lifts a width of 600 to 712.
  if (window) {
    record.width = std::max(record.width, kMinWindowWidth);
    record.height = std::max(record.height, kMinWindowHeight);
  }
  // The word list's left, top, width and height are never copied to its element; its place comes
  // from the window size.
  if (element->kind != TElementKind::kWordList) {
    switch (attribute) {
      case kAttrLeft: element->left = record.left; break;
      case kAttrTop: element->top = record.top; break;
      case kAttrWidth: element->width = record.width; break;
      case kAttrHeight: element->height = record.height; break;
      default: break;
    }
  }
  // Only colour, font size and font colour (5 to 7) go on to the look.
  if (attribute < kAttrColour) return;
  if (element->kind == TElementKind::kWordList) {
    grid.Colour = record.colour;
    grid.FontSize = record.font_size;
    grid.FontColour = record.font_colour;
  }
  if (element->kind == TElementKind::kWordList || window || IsWordLabel(element->name)) {
    element->colour = record.colour;
    element->fontSize = record.font_size;
    element->fontColour = record.font_colour;
  }
}

void RestoreRecord(TLayoutRecord& record, const TLayoutRecord& stored, TScreenElement* element, TKorvanaGridModel& grid) {
  TLayoutRecord copy = stored;  // the stored record may be the record itself
  // Going through SetAttribute applies the window minimums and element updates exactly as a live
  // edit would.
  for (int attribute = kAttrLeft; attribute <= kAttrFontColour; ++attribute) {
    SetAttribute(record, element, grid, attribute, Field(copy, attribute));
  }
}

TInterfaceDesign::TInterfaceDesign(TQueueWorld& world) : world_(world) {
  std::vector<TLayoutRecord>& records = world_.EditableLayout();
  const TScreenElement* window = world_.Screen().Find(screen::Element(screen::kMainWindow));
  // If the main window already has the design colour, the labels take the other colour so that
  // they still stand out.
  const int status_colour = window && window->colour == kStatusDesignColour ? kStatusDesignColourOnSame : kStatusDesignColour;
  const std::string prefix = screen::kLayoutPrefix;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::string& name = records[i].name;
    // The word list is skipped, so an entry number and a record index can differ; TEntry::record
    // maps one to the other.
    if (IsWordList(name)) continue;
    const std::string shown = StartsWith(name, prefix) ? name.substr(prefix.size()) : name;
    entries_.push_back({FirstCharacters(shown, kShownNameLength), i});
    if (IsStatusLabel(name)) {
      // Apply stores the colour in the record, but SetAttribute colours only the window, word list
      // and word labels, so the label element is coloured directly below.
      Apply(i, kAttrColour, status_colour);
      // Status labels are see-through on the screen; opaque while they are being placed.
      if (TScreenElement* label = world_.Screen().Find(name)) {
        label->transparent = false;
        label->colour = status_colour;
      }
    }
  }
  // One change notice after all the records rather than one for each.
  world_.Screen().Changed();
}

// at() throws std::out_of_range for an entry past the list.
const TLayoutRecord& TInterfaceDesign::Record(std::size_t entry) const { return world_.EditableLayout()[entries_.at(entry).record]; }

void TInterfaceDesign::Apply(std::size_t record, int attribute, int value) {
  TLayoutRecord& target = world_.EditableLayout()[record];
  TScreenElement* element = world_.Screen().Find(target.name);
  // The old size is kept so that a resize, including one forced by the minimums, can be detected
  // afterwards.
  const int width = target.width, height = target.height;
  SetAttribute(target, element, world_.Screen().Grid(), attribute, value);
  if (element != nullptr && element->kind == TElementKind::kWindow && (target.width != width || target.height != height)) {
    window_resized_ = true;
  }
}

void TInterfaceDesign::Set(const std::vector<std::size_t>& selected, int attribute, int value) {
  for (std::size_t entry : selected) {
    // Entry numbers past the list are skipped without notice.
    if (entry < entries_.size()) Apply(entries_[entry].record, attribute, value);
  }
  world_.Screen().Changed();
}

void TInterfaceDesign::SetOverallColour(int colour) {
  for (const TEntry& entry : entries_) {
    if (!IsDecoration(world_.EditableLayout()[entry.record].name)) Apply(entry.record, kAttrColour, colour);
  }
  world_.Screen().Changed();
}

void TInterfaceDesign::MakeStatusLabelsTransparent() {
  for (const TLayoutRecord& record : world_.EditableLayout()) {
    if (!IsStatusLabel(record.name)) continue;
    if (TScreenElement* label = world_.Screen().Find(record.name)) label->transparent = true;
  }
}

bool TInterfaceDesign::Accept(std::string& error) {
  // Saved under layout number 0, the same number Cancel loads from.
  if (!world_.User().SaveLayouts(0, world_.EditableLayout())) {
    error = "界面设计没有保存。";
    return false;
  }
  MakeStatusLabelsTransparent();
  // Only a window resize needs the world reset; every other change is already on the screen.
  if (window_resized_) world_.RequestReset(ModeFlag::kLayoutChanged);
  world_.ActivateTop();
  return true;
}

void TInterfaceDesign::Cancel() {
  // A live record with no saved record of the same name keeps its edited values; a saved record
  // with no live one is ignored.
  const std::vector<TLayoutRecord> stored = world_.User().LoadLayouts(0);
  MakeStatusLabelsTransparent();
  for (TLayoutRecord& record : world_.EditableLayout()) {
    for (const TLayoutRecord& saved : stored) {
      if (saved.name == record.name) RestoreRecord(record, saved, world_.Screen().Find(record.name), world_.Screen().Grid());
    }
  }
  world_.ActivateTop();
}

}  // namespace zidezo
