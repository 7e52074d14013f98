#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "exercises/files/FileOutcome.h"

namespace zidezo {
class TAdoChannel;
}

namespace zidezo::exercises {

inline constexpr const char* kImportDoneMessage = "接收或导入完成！";
inline constexpr const char* kImportCommandCaption = "导入试卷和批改信息";

// The open dialog's filter: all three kinds, papers, corrections.
std::string PaperFileFilter();

// What the import of many files needs besides the files.
struct TImportContext {
  int learner = 0;
  std::string key;                   // the installation's key of question texts
  int today = 0;                     // day number of the history's dates
  std::filesystem::path tempFolder;  // where papers are unpacked, privately
};

struct TImportReport {
  std::vector<std::string> lines;  // one per file: its name and what became of it
  int lastPaper = 0;               // the last paper added, for the tree to select; 0 for none
  int failed = 0;                  // files damaged, unreadable or not taken in
  int notTaken = 0;                // of them, good files this machine could not store (a full disk)
  // kImportDoneMessage when nothing failed, else how many files failed.
  std::string Summary() const;
};

// Imports each file in order: a name ending in ".crs" (any case) as a test paper, any other as a
// correction file. Each file is one transaction; a bad file is reported and the next one goes on.
TImportReport ImportFiles(TAdoChannel& bank, const TImportContext& context, const std::vector<std::filesystem::path>& files);

}  // namespace zidezo::exercises
