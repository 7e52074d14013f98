/*
 * Lays out questions as rows on pages. ToolForType picks a tool for each question type. The tool's
 * AddRows turns the question into rows (text, options, materials, answer boxes, answers, keys,
 * explanations) according to the page mode, and hands them to TPageBuilder. The builder measures
 * text through the metrics and opens a new page when a row does not fit the room left. Long
 * materials and answer boxes are cut into several rows so they can run onto the following pages,
 * and PackOptions places short choices side by side in equal columns.
 */
#include "exercises/session/LayoutTools.h"

#include <algorithm>
#include <optional>

#include "base/RichText.h"
#include "base/Text.h"
#include "exercises/bank/Question.h"
#include "exercises/bank/Vocabulary.h"

namespace zidezo::exercises {

// Each row on a page costs one unit of spacing beyond its height, and 15 units are always kept
// free. For example, a height of 800 with 500 used and 4 rows leaves 281.
int TPageBuilder::RoomLeft() const {
  if (pages_.empty()) return geometry_.page_height - 15;
  const TPage& page = pages_.back();
  return geometry_.page_height - page.used - static_cast<int>(page.rows.size()) - 15;
}

void TPageBuilder::Add(TPageRow row) {
  const int empty_room = geometry_.page_height - 15;
  // A row too tall for the room left goes to a new page, unless the current page is still empty,
  // so no page is left without rows.
  if (pages_.empty() || (row.height > RoomLeft() && !pages_.back().rows.empty())) pages_.emplace_back();
  if (row.height > empty_room) {
    // Never an endless break: the row takes this page alone, and the next row starts a new one.
    row.clipped = true;
    // The max keeps the height positive when page_height is 15 or less.
    row.height = std::max(1, empty_room);
  }
  TPage& page = pages_.back();
  page.used += row.height;
  page.rows.push_back(std::move(row));
}

void TPageBuilder::AddText(TRowKind kind, TQuestion* question, const std::string& text) {
  TPageRow row;
  row.kind = kind;
  row.question = question;
  row.text = text;
  row.lines = std::max(1, metrics_.LineCount(geometry_.text_font, geometry_.width, text));
  // The 3 of padding matches the sums in RichHeight and AddMaterial, so a chunk measured there
  // gets the height it was measured at.
  row.height = row.lines * metrics_.LineHeight(geometry_.text_font) + 3;
  Add(std::move(row));
}

TPageBuilder::TRichParagraph TPageBuilder::MeasureRich(std::string html) const {
  TRichParagraph paragraph;
  // Lines come from the visible text only. Pictures are counted apart, and RichHeight adds
  // kRichTextPictureHeight for each one.
  paragraph.text = HtmlVisibleText(html);
  paragraph.lines = std::max(1, metrics_.LineCount(geometry_.text_font, geometry_.width, paragraph.text));
  paragraph.pictures = HtmlPictureCount(html);
  // The html moves into the paragraph last, after the text and picture count have been read from
  // it.
  paragraph.html = std::move(html);
  return paragraph;
}

int TPageBuilder::RichHeight(const std::vector<TRichParagraph>& paragraphs) const {
  int lines = 0, pictures = 0;
  for (const TRichParagraph& paragraph : paragraphs) {
    lines += paragraph.lines;
    pictures += paragraph.pictures;
  }
  // For example, three lines of 20 and one picture give 60 + kRichTextPictureHeight + 3.
  return lines * metrics_.LineHeight(geometry_.text_font) + pictures * kRichTextPictureHeight + 3;
}

void TPageBuilder::AddRich(TQuestion* question, const std::vector<TRichParagraph>& paragraphs) {
  TPageRow row;
  row.kind = TRowKind::Text;
  row.question = question;
  row.lines = 0;
  for (const TRichParagraph& paragraph : paragraphs) {
    row.html += paragraph.html;
    // Texts join with line breaks and html joins directly. The height comes from RichHeight rather
    // than from lines, so pictures count toward it.
    row.text += (row.text.empty() ? "" : "\n") + paragraph.text;
    row.lines += paragraph.lines;
  }
  row.lines = std::max(1, row.lines);
  row.height = RichHeight(paragraphs);
  Add(std::move(row));
}

void TLayoutTool::AddRichMaterial(TPageBuilder& pages) const {
  std::string error;
  const std::optional<std::string> html = RichTextToHtml(question_->Text, error);
  if (!html) {
    // A damaged or oversized material says so in its place; the questions stay answerable.
    pages.AddText(TRowKind::Notice, question_, "材料无法显示：" + error);
    return;
  }
  // A long material continues on the next pages paragraph by paragraph.
  std::vector<TPageBuilder::TRichParagraph> chunk;
  for (std::string& paragraph : HtmlParagraphs(*html)) {
    chunk.push_back(pages.MeasureRich(std::move(paragraph)));
    // A paragraph that overflows the room closes the chunk before it and starts the next chunk. A
    // single paragraph is never split, so one taller than a page is left for Add to clip.
    if (chunk.size() > 1 && pages.RichHeight(chunk) > pages.RoomLeft()) {
      TPageBuilder::TRichParagraph next = std::move(chunk.back());
      chunk.pop_back();
      pages.AddRich(question_, chunk);
      chunk.assign(1, std::move(next));
    }
  }
  if (!chunk.empty()) pages.AddRich(question_, chunk);
}

bool TLayoutTool::AddMaterial(TPageBuilder& pages) const {
  if (!question_->IsMaterial()) return false;
  // Versatile 1 materials are not laid out; only a notice row stands in their place.
  if (question_->Versatile == 1) {
    pages.AddText(TRowKind::Notice, question_, "因为包含表格或图片,请按T键阅读材料。");
    return true;
  }
  if (IsFormattedDocument(question_->Text)) {
    AddRichMaterial(pages);
    AddExplanation(pages);
    return true;
  }
  // A long material continues on the next pages line by line.
  std::string chunk;
  for (const std::string& line : Split(question_->Text, '\n')) {
    // The chunk grows line by line, and a line that would push it past the room starts a new
    // chunk. A lone line is always taken, even when it is taller than the room.
    const std::string candidate = chunk.empty() ? line : chunk + "\n" + line;
    const int lines = pages.Metrics().LineCount(pages.Geometry().text_font, pages.Geometry().width, candidate);
    const int height = lines * pages.Metrics().LineHeight(pages.Geometry().text_font) + 3;
    if (!chunk.empty() && height > pages.RoomLeft()) {
      pages.AddText(TRowKind::Text, question_, chunk);
      chunk = line;
    } else {
      chunk = candidate;
    }
  }
  // The last chunk is always added, so an empty material still gives a one-line row.
  pages.AddText(TRowKind::Text, question_, chunk);
  AddExplanation(pages);
  return true;
}

void TLayoutTool::AddExplanation(TPageBuilder& pages) const {
  // Explanations appear only in analysis mode, and only for answerable questions that have
  // explanation text.
  if (pages.Mode() == TPageMode::Analysis && question_->IsAnswerable() && !question_->Explain.empty()) {
    pages.AddText(TRowKind::Explanation, question_, "【解析】" + question_->Explain);
  }
}

std::vector<TPageRow> PackOptions(const ITextMetrics& metrics, const TPageGeometry& geometry, TQuestion& question, bool multiple) {
  const TFontSpec& font = geometry.option_font;
  const int row_height = metrics.LineHeight(font) + 3;
  // Each choice's marker takes the width of "(A)" plus 5, and 21 more for multiple choice. Each
  // option row is one line plus 3.
  const int marker_room = metrics.TextWidth(font, "(A)") + 5 + (multiple ? 21 : 0);
  const int W = geometry.width;
  const std::string marker = multiple ? "(A)   " : "(A)  ";
  const int E = question.ChoiceCount();
  std::vector<int> widths;
  for (const auto& choice : question.Choices) widths.push_back(metrics.TextWidth(font, choice->Text));
  // Asks whether a choice, with an optional suffix, stays on a single line at width W + 2.
  auto fits_line = [&](int i, const std::string& suffix) { return metrics.LineCount(font, W + 2, question.Choices[i]->Text + suffix) <= 1; };
  std::vector<TPageRow> rows;
  int s = 0;
  while (s < E) {
    // A choice that wraps even with its marker gets a block row of its own across the full width,
    // wrapped at the width left beside the marker.
    if (!fits_line(s, marker)) {
      TPageRow block;
      block.kind = TRowKind::OptionBlock;
      block.question = &question;
      const int wrap = std::max(1, W + 2 - metrics.TextWidth(font, marker));
      block.lines = std::max(1, metrics.LineCount(font, wrap, question.Choices[s]->Text));
      block.height = block.lines * row_height;
      block.options.push_back({s, 0, W});
      rows.push_back(std::move(block));
      ++s;
      continue;
    }
    int k = 0;
    while (s + k < E && fits_line(s + k, "")) ++k;
    int placed = 0;
    int column = 0;
    // Tries the most choices per row first and, for each count, the most columns first, taking the
    // first fit. For example, with W 598, E 4 and marker_room 30, four columns give c = 600/4 - 32
    // = 118. Each choice must then be under 86 wide, and choice i sits at x = i * 150.
    for (int n = k; n >= 2 && placed == 0; --n) {
      for (int e = E; e >= n && placed == 0; --e) {
        const int c = (W + 2) / e - marker_room - 2;
        bool all = true;
        for (int i = 0; i < n; ++i) all = all && widths[s + i] + marker_room + 2 < c;
        if (all) {
          placed = n;
          column = c;
        }
      }
    }
    TPageRow row;
    row.kind = TRowKind::Options;
    row.question = &question;
    row.height = row_height;
    // When no pairing fits, the choice takes a row alone with its width capped at W. Either way s
    // advances, so the loop ends.
    if (placed >= 2) {
      for (int i = 0; i < placed; ++i) row.options.push_back({s + i, i * (marker_room + column + 2), widths[s + i] + marker_room + 2});
    } else {
      placed = 1;
      row.options.push_back({s, 0, std::min(W, widths[s] + marker_room + 2)});
    }
    rows.push_back(std::move(row));
    s += placed;
  }
  return rows;
}

void TLayoutTool::AddOptions(TPageBuilder& pages, bool multiple) const {
  // Questions that cannot be answered get no option rows.
  if (!question_->IsAnswerable()) return;
  for (TPageRow& row : PackOptions(pages.Metrics(), pages.Geometry(), *question_, multiple)) pages.Add(std::move(row));
}

void TLayoutTool::AddWritten(TPageBuilder& pages) const {
  if (AddMaterial(pages)) return;
  pages.AddText(TRowKind::Text, question_, question_->Text);
  if (pages.Mode() == TPageMode::Answering) {
    // As many lines as the expected length needs; a box longer than the room continues on the next page.
    const TFontSpec& font = pages.Geometry().text_font;
    // Characters per line are estimated from the width of "W". For example, a width of 600 and a
    // "W" of 15 give 40 per line, so a CharCount of 100 needs 3 lines, and zero still gives one
    // line.
    const int per_line = std::max(1, pages.Geometry().width / std::max(1, pages.Metrics().TextWidth(font, "W")));
    int lines = std::max(1, (question_->CharCount + per_line - 1) / per_line);
    const int line_height = pages.Metrics().LineHeight(font);
    while (lines > 0) {
      // Each box takes as many lines as fit in the room minus its padding, and at least one. A
      // long box therefore splits across pages, and the loop always ends.
      const int fit = std::max(1, std::min(lines, (pages.RoomLeft() - 3) / std::max(1, line_height)));
      TPageRow box;
      box.kind = TRowKind::AnswerBox;
      box.question = question_;
      box.lines = fit;
      box.height = fit * line_height + 3;
      pages.Add(std::move(box));
      lines -= fit;
    }
  } else {
    // Outside answering mode, the given answer and the key replace the box.
    pages.AddText(TRowKind::Answer, question_, question_->JoinedAnswer());
    pages.AddText(TRowKind::Key, question_, question_->KeyText);
  }
  AddExplanation(pages);
}

void TTypeTool::AddRows(TPageBuilder& pages) const { pages.AddText(TRowKind::Heading, question_, question_->Text); }

void TListeningTool::AddRows(TPageBuilder& pages) const {
  if (question_->IsMaterial()) {
    // Listening materials are shown only in analysis mode; otherwise a notice row stands in for
    // them.
    if (pages.Mode() == TPageMode::Analysis) AddMaterial(pages);
    else pages.AddText(TRowKind::Notice, question_, "按W键听材料。");
    return;
  }
  pages.AddText(TRowKind::Text, question_, question_->Text);
  AddOptions(pages, false);
  AddExplanation(pages);
}

void TBaseTool::AddRows(TPageBuilder& pages) const {
  if (AddMaterial(pages)) return;
  pages.AddText(TRowKind::Text, question_, question_->Text);
  AddOptions(pages, false);
  AddExplanation(pages);
}

void TWritingTool::AddRows(TPageBuilder& pages) const { AddWritten(pages); }

void TInformationTool::AddRows(TPageBuilder& pages) const {
  if (AddMaterial(pages)) return;
  pages.AddText(TRowKind::Text, question_, question_->Text);
  if (pages.Mode() != TPageMode::Answering) {
    // An AnswerKey above 0 is the chosen option and is shown beside the key; 0 or less shows the
    // not-chosen text instead.
    const std::string key = OptionLetter(question_->KeyIndex);
    pages.AddText(TRowKind::Key, question_,
                  question_->AnswerKey > 0 ? std::string(10, ' ') + OptionLetter(question_->AnswerKey) + std::string(10, ' ') + "正确答案：" + key
                                           : "          未选     正确答案：" + key);
  }
  AddExplanation(pages);
}

void TQuickReadingTool::AddRows(TPageBuilder& pages) const {
  // The written subtype of a comprehensive question is laid out like a written question.
  if (question_->SubType == kComprehensiveWritten) {
    AddWritten(pages);
    return;
  }
  if (AddMaterial(pages)) return;
  pages.AddText(TRowKind::Text, question_, question_->Text);
  AddOptions(pages, false);
  AddExplanation(pages);
}

void TOrderTool::AddRows(TPageBuilder& pages) const {
  if (AddMaterial(pages)) return;
  pages.AddText(TRowKind::Letters, question_, question_->Text);
  AddExplanation(pages);
}

void TMultiChoiceTool::AddRows(TPageBuilder& pages) const {
  if (AddMaterial(pages)) return;
  pages.AddText(TRowKind::Text, question_, question_->Text);
  // Passing true widens each marker's room for multiple choice.
  AddOptions(pages, true);
  AddExplanation(pages);
}

std::unique_ptr<TLayoutTool> ToolForType(int type) {
  switch (type) {
    case kSectionHeading: return std::make_unique<TTypeTool>();
    case kListeningChoice: case kListeningMaterial: return std::make_unique<TListeningTool>();
    case kSingleChoice: case kReading: case kCloze: return std::make_unique<TBaseTool>();
    case kDictation: case kMaterialTranslation: case kFillIn: case kTranslation: case kMaterialQuestion: case kCorrection:
      return std::make_unique<TWritingTool>();
    case kInformationMatch: return std::make_unique<TInformationTool>();
    case kComprehensive: return std::make_unique<TQuickReadingTool>();
    case kOrdering: return std::make_unique<TOrderTool>();
    case kMultiChoice: return std::make_unique<TMultiChoiceTool>();
    // Any other type gives nullptr.
    default: return nullptr;
  }
}

}  // namespace zidezo::exercises
