// The entry point of adscreen: --version and --help answer on standard
// output; the other words are the run's settings (an advertisement file,
// --check, --markup, --ans and the fields of its SAUCE record, --door and
// --wait=, --cp437 or --utf8). Then the host's DOS services, the run
// time, the console (the terminal, or with --door the caller's keys on
// standard input), and the run, which ends the process itself.
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "adscreen/adscreen.h"
#include "adscreen/command_line.h"
#include "console/console.h"
#include "console/door_console.h"
#include "console/host_output.h"
#include "dos/host/drive_map.h"
#include "dos/host/host_dos.h"
#include "dos/host/host_process.h"
#include "dos/host/host_signals.h"
#include "rt/runtime.h"

namespace {

constexpr char kUsage[] =
    "Usage: adscreen [--cp437 | --utf8] [--read=ans | --read=markup] [FILE]\n"
    "       adscreen --check [--read=ans | --read=markup] FILE\n"
    "       adscreen --markup [--cp437 | --utf8]\n"
    "       adscreen --ans [--title=TEXT] [--author=TEXT] [--group=TEXT] [FILE]\n"
    "       adscreen --door [--wait=SECONDS] [--cp437 | --utf8] [FILE]\n"
    "       adscreen --help | --version\n"
    "Paints the board's advertisement (or the one in FILE, one row a line in\n"
    "the colour markup, or ANSI art: an .ANS, read as such when it holds\n"
    "ESC [ or ends in a SAUCE record) on the terminal below the cursor and\n"
    "waits for one key. --check reports what in FILE would surprise its\n"
    "author, --markup prints the built-in advertisement as such a file, --ans\n"
    "writes it (or FILE) as an .ANS file with a SAUCE record. --door paints\n"
    "it for a caller's ANSI terminal on standard output (80 x 25, code page\n"
    "437 unless --utf8) and waits for the caller's key on standard input, at\n"
    "most SECONDS with --wait=. NO_COLOR (not empty) leaves out the colours.\n"
    "Exit status: 0 after the key, 1 when FILE cannot be shown or --check\n"
    "finds something, 255 after Ctrl-C.\n";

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

console::GlyphChoice ConsoleChoice(adscreen::GlyphChoice choice) {
  switch (choice) {
    case adscreen::GlyphChoice::kCp437:
      return console::GlyphChoice::kCp437;
    case adscreen::GlyphChoice::kUtf8:
      return console::GlyphChoice::kUtf8;
    case adscreen::GlyphChoice::kLocale:
      break;
  }
  return console::GlyphChoice::kLocale;
}

}  // namespace

int main(int argc, char** argv) {
  // The handlers first: a signal at any later moment is a break, which the
  // run takes as its own.
  dos::HostSignals::Take();
  if (!dos::OpenStandardDescriptors()) return 1;
  if (AnsweredOption(argc, argv)) return std::fflush(stdout) == 0 ? 0 : 1;
  static adscreen::RunSettings settings;
  if (const char* problem = adscreen::ParseCommandLine(argc - 1, argv + 1, &settings)) {
    std::fprintf(stderr, "adscreen: %s\n", problem);
    return 1;
  }
  const console::GlyphChoice glyphs = ConsoleChoice(settings.glyphs);
  settings.textEncoding = console::ChosenGlyphEncoding(glyphs);
  settings.colours = !console::ColoursRefused();
  // No drive map and no command tail: a file is named as the host names it.
  dos::HostDos services(dos::DriveMap(), {});
  rt::StartRunTime(services, adscreen::kPoolSize);
  if (settings.mode == adscreen::RunMode::kDoor) {
    // The caller's terminal, not the host's: /dev/tty is not opened.
    static console::DoorConsole door(STDIN_FILENO,
                                     settings.waitSeconds < 0 ? -1 : settings.waitSeconds * 1000);
    console::StartConsole(door);
  } else {
    console::StartConsole(console::HostOutput(glyphs));
  }
  adscreen::RunAdscreen(settings);
}
