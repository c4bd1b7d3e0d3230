// Writes the advertisement as the screen model paints it from the top of
// a clear 80 x 25 screen, as an ANSI.SYS text: the code-page-437 byte of
// each cell with SGR colours (bold for the bright foregrounds, 5 for
// blink), 80 cells a row without line ends, as ansilove reads it.
//
//   make_adscreen_picture OUT.ans
//
// tools/make_adscreen_picture.sh turns that into docs/adscreen.png.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "adscreen/adscreen.h"
#include "console/console.h"
#include "console/console_output.h"
#include "console/screen.h"
#include "dos/host/drive_map.h"
#include "dos/host/host_dos.h"
#include "rt/runtime.h"

namespace {

// The rows shown: the advertisement's 22 and the row the cursor ends on.
constexpr uint8_t kPictureRows = 23;
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::string SgrOf(uint8_t attribute) {
  const int foreground = attribute & 0x0F;
  std::string sgr = "\x1b[0;";
  if (foreground > 7) sgr += "1;";
  sgr += std::to_string(30 + kAnsiOfPc[foreground & 7]) + ";" +
         std::to_string(40 + kAnsiOfPc[(attribute >> 4) & 7]);
  if ((attribute & 0x80) != 0) sgr += ";5";
  return sgr + "m";
}

// The screen in memory; its end writes the picture.
class PictureFile final : public console::ConsoleOutput {
 public:
  explicit PictureFile(const char* path) : path_(path) {}
  void Begin(console::Screen&) override {}
  void CellWritten(const console::Screen&, uint8_t, uint8_t) override {}
  void CursorMoved(const console::Screen&) override {}
  void ScrolledUp(const console::Screen&, uint8_t) override {}
  void Flush() override {}
  uint8_t ReadKey(uint8_t*) override { return console::kEnterKey; }
  void DiscardKeys() override {}
  void End() override {
    const console::Screen& screen = console::CurrentScreen();
    std::string text;
    bool first = true;
    uint8_t shown = 0;
    for (uint8_t row = 0; row < kPictureRows; ++row) {
      for (uint8_t column = 0; column < console::kColumns; ++column) {
        const console::Cell& cell = screen.At(row, column);
        if (first || cell.attribute != shown) text += SgrOf(cell.attribute);
        first = false;
        shown = cell.attribute;
        // The advertisement holds no control bytes, which ansilove would
        // act on; a blank stands in for any.
        text += (cell.character < 0x20 || cell.character == 0x7F)
                    ? ' '
                    : static_cast<char>(cell.character);
      }
    }
    text += "\x1b[0m";
    // The halt that called this ends the process with 0; a picture not
    // written ends it here instead.
    FILE* file = std::fopen(path_, "wb");
    bool written = file != nullptr && std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (file != nullptr && std::fclose(file) != 0) written = false;
    if (!written) {
      std::fprintf(stderr, "make_adscreen_picture: cannot write %s\n", path_);
      std::_Exit(1);
    }
  }

 private:
  const char* path_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_adscreen_picture OUT.ans\n");
    return 2;
  }
  static PictureFile picture(argv[1]);
  static dos::HostDos services(dos::DriveMap(), {});
  rt::StartRunTime(services, adscreen::kPoolSize);
  console::StartConsole(picture);
  adscreen::RunAdscreen();
}
