/*
 * Sends each failed soft assertion to one handler installed for the whole program through an
 * atomic pointer. When no handler is installed, the failure is logged to standard error instead.
 */
#include "base/SoftAssert.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace zidezo {

namespace {

void LogFailure(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "Soft assertion \"%s\" failed at %s:%d\n", condition, file, line);
  std::fflush(stderr);
#ifdef ZIDEZO_SOFT_ASSERT_FATAL
  std::abort();
#endif
}

std::atomic<SoftAssertHandler> installed_handler{nullptr};

}  // namespace

SoftAssertHandler SetSoftAssertHandler(SoftAssertHandler handler) { return installed_handler.exchange(handler); }

void SoftAssertFailed(const char* condition, const char* file, int line) {
  // The handler is read once, so this call uses one handler even if another thread swaps it
  // meanwhile; nullptr selects LogFailure.
  const SoftAssertHandler handler = installed_handler.load();
  (handler != nullptr ? handler : LogFailure)(condition, file, line);
}

}  // namespace zidezo
