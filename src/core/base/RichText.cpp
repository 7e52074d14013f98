/*
 * Turns a stored document into HTML for display and into plain text. RTF goes through TRtfReader,
 * HTML through FilterHtml, and anything else is split into escaped paragraphs. Each path is
 * checked against TRichTextLimits, and a limit that is passed becomes an error message instead of
 * a result. TRtfReader reads the bytes in one pass with a stack of group states. It buffers text
 * bytes until the format or destination changes and then writes a run to the HTML and the plain
 * text together. The remaining functions work on the HTML this produces: they split it into
 * paragraphs, count its pictures, wrap it for the reading view and strip it back to visible text.
 */
#include "base/RichText.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <stdexcept>
#include <utility>
#include <vector>

#include "base/CodePage.h"
#include "base/HtmlFilter.h"
#include "base/Text.h"

namespace zidezo {
namespace {

// Thrown inside the reader when a limit is passed; caught at the top.
struct TLimitPassed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Where the content of the current group goes; Skip discards both text and most control words.
enum class TDestination { Text, Skip, ColourTable, Picture, FieldInstruction };
enum class TPictureKind { None, Png, Jpeg };

struct TCharacterFormat {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  int colour = 0;       // index into the colour table; 0 is the automatic colour
  int half_points = 0;  // 0: the view's size
  bool operator==(const TCharacterFormat&) const = default;
};

// Each "{" copies the parent's state, so formatting set inside a group ends at its "}".
struct TGroupState {
  TCharacterFormat format;
  TDestination destination = TDestination::Text;
  int skip_count = 1;  // \ucN: characters that stand in for each \uN
  bool link_open = false;  // the group is the shown part of a hyperlink field
};

constexpr std::string_view kBase64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Standard Base64 with "=" padding. For example, 4 bytes give one full group of 4 characters plus
// 2 characters and "==" for the last byte, 8 in all, which matches the reserve of (4 + 2) / 3 * 4.
std::string Base64(const std::string& bytes) {
  constexpr std::string_view alphabet = kBase64Alphabet;
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned value = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
    for (int shift : {18, 12, 6, 0}) out += alphabet[(value >> shift) & 0x3F];
  }
  if (i < bytes.size()) {
    unsigned value = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) value |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += alphabet[(value >> 18) & 0x3F];
    out += alphabet[(value >> 12) & 0x3F];
    out += i + 1 < bytes.size() ? alphabet[(value >> 6) & 0x3F] : '=';
    out += '=';
  }
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Destinations whose content is not text of the document.
bool IsSkippedDestination(std::string_view word) {
  static constexpr std::string_view kSkipped[] = {"fonttbl", "stylesheet", "info",    "header",  "footer",   "headerl",
                                                  "headerr", "footerl",    "footerr", "object",   "listtable",
                                                  "listoverridetable", "rsidtbl", "generator", "themedata", "datastore",
                                                  "latentstyles", "xmlnstbl", "filetbl", "revtbl", "pntext", "pntxta", "pntxtb"};
  for (std::string_view skipped : kSkipped) {
    if (word == skipped) return true;
  }
  return false;
}

// Integer division, so the reported size is rounded down to whole KB.
std::string TextLimitMessage(const TRichTextLimits& limits) {
  return "文字展开后超过 " + std::to_string(limits.max_output / 1024) + " KB";
}

std::string PictureLimitMessage(const TRichTextLimits& limits) {
  return "图片合计超过 " + std::to_string(limits.max_pictures / 1024 / 1024) + " MB 或 " + std::to_string(limits.max_picture_count) + " 张";
}

// Reads RTF in one pass. Control words change the top group's state, plain bytes collect in
// pending_, and FlushText turns them into one formatted run before any change takes effect. Limits
// throw TLimitPassed, which leaves html_ and plain_ as far as they got.
class TRtfReader {
 public:
  TRtfReader(std::string_view text, const TRichTextLimits& limits) : text_(text), limits_(limits) {}

  void Read() {
    // The root group is never popped, since EndGroup refuses to pop it.
    groups_.push_back(TGroupState{});
    while (position_ < text_.size()) {
      const char c = text_[position_];
      if (c == '{') {
        ++position_;
        FlushText();
        // The root counts in the size, so with max_depth 2 the first two nested "{" pass and the
        // third throws.
        if (static_cast<int>(groups_.size()) > limits_.max_depth) {
          throw TLimitPassed("格式文本的嵌套超过 " + std::to_string(limits_.max_depth) + " 层（第 " + std::to_string(position_) + " 字节）");
        }
        groups_.push_back(groups_.back());
        // Only the group that opened a link closes it; its children inherit the flag as false.
        groups_.back().link_open = false;
        // A group nested in a colour table or picture would otherwise read its content as colours
        // or hex.
        if (groups_.back().destination == TDestination::ColourTable || groups_.back().destination == TDestination::Picture) {
          groups_.back().destination = TDestination::Skip;  // nothing nests in those
        }
      } else if (c == '}') {
        ++position_;
        EndGroup();
      } else if (c == '\\') {
        ++position_;
        ReadControl();
      } else if (c == '\r' || c == '\n') {
        ++position_;
      } else {
        ++position_;
        Character(static_cast<unsigned char>(c));
      }
    }
    // A truncated document ends its open groups.
    while (groups_.size() > 1) EndGroup();
    FlushText();
    // With false, this closes an open paragraph but adds no empty one.
    EndParagraph(false);
  }

  std::string Html() const { return html_; }
  std::string Plain() const { return plain_; }

 private:
  TGroupState& State() { return groups_.back(); }

  void EndGroup() {
    FlushText();
    if (groups_.size() <= 1) return;  // a stray brace closes nothing
    // A picture is emitted once, when the group that entered the picture destination from a
    // non-picture parent closes.
    if (State().destination == TDestination::Picture && groups_[groups_.size() - 2].destination != TDestination::Picture) {
      EmitPicture();
    }
    if (State().link_open) Append("</a>");
    groups_.pop_back();
  }

  void ReadControl() {
    if (position_ >= text_.size()) return;
    const char c = text_[position_];
    if (!std::isalpha(static_cast<unsigned char>(c))) {
      ++position_;
      switch (c) {
        case '\'': {
          const int high = position_ < text_.size() ? HexValue(text_[position_]) : -1;
          const int low = position_ + 1 < text_.size() ? HexValue(text_[position_ + 1]) : -1;
          // Only the backslash and quote are consumed here, so the following bytes are read as
          // ordinary text.
          if (high < 0 || low < 0) return;  // a broken escape is dropped
          position_ += 2;
          // The decoded byte joins the code page run like any other text byte.
          Character(static_cast<unsigned char>(high * 16 + low));
          return;
        }
        // The star applies only to the next control word.
        case '*': starred_ = true; return;
        case '~': Unicode(0xA0); return;
        case '-': return;
        case '_': Unicode(0x2011); return;
        case '\r':
        case '\n': Paragraph(); return;
        default: Character(static_cast<unsigned char>(c)); return;  // \\ \{ \}
      }
    }
    std::size_t start = position_;
    while (position_ < text_.size() && std::isalpha(static_cast<unsigned char>(text_[position_])) && position_ - start < 32) ++position_;
    const std::string_view word = text_.substr(start, position_ - start);
    bool has_parameter = false;
    long parameter = 0;
    bool negative = false;
    if (position_ < text_.size() && text_[position_] == '-') {
      negative = true;
      ++position_;
    }
    int digits = 0;
    while (position_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[position_]))) {
      // Only the first ten digits count; any further digits are consumed without changing the
      // value.
      if (digits < 10) parameter = parameter * 10 + (text_[position_] - '0');
      ++digits;
      ++position_;
      has_parameter = true;
    }
    if (negative) parameter = -parameter;
    // One space after a control word is its delimiter and is not text.
    if (position_ < text_.size() && text_[position_] == ' ') ++position_;
    ControlWord(word, has_parameter, parameter);
  }

  void ControlWord(std::string_view word, bool has_parameter, long parameter) {
    TGroupState& state = State();
    // "{\*\word": an ignorable destination, except a picture group and a field instruction.
    if (starred_) {
      starred_ = false;
      // After \*\shppict no branch below matches, so the group keeps its destination and the \pict
      // inside it is read.
      if (word != "shppict" && word != "fldinst") {
        FlushText();
        state.destination = TDestination::Skip;
        return;
      }
    }
    if (word == "nonshppict") {
      state.destination = TDestination::Skip;  // the metafile stand-in of a picture shown above
      return;
    }
    // "\b" and "\b1" switch on, "\b0" switches off.
    const bool on = !has_parameter || parameter != 0;
    if (IsSkippedDestination(word)) {
      FlushText();
      state.destination = TDestination::Skip;
    } else if (word == "colortbl") {
      FlushText();
      state.destination = TDestination::ColourTable;
      // A new table replaces the old one, so \cf indices refer to the latest table.
      colours_.clear();
    } else if (word == "fldinst") {
      FlushText();
      state.destination = TDestination::FieldInstruction;
      instruction_.clear();
    } else if (word == "fldrslt") {
      FlushText();
      // The field's instruction was gathered by the earlier \fldinst group and is read now.
      OpenLink();
    } else if (word == "pict") {
      FlushText();
      state.destination = TDestination::Picture;
      picture_kind_ = TPictureKind::None;
      picture_hex_.clear();
      picture_bytes_.clear();
    } else if (state.destination == TDestination::ColourTable) {
      if (word == "red") pending_colour_[0] = static_cast<int>(parameter & 0xFF);
      if (word == "green") pending_colour_[1] = static_cast<int>(parameter & 0xFF);
      if (word == "blue") pending_colour_[2] = static_cast<int>(parameter & 0xFF);
    } else if (state.destination == TDestination::Picture) {
      if (word == "pngblip") picture_kind_ = TPictureKind::Png;
      if (word == "jpegblip") picture_kind_ = TPictureKind::Jpeg;
      if (word == "bin" && has_parameter) SkipBinary(parameter);
    } else if (word == "bin" && has_parameter) {
      SkipBinary(parameter);
    } else if (state.destination == TDestination::Skip) {
      return;
    } else if (word == "par") {
      Paragraph();
    } else if (word == "line") {
      FlushText();
      html_ += "<br>";
      plain_ += '\n';
    } else if (word == "tab" || word == "cell") {
      Unicode('\t');  // table cells side by side, a row per paragraph
    } else if (word == "row") {
      Paragraph();
    } else if (word == "u" && has_parameter) {
      // A negative parameter stands for a code unit above 32767: -10 becomes 65526. skip_ then
      // drops that many fallback characters that follow.
      Unicode(static_cast<char32_t>(parameter < 0 ? parameter + 65536 : parameter));
      skip_ = state.skip_count;
    } else if (word == "uc" && has_parameter) {
      state.skip_count = static_cast<int>(std::max(0L, std::min(parameter, 8L)));
    } else if (word == "b") {
      SetFormat([&](TCharacterFormat& f) { f.bold = on; });
    } else if (word == "i") {
      SetFormat([&](TCharacterFormat& f) { f.italic = on; });
    } else if (word == "ul") {
      SetFormat([&](TCharacterFormat& f) { f.underline = on; });
    } else if (word == "ulnone") {
      SetFormat([&](TCharacterFormat& f) { f.underline = false; });
    } else if (word == "cf") {
      SetFormat([&](TCharacterFormat& f) { f.colour = static_cast<int>(std::max(0L, parameter)); });
    } else if (word == "fs") {
      SetFormat([&](TCharacterFormat& f) { f.half_points = static_cast<int>(std::max(0L, std::min(parameter, 400L))); });
    } else if (word == "plain") {
      SetFormat([&](TCharacterFormat& f) { f = TCharacterFormat{}; });
    } else if (word == "pard") {
      // Paragraph defaults: nothing of ours to reset.
    } else if (word == "emdash") {
      Unicode(0x2014);
    } else if (word == "endash") {
      Unicode(0x2013);
    } else if (word == "lquote") {
      Unicode(0x2018);
    } else if (word == "rquote") {
      Unicode(0x2019);
    } else if (word == "ldblquote") {
      Unicode(0x201C);
    } else if (word == "rdblquote") {
      Unicode(0x201D);
    } else if (word == "bullet") {
      Unicode(0x2022);
    }
  }

  template <class Change>
  void SetFormat(Change change) {
    // A run is split only when the format really changes, so repeated words such as \b\b do not
    // fragment the HTML.
    TCharacterFormat next = State().format;
    change(next);
    if (next == State().format) return;
    FlushText();
    State().format = next;
  }

  void SkipBinary(long count) {
    if (count < 0) return;
    const std::size_t bytes = static_cast<std::size_t>(count);
    // A count longer than the rest of the document ends reading there.
    if (bytes > text_.size() - position_) {
      position_ = text_.size();
      return;
    }
    if (State().destination == TDestination::Picture) {
      if (bytes > limits_.max_picture) throw TLimitPassed("图片超过 " + std::to_string(limits_.max_picture) + " 字节");
      picture_bytes_.append(text_.substr(position_, bytes));
    }
    position_ += bytes;
  }

  void Character(unsigned char byte) {
    TGroupState& state = State();
    if (skip_ > 0) {
      --skip_;
      return;
    }
    switch (state.destination) {
      case TDestination::Skip: return;
      case TDestination::ColourTable:
        // Each ";" ends an entry; an entry without components is the automatic colour.
        if (byte == ';' && colours_.size() < 4096) {
          const bool given = pending_colour_[0] >= 0 || pending_colour_[1] >= 0 || pending_colour_[2] >= 0;
          // Packs as 0xRRGGBB with missing components as 0: "\red255;" gives 0xFF0000, and ";"
          // alone gives -1, the automatic colour.
          colours_.push_back(given ? (std::max(pending_colour_[0], 0) << 16) | (std::max(pending_colour_[1], 0) << 8) |
                                         std::max(pending_colour_[2], 0)
                                   : -1);
          pending_colour_ = {-1, -1, -1};
        }
        return;
      case TDestination::Picture:
        // Only hex digits are kept; blanks and other bytes between them are ignored. The limit is
        // checked on the decoded size, half the digits.
        if (HexValue(static_cast<char>(byte)) >= 0) {
          picture_hex_ += static_cast<char>(byte);
          if (picture_hex_.size() / 2 > limits_.max_picture) {
            throw TLimitPassed("图片超过 " + std::to_string(limits_.max_picture) + " 字节");
          }
        }
        return;
      case TDestination::FieldInstruction:
        if (instruction_.size() < 4096) instruction_ += static_cast<char>(byte);
        return;
      // Text bytes are decoded as a group at flush time, because a multi-byte character may span
      // two calls.
      case TDestination::Text: pending_ += static_cast<char>(byte); return;
    }
  }

  void Unicode(char32_t code) {
    // Text outside the body is dropped. The flush first keeps buffered bytes ahead of this
    // character.
    if (State().destination != TDestination::Text) return;
    FlushText();
    std::string text;
    AppendUtf8(text, code);
    Emit(text);
  }

  // The code page 936 bytes gathered so far, as one run of the current format.
  void FlushText() {
    if (pending_.empty()) return;
    // The string is moved from and then cleared, so pending_ is certainly empty for the next run.
    const std::string bytes = std::move(pending_);
    pending_.clear();
    Emit(DecodeTextFile(bytes));
  }

  void Emit(const std::string& text) {
    if (text.empty()) return;
    const TCharacterFormat& format = State().format;
    std::string style;
    if (format.bold) style += "font-weight:bold;";
    if (format.italic) style += "font-style:italic;";
    if (format.underline) style += "text-decoration:underline;";
    // An index outside the table or an automatic entry adds no colour.
    if (format.colour >= 0 && format.colour < static_cast<int>(colours_.size()) && colours_[format.colour] >= 0) {
      char colour[16];
      std::snprintf(colour, sizeof colour, "#%06x", static_cast<unsigned>(colours_[format.colour]) & 0xFFFFFFu);
      style += "color:";
      style += colour;
      style += ';';
    }
    // Half points are halved with integer division: \fs25 gives 12pt.
    if (format.half_points > 0) style += "font-size:" + std::to_string(format.half_points / 2) + "pt;";
    OpenParagraph();
    // HTML collapses tabs, so each becomes an em space; HtmlVisibleText turns it back into four
    // spaces.
    std::string escaped = ReplaceAll(EscapeHtml(text), "\t", "&emsp;");
    if (style.empty()) {
      Append(escaped);
    } else {
      Append("<span style=\"" + style + "\">" + escaped + "</span>");
    }
    plain_ += text;
  }

  // The shown part of a field: a link when the field's instruction is HYPERLINK "target".
  void OpenLink() {
    const std::string instruction = Trim(instruction_);
    instruction_.clear();
    // The match ignores case. An instruction shorter than nine characters just fails it.
    if (!StartsWith(ToUpperAscii(instruction.substr(0, 9)), "HYPERLINK")) return;
    std::string target = Trim(instruction.substr(9));
    // A quoted target is cut at its closing quote; with none, the rest after the opening quote is
    // kept.
    if (target.size() >= 2 && target.front() == '"') {
      const std::size_t end = target.find('"', 1);
      target = target.substr(1, end == std::string::npos ? std::string::npos : end - 1);
    }
    if (target.empty()) return;
    OpenParagraph();
    Append("<a href=\"" + ReplaceAll(EscapeHtml(DecodeTextFile(target)), "\"", "&quot;") + "\">");
    // The link is set on the \fldrslt group, so EndGroup writes "</a>" when that group closes.
    State().link_open = true;
  }

  void OpenParagraph() {
    if (paragraph_open_) return;
    Append("<p>");
    paragraph_open_ = true;
  }

  void Paragraph() {
    FlushText();
    if (State().destination != TDestination::Text) return;
    EndParagraph(true);
  }

  void EndParagraph(bool keep_empty) {
    // With keep_empty, a \par with no text still gives "<p></p>" and a line in the plain text.
    if (!paragraph_open_ && keep_empty) Append("<p>");
    if (paragraph_open_ || keep_empty) Append("</p>");
    paragraph_open_ = false;
    if (keep_empty) plain_ += '\n';
  }

  void EmitPicture() {
    std::string bytes = std::move(picture_bytes_);
    // Binary bytes come first, then the hex digits in pairs; a trailing odd digit is dropped.
    for (std::size_t i = 0; i + 1 < picture_hex_.size(); i += 2) {
      bytes += static_cast<char>(HexValue(picture_hex_[i]) * 16 + HexValue(picture_hex_[i + 1]));
    }
    picture_hex_.clear();
    picture_bytes_.clear();
    if (picture_kind_ == TPictureKind::None || bytes.empty()) return;  // metafiles and bitmaps are not shown
    picture_total_ += bytes.size();
    // The count is raised only when the size check passes, because || stops at the first true
    // test.
    if (picture_total_ > limits_.max_pictures || ++picture_count_ > limits_.max_picture_count) {
      throw TLimitPassed(PictureLimitMessage(limits_));
    }
    OpenParagraph();
    const std::string picture =
        std::string("<img src=\"data:image/") + (picture_kind_ == TPictureKind::Png ? "png" : "jpeg") + ";base64," + Base64(bytes) + "\">";
    html_ += picture;
    // Pictures are written straight into html_, not through Append, and are tracked here so that
    // Append's text limit leaves them out.
    picture_html_ += picture.size();
  }

  // Text and markup; the pictures are bounded by their own limits.
  void Append(const std::string& html) {
    // Example with max_output 1000: 2000 bytes of html_ of which 1500 are pictures leave room for
    // 500 more bytes of text and markup.
    if (html_.size() - picture_html_ + html.size() > limits_.max_output) throw TLimitPassed(TextLimitMessage(limits_));
    html_ += html;
  }

  std::string_view text_;
  const TRichTextLimits limits_;
  std::size_t position_ = 0;
  std::vector<TGroupState> groups_;
  std::vector<int> colours_;  // RGB by index, -1 for the automatic colour
  std::array<int, 3> pending_colour_ = {-1, -1, -1};
  bool starred_ = false;
  TPictureKind picture_kind_ = TPictureKind::None;
  std::string picture_hex_, picture_bytes_;
  std::string pending_;
  std::string instruction_;  // the instruction of the field being read
  int skip_ = 0;
  bool paragraph_open_ = false;
  std::string html_, plain_;
  std::size_t picture_html_ = 0;   // bytes of html_ that are pictures
  std::size_t picture_total_ = 0;  // decoded picture bytes so far
  int picture_count_ = 0;
};

// Leading blanks are trimmed before the signature test.
bool IsRtf(std::string_view document) { return StartsWith(TrimView(document), "{\\rtf"); }
// After trimming, any document starting with "<" is taken as HTML.
bool IsHtml(std::string_view document) { return StartsWith(TrimView(document), "<"); }

std::string PlainToHtml(std::string_view text) {
  std::string html;
  // CRLF is reduced to LF first, so each line becomes one paragraph.
  for (const std::string& line : Split(ReplaceAll(std::string(text), "\r\n", "\n"), '\n')) html += "<p>" + EscapeHtml(line) + "</p>";
  return html;
}

}  // namespace

std::optional<std::string> RichTextToHtml(std::string_view document, std::string& error, const TRichTextLimits& limits) {
  // The size is checked before any reading, so an oversized document is never parsed.
  if (document.size() > limits.max_input) {
    error = "格式文本有 " + std::to_string(document.size()) + " 字节，超过 " + std::to_string(limits.max_input) + " 字节";
    return std::nullopt;
  }
  if (IsRtf(document)) {
    try {
      TRtfReader reader(document, limits);
      reader.Read();
      return reader.Html();
    } catch (const TLimitPassed& passed) {
      error = passed.what();
      return std::nullopt;
    }
  }
  if (IsHtml(document)) {
    THtmlContents contents;
    // FilterHtml takes no limits, so they are checked on its counts after the whole document has
    // been filtered; text_bytes leaves out the kept picture data.
    std::string html = FilterHtml(DecodeTextFile(document), &contents);
    if (contents.text_bytes > limits.max_output) {
      error = TextLimitMessage(limits);
      return std::nullopt;
    }
    if (contents.picture_bytes > limits.max_pictures || contents.pictures > limits.max_picture_count) {
      error = PictureLimitMessage(limits);
      return std::nullopt;
    }
    return html;
  }
  // For plain text the limit counts the paragraph markup too.
  std::string html = PlainToHtml(DecodeTextFile(document));
  if (html.size() > limits.max_output) {
    error = TextLimitMessage(limits);
    return std::nullopt;
  }
  return html;
}

bool IsFormattedDocument(std::string_view document) { return IsRtf(document) || IsHtml(document); }

// Cuts after each "</p>", and any text after the last one becomes a final piece, so the pieces
// joined back give the input: "<p>a</p><p>b</p>x" gives three pieces.
std::vector<std::string> HtmlParagraphs(std::string_view html) {
  std::vector<std::string> paragraphs;
  std::size_t start = 0;
  while (start < html.size()) {
    const std::size_t end = html.find("</p>", start);
    const std::size_t stop = end == std::string_view::npos ? html.size() : end + 4;
    paragraphs.emplace_back(html.substr(start, stop - start));
    start = stop;
  }
  return paragraphs;
}

int HtmlPictureCount(std::string_view html) {
  int count = 0;
  // Counts each "<img" occurrence in the HTML.
  for (std::size_t at = html.find("<img"); at != std::string_view::npos; at = html.find("<img", at + 4)) ++count;
  return count;
}

std::string ReadingViewHtml(std::string_view document, const std::string& font_style) {
  if (IsFormattedDocument(document)) {
    std::string error;
    const std::optional<std::string> html = RichTextToHtml(document, error);
    // A passed limit shows its message as the content instead of failing.
    if (!html) return "<p>" + EscapeHtml("内容无法显示：" + error) + "</p>";
    return "<div style=\"" + font_style + "\">" + *html + "</div>";
  }
  // Anything not formatted is shown as preformatted text, with CRs removed so CRLF shows as one
  // break.
  return "<pre style=\"" + font_style + "; white-space:pre-wrap\">" + EscapeHtml(ReplaceAll(DecodeTextFile(document), "\r", "")) + "</pre>";
}

std::string HtmlVisibleText(std::string_view html) {
  std::string text;
  bool in_tag = false;
  for (std::size_t i = 0; i < html.size(); ++i) {
    const char c = html[i];
    // A "<br>" becomes a line end; every other tag is dropped.
    if (c == '<') {
      in_tag = true;
      if (html.substr(i, 4) == "<br>") text += '\n';
      continue;
    }
    if (c == '>') {
      in_tag = false;
      continue;
    }
    if (!in_tag) text += c;
  }
  // "&amp;" is replaced last, so "&amp;lt;" becomes "&lt;" and not "<".
  for (const auto& [entity, plain] : {std::pair{"&lt;", "<"}, std::pair{"&gt;", ">"}, std::pair{"&quot;", "\""},
                                      std::pair{"&emsp;", "    "}, std::pair{"&amp;", "&"}}) {
    text = ReplaceAll(text, entity, plain);
  }
  return text;
}

std::string RichTextPlain(std::string_view document) {
  if (!IsRtf(document)) {
    std::string text = DecodeTextFile(document);
    return IsHtml(document) ? HtmlVisibleText(text) : text;
  }
  // The reader is built outside the try, so the text read before a passed limit can still be
  // returned.
  TRtfReader reader(document, TRichTextLimits{});
  try {
    reader.Read();
  } catch (const TLimitPassed&) {
  }
  return reader.Plain();
}

}  // namespace zidezo
