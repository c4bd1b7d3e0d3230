// ARWALK.EXE in DOSBox beside the host build, on the same boards. Every
// case is laid out three times under one temporary directory, each copy
// serving as drive C: of one run: the host's arwalk (DOSDRIVES maps C:),
// the host build with its console in memory (for the screen), and one
// headless DOSBox session that runs all cases from one batch file, keeping
// each exit code (through IF ERRORLEVEL), standard output and text screen
// (SCRDUMP.COM) in C:\RESULTS. The lists must be equal byte for byte, the
// exit codes and directory contents equal, the run-time error reports
// equal apart from the code location, the screens equal cell for cell.
//
// The DOS build's folder comes from AREAWALK_DOS_BUILD; when it holds no
// ARWALK.EXE the cases are skipped (a host-only build has none to run).
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/dos/temp_tree.h"
#include "tests/e2e/host_files.h"
#include "tests/e2e/program_runner.h"
#include "tools/board_records.h"

namespace {

using e2e::ProgramRun;
using e2e::RunProgram;
using e2e::RunResult;

constexpr int kSessionTimeLimit = 120;

using board_records::Area;
using board_records::AreaFile;

struct File {
  std::string path;  // in the case's folder, or from the root of C: after a
                     // leading "/"; "/" between steps, 8.3 names
  std::string bytes;
};

/// One run of the lister. Its folder C:\<folder> is the current directory;
/// the board is C:\<folder>\BOARD with its data in BOARD\DATA\, and
/// TELEGARD names the board unless `telegard` is false.
struct DosCase {
  const char* folder;
  /// ADSCREEN.EXE instead, with Enter put into the BIOS keyboard buffer
  /// before it starts, for the key it waits for.
  bool advertisement = false;
  bool ctrlC = false;  // the key put into the buffer is Ctrl-C
  bool key = true;     // a key is put into the buffer for the advertisement
  /// A video mode set before the program starts, in hexadecimal; the
  /// program is to switch a graphics mode to text mode 3.
  const char* videoMode = nullptr;
  /// The width of the text mode the program paints in: 40 in modes 0 and 1.
  int columns = 80;
  /// The row (counted from 0) the cursor is brought to before the program
  /// starts, by blank lines from the top.
  int startRow = 0;
  /// The attribute the screen is cleared in before the program starts,
  /// when not 07; the blink bit is to be cleared from the one the program
  /// takes over.
  uint8_t startAttribute = 0x07;
  /// What separates the words of the DOS command tail; the host program
  /// gets them as separate arguments.
  const char* separator = " ";
  std::vector<std::string> arguments = {};
  std::vector<Area> areas = {};
  std::vector<File> files = {};
  bool areaFile = true;
  bool config = true;
  bool telegard = true;
  std::vector<std::string> searchPath = {};  // folders of the case, in order
  std::vector<std::string> compared = {};    // files whose bytes must agree
  /// Whether attribute bit 7 blinks is kept before and after the program
  /// (BLINKBIT.COM), to be the same: a program that sets the video BIOS's
  /// intensity toggle for iCE colours puts it back.
  bool blinkState = false;
};

std::string DataDirectory(const DosCase& c) {
  return std::string("C:\\") + c.folder + "\\BOARD\\DATA\\";
}

std::string ManyLines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "AREA" + std::to_string(i) + "\r\n";
  return text;
}

// Many areas with long directories: the table passes 64 KB, the list its
// 32 KB buffer in the pool and the header the 16 KB one it is read through.
std::vector<Area> ManyAreas(int count) {
  std::vector<Area> areas;
  for (int i = 0; i < count; ++i) {
    areas.push_back({"AREA" + std::to_string(i),
                     "C:\\FILES\\" + std::to_string(i) + "\\" + std::string(80, 'D')});
  }
  return areas;
}

// An include and an exclude list of long lines, each file past twice the
// 16 KB buffer ARWALK.EXE reads them through: entries cut to 20
// characters, a CR last in the first 16 KB and its LF first in the next,
// and in the exclude list an end-of-file mark past the first refill with
// an entry behind it that is not read.
std::vector<File> WideLists() {
  std::string include;
  for (int i = 0; i < 1000; i += 3) {
    include += "AREA" + std::to_string(i) + std::string(40 + i % 7, '*') + "\r\n";
  }
  for (int i = 0; i < 666; ++i) {
    include += "NONE" + std::to_string(i) + std::string(40, '-') + "\r\n";
  }
  // The first line made longer by as much as puts a CR last in the first
  // 16 KB.
  include.insert(5, 16383 - include.rfind('\r', 16382), '*');
  std::string exclude;
  for (int i = 0; i < 700; ++i) {
    exclude += "NOMATCH" + std::to_string(i) + std::string(38, '=') + "\r\n";
  }
  exclude += std::string("AREA1*\r\n") + '\x1A' + "AREA2*\r\n";
  return {{"INC.LST", include}, {"EXC.LST", exclude}};
}

std::vector<Area> NumberedAreas(int count) {
  std::vector<Area> areas;
  for (int i = 0; i < count; ++i) {
    areas.push_back({"AREA" + std::to_string(i), "D" + std::to_string(i)});
  }
  return areas;
}

// An advertisement file of the test's own, in code page 437 with CR LF
// line ends, or the same rows in UTF-8 with LF.
std::string OwnAdvertisement(bool utf8) {
  const std::string frame = utf8 ? "\xE2\x95\x90" : "\xCD";
  std::string top;
  for (int i = 0; i < 60; ++i) top += frame;
  const std::string end = utf8 ? "\n" : "\r\n";
  return "`1F" + top + "`07" + end + "`4E Harbour Light BBS `07 two nodes" + end + end + "`0B" +
         std::string(50, '~') + "`07" + end + "`8CNew files`07 ` daily" + end;
}

// A piece of the real ANSI art in the tests' data.
std::string ShippedArt(const std::string& name) {
  std::ifstream in(std::string(SOURCE_DIR) + "/tests/data/ansilove/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A file of the repository's sample board.
std::string SampleFile(const std::string& name) {
  std::ifstream in(std::string(SOURCE_DIR) + "/sample/board/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

const std::vector<DosCase>& Cases() {
  static const std::vector<DosCase> cases = {
      {.folder = "USAGE", .arguments = {}},
      {.folder = "VERSION", .arguments = {"--version"}},
      {.folder = "GRAPHICS", .videoMode = "13"},
      {.folder = "ADGRAPH", .advertisement = true, .videoMode = "12"},
      {.folder = "ADVERT", .advertisement = true},
      {.folder = "AD40", .advertisement = true, .videoMode = "1", .columns = 40},
      {.folder = "AD40BOT", .advertisement = true, .videoMode = "1", .columns = 40, .startRow = 24},
      {.folder = "ADFILE",
       .advertisement = true,
       .arguments = {"AD.TXT"},
       .files = {{"AD.TXT", OwnAdvertisement(false)}}},
      {.folder = "ADUTF8",
       .advertisement = true,
       .videoMode = "1",
       .columns = 40,
       .arguments = {"AD8.TXT"},
       .files = {{"AD8.TXT", OwnAdvertisement(true)}}},
      {.folder = "ADCHECK",
       .advertisement = true,
       .key = false,
       .arguments = {"--check", "AD.TXT"},
       .files = {{"AD.TXT", "fine`07\r\n`4e lower\r\n" + std::string(90, 'w') + "\r\n"}}},
      {.folder = "ADBREAK", .advertisement = true, .ctrlC = true},
      // ANSI art: iCE colours in mode 3; art taller than the screen, whose
      // last rows DOS keeps as it reads; in mode 7; cut at 40 columns.
      {.folder = "ADANS",
       .advertisement = true,
       .arguments = {"ART.ANS"},
       .files = {{"ART.ANS", ShippedArt("burps/bs-ansilove.ans")}},
       .blinkState = true},
      {.folder = "ADANSTAL",
       .advertisement = true,
       .arguments = {"ART.ANS"},
       .files = {{"ART.ANS", ShippedArt("nail/n-silove.ans")}}},
      {.folder = "ADANSMON",
       .advertisement = true,
       .videoMode = "7",
       .arguments = {"ART.ANS"},
       .files = {{"ART.ANS", ShippedArt("cleaner/cl!-al05.ans")}}},
      {.folder = "ADANS40",
       .advertisement = true,
       .videoMode = "1",
       .columns = 40,
       .arguments = {"ART.ANS"},
       .files = {{"ART.ANS", ShippedArt("burps/bs-alove.ans")}},
       .blinkState = true},
      {.folder = "ADCOLOUR", .advertisement = true, .startAttribute = 0x9E},
      {.folder = "COLOUR", .startAttribute = 0xC1, .arguments = {"/A"}},
      {.folder = "NONAME", .arguments = {"/A", "/O:HEADER"}, .areas = {{"A", "X"}}},
      {.folder = "WHOLE",
       .arguments = {"LIST.TXT"},
       .areas = {{"UTILS", "C:\\FILES\\UTILS\\"},
                 {"games", "c:\\files\\games  "},
                 {"EMPTY", ""},
                 {"HIGH", "C:\\F\x81LES\\\xE9T\xE9\x7F\\"}},
       .files = {{"BOARD/DATA/FAREAS.DAT", ""}},
       .compared = {"LIST.TXT"}},
      {.folder = "EMPTY", .arguments = {"LIST.TXT"}, .compared = {"LIST.TXT"}},
      {.folder = "INCLUDE",
       .arguments = {"LIST.TXT", "/I:INC.LST"},
       .areas = {{"UTILS", "D0"}, {"GAMES", "D1"}, {"Utils", "D2"}, {"UPLOADS", "D3"}},
       .files = {{"INC.LST", "ut*\r\n#:1\r\n"}},
       .compared = {"LIST.TXT"}},
      {.folder = "EXCLUDE",
       .arguments = {"LIST.TXT", "-x:EXC.LST"},
       .areas = {{"UTILS", "D0"}, {"GAMES", "D1"}, {"Utils", "D2"}, {"UPLOADS", "D3"}},
       .files = {{"EXC.LST", "games\r\n#:3\r\n"}},
       .compared = {"LIST.TXT"}},
      {.folder = "BOTH",
       .arguments = {"LIST.TXT", "/I:INC.LST", "/X:EXC.LST", "/o:HEADER.TXT"},
       .areas = {{"UTILS", "D0"}, {"GAMES", "D1"}, {"Utils", "D2"}, {"UPLOADS", "D3"}},
       .files = {{"INC.LST", "ut*\r\n#:1\r\n#:3\r\n"},
                 {"EXC.LST", "#:1\r\nutils\r\n"},
                 {"HEADER.TXT",
                  "Board list\r\nlast line\x1A"
                  "dropped\r\n"}},
       .compared = {"LIST.TXT"}},
      {.folder = "LFLISTS",
       .arguments = {"LIST.TXT", "/I:INC.LST", "/X:EXC.LST", "/o:HEADER.TXT"},
       .areas = {{"UTILS", "D0"}, {"GAMES", "D1"}, {"Utils", "D2"}, {"UPLOADS", "D3"}},
       .files = {{"INC.LST", "ut*\n#:1\r#:3\r\n"},
                 {"EXC.LST", "#:1\nutils\n"},
                 {"HEADER.TXT", "Board list\nlast line\n"}},
       .compared = {"LIST.TXT"}},
      {.folder = "TYPO",
       .arguments = {"LIST.TXT", "/X", "EXC.LST"},
       .areas = {{"A", "D0"}},
       .files = {{"EXC.LST", "A\r\n"}},
       .compared = {"EXC.LST"}},
      {.folder = "UNNAMED",
       .arguments = {"LIST.TXT", "/I:NONE.LST", "/X:NONE.LST", "/O:NONE.TXT"},
       .areas = {{"A", "D0"}, {"B", "D1"}},
       .compared = {"LIST.TXT"}},
      {.folder = "APPEND",
       .arguments = {"LIST.TXT", "/A"},
       .areas = {{"A", "NEW1"}, {"B", "NEW2"}},
       .files = {{"LIST.TXT", "OLD1\r\nOLD2\r\n\x1A"}},
       .compared = {"LIST.TXT"}},
      {.folder = "APPNEW",
       .arguments = {"-append", "LIST.TXT"},
       .areas = {{"A", "NEW1"}},
       .compared = {"LIST.TXT"}},
      {.folder = "NOAREAS",
       .arguments = {"LIST.TXT", "/A", "/O:HEADER.TXT"},
       .files = {{"LIST.TXT", std::string(3000, 'o') + "\r\nOLD\r\n\x1A"},
                 {"HEADER.TXT", "HEADER\r\n"}},
       .areaFile = false,
       .compared = {"LIST.TXT"}},
      {.folder = "NOCONFIG", .arguments = {"LIST.TXT"}, .config = false},
      {.folder = "SHORTCFG",
       .arguments = {"LIST.TXT"},
       .files = {{"BOARD/CONFIG.TG", board_records::ConfigRecord("C:\\SHORTCFG\\BOARD\\DATA\\")
                                         .substr(0, board_records::kConfigSize - 1)}}},
      {.folder = "CURRENT",
       .arguments = {"LIST.TXT"},
       .files = {{"CONFIG.TG", board_records::ConfigRecord("C:\\CURRENT\\HERE\\")},
                 {"HERE/FAREAS.DAT", AreaFile({{"A", "FROM CURRENT"}})}},
       .config = false,
       .telegard = false,
       .compared = {"LIST.TXT"}},
      {.folder = "ALONG",
       .arguments = {"LIST.TXT"},
       .files = {{"FIRST/CONFIG.TG", board_records::ConfigRecord("C:\\ALONG\\FIRST\\")},
                 {"FIRST/FAREAS.DAT", AreaFile({{"A", "FROM FIRST"}})},
                 {"SECOND/CONFIG.TG", board_records::ConfigRecord("C:\\ALONG\\SECOND\\")},
                 {"SECOND/FAREAS.DAT", AreaFile({{"A", "FROM SECOND"}})},
                 {"EMPTY/NOTHING.TXT", ""}},
       .config = false,
       .telegard = false,
       .searchPath = {"EMPTY", "FIRST", "SECOND"},
       .compared = {"LIST.TXT"}},
      {.folder = "LONGLIST",
       .arguments = {"LIST.TXT", "/I:INC.LST"},
       .areas = {{"A", "D0"}},
       .files = {{"INC.LST", ManyLines(1001)}}},
      {.folder = "FULLLIST",
       .arguments = {"LIST.TXT", "/X:EXC.LST"},
       .areas = {{"AREA999", "D999"}, {"KEPT", "D1"}},
       .files = {{"EXC.LST", ManyLines(1000)}},
       .compared = {"LIST.TXT"}},
      {.folder = "LISTS48K",
       .arguments = {"LIST.TXT", "/I:INC.LST", "/X:EXC.LST"},
       .areas = NumberedAreas(300),
       .files = WideLists(),
       .compared = {"LIST.TXT"}},
      {.folder = "BIG",
       .arguments = {"LIST.TXT", "/O:HEADER.TXT", "/X:EXC.LST"},
       .areas = ManyAreas(400),
       .files = {{"HEADER.TXT", ManyLines(4000)}, {"EXC.LST", "AREA1*\r\n#:7\r\n"}},
       .compared = {"LIST.TXT"}},
      {.folder = "SAMPLE",
       .arguments = {"AREAS.LST", "/O:HEADER.TXT", "/I:INCLUDE.LST", "/X:EXCLUDE.LST"},
       .files = {{"/TG/CONFIG.TG", SampleFile("TG/CONFIG.TG")},
                 {"/TG/DATA/FAREAS.DAT", SampleFile("TG/DATA/FAREAS.DAT")},
                 {"HEADER.TXT", SampleFile("HEADER.TXT")},
                 {"INCLUDE.LST", SampleFile("INCLUDE.LST")},
                 {"EXCLUDE.LST", SampleFile("EXCLUDE.LST")}},
       .config = false,
       .telegard = false,
       .searchPath = {"/TG"},
       .compared = {"AREAS.LST"}},
      {.folder = "BLANKS",
       .separator = "  \t ",
       .arguments = {"LIST.TXT", "/I:INC.LST", "/A"},
       .areas = {{"UTILS", "D0"}, {"GAMES", "D1"}},
       .files = {{"INC.LST", "games\r\n"}},
       .compared = {"LIST.TXT"}},
      {.folder = "NODIR", .arguments = {"NODIR\\LIST.TXT"}, .areas = {{"A", "D0"}}},
  };
  return cases;
}

bool WriteFileAt(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::string ReadFileAt(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void MakeDirectories(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    mkdir(path.substr(0, slash).c_str(), 0777);
  }
  mkdir(path.c_str(), 0777);
}

// One copy of the case under `drive`, the folder that is drive C:.
void LayOut(const DosCase& c, const std::string& drive) {
  const std::string folder = drive + "/" + c.folder;
  MakeDirectories(folder + "/BOARD/DATA");
  if (c.config) {
    WriteFileAt(folder + "/BOARD/CONFIG.TG", board_records::ConfigRecord(DataDirectory(c)));
  }
  if (c.areaFile) WriteFileAt(folder + "/BOARD/DATA/FAREAS.DAT", AreaFile(c.areas));
  for (const File& file : c.files) {
    const std::string path = (file.path[0] == '/' ? drive : folder + "/") + file.path;
    MakeDirectories(path.substr(0, path.rfind('/')));
    if (file.path == "BOARD/DATA/FAREAS.DAT") {
      // The whole table and bytes after its last whole record.
      WriteFileAt(path, AreaFile(c.areas) + std::string(100, 'Z'));
    } else {
      WriteFileAt(path, file.bytes);
    }
  }
}

std::string HostSearchPath(const DosCase& c, const std::string& drive) {
  std::string path;
  for (const std::string& step : c.searchPath) {
    path += (path.empty() ? "" : ":") + drive +
            (step[0] == '/' ? step : "/" + std::string(c.folder) + "/" + step);
  }
  return path.empty() ? e2e::kDefaultSearchPath : path;
}

std::string DosSearchPath(const DosCase& c) {
  std::string path;
  for (const std::string& step : c.searchPath) {
    std::string dosStep = step[0] == '/' ? step : "/" + std::string(c.folder) + "/" + step;
    for (char& character : dosStep) {
      if (character == '/') character = '\\';
    }
    path += (path.empty() ? "" : ";") + std::string("C:") + dosStep;
  }
  return path;
}

// The host build's program, or with `screen` named, the one whose console
// is held in memory and kept in that file.
RunResult RunOnHost(const DosCase& c, const std::string& drive, const std::string& screen = "") {
  ProgramRun run;
  run.program = !screen.empty()   ? MEMORY_SCREEN_PATH
                : c.advertisement ? ADSCREEN_PATH
                                  : ARWALK_PATH;
  if (c.advertisement) e2e::SetVariable(run.environment, "AREAWALK_SCREEN_PROGRAM", "adscreen");
  if (c.ctrlC) e2e::SetVariable(run.environment, "AREAWALK_SCREEN_KEY", "3");
  if (c.startAttribute != 0x07) {
    e2e::SetVariable(run.environment, "AREAWALK_SCREEN_ATTRIBUTE",
                     std::to_string(c.startAttribute));
  }
  run.arguments = c.arguments;
  run.directory = drive + "/" + c.folder;
  e2e::SetVariable(run.environment, "PATH", HostSearchPath(c, drive));
  e2e::SetVariable(run.environment, "DOSDRIVES", "C=" + drive);
  if (c.telegard) {
    e2e::SetVariable(run.environment, "TELEGARD", std::string("C:\\") + c.folder + "\\BOARD");
  }
  if (!screen.empty()) e2e::SetVariable(run.environment, "AREAWALK_SCREEN", screen);
  if (c.columns != 80) {
    e2e::SetVariable(run.environment, "AREAWALK_SCREEN_COLUMNS", std::to_string(c.columns));
  }
  if (c.startRow != 0) {
    e2e::SetVariable(run.environment, "AREAWALK_SCREEN_ROW", std::to_string(c.startRow));
  }
  return RunProgram(run);
}

// CODE.BAT <file>: writes the exit code of the program run last to <file>
// in decimal. IF ERRORLEVEL n holds for every code from n up, so the
// tests go from 255 down; each writing line is reached only by its jump,
// since the shell opens a line's redirection before it tests the IF.
std::string ExitCodeBatch() {
  std::string text = "@echo off\r\n";
  for (int n = 255; n >= 0; --n) {
    text += "if errorlevel " + std::to_string(n) + " goto c" + std::to_string(n) + "\r\n";
  }
  for (int n = 255; n >= 0; --n) {
    text += ":c" + std::to_string(n) + "\r\necho " + std::to_string(n) + ">%1\r\ngoto end\r\n";
  }
  return text + ":end\r\n";
}

std::string CaseBatch(const DosCase& c) {
  std::string folder = c.folder;
  std::string text = "cd \\" + folder + "\r\n";
  text += c.telegard ? "set TELEGARD=C:\\" + folder + "\\BOARD\r\n" : "set TELEGARD=\r\n";
  if (!c.searchPath.empty()) text += "set PATH=" + DosSearchPath(c) + "\r\n";
  text += "cls\r\n";
  if (c.videoMode != nullptr) text += std::string("C:\\VMODE.COM ") + c.videoMode + "\r\n";
  if (c.startAttribute != 0x07) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", c.startAttribute);
    text += std::string("C:\\FILLATTR.COM ") + hex + "\r\n";
  }
  for (int row = 0; row < c.startRow; ++row) text += "echo.\r\n";
  if (!c.advertisement) {
    text += "C:\\ARWALK.EXE";
  } else {
    if (c.blinkState) text += "C:\\BLINKBIT.COM C:\\RESULTS\\" + folder + ".BL0\r\n";
    if (c.key) text += std::string("C:\\STUFFKEY.COM") + (c.ctrlC ? " C" : "") + "\r\n";
    text += "C:\\ADSCREEN.EXE";
  }
  for (const std::string& argument : c.arguments) text += c.separator + argument;
  text += " > C:\\RESULTS\\" + folder + ".OUT\r\n";
  text += "call C:\\CODE.BAT C:\\RESULTS\\" + folder + ".COD\r\n";
  text += "C:\\SCRDUMP.COM C:\\RESULTS\\" + folder + ".SCR\r\n";
  if (c.blinkState) text += "C:\\BLINKBIT.COM C:\\RESULTS\\" + folder + ".BL1\r\n";
  if (!c.searchPath.empty()) text += "set PATH=Z:\\\r\n";
  if (c.videoMode != nullptr) text += "C:\\VMODE.COM 3\r\n";
  return text;
}

std::string MaskLocation(const std::string& report) {
  static const std::regex location(" at [0-9A-F]{4}:[0-9A-F]{4}\\.");
  return std::regex_replace(report, location, " at ....:.....");
}

// The screen as text rows, for a readable failure message.
std::string ScreenText(const std::string& screen, size_t columns) {
  std::string text;
  for (size_t row = 0; (row + 1) * columns * 2 <= screen.size(); ++row) {
    std::string line;
    for (size_t column = 0; column < columns; ++column) {
      line += screen[(row * columns + column) * 2];
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += line + "\n";
  }
  return text;
}

struct Outcome {
  RunResult host;
  RunResult memory;
  std::string memoryScreen;
  int dosCode = -1;
  std::string dosOutput;
  std::string dosScreen;
  std::string blinkBefore;
  std::string blinkAfter;
};

class DosboxTest : public ::testing::TestWithParam<size_t> {
 protected:
  static void SetUpTestSuite() {
    const char* build = std::getenv("AREAWALK_DOS_BUILD");
    if (build == nullptr || ReadFileAt(std::string(build) + "/ARWALK.EXE") == "<missing>") return;
    tree_ = new dos::TempTree;
    const std::string root = tree_->Root();
    for (const char* copy : {"host", "memory", "dos", "dos/RESULTS", "screens", "home"}) {
      MakeDirectories(root + "/" + copy);
    }
    std::string batch = "@echo off\r\n";
    for (const DosCase& c : Cases()) {
      for (const char* copy : {"host", "memory", "dos"}) LayOut(c, root + "/" + copy);
      batch += CaseBatch(c);
    }
    batch += "exit\r\n";
    WriteFileAt(root + "/dos/RUN.BAT", batch);
    WriteFileAt(root + "/dos/CODE.BAT", ExitCodeBatch());
    for (const char* program : {"ARWALK.EXE", "ADSCREEN.EXE", "SCRDUMP.COM", "STUFFKEY.COM",
                                "VMODE.COM", "FILLATTR.COM", "BLINKBIT.COM"}) {
      WriteFileAt(root + "/dos/" + program, ReadFileAt(std::string(build) + "/" + program));
    }
    for (size_t i = 0; i < Cases().size(); ++i) {
      const DosCase& c = Cases()[i];
      outcomes_[i].host = RunOnHost(c, root + "/host");
      const std::string screen = root + "/screens/" + c.folder;
      outcomes_[i].memory = RunOnHost(c, root + "/memory", screen);
      outcomes_[i].memoryScreen = ReadFileAt(screen);
    }
    session_ = RunDosbox(root);
    for (size_t i = 0; i < Cases().size(); ++i) {
      const std::string results = root + "/dos/RESULTS/" + Cases()[i].folder;
      std::string code = ReadFileAt(results + ".COD");
      outcomes_[i].dosCode = code == "<missing>" ? -1 : std::atoi(code.c_str());
      outcomes_[i].dosOutput = ReadFileAt(results + ".OUT");
      outcomes_[i].dosScreen = ReadFileAt(results + ".SCR");
      outcomes_[i].blinkBefore = ReadFileAt(results + ".BL0");
      outcomes_[i].blinkAfter = ReadFileAt(results + ".BL1");
    }
  }

  static void TearDownTestSuite() {
    delete tree_;
    tree_ = nullptr;
  }

  static RunResult RunDosbox(const std::string& root) {
    WriteFileAt(root + "/dosbox.conf",
                "[sdl]\noutput=surface\n[dosbox]\nmachine=svga_s3\n[cpu]\ncore=normal\n"
                "cycles=max\n[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n"
                "[midi]\nmpu401=none\n");
    ProgramRun run;
    run.program = e2e::FindProgram("dosbox");
    if (run.program.empty()) return RunResult{};
    run.arguments = {
        "-conf",  root + "/dosbox.conf", "-c", "mount c " + root + "/dos", "-c", "c:", "-c",
        "RUN.BAT"};
    run.directory = root;
    e2e::SetVariable(run.environment, "HOME", root + "/home");
    e2e::SetVariable(run.environment, "SDL_VIDEODRIVER", "dummy");
    e2e::SetVariable(run.environment, "SDL_AUDIODRIVER", "dummy");
    return RunProgram(run, kSessionTimeLimit);
  }

  void SetUp() override {
    if (tree_ == nullptr) GTEST_SKIP() << "no ARWALK.EXE in AREAWALK_DOS_BUILD";
    ASSERT_FALSE(session_.timedOut) << "DOSBox did not finish the cases in time";
    ASSERT_EQ(session_.exitCode, 0) << "DOSBox: " << session_.standardError;
  }

  static dos::TempTree* tree_;
  static RunResult session_;
  static std::map<size_t, Outcome> outcomes_;
};

dos::TempTree* DosboxTest::tree_ = nullptr;
RunResult DosboxTest::session_;
std::map<size_t, Outcome> DosboxTest::outcomes_;

TEST_P(DosboxTest, SameOutcomeAsTheHostBuild) {
  const DosCase& c = Cases()[GetParam()];
  const Outcome& outcome = outcomes_[GetParam()];
  const std::string root = tree_->Root();

  // The host program reads no key without a terminal: a Ctrl-C case is
  // matched by the run with the console in memory only.
  if (!c.ctrlC) {
    EXPECT_EQ(outcome.dosCode, outcome.host.exitCode);
  }
  EXPECT_EQ(outcome.dosCode, outcome.memory.exitCode);
  EXPECT_EQ(MaskLocation(outcome.dosOutput), MaskLocation(outcome.host.standardOutput));
  if (outcome.host.standardOutput.rfind("Runtime error ", 0) == 0) {
    EXPECT_NE(outcome.dosOutput, MaskLocation(outcome.dosOutput)) << "no code location";
  }
  for (const std::string& name : c.compared) {
    SCOPED_TRACE(name);
    const std::string hostBytes = ReadFileAt(root + "/host/" + c.folder + "/" + name);
    EXPECT_EQ(ReadFileAt(root + "/dos/" + c.folder + "/" + name), hostBytes);
  }
  EXPECT_EQ(e2e::DirectoryEntries(root + "/dos/" + c.folder),
            e2e::DirectoryEntries(root + "/host/" + c.folder));

  if (c.blinkState) {
    ASSERT_EQ(outcome.blinkBefore.size(), 1u);
    EXPECT_EQ(outcome.blinkAfter, outcome.blinkBefore) << "the blink bit is not put back";
  }
  const size_t screenBytes = 25 * c.columns * 2 + 2;
  ASSERT_EQ(outcome.memoryScreen.size(), screenBytes);
  ASSERT_EQ(outcome.dosScreen.size(), screenBytes);
  if (std::string(c.folder).rfind("ADANS", 0) == 0) {
    // The art itself, not a message: most of the screen is drawn on.
    EXPECT_EQ(outcome.memory.exitCode, 0);
    size_t drawn = 0;
    for (size_t i = 0; i + 2 < outcome.dosScreen.size(); i += 2) drawn += outcome.dosScreen[i] != ' ';
    EXPECT_GT(drawn, 25u * c.columns / 8) << ScreenText(outcome.dosScreen, c.columns);
  }
  EXPECT_TRUE(outcome.dosScreen == outcome.memoryScreen)
      << "DOS screen:\n"
      << ScreenText(outcome.dosScreen, c.columns) << "in-memory screen:\n"
      << ScreenText(outcome.memoryScreen, c.columns);
}

INSTANTIATE_TEST_SUITE_P(Cases, DosboxTest, ::testing::Range<size_t>(0, Cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           return std::string(Cases()[info.param].folder);
                         });

}  // namespace
