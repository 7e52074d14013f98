#include "controls/SafeTextBrowser.h"

#include <QImage>
#include <QTextDocument>

namespace zidezo::app {
namespace {

// The picture of a "data:image/...;base64,..." address; null for anything else.
QImage DataPicture(const QUrl& name) {
  if (name.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) != 0) return {};
  const QByteArray address = name.toEncoded();
  const qsizetype comma = address.indexOf(',');
  if (comma < 0) return {};
  const QByteArray header = address.left(comma).toLower();
  if (!header.startsWith("data:image/")) return {};
  const QByteArray payload = QByteArray::fromPercentEncoding(address.mid(comma + 1));
  return QImage::fromData(header.endsWith(";base64") ? QByteArray::fromBase64(payload) : payload);
}

}  // namespace

TSafeTextBrowser::TSafeTextBrowser(QWidget* parent) : QTextBrowser(parent) {
  setOpenLinks(false);
  setOpenExternalLinks(false);
}

QVariant TSafeTextBrowser::loadResource(int type, const QUrl& name) {
  if (type == QTextDocument::ImageResource) {
    const QImage picture = DataPicture(name);
    if (!picture.isNull()) return picture;
    // A blank picture rather than nothing: with nothing, the view would try the address as a file.
    QImage blank(1, 1, QImage::Format_ARGB32);
    blank.fill(Qt::transparent);
    return blank;
  }
  if (type == QTextDocument::StyleSheetResource) return QString();
  return QByteArray(" ");
}

}  // namespace zidezo::app
