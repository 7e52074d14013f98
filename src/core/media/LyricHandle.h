#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace zidezo {

// "mm:ss.xx" of a time in milliseconds: total minutes (two digits at least, "62:03.45" for an
// hour and more), seconds, hundredths (truncated); a leading "-" for a negative time.
std::string TimeText(std::int64_t milliseconds);

// The text of a lyric line. The lines of adjacent time tags share one text, so a long line under
// many tags is held (and compared) once. Reads like the std::string it holds.
class TLyricText {
 public:
  TLyricText() = default;
  TLyricText(std::string text) : text_(std::make_shared<const std::string>(std::move(text))) {}
  TLyricText(const char* text) : TLyricText(std::string(text)) {}
  const std::string& str() const { return text_ ? *text_ : Empty(); }
  operator const std::string&() const { return str(); }
  const char* c_str() const { return str().c_str(); }
  bool empty() const { return str().empty(); }
  std::size_t size() const { return str().size(); }
  // Whether both hold the very same text (then they are equal without comparing).
  bool SharesWith(const TLyricText& other) const { return text_ != nullptr && text_ == other.text_; }

  friend bool operator==(const TLyricText& a, const TLyricText& b) { return a.SharesWith(b) || a.str() == b.str(); }
  friend bool operator==(const TLyricText& a, const std::string& b) { return a.str() == b; }
  friend bool operator==(const TLyricText& a, const char* b) { return a.str() == b; }
  friend std::ostream& operator<<(std::ostream& out, const TLyricText& text) { return out << text.str(); }

 private:
  static const std::string& Empty() {
    static const std::string empty;
    return empty;
  }
  std::shared_ptr<const std::string> text_;
};

// One timed line of a lyric file.
struct TLyricItem {
  TLyricText Text;
  std::string TimeText;
  std::int32_t Time = 0;      // start in milliseconds
  std::int32_t EndTime = 0;   // the next line's start - 1; kLastLineEnd for the last line
  std::uint8_t Mark = 0;      // 0 default, 1 hidden, 2 shown
};

// The header of a lyric file. Offset is kept and written back, never applied to the times.
struct TLRCInfo {
  std::string Title;     // ti
  std::string By;        // by
  std::string Language;  // la
  std::string Artist;    // ar
  std::string Album;     // al
  std::int32_t Offset = 0;
};

// A lyric (LRC) file: timed lines in time order, the header, and per-line show/hide marks for
// listening exercises. Text inside is UTF-8; files are decoded before they are parsed (UTF-8 with
// or without its mark, UTF-16 with its mark, else GBK) and written as GBK, or as UTF-8 with its mark
// when GBK would lose characters.
class TLyricHandle {
 public:
  static constexpr std::int32_t kLastLineEnd = 2147483646;

  void Clear();
  int Count() const { return static_cast<int>(items_.size()); }
  const TLyricItem& GetItem(int index) const { return items_.at(index); }
  // Stores a copy with its text trimmed and its time text rebuilt.
  void SetItem(int index, const TLyricItem& item);
  void InsertItem(int index, const TLyricItem& item);
  void AddItem(const TLyricItem& item);
  void DeleteItem(int index);
  const std::vector<TLyricItem>& Items() const { return items_; }
  TLRCInfo& Info() { return info_; }
  const TLRCInfo& Info() const { return info_; }

  // Replaces lines and header by the parsed text (UTF-8). Never fails: text that is no tag is text.
  void Parse(std::string_view text);
  // Decodes the file's bytes, then parses them.
  void LoadFromBytes(std::string_view bytes);

  // Ascending by time; equal times keep their order.
  void SortByTime();

  // The start / end of the first line with Time <= t <= EndTime; t itself when there is none.
  std::int32_t LineStartAt(std::int32_t t) const;
  std::int32_t LineEndAt(std::int32_t t) const;
  // The current line's text (the last line starting at or before t) when it is shown, else empty.
  std::string VisibleTextAt(std::int32_t t) const;
  bool IsLineVisibleAt(std::int32_t t) const;
  void MarkLineAt(std::int32_t t, bool shown);
  void SetShowAll(bool on);
  bool ShowAll() const { return show_all_; }
  // Two spaces and the text of every line, line breaks made spaces.
  std::string AllText() const;

  // Mode 0 compact (equal texts share one line), 1 one line per item, 2 texts only (no header),
  // 3 as 1 with the time cut before its ".". Lines end in CR LF. The handle is not changed.
  std::string Write(int mode = 0) const;
  // Write(0) as the file's bytes: GBK, as lyric files are read everywhere; UTF-8 with its mark
  // when GBK lacks a character (phonetic symbols in explanations), so that nothing is lost.
  std::string SaveToBytes() const;

  // The lines of [start, end) with times made relative to start, under the given header; the line
  // running when start is reached begins at 0.
  TLyricHandle ExtractLyric(std::int32_t start, std::int32_t end, const TLRCInfo& info) const;

 private:
  // Index of the line whose Time <= t <= EndTime, -1 when none.
  int LineAt(std::int32_t t) const;
  // Index of the last line starting at or before t, -1 before the first.
  int CurrentLine(std::int32_t t) const;
  void FinishParse();

  TLRCInfo info_;
  std::vector<TLyricItem> items_;
  bool show_all_ = true;
};

}  // namespace zidezo
