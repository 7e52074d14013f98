/*
 * Renders a TScreenModel as plain text for reading whole screens at once. DumpScreen calls one
 * helper per section in a fixed order: statuses, list rows, the mode's own elements, command bar,
 * speaking practice and then messages. Each helper appends to the same output string. The element
 * and practice sections are written only when there is something to show. OneLine flattens line
 * breaks so that each item keeps to a single line.
 */
#include "reciting/engine/ScreenDump.h"

#include <cstdio>

#include "reciting/engine/ScreenModel.h"
#include "learners/ScreenNames.h"

namespace zidezo {

namespace {

// Masking to the low 24 bits always yields six uppercase hex digits, e.g. 0x80FF80 gives "80FF80";
// eight bytes hold those six plus the terminator.
std::string HexColour(TColour colour) {
  char text[8];
  std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(colour) & 0xFFFFFFu);
  return text;
}

void DumpStatuses(const TScreenModel& screen, std::string& out) {
  out += "[状态]\n";
  for (const char* name : screen::kStatusNames) {
    // A status with no label still gets its line with empty text, so every name of kStatusNames
    // appears, in that order.
    const TScreenElement* label = screen.Find(screen::Status(name));
    out += std::string(name) + ": " + (label != nullptr ? OneLine(label->text) : std::string()) + "\n";
  }
}

void DumpRows(const TScreenModel& screen, std::string& out) {
  out += "[列表]\n";
  const TKorvanaGridModel& grid = screen.Grid();
  bool any = false;
  for (int row = 0; row < grid.RowCount(); ++row) {
    const std::string name = grid.Cells(0, row);
    const std::string answer = grid.Cells(1, row);
    const TColour background = grid.DrawingProperty(0, row).BackgroundColour();
    // A blank row in its own colour is a row (a hidden listening row); in the list's colour, none.
    if (name.empty() && answer.empty() && background == grid.Colour) continue;
    any = true;
    // Grid rows count from 0 but are printed from 1; only the selected row gets "> ", the others
    // two blanks so the names line up.
    out += row == grid.Row() ? "> " : "  ";
    out += std::to_string(row + 1) + ". " + OneLine(name);
    if (background != grid.Colour) out += " [底色 " + HexColour(background) + "]";
    out += " | " + OneLine(answer) + "\n";
  }
  if (!any) out += "(空)\n";
}

void DumpCommandBar(const TScreenModel& screen, std::string& out) {
  out += "[命令栏]\n";
  const TCommandBar& bar = screen.CommandBar();
  if (!bar.visible) {
    out += "(不显示)\n";
    return;
  }
  auto line = [&out](const char* kind, const std::string& caption, bool enabled) {
    out += std::string(kind) + ": " + OneLine(caption) + (enabled ? "" : " [不可用]") + "\n";
  };
  bool any = false;
  for (const TCommandButton* button : bar.VisibleButtons()) {
    // Buttons flagged overflow get no button line; the menu lines below come only from
    // overflowMenu.
    if (button->overflow) continue;
    line("按钮", button->caption, button->enabled);
    any = true;
  }
  for (const TCommandMenuItem& item : bar.overflowMenu) line("菜单", item.caption, item.enabled);
  // Written only when neither loop produced a line.
  if (!any && bar.overflowMenu.empty()) out += "(无按钮)\n";
}

// The mode's own visible labels, boxes and buttons (the spelling box, the cards); nothing when the
// mode has none. A coloured piece of a label is bracketed.
void DumpModeElements(const TScreenModel& screen, std::string& out) {
  std::string lines;
  for (const auto& element : screen.Elements()) {
    // Hidden elements and those named with the layout prefix or "lbl" are skipped, leaving the
    // mode's own elements.
    if (!element->visible || element->name.starts_with(screen::kLayoutPrefix) || element->name.starts_with("lbl")) continue;
    std::string text = element->text;
    if (!element->segments.empty()) {
      text.clear();
      for (const TTextSegment& segment : element->segments) {
        // A non-empty segment whose colour differs from the first segment's is bracketed; e.g.
        // black "ab", red "c", black "d" give "ab[c]d".
        const bool marked = segment.colour != element->segments.front().colour && !segment.text.empty();
        text += marked ? "[" + segment.text + "]" : segment.text;
      }
    }
    switch (element->kind) {
      case TElementKind::kInput: lines += "输入框: " + OneLine(text) + (element->focused ? " [焦点]" : "") + "\n"; break;
      case TElementKind::kButton:
        lines += "按钮: " + OneLine(text) + (element->enabled ? "" : " [不可用]") + "\n";
        break;
      case TElementKind::kLabel: lines += "标签: " + OneLine(text) + "\n"; break;
      default: break;
    }
  }
  // Lines are gathered first so the "[元素]" header appears only when at least one element was
  // written.
  if (!lines.empty()) out += "[元素]\n" + lines;
}

// The speaking practice, when a mode shows one: its texts, waveforms and buttons.
void DumpPractice(const TScreenModel& screen, std::string& out) {
  bool shown = false;
  // The practice section exists only while some visible element is a waveform.
  for (const auto& element : screen.Elements()) shown = shown || (element->visible && element->kind == TElementKind::kWaveform);
  if (!shown) return;
  out += "[练习]\n";
  const TScreenElement* reading = screen.Find(screen::Element(screen::kReading));
  // The reading view's text is listed only when it is plain rather than html.
  if (reading != nullptr && reading->visible && !reading->html) out += "阅读: " + OneLine(reading->text) + "\n";
  for (const auto& element : screen.Elements()) {
    if (!element->visible) continue;
    switch (element->kind) {
      case TElementKind::kLabel:
        // rfind at position 0 tests whether the name starts with "Oral".
        if (element->name.rfind("Oral", 0) == 0) out += "文字: " + OneLine(element->text) + "\n";
        break;
      case TElementKind::kWaveform:
        // The count shown is the number of peak columns the waveform holds.
        out += "波形: " + element->text + " (" + std::to_string(element->peaks.size()) + " 列)" +
               (element->recording ? " [录音中]" : "") + "\n";
        break;
      case TElementKind::kButton: out += "按钮: " + element->text + (element->enabled ? "" : " [不可用]") + "\n"; break;
      default: break;
    }
  }
}

void DumpMessages(const std::vector<std::string>& messages, std::string& out) {
  out += "[消息]\n";
  for (const std::string& message : messages) out += OneLine(message) + "\n";
  if (messages.empty()) out += "(无)\n";
}

}  // namespace

std::string OneLine(std::string_view text) {
  std::string line;
  line.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      line += "\\n";
      // CR LF is one break, so "a\r\nb" gives a single "\n" escape, while "a\r\rb" gives two.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += text[i];
    }
  }
  return line;
}

std::string DumpScreen(const TScreenModel& screen, const std::vector<std::string>& messages) {
  std::string out;
  DumpStatuses(screen, out);
  DumpRows(screen, out);
  DumpModeElements(screen, out);
  DumpCommandBar(screen, out);
  DumpPractice(screen, out);
  DumpMessages(messages, out);
  return out;
}

}  // namespace zidezo
