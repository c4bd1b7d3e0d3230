// The entry point of arwalk: the host's DOS services, the run time with
// its 150000-byte pool, the console, the module start-up steps, then the
// main routine, which ends the process itself.
#include <cstdio>
#include <string>

#include "arwalk/arwalk.h"
#include "console/console.h"
#include "console/host_output.h"
#include "dos/host_dos.h"
#include "dos/host_process.h"
#include "dos/host_signals.h"
#include "rt/runtime.h"

int main(int argc, char** argv) {
  // The handlers first: a signal at any later moment is a break, which the
  // run takes as its own.
  dos::HostSignals::Take();
  if (!dos::OpenStandardDescriptors()) return 1;
  std::string error;
  std::unique_ptr<dos::HostDos> services = dos::MakeHostDos(argc, argv, &error);
  if (!services) {
    std::fprintf(stderr, "arwalk: %s\n", error.c_str());
    return 1;
  }
  rt::StartRunTime(*services, arwalk::kPoolSize);
  console::StartConsole(console::HostOutput());
  arwalk::StartModules();
  arwalk::RunArwalk();
}
