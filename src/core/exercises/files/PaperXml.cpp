/*
 * Turns the bytes of an answer or correction file into a pugixml document, and gives lookups that
 * tolerate differences in the file's tags. LoadPaperXml checks the size first. DecodeDocument then
 * picks the encoding from a byte-order mark or the XML declaration and yields UTF-8. Only that
 * UTF-8 text is screened for a document type declaration and NUL characters before pugixml parses
 * it as UTF-8. The element and attribute helpers skip non-element nodes or compare names without
 * letter case, and RawXml writes a document back as unindented UTF-8 with no declaration.
 */
#include "exercises/files/PaperXml.h"

#include <optional>
#include <sstream>

#include "base/CodePage.h"
#include "base/Text.h"

namespace zidezo::exercises {
namespace {

// The encoding named by the XML declaration at the start of an ASCII-compatible text; "" for none.
std::string DeclaredEncoding(std::string_view text) {
  // Only a declaration at the very first byte counts. With leading whitespace, or a mark still in
  // front, there is no declaration and the caller reads the text as UTF-8.
  if (!text.starts_with("<?xml")) return "";
  const std::size_t end = text.find("?>");
  // When "?>" is absent, end is npos and substr keeps the whole text, so the search for "encoding"
  // runs over the rest of the document.
  const std::string_view declaration = text.substr(0, end);
  const std::size_t at = declaration.find("encoding");
  if (at == std::string_view::npos) return "";
  const std::size_t open = declaration.find_first_of("\"'", at);
  if (open == std::string_view::npos) return "";
  // The value ends at the same kind of quote that opened it, so encoding='gbk' and encoding="gbk"
  // both give gbk.
  const std::size_t close = declaration.find(declaration[open], open + 1);
  if (close == std::string_view::npos) return "";
  // Trimmed and lower-cased, so " GBK " compares equal to the names DecodeDocument tests.
  return ToLowerAscii(Trim(declaration.substr(open + 1, close - open - 1)));
}

// The document as UTF-8, by its mark or its declaration; nothing when its bytes do not decode.
std::optional<std::string> DecodeDocument(std::string_view bytes, std::string& error) {
  // A UTF-8 mark is dropped and the rest goes on to the UTF-8 check below. The declaration is not
  // consulted in that case.
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  else if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    // The first byte tells the order: FF FE is little-endian and FE FF big-endian. The two mark
    // bytes are not passed to the converter.
    const char* from = bytes[0] == '\xFF' ? "UTF-16LE" : "UTF-16BE";
    auto text = CodePageToUtf8(from, bytes.substr(2));
    if (!text) error = "文件不是有效的 UTF-16 文本";
    // UTF-16 returns here and skips the UTF-8 validity check below.
    return text;
  } else {
    const std::string encoding = DeclaredEncoding(bytes);
    // All four names are read through the one GB18030 converter.
    if (encoding == "gb2312" || encoding == "gbk" || encoding == "gb18030" || encoding == "cp936") {
      auto text = CodePageToUtf8("GB18030", bytes);
      if (!text) error = "文件声明为 " + encoding + " 编码，但其中有无法解码的字节";
      return text;
    }
    // No declared encoding, and both spellings of UTF-8, go on to the UTF-8 check. Any other name,
    // e.g. "iso-8859-1", is refused.
    if (!encoding.empty() && encoding != "utf-8" && encoding != "utf8") {
      error = "不支持的编码：" + encoding;
      return std::nullopt;
    }
  }
  if (!IsValidUtf8(bytes)) {
    error = "文件不是有效的 UTF-8 文本";
    return std::nullopt;
  }
  return std::string(bytes);
}

// The text is lower-cased first, so both "<!DOCTYPE" and "<!doctype" are found. The search covers
// the whole text, including comments and character data.
bool HasDoctype(std::string_view text) {
  return ToLowerAscii(text).find("<!doctype") != std::string::npos;
}

// A NUL character, raw or as a reference ("&#0;", "&#x00;"): the reader would end the text there
// and silently drop the rest.
bool HasNul(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return true;
  // Each "&#" is tested for a run of zeros directly before ';'. "&#0;", "&#000;" and "&#x00;" are
  // caught. In "&#10;" the first digit is '1', so no zero is skipped and it passes.
  for (std::size_t at = text.find("&#"); at != std::string_view::npos; at = text.find("&#", at + 2)) {
    std::size_t digit = at + 2;
    const bool hex = digit < text.size() && (text[digit] == 'x' || text[digit] == 'X');
    if (hex) ++digit;
    const std::size_t start = digit;
    while (digit < text.size() && text[digit] == '0') ++digit;
    // digit > start requires at least one zero, so "&#;" and "&#x;" are not counted here.
    if (digit > start && digit < text.size() && text[digit] == ';') return true;
  }
  return false;
}

}  // namespace

bool LoadPaperXml(std::string_view bytes, pugi::xml_document& document, std::string& error) {
  // The size is checked on the raw bytes, before decoding makes any copy.
  if (bytes.size() > kMaxXmlFileBytes) {
    error = "文件有 " + std::to_string(bytes.size()) + " 字节，超过 " + std::to_string(kMaxXmlFileBytes / (1024 * 1024)) + " MB 的上限";
    return false;
  }
  const std::optional<std::string> text = DecodeDocument(bytes, error);
  if (!text) return false;
  // The screening runs on the decoded text, so a UTF-16 or GB file cannot hide its DOCTYPE or NUL
  // in multi-byte characters.
  if (HasDoctype(*text)) {
    error = "文件含有文档类型声明（DOCTYPE），不予读取";
    return false;
  }
  if (HasNul(*text)) {
    error = "文件含有空字符（如 &#0;），不予读取";
    return false;
  }
  // The declaration still names the old encoding; the buffer is UTF-8 by now, and pugixml is told so.
  const pugi::xml_parse_result parsed =
      document.load_buffer(text->data(), text->size(), pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_utf8);
  if (!parsed) {
    // The offset counts into the decoded UTF-8 buffer. For a UTF-16 or GB file it differs from the
    // position in the file.
    error = std::string("XML 格式错误（") + parsed.description() + "，位置 " + std::to_string(parsed.offset) + "）";
    return false;
  }
  // Callers may take document_element() without checking it again.
  if (!document.document_element()) {
    error = "XML 文件没有根元素";
    return false;
  }
  return true;
}

pugi::xml_node ElementChild(pugi::xml_node node, int n) {
  for (pugi::xml_node child : node.children()) {
    // n counts down only on elements, so n == 0 gives the first element and n == 2 the third. A
    // negative n never reaches 0 and gives the empty node.
    if (child.type() == pugi::node_element && n-- == 0) return child;
  }
  return {};
}

int ElementChildCount(pugi::xml_node node) {
  int count = 0;
  for (pugi::xml_node child : node.children()) count += child.type() == pugi::node_element ? 1 : 0;
  return count;
}

pugi::xml_node ElementChildNoCase(pugi::xml_node node, std::string_view name) {
  for (pugi::xml_node child : node.children()) {
    // When several children differ only in letter case, the first in document order wins.
    if (child.type() == pugi::node_element && EqualsNoCase(child.name(), name)) return child;
  }
  return {};
}

pugi::xml_attribute AttributeNoCase(pugi::xml_node node, std::string_view name) {
  for (pugi::xml_attribute attribute : node.attributes()) {
    if (EqualsNoCase(attribute.name(), name)) return attribute;
  }
  return {};
}

std::string RawXml(const pugi::xml_document& document) {
  std::ostringstream out;
  // format_raw writes no indentation or line breaks between nodes.
  document.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return out.str();
}

}  // namespace zidezo::exercises
