#pragma once

#include <QColor>
#include <QPoint>
#include <QString>
#include <functional>
#include <memory>

namespace zidezo {
class TUser;
class TUserBook;
}

namespace zidezo::app {

class TfrmZavoDuzade;

// The reciting world the main window hosts: it owns the screen while a learner is logged in.
// The reciting world itself arrives later; until then the window runs without one.
class IWorld {
 public:
  virtual ~IWorld() = default;
  virtual const TUser* User() const = 0;
  virtual void Start() = 0;
  virtual void Redisplay() = 0;
  // A key-down: the Windows virtual key and the modifier set (4 for Ctrl).
  virtual void KeyDown(int virtual_key, int modifiers) = 0;
  virtual bool AllowHide() const { return true; }
  virtual QColor BackgroundColour() const = 0;
  // Any key or mouse press anywhere in the program (study time goes on).
  virtual void UserActed() {}
  // A right press or a double click on the window's body, its caption bar.
  virtual void CaptionMouse(bool /*right*/, bool /*twice*/) {}
  // A tool tip appeared: the world may show it in its status line.
  virtual void ShowHint(const QString& /*text*/) {}
  // The tool bar's "选择书本": the learner's books as a menu at the position.
  virtual void ChooseBook(QPoint /*global*/) {}
  // The tool bar's "查看使用手册": the manual.
  virtual void ShowManual() {}
  // The tool bar's "管理快捷键": the dialog choosing the shortcut tips of the command bar.
  virtual void ManageTips() {}
  // The tool bar's "使用时间统计": the learner's study time.
  virtual void ShowTimeStatistics() {}
  // The tool bar's "做练习": the test dialog, then the test it chose.
  virtual void StartExercise() {}
  // Before the learner switches or the program ends: false keeps everything as it is (a test
  // with answers not handed in asks first).
  virtual bool MayClose() { return true; }
  // The tool bar's "设置当前用户": the learner's setup dialog.
  virtual void SetupUser() {}
  // Book setup for one of the learner's word books (focus group 0: the full dialog); the modes
  // showing the book redo when its keys or records changed.
  virtual void OpenBookSetup(TUserBook& /*book*/, int /*focus_group*/) {}
};

// Creates the world for the window's current learner; returns null while there is no world.
using TWorldFactory = std::function<std::unique_ptr<IWorld>(TfrmZavoDuzade& window)>;

}  // namespace zidezo::app
