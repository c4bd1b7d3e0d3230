// The banner and the usage text shown when the lister is called without
// arguments or asked for help, and the version line.
#include "arwalk/usage.h"
#include "arwalk/diagnostics.h"

#include "console/console.h"

// The build gives the project's version; a build without it says so.
#ifndef AREAWALK_VERSION
#define AREAWALK_VERSION "unknown"
#endif

namespace arwalk {
namespace {

constexpr uint8_t kBannerAttribute = 15;
constexpr uint8_t kMarkerAttribute = 9;
constexpr uint8_t kUsageAttribute = 14;

// Five rows of exactly 80 characters of code page 437: a box 79 wide and
// 4 high, with its shadow in column 80 and on row 5.
constexpr char kBanner[] =
    "\xDA"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xBF "
    "\xB3                                AREAWALK v1.00                               \xB3\xDB"
    "\xB3 Writes the directories of a Telegard board's file areas to a list file      \xB3\xDB"
    "\xC0"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xD9\xDB"
    " "
    "\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF"
    "\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF"
    "\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF"
    "\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF";
static_assert(sizeof kBanner - 1 == 5 * 80, "the banner is five rows of 80 characters");

constexpr char kMarker[] = "\xFE";
constexpr char kVersionLine[] = "arwalk " AREAWALK_VERSION "\n";
constexpr const char* kUsageLines[] = {
    "    /A        Append to file instead of overwriting",
    "    /O:<file> Include <file> at the beginning of the list",
    "    /I:<file> Include the directories listed in <file>",
    "    /X:<file> Exclude the directories listed in <file>",
};

// The usage for the host's own terms, for `arwalk --help | less`. DOS
// shows the banner screen instead, and its data segment keeps the room.
#if defined(AREAWALK_REAL_MODE)
constexpr char kPlainUsage[] = "";
#else
constexpr char kPlainUsage[] =
    "Usage: arwalk OUTPUT [/A] [/O:HEADER] [/I:INCLUDE] [/X:EXCLUDE] [OPTION]...\n"
    "       arwalk --explain | --json | --check [/I:INCLUDE] [/X:EXCLUDE]\n"
    "Writes the directories of a Telegard board's file areas, read from its\n"
    "CONFIG.TG and FAREAS.DAT, to the list OUTPUT, one a line (CR LF).\n"
    "\n"
    "DOS options (\"/\" or \"-\", the letter in either case, no blank after it):\n"
    "  /A            append to the list instead of replacing it\n"
    "  /O:FILE       copy FILE to the top of the list, then two empty lines\n"
    "  /I:FILE       list only the areas that an entry of FILE selects\n"
    "  /X:FILE       leave out the areas that an entry of FILE selects\n"
    "\n"
    "Long options:\n"
    "  --output=FILE  write the list to FILE, a host path (\"-\": standard output)\n"
    "  --explain      write no list: for each area, a line of why it is listed\n"
    "                 or not, and the host directory it names\n"
    "  --json         the same as one JSON object\n"
    "  --check        write no list: report the list entries that select no area\n"
    "  --host-paths   write the host directory of each area, with LF line ends\n"
    "  --verbose      end with a line of counts on standard error (and the\n"
    "                 entries --check would report, as warnings)\n"
    "  --dosbox-conf=FILE  take the drives from the mount lines of DOSBox's FILE\n"
    "  --dosemu-conf=FILE  take the drives from dosemu2's $_hdimage and lredir\n"
    "  -h, --help     show this text\n"
    "  --version      show the version\n"
    "\n"
    "Environment:\n"
    "  TELEGARD   the directory of CONFIG.TG (without it: the current directory,\n"
    "             then each directory of PATH)\n"
    "  DOSDRIVES  the drives as the DOS emulator mounts them: 'C=/srv/bbs;D=/mnt/cd'\n"
    "  PATH       searched for CONFIG.TG when TELEGARD is not set\n"
    "\n"
    "Exit status: 0 done, 1 handled failure (or --check found entries), 2-203\n"
    "run-time error, 255 Ctrl-C.\n"
    "See man arwalk.\n";
#endif

}  // namespace

void WritePlainUsage() {
  WriteToStandardOutput(kPlainUsage, sizeof kPlainUsage - 1);
}

// The screen goes out in one piece, as the PC's screen shows it at once:
// with no terminal, one write to standard error instead of one a line.
void ShowUsage() {
  console::GatherWrites();
  console::SetTextAttr(kBannerAttribute);
  console::WriteBytes(kBanner, sizeof kBanner - 1);
  console::WriteLineEnd();
  console::SetTextAttr(kMarkerAttribute);
  console::WriteText(kMarker);
  console::SetTextAttr(kUsageAttribute);
  console::WriteText(" Syntax  - ARWALK.EXE <output file> [options]");
  console::WriteLineEnd();
  console::WriteLineEnd();
  for (const char* line : kUsageLines) {
    console::WriteText(line);
    console::WriteLineEnd();
  }
  console::ShowGathered();
}

// On standard output, for scripts that ask which lister they have; a
// line end of the host's, as the host's own tools write it.
void WriteVersion() {
  WriteToStandardOutput(kVersionLine, sizeof kVersionLine - 1);
}

}  // namespace arwalk
