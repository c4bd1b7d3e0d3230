// The entry point of ADSCREEN.EXE, called by the start-up code: DOS itself
// under the run time, the console on the PC's screen, then the
// advertisement, which ends the process itself.
#include "adscreen/adscreen.h"
#include "console/bios/bios_output.h"
#include "console/console.h"
#include "dos/real/real_dos.h"
#include "rt/runtime.h"

extern "C" [[noreturn]] void DosMain() {
  rt::StartRunTime(dos::StartRealDos(), adscreen::kPoolSize);
  console::StartConsole(console::BiosScreen());
  adscreen::RunAdscreen();
}
