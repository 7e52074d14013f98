/*
 * Test doubles for the engine's services: timers that fire only when the driver calls FireAll, and
 * dialogs that answer from queues the test fills. TManualTimers keeps raw pointers to the timers
 * it hands out. Each timer unregisters itself when destroyed, and the factory's destructor clears
 * every timer's back pointer so that a timer outliving it skips that step. Each dialog call
 * records its text or prompt, then pops the front of its queue; with the queue empty, a question
 * answers true and every other dialog returns nothing.
 */
#include "reciting/engine/HeadlessDevices.h"

#include <algorithm>

namespace zidezo {

// Unregistering keeps FireAll from reaching a destroyed timer; owner_ is null once the factory is
// gone.
TManualTimers::TManualTimer::~TManualTimer() {
  if (owner_) std::erase(owner_->timers_, this);
}

void TManualTimers::TManualTimer::Fire() {
  if (active_ && OnTimer) OnTimer();
}

TManualTimers::~TManualTimers() {
  // Handed-out timers may outlive the factory; clearing owner_ keeps their destructors from
  // erasing from a destroyed vector.
  for (TManualTimer* timer : timers_) timer->owner_ = nullptr;
}

std::unique_ptr<ITimer> TManualTimers::CreateTimer() {
  auto timer = std::make_unique<TManualTimer>(*this);
  timers_.push_back(timer.get());
  return timer;
}

void TManualTimers::FireAll(int interval) {
  // A handler may create or delete timers: fire a copy, skipping the ones deleted meanwhile.
  const std::vector<TManualTimer*> snapshot = timers_;
  for (TManualTimer* timer : snapshot) {
    if (std::find(timers_.begin(), timers_.end(), timer) == timers_.end()) continue;
    // Interval 0 selects every timer. FireAll(1000) selects only timers still at 1000 ms, the
    // default, and Fire then skips the inactive ones.
    if (interval == 0 || timer->Interval() == interval) timer->Fire();
  }
}

void TScriptedDialogs::Message(const std::string& text, const std::string&) { messages.push_back(text); }

bool TScriptedDialogs::Question(const std::string& text, const std::string&, bool) {
  messages.push_back(text);
  if (answers.empty()) return true;
  const bool answer = answers.front();
  answers.pop_front();
  return answer;
}

std::optional<std::string> TScriptedDialogs::InputText(const std::string&, const std::string& prompt,
                                                       const std::string&) {
  messages.push_back(prompt);
  if (texts.empty()) return std::nullopt;
  std::string text = texts.front();
  texts.pop_front();
  return text;
}

std::optional<int> TScriptedDialogs::Number(const std::string&, const std::string& prompt, int minimum, int maximum,
                                            int) {
  messages.push_back(prompt);
  if (numbers.empty()) return std::nullopt;
  // A scripted number outside the dialog's range is pulled into it: with range 1 to 5, a scripted
  // 9 returns 5.
  const int number = std::clamp(numbers.front(), minimum, maximum);
  numbers.pop_front();
  return number;
}

std::optional<TFindRequest> TScriptedDialogs::FindWord() {
  messages.push_back("查找单词");
  if (finds.empty()) return std::nullopt;
  TFindRequest request = std::move(finds.front());
  finds.pop_front();
  return request;
}

std::optional<int> TScriptedDialogs::Choice(const std::string& caption, const std::vector<std::string>&, int) {
  messages.push_back(caption);
  if (choices.empty()) return std::nullopt;
  const int chosen = choices.front();
  choices.pop_front();
  return chosen;
}

std::optional<std::filesystem::path> TScriptedDialogs::SaveFileName(const std::string&, const std::string& proposed,
                                                                    const std::string&) {
  // The proposal is recorded even when no path is scripted, so a test can check it after a
  // cancelled save.
  proposed_names.push_back(proposed);
  if (save_paths.empty()) return std::nullopt;
  std::filesystem::path path = save_paths.front();
  save_paths.pop_front();
  return path;
}

}  // namespace zidezo
