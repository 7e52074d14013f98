#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "base/TextMetrics.h"
#include "printing/PrintSettings.h"
#include "printing/PrintableSet.h"

namespace zidezo {

// The fonts the print tables are measured in; sizes are pixel heights.
inline const TFontSpec kPrintTextFont{"MS Sans Serif", 11, false};
inline const TFontSpec kPrintPhoneticFont{"Phonetic Plain", 11, false};
inline constexpr int kFirstPrintRowId = 1000;

// One printed line of a word list. The word and its transcription stand on the word's first line
// only. A line that carries a transcription begins with the bracketed blank room it is printed in.
struct TWordPrintRow {
  int id = 0;
  std::string word_name;
  std::string word_symbol;
  std::string word_trans;
  bool first_line = false;
};

// One printed line of a sentence list; the number stands on the sentence's first line only (0 on
// the others).
struct TSentencePrintRow {
  int id = 0;
  int number = 0;
  std::string content;
  bool first_line = false;
};

// A print table built a few items at a time, so that a long list can show progress between steps.
// The items must outlive the build.
template <typename Row>
class TPrintTableBuild {
 public:
  using TAppend = std::function<void(std::size_t item, std::vector<Row>& rows)>;
  TPrintTableBuild(std::size_t total, TAppend append) : total_(total), append_(std::move(append)) {}

  // Adds the rows of up to count more items; true when every item is done.
  bool Step(std::size_t count) {
    for (; done_ < total_ && count > 0; ++done_, --count) append_(done_, rows_);
    return Finished();
  }
  bool Finished() const { return done_ >= total_; }
  std::size_t Done() const { return done_; }
  std::size_t Total() const { return total_; }
  std::vector<Row>& Rows() { return rows_; }

 private:
  std::size_t total_;
  std::size_t done_ = 0;
  TAppend append_;
  std::vector<Row> rows_;
};

// The blank room for a transcription: the fewest spaces of the print font at least as wide as the
// transcription in the phonetic font, but never so many that "[ " + room + "]" is wider than the
// line (a longer transcription is printed smaller).
std::string TranscriptionRoom(const ITextMetrics& metrics, const std::string& symbol, int wrap_width);

// The word-list lines of the items: with translations, the room, then each translation line;
// "没有释义。" for a word without one; with examples "【例】" and the example; the text wrapped to
// the layout's width. Without either, the room alone.
TPrintTableBuild<TWordPrintRow> WordPrintTableBuild(const std::vector<TPrintableItem>& items,
                                                     const TWordPrintSettings& settings, const ITextMetrics& metrics);
std::vector<TWordPrintRow> BuildWordPrintTable(const std::vector<TPrintableItem>& items,
                                               const TWordPrintSettings& settings, const ITextMetrics& metrics);

// The sentence-list lines: the sentence, then its explanation (an empty line when it has none),
// then "【分析】" and its analysis, as chosen, wrapped; sentences numbered from 1.
TPrintTableBuild<TSentencePrintRow> SentencePrintTableBuild(const std::vector<TPrintableItem>& items,
                                                             const TSentencePrintSettings& settings,
                                                             const ITextMetrics& metrics);
std::vector<TSentencePrintRow> BuildSentencePrintTable(const std::vector<TPrintableItem>& items,
                                                       const TSentencePrintSettings& settings,
                                                       const ITextMetrics& metrics);

// The rows of one column of a page: [first, first + count).
struct TPrintColumnRows {
  std::size_t first = 0;
  std::size_t count = 0;
};
struct TPrintPage {
  std::vector<TPrintColumnRows> columns;  // as many as the layout's columns, some maybe empty
};

// Lays rows out down each column, then across the columns, then onto the next page. The lines of
// one item (a group, starting at each first line) move to the next column whole when they do not
// fit in what is left of a column but fit in an empty one. No rows give one empty page.
std::vector<TPrintPage> Paginate(const std::vector<bool>& first_lines, int rows_per_column, int columns);

}  // namespace zidezo
