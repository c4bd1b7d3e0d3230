// The entry point of adscreen: --version and --help answer on standard
// output; any other argument is ignored, as the board's program read no
// command line. Otherwise the host's DOS services, the run time, the
// console, and the advertisement, which ends the process itself.
#include <cstdio>
#include <cstring>

#include "adscreen/adscreen.h"
#include "console/console.h"
#include "console/host_output.h"
#include "dos/drive_map.h"
#include "dos/host_dos.h"
#include "dos/host_process.h"
#include "dos/host_signals.h"
#include "rt/runtime.h"

namespace {

constexpr char kUsage[] =
    "Usage: adscreen [--help | --version]\n"
    "Paints the board's advertisement on the terminal below the cursor and\n"
    "waits for one key. Exit status: 0 after the key, 255 after Ctrl-C.\n";

// True when the program only answered an option and is to end.
bool AnsweredOption(int argc, char** argv) {
  if (argc < 2) return false;
  if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("adscreen %s\n", AREAWALK_VERSION);
    return true;
  }
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    std::fputs(kUsage, stdout);
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // The handlers first: a signal at any later moment is a break, which the
  // run takes as its own.
  dos::HostSignals::Take();
  if (!dos::OpenStandardDescriptors()) return 1;
  if (AnsweredOption(argc, argv)) return std::fflush(stdout) == 0 ? 0 : 1;
  // No drive map and no command tail: the advertisement reads neither.
  dos::HostDos services(dos::DriveMap(), {});
  rt::StartRunTime(services, adscreen::kPoolSize);
  console::StartConsole(console::HostOutput());
  adscreen::RunAdscreen();
}
