#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <memory>
#include <string>

#include "reciting/CellProperty.h"
#include "reciting/ReviewSchedule.h"
#include "reciting/modes/TwoLineStrategy.h"

namespace zidezo {

// What the name column of a book mode shows.
enum class TNameContent { kWord = 0, kTranslation = 1, kRowNumber = 2, kWordAgain = 3 };

// Reciting a book from English to Chinese: the learner gives each row a memory state with the
// digit keys, sees what the state would do to the memory score, and the answer is recorded when
// the row leaves the screen (or at once). Also the interim mode of the book modes not offered yet.
class TStandardStrategy : public TTwoLineStrategy {
 public:
  // requested_format is the book's key 6; a format without its own mode runs here and says so.
  TStandardStrategy(TQueueWorld& world, TUserBook& book);
  ~TStandardStrategy() override;

  void Command(int code) override;
  void Show() override;
  void Deactivate() override;
  void Reset() override;
  int RowHeight(TShownItem& item) override;
  std::string DisplayName(const TWord& item) const override;
  void Display(int page, int part) override;
  // A book mode keeps its own notebook, list and counters whatever it was opened over.
  void TakeLink(const std::shared_ptr<TNoteBookLink>& /*link*/) override {}
  void StudySecond() override;
  int PageSize() override;
  void ShowRow(TShownItem& item, int row) override;
  std::string AnswerText(const TWord& item, bool full_example) const override;
  bool RemoveRow(int row) override;
  // The rows of one key (Enter, Backspace, K) are recorded together: all of them are stored by one
  // commit, or none is and every row stays as it was.
  bool RemoveRows(const std::vector<int>& rows) override;
  void RowSelected(int row) override;
  int FirstColumnWidth() override;

  virtual void SetState(int state);
  virtual void ToggleGradedAnswers();

  void PassScreen();
  // Whether K records the row: by book key 31 the rows without a state, or those with one.
  virtual bool PassedByScreenKey(const TShownItem& item) const;
  void CycleBookMode();
  void DeleteItem();
  TColour StateColour(int state) const;
  void ShowMemoryStatus(const TShownItem* item);
  // Stores the item's pending state; false (with the message shown) when it was not stored.
  // With recorded, what the answer changed is kept there.
  bool RecordRow(TShownItem& item, TRecordedAnswer* recorded = nullptr);
  // Ctrl+Z: takes back the answers of the last key that recorded any in this mode (the rows of
  // one pass together): records, histories and today's counts are as before them, and the rows
  // are on the screen again without a state. Pressed again, the pass before.
  void TakeBackLastPass();
  // How many passes Ctrl+Z can still take back.
  int PassesToTakeBack() const { return static_cast<int>(passes_.size()); }
  static constexpr const char* kNothingToTakeBackText = "没有可以撤销的答案";
  void Reload();
  // States given with the digit keys and not recorded yet are recorded (never under the lock book).
  void RecordGivenStates();

  int BookModeNow() const;
  // M from "全部": the learner chooses one of his notebook lists with words of the book, which
  // becomes the book's specific list; false when there is none or he cancels.
  bool ChooseSpecificList();
  // The word's picture file ("Picture/<word>.jpg"), or none when the word has no such file or
  // cannot name one.
  std::optional<std::filesystem::path> PictureFile(const TWord& item) const;
  // The list of a selection without items: what to do instead.
  void ShowNothingToRecite();
  static constexpr const char* kNothingToReciteText = "没有要背的单词。";
  // N in the specific book mode: the notebook list and the book's specific list are emptied.
  void ForgetSpecificList();
  // Ctrl+S in the specific book mode: the words of every page shown so far become a new notebook list.
  void StoreShownAsNotebookList();
  // The book's key 6 and whether it has a mode of its own yet.
  int RequestedFormat() const { return requested_format_; }
  bool Interim() const { return interim_; }
  int BookSecondsSinceOpening() const { return book_seconds_; }

 protected:
  // A mode of its own for the book's format: no interim note, the format's shortcut layer (modes
  // with a layer of their own set it afterwards).
  void AdoptOwnMode();
  TUserBook& Book() const { return book_ref_; }
  // The answer parts after the symbol and the translation (explanation, aid, synonyms, antonyms,
  // GRE antonyms, analogy, example), each on a line of its own with its mark; not trimmed.
  std::string FurtherAnswerParts(const TWord& item, bool full_example) const;
  int ScreenDefaultState() const;
  bool ValidState(int state) const;
  void HidePictures();

  TUserBook& book_ref_;
  // The memory status previews on the program kept since the last reset (modes that preview on
  // every turn read no algorithm for it).
  bool kept_preview_ = false;
  TNameContent name_content_ = TNameContent::kWord;
  bool picture_flag_ = true;

 private:
  void RefreshStateColours();
  void PlacePicture(TShownItem& item, int row);

  // A row recorded by a pass: its answer, and where it was.
  struct TTakenRow {
    TRecordedAnswer answer;
    std::unique_ptr<TShownItem> item;  // the row left the screen
    TShownItem* stayed = nullptr;      // the lock book kept it on the screen
    int page = 0;
    const TItemScreen* screen = nullptr;
    int row = 0;
    int grade = 0;  // the state and its origin before the row was recorded
    bool stateGiven = false;
  };
  struct TAnswerPass {
    std::vector<TTakenRow> rows;
    int selection = 0;  // the selection the rows came from
    std::string error;
  };
  // Puts the rows of a pass back where they were, the latest first, with their values before the
  // pass; with keep_states their states as before, else none. The first row put back, if any.
  TShownItem* PutBack(TAnswerPass& pass, bool keep_states);
  TShownItem* PlaceBack(TTakenRow& taken, int selection);
  TShownItem* FindShown(const TShownItem* item, int& page, int& part);

  std::vector<TAnswerPass> passes_;
  TAnswerPass* pass_ = nullptr;
  // Raised by every new selection: rows of an older one have no page to go back to.
  int selection_ = 0;

  int requested_format_ = 0;
  bool interim_ = false;
  int book_seconds_ = 0;
  // The state colours of the page on the screen, by state 0 to 11.
  std::array<TColour, 12> state_colours_{};
};

}  // namespace zidezo
