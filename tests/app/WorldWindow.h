#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "media/AudioOutput.h"
#include "shell/DataCenterLink.h"
#include "shell/MainWindow.h"
#include "views/ReciteWorld.h"

namespace zidezo::testing {

// The sound outputs the reciting worlds make, in the order made; with failing set they answer as
// a machine without a sound card does.
struct TVirtualOutputs {
  std::vector<TVirtualAudioOutput*> made;
  bool failing = false;
  app::TAudioOutputFactory Factory() {
    return [this] {
      auto output = std::make_unique<TVirtualAudioOutput>();
      output->failing = failing;
      made.push_back(output.get());
      return output;
    };
  }
};

// The main window of the logged-in learner with the world the factory makes, shown and started,
// without tray icon or hot key.
inline std::unique_ptr<app::TfrmZavoDuzade> OpenWorldWindow(app::TDataCenterLink& link, app::IDialogs& dialogs,
                                                            app::TWorldFactory factory) {
  app::TfrmZavoDuzade::TOptions options;
  options.data_root = link.DataRoot();
  options.world_factory = std::move(factory);
  options.use_tray = false;
  options.use_hot_key = false;
  auto window = std::make_unique<app::TfrmZavoDuzade>(link, dialogs, options);
  window->show();
  window->StartWorld();
  return window;
}

}  // namespace zidezo::testing
