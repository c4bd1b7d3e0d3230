// The shared pseudo-terminal for the console's host tests, with its
// writes and size checked by the test framework.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/common/pseudo_terminal.h"

namespace console_test {

class PseudoTerminal : public test_support::PseudoTerminal {
 public:
  void Type(const std::string& bytes) const {
    ASSERT_TRUE(test_support::PseudoTerminal::Type(bytes)) << "typed in full";
  }
  void SetRows(unsigned short rows) const { ASSERT_TRUE(SetSize(rows, 80)); }
};

}  // namespace console_test
