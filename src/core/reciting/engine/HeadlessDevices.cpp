#include "reciting/engine/HeadlessDevices.h"

#include <algorithm>

namespace zidezo {

namespace {

// Decodes the code point at offset; advances offset past it (one byte for a broken sequence).
char32_t NextCodePoint(std::string_view text, std::size_t& offset) {
  const auto lead = static_cast<unsigned char>(text[offset]);
  int length = 1;
  char32_t code = lead;
  if (lead >= 0xF0) {
    length = 4;
    code = lead & 0x07;
  } else if (lead >= 0xE0) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xC0) {
    length = 2;
    code = lead & 0x1F;
  }
  if (offset + length > text.size()) length = 1;
  for (int i = 1; i < length; ++i) code = (code << 6) | (static_cast<unsigned char>(text[offset + i]) & 0x3F);
  offset += length;
  return code;
}

bool IsWide(char32_t code) {
  return (code >= 0x1100 && code <= 0x115F) || (code >= 0x2E80 && code <= 0xA4CF) ||
         (code >= 0xAC00 && code <= 0xD7A3) || (code >= 0xF900 && code <= 0xFAFF) ||
         (code >= 0xFE30 && code <= 0xFE4F) || (code >= 0xFF00 && code <= 0xFF60) ||
         (code >= 0xFFE0 && code <= 0xFFE6) || (code >= 0x20000 && code <= 0x3FFFD);
}

}  // namespace

int TFixedWidthMetrics::Cells(std::string_view text) {
  int cells = 0;
  for (std::size_t offset = 0; offset < text.size();) {
    const char32_t code = NextCodePoint(text, offset);
    if (code == '\r' || code == '\n') continue;
    cells += IsWide(code) ? 2 : 1;
  }
  return cells;
}

std::vector<TFixedWidthMetrics::TWrappedLine> TFixedWidthMetrics::Wrap(int width, std::string_view text) const {
  const int capacity = std::max(1, width / cell_width_);
  std::vector<TWrappedLine> lines;
  TWrappedLine line;
  int used = 0;
  std::size_t last_space = std::string_view::npos;
  for (std::size_t offset = 0; offset < text.size();) {
    const std::size_t start = offset;
    const char32_t code = NextCodePoint(text, offset);
    if (code == '\n' || code == '\r') {
      if (code == '\r' && offset < text.size() && text[offset] == '\n') ++offset;
      line.end = start;
      lines.push_back(line);
      line = {offset, offset};
      used = 0;
      last_space = std::string_view::npos;
      continue;
    }
    const int cells = IsWide(code) ? 2 : 1;
    if (used + cells > capacity && used > 0) {
      if (code != ' ' && last_space != std::string_view::npos && last_space > line.begin) {
        // Break after the last space and carry the word over.
        line.end = last_space;
        lines.push_back(line);
        line = {last_space + 1, last_space + 1};
        used = Cells(text.substr(line.begin, start - line.begin));
      } else {
        line.end = start;
        lines.push_back(line);
        line = {start, start};
        used = 0;
      }
      last_space = std::string_view::npos;
    }
    if (code == ' ') last_space = start;
    used += cells;
  }
  line.end = text.size();
  lines.push_back(line);
  return lines;
}

int TFixedWidthMetrics::LineCount(const TFontSpec&, int width, std::string_view text) const {
  return static_cast<int>(Wrap(width, text).size());
}

int TFixedWidthMetrics::LineHeight(const TFontSpec&) const { return line_height_; }

int TFixedWidthMetrics::TextWidth(const TFontSpec&, std::string_view text) const { return Cells(text) * cell_width_; }

int TFixedWidthMetrics::CharacterAt(const TFontSpec&, int width, std::string_view text, int x, int y) const {
  if (x < 0 || y < 0) return -1;
  const auto lines = Wrap(width, text);
  const auto index = static_cast<std::size_t>(y / line_height_);
  if (index >= lines.size()) return -1;
  const TWrappedLine& line = lines[index];
  int cells = 0;
  for (std::size_t offset = line.begin; offset < line.end;) {
    const std::size_t start = offset;
    const char32_t code = NextCodePoint(text, offset);
    cells += IsWide(code) ? 2 : 1;
    if (cells * cell_width_ > x) return static_cast<int>(start);
  }
  return -1;
}

TManualTimers::TManualTimer::~TManualTimer() {
  if (owner_) std::erase(owner_->timers_, this);
}

void TManualTimers::TManualTimer::Fire() {
  if (active_ && OnTimer) OnTimer();
}

TManualTimers::~TManualTimers() {
  for (TManualTimer* timer : timers_) timer->owner_ = nullptr;
}

std::unique_ptr<ITimer> TManualTimers::CreateTimer() {
  auto timer = std::make_unique<TManualTimer>(*this);
  timers_.push_back(timer.get());
  return timer;
}

void TManualTimers::FireAll(int interval) {
  // A handler may create or delete timers: fire a copy, skipping the ones deleted meanwhile.
  const std::vector<TManualTimer*> snapshot = timers_;
  for (TManualTimer* timer : snapshot) {
    if (std::find(timers_.begin(), timers_.end(), timer) == timers_.end()) continue;
    if (interval == 0 || timer->Interval() == interval) timer->Fire();
  }
}

void TScriptedDialogs::Message(const std::string& text, const std::string&) { messages.push_back(text); }

bool TScriptedDialogs::Question(const std::string& text, const std::string&, bool) {
  messages.push_back(text);
  if (answers.empty()) return true;
  const bool answer = answers.front();
  answers.pop_front();
  return answer;
}

std::optional<std::string> TScriptedDialogs::InputText(const std::string&, const std::string& prompt,
                                                       const std::string&) {
  messages.push_back(prompt);
  if (texts.empty()) return std::nullopt;
  std::string text = texts.front();
  texts.pop_front();
  return text;
}

std::optional<int> TScriptedDialogs::Number(const std::string&, const std::string& prompt, int minimum, int maximum,
                                            int) {
  messages.push_back(prompt);
  if (numbers.empty()) return std::nullopt;
  const int number = std::clamp(numbers.front(), minimum, maximum);
  numbers.pop_front();
  return number;
}

}  // namespace zidezo
