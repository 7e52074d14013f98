#pragma once

#include <functional>
#include <memory>
#include <string>

#include "learners/UserConfig.h"
#include "reciting/engine/EngineServices.h"

namespace zidezo {

class TAdoChannel;

// What a mode shares with the modes pushed over it: the notebook list and book its "add to
// notebook" goes to, and the study time it counts with its one-second timer.
class TNoteBookLink {
 public:
  TNoteBookLink(ITimerFactory& timers, TAdoChannel* channel, int user);

  int listNumber = -1;  // Link_ID of LinkWords; -1 for none
  // The sentence being read: words collected meanwhile are linked to it in SentenceLinks, apart
  // from the notebook lists; -1 for none.
  int sentence = -1;
  int noteBook = 1;     // 1 the reading notebook, 2 the listening and speaking notebook
  TAdoChannel* channel = nullptr;
  int user = 0;
  std::string caption = "加入阅读笔记本";
  int todayCounter = UserKey::kFirstStudyTime;
  int totalCounter = UserKey::kFirstStudyTime + 1;
  int seconds = 0;      // studied since the mode was created
  int idleSeconds = 0;  // since the learner's last key or mouse press
  bool relateNoted = false;  // user key 24, copied at every show

  ITimer& Timer() { return *timer_; }
  // The handler of the mode that shows itself with this link; its timer calls it every second.
  std::function<void()> onSecond;
  const void* owner = nullptr;

  static constexpr int kIdleLimitSeconds = 300;

 private:
  std::unique_ptr<ITimer> timer_;
};

}  // namespace zidezo
