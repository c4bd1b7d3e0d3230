// The advertisement on a terminal: how many bytes the console sends for
// it, beside the least that could show it, and how long the built program
// takes from its start to the prompt on a pseudo-terminal, beside the
// start and end of /bin/true on one.
//
//   Bytes/top, Bytes/bottom   the painting in this process, through the
//                             terminal output into a pipe, from the top of
//                             a clear screen and from its bottom row (each
//                             line end then scrolls); counters:
//                               bytes        what the terminal was sent
//                               minimum      one shortest SGR sequence for
//                                            each change of attribute, the
//                                            UTF-8 of the glyphs and a line
//                                            end for each row (CR LF, LF
//                                            alone after a blank row): the
//                                            least any renderer could send
//                               sgr          SGR sequences sent
//                               changes      changes of attribute
//                               glyph_bytes  the UTF-8 of the glyphs alone
//   Start/true                /bin/true on a pseudo-terminal: start to end
//   Start/adscreen            adscreen: start to "Press Any Key" drawn, on
//                             a terminal that answers the cursor query
//   Start/adscreen_silent     the same on a terminal that never answers
//   Bytes/art                 the largest shipped ANSI art (bs-alove.ans,
//                             59 rows) painted as Bytes/top paints the
//                             advertisement, with the same counters
//   Start/adscreen_art        adscreen bs-alove.ans: start to "Press Any
//                             Key" drawn, on a terminal that answers
//   Start/cat_art             cat bs-alove.ans on a pseudo-terminal: start
//                             to end, the floor of showing the same file
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "adscreen/adscreen.h"
#include "console/console.h"
#include "console/console_output.h"
#include "console/cp437.h"
#include "console/screen.h"
#include "console/terminal_output.h"
#include "rt/runtime.h"
#include "tests/common/pseudo_terminal.h"
#include "tests/fake_dos/fake_dos.h"

namespace {

constexpr char kQuery[] = "\x1b[6n";
constexpr char kPrompt[] = "Press Any Key";
constexpr int kTimeLimitMs = 10000;
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

long MicrosecondsNow() {
  timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// The largest piece of ANSI art the tests ship.
const std::string kArtPath = std::string(SOURCE_DIR) + "/tests/data/ansilove/burps/bs-alove.ans";

std::string ArtBytes() {
  std::string bytes;
  if (FILE* file = std::fopen(kArtPath.c_str(), "rb")) {
    char chunk[4096];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
    std::fclose(file);
  }
  return bytes;
}

// Runs the advertisement (or the art `art` holds, when not empty) to its
// halt over the fake DOS.
void Advertise(dos::FakeDos& dos, const std::string& art) {
  adscreen::RunSettings settings;
  if (!art.empty()) {
    dos.AddFile("ART.ANS", art);
    settings.fileName = rt::MakeCounted("ART.ANS");
  }
  try {
    adscreen::RunAdscreen(settings);
  } catch (const dos::FakeExit&) {
  }
}

// ---------------------------------------------------------------------------
// The least a terminal must be sent

// The cells in the order they are written, and the line ends.
class RecordingOutput final : public console::ConsoleOutput {
 public:
  void Begin(console::Screen& screen) override {
    screen.rows = 25;
    screen.cursorRow = 0;
    screen.cursorColumn = 0;
  }
  void CellWritten(const console::Screen& screen, uint8_t row, uint8_t column) override {
    cells.push_back(screen.At(row, column));
    rowWritten = true;
  }
  // A line end is CR LF, or LF alone from the first column of a blank row.
  void CursorMoved(const console::Screen& screen) override {
    if (screen.cursorColumn == 0 && screen.cursorRow > lastRow) {
      lineEndBytes += rowWritten ? 2 : 1;
      rowWritten = false;
    }
    lastRow = screen.cursorRow;
  }
  void ScrolledUp(const console::Screen&, uint8_t) override {}
  void Flush() override {}
  uint8_t ReadKey(uint8_t*) override { return 'x'; }
  void DiscardKeys() override {}
  void End() override {}

  std::vector<console::Cell> cells;
  size_t lineEndBytes = 0;
  uint8_t lastRow = 0;
  bool rowWritten = false;
};

int ForegroundSgr(uint8_t attribute) {
  const int foreground = attribute & 0x0F;
  return (foreground < 8 ? 30 : 90) + kAnsiOfPc[foreground & 7];
}

int BackgroundSgr(uint8_t attribute) {
  return 40 + kAnsiOfPc[(attribute >> 4) & 7];
}

// The shortest SGR sequence from `from` to `to`: only the parts that
// differ, "25" to end blinking.
size_t ShortestSgr(uint8_t from, uint8_t to) {
  std::vector<std::string> parts;
  if (ForegroundSgr(from) != ForegroundSgr(to)) parts.push_back(std::to_string(ForegroundSgr(to)));
  if (BackgroundSgr(from) != BackgroundSgr(to)) parts.push_back(std::to_string(BackgroundSgr(to)));
  if ((from & 0x80) != (to & 0x80)) parts.push_back((to & 0x80) != 0 ? "5" : "25");
  size_t length = 3;  // ESC [ ... m
  for (const std::string& part : parts) length += part.size() + 1;
  return length - 1;
}

// The first sequence sets every part from a reset, the terminal's state
// being unknown: ESC [ 0 ; fg ; bg [; 5] m.
size_t FullSgr(uint8_t attribute) {
  return 4 + std::to_string(ForegroundSgr(attribute)).size() + 1 +
         std::to_string(BackgroundSgr(attribute)).size() + ((attribute & 0x80) != 0 ? 2 : 0) + 1;
}

struct Minimum {
  size_t bytes = 0;
  size_t changes = 0;
  size_t glyphBytes = 0;
};

Minimum LeastBytes(const std::string& art) {
  dos::FakeDos dos;
  rt::StartRunTime(dos, 1024);
  RecordingOutput recording;
  console::StartConsole(recording);
  Advertise(dos, art);
  Minimum least;
  bool first = true;
  uint8_t shown = 0;
  for (const console::Cell& cell : recording.cells) {
    if (first || cell.attribute != shown) {
      least.bytes += first ? FullSgr(cell.attribute) : ShortestSgr(shown, cell.attribute);
      ++least.changes;
      first = false;
      shown = cell.attribute;
    }
    char glyph[console::kMaxGlyphUtf8];
    least.glyphBytes += console::EncodeCp437Utf8(cell.character, glyph);
  }
  least.bytes += least.glyphBytes + recording.lineEndBytes;
  return least;
}

// ---------------------------------------------------------------------------
// What the console sends

// Paints the advertisement through the terminal output: keys and the
// cursor report come from a pseudo-terminal that answers the query with
// `reply`, the drawing goes into a pipe.
std::string PaintThroughTheTerminal(const std::string& reply, const std::string& art) {
  test_support::PseudoTerminal pair;
  if (!pair.Open() || !pair.SetSize(25, 80)) return "";
  const int master = pair.Master();
  const int slave = pair.Slave();
  int drawing[2];
  if (pipe(drawing) != 0) return "";
  fcntl(drawing[1], F_SETPIPE_SZ, 1 << 20);

  std::string drawn;
  dos::FakeDos dos;
  rt::StartRunTime(dos, 1024);
  console::TerminalOutput terminal(slave, drawing[1]);
  console::StartConsole(terminal);
  // The terminal: the answer once asked, then the key.
  std::thread user([&] {
    const std::string query = kQuery;
    for (int waited = 0; waited < kTimeLimitMs; ++waited) {
      char chunk[256];
      pollfd waiting = {drawing[0], POLLIN, 0};
      if (poll(&waiting, 1, 1) <= 0) continue;
      const ssize_t got = read(drawing[0], chunk, sizeof chunk);
      if (got > 0) drawn.append(chunk, got);
      if (drawn.find(query) != std::string::npos) break;
    }
    (void)!write(master, reply.data(), reply.size());
    (void)!write(master, "x", 1);
  });
  Advertise(dos, art);
  user.join();
  close(drawing[1]);
  char chunk[4096];
  ssize_t got;
  while ((got = read(drawing[0], chunk, sizeof chunk)) > 0) drawn.append(chunk, got);
  close(drawing[0]);
  return drawn;
}

// The SGR sequences in what was sent: ESC [, parameters, m.
size_t SgrCount(const std::string& text) {
  size_t count = 0;
  for (size_t at = text.find("\x1b["); at != std::string::npos; at = text.find("\x1b[", at + 1)) {
    size_t end = at + 2;
    while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == ';')) ++end;
    if (end < text.size() && text[end] == 'm') ++count;
  }
  return count;
}

void Bytes(benchmark::State& state, const std::string& reply, bool art) {
  const std::string file = art ? ArtBytes() : "";
  if (art && file.empty()) {
    state.SkipWithError("the shipped art cannot be read");
    return;
  }
  const Minimum least = LeastBytes(file);
  std::string drawn;
  for (auto _ : state) drawn = PaintThroughTheTerminal(reply, file);
  const size_t query = drawn.find(kQuery);
  if (query != std::string::npos) drawn.erase(query, sizeof kQuery - 1);
  drawn.erase(drawn.size() - 4);  // the reset at the end: "ESC [ 0 m"
  state.counters["bytes"] = static_cast<double>(drawn.size());
  state.counters["minimum"] = static_cast<double>(least.bytes);
  state.counters["sgr"] = static_cast<double>(SgrCount(drawn));
  state.counters["changes"] = static_cast<double>(least.changes);
  state.counters["glyph_bytes"] = static_cast<double>(least.glyphBytes);
  state.counters["vs_minimum"] =
      static_cast<double>(drawn.size()) / static_cast<double>(least.bytes);
}

// ---------------------------------------------------------------------------
// Start to prompt on a pseudo-terminal

// Starts `program` as a shell would start a job on a terminal: a session
// of its own with the pseudo-terminal as its controlling terminal. Returns
// its process id and the master side in `*master`.
pid_t StartOnTerminal(const char* program, int* master, const char* argument = nullptr) {
  std::string slaveName;
  if (!test_support::OpenPseudoTerminal(master, &slaveName)) return -1;
  if (!test_support::SetTerminalSize(*master, 25, 80)) return -1;
  return test_support::StartOnTerminal(slaveName, program, argument);
}

// Reads the master side until `text` has been drawn (answering the cursor
// query when `answer`), or until the slave side closes when `text` is
// empty.
bool ReadUntil(int master, const std::string& text, bool answer) {
  std::string drawn;
  bool answered = false;
  for (;;) {
    pollfd waiting = {master, POLLIN, 0};
    if (poll(&waiting, 1, kTimeLimitMs) <= 0) return false;
    char chunk[4096];
    const ssize_t got = read(master, chunk, sizeof chunk);
    if (got <= 0) return text.empty();  // EIO once the child has gone
    drawn.append(chunk, got);
    if (answer && !answered && drawn.find(kQuery) != std::string::npos) {
      answered = true;
      (void)!write(master, "\x1b[1;1R", 6);
    }
    if (!text.empty() && drawn.find(text) != std::string::npos) return true;
  }
}

void StartTrue(benchmark::State& state) {
  for (auto _ : state) {
    const long start = MicrosecondsNow();
    int master = -1;
    const pid_t child = StartOnTerminal("/bin/true", &master);
    waitpid(child, nullptr, 0);
    state.SetIterationTime(static_cast<double>(MicrosecondsNow() - start) / 1e6);
    close(master);
  }
}

void StartAdscreen(benchmark::State& state, bool answer, const char* file) {
  for (auto _ : state) {
    const long start = MicrosecondsNow();
    int master = -1;
    const pid_t child = StartOnTerminal(ADSCREEN_PATH, &master, file);
    const bool prompted = ReadUntil(master, kPrompt, answer);
    state.SetIterationTime(static_cast<double>(MicrosecondsNow() - start) / 1e6);
    (void)!write(master, "x", 1);
    ReadUntil(master, "", false);
    int status = 0;
    waitpid(child, &status, 0);
    close(master);
    if (!prompted || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("adscreen did not paint its prompt and end with 0");
      return;
    }
  }
}

// cat of the art to its end: the floor of sending the file to a terminal.
void StartCat(benchmark::State& state) {
  for (auto _ : state) {
    const long start = MicrosecondsNow();
    int master = -1;
    const pid_t child = StartOnTerminal("/bin/cat", &master, kArtPath.c_str());
    ReadUntil(master, "", false);
    waitpid(child, nullptr, 0);
    state.SetIterationTime(static_cast<double>(MicrosecondsNow() - start) / 1e6);
    close(master);
  }
}

BENCHMARK_CAPTURE(Bytes, top, std::string("\x1b[1;1R"), false)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Bytes, bottom, std::string("\x1b[25;1R"), false)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Bytes, art, std::string("\x1b[1;1R"), true)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(StartTrue)->Name("Start/true")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StartAdscreen, answering, true, nullptr)
    ->Name("Start/adscreen")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StartAdscreen, silent, false, nullptr)
    ->Name("Start/adscreen_silent")
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StartAdscreen, art, true, kArtPath.c_str())
    ->Name("Start/adscreen_art")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(StartCat)->Name("Start/cat_art")->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
