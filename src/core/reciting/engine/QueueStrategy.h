#pragma once

#include <memory>
#include <set>
#include <string>

#include "learners/Tips.h"
#include "reciting/engine/NoteBookLink.h"
#include "reciting/engine/Strategy.h"

namespace zidezo {

class TKorvanaGridModel;
class TQueueWorld;
class TScreenModel;
class TUser;
class TWord;
struct TScreenElement;

// A mouse press on the word list: the cell, the button, and the position inside the cell.
struct TGridMouse {
  int col = 0;
  int row = 0;
  bool right = false;
  int x = 0;
  int y = 0;
  bool twice = false;  // a double click (its first press came as a press of its own)
};

// A mouse press in the reading view: the button, the word under the mouse and the selected text.
struct TReadingMouse {
  bool right = false;
  std::string word;
  std::string selection;
};

// The reset reasons a mode answers to, and its first-use flag.
namespace ModeFlag {
inline constexpr int kFirstUse = 0x10;
inline constexpr int kInitial = 0x13;
inline constexpr int kLayoutChanged = 0x01;
// The reading view's font changed (the setup dialog's reading font and size).
inline constexpr int kReadingChanged = 0x20;
}  // namespace ModeFlag

// A reciting mode of the world's stack: lays out the shared screen elements, pages through its
// items by page and screen part, keeps the status line and the command bar, and counts study time.
class TQueueStrategy : public TStrategy {
 public:
  TQueueStrategy(TQueueWorld& world, TUserBook* book);
  ~TQueueStrategy() override;

  void Activate() override;
  void Command(int code) override;
  void Show() override;
  void Deactivate() override;
  TUserBook* CurrentBook() override { return book_; }
  void Refresh() override { Display(page_, part_); }
  void Reset() override { flags_ &= ~ModeFlag::kFirstUse; }
  void Layout() override;

  virtual void EditTranslation();
  virtual void EditCategory();
  virtual void GridCellEvent(const TGridMouse& /*mouse*/) {}
  // A row control was clicked (value: the chosen menu entry, from 0, else 0) or its text edited.
  virtual void RowControlClicked(const std::string& /*name*/, int /*value*/) {}
  virtual void RowControlEdited(const std::string& /*name*/, const std::string& /*text*/) {}
  // The text of an input box of the mode changed (typing is not a command).
  virtual void InputEdited(const std::string& /*name*/, const std::string& /*text*/) {}
  // A button element of the mode was clicked.
  virtual void ElementClicked(const std::string& /*name*/) {}
  // The main window lost the keyboard focus to another window.
  virtual void FocusLost() {}
  // A press on the window's body, which serves as its caption bar: a right press, or a double click.
  virtual void CaptionMouse(bool /*right*/, bool /*twice*/) {}
  virtual void SelectPart(int /*page*/, int /*part*/) {}
  virtual TWord* SelectedItem() { return nullptr; }
  // Tip keys that make no sense for the item (R, C, Z, B, E, A).
  virtual std::set<int> DisabledKeys(const TWord* item) const;
  // The caption the command bar shows for a tip (a mode whose keys change meaning says so).
  virtual std::string TipCaption(const TTip& tip) const { return tip.caption; }
  virtual void AddSelectedToNotebook();
  virtual void AddExampleSentence();
  virtual std::string DisplayName(const TWord& item) const;
  int NotebookSize() const;
  virtual bool PartExists(int /*page*/, int /*part*/) { return false; }
  virtual void LoadPage(int /*page*/) {}
  virtual void Display(int /*page*/, int /*part*/) {}
  virtual int PageCount() { return 0; }
  // A mode that learns its page count late shows what it knows, marked as not final; CountPages
  // learns it now (paging to the end or to a chosen page needs it).
  virtual std::string PageCountText() { return std::to_string(PageCount()); }
  virtual void CountPages() {}
  // Parts of the given page.
  virtual int PartCount(int /*page*/) { return 0; }
  virtual void TakeLink(const std::shared_ptr<TNoteBookLink>& link);
  virtual void StudySecond();
  // True when the item was stored in the notebook.
  virtual bool AddToNotebook(TWord& item);
  virtual bool MayClose() { return true; }
  // A link of the reading view was followed; its target as the document writes it.
  virtual void FollowLink(const std::string& /*target*/) {}
  // A press in the reading view, as in the word list's texts: a left press closes the word pop-up
  // and, with "点读", speaks the word under the mouse; a right press looks up the selected text,
  // else that word, in the word pop-up.
  virtual void ReadingMouse(const TReadingMouse& mouse);
  virtual void Previous();
  virtual void Next();
  virtual void First();
  virtual void Last();

  void GoTo(int page, int part);
  // The page number and page count of the status line.
  void ShowPageStatus();
  // Writes a status label; width -1 keeps the layout's width. Nothing without such a label.
  void SetStatus(const std::string& name, const std::string& text, int width = -1);
  std::string Status(const std::string& name) const;
  void ClearItemStatus();
  // After the current part became empty: the next position, else the previous, else show again.
  void AdvanceAfterEmpty();

  int Page() const { return page_; }
  int Part() const { return part_; }
  int Layer() const { return layer_; }
  int Flags() const { return flags_; }
  const std::string& Title() const { return title_; }
  const std::string& HelpTopic() const { return help_topic_; }
  bool ResetRequested() const { return reset_requested_; }
  void RequestReset() { reset_requested_ = true; }
  void ClearResetRequest() { reset_requested_ = false; }
  const std::shared_ptr<TNoteBookLink>& Link() const { return link_; }
  TQueueWorld& World() const { return world_; }
  // Shows the application's hint in "书本名称" until the ninth clock tick.
  void ShowHint(const std::string& text);
  // The width a status label may take for a longer text: up to `wanted`, never over the next
  // label on its line.
  int RoomOfStatus(const std::string& name, int wanted) const;
  // The shortcut tips of the command bar were rebuilt for the item's disabled keys.
  void EnableTips(const TWord* item);

 protected:
  TScreenModel& Screen() const;
  TKorvanaGridModel& Grid() const;
  TUser& User() const;
  int UserKeyValue(int key) const;
  // The position searches of paging; nullopt-like false when there is none.
  bool FindNext(int page, int part, int& found_page, int& found_part);
  bool FindPrevious(int page, int part, int& found_page, int& found_part);
  void LocatePage();
  void RebuildCommandBar();
  void UpdatePageButtons();
  void RememberShownLink();
  // The list area of the screen (the word list's position and size).
  void PlaceWordList();
  // The reading view takes the word list's place and colour and shows HTML; the list hides.
  void ShowReadingOverList();

  TQueueWorld& world_;
  TUserBook* book_;
  std::shared_ptr<TNoteBookLink> link_;
  int page_ = 0;
  int part_ = 0;
  std::string title_;
  std::string book_status_;
  int layer_ = 13;
  int layout_set_ = 0;
  std::string help_topic_;
  int flags_ = ModeFlag::kInitial;
  bool reset_requested_ = false;
  int hint_ticks_ = 0;
  bool hint_shown_ = false;
};

}  // namespace zidezo
