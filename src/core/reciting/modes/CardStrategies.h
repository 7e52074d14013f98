#pragma once

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/Timer.h"
#include "reciting/modes/StandardStrategy.h"

namespace zidezo {

struct TScreenElement;

// A flash card: an item of the current group, its answer cut into text pages, and the page shown.
struct TCard {
  TShownItem item;
  std::vector<std::string> pages;
  int page = 0;
};

// The phases of a card: the question, the answer after "认识", the answer after "模糊" or "错误".
enum class TCardPhase { kQuestion = 0, kKnown = 1, kVague = 2 };

// Flash cards judged by the learner: one word at a time, drawn at random from the group (a page of
// the due items); "认识" then "正确" records it with the state of its number of showings, "模糊" or
// "错误" shows the answer and puts the card back. A card leaves the group only once its answer is
// stored.
class TLikeOtherStrategy : public TStandardStrategy {
 public:
  TLikeOtherStrategy(TQueueWorld& world, TUserBook& book);
  ~TLikeOtherStrategy() override;

  void Activate() override;
  void Command(int code) override;
  void Deactivate() override;
  void Layout() override;
  void Reset() override;
  void Show() override;
  TWord* SelectedItem() override;
  void SelectPart(int /*page*/, int /*part*/) override {}
  bool PartExists(int /*page*/, int /*part*/) override { return false; }
  void LoadPage(int /*page*/) override {}
  void Display(int page, int part) override;
  int PageCount() override;
  int PartCount(int /*page*/) override { return 1; }
  void ToggleRowExample() override;
  void ElementClicked(const std::string& name) override;
  void GridCellEvent(const TGridMouse& mouse) override;
  // Enter and Space are named on the command bar as the card's buttons read.
  std::string TipCaption(const TTip& tip) const override;
  std::set<int> DisabledKeys(const TWord* item) const override;

  virtual void NextCard();
  // The right button is 1, the left one 0.
  virtual void ButtonClick(int button);

  TCard* CurrentCard() const { return card_; }
  TCardPhase Phase() const { return phase_; }
  bool Finished() const { return finished_; }
  int Group() const { return group_; }
  int CardsLeft() const { return static_cast<int>(pool_.size()); }
  std::string WordLabelName() const { return "LikeOtherWord" + suffix_; }
  std::string TranslationName() const { return "LikeOtherTrans" + suffix_; }
  std::string DecorationName() const { return "LikeOtherDecorate" + suffix_; }
  std::string PictureName() const { return "LikeOtherPicture" + suffix_; }
  std::string LeftButtonName() const { return "LikeOtherLeft" + suffix_; }
  std::string RightButtonName() const { return "LikeOtherRight" + suffix_; }
  // Cards are drawn with this; tests seed it.
  std::mt19937 random;

  static constexpr TColour kRed = 0x0000FF;
  static constexpr const char* kEndText = "背记结束!";

 protected:
  // Reads the group's page when there is no pool; an empty pool moves on to the next group.
  // False when no card is left.
  bool FillPool();
  // Counts the showing and gives the card the state it would be recorded with.
  void CountShowing(TCard& card);
  void CutPages(TCard& card);
  // Stores the card's answer; on success the card leaves the pool and is freed.
  bool RecordCard(TCard& card);
  void WriteStatus();
  void ShowFinished();
  void HideCardElements();
  // The command bar names the keys as the card's buttons now read.
  void SyncCommandBar();
  TScreenElement& Element(const std::string& name) const;

  std::string suffix_;
  std::vector<std::unique_ptr<TCard>> pool_;
  bool has_pool_ = false;
  int group_ = 0;
  TCard* card_ = nullptr;
  TCardPhase phase_ = TCardPhase::kQuestion;
  bool finished_ = false;
  bool full_example_ = false;
  // Space clicks the right button (the timed loop pauses with it instead).
  bool space_clicks_right_ = true;
  // Questions shown so far, and the one whose word was pronounced: a question is pronounced once
  // as it appears, not again when the screen is redrawn.
  int question_serial_ = 0;
  int voiced_serial_ = 0;

 private:
  void PlaceCardElements();
  void PageThroughText(int key);
};

// Cards turned by a timer: the question for "辨识时间" (book key 43), the answer for "背记时间"
// (book key 44), then the next card in order. Enter records the card as known; Space pauses.
class TTimerLoopStrategy : public TLikeOtherStrategy {
 public:
  TTimerLoopStrategy(TQueueWorld& world, TUserBook& book);
  ~TTimerLoopStrategy() override;

  void Activate() override;
  void Command(int code) override;
  void Deactivate() override;
  void Reset() override;
  TWord* SelectedItem() override;
  void Display(int page, int part) override;
  void NextCard() override;
  void ButtonClick(int button) override;
  void FocusLost() override;
  // A double click on the list or the caption bar starts the loop or records the card (Enter); a
  // right press on the caption bar pauses.
  void GridCellEvent(const TGridMouse& mouse) override;
  void CaptionMouse(bool right, bool twice) override;

  // Stops the card timer; the word turns red.
  virtual void Pause();
  void PauseOrResume();
  bool Running() const { return timer_->Active(); }
  bool ShowsPlaceholder() const { return card_ == nullptr && placeholder_shown_; }
  // The waits of the two phases, clamped to 1000 .. 20000 ms.
  int RecognitionTime() const;
  int RecitingTime() const;
  ITimer& CardTimer() const { return *timer_; }

  static constexpr int kShortestWait = 1000;
  static constexpr int kLongestWait = 20000;

 protected:
  bool Paused() const { return paused_; }

 private:
  void ShowPlaceholder(const std::string& text);
  void StartTimer(int interval);
  void TimerFired();

  std::unique_ptr<ITimer> timer_;
  const TCard* timed_card_ = nullptr;
  std::size_t index_ = 0;
  bool placeholder_shown_ = false;
  bool paused_ = false;
  std::unique_ptr<TWord> placeholder_;
};

// The timed loop by ear: the word is hidden while its question shows, and only pronounced.
class TTimerLoopListeningStrategy : public TTimerLoopStrategy {
 public:
  using TTimerLoopStrategy::TTimerLoopStrategy;

  void Display(int page, int part) override;
  void Pause() override;
};

}  // namespace zidezo
