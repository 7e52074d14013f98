/*
 * Turns a note field's stored HTML into the plain text, sound names and picture sources of a
 * TFieldText, and turns text back into field HTML. ReduceField walks the HTML once, calling
 * Attribute for picture sources and Entity for character references. It then passes the collected
 * text through RemoveCloze and TidyLines in that order, so cloze markup is reduced after tags and
 * entities are gone, and blank handling runs last. OneLine and FieldHtml stand alone and work on
 * text that is already reduced.
 */
#include "decks/FieldText.h"

#include <cstdlib>

#include "base/Text.h"

namespace zidezo::decks {
namespace {

// Letter case is ignored, so "BR" and "Div" end a line too; the same list serves opening and
// closing tags.
bool IsBlock(std::string_view tag) {
  for (const char* name : {"br", "div", "p", "li", "tr", "h1", "h2", "h3", "h4", "h5", "h6", "ul", "ol", "table"}) {
    if (EqualsNoCase(tag, name)) return true;
  }
  return false;
}

// The value of the attribute in a tag's text ("img src=\"a.jpg\" alt=x"), quoted or not.
std::string Attribute(std::string_view tag, std::string_view name) {
  // The search runs on a lowercased copy so "SRC=" is found, but the value is taken from the
  // original tag so its letter case is kept; the copy has the same length, so offsets carry over.
  const std::string lower = ToLowerAscii(tag);
  std::size_t at = 0;
  while ((at = lower.find(name, at)) != std::string::npos) {
    // A match counts only after a blank, so "data-src=" is passed over; a match at offset 0 is the
    // tag name itself and is skipped too.
    const bool starts = at > 0 && (lower[at - 1] == ' ' || lower[at - 1] == '\t' || lower[at - 1] == '\n');
    std::size_t after = at + name.size();
    while (after < lower.size() && lower[after] == ' ') ++after;
    // Blanks are allowed around "=", as in src = "a.jpg"; a match with no "=" after it is a bare
    // attribute or part of another word, and the search goes on past it.
    if (!starts || after >= lower.size() || lower[after] != '=') {
      at += name.size();
      continue;
    }
    ++after;
    while (after < lower.size() && lower[after] == ' ') ++after;
    if (after >= tag.size()) return {};
    const char quote = tag[after];
    if (quote == '"' || quote == '\'') {
      // A value whose closing quote is missing runs to the end of the tag.
      const std::size_t end = tag.find(quote, after + 1);
      return std::string(tag.substr(after + 1, end == std::string_view::npos ? std::string_view::npos : end - after - 1));
    }
    std::size_t end = after;
    while (end < tag.size() && tag[end] != ' ' && tag[end] != '>' && tag[end] != '/') ++end;
    return std::string(tag.substr(after, end - after));
  }
  return {};
}

// Decodes the entity at text[at] ('&'); appends it and returns the bytes used, or 0 when it is none.
std::size_t Entity(std::string_view text, std::size_t at, std::string& out) {
  const std::size_t end = text.find(';', at);
  // An '&' with no ';' within the next 10 bytes is no entity, and the caller keeps it as a literal
  // '&'.
  if (end == std::string_view::npos || end - at > 10) return 0;
  const std::string_view name = text.substr(at + 1, end - at - 1);
  static const std::pair<const char*, const char*> kNamed[] = {
      {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", " "}, {"ndash", "–"},
      {"mdash", "—"}, {"hellip", "…"}, {"middot", "·"}, {"lsquo", "‘"}, {"rsquo", "’"}, {"ldquo", "“"}, {"rdquo", "”"}};
  for (const auto& [entity, value] : kNamed) {
    if (name == entity) {
      out += value;
      return end - at + 1;
    }
  }
  // Numeric references in decimal or hex: "&#233;" and "&#xE9;" both decode to U+00E9.
  if (name.size() >= 2 && name[0] == '#') {
    const bool hex = name[1] == 'x' || name[1] == 'X';
    const std::string digits(name.substr(hex ? 2 : 1));
    if (digits.empty()) return 0;
    char* stop = nullptr;
    const unsigned long code = std::strtoul(digits.c_str(), &stop, hex ? 16 : 10);
    // strtoul must consume every digit, so "&#12a;" is left as text.
    if (*stop != '\0') return 0;
    // Code 0 and values beyond U+10FFFF become U+FFFD, so no out-of-range code point reaches
    // AppendUtf8.
    AppendUtf8(out, code == 0 || code > 0x10FFFF ? 0xFFFD : static_cast<char32_t>(code));
    return end - at + 1;
  }
  return 0;
}

// {{c1::answer::hint}} -> answer, for every cloze in the text.
std::string RemoveCloze(std::string_view text) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find("{{c", at);
    if (open == std::string_view::npos) break;
    std::size_t digits = open + 3;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    const std::size_t close = text.find("}}", digits);
    // A cloze needs at least one digit, then "::", and a "}}" somewhere after. Otherwise "{{c" is
    // copied as is and the scan resumes just after it, so "{{cat}}" stays unchanged.
    if (digits == open + 3 || text.substr(digits, 2) != "::" || close == std::string_view::npos) {
      out += text.substr(at, open + 3 - at);
      at = open + 3;
      continue;
    }
    out += text.substr(at, open - at);
    std::string_view inside = text.substr(digits + 2, close - digits - 2);
    // Only the first "::" inside splits off the hint: "{{c1::Paris::capital}}" gives "Paris". The
    // end is the first "}}", so clozes do not nest.
    if (const std::size_t hint = inside.find("::"); hint != std::string_view::npos) inside = inside.substr(0, hint);
    out += inside;
    at = close + 2;
  }
  // Copies the text after the last cloze, or all of the text when there is no cloze.
  out += text.substr(at);
  return out;
}

std::string TidyLines(const std::string& text) {
  // Line breaks here come both from block tags and from the HTML source itself.
  std::vector<std::string> lines = Split(text, '\n');
  for (std::string& line : lines) {
    // Runs of blanks inside a line were one blank to the browser.
    std::string tidy;
    for (const char c : line) {
      const char blank = (c == '\t' || c == '\r') ? ' ' : c;
      if (blank == ' ' && (tidy.empty() || tidy.back() == ' ')) continue;
      tidy += blank;
    }
    line = Trim(tidy);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  std::size_t first = 0;
  while (first < lines.size() && lines[first].empty()) ++first;
  std::string out;
  for (std::size_t i = first; i < lines.size(); ++i) out += (i > first ? "\n" : "") + lines[i];
  return out;
}

}  // namespace

TFieldText ReduceField(std::string_view html) {
  TFieldText field;
  std::string text;
  std::size_t at = 0;
  while (at < html.size()) {
    const char c = html[at];
    if (c == '<') {
      // A '<' with no '>' after it is no tag: the rest of the field is kept as text.
      const std::size_t end = html.find('>', at);
      if (end == std::string_view::npos) {
        text += html.substr(at);
        break;
      }
      const std::string_view tag = html.substr(at + 1, end - at - 1);
      // For a closing tag the name starts after '/', so "</div>" and "<div class=x>" both give
      // "div", and "<br/>" gives "br".
      std::size_t name_end = tag.starts_with('/') ? 1 : 0;
      while (name_end < tag.size() && tag[name_end] != ' ' && tag[name_end] != '/' && tag[name_end] != '\t') ++name_end;
      const std::string_view name = tag.substr(tag.starts_with('/') ? 1 : 0, name_end - (tag.starts_with('/') ? 1 : 0));
      if (EqualsNoCase(name, "img")) {
        if (std::string source = Attribute(tag, "src"); !source.empty()) field.pictures.push_back(std::move(source));
      } else if (EqualsNoCase(name, "script") || EqualsNoCase(name, "style")) {
        // Their content is no text of the card.
        const std::string closing = "</" + ToLowerAscii(name);
        // The search is lowercased and starts at this tag's end, so "</SCRIPT>" matches too.
        // Without a closing tag, only the opening tag is dropped and what follows stays as text; a
        // stray closing tag is simply dropped.
        const std::size_t stop = ToLowerAscii(html.substr(end)).find(closing);
        if (stop != std::string::npos && !tag.starts_with('/')) {
          const std::size_t after = html.find('>', end + stop);
          at = after == std::string_view::npos ? html.size() : after + 1;
          continue;
        }
      } else if (IsBlock(name) && !text.empty() && text.back() != '\n') {
        text += '\n';
      }
      at = end + 1;
    } else if (c == '&') {
      // Entity appends straight into text; when it finds no entity, the '&' itself is kept and the
      // scan moves on one byte.
      const std::size_t used = Entity(html, at, text);
      if (used == 0) text += c;
      at += used == 0 ? 1 : used;
    } else if (c == '[' && html.substr(at, 7) == "[sound:") {
      const std::size_t end = html.find(']', at);
      // A "[sound:" with no ']' keeps the '[' as text and rescans from the next byte.
      if (end == std::string_view::npos) {
        text += c;
        ++at;
        continue;
      }
      std::string name;
      const std::string_view raw = html.substr(at + 7, end - at - 7);
      // Entities inside the name are decoded, so "a&amp;b.mp3" gives "a&b.mp3". After a decoded
      // entity the index jumps to its ';', and the loop's ++i then moves past it.
      for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '&' || Entity(raw, i, name) == 0) {
          name += raw[i];
        } else {
          i += raw.find(';', i) - i;
        }
      }
      field.sounds.push_back(Trim(name));
      at = end + 1;
    } else {
      text += c;
      ++at;
    }
  }
  // Cloze removal runs after tags are gone, so a cloze wrapped around markup such as
  // "{{c1::<b>x</b>}}" still reduces to "x".
  field.text = TidyLines(RemoveCloze(text));
  return field;
}

// Collapses blanks the same way as TidyLines, but line breaks turn into blanks too: "a\n\n b"
// gives "a b".
std::string OneLine(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const char blank = (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
    if (blank == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += blank;
  }
  return Trim(out);
}

// Escaping runs first so the inserted <br> tags are not escaped; "\r" is removed before the "\n"
// replacement, so "\r\n" gives one <br>.
std::string FieldHtml(std::string_view text) {
  return ReplaceAll(ReplaceAll(EscapeHtml(text), "\r", ""), "\n", "<br>");
}

}  // namespace zidezo::decks
