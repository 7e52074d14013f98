#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/Bytes.h"
#include "media/LyricHandle.h"

namespace zidezo {

class IAudioOutput;
class ITimer;
class ITimerFactory;
class TAudioDecoder;

// The player as its users see it. Positions and lengths are in milliseconds. Operations on a
// player that is not open, or is stopped, do nothing and give neutral values.
class TBasicMedia {
 public:
  enum State { kPlaying = 0, kPaused = 1, kStopped = 2 };
  virtual ~TBasicMedia() = default;
  virtual void Open() = 0;
  virtual void PlayFromStart() = 0;
  virtual void Resume() = 0;
  virtual void TogglePause() = 0;
  virtual void Stop() = 0;
  virtual void GoSentenceStart() = 0;
  virtual void GoPreviousSentence() = 0;
  virtual void GoNextSentence() = 0;
  virtual void SeekTo(std::int64_t ms) = 0;
  virtual void MarkAB() = 0;
  virtual void SeekToNinth(int k) = 0;
  virtual bool GetLoop() const = 0;
  virtual void SetLoop(bool on) = 0;
  virtual std::int64_t GetPointA() const = 0;
  virtual std::int64_t GetPointB() const = 0;
  virtual std::int64_t GetLength() const = 0;
  virtual std::int64_t GetPosition() const = 0;
  virtual std::int64_t GetNinth() const = 0;
  virtual bool GetSentenceRepeat() const = 0;
  virtual void SetSentenceRepeat(bool on) = 0;
  virtual int GetState() const = 0;
  virtual int GetABState() const = 0;
  virtual const std::function<void()>& GetOnTimer() const = 0;
  virtual void SetOnTimer(std::function<void()> handler) = 0;
  virtual std::string GetCurrentLyric() const = 0;
  virtual std::string GetAllLyric() const = 0;
  virtual double GetMasterVolume() const = 0;
  virtual void SetMasterVolume(double volume) = 0;
  virtual int GetFrequency() const = 0;
  virtual void SetSpeedStep(int step) = 0;
  virtual std::int64_t GetSegmentLength() const = 0;
  virtual void SetSegmentLength(std::int64_t ms) = 0;
  virtual bool IsLyricVisible(bool all) const = 0;
  virtual void SetLyricVisible(bool all, bool on) = 0;
  // The current line (1) or the marked A-B range (2) as a wave file and its lyric; ask chooses
  // when both are possible (anything else: nothing). False when there is nothing to copy.
  virtual bool CopySegment(Bytes& wave_out, std::string& lyric_out, const std::function<int()>& ask,
                           const TLRCInfo& info) = 0;
};

// The player over one audio output: the file's bytes in memory, decoded on the fly (a long file is
// never decoded whole), sentence by sentence along its lyric file or by fixed segments, with A-B
// repeat, sentence repeat, loop, speed steps and volume. A 200 ms timer runs while it plays and
// calls the timer listener on every tick.
class TAudioMedia final : public TBasicMedia {
 public:
  static constexpr int kTickMs = 200;
  static constexpr int kNormalSpeedStep = 10;
  static constexpr int kMaxSpeedStep = 20;

  TAudioMedia(IAudioOutput& output, ITimerFactory& timers);
  ~TAudioMedia() override;

  // Stops, replaces the bytes (and the lyric, when given), opens and plays from the start.
  // False with a message when the bytes are no audio.
  bool LoadFromBytes(Bytes bytes, std::string& error);
  bool LoadFromFile(const std::string& path, std::string& error);
  TLyricHandle& Lyric() { return lyric_; }
  const std::string& FileName() const { return file_name_; }
  bool IsOpen() const { return decoder_ != nullptr; }
  const std::string& LastError() const { return error_; }

  void Open() override;
  void PlayFromStart() override;
  void Resume() override;
  void TogglePause() override;
  void Stop() override;
  void GoSentenceStart() override;
  void GoPreviousSentence() override;
  void GoNextSentence() override;
  void SeekTo(std::int64_t ms) override;
  void MarkAB() override;
  void SeekToNinth(int k) override;
  bool GetLoop() const override { return loop_; }
  void SetLoop(bool on) override { loop_ = on; }
  std::int64_t GetPointA() const override { return a_; }
  std::int64_t GetPointB() const override { return b_; }
  std::int64_t GetLength() const override;
  std::int64_t GetPosition() const override;
  std::int64_t GetNinth() const override { return GetLength() / 9; }
  bool GetSentenceRepeat() const override { return sentence_repeat_; }
  void SetSentenceRepeat(bool on) override;
  int GetState() const override;
  int GetABState() const override { return ab_state_; }
  const std::function<void()>& GetOnTimer() const override { return on_timer_; }
  void SetOnTimer(std::function<void()> handler) override { on_timer_ = std::move(handler); }
  std::string GetCurrentLyric() const override;
  std::string GetAllLyric() const override { return lyric_.AllText(); }
  double GetMasterVolume() const override;
  void SetMasterVolume(double volume) override;
  int GetFrequency() const override;
  void SetSpeedStep(int step) override;
  int GetSpeedStep() const { return speed_step_; }
  std::int64_t GetSegmentLength() const override { return segment_; }
  void SetSegmentLength(std::int64_t ms) override {
    if (ms > 0) segment_ = ms;
  }
  bool IsLyricVisible(bool all) const override;
  void SetLyricVisible(bool all, bool on) override;
  bool CopySegment(Bytes& wave_out, std::string& lyric_out, const std::function<int()>& ask,
                   const TLRCInfo& info) override;

  // One timer tick (the timer calls it every 200 ms while playing).
  void Tick();

  // The sentence around a time: the lyric line (before the first line: [0, its start); the last
  // line ends at the length), or without a lyric the segment; end exclusive.
  struct TRange {
    std::int64_t start = 0;
    std::int64_t end = 0;
  };
  TRange SentenceAt(std::int64_t ms) const;

 private:
  struct TStream;
  bool HasLyric() const { return lyric_.Count() > 0; }
  bool Active() const;
  // Starts the output at the source position; the position clock counts from there.
  void StartAt(std::int64_t ms);
  double SpeedFactor() const;
  void ClearAB();

  IAudioOutput& output_;
  std::unique_ptr<ITimer> timer_;
  std::shared_ptr<const Bytes> bytes_;
  std::unique_ptr<TAudioDecoder> decoder_;
  std::shared_ptr<TStream> stream_;
  std::string file_name_;
  std::string error_;
  TLyricHandle lyric_;
  std::int64_t segment_ = 8000;
  bool sentence_repeat_ = false;
  std::int64_t anchor_ = 0;
  bool loop_ = false;
  int ab_state_ = 0;
  std::int64_t a_ = 0;
  std::int64_t b_ = 0;
  int speed_step_ = kNormalSpeedStep;
  std::int64_t clock_start_ms_ = 0;  // the source position when the output started
  std::function<void()> on_timer_;
};

}  // namespace zidezo
