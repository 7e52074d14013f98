#include <gtest/gtest.h>

#include "TestSupport.h"

// The main of every core test program: programmer errors caught by soft assertions fail the test.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  zidezo::testing::InstallTestSoftAssertHandler();
  return RUN_ALL_TESTS();
}
