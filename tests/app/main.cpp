#include <gtest/gtest.h>

#include <QApplication>

#include "TestSupport.h"
#include "controls/Fonts.h"
#include "shell/Translations.h"

// Widgets need one QApplication for the whole run (offscreen platform in CTest).
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Mail passwords of test learners go to their files under the test's data root, never into the
  // keyring of whoever runs the tests.
  qputenv("ZIDEZO_NO_KEYRING", "1");
  QApplication application(argc, argv);
  zidezo::app::InstallFontSubstitutions();
  zidezo::app::InstallQtTranslations(application);
  ::testing::InitGoogleTest(&argc, argv);
  zidezo::testing::InstallTestSoftAssertHandler();
  return RUN_ALL_TESTS();
}
