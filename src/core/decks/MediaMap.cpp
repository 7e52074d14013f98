/*
 * Reads a deck's media map in either of its two formats into a list of name and archive-entry
 * pairs, and writes the protobuf format. Both readers pass each name through IsPlainMediaName and
 * a set of names already seen, and refuse the map on the first failure. The protobuf side uses
 * TWire, a bounds-checked cursor over one byte range. ParseProtobufMediaMap walks the outer
 * message and hands each entry's bytes to ReadEntry, which runs a second TWire over just those
 * bytes. Failures leave the optional empty and the reason in error.
 */
#include "decks/MediaMap.h"

#include <set>

#include "base/Text.h"
#include "decks/internal/Json.h"

namespace zidezo::decks {

bool IsPlainMediaName(std::string_view name) {
  if (name.empty() || name.size() > kMaxMediaNameBytes || !IsValidUtf8(name)) return false;
  if (name == "." || name == "..") return false;
  // A ':' as the second byte marks a drive such as "C:"; any name of that shape is refused.
  if (name.size() >= 2 && name[1] == ':') return false;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    // Control bytes, DEL and both path separators are refused.
    if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F) return false;
  }
  return true;
}

namespace {

// The name is cut to 80 bytes so a long name does not swamp the message.
std::string NotPlain(std::string_view name) {
  return "媒体清单中的文件名不安全（含路径、\"..\"或控制字符）：" + std::string(name.substr(0, 80));
}

}  // namespace

std::optional<std::vector<TMediaEntry>> ParseJsonMediaMap(std::string_view text, std::string& error) {
  std::string parse_error;
  // The object counts as one value and each member's value as one more, which bounds how much the
  // parser builds for a large map.
  const auto json = internal::ParseJson(text, parse_error, 2 * kMaxMediaEntries + 1);
  if (!json || json->kind != internal::TJson::Kind::Object) {
    error = "媒体清单不是有效的 JSON 对象" + (parse_error.empty() ? std::string() : "：" + parse_error);
    return std::nullopt;
  }
  std::vector<TMediaEntry> entries;
  std::set<std::string> names;
  // Members come in file order; each key is the archive entry and each value the file name.
  for (const auto& [entry, value] : json->members) {
    if (value.kind != internal::TJson::Kind::String) {
      error = "媒体清单中 " + entry.substr(0, 40) + " 的值不是文件名";
      return std::nullopt;
    }
    if (!IsPlainMediaName(value.text) || !IsPlainMediaName(entry)) {
      // Reports the value when it is the one that is not plain, else the key.
      error = NotPlain(IsPlainMediaName(value.text) ? entry : value.text);
      return std::nullopt;
    }
    if (!names.insert(value.text).second) {
      error = "媒体清单中的文件名重复：" + value.text;
      return std::nullopt;
    }
    entries.push_back({value.text, entry});
  }
  return entries;
}

namespace {

// A reader of protobuf's wire format over a byte range; every read is bounds-checked.
class TWire {
 public:
  TWire(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool AtEnd() const { return at_ >= size_; }
  // Reads at most ten bytes (shifts 0 to 63); a varint that still continues after that, or is cut
  // off by the end, fails. Example: 0xAC 0x02 gives 0x2C + (2 << 7) = 300.
  bool Varint(std::uint64_t& value) {
    value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (at_ >= size_) return false;
      const std::uint8_t byte = data_[at_++];
      value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
      if ((byte & 0x80) == 0) return true;
    }
    return false;
  }
  bool Bytes(const std::uint8_t*& start, std::size_t& length) {
    std::uint64_t n = 0;
    // at_ never exceeds size_, so size_ - at_ cannot wrap, and a length longer than what remains
    // fails before the cursor moves.
    if (!Varint(n) || n > size_ - at_) return false;
    start = data_ + at_;
    length = static_cast<std::size_t>(n);
    at_ += length;
    return true;
  }
  // Skips a field of the wire type; false for a type this reader does not know or a short field.
  bool Skip(std::uint64_t type) {
    std::uint64_t ignored = 0;
    const std::uint8_t* start = nullptr;
    std::size_t length = 0;
    switch (type) {
      case 0: return Varint(ignored);
      case 1: return Advance(8);
      case 2: return Bytes(start, length);
      case 5: return Advance(4);
      // Groups (wire types 3 and 4) and any other type land here.
      default: return false;
    }
  }

 private:
  bool Advance(std::size_t n) {
    if (n > size_ - at_) return false;
    at_ += n;
    return true;
  }
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

constexpr const char* kDamagedMap = "媒体清单已损坏（不是有效的 protobuf 消息）";

bool ReadEntry(const std::uint8_t* data, std::size_t size, std::size_t position, TMediaEntry& entry) {
  TWire wire(data, size);
  bool numbered = false;
  while (!wire.AtEnd()) {
    std::uint64_t key = 0;
    if (!wire.Varint(key)) return false;
    // The key holds the field number above three bits of wire type: 0x0A is field 1 with type 2,
    // and field 255 as a varint has key 2040.
    const std::uint64_t field = key >> 3, type = key & 7;
    if (field == 1 && type == 2) {
      const std::uint8_t* start = nullptr;
      std::size_t length = 0;
      if (!wire.Bytes(start, length)) return false;
      // A repeated field 1 overwrites the earlier one, so the last name wins.
      entry.name.assign(reinterpret_cast<const char*>(start), length);
    } else if (field == 255 && type == 0) {
      std::uint64_t number = 0;
      // Numbers beyond 32 bits are treated as damage.
      if (!wire.Varint(number) || number > 0xFFFFFFFFu) return false;
      entry.entry = std::to_string(number);
      numbered = true;
    } else if (!wire.Skip(type)) {
      return false;
    }
  }
  // Without field 255, the entry is the position the caller passed, which is its index among the
  // map's entries.
  if (!numbered) entry.entry = std::to_string(position);
  return true;
}

// Writes seven bits per byte, low bits first, with the high bit set on every byte but the last:
// 300 gives 0xAC 0x02.
void PutVarint(zidezo::Bytes& out, std::uint64_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<std::uint8_t>(value | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(value));
}

}  // namespace

std::optional<std::vector<TMediaEntry>> ParseProtobufMediaMap(const Bytes& bytes, std::string& error) {
  TWire wire(bytes.data(), bytes.size());
  std::vector<TMediaEntry> entries;
  std::set<std::string> names;
  while (!wire.AtEnd()) {
    std::uint64_t key = 0;
    if (!wire.Varint(key)) return error = kDamagedMap, std::nullopt;
    // Top-level fields other than a length-delimited field 1 are skipped, not refused.
    if ((key >> 3) != 1 || (key & 7) != 2) {
      if (!wire.Skip(key & 7)) return error = kDamagedMap, std::nullopt;
      continue;
    }
    const std::uint8_t* start = nullptr;
    std::size_t length = 0;
    if (!wire.Bytes(start, length)) return error = kDamagedMap, std::nullopt;
    // The count is checked before the entry is read, so the map fails on entry kMaxMediaEntries +
    // 1.
    if (entries.size() >= kMaxMediaEntries) {
      error = "媒体清单中的文件太多（最多 " + std::to_string(kMaxMediaEntries) + " 个）";
      return std::nullopt;
    }
    TMediaEntry entry;
    // ReadEntry sees only this entry's bytes, so no field inside it can run past the entry.
    if (!ReadEntry(start, length, entries.size(), entry)) return error = kDamagedMap, std::nullopt;
    if (!IsPlainMediaName(entry.name)) return error = NotPlain(entry.name), std::nullopt;
    if (!names.insert(entry.name).second) {
      error = "媒体清单中的文件名重复：" + entry.name;
      return std::nullopt;
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

Bytes WriteProtobufMediaMap(const std::vector<std::string>& names) {
  Bytes out;
  for (const std::string& name : names) {
    // Each name is wrapped twice: "a.mp3" becomes the 7-byte entry 0A 05 a.mp3, which goes into
    // the map as 0A 07 and those bytes. No field 255 is written, so reading the map back numbers
    // the entries by position.
    Bytes entry;
    entry.push_back(0x0A);  // field 1, length-delimited
    PutVarint(entry, name.size());
    entry.insert(entry.end(), name.begin(), name.end());
    out.push_back(0x0A);
    PutVarint(out, entry.size());
    out.insert(out.end(), entry.begin(), entry.end());
  }
  return out;
}

}  // namespace zidezo::decks
