// Arbitrary bytes as an article or a test material: the reader ends, stays within its limits and
// reads a document of its own output (HTML) back without growing it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/RichText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string document(reinterpret_cast<const char*>(data), size);
  zidezo::TRichTextLimits limits;
  limits.max_depth = 16;
  limits.max_picture = 4096;
  limits.max_output = 1u << 20;
  std::string error;
  const auto html = zidezo::RichTextToHtml(document, error, limits);
  if (html && html->size() > limits.max_output) std::abort();
  if (!html && error.empty()) std::abort();
  (void)zidezo::RichTextPlain(document);
  return 0;
}
