#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "learners/User.h"
#include "reciting/ReviewSchedule.h"
#include "reciting/engine/EngineServices.h"
#include "reciting/engine/WordPopup.h"
#include "reciting/engine/QueueStrategy.h"
#include "reciting/engine/ScreenModel.h"

namespace zidezo {

class TDataCenter;
class TResultSet;

// The reciting workspace of one learner: a stack of modes of which the top owns the screen, the
// shared screen elements, the clock, study time and the routing of every key to the top mode and
// then to the world's own commands.
class TQueueWorld : public TStrategy {
 public:
  TQueueWorld(TDataCenter& center, TUser& user, TScreenModel& screen, TEngineServices services);
  ~TQueueWorld() override;
  TQueueWorld(const TQueueWorld&) = delete;
  TQueueWorld& operator=(const TQueueWorld&) = delete;

  // Strategy operations of the world.
  void Activate() override;
  void Command(int code) override;
  void Show() override;
  TUserBook* CurrentBook() override;
  void Refresh() override;
  // Frees every mode of the stack (their given states are recorded first).
  void Reset() override;
  void Layout() override;

  // A key-down of the main window (virtual key, 4 with Ctrl). Nothing while the stack is empty.
  void KeyDown(int key, int modifier);
  // A command-bar button or overflow item: the tip's key, or with Ctrl its help topic (the top
  // mode's topic when the tip has none).
  void TipClicked(const TTip& tip, bool ctrl);
  // The help mode at the topic (the first topic when empty); a help mode on top moves there.
  void ShowHelp(const std::string& code);
  // The tool bar's "使用时间统计": the time statistics over the top mode.
  void ShowTimeStatistics();
  // The setup dialog's "显示所有关联" (false) and "显示所有分类" (true), replacing one on top.
  void ShowAllRelations(bool categories);
  // A link of the reading view was followed.
  void ReadingLink(const std::string& target);
  // A press in the reading view that followed no link.
  void ReadingMouse(const TReadingMouse& mouse);
  // The learner's shown or hidden tips changed: every cached tip list goes, the top mode shows again.
  void TipsChanged();
  // A mouse press on the word list.
  void GridMouse(const TGridMouse& mouse);
  // A right press or a double click on the window's caption bar (its body).
  void CaptionMouse(bool right, bool twice);
  // A row control of the word list was clicked or edited (see TRowControl).
  void RowControlClicked(const std::string& name, int value);
  void RowControlEdited(const std::string& name, const std::string& text);
  // The top mode's input box (the spelling box) holds new text; a button element was clicked.
  void InputEdited(const std::string& name, const std::string& text);
  void ElementClicked(const std::string& name);
  // Text typed into the input box that has the focus, replacing its text; false when no box has it.
  bool TypeText(const std::string& text);
  // The main window lost the focus (timed modes pause).
  void FocusLost();
  // Before the learner switches or the program ends: every mode, top first, may keep the world
  // (a test with answers not handed in asks). Nothing is closed here.
  bool MayCloseAll();
  // Any key or mouse press anywhere in the program: study time goes on.
  void ResetIdle();
  // The application's hint text (a tool tip that appeared), shown for a while in "书本名称".
  void ShowHint(const std::string& text);
  // A line the learner must see (no sound device, a file that cannot play), in "书本名称".
  void ShowNotice(const std::string& text);

  // Selects the book's items (kinds 1 and 2) into the named result; nullptr on failure.
  TResultSet* BookService(TUserBook& book, const std::string& result_name, int kind, std::string* error = nullptr);

  void PushMode(std::unique_ptr<TQueueStrategy> mode);
  // With at least two modes, closes the top when it agrees and shows the uncovered one.
  bool PopMode();
  void ActivateTop();
  // Opens the book in the mode its book key 6 names (or reopens it when it is open already).
  // Remember: the book becomes the learner's current book, the one the next start opens (a trial
  // of a reciting format on the example notebook is not remembered).
  bool OpenBook(TUserBook& book, bool remember = true);
  // The book of the uppermost book mode on the stack; none when no book is open.
  TUserBook* RecitedBook() const;
  // The book setup changed the book: a new format (book key 6) opens the book's new mode at once;
  // the book's modes otherwise select afresh when they next come to the top.
  void BookSettingsChanged(TUserBook& book);
  // The learner's last opened book, else his first word book with records; false when none.
  bool OpenStartBook();
  // The word and sentence books a learner can choose from the tool bar.
  std::vector<TUserBook*> ChoosableBooks() const;

  int ModeCount() const { return static_cast<int>(modes_.size()); }
  TQueueStrategy* TopMode() const { return modes_.empty() ? nullptr : modes_.back().get(); }
  TQueueStrategy* ModeAt(int index) const { return modes_[index].get(); }
  TWord* CurrentItem() const;
  // The word pop-up of a word met in a text (not in examination mode, user key 71).
  void OpenWordPopup(const std::string& text);
  // A button of the pop-up, for its chosen entry.
  void WordPopupButton(TWordPopupButton button, const std::string& name);
  // The library word of that name into the top mode's notebook (and its list or sentence).
  // Quiet: a word the library lacks is passed over without a message.
  bool AddToTopNotebook(const std::string& name, bool quiet = false);
  void Flash(const std::string& text);
  bool FlashPending() const { return flash_ticks_ > 0; }

  // Listeners run on every clock tick; at most one per key.
  void AddListener(const void* key, std::function<void()> handler);
  void RemoveListener(const void* key);
  // One clock tick (the clock timer calls it).
  void Tick();
  ITimer& ClockTimer() { return *clock_; }

  // The setup and design dialogs ask modes answering to the mask to reset when next shown.
  void RequestReset(int mask);
  // A command or modal dialog of the world is running: study time does not count meanwhile.
  bool CommandRunning() const { return command_running_ > 0; }
  // Runs a modal piece of work with CommandRunning set.
  template <typename Body>
  auto WhileCommandRuns(Body body) {
    ++command_running_;
    struct TLeave {
      int& count;
      ~TLeave() { --count; }
    } leave{command_running_};
    return body();
  }

  // Words whose relations, categories or translation changed since the modes below last refreshed.
  std::set<int> relationsChanged;
  std::set<int> translationChanged;
  int refreshCounter = 0;
  bool refreshTranslation = false;
  void NoteRelationsChanged(int word);

  TDataCenter& Center() const { return center_; }
  TUser& User() const { return user_; }
  TScreenModel& Screen() const { return screen_; }
  const TEngineServices& Services() const { return services_; }
  ITextMetrics& Metrics() const { return *services_.metrics; }
  IEngineDialogs& Dialogs() const { return *services_.dialogs; }
  IEngineHost& Host() const { return *services_.host; }
  TReviewSchedule& Schedule() { return schedule_; }
  const std::vector<TLayoutRecord>& SavedLayout() const { return layout_; }
  // The interface design changes the records in place.
  std::vector<TLayoutRecord>& EditableLayout() { return layout_; }
  // The main window's size as its layout record gives it.
  int WindowWidth() const;
  int WindowHeight() const;
  // "hh:mm" of the program clock.
  static std::string ClockText();

  static constexpr int kFirstInterval = 100;
  static constexpr int kSteadyInterval = 1000;
  static constexpr int kFlashInterval = 10;
  static constexpr TColour kFlashColour = 0x808080;
  static constexpr const char* kNoBookText = "请点击工具栏的“选择书本”按钮，选择要背记的书本。";

 private:
  void CreateElements();
  void LoadLayout();
  void DestroyTop();
  void StartNewDayIfNeeded();
  // N and Ctrl+S on a book mode in the specific book mode, N on a relation mode, Ctrl+S on a search.
  void NotebookListCommand(int code);
  // The world's look-up keys without Ctrl: A, B, C, E, Q, R, Y and Z on the selected word.
  void LookUpCommand(int key);
  // Ctrl+F: the find-word dialog, then a search of its text.
  void FindWords();
  int FindModeOfBook(const TUserBook& book) const;

  TDataCenter& center_;
  TUser& user_;
  TScreenModel& screen_;
  TEngineServices services_;
  TReviewSchedule schedule_;
  std::vector<TLayoutRecord> layout_;
  std::vector<std::unique_ptr<TQueueStrategy>> modes_;
  std::unique_ptr<ITimer> clock_;
  std::vector<std::pair<const void*, std::function<void()>>> listeners_;
  std::string flash_text_;
  int flash_ticks_ = 0;
  int command_running_ = 0;
  int day_ = 0;
};

}  // namespace zidezo
