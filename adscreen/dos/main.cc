// The entry point of ADSCREEN.EXE, called by the start-up code: DOS itself
// under the run time, the console on the PC's screen, the words of the
// command tail as the run's settings, then the run, which ends the process
// itself.
#include "adscreen/adscreen.h"
#include "adscreen/command_line.h"
#include "adscreen/standard_streams.h"
#include "console/bios/bios_output.h"
#include "console/console.h"
#include "dos/real/real_dos.h"
#include "rt/halt.h"
#include "rt/runtime.h"

namespace {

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

}  // namespace

extern "C" [[noreturn]] void DosMain() {
  rt::StartRunTime(dos::StartRealDos(), adscreen::kPoolSize);
  if (const char* problem = adscreen::ParseCommandLine(ReadWords(), words, &settings)) {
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
  console::StartConsole(console::BiosScreen());
  adscreen::RunAdscreen(settings);
}
