#pragma once

class QCoreApplication;

namespace zidezo::app {

// Qt's own texts (standard buttons such as "确定" and "取消", its file, colour and print dialogs)
// in Simplified Chinese, from the translations installed with Qt. False when they are not
// installed: Qt then speaks English and the program still runs. Safe to call more than once.
bool InstallQtTranslations(QCoreApplication& application);

}  // namespace zidezo::app
