#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zidezo {
class TAdoChannel;
class IEngineDialogs;
}

namespace zidezo::exercises {

// A question chosen in a list: its ID and whether it is answerable (a material is not).
struct TChosenQuestion {
  int id = 0;
  bool answerable = true;
};

// Asks the title of a new paper in a one-line box ("试卷名称"), proposing the proposal followed by
// the number the paper will get; a blank title is refused with a message and asked again. The
// title trimmed and at most kMaxPaperTitle characters, or nothing when the learner cancels.
std::optional<std::string> AskPaperTitle(IEngineDialogs& dialogs, TAdoChannel& bank, const std::string& proposal);
inline constexpr const char* kPaperTitleCaption = "试卷名称";
inline constexpr const char* kPaperTitlePrompt = "请输入试卷名称：";
inline constexpr const char* kBlankPaperTitle = "试卷名称不能是空白，请重新输入。";

// Creates the learner's paper with the title and adds the questions (materials expanded, an
// ordering task's items once) in one transaction: the paper's ID, or nullopt with nothing written.
std::optional<int> ComposePaper(TAdoChannel& bank, int learner, const std::string& title,
                                const std::vector<TChosenQuestion>& questions, std::string& error);
// A chosen question that added nothing to a paper, and why ("已在试卷中" ...).
struct TLeftOut {
  int id = 0;
  std::string reason;
};

// Adds the questions to the learner's own paper in one transaction; the number of questions that
// added rows (0 when all were there already), or nullopt with nothing written. left_out, when
// given, receives each chosen question that added nothing, with the reason, in the chosen order.
std::optional<int> AddQuestionsToPaper(TAdoChannel& bank, int learner, int paper, const std::vector<TChosenQuestion>& questions,
                                       std::string& error, std::vector<TLeftOut>* left_out = nullptr);
// What an addition did, for the count line of the list: "共 7 道题；6 道加入了试卷", followed by
// "：第 3 题已在试卷中" and "；第 9 题…" for the questions left out (numbered by their ID).
std::string AdditionSummary(int listed, int added, const std::vector<TLeftOut>& left_out);

// What the settings file remembers of a learner's exercises: the bank he opened last and the
// paper the add commands add to ("当前试卷"), under a section named after his number.
struct TCurrentPaper {
  int id = 0;
  std::string title;
};

class TExerciseSettings {
 public:
  TExerciseSettings(std::string settings_file, int learner);

  // The remembered bank when its file exists, else the installation's own.
  std::string Bank(const std::string& installation_bank) const;
  // Remembers an opened bank and adds it to the recently opened ones; another bank than the
  // remembered one forgets the current paper (its number means nothing there).
  bool RememberBank(const std::string& path);
  std::vector<std::string> RecentBanks() const;
  TCurrentPaper CurrentPaper() const;
  bool SetCurrentPaper(const TCurrentPaper& paper);

 private:
  std::string file_;
  int learner_;
};

}  // namespace zidezo::exercises
