#pragma once

#include <memory>
#include <string>

#include "base/Timer.h"
#include "reciting/modes/DrillStrategies.h"
#include "reciting/modes/SpellingCheck.h"

namespace zidezo {

struct TScreenElement;

// Spelling: the learner reads the prompt and types the word into the spelling box; Enter judges
// the spelling as text, shows it with the wrong part marked and keeps the box open for another
// try; a right answer gets the state of its number of tries. Once every row has a state, the rows
// of the most tries are spelled once more, each until it is right. F3 switches to browsing the
// list (the box is off, a lock shows).
class TSpellStrategy : public TReverseStrategy {
 public:
  TSpellStrategy(TQueueWorld& world, TUserBook& book);
  ~TSpellStrategy() override;

  void Command(int code) override;
  void Deactivate() override;
  void Layout() override;
  void Display(int page, int part) override;
  void RowSelected(int row) override;
  void InputEdited(const std::string& name, const std::string& text) override;
  void Reset() override;
  bool RemoveRow(int row) override;
  void SetState(int state) override;
  // Only rows the learner spelled, or gave a state, are recorded by Enter, Backspace and K.
  bool MayRecordByKey(const TShownItem& item) const override;
  bool PassedByScreenKey(const TShownItem& item) const override;

  // Enter in the spelling box, for the selected row.
  void CheckSelectedSpelling();
  void ToggleBrowse();
  bool Browsing() const { return browse_; }
  bool BoxFocused() const;
  const TSpellingResult& LastResult() const { return last_result_; }
  // The element names, with the stack depth the mode was created at.
  std::string BoxName() const { return "KorvanaSpellMemo" + suffix_; }
  std::string ResultName() const { return "KorvanaSpellResult" + suffix_; }
  std::string WordLabelName() const { return "KorvanaSpellWordName" + suffix_; }
  std::string CaptionName() const { return "KorvanaSpell" + suffix_; }
  std::string LockName() const { return "KorvanaSpellLock" + suffix_; }

  static constexpr int kRevealDelayMs = 300;

 protected:
  // The box is cleared, shown and focused for the row, whose answer is hidden.
  virtual void PrepareBox(TShownItem& item);
  // After a right spelling: the next row to spell, and its box open; none when the round is over.
  void ChooseNextRow(int from);
  void HideSpellingElements();
  TScreenElement& Box() const { return *box_; }

  std::string suffix_;

 private:
  void UpdateInputStatus();
  bool BoxKey(int key);
  int StateCount() const;
  // The box's caret at the start or the end of the text (the keys there page instead).
  bool CaretAtStart() const;
  bool CaretAtEnd() const;

  TScreenElement* box_ = nullptr;
  TScreenElement* result_ = nullptr;
  TScreenElement* word_label_ = nullptr;
  TScreenElement* caption_ = nullptr;
  TScreenElement* lock_ = nullptr;
  std::unique_ptr<ITimer> reveal_timer_;
  const TShownItem* reveal_item_ = nullptr;
  const TShownItem* box_item_ = nullptr;
  bool browse_ = false;
  std::string typed_;
  std::string last_typed_;
  TSpellingResult last_result_;
};

// Dictation: as spelling, with only the sound as the prompt; the selected word is pronounced again
// every book key 57 milliseconds while the spelling box has the focus and the window is active.
class TDictateStrategy : public TSpellStrategy {
 public:
  TDictateStrategy(TQueueWorld& world, TUserBook& book);
  ~TDictateStrategy() override;

  void Deactivate() override;
  void ShowRow(TShownItem& item, int row) override;
  void RowSelected(int row) override;
  void Command(int code) override;
  void Reset() override;
  bool RemoveRow(int row) override;
  int RepeatInterval() const;

  static constexpr int kShortestRepeat = 2000;
  static constexpr int kLongestRepeat = 32000;
  static constexpr int kDefaultRepeat = 3000;

 protected:
  void PrepareBox(TShownItem& item) override;

 private:
  void RestartRepeat();

  std::unique_ptr<ITimer> repeat_timer_;
  const TShownItem* repeat_item_ = nullptr;
};

}  // namespace zidezo
