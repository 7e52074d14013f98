#pragma once

#include <map>
#include <memory>
#include <string>

#include "reciting/engine/ScreenModel.h"
#include "reciting/modes/SentenceStrategy.h"
#include "reciting/modes/StandardStrategy.h"

namespace zidezo {

class IAudioOutput;
class TSpeakingMedia;
class TVirtualAudioOutput;
struct TShownItem;

// The speaking practice of an oral mode, one item per screen: the item's model sound, the learner's
// recording and both waveforms, with the four buttons. One practice per item is kept until the item
// is passed or the mode reset. A recording is always stopped before its practice goes, when the
// item changes and when the mode is covered; the practice writes only into its own elements, and
// only while its mode is on top.
class TOralPractice {
 public:
  TOralPractice(TStandardStrategy& mode, TQueueWorld& world, bool sentence_mode);
  ~TOralPractice();
  TOralPractice(const TOralPractice&) = delete;
  TOralPractice& operator=(const TOralPractice&) = delete;

  // Enter, Space, D, F and S; Esc stops a recording and goes on. False for other keys.
  bool Command(int key);
  // Shows the item's practice, or "背记结束！" without an item.
  void Display(TShownItem* item);
  void Deactivate();
  // Every practice goes (recordings stopped first).
  void Clear();
  // The item's practice goes (its recording stopped first).
  void Drop(int item_number);

  TSpeakingMedia* Media() const { return media_; }
  bool HasMedia(int item_number) const { return cache_.count(std::to_string(item_number)) > 0; }
  // Why the current item has no model sound; empty when it has one.
  const std::string& ModelMessage() const { return model_message_; }
  // The element names of this practice (each followed by the stack depth).
  std::string Name(const char* role) const { return role + suffix_; }

  static constexpr const char* kWordRole = "OralWord";
  static constexpr const char* kTranslationRole = "OralTrans";
  static constexpr const char* kDecorationRole = "OralDecorate";
  static constexpr const char* kPictureRole = "OralPicture";
  static constexpr const char* kStandardWaveRole = "OralStandardWave";
  static constexpr const char* kOwnWaveRole = "OralOwnWave";
  static constexpr const char* kResultRole = "OralResult";
  static constexpr const char* kButtonRoles[4] = {"OralCompare", "OralStandard", "OralOwn", "OralRecord"};
  static constexpr const char* kStandardCaption = "标准发音";
  static constexpr const char* kOwnCaption = "您的发音";
  static constexpr int kWaveHeight = 130;

 private:
  TSpeakingMedia& MediaOf(const TWord& item);
  void Place(bool picture);
  // The change listener of the media: buttons, result, waveforms.
  void Refresh();
  void Hide();
  void ShowEnd();
  TScreenElement& Element(const char* role, TElementKind kind);
  IAudioOutput& Output();

  TStandardStrategy& mode_;
  TQueueWorld& world_;
  bool sentence_mode_;
  std::string suffix_;
  std::unique_ptr<TVirtualAudioOutput> virtual_output_;
  std::map<std::string, std::unique_ptr<TSpeakingMedia>> cache_;
  std::map<std::string, std::string> messages_;
  TSpeakingMedia* media_ = nullptr;
  int item_number_ = 0;
  std::string model_message_;
};

// Speaking practice over a book mode, one item per screen: keys go to the practice first (Backspace
// passes the item), every page shows the practice, and an item that leaves drops its practice.
template <class BookMode>
class TOralMode : public BookMode {
 public:
  TOralMode(TQueueWorld& world, TUserBook& book, bool sentence_mode);
  ~TOralMode() override;

  void Command(int code) override;
  void Display(int page, int part) override;
  void Deactivate() override;
  void Reset() override;
  int RowHeight(TShownItem& item) override;
  bool RemoveRow(int row) override;
  TOralPractice& Practice() { return practice_; }

 protected:
  TOralPractice practice_;
};

// Speaking practice on a word book ("说单词").
class TOralStrategy final : public TOralMode<TStandardStrategy> {
 public:
  TOralStrategy(TQueueWorld& world, TUserBook& book);

  static constexpr int kWordOralLayer = 7;
};

// Speaking practice on a sentence book ("说句子"): the sentence and its translation in the reading
// view above the practice.
class TSentenceOralStrategy final : public TOralMode<TSentenceStandardStrategy> {
 public:
  TSentenceOralStrategy(TQueueWorld& world, TUserBook& book);

  void Deactivate() override;
};

// The speaking practice of an oral mode; null for any other mode.
TOralPractice* OralPracticeOf(TQueueStrategy* mode);

}  // namespace zidezo
