/*
 * Turns printable items into print rows and lays the rows out on pages. Each kind of list has a
 * build function that returns a TPrintTableBuild. Its callback wraps one item's text into lines
 * and appends one row per line, so a caller can step through a long list a few items at a time.
 * The Build… functions run every step in one go. Paginate takes only a flag per row marking where
 * an item's lines begin, and returns index ranges into that same row sequence.
 */
#include "printing/PrintTable.h"

#include <algorithm>

#include "base/Text.h"

namespace zidezo {

namespace {

// The lines of a text, each trimmed, without the empty ones.
std::vector<std::string> TrimmedLines(const std::string& text) {
  std::vector<std::string> lines;
  // Line ends are unified to \n before splitting, so Windows line breaks leave no stray \r. Each
  // piece is trimmed again, and blank pieces are dropped.
  for (std::string& line : Split(ReplaceAll(Trim(text), "\r\n", "\n"), '\n')) {
    line = Trim(line);
    if (!line.empty()) lines.push_back(std::move(line));
  }
  return lines;
}

void Append(std::vector<std::string>& lines, const std::vector<std::string>& more) {
  lines.insert(lines.end(), more.begin(), more.end());
}

}  // namespace

// An empty symbol needs no width, so the room comes back empty. Otherwise spaces are added one at
// a time while the room is still narrower than the symbol in the phonetic font and the bracketed
// room still fits the wrap width. The second test ends the loop for a symbol wider than a line.
std::string TranscriptionRoom(const ITextMetrics& metrics, const std::string& symbol, int wrap_width) {
  const int needed = symbol.empty() ? 0 : metrics.TextWidth(kPrintPhoneticFont, symbol);
  std::string room;
  while (metrics.TextWidth(kPrintTextFont, room) < needed &&
         metrics.TextWidth(kPrintTextFont, "[ " + room + " ]") <= wrap_width) {
    room += ' ';
  }
  return room;
}

TPrintTableBuild<TWordPrintRow> WordPrintTableBuild(const std::vector<TPrintableItem>& items,
                                                     const TWordPrintSettings& settings, const ITextMetrics& metrics) {
  // Wrapping uses the normalised layout, so columns beyond what the paper takes do not change the
  // width.
  const int width = settings.layout.Normalised().WrapWidth();
  // The settings are captured by value, but the items and metrics by reference, which is why they
  // must outlive the returned build.
  return TPrintTableBuild<TWordPrintRow>(items.size(), [&items, settings, &metrics, width](
                                                           std::size_t index, std::vector<TWordPrintRow>& rows) {
    const TPrintableItem& item = items[index];
    const std::string symbol = Trim(item.symbol);
    const std::string room = "[ " + TranscriptionRoom(metrics, symbol, width) + "]";
    std::vector<std::string> lines;
    if (settings.translation) {
      std::string text;
      for (const std::string& line : TrimmedLines(item.translation)) {
        // Translation lines are rejoined with \r\n, each with three trailing spaces. If every line
        // was blank, text stays empty and the fallback below applies.
        text += (text.empty() ? "" : "\r\n") + line + "   ";
      }
      // A word of an imported list may lack a translation but have an English explanation.
      if (Trim(text).empty()) text = Trim(item.english).empty() ? "没有释义。" : "【英】" + Trim(item.english);
      // The room and two spaces lead the wrapped text, so the transcription's blank place comes
      // before the translation on the first line.
      Append(lines, WrapLines(metrics, kPrintTextFont, width, room + "  " + text));
    }
    if (settings.examples) {
      // Without translations the transcription still needs its room, on a line of its own.
      if (lines.empty()) lines.push_back(room);
      Append(lines, WrapLines(metrics, kPrintTextFont, width, "【例】" + Trim(item.example)));
    }
    // With neither translations nor examples, the item still prints one line holding the room.
    if (lines.empty()) lines.push_back(room);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      TWordPrintRow row;
      // Ids start at kFirstPrintRowId and count every row already built, so they keep rising
      // across steps: the third row overall gets 1002.
      row.id = kFirstPrintRowId + static_cast<int>(rows.size());
      row.first_line = i == 0;
      // Only an item's first line carries the word and its symbol; the following lines leave both
      // empty.
      if (row.first_line) {
        row.word_name = item.name;
        row.word_symbol = symbol;
      }
      row.word_trans = std::move(lines[i]);
      rows.push_back(std::move(row));
    }
  });
}

std::vector<TWordPrintRow> BuildWordPrintTable(const std::vector<TPrintableItem>& items,
                                               const TWordPrintSettings& settings, const ITextMetrics& metrics) {
  auto build = WordPrintTableBuild(items, settings, metrics);
  // Stepping by the item count finishes the build in one call.
  build.Step(items.size());
  return std::move(build.Rows());
}

TPrintTableBuild<TSentencePrintRow> SentencePrintTableBuild(const std::vector<TPrintableItem>& items,
                                                             const TSentencePrintSettings& settings,
                                                             const ITextMetrics& metrics) {
  const int width = settings.layout.Normalised().WrapWidth();
  return TPrintTableBuild<TSentencePrintRow>(items.size(), [&items, settings, &metrics, width](
                                                               std::size_t index, std::vector<TSentencePrintRow>& rows) {
    const TPrintableItem& item = items[index];
    std::string text = Trim(item.content);
    // Explanation and analysis are appended on new lines before wrapping, so all of a sentence's
    // lines are wrapped together. An empty explanation still adds its line break.
    if (settings.explanation) text += "\r\n" + Trim(item.explanation);
    if (settings.analysis) text += "\r\n【分析】" + Trim(item.analysis);
    const std::vector<std::string> lines = WrapLines(metrics, kPrintTextFont, width, text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      TSentencePrintRow row;
      row.first_line = i == 0;
      // Numbers count items, not rows: item index 4 prints as 5 on its first line.
      row.number = row.first_line ? static_cast<int>(index) + 1 : 0;
      row.content = lines[i];
      rows.push_back(std::move(row));
    }
  });
}

std::vector<TSentencePrintRow> BuildSentencePrintTable(const std::vector<TPrintableItem>& items,
                                                       const TSentencePrintSettings& settings,
                                                       const ITextMetrics& metrics) {
  auto build = SentencePrintTableBuild(items, settings, metrics);
  build.Step(items.size());
  return std::move(build.Rows());
}

// Example: three rows per column, two columns, flags T F T F F T (groups of 2, 3 and 1). Rows 0–1
// fill part of column 0. The 3-group does not fit the one row left, so it fills column 1 with rows
// 2–4. The last group finds column 1 full and opens page 2, whose columns are {5,1} and {0,0}.
std::vector<TPrintPage> Paginate(const std::vector<bool>& first_lines, int rows_per_column, int columns) {
  // Sizes below 1 are raised to 1, so a zero row count or column count still gives a column that
  // can hold rows.
  const std::size_t capacity = static_cast<std::size_t>(std::max(1, rows_per_column));
  const std::size_t column_count = static_cast<std::size_t>(std::max(1, columns));
  std::vector<TPrintPage> pages;
  auto new_page = [&] {
    pages.emplace_back();
    pages.back().columns.resize(column_count);
  };
  new_page();
  std::size_t column = 0;
  // Moves to the next column, wrapping to column 0 of a new page after the last column, and
  // records where the new column's rows start.
  auto next_column = [&](std::size_t first) {
    if (++column == column_count) {
      column = 0;
      new_page();
    }
    pages.back().columns[column].first = first;
  };
  const std::size_t total = first_lines.size();
  for (std::size_t row = 0; row < total;) {
    std::size_t group_end = row + 1;
    while (group_end < total && !first_lines[group_end]) ++group_end;
    const std::size_t group = group_end - row;
    // The pointer is taken afresh from pages.back(), because next_column can add a page, which may
    // move the pages' storage.
    TPrintColumnRows* rows = &pages.back().columns[column];
    if (rows->count == 0) rows->first = row;
    const std::size_t left = capacity - rows->count;
    // A group moves to a fresh column only when all three hold: it does not fit what is left, the
    // column already holds rows, and it fits a whole column. Otherwise it starts here and runs
    // over.
    if (group > left && rows->count > 0 && group <= capacity) {
      next_column(row);
      rows = &pages.back().columns[column];
    }
    // A group longer than a whole column runs over into the next ones.
    for (std::size_t placed = 0; placed < group; ++placed) {
      if (rows->count == capacity) {
        next_column(row + placed);
        rows = &pages.back().columns[column];
      }
      ++rows->count;
    }
    row = group_end;
  }
  return pages;
}

}  // namespace zidezo
