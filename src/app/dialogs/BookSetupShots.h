#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace zidezo {
class TDataCenter;
class TUser;
}  // namespace zidezo

namespace zidezo::app {

// The whole screen as it shows now, into a file (the windows where they lie on it).
void SaveScreen(const QString& file);

// The screenshots of book setup and the algorithm editor: the screen with it (screen-book-setup.png),
// every page of "单词书本设置" (book-setup-1.png .. book-setup-5.png), the state dialog (state-info.png), the algorithm editor
// with its test panel (algorithm-editor.png) and its colour scheme (algorithm-format.png), for the
// learner's first word book with items. save grabs one window into a file.
void SaveBookSetupShots(TDataCenter& center, TUser& user, QWidget* parent, const QString& folder,
                        const std::function<void(QWidget&, const QString&)>& save);

}  // namespace zidezo::app
