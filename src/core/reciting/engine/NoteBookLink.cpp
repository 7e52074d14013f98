/*
 * Creates the link's own timer at one second and passes each tick to onSecond, which stays empty
 * until a mode sets it.
 */
#include "reciting/engine/NoteBookLink.h"

namespace zidezo {

TNoteBookLink::TNoteBookLink(ITimerFactory& timers, TAdoChannel* channel_, int user_)
    : channel(channel_), user(user_), timer_(timers.CreateTimer()) {
  timer_->SetInterval(1000);
  timer_->OnTimer = [this] {
    if (onSecond) onSecond();
  };
}

}  // namespace zidezo
