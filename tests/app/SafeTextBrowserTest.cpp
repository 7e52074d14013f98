#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QStringList>
#include <QTextDocument>

#include "TestSupport.h"
#include "base/HtmlFilter.h"
#include "controls/SafeTextBrowser.h"

namespace zidezo::app {
namespace {

// The safe view, recording every address it is asked for.
class TRecordingBrowser : public TSafeTextBrowser {
 public:
  QVariant loadResource(int type, const QUrl& name) override {
    requests.append(name.toString());
    return TSafeTextBrowser::loadResource(type, name);
  }
  QStringList requests;
};

// Watches one file for being opened or read, as strace would show it.
class TFileWatch {
 public:
  explicit TFileWatch(const std::string& path) : handle_(inotify_init1(IN_NONBLOCK)) {
    inotify_add_watch(handle_, path.c_str(), IN_OPEN | IN_ACCESS);
  }
  ~TFileWatch() { close(handle_); }
  bool Touched() const {
    alignas(inotify_event) char events[4096];
    return read(handle_, events, sizeof events) > 0;
  }

 private:
  int handle_;
};

QString DataAddress(const QImage& picture) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

// A received paper named a picture on the disk in spellings the old filter missed, or /dev/zero,
// which was read until the program died. The view asks for each address and gets nothing from
// outside the document, whether or not the filter ran first; a data picture is shown.
TEST(SafeTextBrowser, AReceivedPaperNamingLocalFilesOpensNothingOutsideTheDocument) {
  testing::TemporaryFolder folder;
  const std::string secret = (folder.Path() / "secret.png").string();
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(QString::fromStdString(secret)));
  struct Case {
    const char* name;
    QString html;
  };
  const QString path = QString::fromStdString(secret);
  const Case cases[] = {
      {"blanks around the equals sign", QStringLiteral("<p>a<img src = \"%1\">b</p>").arg(path)},
      {"capitals and line ends", QStringLiteral("<p>a<IMG\nSRC\n=\n\"file://%1\">b</p>").arg(path)},
      {"background attribute", QStringLiteral("<table background=\"%1\"><tr><td>a</td></tr></table>").arg(path)},
      {"css url", QStringLiteral("<p style=\"background-image: url(%1)\">a</p>").arg(path)},
      {"the endless device", QStringLiteral("<p>a<img src=\"/dev/zero\">b</p>")},
  };
  for (const bool filtered : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (filtered ? ", filtered" : ", unfiltered"));
      const TFileWatch watch(secret);
      TRecordingBrowser view;
      view.resize(300, 200);
      view.setHtml(filtered ? QString::fromStdString(FilterHtml(c.html.toStdString())) : c.html);
      view.show();
      QApplication::processEvents();
      view.grab();
      EXPECT_FALSE(watch.Touched());
      if (!filtered && QString(c.name) != "css url") {
        EXPECT_FALSE(view.requests.isEmpty()) << "the view asked";
      }
    }
  }
  TSafeTextBrowser view;
  const QString address = DataAddress(picture);
  view.setHtml(QStringLiteral("<img src=\"%1\">").arg(address));
  const QImage shown = view.document()->resource(QTextDocument::ImageResource, QUrl(address)).value<QImage>();
  EXPECT_EQ(shown.size(), QSize(8, 8));
  EXPECT_EQ(shown.pixelColor(0, 0), QColor(Qt::red));
}

}  // namespace
}  // namespace zidezo::app
