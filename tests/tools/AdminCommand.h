#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "learners/NewInstallation.h"

namespace zidezo::testing {

struct TRun {
  int exit = -1;
  std::string out, err;
};

inline std::string Quoted(const std::string& argument) {
  std::string quoted = "'";
  for (char character : argument) quoted += character == '\'' ? std::string("'\\''") : std::string(1, character);
  return quoted + "'";
}

inline std::string ReadAll(const std::string& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// zidezo-admin on a new installation of its own, run as a process the way a user runs it.
class AdminCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(EnsureInstallation(paths, error)) << error;
  }

  TRun Admin(const std::vector<std::string>& arguments) {
    std::string command = Quoted(ZIDEZO_ADMIN);
    for (const std::string& argument : arguments) command += " " + Quoted(argument);
    command += " --home " + Quoted(paths.root.string());
    command += " >" + Quoted(folder.File("out")) + " 2>" + Quoted(folder.File("err"));
    const int status = std::system(command.c_str());
    TRun run;
    run.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadAll(folder.File("out"));
    run.err = ReadAll(folder.File("err"));
    return run;
  }

  TemporaryFolder folder;
  DataPaths paths{folder.Path() / "home"};
};

}  // namespace zidezo::testing
