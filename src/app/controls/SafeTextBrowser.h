#pragma once

#include <QTextBrowser>

namespace zidezo::app {

// A text view for documents the program did not write (received papers, articles, dictionary
// pages): whatever address a document names, nothing outside it is ever opened. Pictures in data
// addresses are shown; every other request gets an empty answer, so Qt does not fall back to
// reading the address as a file either.
class TSafeTextBrowser : public QTextBrowser {
  Q_OBJECT
 public:
  explicit TSafeTextBrowser(QWidget* parent = nullptr);
  QVariant loadResource(int type, const QUrl& name) override;
};

}  // namespace zidezo::app
