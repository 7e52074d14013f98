#pragma once

#include <string>

#include "reciting/modes/StandardStrategy.h"

namespace zidezo {

// From Chinese to English: one wide column holds the translation as the prompt and, once the row
// is revealed, the word and its symbol. A hidden row's cell holds no word at all.
class TReverseStrategy : public TStandardStrategy {
 public:
  TReverseStrategy(TQueueWorld& world, TUserBook& book);

  void Layout() override;
  int RowHeight(TShownItem& item) override;
  void ShowRow(TShownItem& item, int row) override;

 protected:
  // The name cell: "%%%" + prompt + "$$" while hidden, prompt + "$$" + word (+ "{{" + symbol)
  // + "####" once revealed; every text in it neutralised.
  std::string ReverseCell(const TShownItem& item) const;
  // What the learner is shown while the word is hidden (the translation).
  virtual std::string Prompt(const TWord& item) const;
  // The hidden row's colours of the listening modes: text and background in the row's colour.
  void PaintHiddenRow(const TShownItem& item, int row);
};

// Listening: the word is only pronounced until the row is revealed; the hidden row shows its
// colour (the listening colour, or the state colour once a state was given) and no text.
class TListenStrategy : public TStandardStrategy {
 public:
  TListenStrategy(TQueueWorld& world, TUserBook& book);

  void ShowRow(TShownItem& item, int row) override;
  void SetState(int state) override;
};

// Pictures: the name column shows the word's picture (the word itself when it has none) and the
// answer starts with the word and its symbol.
class TPictureStrategy : public TStandardStrategy {
 public:
  TPictureStrategy(TQueueWorld& world, TUserBook& book);

  void Layout() override;
  int RowHeight(TShownItem& item) override;
  void ShowRow(TShownItem& item, int row) override;
  std::string AnswerText(const TWord& item, bool full_example) const override;
  int FirstColumnWidth() override;
  // A double click on the list passes the screen (as K does).
  void GridCellEvent(const TGridMouse& mouse) override;
};

// The colour a hidden listening row is painted in: the state's colour once one was given, else the
// item's listening colour.
TColour HiddenRowColour(const TStandardStrategy& mode, const TWord& item);

}  // namespace zidezo
