#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "learners/UserBook.h"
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

// The learner's word book of that name ("基础词汇（一）" is the ready learner's library book); none
// when he has no such book.
inline TUserBook* WordBookNamed(TUser& user, std::string_view name) {
  for (const auto& book : user.WordBooks()) {
    if (book->Name() == name) return book.get();
  }
  return nullptr;
}

}  // namespace zidezo::testing
