/*
 * Parses JSON text into a TJson tree and writes strings as JSON literals. TParser is a
 * recursive-descent reader over one string_view with a single cursor. Document calls Value, which
 * dispatches on the first character to Object, Array, String, Number or Literal, and Object and
 * Array call Value again one level deeper. Every value, nested ones included, counts against the
 * limit passed in, and nesting beyond kMaxDepth fails, so both the tree's size and the recursion
 * are bounded. The first failure's message, with the cursor's byte offset, is kept.
 */
#include "decks/internal/Json.h"

#include <cstdio>
#include <cstdlib>

#include "base/Text.h"

namespace zidezo::decks::internal {
namespace {

constexpr int kMaxDepth = 64;

class TParser {
 public:
  TParser(std::string_view text, std::size_t max_values) : text_(text), max_values_(max_values) {}

  bool Document(TJson& value) {
    if (!Value(value, 0)) return false;
    Blanks();
    // Trailing blanks are allowed, but anything else after the value fails, so "{} x" is refused.
    if (at_ != text_.size()) return Fail("JSON 之后还有多余的内容");
    return true;
  }
  std::string error;

 private:
  bool Fail(const std::string& what) {
    // Only the first message is kept: every call up the recursion fails after it, and none of them
    // may overwrite the offset where parsing stopped.
    if (error.empty()) error = what + "（第 " + std::to_string(at_) + " 字节）";
    return false;
  }
  void Blanks() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) ++at_;
  }
  bool Literal(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return Fail("无法识别的 JSON 值");
    at_ += word.size();
    return true;
  }
  bool Value(TJson& value, int depth) {
    if (depth > kMaxDepth) return Fail("JSON 嵌套太深");
    // Counting happens before the kind is known, so each array item and member value counts once;
    // member names do not count.
    if (++values_ > max_values_) return Fail("JSON 的值太多");
    Blanks();
    if (at_ >= text_.size()) return Fail("JSON 意外结束");
    const char c = text_[at_];
    if (c == '{') return Object(value, depth);
    if (c == '[') return Array(value, depth);
    if (c == '"') {
      value.kind = TJson::Kind::String;
      return String(value.text);
    }
    // The comma operator sets the fields and then yields Literal's result. For 'f', boolean keeps
    // its default false; for 'n', the kind stays Null.
    if (c == 't') return value.kind = TJson::Kind::Boolean, value.boolean = true, Literal("true");
    if (c == 'f') return value.kind = TJson::Kind::Boolean, Literal("false");
    if (c == 'n') return Literal("null");
    return Number(value);
  }
  bool Number(TJson& value) {
    const std::size_t start = at_;
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    while (at_ < text_.size() && std::string_view("0123456789.eE+-").find(text_[at_]) != std::string_view::npos) ++at_;
    if (at_ == start || (at_ == start + 1 && text_[start] == '-')) return Fail("无法识别的 JSON 值");
    value.kind = TJson::Kind::Number;
    // The text is kept as written so large ids keep every digit; number holds only the double.
    value.text = std::string(text_.substr(start, at_ - start));
    char* end = nullptr;
    value.number = std::strtod(value.text.c_str(), &end);
    if (end != value.text.c_str() + value.text.size()) return Fail("无效的 JSON 数字");
    return true;
  }
  bool Hex4(char32_t& code) {
    if (at_ + 4 > text_.size()) return Fail("JSON 字符串中的 \\u 不完整");
    code = 0;
    for (int i = 0; i < 4; ++i) {
      const char h = text_[at_++];
      // Each hex digit shifts in four bits: "00e9" gives 0xE9.
      code <<= 4;
      if (h >= '0' && h <= '9') code |= static_cast<char32_t>(h - '0');
      else if (h >= 'a' && h <= 'f') code |= static_cast<char32_t>(h - 'a' + 10);
      else if (h >= 'A' && h <= 'F') code |= static_cast<char32_t>(h - 'A' + 10);
      else return Fail("JSON 字符串中的 \\u 不是十六进制");
    }
    return true;
  }
  bool String(std::string& out) {
    ++at_;  // the opening quote
    while (true) {
      if (at_ >= text_.size()) return Fail("JSON 字符串没有结束");
      const char c = text_[at_++];
      if (c == '"') return true;
      // Raw control bytes must be escaped; bytes from 0x80 up are copied unchanged.
      if (static_cast<unsigned char>(c) < 0x20) return Fail("JSON 字符串中有控制字符");
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ >= text_.size()) return Fail("JSON 字符串没有结束");
      const char e = text_[at_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          char32_t code = 0;
          if (!Hex4(code)) return false;
          if (code >= 0xD800 && code < 0xDC00 && text_.substr(at_, 2) == "\\u") {
            at_ += 2;
            char32_t low = 0;
            if (!Hex4(low)) return false;
            code = (low >= 0xDC00 && low < 0xE000) ? 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00) : 0xFFFD;
          } else if (code >= 0xD800 && code < 0xE000) {
            // A lone surrogate of either half becomes U+FFFD and is never written as a surrogate
            // code point.
            code = 0xFFFD;
          }
          AppendUtf8(out, code);
          break;
        }
        default: return Fail("JSON 字符串中有无效的转义");
      }
    }
  }
  bool Array(TJson& value, int depth) {
    value.kind = TJson::Kind::Array;
    ++at_;
    Blanks();
    // Empty containers return early. After a comma a value must follow, so "[1,]" fails.
    if (at_ < text_.size() && text_[at_] == ']') return ++at_, true;
    while (true) {
      // The slot is added first so the item is built in place; on failure the whole tree is
      // dropped anyway.
      value.items.emplace_back();
      if (!Value(value.items.back(), depth + 1)) return false;
      Blanks();
      if (at_ >= text_.size()) return Fail("JSON 数组没有结束");
      if (text_[at_] == ']') return ++at_, true;
      if (text_[at_++] != ',') return Fail("JSON 数组中缺少逗号");
    }
  }
  bool Object(TJson& value, int depth) {
    value.kind = TJson::Kind::Object;
    ++at_;
    Blanks();
    if (at_ < text_.size() && text_[at_] == '}') return ++at_, true;
    while (true) {
      Blanks();
      if (at_ >= text_.size() || text_[at_] != '"') return Fail("JSON 对象中缺少名称");
      std::string name;
      if (!String(name)) return false;
      Blanks();
      if (at_ >= text_.size() || text_[at_++] != ':') return Fail("JSON 对象中缺少冒号");
      // Duplicate names are kept as separate members, in file order.
      value.members.emplace_back(std::move(name), TJson{});
      if (!Value(value.members.back().second, depth + 1)) return false;
      Blanks();
      if (at_ >= text_.size()) return Fail("JSON 对象没有结束");
      if (text_[at_] == '}') return ++at_, true;
      if (text_[at_++] != ',') return Fail("JSON 对象中缺少逗号");
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::size_t values_ = 0;
  std::size_t max_values_;
};

}  // namespace

const TJson* TJson::Member(std::string_view name) const {
  // Linear search that returns the first member with that name; returns null when there is none or
  // when the value is no object, since then members is empty.
  for (const auto& [key, value] : members) {
    if (key == name) return &value;
  }
  return nullptr;
}

std::optional<TJson> ParseJson(std::string_view text, std::string& error, std::size_t max_values) {
  TParser parser(text, max_values);
  TJson value;
  if (!parser.Document(value)) {
    // error is written only on failure.
    error = parser.error;
    return std::nullopt;
  }
  return value;
}

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (byte < 0x20) {
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04x", byte);
      out += code;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace zidezo::decks::internal
