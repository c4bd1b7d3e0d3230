// The entry point of ADSCREEN.EXE, called by the start-up code: DOS itself
// under the run time, --version and --help answered on standard output,
// the console on the PC's screen, the words of the command tail as the
// run's settings, then the run, which ends the process itself.
#include "adscreen/adscreen.h"
#include "adscreen/command_line.h"
#include "adscreen/standard_streams.h"
#include "console/bios/bios_output.h"
#include "console/console.h"
#include "dos/real/real_dos.h"
#include "rt/counted_string.h"
#include "rt/halt.h"
#include "rt/runtime.h"

// The build gives the project's version; a build without it says so.
#ifndef AREAWALK_VERSION
#define AREAWALK_VERSION "unknown"
#endif

namespace {

// The host's usage without what only the host has (--door, NO_COLOR), in
// DOS's line ends.
constexpr char kUsage[] =
    "Usage: adscreen [--cp437 | --utf8] [--read=ans | --read=markup] [FILE]\r\n"
    "       adscreen --check [--read=ans | --read=markup] FILE\r\n"
    "       adscreen --markup [--cp437 | --utf8]\r\n"
    "       adscreen --ans [--title=TEXT] [--author=TEXT] [--group=TEXT] [FILE]\r\n"
    "       adscreen --help | --version\r\n"
    "Paints the board's advertisement (or the one in FILE, one row a line in\r\n"
    "the colour markup, or ANSI art: an .ANS, read as such when it holds\r\n"
    "ESC [ or ends in a SAUCE record) on the screen below the cursor and\r\n"
    "waits for one key. --check reports what in FILE would surprise its\r\n"
    "author, --markup prints the built-in advertisement as such a file, --ans\r\n"
    "writes it (or FILE) as an .ANS file with a SAUCE record.\r\n"
    "Exit status: 0 after the key, 1 when FILE cannot be shown or --check\r\n"
    "finds something, 255 after Ctrl-C.\r\n";
constexpr char kVersionLine[] = "adscreen " AREAWALK_VERSION "\r\n";

// A command tail holds at most 127 characters, so at most 64 words, which
// lie one after another in one buffer, each ended by a NUL.
constexpr uint16_t kMostWords = 64;
constexpr uint16_t kTailRoom = 128 + kMostWords;

char tailText[kTailRoom];
const char* words[kMostWords];
adscreen::RunSettings settings;

int ReadWords() {
  dos::DosServices& services = rt::Dos();
  uint32_t count = services.ArgumentCount();
  if (count > kMostWords) count = kMostWords;
  uint16_t used = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint16_t room = static_cast<uint16_t>(kTailRoom - used - 1);
    const uint16_t length = services.Argument(i + 1, tailText + used, room);
    tailText[used + length] = '\0';
    words[i] = tailText + used;
    used = static_cast<uint16_t>(used + length + 1);
    if (used >= kTailRoom - 1) return static_cast<int>(i + 1);
  }
  return static_cast<int>(count);
}

// --version and --help (or -h) as the first word are answered, as on the
// host, and end the run with 0.
void AnswerOption(int count) {
  if (count < 1) return;
  const rt::String255 first = rt::MakeCounted(words[0]);
  if (first == rt::MakeCounted("--version")) {
    adscreen::PutOutputText(kVersionLine);
  } else if (first == rt::MakeCounted("--help") || first == rt::MakeCounted("-h")) {
    adscreen::PutOutputText(kUsage);
  } else {
    return;
  }
  adscreen::EndWithOutput(0);
}

// The words of the command tail into the run's settings, or the answer or
// the refusal that ends the run. Out of line, so that the strings of the
// answers and refusals have left the stack before the run takes it.
[[gnu::noinline]] void TakeCommandLine() {
  const int count = ReadWords();
  AnswerOption(count);
  if (const char* problem = adscreen::ParseCommandLine(count, words, &settings)) {
    adscreen::WriteError(rt::MakeCounted(problem));
    rt::Halt(1);
  }
  // A caller on standard input and output is the host's way in.
  if (settings.mode == adscreen::RunMode::kDoor) {
    adscreen::WriteError(rt::MakeCounted("--door is not in ADSCREEN.EXE: it runs on the host"));
    rt::Halt(1);
  }
  // The PC's own characters, unless UTF-8 is asked for.
  settings.textEncoding = settings.glyphs == adscreen::GlyphChoice::kUtf8
                              ? console::GlyphEncoding::kUtf8
                              : console::GlyphEncoding::kCp437;
}

}  // namespace

extern "C" [[noreturn]] void DosMain() {
  rt::StartRunTime(dos::StartRealDos(), adscreen::kPoolSize);
  TakeCommandLine();
  console::StartConsole(console::BiosScreen());
  adscreen::RunAdscreen(settings);
}
