#pragma once

#include <gtest/gtest.h>

#include <QApplication>

#include "TestSupport.h"
#include "controls/Fonts.h"
#include "shell/Translations.h"

namespace zidezo::testing {

// Runs the app tests of a test program once its platform is chosen: widgets need one QApplication
// for the whole run, with the program's fonts and Chinese texts.
inline int RunAppTests(int argc, char** argv) {
  // Mail passwords of test learners go to their files under the test's data root, never into the
  // keyring of whoever runs the tests.
  qputenv("ZIDEZO_NO_KEYRING", "1");
  QApplication application(argc, argv);
  app::InstallFontSubstitutions();
  app::InstallQtTranslations(application);
  ::testing::InitGoogleTest(&argc, argv);
  InstallTestSoftAssertHandler();
  return RUN_ALL_TESTS();
}

}  // namespace zidezo::testing
