#include "media/LyricHandle.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "base/CodePage.h"
#include "base/Text.h"

namespace zidezo {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
constexpr std::string_view kLineEnds = "\r\n";
// More digits than this cannot give a time below the largest one; such a tag is text.
constexpr std::size_t kMaxGroupDigits = 12;

std::int64_t Number(std::string_view digits) {
  std::int64_t value = 0;
  for (const char c : digits) value = value * 10 + (c - '0');
  return value;
}

struct TTimeTag {
  std::size_t next = 0;  // just after the "]"
  std::int64_t ms = 0;
  bool has_colon = false;
};

// A time tag at the "[" at open: "-"? d(:d){0,2}(.d)? "]". Nothing when the text is no such tag.
std::optional<TTimeTag> ReadTimeTag(std::string_view text, std::size_t open) {
  std::size_t at = open + 1;
  const bool negative = text[at] == '-';
  if (negative) ++at;
  std::string_view groups[4];
  std::size_t group_count = 0;
  bool fraction = false;
  bool colon = false;
  while (true) {
    const std::size_t begin = at;
    while (at < text.size() && IsDigit(text[at])) ++at;
    if (at == begin || at - begin > kMaxGroupDigits || at >= text.size()) return std::nullopt;
    groups[group_count++] = text.substr(begin, at - begin);
    const char c = text[at++];
    if (c == ']') break;
    if (fraction || (c != ':' && c != '.')) return std::nullopt;
    if (c == ':') {
      if (group_count >= 3) return std::nullopt;
      colon = true;
    } else {
      fraction = true;
    }
  }
  const std::size_t whole = group_count - (fraction ? 1 : 0);
  std::int64_t ms = 0;
  if (fraction) {
    // The fraction is read by its digits: ".2" 200 ms, ".25" 250 ms, ".123" 123 ms.
    std::string_view digits = groups[group_count - 1].substr(0, 3);
    ms = Number(digits);
    for (std::size_t i = digits.size(); i < 3; ++i) ms *= 10;
  }
  static constexpr std::int64_t kUnits[] = {1000, 60000, 3600000};
  for (std::size_t i = 0; i < whole; ++i) ms += Number(groups[whole - 1 - i]) * kUnits[i];
  if (ms > TLyricHandle::kLastLineEnd) return std::nullopt;
  return TTimeTag{at, negative ? -ms : ms, colon};
}

std::optional<std::int32_t> ReadOffset(std::string_view value) {
  bool negative = false;
  if (!value.empty() && (value[0] == '+' || value[0] == '-')) {
    negative = value[0] == '-';
    value.remove_prefix(1);
  }
  if (value.empty() || value.size() > 10 || !std::all_of(value.begin(), value.end(), IsDigit)) return std::nullopt;
  const std::int64_t number = Number(value);
  if (number > 2147483647) return std::nullopt;
  return static_cast<std::int32_t>(negative ? -number : number);
}

// A header tag at the "[" at open; stores its value and returns where the scan goes on.
std::optional<std::size_t> ReadHeaderTag(std::string_view text, std::size_t open, TLRCInfo& info) {
  static const std::pair<std::string_view, std::string TLRCInfo::*> kTextTags[] = {
      {"ti", &TLRCInfo::Title}, {"ar", &TLRCInfo::Artist}, {"al", &TLRCInfo::Album},
      {"by", &TLRCInfo::By},    {"la", &TLRCInfo::Language}};
  const std::string_view after = text.substr(open + 1);
  std::string TLRCInfo::*field = nullptr;
  std::size_t name_length = 0;
  for (const auto& [name, member] : kTextTags) {
    if (after.size() > 2 && EqualsNoCase(after.substr(0, 2), name) && after[2] == ':') {
      field = member;
      name_length = 2;
    }
  }
  if (field == nullptr) {
    if (!(after.size() > 6 && EqualsNoCase(after.substr(0, 6), "offset") && after[6] == ':')) return std::nullopt;
    name_length = 6;
  }
  const std::size_t begin = open + 1 + name_length + 1;
  const std::size_t stop = std::min(text.find(']', begin), text.find_first_of(kLineEnds, begin));
  const std::size_t end = std::min(stop, text.size());
  const std::string value = Trim(text.substr(begin, end - begin));
  if (field != nullptr) {
    info.*field = value;
  } else if (std::optional<std::int32_t> offset = ReadOffset(value)) {
    info.Offset = *offset;
  }
  return end < text.size() && text[end] == ']' ? end + 1 : end;
}

std::string ReplaceLineEnds(std::string text) {
  for (char& c : text) {
    if (IsLineEnd(c)) c = ' ';
  }
  return text;
}

std::string TrimRight(std::string text) {
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.pop_back();
  return text;
}

void AppendTwoDigits(std::string& out, std::int64_t value) {
  if (value < 10) out += '0';
  out += std::to_string(value);
}

}  // namespace

std::string TimeText(std::int64_t milliseconds) {
  const bool negative = milliseconds < 0;
  const std::int64_t m = negative ? -milliseconds : milliseconds;
  const std::int64_t seconds = m / 1000;
  std::string text;
  text.reserve(12);
  if (negative) text += '-';
  AppendTwoDigits(text, seconds / 60);
  text += ':';
  AppendTwoDigits(text, seconds % 60);
  text += '.';
  AppendTwoDigits(text, m % 1000 / 10);
  return text;
}

void TLyricHandle::Clear() {
  items_.clear();
  info_ = TLRCInfo{};
}

void TLyricHandle::SetItem(int index, const TLyricItem& item) {
  TLyricItem& stored = items_.at(index);
  stored = item;
  stored.Text = Trim(item.Text.str());
  stored.TimeText = TimeText(item.Time);
}

void TLyricHandle::InsertItem(int index, const TLyricItem& item) {
  index = std::clamp(index, 0, Count());
  items_.insert(items_.begin() + index, item);
}

void TLyricHandle::AddItem(const TLyricItem& item) { items_.push_back(item); }

void TLyricHandle::DeleteItem(int index) {
  if (index >= 0 && index < Count()) items_.erase(items_.begin() + index);
}

void TLyricHandle::Parse(std::string_view whole) {
  Clear();
  const std::string_view text = TrimView(whole);
  if (text.size() <= 3) return;

  // The text is read a line at a time and every search stays inside its line: a file without line
  // ends, or with many unclosed tags, costs no more than one pass.
  std::vector<std::int32_t> pending;  // the times of adjacent tags waiting for their text
  std::size_t pending_end = 0;        // just after the last of them
  auto flush = [&](std::size_t stop) {
    if (pending.empty()) return;
    // One text for all of them: a long line under many tags is held once.
    const TLyricText line(Trim(text.substr(pending_end, stop - pending_end)));
    for (const std::int32_t time : pending) items_.push_back(TLyricItem{line, {}, time, 0, 0});
    pending.clear();
  };

  bool tags_left = true;
  for (std::size_t line_begin = 0; tags_left && line_begin <= text.size();) {
    const std::size_t line_end = std::min(text.find_first_of(kLineEnds, line_begin), text.size());
    const std::string_view line = text.substr(0, line_end);
    // Header tags count only where a line starts (after blanks) or right after another header
    // tag; elsewhere "[ti:...]" is part of the text.
    std::size_t header_at = line_begin;
    while (header_at < line_end && (line[header_at] == ' ' || line[header_at] == '\t')) ++header_at;
    std::size_t at = line_begin;
    while (true) {
      const std::size_t open = line.find('[', at);
      if (open == std::string_view::npos) break;
      if (text.size() - open - 1 < 5) {
        tags_left = false;
        break;
      }
      const char kind = line[open + 1];
      const bool adjacent = !pending.empty() && open == pending_end;
      if (IsDigit(kind) || kind == '-') {
        // A bare "[12]" is a time only where a line starts; anywhere else, also right after a
        // line's time tags, it is a footnote mark of the text (and so it is written back).
        const std::optional<TTimeTag> tag = ReadTimeTag(line, open);
        if (tag && (tag->has_colon || open == line_begin)) {
          if (!adjacent) flush(open);
          pending.push_back(static_cast<std::int32_t>(tag->ms));
          pending_end = tag->next;
          at = tag->next;
          continue;
        }
      } else if (IsLetter(kind) && open == header_at) {
        if (const std::optional<std::size_t> next = ReadHeaderTag(line, open, info_)) {
          flush(open);
          at = header_at = *next;
          continue;
        }
      }
      at = open + 1;
    }
    flush(line_end);
    line_begin = line_end + 1;
  }
  FinishParse();
}

void TLyricHandle::LoadFromBytes(std::string_view bytes) { Parse(DecodeTextFile(bytes)); }

void TLyricHandle::SortByTime() {
  std::stable_sort(items_.begin(), items_.end(),
                   [](const TLyricItem& a, const TLyricItem& b) { return a.Time < b.Time; });
}

void TLyricHandle::FinishParse() {
  SortByTime();
  for (std::size_t i = items_.size(); i-- > 0;) {
    TLyricItem& item = items_[i];
    item.EndTime = i + 1 < items_.size() ? items_[i + 1].Time - 1 : kLastLineEnd;
    item.TimeText = TimeText(item.Time);
  }
}

int TLyricHandle::LineAt(std::int32_t t) const {
  for (int i = 0; i < Count(); ++i) {
    if (items_[i].Time <= t && t <= items_[i].EndTime) return i;
  }
  return -1;
}

int TLyricHandle::CurrentLine(std::int32_t t) const {
  const auto after = std::upper_bound(items_.begin(), items_.end(), t,
                                      [](std::int32_t time, const TLyricItem& item) { return time < item.Time; });
  return static_cast<int>(after - items_.begin()) - 1;
}

std::int32_t TLyricHandle::LineStartAt(std::int32_t t) const {
  const int line = LineAt(t);
  return line < 0 ? t : items_[line].Time;
}

std::int32_t TLyricHandle::LineEndAt(std::int32_t t) const {
  const int line = LineAt(t);
  return line < 0 ? t : items_[line].EndTime;
}

bool TLyricHandle::IsLineVisibleAt(std::int32_t t) const {
  const int line = CurrentLine(t);
  if (line < 0) return false;
  const std::uint8_t mark = items_[line].Mark;
  return mark == 2 || (mark == 0 && show_all_);
}

std::string TLyricHandle::VisibleTextAt(std::int32_t t) const {
  return IsLineVisibleAt(t) ? items_[CurrentLine(t)].Text.str() : std::string();
}

void TLyricHandle::MarkLineAt(std::int32_t t, bool shown) {
  const int line = CurrentLine(t);
  if (line >= 0) items_[line].Mark = shown ? 2 : 1;
}

void TLyricHandle::SetShowAll(bool on) {
  show_all_ = on;
  for (TLyricItem& item : items_) item.Mark = 0;
}

std::string TLyricHandle::AllText() const {
  std::string all;
  for (const TLyricItem& item : items_) all += "  " + ReplaceLineEnds(item.Text);
  return all;
}

std::string TLyricHandle::Write(int mode) const {
  const auto earlier = [](const TLyricItem& a, const TLyricItem& b) { return a.Time < b.Time; };
  // Lines are written in time order; a list already in order (as parsed or exported) is not copied.
  std::vector<TLyricItem> sorted;
  const std::vector<TLyricItem>* ordered = &items_;
  if (!std::is_sorted(items_.begin(), items_.end(), earlier)) {
    sorted = items_;
    std::stable_sort(sorted.begin(), sorted.end(), earlier);
    ordered = &sorted;
  }
  const std::vector<TLyricItem>& items = *ordered;
  std::string text;
  if (mode != 2) {
    std::string header;
    if (!info_.Language.empty()) header += "[La:" + info_.Language + "]\r\n";
    const std::pair<const char*, const std::string*> fields[] = {
        {"Ti:", &info_.Title}, {"Al:", &info_.Album}, {"Ar:", &info_.Artist}, {"By:", &info_.By}};
    for (const auto& [name, value] : fields) {
      if (!Trim(*value).empty()) header += std::string("[") + name + *value + "]\r\n";
    }
    if (info_.Offset != 0) header += "[Offset:" + std::to_string(info_.Offset) + "]";
    text = TrimRight(header) + "\r\n";
  }
  auto tag = [mode, &text](const TLyricItem& item) {
    const std::string time = item.TimeText.empty() ? TimeText(item.Time) : item.TimeText;
    text += '[';
    text.append(time, 0, mode == 3 ? time.find('.') : std::string::npos);
    text += ']';
  };
  if (mode != 0) {
    for (const TLyricItem& item : items) {
      if (mode != 2) tag(item);
      text += item.Text.str();
      text += "\r\n";
    }
    return text;
  }
  // Equal texts share the line of the first of them. Texts are grouped through hash maps, first by
  // the shared text itself (the lines of adjacent tags) and then by content, so a long lyric
  // costs one pass and a long shared text is hashed once. Each group is a chain through next.
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::vector<std::size_t> next(items.size(), kNone), last;
  std::vector<std::size_t> firsts;
  std::unordered_map<const std::string*, std::size_t> group_of_shared;
  std::unordered_map<std::string_view, std::size_t> group_of_text;
  group_of_shared.reserve(items.size());
  group_of_text.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string& item_text = items[i].Text;
    auto [shared, new_shared] = group_of_shared.try_emplace(&item_text, firsts.size());
    if (new_shared) {
      auto [equal, new_text] = group_of_text.try_emplace(item_text, firsts.size());
      shared->second = equal->second;
      if (new_text) {
        firsts.push_back(i);
        last.push_back(i);
        continue;
      }
    }
    next[last[shared->second]] = i;
    last[shared->second] = i;
  }
  for (const std::size_t first : firsts) {
    for (std::size_t i = first; i != kNone; i = next[i]) tag(items[i]);
    text += items[first].Text.str();
    text += "\r\n";
  }
  return text;
}

std::string TLyricHandle::SaveToBytes() const {
  const std::string text = Write(0);
  int replaced = 0;
  std::string bytes = Utf8ToGbk(text, "?", &replaced);
  return replaced > 0 ? "\xEF\xBB\xBF" + text : bytes;
}

TLyricHandle TLyricHandle::ExtractLyric(std::int32_t start, std::int32_t end, const TLRCInfo& info) const {
  TLyricHandle part;
  part.info_ = info;
  for (std::size_t i = items_.size(); i-- > 0;) {
    const TLyricItem& item = items_[i];
    if (item.Time >= end) continue;
    TLyricItem copy = item;
    copy.Mark = 0;
    if (item.Time >= start) {
      copy.Time = item.Time - start;
      part.items_.insert(part.items_.begin(), copy);
      continue;
    }
    if (item.EndTime > start) {
      copy.Time = 0;
      part.items_.insert(part.items_.begin(), copy);
    }
    break;
  }
  part.FinishParse();
  return part;
}

}  // namespace zidezo
