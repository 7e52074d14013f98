#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace zidezo::exercises {

// Answer and correction files come from outside: their size is bounded before anything is parsed.
inline constexpr std::size_t kMaxXmlFileBytes = std::size_t{8} * 1024 * 1024;

// Parses an answer or correction file. Accepted: UTF-8 (with or without its mark), UTF-16 with its
// mark, and GB2312/GBK/GB18030 as declared (read through GB18030). Refused with a reason: more than
// kMaxXmlFileBytes, a document type declaration (no entities are ever expanded), a NUL character
// (raw or referenced), bytes that do not decode, malformed markup.
bool LoadPaperXml(std::string_view bytes, pugi::xml_document& document, std::string& error);

// The n-th element child of node (0-based), skipping text, comments and instructions; empty when none.
pugi::xml_node ElementChild(pugi::xml_node node, int n);
int ElementChildCount(pugi::xml_node node);
// The first element child of that name without regard to letter case; empty when none.
pugi::xml_node ElementChildNoCase(pugi::xml_node node, std::string_view name);
// An attribute by name without regard to letter case; empty when none.
pugi::xml_attribute AttributeNoCase(pugi::xml_node node, std::string_view name);

// The document as text without indentation, the declaration left to the caller.
std::string RawXml(const pugi::xml_document& document);

}  // namespace zidezo::exercises
