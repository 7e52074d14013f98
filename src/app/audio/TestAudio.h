#pragma once

#include "exercises/session/TestAudio.h"

namespace zidezo {
class IAudioOutput;
}  // namespace zidezo

namespace zidezo::app {

// The listening questions of a test play on the learner's word output: a word pronounced later
// ends the question's audio, as a new word ends the one before.
class TTestAudio final : public exercises::ITestAudio {
 public:
  explicit TTestAudio(IAudioOutput& output) : output_(output) {}

  bool Play(const Bytes& stream) override;
  void Stop() override;
  bool Playing() const override;

 private:
  IAudioOutput& output_;
};

}  // namespace zidezo::app
