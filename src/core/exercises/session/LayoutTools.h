#pragma once

#include <memory>
#include <string>
#include <vector>

#include "reciting/engine/EngineServices.h"

namespace zidezo::exercises {

class TQuestion;

// What a row of a test page shows.
enum class TRowKind { Headline, Heading, Text, Notice, Options, OptionBlock, AnswerBox, Answer, Key, Explanation, Letters, Buttons };

// One placed option of an option row.
struct TPlacedOption {
  int choice = 0;  // position in the question's choices, from 0
  int left = 0;
  int width = 0;
};

// One row of a page: what it shows, its height, and for option rows where each option sits.
struct TPageRow {
  TRowKind kind = TRowKind::Text;
  TQuestion* question = nullptr;
  std::string text;
  // A material in rich text: the HTML the row shows (text then holds what it shows as plain text).
  std::string html;
  int height = 0;
  int lines = 1;
  std::vector<TPlacedOption> options;
  bool clipped = false;  // taller than a page: alone on its page and clipped (the view scrolls it)
};

struct TPage {
  std::vector<TPageRow> rows;
  int used = 0;
};

// The measures of a page layout: the content column's width and the page's height in pixels.
struct TPageGeometry {
  int width = 600;
  int page_height = 400;
  TFontSpec text_font{"Arial", 10, false};
  TFontSpec option_font{"Arial", 14, false};
};

// Page mode of a test: answering, marked after hand-in or in review, analysis with explanations.
enum class TPageMode { Answering = 0, Marked = 1, Analysis = 2 };

// Lays rows out into pages over the text metrics. A row starts a new page when the height used
// plus the row exceeds the page height less one pixel per row already on it less 15 pixels; a
// row taller than an empty page gets a page of its own and is clipped.
class TPageBuilder {
 public:
  TPageBuilder(const ITextMetrics& metrics, TPageGeometry geometry, TPageMode mode)
      : metrics_(metrics), geometry_(geometry), mode_(mode) {}

  void Add(TPageRow row);
  // A text row wrapped to the column width.
  void AddText(TRowKind kind, TQuestion* question, const std::string& text);
  // One paragraph of rich text (HTML ending with "</p>") measured once in the column.
  struct TRichParagraph {
    std::string html;
    std::string text;  // its visible text
    int lines = 1;
    int pictures = 0;
  };
  TRichParagraph MeasureRich(std::string html) const;
  // A row of rich-text paragraphs, as high as their lines and pictures.
  void AddRich(TQuestion* question, const std::vector<TRichParagraph>& paragraphs);
  // The height the paragraphs of rich text take in the column.
  int RichHeight(const std::vector<TRichParagraph>& paragraphs) const;
  const ITextMetrics& Metrics() const { return metrics_; }
  const TPageGeometry& Geometry() const { return geometry_; }
  TPageMode Mode() const { return mode_; }
  std::vector<TPage> TakePages() { return std::move(pages_); }
  const std::vector<TPage>& Pages() const { return pages_; }
  // Room left on the current page for one more row.
  int RoomLeft() const;

 private:
  const ITextMetrics& metrics_;
  TPageGeometry geometry_;
  TPageMode mode_;
  std::vector<TPage> pages_;
};

// A question's layout tool: turns the question into page rows.
class TLayoutTool {
 public:
  virtual ~TLayoutTool() = default;
  void SetQuestion(TQuestion* question) { question_ = question; }
  TQuestion* Question() const { return question_; }
  virtual void AddRows(TPageBuilder& pages) const = 0;

 protected:
  // The common rules: materials (notice for tables and pictures), explanations in analysis mode.
  bool AddMaterial(TPageBuilder& pages) const;
  // A material in rich text or HTML, through the bounded reader, paragraph by paragraph.
  void AddRichMaterial(TPageBuilder& pages) const;
  void AddExplanation(TPageBuilder& pages) const;
  void AddOptions(TPageBuilder& pages, bool multiple) const;
  void AddWritten(TPageBuilder& pages) const;

  TQuestion* question_ = nullptr;
};

class TTypeTool final : public TLayoutTool { public: void AddRows(TPageBuilder& pages) const override; };
class TListeningTool final : public TLayoutTool { public: void AddRows(TPageBuilder& pages) const override; };
class TBaseTool final : public TLayoutTool { public: void AddRows(TPageBuilder& pages) const override; };
class TWritingTool final : public TLayoutTool { public: void AddRows(TPageBuilder& pages) const override; };
class TInformationTool final : public TLayoutTool { public: void AddRows(TPageBuilder& pages) const override; };
class TQuickReadingTool final : public TLayoutTool { public: void AddRows(TPageBuilder& pages) const override; };
class TOrderTool final : public TLayoutTool { public: void AddRows(TPageBuilder& pages) const override; };
class TMultiChoiceTool final : public TLayoutTool { public: void AddRows(TPageBuilder& pages) const override; };

// The tool of a question type; nullptr for an unknown type.
std::unique_ptr<TLayoutTool> ToolForType(int type);

// Packs options into rows: option i of a row at x = i * (M + c + 2). Texts that do not fit on a
// line with their marker get a block of their own (kind OptionBlock).
std::vector<TPageRow> PackOptions(const ITextMetrics& metrics, const TPageGeometry& geometry, TQuestion& question, bool multiple);

}  // namespace zidezo::exercises
