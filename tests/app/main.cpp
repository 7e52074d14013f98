#include "AppTestMain.h"

// The offscreen platform in CTest, unless the runner names another.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  return zidezo::testing::RunAppTests(argc, argv);
}
