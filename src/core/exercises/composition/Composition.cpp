/*
 * Puts chosen questions on papers through TSuiteStore, and keeps each learner's bank and current
 * paper in the settings file. ComposePaper and AddQuestionsToPaper make all their store calls
 * inside one bank transaction, so a single Failed result undoes the whole batch. AskPaperTitle
 * keeps asking until the clipped title is not blank or the learner cancels. TExerciseSettings
 * opens the ini file afresh on every call and works in the section named by the learner's number.
 */
#include "exercises/composition/Composition.h"

#include <filesystem>

#include "base/Text.h"
#include "data/AdoChannel.h"
#include "data/Ini.h"
#include "exercises/bank/SuiteStore.h"
#include "reciting/engine/EngineServices.h"

namespace zidezo::exercises {
namespace {

constexpr const char* kBankKey = "Exercise";
constexpr const char* kPaperKey = "CurrentPaper";
constexpr const char* kPaperTitleKey = "CurrentPaperTitle";
constexpr const char* kRecentList = "Exercise";

}  // namespace

std::optional<std::string> AskPaperTitle(IEngineDialogs& dialogs, TAdoChannel& bank, const std::string& proposal) {
  // The proposal gets the number NextSuiteID reports now: proposal "练习" with next number 12 gives
  // "练习12".
  std::string text = proposal + std::to_string(TSuiteStore(bank).NextSuiteID());
  while (true) {
    const auto typed = dialogs.InputLine(kPaperTitleCaption, kPaperTitlePrompt, text, static_cast<int>(kMaxPaperTitle));
    if (!typed) return std::nullopt;
    std::string title = ClipPaperTitle(*typed);
    if (!title.empty()) return title;
    dialogs.Message(kBlankPaperTitle, "提醒");
    // The box reopens with what the learner typed, not with the proposal.
    text = *typed;
  }
}

std::optional<int> ComposePaper(TAdoChannel& bank, int learner, const std::string& title,
                                const std::vector<TChosenQuestion>& questions, std::string& error) {
  TSuiteStore store(bank);
  std::optional<int> paper;
  // Returning false from the lambda makes InTransaction fail, and nothing of the batch is kept.
  const bool stored = bank.InTransaction([&] {
    paper = store.CreatePaper(learner, title);
    if (!paper) return false;
    for (const TChosenQuestion& question : questions) {
      // AlreadyThere is not a failure, so a duplicate choice is skipped and composition goes on.
      if (store.AddQuestionToPaper(learner, *paper, true, question.answerable, question.id) == TAddResult::Failed) return false;
    }
    return true;
  });
  if (!stored || !paper) {
    // paper may still hold the number created inside the failed transaction, so it is dropped.
    paper.reset();
    error = "试卷没有生成：" + bank.LastError();
    return std::nullopt;
  }
  return paper;
}

std::optional<int> AddQuestionsToPaper(TAdoChannel& bank, int learner, int paper, const std::vector<TChosenQuestion>& questions,
                                       std::string& error, std::vector<TLeftOut>* left_out) {
  TSuiteStore store(bank);
  // Ownership is checked before the transaction, so a foreign or deleted paper gets its own
  // message instead of a database error.
  if (!store.OwnsPaper(learner, paper)) {
    error = "当前试卷不是您自己的试卷，或者已经删除了。";
    return std::nullopt;
  }
  int added = 0;
  std::vector<TLeftOut> left;
  const bool stored = bank.InTransaction([&] {
    for (const TChosenQuestion& question : questions) {
      std::string why;
      const TAddResult result = store.AddQuestionToPaper(learner, paper, true, question.answerable, question.id, &why);
      if (result == TAddResult::Failed) return false;
      if (result == TAddResult::Added) {
        ++added;
      } else if (left_out != nullptr && !why.empty()) {
        left.push_back({question.id, why});
      }
    }
    return true;
  });
  // The left-out list is only handed over when the rows were written; a failed batch reports none.
  if (left_out != nullptr) *left_out = stored ? std::move(left) : std::vector<TLeftOut>{};
  if (!stored) {
    error = "题目没有加入试卷：" + bank.LastError();
    return std::nullopt;
  }
  return added;
}

std::string AdditionSummary(int listed, int added, const std::vector<TLeftOut>& left_out) {
  std::string text = "共 " + std::to_string(listed) + " 道题；" + std::to_string(added) + " 道加入了试卷";
  for (std::size_t i = 0; i < left_out.size(); ++i) {
    text += (i == 0 ? "：" : "；") + std::string("第 ") + std::to_string(left_out[i].id) + " 题" + left_out[i].reason;
  }
  return text;
}

TExerciseSettings::TExerciseSettings(std::string settings_file, int learner) : file_(std::move(settings_file)), learner_(learner) {}

std::string TExerciseSettings::Bank(const std::string& installation_bank) const {
  TIni ini(file_);
  ini.Section = std::to_string(learner_);
  const std::string remembered = ini.ReadString(kBankKey);
  std::error_code failure;
  // The error_code overload makes a filesystem error count as a missing file instead of throwing.
  if (!remembered.empty() && std::filesystem::is_regular_file(remembered, failure)) return remembered;
  return installation_bank;
}

bool TExerciseSettings::RememberBank(const std::string& path) {
  TIni ini(file_);
  ini.Section = std::to_string(learner_);
  // The recent list is updated even when the bank is already the remembered one.
  AddRecentFile(file_, learner_, kRecentList, path);
  if (ini.ReadString(kBankKey) == path) return true;
  // Only a change of bank runs this, and it clears the current paper to id 0 with an empty title.
  return ini.WriteString(kBankKey, path) && SetCurrentPaper({});
}

std::vector<std::string> TExerciseSettings::RecentBanks() const { return RecentFiles(file_, learner_, kRecentList); }

TCurrentPaper TExerciseSettings::CurrentPaper() const {
  TIni ini(file_);
  ini.Section = std::to_string(learner_);
  return {ini.ReadInteger(kPaperKey), ini.ReadString(kPaperTitleKey)};
}

bool TExerciseSettings::SetCurrentPaper(const TCurrentPaper& paper) {
  TIni ini(file_);
  ini.Section = std::to_string(learner_);
  // The title is written only when writing the id succeeded.
  return ini.WriteInteger(kPaperKey, paper.id) && ini.WriteString(kPaperTitleKey, paper.title);
}

}  // namespace zidezo::exercises
