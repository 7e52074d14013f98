/*
 * Runs a sentence book on top of the standard mode. The constructor picks the layer from the
 * requested format. Each row's answer column shows the hidden or the revealed text, chosen by
 * `shown_` and the item's `revealed` flag. Selecting a row links the selected sentence to `link_`,
 * and in listening mode reads a newly selected sentence aloud once. The D, W, X and J keys are
 * handled here, A and G do nothing, and every other command goes on to the standard mode.
 */
#include "reciting/modes/SentenceStrategy.h"

#include "base/Text.h"
#include "data/AdoChannel.h"
#include "learners/DataCenter.h"
#include "learners/ScreenNames.h"
#include "learners/User.h"
#include "learners/UserBook.h"
#include "learners/Word.h"
#include "reciting/engine/QueueWorld.h"
#include "reciting/modes/BookModes.h"

namespace zidezo {

TSentenceStandardStrategy::TSentenceStandardStrategy(TQueueWorld& world, TUserBook& book, TSentenceShown shown)
    : TStandardStrategy(world, book), shown_(shown) {
  AdoptOwnMode();
  const int format = RequestedFormat();
  // Formats a sentence book does not have keep the standard shortcut tips.
  if (format == kOralFormat) {
    layer_ = kOralLayer;
  } else if (format >= kStandardFormat && format <= kListenFormat) {
    layer_ = kSentenceLayer;
  }
  link_->todayCounter = 45;
  link_->totalCounter = 46;
}

void TSentenceStandardStrategy::Show() {
  // Words collected here go to the notebook the book names.
  link_->noteBook = Book().RelationBook();
  link_->caption = "加入指定笔记本";
  TStandardStrategy::Show();
}

// The item's one-based position among the screen's items, so the third item is named "3"; with no
// screen, or an item not on it, the name is "1".
std::string TSentenceStandardStrategy::DisplayName(const TWord& item) const {
  if (screen_ != nullptr) {
    for (std::size_t i = 0; i < screen_->items.size(); ++i) {
      if (screen_->items[i]->word.get() == &item) return std::to_string(i + 1);
    }
  }
  return "1";
}

std::string TSentenceStandardStrategy::HiddenText(const TWord& item) const {
  switch (shown_) {
    case TSentenceShown::kSentence: return Trim(item.sentenceText);
    case TSentenceShown::kExplanation: return Trim(item.explanation);
    default: return {};
  }
}

std::string TSentenceStandardStrategy::RevealedText(const TWord& item) const {
  // The field shown before revealing comes first: in reverse mode a sentence "Hi" with explanation
  // "你好" gives "你好\r\nHi", while other modes give "Hi\r\n你好".
  std::string text = shown_ == TSentenceShown::kExplanation ? item.explanation + "\r\n" + item.sentenceText
                                                            : item.sentenceText + "\r\n" + item.explanation;
  // The analysis is added only when the book's flag is set and the analysis is not blank after
  // trimming.
  if (Book().Config().Flag(BookKey::kShowExplanation) && !Trim(item.sentenceAnalysis).empty()) {
    text += "\r\n" + item.sentenceAnalysis;
  }
  return Trim(text);
}

// Row heights are measured on the revealed text, so revealing never needs a taller row.
std::string TSentenceStandardStrategy::AnswerText(const TWord& item, bool) const { return RevealedText(item); }

void TSentenceStandardStrategy::ShowRow(TShownItem& item, int row) {
  TStandardStrategy::ShowRow(item, row);
  // Runs after the base row is drawn, so column 1 holds the sentence-book text instead of the
  // standard answer.
  Grid().SetCells(1, row, item.revealed ? RevealedText(*item.word) : HiddenText(*item.word));
}

void TSentenceStandardStrategy::RowSelected(int row) {
  TStandardStrategy::RowSelected(row);
  const TShownItem* item = SelectedShownItem();
  // -1 when nothing is selected or the row is negative, so no sentence stays linked.
  link_->sentence = item != nullptr && row >= 0 ? item->word->number : -1;
  // The listening mode offers each sentence once as it is selected; showing the same row again
  // (after a look-up, paging back and forth within it) does not repeat it.
  if (shown_ != TSentenceShown::kNothing || item == nullptr || row < 0 || world_.TopMode() != this) return;
  // Compared with the last sentence read, which Reset sets back to 0 so that the first selection
  // after a reset is read again.
  if (item->word->number == spoken_sentence_) return;
  spoken_sentence_ = item->word->number;
  SpeakSentence();
}

void TSentenceStandardStrategy::Reset() {
  TStandardStrategy::Reset();
  spoken_sentence_ = 0;
}

std::set<int> TSentenceStandardStrategy::DisabledKeys(const TWord*) const { return {}; }

void TSentenceStandardStrategy::AddSentenceToNoteBook() {
  const TWord* item = SelectedItem();
  // Items without a positive number are never added to the notebook.
  if (item == nullptr || item->number <= 0) return;
  if (!User().AddSentenceRecordToNoteBook(kSentenceNoteBook, item->number)) {
    world_.Dialogs().Message("加入句子笔记本失败：" + User().Channel().LastError(), "提醒");
    return;
  }
  world_.Flash(screen::kWordMarkers);
}

void TSentenceStandardStrategy::SpeakSentence() {
  const TWord* item = SelectedItem();
  if (item == nullptr || Trim(item->sentenceText).empty()) return;
  // A sentence has no recording: the voice reads it, whatever the word pronunciation setting.
  if (!world_.Center().Voices().Available()) {
    world_.ShowNotice(kNoVoiceText);
    return;
  }
  world_.Host().Speak(item->sentenceText);
}

void TSentenceStandardStrategy::RevealOrHideAll() {
  if (screen_ == nullptr || screen_->items.empty()) return;
  bool all_revealed = true;
  // True only when every item is revealed: if any row is hidden, all rows are revealed, and if all
  // are revealed, all are hidden.
  for (const TShownItem* item : screen_->items) all_revealed = all_revealed && item->revealed;
  for (TShownItem* item : screen_->items) item->revealed = !all_revealed;
  WriteRows();
}

void TSentenceStandardStrategy::Command(int code) {
  // Commands arrive offset by `vk::kCommandBase`, so the key letter is recovered before matching.
  switch (code - vk::kCommandBase) {
    case 'A':
    case 'G': return;
    case 'D':
      if (TShownItem* item = SelectedShownItem()) {
        // D toggles just the selected row and redraws that row alone, leaving the others as they
        // are.
        item->revealed = !item->revealed;
        ShowRow(*item, item->row);
      }
      return;
    case 'W': SpeakSentence(); return;
    case 'X': RevealOrHideAll(); return;
    case 'J': AddSentenceToNoteBook(); return;
    default: break;
  }
  TStandardStrategy::Command(code);
}

}  // namespace zidezo
