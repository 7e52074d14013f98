/*
 * Loads Qt's own Simplified Chinese catalogue and installs it once per process. It tries the
 * combined "qt" catalogue first and "qtbase" second.
 */
#include "shell/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace zidezo::app {

bool InstallQtTranslations(QCoreApplication& application) {
  static QTranslator* installed = nullptr;
  // The static pointer records a successful install, so later calls return true without loading
  // again.
  if (installed != nullptr) return true;
  auto translator = std::make_unique<QTranslator>(&application);
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  const QLocale chinese(QLocale::Chinese, QLocale::China);
  // "qt" gathers the catalogues of every Qt module; "qtbase" alone still has the buttons.
  if (!translator->load(chinese, QStringLiteral("qt"), QStringLiteral("_"), folder) &&
      !translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
    return false;
  }
  if (!QCoreApplication::installTranslator(translator.get())) return false;
  // The translator is released only after it has been installed. On any earlier failure the
  // unique_ptr deletes it. Once released, the application, its parent, owns it.
  installed = translator.release();
  return true;
}

}  // namespace zidezo::app
