// The sample board kept in the repository is exactly what its generator
// writes, so the generator stays the one source of its bytes.
#include <dirent.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

// The names in `directory` besides "." and "..", or -1 when it cannot be read.
int EntryCount(const std::string& directory) {
  DIR* stream = opendir(directory.c_str());
  if (stream == nullptr) return -1;
  int count = 0;
  while (const dirent* entry = readdir(stream)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) ++count;
  }
  closedir(stream);
  return count;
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

// Asked for help, the generator answers on standard output; called wrongly,
// it says what is missing on standard error; neither writes a board.
TEST(SampleBoardTest, HelpAndAMissingFolderGiveTheUsage) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int exitCode;
    bool onStandardOutput;
    const char* reason;
  };
  const Case cases[] = {
      {"help", {"--help"}, 0, true, ""},
      {"short help", {"-h"}, 0, true, ""},
      {"no folder", {}, 2, false, "make_sample_board: the folder to write into is missing\n"},
      {"two folders", {"a", "b"}, 2, false, "make_sample_board: give one folder only\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dos::TempTree tree;
    ASSERT_FALSE(tree.Root().empty());
    ProgramRun run;
    run.program = MAKE_SAMPLE_BOARD_PATH;
    run.arguments = c.arguments;
    run.directory = tree.Root();
    RunResult result = RunProgram(run);
    EXPECT_EQ(result.exitCode, c.exitCode);
    const std::string& answer = c.onStandardOutput ? result.standardOutput : result.standardError;
    const std::string& other = c.onStandardOutput ? result.standardError : result.standardOutput;
    EXPECT_EQ(answer.rfind(std::string(c.reason) + "Usage: make_sample_board FOLDER\n", 0), 0u)
        << answer;
    EXPECT_EQ(other, "");
    EXPECT_EQ(EntryCount(tree.Root()), 0) << "nothing is written";
  }
}

}  // namespace
}  // namespace e2e
