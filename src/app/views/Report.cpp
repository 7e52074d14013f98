#include "views/Report.h"

#include <QApplication>
#include <QBuffer>
#include <QDate>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QMessageBox>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>
#include <algorithm>
#include <cmath>

#include "controls/Fonts.h"
#include "exercises/files/FileNames.h"

namespace zidezo::app {

namespace {

// The page in report units (1/96 inch): a header band, rows of 20 units, a footer band.
constexpr double kHeaderHeight = 24;
constexpr double kRowHeight = 20;
constexpr double kFooterHeight = 30;
constexpr double kColumnGap = 24;
constexpr double kWordWidth = 125;    // the word memo
constexpr double kNumberWidth = 40;   // the sentence number memo
constexpr double kMemoPadding = 3;

// Chinese on paper comes from a face whose characters map back to one code point each: the PDF's
// text must read back as written, and Noto CJK shares its glyphs with the Kangxi radicals, so that
// "一" would be copied out of the PDF as "⼀".
QFont ReportFont(const TFontSpec& spec) {
  const QString face = QString::fromStdString(spec.name);
  const QString latin = face == kPhoneticFace ? QStringLiteral("Charis SIL") : QStringLiteral("Liberation Sans");
  QFont font(face);
  font.setFamilies({latin, face, QStringLiteral("DejaVu Sans"), QStringLiteral("WenQuanYi Micro Hei"),
                    QStringLiteral("Noto Sans CJK SC")});
  font.setPixelSize(spec.size);
  font.setBold(spec.bold);
  // Letter spacing turns ligatures off: a ligature glyph ("fi" of the phonetic face) has no single
  // character behind it, and the PDF's text would lose those letters.
  font.setLetterSpacing(QFont::AbsoluteSpacing, 0.02);  // the smallest step Qt keeps
  return font;
}

QString ToQt(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// One printed row, whatever the report: the bold memo at the left, the line, and the transcription
// drawn over the blank room the line leaves for it.
struct TReportLine {
  QString left;
  QString text;
  QString symbol;
  bool first_line = false;
};

struct TReportKind {
  double left_width = kWordWidth;
  QString empty_message;
};

std::vector<TReportLine> Lines(const std::vector<TWordPrintRow>& rows) {
  std::vector<TReportLine> lines;
  lines.reserve(rows.size());
  for (const auto& row : rows) {
    lines.push_back({ToQt(row.word_name), ToQt(row.word_trans), ToQt(row.word_symbol), row.first_line});
  }
  return lines;
}

std::vector<TReportLine> Lines(const std::vector<TSentencePrintRow>& rows) {
  std::vector<TReportLine> lines;
  lines.reserve(rows.size());
  for (const auto& row : rows) {
    lines.push_back({row.number > 0 ? QString::number(row.number) : QString(), ToQt(row.content), QString(),
                     row.first_line});
  }
  return lines;
}

const TReportKind kWordReport{kWordWidth, QStringLiteral("没有要打印的单词。")};
const TReportKind kSentenceReport{kNumberWidth, QStringLiteral("没有要打印的句子。")};

// A face of the report with its metrics, made once per report: making metrics is costly.
struct TReportFace {
  explicit TReportFace(const TFontSpec& spec) : font(ReportFont(spec)), metrics(font) {}
  QFont font;
  QFontMetricsF metrics;
};

// Draws the text left-aligned in the box, smaller when it is wider than the box, never cut.
void DrawFitted(QPainter& painter, const TReportFace& face, const QRectF& box, const QString& text) {
  if (text.isEmpty()) return;
  painter.setFont(face.font);
  const double width = face.metrics.horizontalAdvance(text);
  const double factor = width > box.width() && width > 0 ? box.width() / width : 1.0;
  painter.save();
  painter.translate(box.left(), box.center().y());
  painter.scale(factor, factor);
  painter.drawText(QRectF(0, -box.height() / (2 * factor), width + 1, box.height() / factor),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, text);
  painter.restore();
}

struct TReportFonts {
  TReportFace bold{TFontSpec{kPrintTextFont.name, kPrintTextFont.size, true}};
  TReportFace text{kPrintTextFont};
  TReportFace phonetic{kPrintPhoneticFont};
};

void DrawLine(QPainter& painter, const TReportFonts& fonts, const TReportLine& line, double x, double y,
              const TReportKind& kind) {
  const QFont& text_font = fonts.text.font;
  DrawFitted(painter, fonts.bold, QRectF(x, y, kind.left_width - kMemoPadding, kRowHeight), line.left);
  const double text_x = x + kind.left_width + 1;
  const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip;
  painter.setFont(text_font);
  // The transcription stands in the room between "[ " and "]"; the line is drawn in its three
  // pieces so that the PDF's text reads in order.
  const qsizetype close = line.text.indexOf(']');
  if (line.symbol.isEmpty() || !line.text.startsWith(QStringLiteral("[ ")) || close < 2) {
    painter.drawText(QRectF(text_x, y, 2000, kRowHeight), flags, line.text);
    return;
  }
  const QFontMetricsF& metrics = fonts.text.metrics;
  const double opening = metrics.horizontalAdvance(QStringLiteral("[ "));
  const double room = metrics.horizontalAdvance(line.text.mid(2, close - 2));
  painter.drawText(QRectF(text_x, y, opening, kRowHeight), flags, QStringLiteral("[ "));
  DrawFitted(painter, fonts.phonetic, QRectF(text_x + opening, y, std::max(room, 1.0), kRowHeight), line.symbol);
  painter.setFont(text_font);
  painter.drawText(QRectF(text_x + opening + room, y, 2000, kRowHeight), flags, line.text.mid(close));
}

int Render(QPagedPaintDevice& device, const std::vector<TReportLine>& lines, const TReportOptions& options,
           const TReportKind& kind) {
  QPainter painter;
  if (!painter.begin(&device)) return 0;
  const TPrintLayout layout = options.layout.Normalised();
  const int columns = layout.columns;
  const double column_width = kind.left_width + 1 + layout.WrapWidth();
  const double needed = columns * column_width + (columns - 1) * kColumnGap;
  const double unit = device.logicalDpiX() / 96.0;
  // Two columns of A4 are wider than the page: the whole page is drawn smaller.
  const double scale = unit * std::min(1.0, device.width() / unit / needed);
  painter.scale(scale, scale);
  const double width = device.width() / scale;
  const double height = device.height() / scale;
  const int rows_per_column = std::max(1, static_cast<int>((height - kHeaderHeight - kFooterHeight) / kRowHeight));

  std::vector<bool> first_lines;
  first_lines.reserve(lines.size());
  for (const auto& line : lines) first_lines.push_back(line.first_line);
  const auto pages = Paginate(first_lines, rows_per_column, columns);
  const TReportFonts fonts;
  const QFont& memo_font = fonts.text.font;
  for (std::size_t page = 0; page < pages.size(); ++page) {
    if (page > 0) device.newPage();
    painter.setFont(memo_font);
    for (int column = 0; column < columns; ++column) {
      const double x = column * (column_width + kColumnGap);
      const QRectF band(x, 0, column_width, kHeaderHeight);
      // Each column is a page of the list when cut apart: the sheet's columns count on from the
      // sheets before (1 and 2, then 3 and 4).
      const QString number = QString::number(page * static_cast<std::size_t>(columns) + static_cast<std::size_t>(column) + 1);
      if (layout.date) painter.drawText(band, Qt::AlignRight | Qt::AlignVCenter, options.date);
      if (layout.page_number) {
        painter.drawText(QRectF(x, height - kFooterHeight, column_width, kFooterHeight),
                         Qt::AlignRight | Qt::AlignVCenter, number);
      }
      const TPrintColumnRows& rows = pages[page].columns[static_cast<std::size_t>(column)];
      for (std::size_t row = 0; row < rows.count; ++row) {
        DrawLine(painter, fonts, lines[rows.first + row], x, kHeaderHeight + row * kRowHeight, kind);
      }
    }
    painter.setFont(memo_font);
    painter.drawText(QRectF(0, height - kFooterHeight, width, kFooterHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     options.footer);
    if (lines.empty()) {
      painter.drawText(QRectF(0, kHeaderHeight, column_width, kRowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                       kind.empty_message);
    }
  }
  painter.end();
  return static_cast<int>(pages.size());
}

QPageSize PageSizeOf(const TPrintLayout& layout) {
  return QPageSize(layout.paper == TPaper::kA5 ? QPageSize::A5 : QPageSize::A4);
}

const QMarginsF kMargins(12, 12, 12, 12);

// The file appears only complete: the pages are made in memory, then written to a temporary file
// beside it with every write and the flush to disk checked, and only then take the file's name. A
// device or folder of that name is refused rather than replaced.
int ToPdf(const std::vector<TReportLine>& lines, const TReportOptions& options, const TReportKind& kind,
           const QString& file, QString& error) {
  const QFileInfo target(file);
  if (target.exists() && !target.isFile()) {
    error = QStringLiteral("无法写入文件：%1 不是普通文件").arg(file);
    return 0;
  }
  QByteArray pdf;
  int pages = 0;
  {
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setCreator(QStringLiteral("Zidezo"));
    writer.setResolution(300);
    writer.setPageSize(PageSizeOf(options.layout));
    writer.setPageMargins(kMargins, QPageLayout::Millimeter);
    pages = Render(writer, lines, options, kind);
  }
  std::string failure;
  if (pages == 0) {
    error = QStringLiteral("无法写入文件：%1").arg(file);
    return 0;
  }
  if (!exercises::WriteFileWhole(file.toStdString(), std::string_view(pdf.constData(), static_cast<std::size_t>(pdf.size())), failure)) {
    error = QString::fromStdString(failure);
    return 0;
  }
  return pages;
}

// The preview window of the lines; it owns its printer and its copy of the lines.
std::unique_ptr<QPrintPreviewDialog> MakePreview(std::vector<TReportLine> lines, const TReportOptions& options,
                                                 const TReportKind& kind, QWidget* parent) {
  auto* printer = new QPrinter(QPrinter::HighResolution);
  printer->setPageSize(PageSizeOf(options.layout));
  printer->setPageMargins(kMargins, QPageLayout::Millimeter);
  auto preview = std::make_unique<QPrintPreviewDialog>(printer, parent);
  QObject::connect(preview.get(), &QObject::destroyed, [printer] { delete printer; });
  preview->setWindowTitle(QStringLiteral("打印预览"));
  auto shared = std::make_shared<const std::vector<TReportLine>>(std::move(lines));
  QObject::connect(preview.get(), &QPrintPreviewDialog::paintRequested, [shared, options, kind](QPrinter* target) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Render(*target, *shared, options, kind);
    QApplication::restoreOverrideCursor();
  });
  if (auto* tools = preview->findChild<QToolBar*>()) {
    tools->addSeparator();
    QAction* pdf = tools->addAction(QStringLiteral("PDF"));
    pdf->setObjectName(QStringLiteral("actionPdf"));
    pdf->setToolTip(QStringLiteral("保存为 PDF 文件"));
    QPrintPreviewDialog* window = preview.get();
    QObject::connect(pdf, &QAction::triggered, window, [window, shared, options, kind] {
      const QString file = QFileDialog::getSaveFileName(window, QStringLiteral("保存为 PDF"), QString(),
                                                        QStringLiteral("PDF 文件 (*.pdf)"));
      if (file.isEmpty()) return;
      QString error;
      QApplication::setOverrideCursor(Qt::WaitCursor);
      const bool written = ToPdf(*shared, options, kind, file, error) > 0;
      QApplication::restoreOverrideCursor();
      if (!written) QMessageBox::warning(window, QStringLiteral("提醒"), error);
    });
  }
  return preview;
}

}  // namespace

TReportOptions ReportOptions(const TPrintLayout& layout) {
  TReportOptions options;
  options.layout = layout;
  options.date = QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
  options.footer = QStringLiteral("Zidezo");
  return options;
}

int TReportMetrics::LineCount(const TFontSpec& font, int width, std::string_view text) const {
  return static_cast<int>(WrapLines(*this, font, width, text).size());
}

TReportMetrics::TFace& TReportMetrics::FaceOf(const TFontSpec& font) const {
  for (TFace& face : faces_) {
    if (face.spec.name == font.name && face.spec.size == font.size && face.spec.bold == font.bold) return face;
  }
  faces_.push_back(TFace{font, std::make_shared<QFontMetricsF>(ReportFont(font)), {}});
  return faces_.back();
}

int TReportMetrics::LineHeight(const TFontSpec& font) const {
  return static_cast<int>(std::ceil(FaceOf(font).metrics->lineSpacing()));
}

int TReportMetrics::TextWidth(const TFontSpec& font, std::string_view text) const {
  constexpr std::size_t kKeptWidths = 1 << 16;  // a bound for very long lists
  TFace& face = FaceOf(font);
  const std::string key(text);
  if (const auto found = face.widths.find(key); found != face.widths.end()) return found->second;
  const int width = static_cast<int>(std::ceil(face.metrics->horizontalAdvance(ToQt(text))));
  if (face.widths.size() >= kKeptWidths) face.widths.clear();
  face.widths.emplace(key, width);
  return width;
}

int TReportMetrics::CharacterAt(const TFontSpec&, int, std::string_view, int, int) const { return -1; }

void TdmReport::PrintWords(const std::vector<TWordPrintRow>& rows, const TReportOptions& options, QWidget* parent) {
  WordsPreview(rows, options, parent)->exec();
}

void TdmReport::PrintSentences(const std::vector<TSentencePrintRow>& rows, const TReportOptions& options,
                               QWidget* parent) {
  MakePreview(Lines(rows), options, kSentenceReport, parent)->exec();
}

std::unique_ptr<QPrintPreviewDialog> TdmReport::WordsPreview(const std::vector<TWordPrintRow>& rows,
                                                             const TReportOptions& options, QWidget* parent) {
  return MakePreview(Lines(rows), options, kWordReport, parent);
}

int TdmReport::WordsToPdf(const std::vector<TWordPrintRow>& rows, const TReportOptions& options, const QString& file,
                           QString& error) {
  return ToPdf(Lines(rows), options, kWordReport, file, error);
}

int TdmReport::SentencesToPdf(const std::vector<TSentencePrintRow>& rows, const TReportOptions& options,
                               const QString& file, QString& error) {
  return ToPdf(Lines(rows), options, kSentenceReport, file, error);
}

int TdmReport::RenderWords(QPagedPaintDevice& device, const std::vector<TWordPrintRow>& rows,
                           const TReportOptions& options) {
  return Render(device, Lines(rows), options, kWordReport);
}

int TdmReport::RenderSentences(QPagedPaintDevice& device, const std::vector<TSentencePrintRow>& rows,
                               const TReportOptions& options) {
  return Render(device, Lines(rows), options, kSentenceReport);
}

}  // namespace zidezo::app
