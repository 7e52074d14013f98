#pragma once

// A soft assertion guards what only a programmer error can break (an unknown column name, a grid
// cell outside the grid, an unbalanced transaction). User errors are never asserted: they stay
// values with messages.
//
//   ZIDEZO_ASSERT(condition, action);
//
// When the condition is false, the failure is reported (condition, file and line) and then the
// action runs, so release builds recover:
//
//   ZIDEZO_ASSERT(field >= 0, return 0);
//   ZIDEZO_ASSERT(index < count, continue);
//   ZIDEZO_ASSERT(depth > 0, (void)0);   // report only
//
// How a failure is reported depends on the program:
// - by default the file and line go to standard error and the program goes on;
// - builds with ZIDEZO_SOFT_ASSERT_FATAL defined (the sanitizer build) abort after logging;
// - a test program installs a handler (SetSoftAssertHandler) that fails the running test.

namespace zidezo {

using SoftAssertHandler = void (*)(const char* condition, const char* file, int line);

// Replaces the handler of failed assertions for the whole program and returns the previous one;
// nullptr restores the default (log, then abort only in fatal builds).
SoftAssertHandler SetSoftAssertHandler(SoftAssertHandler handler);

// Reports one failed assertion through the installed handler. Called by the macro.
void SoftAssertFailed(const char* condition, const char* file, int line);

}  // namespace zidezo

#define ZIDEZO_ASSERT(condition, action)                               \
  if (condition) {                                                      \
  } else {                                                              \
    ::zidezo::SoftAssertFailed(#condition, __FILE__, __LINE__);         \
    action;                                                             \
  }                                                                     \
  do {                                                                  \
  } while (false)
