#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AdminProcess.h"
#include "TestSupport.h"
#include "learners/NewInstallation.h"

namespace zidezo::testing {

// zidezo-admin on a new installation of its own, run as a process the way a user runs it.
class AdminCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(EnsureInstallation(paths, error)) << error;
  }

  TRun Admin(std::vector<std::string> arguments) {
    arguments.insert(arguments.end(), {"--home", paths.root.string()});
    return RunAdmin(arguments, folder.File("out"), folder.File("err"));
  }

  TemporaryFolder folder;
  DataPaths paths{folder.Path() / "home"};
};

}  // namespace zidezo::testing
