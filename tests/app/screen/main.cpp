#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "AppTestMain.h"

// The program's windows on the smallest screen it supports: one offscreen screen of 1280 x 800.
int main(int argc, char** argv) {
  QTemporaryDir folder;
  const QString config = QDir(folder.path()).filePath("screen.json");
  QFile file(config);
  if (!file.open(QIODevice::WriteOnly)) return 1;
  file.write(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 1280, "height": 800,
                "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
  file.close();
  qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toUtf8());
  return zidezo::testing::RunAppTests(argc, argv);
}
