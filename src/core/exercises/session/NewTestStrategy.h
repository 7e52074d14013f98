#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "exercises/session/LayoutTools.h"
#include "exercises/session/TestSession.h"
#include "reciting/engine/QueueStrategy.h"

namespace zidezo {
class TAdoChannel;
}

namespace zidezo::exercises {

class ITestAudio;

inline constexpr const char* kTestModeTopic = "C9ECD5D132864D24687666B03D8E7A64";
inline constexpr const char* kEmptyPaperTopic = "FE8BCF1354D4D312ECA786ADAD34B75D";
inline constexpr int kTestLayer = 19;

// What the test dialog hands to the workspace when it closes with OK.
struct TTestStart {
  std::string bankFile;  // the exercise database the questions come from
  TSessionSource source;
  int currentPaper = 0;  // the learner's paper the add command (F11) adds to; 0 for none
  std::string title;     // the mode's title; "习题" when empty
};

// The test mode: a paper, an answer sheet or chosen answers in pages of rows over the word list.
// It decides everything from its session and writes the grid and the row controls of the screen
// model; the app only draws them. Keys: digits choose options (Ctrl+1..5 grade the question),
// Space/S/F/V show and hide keys, W plays the listening audio, F2/F3 mark a written answer,
// H opens the answering record, T the table reader, G the grammar article of the question, F11
// adds to the current paper, Enter on the
// button row hands in (then shows the analysis).
class TNewTestStrategy : public TQueueStrategy {
 public:
  // The mode owns the bank's channel; the audio player may be null (nothing plays).
  TNewTestStrategy(TQueueWorld& world, std::unique_ptr<TAdoChannel> bank, std::string key, TTestStart start,
                   ITestAudio* audio);
  ~TNewTestStrategy() override;

  // Loads the questions (the first activation does it when nobody did); false with the reason.
  bool Load(std::string& error);

  void Command(int code) override;
  void Deactivate() override;
  void Reset() override;
  void Layout() override;
  void TakeLink(const std::shared_ptr<TNoteBookLink>& /*link*/) override {}
  int PageCount() override { return static_cast<int>(pages_.size()); }
  int PartCount(int page) override { return page >= 0 && page < PageCount() ? 1 : 0; }
  bool PartExists(int page, int part) override { return part == 0 && page >= 0 && page < PageCount(); }
  void SelectPart(int page, int part) override;
  void Display(int page, int part) override;
  void GridCellEvent(const TGridMouse& mouse) override;
  void RowControlClicked(const std::string& name, int value) override;
  void RowControlEdited(const std::string& name, const std::string& text) override;
  bool MayClose() override;
  // What Y shows for the current row: a question's explanation, or the text of a material of a
  // listening, reading, cloze, matching, ordering or comprehensive task (one of tables and
  // pictures opens the table reader instead); nothing else.
  std::string OriginText() override;

  // The hand-in button (page mode 0) or the analysis button (page mode 1).
  void PressButton();
  // "输出答案": the sheet as an answer file, saved where the learner chooses ("导出") or, later, mailed ("发送").
  void ExportAnswers();
  // Lays the pages out for a new size; the current question stays selected, on the page that now
  // holds its first row. The same size changes nothing.
  void ApplyGeometry(const TPageGeometry& geometry);
  const TPageGeometry& PageGeometry() const { return geometry_; }
  // Moves the selection to the row of the page; nothing outside the page.
  void SelectRow(int row);

  const TTestSession& Session() const { return session_; }
  TTestSession& Session() { return session_; }
  const std::vector<TPage>& Pages() const { return pages_; }
  int SelectedRow() const { return selected_row_; }
  TQuestion* CurrentQuestion() const;
  bool DisplayAnswers() const { return display_answers_; }
  // True when any answer was given and not yet handed in.
  bool HasUnsavedAnswers() const;
  const std::string& LoadError() const { return load_error_; }

  static constexpr const char* kLeaveQuestion = "您是否退出习题？";
  static constexpr const char* kCaption = "提醒";
  static constexpr const char* kOutputWayCaption = "输出方式";
  static std::string ControlName(const char* kind, int row, int index = -1);

 private:
  struct TRowState {
    bool keyShown = false;
    int answerPart = -1;  // answer boxes: which part of the written answer
  };
  void Rebuild(const TQuestion* keep);
  TPageGeometry Geometry() const;
  void WriteRows();
  void WriteControls(int row, const TPageRow& shown, const TRowState& state);
  std::string RowHeader(int row) const;
  void ChooseOption(int option);
  void ChooseLetter(TQuestion& question, int letter);
  void SetGrade(int grade);
  void ShowKeys(bool shown);
  void ToggleKey();
  bool AllKeysShown() const;
  void Mark(bool right);
  void PlayAudio();
  void OpenRecord();
  void OpenGrammar();
  void OpenTableReader();
  void AddToPaper();
  void HandIn();
  void RefreshMarkStatus();
  std::vector<TRowState>& PageState() { return states_[page_]; }

  std::unique_ptr<TAdoChannel> bank_;
  std::string key_;
  TTestStart start_;
  ITestAudio* audio_;
  TTestSession session_;
  bool loaded_ = false;
  std::string load_error_;
  bool empty_help_pending_ = false;
  std::vector<TPage> pages_;
  std::vector<std::vector<TRowState>> states_;
  std::vector<bool> drawn_;
  std::vector<int> page_rows_;  // the selected row of each page
  TPageGeometry geometry_;
  int selected_row_ = 0;
  bool display_answers_ = true;
  std::set<int> played_;
  int playing_ = 0;  // the question whose audio was started last
  bool no_audio_said_ = false;
};

// Pushes a test mode for what the test dialog chose, replacing a test mode on top of the stack.
// False (with a message) when the bank does not open.
bool StartTest(TQueueWorld& world, TTestStart start, ITestAudio* audio);

}  // namespace zidezo::exercises
