// Whole-run timings of the DOS build in DOSBox beside the host build, on
// the sample board: one headless DOSBox session that runs the program 0,
// 1 or 10 times (the session's own start and end are the 0 case, so the
// cost of one run in DOSBox is the difference), and the host program on
// the same board. Needs the dos preset's build (build/dos) and dosbox;
// each benchmark says so when they are missing.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return in ? text.str() : std::string();
}

void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Runs the command with `environment` added, its output on /dev/null;
// true when it ends with exit code 0.
bool Run(const std::vector<std::string>& command, const std::vector<std::string>& environment,
         const std::string& directory) {
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    setsid();  // no controlling terminal: the host programs write plain text
    if (chdir(directory.c_str()) != 0) _exit(127);
    for (const std::string& entry : environment) putenv(const_cast<char*>(entry.c_str()));
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

// Drive C: of the runs: the sample board (C:\TG with its lists beside it)
// and the programs.
class Drive {
 public:
  Drive() {
    char pattern[] = "/tmp/dosbox_bench_XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    root_ = pattern;
    const std::string board = std::string(SOURCE_DIR) + "/sample/board";
    mkdir((root_ + "/TG").c_str(), 0777);
    mkdir((root_ + "/TG/DATA").c_str(), 0777);
    mkdir((root_ + "/HOME").c_str(), 0777);
    for (const char* file :
         {"TG/CONFIG.TG", "TG/DATA/FAREAS.DAT", "HEADER.TXT", "INCLUDE.LST", "EXCLUDE.LST"}) {
      WriteAll(root_ + "/" + file, ReadAll(board + "/" + file));
    }
    const std::string build = std::string(SOURCE_DIR) + "/build/dos";
    for (const char* program : {"ARWALK.EXE", "ADSCREEN.EXE", "STUFFKEY.COM"}) {
      std::string bytes = ReadAll(build + "/" + program);
      if (bytes.empty()) missing_ = build + "/" + program;
      WriteAll(root_ + "/" + program, bytes);
    }
    WriteAll(root_ + "/dosbox.conf",
             "[sdl]\noutput=surface\n[dosbox]\nmachine=svga_s3\n[cpu]\ncore=normal\n"
             "cycles=max\n[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n"
             "[midi]\nmpu401=none\n");
  }
  ~Drive() {
    if (!root_.empty()) Run({"rm", "-rf", root_}, {}, "/");
  }

  const std::string& Root() const { return root_; }
  const std::string& Missing() const { return missing_; }

 private:
  std::string root_;
  std::string missing_;
};

Drive& TheDrive() {
  static Drive drive;
  return drive;
}

constexpr char kArwalkWords[] = "AREAS.LST /O:HEADER.TXT /I:INCLUDE.LST /X:EXCLUDE.LST";

// One DOSBox session running the program `runs` times from a batch file.
void BM_DosboxSession(benchmark::State& state, bool advertisement) {
  Drive& drive = TheDrive();
  if (!drive.Missing().empty()) {
    state.SkipWithError(("no " + drive.Missing() + ": build the dos preset").c_str());
    return;
  }
  std::string batch = "@echo off\r\nset TELEGARD=C:\\TG\r\n";
  for (int64_t i = 0; i < state.range(0); ++i) {
    batch += advertisement ? "STUFFKEY.COM\r\nADSCREEN.EXE\r\n"
                           : std::string("ARWALK.EXE ") + kArwalkWords + "\r\n";
  }
  WriteAll(drive.Root() + "/RUN.BAT", batch + "exit\r\n");
  const std::vector<std::string> command = {"dosbox",
                                            "-conf",
                                            drive.Root() + "/dosbox.conf",
                                            "-c",
                                            "mount c " + drive.Root(),
                                            "-c",
                                            "c:",
                                            "-c",
                                            "RUN.BAT"};
  const std::vector<std::string> environment = {"HOME=" + drive.Root() + "/HOME",
                                                "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
  for (auto _ : state) {
    if (!Run(command, environment, drive.Root())) {
      state.SkipWithError("dosbox failed");
      return;
    }
  }
}

// The host program on the same board, C: mapped to the same folder.
void BM_Native(benchmark::State& state, bool advertisement) {
  Drive& drive = TheDrive();
  std::vector<std::string> command = {advertisement ? ADSCREEN_PATH : ARWALK_PATH};
  if (!advertisement) {
    std::istringstream words(kArwalkWords);
    for (std::string word; words >> word;) command.push_back(word);
  }
  const std::vector<std::string> environment = {"DOSDRIVES=C=" + drive.Root(), "TELEGARD=C:\\TG"};
  for (auto _ : state) {
    if (!Run(command, environment, drive.Root())) {
      state.SkipWithError("the host program failed");
      return;
    }
  }
}

BENCHMARK_CAPTURE(BM_DosboxSession, arwalk, false)
    ->Arg(0)
    ->Arg(1)
    ->Arg(10)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_DosboxSession, adscreen, true)
    ->Arg(1)
    ->Arg(10)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Native, arwalk, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Native, adscreen, true)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
