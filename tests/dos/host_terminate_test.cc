// The programs' own terminate handler, linked into this binary as into
// each program: one line to standard error, then SIGABRT.
#include <gtest/gtest.h>

#include <csignal>
#include <exception>
#include <string>

namespace {

// Reads past the end of an empty string, which throws std::out_of_range
// from the C++ library, where nothing can catch it.
void ThrowThroughNoexcept() noexcept {
  const std::string empty;
  static_cast<void>(empty.at(1));
}

TEST(HostTerminateDeathTest, UncaughtExceptionNamesItsTypeOnOneLineAndAborts) {
  EXPECT_EXIT(ThrowThroughNoexcept(), testing::KilledBySignal(SIGABRT),
              "^terminate called after throwing St12out_of_range\n$");
}

TEST(HostTerminateDeathTest, TerminateWithoutExceptionSaysSoAndAborts) {
  EXPECT_EXIT(std::terminate(), testing::KilledBySignal(SIGABRT),
              "^terminate called without an active exception\n$");
}

}  // namespace
