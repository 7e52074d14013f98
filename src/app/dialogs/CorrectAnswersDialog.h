#pragma once

#include <QDialog>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "exercises/files/ScoreTable.h"

class QPushButton;
class QTableWidget;

namespace zidezo {
class IEngineDialogs;
class TAdoChannel;
}  // namespace zidezo

namespace zidezo::app {

class TMailWindows;

// The teacher's desk ("批改答题信息"): answer files chosen on disk or received by mail are marked
// against the papers of the bank, a correction file is written beside each, and the learners are
// shown with their score and their answer per question. "导出成绩表…" writes the table as CSV,
// "发送批改信息" mails every correction back to its learner.
class TfrmCorrectAnswers final : public QDialog {
  Q_OBJECT
 public:
  // received_folder: where answer files that came by mail are kept with their corrections.
  TfrmCorrectAnswers(TAdoChannel& bank, IEngineDialogs& dialogs, TMailWindows* mail, std::filesystem::path received_folder,
                     QWidget* parent);

  // The open dialog of "添加答题信息…" (tests answer instead): the files chosen, none for Cancel.
  std::function<std::vector<std::filesystem::path>()> ChooseFiles;

  // Corrects the files: a ".Key" beside each, a row per learner (a sheet corrected again replaces
  // its row). Files that cannot be corrected are named with the reason in one message.
  void Correct(const std::vector<std::filesystem::path>& files);
  void AddFiles();
  void ReceiveMail();
  void ExportTable();
  void SendCorrections();

  const exercises::TScoreTable& Table() const { return table_; }
  QTableWidget* Grid() const { return grid_; }

 private:
  // One corrected answer file: where its correction lies and whom to send it to.
  struct TEntry {
    std::filesystem::path answerFile;
    std::filesystem::path keyFile;
    std::string sheetHash;
    std::string address;  // the sender when it came by mail
  };
  // Corrects one file; "" or the line that says why not.
  std::string CorrectOne(const std::filesystem::path& file, const std::string& address);
  void ShowTable();

  TAdoChannel& bank_;
  IEngineDialogs& dialogs_;
  TMailWindows* mail_;
  std::filesystem::path received_folder_;
  exercises::TScoreTable table_;
  std::vector<TEntry> entries_;  // parallel to table_.rows
  QTableWidget* grid_ = nullptr;
  QPushButton* export_ = nullptr;
  QPushButton* send_ = nullptr;
};

}  // namespace zidezo::app
