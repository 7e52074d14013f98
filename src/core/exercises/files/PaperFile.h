#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "exercises/files/FileOutcome.h"

namespace zidezo {
class TAdoChannel;
}

namespace zidezo::exercises {

inline constexpr const char* kPaperFileExtension = ".crs";
inline constexpr const char* kImportSubjectTitle = "导入试卷的题目";

// A paper's or sheet's hash code: 32 hexadecimal digits.
bool IsHashCode(std::string_view text);

// A paper of more questions than this is no paper of ours.
inline constexpr int kMaxPaperQuestions = 5000;

// Imports a test-paper file (a compressed exercise database marked as a test paper) for the
// learner: the paper in its class, its questions by identity and version, their options and audio,
// all in one transaction. The database is unpacked into a private temporary file in temp_folder,
// opened read-only and checked before use, and removed afterwards. Skipped: another kind of
// database, a paper the learner already has (checked inside the transaction). Damaged (nothing
// changed): a bad stream, a Jet database, a database that fails its check, views, triggers or
// tables of its own, more than kMaxPaperQuestions questions, no paper row, a malformed hash code,
// a question whose material is missing or whose text does not decipher under key. Failed (nothing
// changed): the temporary file or the bank could not be written.
TFileOutcome ImportPaperFile(TAdoChannel& bank, int learner, const std::string& key, std::string_view file_bytes,
                             const std::filesystem::path& temp_folder);

// The teacher's side: packs one paper of the bank file (its questions, their materials, options
// and audio) into test-paper file bytes. without_keys leaves keys and explanations out and marks
// the paper as carrying none. Nothing with the reason when the paper does not exist or is the
// browse paper, which every learner has for himself.
std::optional<std::string> PackPaperFile(const std::filesystem::path& bank_file, int suite_id, bool without_keys,
                                         const std::filesystem::path& temp_folder, std::string& error);

}  // namespace zidezo::exercises
