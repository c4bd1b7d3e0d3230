// The entry point of arwalk: the host's DOS services (the drive map from
// DOSDRIVES and the emulators' configurations named), the run time with
// its 150000-byte pool, the console, the module start-up steps, then the
// main routine, which ends the process itself.
#include <cstdio>
#include <string>
#include <string_view>

#include "arwalk/arwalk.h"
#include "console/console.h"
#include "console/host_output.h"
#include "dos/host/host_dos.h"
#include "dos/host/host_process.h"
#include "dos/host/host_signals.h"
#include "rt/runtime.h"

namespace {

// --dosbox-conf=FILE and --dosemu-conf=FILE, whole words of the host's
// arguments: the drive map is the emulator's, read before the services
// start, where DOSDRIVES leaves a letter free.
dos::DriveSources EmulatorConfigurations(int argc, char** argv) {
  constexpr std::string_view kDosbox = "--dosbox-conf=";
  constexpr std::string_view kDosemu = "--dosemu-conf=";
  dos::DriveSources sources;
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word.starts_with(kDosbox) && word.size() > kDosbox.size()) {
      sources.dosboxConfigs.emplace_back(word.substr(kDosbox.size()));
    } else if (word.starts_with(kDosemu) && word.size() > kDosemu.size()) {
      sources.dosemuConfigs.emplace_back(word.substr(kDosemu.size()));
    }
  }
  return sources;
}

// The usage screen (no word), the help and the version end the run at
// its command line: they open no file and write no list, so a signal in
// them may end the process as the host's own tools end, and they are
// spared the handlers' set-up (but for a closed pipe, which fails their
// write as it fails every run's). Every other run takes the handlers first.
// A word of these anywhere is answered before anything else is looked at.
bool RunEndsAtCommandLine(int argc, char** argv) {
  if (argc <= 1) return true;
  for (int i = 1; i < argc; ++i) {
    if (arwalk::AsksForHelpOrVersion(argv[i])) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // The handlers first: a signal at any later moment of a run that goes
  // on past its command line is a break, which the run takes as its own.
  const bool endsAtCommandLine = RunEndsAtCommandLine(argc, argv);
  if (endsAtCommandLine) {
    dos::HostSignals::IgnoreBrokenPipes();
  } else {
    dos::HostSignals::Take();
  }
  if (!dos::OpenStandardDescriptors()) return 1;
  std::string error;
  std::unique_ptr<dos::HostDos> services = dos::MakeHostDos(
      argc, argv, &error, EmulatorConfigurations(argc, argv), !endsAtCommandLine);
  if (!services) {
    std::fprintf(stderr, "arwalk: %s\n", error.c_str());
    return 1;
  }
  rt::StartRunTime(*services, arwalk::kPoolSize);
  console::StartConsole(console::HostOutputAtFirstUse());
  arwalk::StartModules();
  arwalk::RunArwalk(console::ChosenGlyphEncoding(console::GlyphChoice::kLocale) ==
                    console::GlyphEncoding::kUtf8);
}
