/*
 * Plays a test question's audio by decoding the stream into a clip and playing it on the shared
 * word output; when decoding fails nothing plays and Play returns false.
 */
#include "audio/TestAudio.h"

#include <string>

#include "media/AudioClip.h"
#include "media/AudioOutput.h"

namespace zidezo::app {

bool TTestAudio::Play(const Bytes& stream) {
  std::string error;
  const auto clip = DecodeClip(stream, error);
  return clip && PlayClip(output_, *clip, error);
}

void TTestAudio::Stop() { output_.Stop(); }

// Paused and stopped both count as not playing.
bool TTestAudio::Playing() const { return output_.CurrentState() == IAudioOutput::State::Playing; }

}  // namespace zidezo::app
