#include "base/HtmlFilter.h"

#include <cctype>
#include <initializer_list>
#include <optional>

#include "base/Text.h"

namespace zidezo {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool IsNameCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_' || c == ':'; }

// Finds text without regard to ASCII case from a position; the patterns are a few bytes long.
std::size_t FindNoCase(std::string_view text, std::string_view what, std::size_t from) {
  if (what.empty() || from > text.size()) return std::string_view::npos;
  const char first = static_cast<char>(std::tolower(static_cast<unsigned char>(what.front())));
  for (std::size_t at = from; at + what.size() <= text.size(); ++at) {
    if (std::tolower(static_cast<unsigned char>(text[at])) != first) continue;
    if (EqualsNoCase(text.substr(at, what.size()), what)) return at;
  }
  return std::string_view::npos;
}

bool IsOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
  for (std::string_view candidate : names) {
    if (name == candidate) return true;
  }
  return false;
}

// Attributes whose value a viewer may load.
bool IsAddressAttribute(std::string_view name) {
  return IsOneOf(name, {"src", "background", "lowsrc", "dynsrc", "srcset", "poster", "data", "codebase", "longdesc", "usemap",
                        "action", "formaction", "xlink:href", "cite", "archive", "classid", "profile", "manifest", "icon"});
}

// Tags that load another document or stylesheet; they go with their attributes.
bool IsLoadingTag(std::string_view name) {
  return IsOneOf(name, {"link", "base", "meta", "iframe", "frame", "frameset", "object", "embed", "applet", "param"});
}

// CSS that could name an address: url(...), @import, image-set, or escapes and entities that
// might spell either.
bool StyleMayLoad(std::string_view css) {
  const std::string lower = ToLowerAscii(css);
  for (std::string_view danger : {"url", "import", "image", "\\", "&", "expression"}) {
    if (lower.find(danger) != std::string::npos) return true;
  }
  return false;
}

// The decoded size of a picture's data address, or nothing when the value is not one.
std::optional<std::size_t> PictureDataSize(std::string_view value) {
  value = TrimView(value);
  if (value.size() < 11 || !EqualsNoCase(value.substr(0, 11), "data:image/")) return std::nullopt;
  const std::size_t comma = value.find(',');
  const std::size_t payload = comma == std::string_view::npos ? 0 : value.size() - comma - 1;
  return payload * 3 / 4;
}

class THtmlFilter {
 public:
  explicit THtmlFilter(std::string_view html) : html_(html) { out_.reserve(html.size()); }

  std::string Run(THtmlContents* contents) {
    while (at_ < html_.size()) {
      const std::size_t open = html_.find('<', at_);
      if (open == std::string_view::npos) {
        out_.append(html_.substr(at_));
        break;
      }
      out_.append(html_.substr(at_, open - at_));
      at_ = open;
      ReadMarkup();
    }
    if (contents != nullptr) {
      *contents = contents_;
      contents->text_bytes = out_.size() - data_bytes_;
    }
    return std::move(out_);
  }

 private:
  // At a "<": a comment, declaration or instruction goes; a tag is copied filtered; anything else
  // is a literal "<".
  void ReadMarkup() {
    const std::size_t open = at_;
    const char next = open + 1 < html_.size() ? html_[open + 1] : '\0';
    if (next == '!' || next == '?') {
      const bool comment = html_.substr(open, 4) == "<!--";
      const std::size_t end = comment ? html_.find("-->", open + 4) : html_.find('>', open);
      at_ = end == std::string_view::npos ? html_.size() : end + (comment ? 3 : 1);
      return;
    }
    const bool closing = next == '/';
    const std::size_t name_start = open + 1 + (closing ? 1 : 0);
    if (name_start >= html_.size() || !IsLetter(html_[name_start])) {
      out_ += "&lt;";
      at_ = open + 1;
      return;
    }
    std::size_t name_end = name_start;
    while (name_end < html_.size() && IsNameCharacter(html_[name_end])) ++name_end;
    const std::string name = ToLowerAscii(html_.substr(name_start, name_end - name_start));
    std::string tag(html_.substr(open, name_end - open));
    std::size_t kept_data = 0;
    const bool finished = ReadAttributes(name_end, tag, kept_data);
    if (!finished) {
      // A tag the document never closes shows nothing after it.
      at_ = html_.size();
      return;
    }
    if (name == "script" || name == "style") {
      if (!closing) ReadRawText(name, tag);
      return;
    }
    if (IsLoadingTag(name)) return;
    out_ += tag;
    out_ += '>';
    data_bytes_ += kept_data;
  }

  // Reads the attributes from pos up to the tag's ">", appending what stays to tag; false when the
  // document ends first.
  bool ReadAttributes(std::size_t pos, std::string& tag, std::size_t& kept_data) {
    const std::size_t size = html_.size();
    while (pos < size) {
      const char c = html_[pos];
      if (c == '>') {
        at_ = pos + 1;
        return true;
      }
      if (IsBlank(c) || c == '/') {
        tag += c;
        ++pos;
        continue;
      }
      const std::size_t start = pos;
      while (pos < size && !IsBlank(html_[pos]) && html_[pos] != '=' && html_[pos] != '>' && html_[pos] != '/') ++pos;
      const std::string name = ToLowerAscii(html_.substr(start, pos - start));
      std::size_t look = pos;
      while (look < size && IsBlank(html_[look])) ++look;
      std::string_view value;
      bool has_value = false;
      char quote = '"';
      if (look < size && html_[look] == '=') {
        has_value = true;
        ++look;
        while (look < size && IsBlank(html_[look])) ++look;
        if (look < size && (html_[look] == '"' || html_[look] == '\'')) {
          quote = html_[look];
          const std::size_t end = html_.find(html_[look], look + 1);
          if (end == std::string_view::npos) return false;
          value = html_.substr(look + 1, end - look - 1);
          pos = end + 1;
        } else {
          std::size_t end = look;
          while (end < size && !IsBlank(html_[end]) && html_[end] != '>') ++end;
          value = html_.substr(look, end - look);
          pos = end;
        }
      }
      const std::string_view written = html_.substr(start, pos - start);
      if (IsAddressAttribute(name)) {
        const std::optional<std::size_t> picture = has_value ? PictureDataSize(value) : std::nullopt;
        if (picture) {
          tag += written;
          kept_data += value.size();
          contents_.picture_bytes += *picture;
          ++contents_.pictures;
        } else {
          // Emptied in the quotes it was written with.
          tag += name + "=" + quote + quote;
        }
      } else if (name == "style" && has_value && StyleMayLoad(value)) {
        // The whole style goes: its other rules are not worth the risk.
      } else {
        tag += written;
      }
    }
    return false;
  }

  // The content of a script (dropped) or a style block (kept when it cannot load anything), up to
  // and with its closing tag.
  void ReadRawText(const std::string& name, const std::string& tag) {
    const std::size_t end = FindNoCase(html_, "</" + name, at_);
    const std::size_t body_end = end == std::string_view::npos ? html_.size() : end;
    const std::size_t close = end == std::string_view::npos ? std::string_view::npos : html_.find('>', end);
    const std::size_t after = close == std::string_view::npos ? html_.size() : close + 1;
    const std::string_view body = html_.substr(at_, body_end - at_);
    if (name == "style" && !StyleMayLoad(body)) {
      out_ += tag;
      out_ += '>';
      out_.append(body);
      out_ += "</style>";
    }
    at_ = after;
  }

  std::string_view html_;
  std::size_t at_ = 0;
  std::string out_;
  std::size_t data_bytes_ = 0;
  THtmlContents contents_;
};

}  // namespace

std::string FilterHtml(std::string_view html, THtmlContents* contents) { return THtmlFilter(html).Run(contents); }

}  // namespace zidezo
