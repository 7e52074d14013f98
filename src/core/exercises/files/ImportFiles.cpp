/*
 * Imports a batch of files one after another and turns what became of each into one report line.
 * ImportOne checks the path, reads the file whole, and passes the bytes either to ImportPaperFile
 * or to ParseCorrectionFile followed by ApplyCorrection. Every refusal comes back as a
 * TFileOutcome. ImportFiles counts damaged and failed files so that Summary can word its message.
 */
#include "exercises/files/ImportFiles.h"

#include "base/Files.h"
#include "base/Text.h"
#include "data/AdoChannel.h"
#include "exercises/files/CorrectionFile.h"
#include "exercises/files/PaperFile.h"
#include "exercises/files/PaperXml.h"

namespace zidezo::exercises {
namespace {

// A paper file may hold its audio; anything beyond this is not one.
constexpr std::uintmax_t kMaxPaperFileBytes = std::uintmax_t{300} * 1024 * 1024;

// The extension, compared without regard to case, chooses both the size limit and the reader. Any
// other extension is tried as a correction file, and that file's own mark check skips what is not
// one.
TFileOutcome ImportOne(TAdoChannel& bank, const TImportContext& context, const std::filesystem::path& file) {
  const bool paper = EqualsNoCase(file.extension().string(), kPaperFileExtension);
  std::error_code kind_error;
  if (!std::filesystem::is_regular_file(file, kind_error)) return TFileOutcome::Damage("不是文件：" + DescribeNotAFile(file));
  std::error_code size_error;
  const std::uintmax_t size = std::filesystem::file_size(file, size_error);
  // A size that cannot be read passes this check and is left to the read that follows. A paper may
  // reach 300 MiB because it carries its audio.
  if (!size_error && size > (paper ? kMaxPaperFileBytes : kMaxXmlFileBytes)) {
    return TFileOutcome::Damage("文件过大（" + std::to_string(size) + " 字节）");
  }
  std::string bytes;
  try {
    bytes = ReadWholeFile(file);
  } catch (const std::exception& failure) {
    return TFileOutcome::Damage(failure.what());
  }
  if (paper) return ImportPaperFile(bank, context.learner, context.key, bytes, context.tempFolder);
  TFileOutcome refused;
  const std::optional<TCorrection> correction = ParseCorrectionFile(bytes, refused);
  if (!correction) return refused;
  return ApplyCorrection(bank, context.learner, *correction, context.key, context.today);
}

}  // namespace

std::string PaperFileFilter() {
  const std::string paper = kPaperFileExtension, key = kCorrectionFileExtension;
  return "Korvana files (*" + paper + " *" + key + ");;试卷文件(*" + paper + ");;答案和批改信息文件(*" + key + ")";
}

std::string TImportReport::Summary() const {
  if (failed == 0) return kImportDoneMessage;
  // A single file that failed for this machine's reasons is enough for the general wording. Only
  // when every failure was damage does the message call the files damaged.
  if (notTaken > 0) return "导入结束，有 " + std::to_string(failed) + " 个文件没有导入。";
  return "导入结束，有 " + std::to_string(failed) + " 个文件已损坏，没有导入。";
}

TImportReport ImportFiles(TAdoChannel& bank, const TImportContext& context, const std::vector<std::filesystem::path>& files) {
  TImportReport report;
  for (const std::filesystem::path& file : files) {
    const TFileOutcome outcome = ImportOne(bank, context, file);
    std::string line = file.filename().string() + "：";
    switch (outcome.result) {
      case TFileResult::Imported:
        line += outcome.reason;
        // Only paper files set lastPaper, so after a batch it holds the ID of the last paper
        // imported; a correction's paperID is not used here.
        if (EqualsNoCase(file.extension().string(), kPaperFileExtension)) report.lastPaper = outcome.paperID;
        break;
      case TFileResult::Skipped: line += "已跳过（" + outcome.reason + "）"; break;
      case TFileResult::Damaged:
        line += "已损坏（" + outcome.reason + "）";
        ++report.failed;
        break;
      case TFileResult::Failed:
        line += "没有导入（" + outcome.reason + "）";
        ++report.failed;
        ++report.notTaken;
        break;
    }
    report.lines.push_back(std::move(line));
  }
  return report;
}

}  // namespace zidezo::exercises
