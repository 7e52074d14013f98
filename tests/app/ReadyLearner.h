#pragma once

#include <gtest/gtest.h>

#include <string>

#include "shell/DataCenterLink.h"

namespace zidezo::testing {

// Opens the link's new installation and logs its ready learner "学生" in.
inline ::testing::AssertionResult LoginReadyLearner(app::TDataCenterLink& link) {
  std::string error;
  if (!link.Open(error)) return ::testing::AssertionFailure() << error;
  const int student = static_cast<int>(link.LearnerNames().indexOf("学生"));
  if (student < 0) return ::testing::AssertionFailure() << "no learner 学生";
  if (!link.Login(student, "")) return ::testing::AssertionFailure() << "学生 cannot log in";
  return ::testing::AssertionSuccess();
}

}  // namespace zidezo::testing
