// The sample board kept in the repository is exactly what its generator
// writes, so the generator stays the one source of its bytes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/dos/temp_tree.h"
#include "tests/e2e/program_runner.h"

namespace e2e {
namespace {

std::string ReadWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

TEST(SampleBoardTest, TheKeptFilesAreWhatTheGeneratorWrites) {
  dos::TempTree tree;
  ASSERT_FALSE(tree.Root().empty());
  ProgramRun run;
  run.program = MAKE_SAMPLE_BOARD_PATH;
  run.arguments = {tree.Path("board")};
  ASSERT_EQ(RunProgram(run).exitCode, 0);
  const std::string kept = std::string(SOURCE_DIR) + "/sample/board/";
  for (const char* name :
       {"TG/CONFIG.TG", "TG/DATA/FAREAS.DAT", "INCLUDE.LST", "EXCLUDE.LST", "HEADER.TXT"}) {
    SCOPED_TRACE(name);
    std::string generated = ReadWhole(tree.Path("board/") + name);
    EXPECT_FALSE(generated.empty());
    EXPECT_EQ(generated, ReadWhole(kept + name));
  }
}

}  // namespace
}  // namespace e2e
