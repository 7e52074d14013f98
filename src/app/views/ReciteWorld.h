#pragma once

#include <QDialog>
#include <QPoint>
#include <QTimer>
#include <functional>
#include <memory>

#include "reciting/engine/QueueWorld.h"
#include "reciting/engine/ScreenModel.h"
#include "audio/TestAudio.h"
#include "media/AudioInput.h"
#include "audio/WorldSound.h"
#include "dialogs/DialogHooks.h"
#include "dialogs/MailWindows.h"
#include "shell/WorldHost.h"
#include "views/EngineDevices.h"
#include "views/ScreenRenderer.h"
#include "views/ShowWordForm.h"

namespace zidezo {
class TDataCenter;
}

namespace zidezo::app {

class TfrmSetup;

// Makes the microphone of the speaking practice; an empty factory gives the machine's own.
using TAudioInputFactory = std::function<std::unique_ptr<IAudioInput>()>;

// The reciting world inside the main window: the engine of the logged-in learner with the Qt
// devices, drawn by a screen renderer, fed by the window's keys, mouse and tool bar.
class TReciteWorld final : public IWorld {
 public:
  // inputs makes the microphone of the speaking practice (null: the machine's own).
  TReciteWorld(TDataCenter& center, TUser& user, TfrmZavoDuzade& window,
               const TAudioOutputFactory& outputs = QtAudioOutputs(),
               const TAudioInputFactory& inputs = {});
  ~TReciteWorld() override;

  const TUser* User() const override { return &user_; }
  void Start() override;
  void Redisplay() override;
  void KeyDown(int virtual_key, int modifiers) override;
  QColor BackgroundColour() const override;
  void UserActed() override;
  void ShowHint(const QString& text) override;
  void CaptionMouse(bool right, bool twice) override { engine_->CaptionMouse(right, twice); }
  void ChooseBook(QPoint global) override;
  // "导入单词表…" of the book chooser's menu and of 设置 → 词库.
  void ImportWordList();
  void ShowManual() override;
  void ManageTips() override;
  void StartExercise() override;
  void ShowTimeStatistics() override;
  bool MayClose() override;
  // Runs the test dialog through the factory (tests script it); null runs the real dialog.
  std::function<int(QDialog& dialog)> RunDialog;
  void SetupUser() override;
  void OpenBookSetup(TUserBook& book, int focus_group) override;
  // The modal pieces of book setup and the algorithm editor; tests answer them by script.
  TDialogHooks BookSetupHooks = TDialogHooks::Real();
  // The learner's mail windows (the test mode's "发送", the paper manager's receive); tests give
  // them a fake network and answer their windows through Services().
  TMailWindows& Mail() { return *mail_; }
  // The setup dialog, made on first use and kept for the world's life (null before).
  TfrmSetup* SetupDialog() const { return setup_.get(); }

  TQueueWorld& Engine() { return *engine_; }
  TScreenModel& Screen() { return screen_; }
  TScreenRenderer& Renderer() { return *renderer_; }
  TWorldSound& Sound() { return *sound_; }
  TfrmShowWord& WordPopup() { return *word_popup_; }

 private:
  void SyncPageButtons();
  void RunSetup(int focus_group);

  TDataCenter& center_;
  TUser& user_;
  TfrmZavoDuzade& window_;
  TScreenModel screen_;
  TQtTextMetrics metrics_;
  TQtTimers timers_;
  TQtEngineDialogs dialogs_;
  TQtEngineHost host_;
  std::unique_ptr<TScreenRenderer> renderer_;
  std::unique_ptr<TWorldSound> sound_;
  std::unique_ptr<TTestAudio> test_audio_;  // outlives the engine, whose test modes hold it
  std::unique_ptr<TfrmShowWord> word_popup_;
  QTimer music_timer_;
  // The speaking practice's output and microphone; they outlive the engine, whose modes use them.
  std::unique_ptr<IAudioOutput> practice_output_;
  std::unique_ptr<IAudioInput> audio_input_;
  std::unique_ptr<TQueueWorld> engine_;
  std::unique_ptr<TfrmSetup> setup_;
  std::unique_ptr<TMailWindows> mail_;
};

// The factory the program gives the main window: a world for the current learner.
TWorldFactory ReciteWorldFactory(TDataCenter& center, TAudioOutputFactory outputs = QtAudioOutputs(),
                                 TAudioInputFactory inputs = {});

}  // namespace zidezo::app
