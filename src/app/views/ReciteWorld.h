#pragma once

#include <QPoint>
#include <memory>

#include "reciting/engine/QueueWorld.h"
#include "reciting/engine/ScreenModel.h"
#include "shell/WorldHost.h"
#include "views/EngineDevices.h"
#include "views/ScreenRenderer.h"

namespace zidezo {
class TDataCenter;
}

namespace zidezo::app {

// The reciting world inside the main window: the engine of the logged-in learner with the Qt
// devices, drawn by a screen renderer, fed by the window's keys, mouse and tool bar.
class TReciteWorld final : public IWorld {
 public:
  TReciteWorld(TDataCenter& center, TUser& user, TfrmZavoDuzade& window);
  ~TReciteWorld() override;

  const TUser* User() const override { return &user_; }
  void Start() override;
  void Redisplay() override;
  void KeyDown(int virtual_key, int modifiers) override;
  QColor BackgroundColour() const override;
  void UserActed() override;
  void ShowHint(const QString& text) override;
  void ChooseBook(QPoint global) override;
  void ShowManual() override;
  void ManageTips() override;

  TQueueWorld& Engine() { return *engine_; }
  TScreenModel& Screen() { return screen_; }
  TScreenRenderer& Renderer() { return *renderer_; }

 private:
  void SyncPageButtons();

  TDataCenter& center_;
  TUser& user_;
  TfrmZavoDuzade& window_;
  TScreenModel screen_;
  TQtTextMetrics metrics_;
  TQtTimers timers_;
  TQtEngineDialogs dialogs_;
  TQtEngineHost host_;
  std::unique_ptr<TScreenRenderer> renderer_;
  std::unique_ptr<TQueueWorld> engine_;
};

// The factory the program gives the main window: a world for the current learner.
TWorldFactory ReciteWorldFactory(TDataCenter& center);

}  // namespace zidezo::app
