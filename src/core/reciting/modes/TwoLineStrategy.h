#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "reciting/engine/EngineServices.h"
#include "reciting/engine/QueueStrategy.h"

namespace zidezo {

class TDueSelection;
class TWord;

// An item on the list with what the list knows of it.
struct TShownItem {
  std::unique_ptr<TWord> word;
  bool revealed = false;
  bool fullExample = false;
  int row = -1;
  int height = 0;
  bool hasPicture = false;
  int pictureWidth = 0;
  int pictureHeight = 0;
  // A digit key gave the pending state, and it is not recorded yet.
  bool stateGiven = false;
  // The spelling modes: the learner spelled the row or gave it a state; it was spelled right; it
  // was spelled right again in the round that repeats the hardest rows.
  bool attempted = false;
  bool spelledRight = false;
  bool respelled = false;
};

// One screen ("part") of a page: the items that fit the list's height.
struct TItemScreen {
  std::vector<TShownItem*> items;
  bool displayed = false;
  int cursorRow = 0;
  int defaultState = 0;
  bool gradedShown = false;  // the standard mode's H toggle
  // The spelling modes: the lowest state given on the screen so far (0: none yet) and the state
  // of the rows the learner is spelling now.
  int lowestState = 0;
  int targetState = 0;
};

// A page read from the mode's result set, and the screens it was cut into. Owns its items.
struct TCachedPage {
  std::vector<std::unique_ptr<TShownItem>> items;
  std::vector<std::unique_ptr<TItemScreen>> screens;
};

// The list of two columns: the item's name, and its answer hidden until revealed. Reads its items
// page by page from its named result set and cuts each page into screens that fit the list.
class TTwoLineStrategy : public TQueueStrategy {
 public:
  TTwoLineStrategy(TQueueWorld& world, TUserBook* book);
  ~TTwoLineStrategy() override;

  void Activate() override;
  void Command(int code) override;
  void Show() override;
  void Deactivate() override;
  void Reset() override;
  void Layout() override;
  void GridCellEvent(const TGridMouse& mouse) override;
  void SelectPart(int page, int part) override;
  TWord* SelectedItem() override;
  bool PartExists(int page, int part) override;
  void LoadPage(int page) override;
  void Display(int page, int part) override;
  int PageCount() override;
  std::string PageCountText() override;
  void CountPages() override;
  int PartCount(int page) override;

  virtual int RowHeight(TShownItem& item);
  virtual int PageSize() { return 50; }
  virtual std::vector<std::unique_ptr<TWord>> ReadPage(int size, int page, bool revealed);
  virtual void ShowRow(TShownItem& item, int row);
  virtual void ToggleRowExample();
  virtual void AfterShowStateToggle() {}
  virtual void ToggleShowState();
  virtual std::string AnswerText(const TWord& item, bool full_example) const;
  // Takes the row off the screen and its page; false (and the row stays) when that failed.
  virtual bool RemoveRow(int row);
  // Takes the rows off the screen in the order given (the highest first, so the others keep
  // their numbers) as one pass of a key; stops at the first row that stays. True when all went.
  virtual bool RemoveRows(const std::vector<int>& rows);
  virtual void RemoveRowAndRefresh(int row);
  virtual void RowSelected(int row);
  virtual void ItemChanged(TWord& /*item*/) {}
  // Whether Enter, Backspace or K may record the row (a mode may ask for an answer first).
  virtual bool MayRecordByKey(const TShownItem& /*item*/) const { return true; }
  virtual int FirstColumnWidth();

  const std::string& ResultName() const { return result_name_; }
  TItemScreen* CurrentScreen() const { return screen_; }
  TShownItem* SelectedShownItem() const;
  bool ShowState() const { return show_state_; }
  int ListHeight() const;
  // Pages read so far (for tests and the notebook list of the specific mode).
  const std::map<int, TCachedPage>& CachedPages() const { return pages_; }

  static constexpr int kPronounceDelayMs = 500;

 protected:
  TCachedPage& PageAt(int page);
  void CutIntoScreens(TCachedPage& page);
  void WriteRows();
  void HideAllAnswers();
  void RevealHiddenAnswers();
  void ToggleAllExamples();
  void RemoveAllRows();
  // The row's item leaves the screen and its page and is handed over; nullptr for no such row.
  std::unique_ptr<TShownItem> TakeRow(int row);
  void RememberCursor();
  // The item under the mouse in the answer column, as a word of letters.
  std::string WordAt(const TShownItem& item, int x, int y) const;
  TFontSpec NameFont() const;
  TFontSpec AnswerFont() const;
  int DefaultRowHeight() const;
  void RefreshChangedItems();
  // The book's items of the mode are read from a lazy selection instead of the named result.
  void OpenDueSelection(TUserBook& book, int mode);

  std::string result_name_;
  std::map<int, TCachedPage> pages_;
  TCachedPage* page_items_ = nullptr;
  TItemScreen* screen_ = nullptr;
  int answer_line_height_ = 0;
  bool show_state_ = false;
  std::unique_ptr<ITimer> pronounce_timer_;
  std::unique_ptr<TDueSelection> due_;
  // Counts the selection once the first screen is shown.
  std::unique_ptr<ITimer> count_timer_;
  const TShownItem* pronounce_item_ = nullptr;
  bool clicked_answer_ = false;
};

}  // namespace zidezo
