// The banner and the usage text shown when the lister is called without
// arguments or asked for help, and the version line.
#include "arwalk/usage.h"

#include "console/console.h"
#include "rt/runtime.h"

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

}  // namespace

void ShowUsage() {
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
}

// On standard output, for scripts that ask which lister they have; a
// line end of the host's, as the host's own tools write it.
void WriteVersion() {
  uint16_t written = 0;
  (void)rt::Dos().Write(1, kVersionLine, sizeof kVersionLine - 1, &written);
}

}  // namespace arwalk
