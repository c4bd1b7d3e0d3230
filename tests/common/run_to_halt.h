// Running a piece of a program until it halts, over the fake DOS, whose
// Terminate throws the exit code back to the test.
#pragma once

#include "tests/fake_dos/fake_dos.h"

namespace test_support {

/// Runs `step`; the exit code of the halt that ended it, or -1 when it
/// returned instead.
template <typename Step>
int RunToHalt(Step step) {
  try {
    step();
  } catch (const dos::FakeExit& exit) {
    return exit.code;
  }
  return -1;
}

}  // namespace test_support
