/*
 * Builds outgoing mail text and parses received mail with GMime. BuildMailMessage assembles a
 * multipart/mixed message from a UTF-8 plain-text body and base64 file parts, writing a non-ASCII
 * subject by hand as folded encoded-words with an ASCII tag left plain, and returns it with CRLF
 * line ends. ParseMailHeaders and ParseMailMessage both go through ParseMessage, which uses one
 * set of loose parser options for the whole process. The subject is decoded here from its raw
 * header value, falling back to GB18030, rather than by GMime. unique_ptr wrappers hold each
 * GObject reference and each g_free string, so they are released on every return path.
 */
#include "exercises/mail/MailMessage.h"

#include <gmime/gmime.h>

#include <cctype>
#include <memory>
#include <stdexcept>

#include "base/Clock.h"
#include "base/CodePage.h"
#include "base/Files.h"
#include "base/Text.h"
#include "exercises/mail/MailTag.h"

namespace zidezo::exercises {
namespace {

// GMime's objects are GObjects; these hold one reference each.
struct TObjectUnref {
  // Null is allowed, so a wrapper around a failed GMime constructor frees nothing.
  void operator()(gpointer object) const {
    if (object != nullptr) g_object_unref(object);
  }
};
template <typename T>
using TGObject = std::unique_ptr<T, TObjectUnref>;

// For strings from GLib or GMime that the caller must release with g_free.
struct TFree {
  void operator()(gpointer pointer) const { g_free(pointer); }
};
using TGText = std::unique_ptr<char, TFree>;

// GMime returns null for absent values, which become empty strings here.
std::string TextOf(const char* text) { return text == nullptr ? std::string() : std::string(text); }

// GMime is set up once for the process; headers in raw 8-bit bytes are read as UTF-8 when they
// are valid UTF-8, else as GB18030 (the superset of GBK and GB2312 Chinese mailers send).
GMimeParserOptions* ParserOptions() {
  // The lambda runs once per process, on the first call from any entry point, and also performs
  // g_mime_init; concurrent first calls wait for that single run, and the options are never freed.
  static GMimeParserOptions* options = [] {
    g_mime_init();
    GMimeParserOptions* made = g_mime_parser_options_new();
    // The list ends with null.
    static const char* fallback[] = {"UTF-8", "GB18030", nullptr};
    g_mime_parser_options_set_fallback_charsets(made, fallback);
    // Loose modes accept the malformed encoded-words, addresses and parameters that many mailers
    // send.
    g_mime_parser_options_set_rfc2047_compliance_mode(made, GMIME_RFC_COMPLIANCE_LOOSE);
    g_mime_parser_options_set_address_compliance_mode(made, GMIME_RFC_COMPLIANCE_LOOSE);
    g_mime_parser_options_set_parameter_compliance_mode(made, GMIME_RFC_COMPLIANCE_LOOSE);
    return made;
  }();
  return options;
}

bool IsAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Non-ASCII text as RFC 2047 base64 encoded-words of whole characters, folded one per line, so
// that no header line grows past the usual 78 characters.
std::string EncodedWords(std::string_view text) {
  // 39 bytes become 52 base64 characters, or 64 with =?UTF-8?B? and ?=, so a word plus its leading
  // space stays under 78.
  constexpr std::size_t kWordBytes = 39;
  std::string result;
  std::size_t offset = 0;
  while (offset < text.size()) {
    std::size_t end = offset;
    std::size_t next = offset;
    // Whole code points are added while the word stays within 39 bytes, and the first one is taken
    // even if it alone would exceed that. Twenty 3-byte characters (60 bytes) become a
    // 13-character word and a 7-character word.
    while (next < text.size()) {
      std::size_t probe = next;
      NextCodePoint(text, probe);
      if (probe - offset > kWordBytes && end > offset) break;
      next = probe;
      end = probe;
    }
    TGText encoded(g_base64_encode(reinterpret_cast<const guchar*>(text.data() + offset), end - offset));
    // Each further word starts a folded line.
    if (!result.empty()) result += "\n ";
    result += "=?UTF-8?B?" + std::string(encoded.get()) + "?=";
    offset = end;
  }
  return result;
}

// The subject's header value: an ASCII subject as it is (GMime folds it), else the title as
// encoded-words and the tag plain after them, so that a tag reader on any side finds it.
void SetSubject(GMimeMessage* message, const std::string& subject) {
  // GMime's own encoding is set first so that the header exists; for a non-ASCII subject its raw
  // value is then replaced.
  g_mime_message_set_subject(message, subject.c_str(), "utf-8");
  if (IsAscii(subject)) return;
  const std::string tagStart = std::string("  (") + kTagMarker;
  std::size_t split = subject.rfind(tagStart);
  // Only an ASCII tail starting at the last tag opener stays plain; with no tag, or a non-ASCII
  // one, the whole subject is encoded.
  if (split == std::string::npos || !IsAscii(std::string_view(subject).substr(split))) split = subject.size();
  std::string raw = " " + EncodedWords(std::string_view(subject).substr(0, split));
  // The tag text begins with two spaces, so after the line break it is a folded continuation line,
  // and DecodeHeaderText keeps those spaces between the decoded title and the tag.
  if (split < subject.size()) raw += "\n" + subject.substr(split);
  raw += "\n";
  GMimeHeaderList* headers = g_mime_object_get_header_list(GMIME_OBJECT(message));
  if (GMimeHeader* header = g_mime_header_list_get_header(headers, "Subject")) {
    g_mime_header_set_raw_value(header, raw.c_str());
  }
}

std::string DomainOf(const std::string& address) {
  const auto at = address.rfind('@');
  // Gives the Message-ID's domain: the part after the last '@', or localhost when there is no '@'
  // or nothing follows it.
  return at == std::string::npos || at + 1 == address.size() ? std::string("localhost") : address.substr(at + 1);
}

// A parse failure yields a null message, which HeadersOf and ParseMailMessage turn into empty
// results.
TGObject<GMimeMessage> ParseMessage(std::string_view raw) {
  GMimeParserOptions* options = ParserOptions();
  // The stream copies the bytes: GMime owns what it parses.
  TGObject<GMimeStream> stream(
      g_mime_stream_mem_new_with_buffer(raw.data(), raw.size()));
  TGObject<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
  return TGObject<GMimeMessage>(g_mime_parser_construct_message(parser.get(), options));
}

// Groups are searched depth-first. A top-level mailbox is returned even with an empty address,
// while a group yielding nothing is passed over.
std::string FirstMailbox(InternetAddressList* list) {
  if (list == nullptr) return {};
  const int count = internet_address_list_length(list);
  for (int i = 0; i < count; ++i) {
    InternetAddress* address = internet_address_list_get_address(list, i);
    if (INTERNET_ADDRESS_IS_MAILBOX(address)) {
      return TextOf(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address)));
    }
    if (INTERNET_ADDRESS_IS_GROUP(address)) {
      std::string member = FirstMailbox(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address)));
      if (!member.empty()) return member;
    }
  }
  return {};
}

// Bytes of a declared charset as UTF-8; the Chinese charsets through their superset GB18030, and
// bytes that do not convert through UTF-8 or GB18030 as they are.
std::string CharsetToUtf8(std::string charset, const std::string& bytes) {
  // An RFC 2231 language suffix is cut, so utf-8*en becomes utf-8.
  charset = ToLowerAscii(charset);
  if (const auto language = charset.find('*'); language != std::string::npos) charset.resize(language);
  const bool chinese = charset == "gb2312" || charset == "gbk" || charset == "gb18030" || charset == "x-gbk" ||
                       charset == "cp936" || charset == "euc-cn";
  // Other declared charsets go through the code-page converter first; when that fails, the bytes
  // are handled as if undeclared.
  if (!chinese && charset != "utf-8" && charset != "us-ascii" && !charset.empty()) {
    if (auto text = CodePageToUtf8(charset.c_str(), bytes)) return *text;
  }
  // Bytes declared as a Chinese charset skip the UTF-8 check even when they would pass it.
  if (!chinese && IsValidUtf8(bytes)) return bytes;
  if (auto text = CodePageToUtf8("GB18030", bytes)) return *text;
  return bytes;
}

// Q encoding: '_' is a space and =XX is a hex byte, while '=' without two hex digits stays as it
// is, so a_b=3D gives "a b=" and a=Z stays a=Z.
std::string DecodeQ(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '_') {
      bytes += ' ';
    } else if (text[i] == '=' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
               std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      bytes += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      bytes += text[i];
    }
  }
  return bytes;
}

// One encoded-word "=?charset?B|Q?text?=" at offset: its charset and decoded bytes, and its end.
struct TEncodedWord {
  std::string charset;
  std::string bytes;
  std::size_t end = 0;
};

std::optional<TEncodedWord> EncodedWordAt(std::string_view text, std::size_t offset) {
  // Anything not shaped =?charset?B?text?= or =?charset?Q?text?= (encoding letter in either case)
  // is plain text. A payload containing a space or tab is refused, so two words are not read as
  // one.
  if (text.compare(offset, 2, "=?") != 0) return std::nullopt;
  const std::size_t charsetEnd = text.find('?', offset + 2);
  // The position charsetEnd + 2 must hold the '?' after the single encoding letter.
  if (charsetEnd == std::string_view::npos || charsetEnd + 2 >= text.size() || text[charsetEnd + 2] != '?') {
    return std::nullopt;
  }
  const char encoding = static_cast<char>(std::toupper(static_cast<unsigned char>(text[charsetEnd + 1])));
  const std::size_t payloadStart = charsetEnd + 3;
  const std::size_t payloadEnd = text.find("?=", payloadStart);
  if (payloadEnd == std::string_view::npos || (encoding != 'B' && encoding != 'Q')) return std::nullopt;
  const std::string payload(text.substr(payloadStart, payloadEnd - payloadStart));
  if (payload.find_first_of(" \t") != std::string::npos) return std::nullopt;
  TEncodedWord word;
  word.charset = std::string(text.substr(offset + 2, charsetEnd - offset - 2));
  word.end = payloadEnd + 2;
  if (encoding == 'B') {
    gsize length = 0;
    TGText decoded(reinterpret_cast<char*>(g_base64_decode(payload.c_str(), &length)));
    // A null decode result gives empty bytes.
    word.bytes.assign(decoded.get() == nullptr ? "" : decoded.get(), length);
  } else {
    word.bytes = DecodeQ(payload);
  }
  return word;
}

// An unstructured header value as RFC 2047 means it, and as mailers write it: adjacent encoded
// words of one charset are joined before conversion (a character may be split between them),
// and raw 8-bit text is UTF-8 when valid, else GB18030.
std::string DecodeHeaderText(std::string_view raw) {
  std::string unfolded;
  // Only CR and LF are removed, so the whitespace that began a folded line stays.
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r' || raw[i] == '\n') continue;
    unfolded += raw[i];
  }
  std::string out;
  std::string plain;
  std::string space;  // whitespace after an encoded word: dropped when another one follows
  std::string charset;
  std::string encoded;
  bool afterWord = false;
  const auto flushEncoded = [&] {
    if (!encoded.empty()) out += CharsetToUtf8(charset, encoded);
    encoded.clear();
  };
  const auto flushPlain = [&] {
    if (!plain.empty()) out += CharsetToUtf8("", plain);
    plain.clear();
  };
  for (std::size_t i = 0; i < unfolded.size();) {
    if (auto word = EncodedWordAt(unfolded, i)) {
      flushPlain();
      // A word continues the pending run only when it directly follows another word of the same
      // charset (case-insensitive); otherwise the run so far is converted first. Joining the run
      // is what lets a character split over two words decode.
      if (!afterWord || !EqualsNoCase(word->charset, charset)) flushEncoded();
      space.clear();
      charset = word->charset;
      encoded += word->bytes;
      afterWord = true;
      i = word->end;
      continue;
    }
    const char c = unfolded[i++];
    // Whitespace after a word is held back: it is dropped if another word follows and kept if
    // plain text does. =?GBK?B?..?= =?GBK?B?..?= converts as one run with no space, while a word
    // followed by "  (" keeps both spaces.
    if (afterWord && (c == ' ' || c == '\t')) {
      space += c;
      continue;
    }
    if (afterWord) {
      flushEncoded();
      out += space;
      space.clear();
      afterWord = false;
    }
    plain += c;
  }
  // Whitespace after a final word is kept.
  flushEncoded();
  out += space;
  flushPlain();
  return out;
}

std::string SubjectOf(GMimeMessage* message) {
  GMimeHeaderList* headers = g_mime_object_get_header_list(GMIME_OBJECT(message));
  GMimeHeader* header = headers == nullptr ? nullptr : g_mime_header_list_get_header(headers, "Subject");
  const char* raw = header == nullptr ? nullptr : g_mime_header_get_raw_value(header);
  // The raw header is decoded here; GMime's decoded subject is used only when no raw value is
  // found.
  return raw == nullptr ? TextOf(g_mime_message_get_subject(message)) : DecodeHeaderText(raw);
}

TMailHeaders HeadersOf(GMimeMessage* message) {
  TMailHeaders headers;
  if (message == nullptr) return headers;
  // The subject is made header-safe and trimmed, the same treatment BuildMailMessage gives it
  // before sending.
  headers.subject = Trim(HeaderSafeText(SubjectOf(message)));
  headers.sender = HeaderSafeText(FirstMailbox(g_mime_message_get_from(message)));
  // Dates become the program's day numbers; a mail without a Date leaves date empty.
  if (GDateTime* date = g_mime_message_get_date(message)) headers.date = DayNumberOfTime(g_date_time_to_unix(date));
  return headers;
}

std::string DecodedContent(GMimePart* part) {
  // The content is written out with its transfer encoding undone, which gives the file's bytes.
  GMimeDataWrapper* content = g_mime_part_get_content(part);
  if (content == nullptr) return {};
  TGObject<GMimeStream> memory(g_mime_stream_mem_new());
  g_mime_data_wrapper_write_to_stream(content, memory.get());
  GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(memory.get()));
  return std::string(reinterpret_cast<const char*>(bytes->data), bytes->len);
}

bool IsAttachment(GMimePart* part) {
  // A part counts as a file when it has an attachment disposition or a filename.
  if (g_mime_part_is_attachment(part) || g_mime_part_get_filename(part) != nullptr) return true;
  // A part that is no text and no container carries a file even when it names none.
  GMimeContentType* type = g_mime_object_get_content_type(GMIME_OBJECT(part));
  return type == nullptr || !g_mime_content_type_is_type(type, "text", "*");
}

}  // namespace

std::optional<std::string> BuildMailMessage(const std::string& from, const std::string& to, const std::string& subject,
                                            const std::string& body,
                                            const std::vector<std::filesystem::path>& attachments, std::string& error) {
  // Makes sure GMime is initialised before any of its objects is created.
  ParserOptions();
  TGObject<GMimeMessage> message(g_mime_message_new(TRUE));
  g_mime_message_add_mailbox(message.get(), GMIME_ADDRESS_TYPE_FROM, "", HeaderSafeText(from).c_str());
  // Replies go to the sender's address as well.
  g_mime_message_add_mailbox(message.get(), GMIME_ADDRESS_TYPE_REPLY_TO, "", HeaderSafeText(from).c_str());
  g_mime_message_add_mailbox(message.get(), GMIME_ADDRESS_TYPE_TO, "", HeaderSafeText(to).c_str());
  GDateTime* now = g_date_time_new_now_local();
  g_mime_message_set_date(message.get(), now);
  g_date_time_unref(now);
  TGText id(g_mime_utils_generate_message_id(DomainOf(from).c_str()));
  g_mime_message_set_message_id(message.get(), id.get());
  SetSubject(message.get(), Trim(HeaderSafeText(subject)));

  TGObject<GMimeMultipart> mixed(g_mime_multipart_new_with_subtype("mixed"));
  TGObject<GMimeTextPart> text(g_mime_text_part_new_with_subtype("plain"));
  g_mime_text_part_set_text(text.get(), body.c_str());
  g_mime_text_part_set_charset(text.get(), "utf-8");
  // An ASCII body goes as 7bit and any other as base64.
  g_mime_part_set_content_encoding(GMIME_PART(text.get()),
                                   IsAscii(body) ? GMIME_CONTENT_ENCODING_7BIT : GMIME_CONTENT_ENCODING_BASE64);
  g_mime_multipart_add(mixed.get(), GMIME_OBJECT(text.get()));

  for (const std::filesystem::path& file : attachments) {
    std::string bytes;
    try {
      // Each file is read whole into memory. The first unreadable one ends the build with nullopt
      // and error set, so SendMails sends nothing to that recipient.
      bytes = ReadWholeFile(file);
    } catch (const std::runtime_error&) {
      error = "无法读取附件：" + file.string();
      return std::nullopt;
    }
    TGObject<GMimePart> part(g_mime_part_new_with_type("application", "octet-stream"));
    g_mime_object_set_disposition(GMIME_OBJECT(part.get()), GMIME_DISPOSITION_ATTACHMENT);
    // Only the file's own name goes into the mail, not its folder.
    g_mime_part_set_filename(part.get(), file.filename().string().c_str());
    TGObject<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size()));
    TGObject<GMimeDataWrapper> content(g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(part.get(), content.get());
    // Every file goes as application/octet-stream in base64, whatever its type.
    g_mime_part_set_content_encoding(part.get(), GMIME_CONTENT_ENCODING_BASE64);
    g_mime_multipart_add(mixed.get(), GMIME_OBJECT(part.get()));
  }
  g_mime_message_set_mime_part(message.get(), GMIME_OBJECT(mixed.get()));

  GMimeFormatOptions* format = g_mime_format_options_clone(nullptr);
  // CRLF line ends, as SMTP needs them.
  g_mime_format_options_set_newline_format(format, GMIME_NEWLINE_FORMAT_DOS);
  TGText written(g_mime_object_to_string(GMIME_OBJECT(message.get()), format));
  g_mime_format_options_free(format);
  return TextOf(written.get());
}

TMailHeaders ParseMailHeaders(std::string_view raw) {
  const TGObject<GMimeMessage> message = ParseMessage(raw);
  return HeadersOf(message.get());
}

TReceivedMail ParseMailMessage(std::string_view raw) {
  TReceivedMail mail;
  const TGObject<GMimeMessage> message = ParseMessage(raw);
  // A message GMime could not parse gives an empty mail, with no headers, body or attachments.
  if (message == nullptr) return mail;
  mail.headers = HeadersOf(message.get());
  GMimePartIter* iterator = g_mime_part_iter_new(GMIME_OBJECT(message.get()));
  bool haveBody = false;
  // Leaf parts are visited in order and containers are skipped. Every attachment is kept, and
  // whichever non-attachment text part comes first becomes the body.
  for (bool valid = g_mime_part_iter_is_valid(iterator); valid; valid = g_mime_part_iter_next(iterator)) {
    GMimeObject* current = g_mime_part_iter_get_current(iterator);
    if (!GMIME_IS_PART(current)) continue;
    GMimePart* part = GMIME_PART(current);
    if (IsAttachment(part)) {
      // The filename is empty for a non-text part that names none; SaveAttachments then names the
      // file 未命名.
      mail.attachments.push_back({TextOf(g_mime_part_get_filename(part)), DecodedContent(part)});
    } else if (!haveBody && GMIME_IS_TEXT_PART(current)) {
      TGText text(g_mime_text_part_get_text(GMIME_TEXT_PART(current)));
      mail.body = TextOf(text.get());
      haveBody = true;
    }
  }
  g_mime_part_iter_free(iterator);
  return mail;
}

}  // namespace zidezo::exercises
