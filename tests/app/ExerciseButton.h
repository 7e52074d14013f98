#pragma once

#include <gtest/gtest.h>

#include <string>

#include "dialogs/NewTestDialog.h"
#include "dialogs/QuestionSuiteFrame.h"
#include "exercises/session/NewTestStrategy.h"
#include "shell/MainWindow.h"
#include "views/ReciteWorld.h"

namespace zidezo::testing {

// The learner presses the tool bar's exercise button and, in the test dialog, takes the paper of
// the bank (the one the dialog opens when empty). The test mode on top, or null.
inline exercises::TNewTestStrategy* TakePaperFromToolBar(app::TfrmZavoDuzade& window, app::TReciteWorld& world, int paper,
                                                        const std::string& bank = {}) {
  world.RunDialog = [paper, bank](QDialog& shown) {
    auto& test_dialog = static_cast<app::TfrmNewTest&>(shown);
    if (!bank.empty()) {
      EXPECT_TRUE(test_dialog.OpenBank(bank));
    }
    test_dialog.ShowPapers(true);
    EXPECT_TRUE(test_dialog.PaperManager()->Select(app::TFmeQuestionSuite::kPaper, paper));
    test_dialog.TakeTest();
    return test_dialog.result();
  };
  emit window.Button("btnExercise")->clicked();
  world.RunDialog = nullptr;
  return dynamic_cast<exercises::TNewTestStrategy*>(world.Engine().TopMode());
}

}  // namespace zidezo::testing
