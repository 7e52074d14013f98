#pragma once

#include <gtest/gtest.h>

#include <string>

#include "MailServers.h"

namespace zidezo::testing {

// A test over the loopback mail servers; skipped, saying why, where they are not running.
class MailServersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string reason;
    auto running = RunningMailServers(reason);
    if (!running) GTEST_SKIP() << reason;
    servers = *running;
  }

  TMailServers servers;
};

}  // namespace zidezo::testing
