// The entry point of ARWALK.EXE, called by the start-up code: DOS itself
// under the run time, the console on the PC's screen, the module start-up
// steps, then the main routine, which ends the process itself.
#include "arwalk/arwalk.h"
#include "console/bios/bios_output.h"
#include "console/console.h"
#include "dos/real/real_dos.h"
#include "rt/runtime.h"

extern "C" [[noreturn]] void DosMain() {
  rt::StartRunTime(dos::StartRealDos(), arwalk::kPoolSize);
  console::StartConsole(console::BiosScreen());
  arwalk::StartModules();
  arwalk::RunArwalk();
}
