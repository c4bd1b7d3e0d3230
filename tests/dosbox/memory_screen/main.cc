// arwalk as the host builds it (adscreen when AREAWALK_SCREEN_PROGRAM is
// "adscreen"), but with its console held in memory: at the end of the run
// the screen is written to the file that the environment setting
// AREAWALK_SCREEN names, in the form SCRDUMP.COM gives
// in DOSBox (a character and an attribute byte for each cell, row by row,
// then the cursor's column and row), so that the two screens can be
// compared byte for byte.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "adscreen/adscreen.h"
#include "adscreen/command_line.h"
#include "arwalk/arwalk.h"
#include "console/console.h"
#include "console/console_output.h"
#include "console/screen.h"
#include "dos/host/drive_map.h"
#include "dos/host/host_dos.h"
#include "rt/runtime.h"

namespace {

// A screen of 25 rows of 80 columns (or as many as AREAWALK_SCREEN_COLUMNS
// gives) in 07 (or in the attribute that AREAWALK_SCREEN_ATTRIBUTE gives in
// decimal), the cursor at the start of the top row as DOS's CLS leaves it
// (or of the row AREAWALK_SCREEN_ROW gives, counted from 0); a key read
// gets Enter, or the byte that AREAWALK_SCREEN_KEY gives in decimal (3 for
// Ctrl-C).
class ScreenFile final : public console::ConsoleOutput {
 public:
  explicit ScreenFile(const char* path) : path_(path) {}
  void Begin(console::Screen& screen) override {
    if (const char* columns = std::getenv("AREAWALK_SCREEN_COLUMNS")) {
      console::SetScreenSize(screen, console::kDefaultRows,
                             static_cast<uint8_t>(std::atoi(columns)));
    }
    if (const char* row = std::getenv("AREAWALK_SCREEN_ROW")) {
      screen.cursorRow = static_cast<uint8_t>(std::atoi(row));
    }
    if (const char* attribute = std::getenv("AREAWALK_SCREEN_ATTRIBUTE")) {
      console::FillScreen(screen, static_cast<uint8_t>(std::atoi(attribute)));
    }
  }
  void CellWritten(const console::Screen&, uint8_t, uint8_t) override {}
  void CursorMoved(const console::Screen&) override {}
  void ScrolledUp(const console::Screen&, uint8_t) override {}
  void Flush() override {}
  uint8_t ReadKey(uint8_t*) override {
    const char* key = std::getenv("AREAWALK_SCREEN_KEY");
    return key == nullptr ? console::kEnterKey : static_cast<uint8_t>(std::atoi(key));
  }
  void DiscardKeys() override {}
  void End() override {
    const console::Screen& screen = console::CurrentScreen();
    std::string bytes;
    for (uint8_t row = 0; row < screen.rows; ++row) {
      for (uint8_t column = 0; column < screen.columns; ++column) {
        bytes += static_cast<char>(screen.At(row, column).character);
        bytes += static_cast<char>(screen.At(row, column).attribute);
      }
    }
    bytes += static_cast<char>(screen.cursorColumn);
    bytes += static_cast<char>(screen.cursorRow);
    if (FILE* file = std::fopen(path_, "wb")) {
      std::fwrite(bytes.data(), 1, bytes.size(), file);
      std::fclose(file);
    }
  }

 private:
  const char* path_;
};

}  // namespace

// adscreen as its host entry point runs it, on the words after the
// program's name.
[[noreturn]] void RunAdvertisement(console::ConsoleOutput& screen, int argc, char** argv) {
  static adscreen::RunSettings settings;
  if (const char* problem = adscreen::ParseCommandLine(argc - 1, argv + 1, &settings)) {
    std::fprintf(stderr, "adscreen: %s\n", problem);
    std::exit(1);
  }
  static dos::HostDos services(dos::DriveMap(), {});
  rt::StartRunTime(services, adscreen::kPoolSize);
  console::StartConsole(screen);
  adscreen::RunAdscreen(settings);
}

int main(int argc, char** argv) {
  const char* path = std::getenv("AREAWALK_SCREEN");
  const char* program = std::getenv("AREAWALK_SCREEN_PROGRAM");
  if (path != nullptr && program != nullptr && std::strcmp(program, "adscreen") == 0) {
    static ScreenFile screen(path);
    RunAdvertisement(screen, argc, argv);
  }
  std::string error;
  std::unique_ptr<dos::HostDos> services = dos::MakeHostDos(argc, argv, &error);
  if (path == nullptr || !services) {
    std::fprintf(stderr, "memory screen: %s\n",
                 path == nullptr ? "AREAWALK_SCREEN unset" : error.c_str());
    return 1;
  }
  static ScreenFile screen(path);
  rt::StartRunTime(*services, arwalk::kPoolSize);
  console::StartConsole(screen);
  arwalk::StartModules();
  arwalk::RunArwalk();
}
