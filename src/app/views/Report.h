#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/TextMetrics.h"
#include "printing/PrintSettings.h"
#include "printing/PrintTable.h"

class QFontMetricsF;
class QPagedPaintDevice;
class QPrintPreviewDialog;
class QWidget;

namespace zidezo::app {

// What a report prints around its rows: the page, the date and page-number memos, the footer.
struct TReportOptions {
  TPrintLayout layout;
  QString date;    // "yyyy/MM/dd", printed when layout.date is on
  QString footer;  // at the left of every page's footer
};

// The options of a print run today, with the program's footer text.
TReportOptions ReportOptions(const TPrintLayout& layout);

// Measures print-table text in the report's fonts (sizes are pixel heights), as the pages draw it.
class TReportMetrics final : public ITextMetrics {
 public:
  int LineCount(const TFontSpec& font, int width, std::string_view text) const override;
  int LineHeight(const TFontSpec& font) const override;
  int TextWidth(const TFontSpec& font, std::string_view text) const override;
  int CharacterAt(const TFontSpec& font, int width, std::string_view text, int x, int y) const override;

 private:
  // The metrics of each face measured so far: a build measures thousands of pieces, switching
  // between the text and the phonetic face for every word, and making a face's metrics is costly.
  // Widths are kept too: the room for a transcription is measured as runs of spaces that every
  // word of a list measures again.
  struct TFace {
    TFontSpec spec;
    std::shared_ptr<QFontMetricsF> metrics;
    std::unordered_map<std::string, int> widths;
  };
  TFace& FaceOf(const TFontSpec& font) const;
  mutable std::vector<TFace> faces_;
};

// The report of the print windows: lays the print table out in pages (header with the date, rows
// in one or two columns, footer with the footer text and the page number) on a printer, a preview
// or a PDF file.
class TdmReport {
 public:
  // Opens the preview of the rows (print, page setup, zoom and "PDF"); returns when it closes.
  static void PrintWords(const std::vector<TWordPrintRow>& rows, const TReportOptions& options, QWidget* parent);
  static void PrintSentences(const std::vector<TSentencePrintRow>& rows, const TReportOptions& options,
                             QWidget* parent);
  // The preview window PrintWords runs, not yet shown (screenshots).
  static std::unique_ptr<QPrintPreviewDialog> WordsPreview(const std::vector<TWordPrintRow>& rows,
                                                           const TReportOptions& options, QWidget* parent);

  // Writes the pages into a PDF file; the page count, or 0 with the reason when the file cannot be
  // written.
  static int WordsToPdf(const std::vector<TWordPrintRow>& rows, const TReportOptions& options, const QString& file,
                         QString& error);
  static int SentencesToPdf(const std::vector<TSentencePrintRow>& rows, const TReportOptions& options,
                             const QString& file, QString& error);

  // Draws the pages on a device that has just been opened for painting; the page count.
  static int RenderWords(QPagedPaintDevice& device, const std::vector<TWordPrintRow>& rows,
                         const TReportOptions& options);
  static int RenderSentences(QPagedPaintDevice& device, const std::vector<TSentencePrintRow>& rows,
                             const TReportOptions& options);
};

}  // namespace zidezo::app
