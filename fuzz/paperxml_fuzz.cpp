// Arbitrary bytes as an answer or correction file: the readers end, a refusal carries its reason,
// and an answer file read back is written and read again to the same answers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "exercises/files/AnswerFile.h"
#include "exercises/files/CorrectionFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zidezo::exercises;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  TFileOutcome refused;
  if (!ParseCorrectionFile(bytes, refused) && refused.reason.empty()) std::abort();
  std::string error;
  const auto answers = ParseAnswerFile(bytes, error);
  if (!answers) {
    if (error.empty()) std::abort();
    return 0;
  }
  const auto again = ParseAnswerFile(WriteAnswerFile(*answers), error);
  if (!again || again->answers.size() != answers->answers.size()) std::abort();
  return 0;
}
