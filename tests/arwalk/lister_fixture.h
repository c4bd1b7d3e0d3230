// A lister run over the fake DOS and the in-memory screen: set up files,
// environment and arguments, run the main routine to its halt, then look
// at the exit code, the screen, the files and the calls made.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arwalk/arwalk.h"
#include "console/console.h"
#include "console/memory_output.h"
#include "rt/runtime.h"
#include "tests/common/run_to_halt.h"
#include "tests/fake_dos/fake_dos.h"
#include "tools/board_records.h"

namespace arwalk_test {

inline constexpr uint32_t kListerPool = 150000;

class ListerFixture : public ::testing::Test {
 protected:
  dos::FakeDos dos;
  console::MemoryOutput output;

  /// Starts the run time, console and modules, as the program's entry does.
  void StartLister(uint32_t pool = kListerPool) {
    rt::StartRunTime(dos, pool);
    output.SetStart(25, 0, 0);
    console::StartConsole(output);
    arwalk::StartModules();
  }

  /// Runs the whole program with `arguments`; returns its exit code.
  int RunLister(const std::vector<std::string>& arguments, uint32_t pool = kListerPool) {
    dos.SetArguments(arguments);
    StartLister(pool);
    return Halted([] { arwalk::RunArwalk(); });
  }

  /// Runs `step` until the program halts; -1 when it returns instead.
  template <typename Step>
  int Halted(Step step) {
    return test_support::RunToHalt(step);
  }

  /// A board whose CONFIG.TG lies in C:\TG (named by TELEGARD) and whose
  /// data directory is C:\TG\DATA\, holding the given areas.
  void AddBoard(const std::vector<std::string>& areaRecords) {
    dos.SetEnv("TELEGARD", "C:\\TG");
    dos.AddDirectory("C:\\TG");
    dos.AddDirectory("C:\\TG\\DATA");
    dos.AddFile("C:\\TG\\CONFIG.TG", board_records::ConfigRecord("C:\\TG\\DATA\\"));
    std::string table;
    for (const std::string& record : areaRecords) table += record;
    dos.AddFile("C:\\TG\\DATA\\FAREAS.DAT", table);
  }

  /// Screen row `row` (from 0) as text, trailing blanks dropped.
  std::string ScreenRow(int row) const {
    const console::Screen& screen = console::CurrentScreen();
    std::string text;
    for (int column = 0; column < console::kColumns; ++column) {
      text += static_cast<char>(screen.At(row, column).character);
    }
    return text.erase(text.find_last_not_of(' ') + 1);
  }

  /// Every row of the screen down to the cursor's, as text.
  std::vector<std::string> ScreenLines() const {
    std::vector<std::string> lines;
    for (int row = 0; row < console::CurrentScreen().cursorRow; ++row) {
      lines.push_back(ScreenRow(row));
    }
    return lines;
  }
};

}  // namespace arwalk_test
