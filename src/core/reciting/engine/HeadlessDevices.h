#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "base/FixedWidthMetrics.h"
#include "reciting/engine/EngineServices.h"
#include "reciting/engine/WordPopup.h"

namespace zidezo {

// Timers that fire only when told to: the test or driver plays the clock.
class TManualTimers final : public ITimerFactory {
 public:
  class TManualTimer final : public ITimer {
   public:
    explicit TManualTimer(TManualTimers& owner) : owner_(&owner) {}
    ~TManualTimer() override;
    void SetInterval(int milliseconds) override { interval_ = milliseconds; }
    int Interval() const override { return interval_; }
    void Start() override { active_ = true; }
    void Stop() override { active_ = false; }
    bool Active() const override { return active_; }
    // Fires when active.
    void Fire();

   private:
    friend class TManualTimers;
    TManualTimers* owner_;
    int interval_ = 1000;
    bool active_ = false;
  };

  ~TManualTimers() override;
  std::unique_ptr<ITimer> CreateTimer() override;
  const std::vector<TManualTimer*>& Timers() const { return timers_; }
  // Fires every active timer of the given interval once (all intervals for 0).
  void FireAll(int interval = 0);

 private:
  std::vector<TManualTimer*> timers_;
};

// Dialogs answered from a script: each question takes the next answer (OK when none is left),
// inputs the next text or number (cancelled when none is left). Messages are kept.
class TScriptedDialogs final : public IEngineDialogs {
 public:
  void Message(const std::string& text, const std::string& caption) override;
  bool Question(const std::string& text, const std::string& caption, bool default_cancel) override;
  std::optional<std::string> InputText(const std::string& caption, const std::string& prompt,
                                       const std::string& text) override;
  std::optional<int> Number(const std::string& caption, const std::string& prompt, int minimum, int maximum,
                            int value) override;
  // The next scripted find request; none when the script has no more.
  std::optional<TFindRequest> FindWord() override;
  std::optional<int> Choice(const std::string& caption, const std::vector<std::string>& ways, int preselected) override;
  std::optional<std::filesystem::path> SaveFileName(const std::string& caption, const std::string& proposed,
                                                    const std::string& filter) override;

  std::deque<bool> answers;
  std::deque<TFindRequest> finds;
  std::deque<int> choices;                       // cancelled when none is left
  std::deque<std::filesystem::path> save_paths;  // cancelled when none is left
  std::vector<std::string> proposed_names;       // what each save dialog proposed
  std::deque<std::string> texts;
  std::deque<int> numbers;
  std::vector<std::string> messages;   // every message and question text, in order
};

// A window that is always active and finds files on disk; it pronounces nothing but remembers.
class THeadlessHost final : public IEngineHost {
 public:
  bool WindowActive() const override { return active; }
  bool AcceptsCounting() const override { return counting; }
  void Pronounce(const std::string& word) override { pronounced.push_back(word); }
  void Speak(const std::string& text) override { spoken.push_back(text); }
  void StopPronouncing() override { ++stopped; }
  void ShowWordPopup(const TWordPopup& popup) override { popups.push_back(popup); }
  void CloseWordPopup() override { ++popups_closed; }
  void OpenWebAddress(const std::string& address) override { opened.push_back(address); }
  void OpenPrinting(TUserBook& book) override { printed.push_back(&book); }
  // Without a screen there are no setup dialogs unless a test says so; the focus groups asked for
  // are kept either way.
  bool OpenBookSetup(int focus_group) override {
    book_setups.push_back(focus_group);
    return setup_dialogs;
  }
  bool OpenUserSetup(int focus_group) override {
    user_setups.push_back(focus_group);
    return setup_dialogs;
  }
  // Without a screen no mail is sent unless a test says so; the sheets asked for are kept.
  bool SendAnswerSheet(TAdoChannel& /*bank*/, int sheet) override {
    mailed_sheets.push_back(sheet);
    return mail;
  }
  bool active = true;
  bool counting = true;
  std::vector<std::string> pronounced;
  std::vector<std::string> spoken;
  int stopped = 0;  // StopPronouncing calls
  std::vector<TWordPopup> popups;
  int popups_closed = 0;
  std::vector<std::string> opened;  // web addresses
  std::vector<TUserBook*> printed;  // books whose print window was asked for
  bool setup_dialogs = false;
  std::vector<int> book_setups, user_setups;  // focus groups
  bool mail = false;
  std::vector<int> mailed_sheets;
};

}  // namespace zidezo
