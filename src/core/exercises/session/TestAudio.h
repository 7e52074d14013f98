#pragma once

#include "base/Bytes.h"

namespace zidezo::exercises {

// The player of the listening rows. The program's audio work provides it; without one the test
// mode plays nothing (and says so once).
class ITestAudio {
 public:
  virtual ~ITestAudio() = default;
  // Starts the stream (a wave or MP3 file in memory) from its beginning; false when it cannot play.
  virtual bool Play(const Bytes& stream) = 0;
  virtual void Stop() = 0;
  virtual bool Playing() const = 0;
};

}  // namespace zidezo::exercises
