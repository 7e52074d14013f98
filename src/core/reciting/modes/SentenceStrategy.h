#pragma once

#include <set>
#include <string>

#include "reciting/modes/StandardStrategy.h"

namespace zidezo {

// What a sentence row shows before its answer is revealed.
enum class TSentenceShown { kSentence, kExplanation, kNothing };

// Reciting a sentence book: the standard mode's states, recording and statistics, with a numbered
// row per sentence. The sentence (standard), its translation (reverse) or nothing (listen) shows
// until revealed; revealed, sentence and translation show. Words collected while a sentence is
// selected are linked to it.
class TSentenceStandardStrategy : public TStandardStrategy {
 public:
  TSentenceStandardStrategy(TQueueWorld& world, TUserBook& book, TSentenceShown shown = TSentenceShown::kSentence);

  void Command(int code) override;
  void Show() override;
  void Reset() override;
  std::string DisplayName(const TWord& item) const override;
  std::string AnswerText(const TWord& item, bool full_example) const override;
  void ShowRow(TShownItem& item, int row) override;
  void RowSelected(int row) override;
  int FirstColumnWidth() override { return kNumberColumnWidth; }
  std::set<int> DisabledKeys(const TWord* item) const override;

  // The answer column before and after revealing.
  std::string HiddenText(const TWord& item) const;
  std::string RevealedText(const TWord& item) const;

  static constexpr int kNumberColumnWidth = 22;
  static constexpr int kSentenceLayer = 8;
  static constexpr int kOralLayer = 9;
  static constexpr int kSentenceNoteBook = 3;
  static constexpr const char* kNoVoiceText = "没有可用的语音，不能朗读句子。";

 protected:
  void AddSentenceToNoteBook();
  void SpeakSentence();
  void RevealOrHideAll();

 private:
  TSentenceShown shown_;
  // The sentence the listening mode last read aloud.
  int spoken_sentence_ = 0;
};

class TSentenceReverseStrategy final : public TSentenceStandardStrategy {
 public:
  TSentenceReverseStrategy(TQueueWorld& world, TUserBook& book)
      : TSentenceStandardStrategy(world, book, TSentenceShown::kExplanation) {}
};

class TSentenceListenStrategy final : public TSentenceStandardStrategy {
 public:
  TSentenceListenStrategy(TQueueWorld& world, TUserBook& book)
      : TSentenceStandardStrategy(world, book, TSentenceShown::kNothing) {}
};

}  // namespace zidezo
