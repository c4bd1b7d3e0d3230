// The advertisement as adscreen's screen model paints it, prompt included,
// for the end-to-end tests to hold what the built program shows against:
// the model in memory over the fake DOS, the same code as the program.
#pragma once

#include <cstdint>
#include <string>

#include "adscreen/adscreen.h"
#include "console/console.h"
#include "console/memory_output.h"
#include "gtest/gtest.h"
#include "rt/counted_string.h"
#include "rt/runtime.h"
#include "tests/common/run_to_halt.h"
#include "tests/fake_dos/fake_dos.h"

namespace e2e {

/// The advertisement painted on a clear screen of 25 rows, `columns` wide,
/// from the start of row `startRow` (counted from 0), and the key that ends
/// the run: the built-in one, or the file that holds `file`.
inline console::Screen PaintedInMemory(uint8_t columns = 80, uint8_t startRow = 0,
                                       const std::string& file = "") {
  dos::FakeDos dos;
  rt::StartRunTime(dos, 1024);
  adscreen::RunSettings settings;
  if (!file.empty()) {
    dos.AddFile("AD.TXT", file);
    settings.fileName = rt::MakeCounted("AD.TXT");
  }
  console::MemoryOutput output;
  output.SetStart(25, startRow, 0);
  output.SetColumns(columns);
  output.QueueKey('x');
  console::StartConsole(output);
  EXPECT_EQ(test_support::RunToHalt([&settings] { adscreen::RunAdscreen(settings); }), 0);
  console::CloseConsole();
  return console::CurrentScreen();
}

}  // namespace e2e
