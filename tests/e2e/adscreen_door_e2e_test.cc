// The built adscreen as a door: its standard input and output a pipe, a
// socket, or a TCP connection that socat hands it on the loopback
// interface, as a board's door menu, inetd or socat would. What it sends
// is drawn on the tests' own ANSI terminal and compared with the screen
// model cell by cell; the run ends on one key (and no byte more), at the
// end of the input and after --wait=, each with exit code 0.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "adscreen/adscreen.h"
#include "adscreen/command_line.h"
#include "console/console.h"
#include "console/cp437.h"
#include "console/memory_output.h"
#include "tests/fake_dos/fake_dos.h"
#include "gtest/gtest.h"
#include "rt/runtime.h"
#include "tests/common/ansi_screen.h"
#include "tests/common/pseudo_terminal.h"
#include "tests/common/run_to_halt.h"
#include "tests/dos/temp_tree.h"
#include "tests/e2e/painted_ad.h"
#include "tests/e2e/program_runner.h"

namespace e2e {
namespace {

// The ports of these tests on the loopback interface.
constexpr int kFirstPort = 43200;
constexpr int kLastPort = 43999;

long MillisecondsNow() {
  timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Compares what the caller's terminal shows with the model; without
// colours every cell is in 07, and in code page 437 a byte that would act
// on the terminal is stood in for.
void ExpectTheModel(const test_support::AnsiScreen& shown, const console::Screen& model,
                    bool colours, bool utf8 = false) {
  EXPECT_EQ(shown.Others(), 0);
  EXPECT_EQ(shown.Wraps(), 0);
  EXPECT_EQ(shown.Clears(), 1);
  EXPECT_EQ(shown.SgrSequences() > 0, colours);
  int wrong = 0;
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      const console::Cell& cell = model.At(row, column);
      test_support::AnsiCell want{cell.character, colours ? cell.attribute : uint8_t{0x07}};
      if (!utf8 && (cell.character < 0x20 || cell.character == 0x7F))
        want.character = console::kControlStandIn;
      if (shown.At(row, column) == want || ++wrong > 3) continue;
      ADD_FAILURE() << "row " << row + 1 << " column " << column + 1 << ": shows "
                    << int(shown.At(row, column).character) << " in "
                    << int(shown.At(row, column).attribute) << ", the model " << int(want.character)
                    << " in " << int(want.attribute);
    }
  }
  EXPECT_EQ(shown.CursorRow(), model.cursorRow);
  EXPECT_EQ(shown.CursorColumn(), model.cursorColumn);
}

enum class Transport { kPipe, kSocket };

struct DoorRun {
  std::vector<std::string> arguments;
  std::vector<std::string> environment;
  std::string directory;
  Transport input = Transport::kPipe;
  std::string keys;
  bool endInput = false;     // closes the input after the keys
  bool countWrites = false;  // standard output a packet socket: one packet a write
  int signal = 0;            // sent once `signalAfterMs` have passed
  long signalAfterMs = 0;
};

struct DoorResult {
  int exitCode = -1;
  std::string output;
  std::string errors;
  std::vector<std::string> writes;  // each read of standard output: a write, on a packet socket
  long milliseconds = 0;
  std::string left;  // what the run left unread of its input
  int signal = 0;    // the signal the run died of
};

void SetNonBlocking(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

DoorResult RunDoor(const DoorRun& run) {
  DoorResult result;
  int input[2] = {-1, -1};
  int output[2] = {-1, -1};
  int errors[2] = {-1, -1};
  const bool made =
      (run.input == Transport::kPipe ? pipe(input) : socketpair(AF_UNIX, SOCK_STREAM, 0, input)) ==
          0 &&
      (run.countWrites ? socketpair(AF_UNIX, SOCK_SEQPACKET, 0, output) : pipe(output)) == 0 &&
      pipe(errors) == 0;
  if (!made) {
    ADD_FAILURE() << "no pipes";
    return result;
  }
  std::vector<std::string> words = {ADSCREEN_PATH};
  words.insert(words.end(), run.arguments.begin(), run.arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables = run.environment;
  variables.push_back("PATH=/usr/bin:/bin");
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  const long start = MillisecondsNow();
  const pid_t child = fork();
  if (child == 0) {
    setsid();  // no controlling terminal: a door has none
    if (!run.directory.empty() && chdir(run.directory.c_str()) != 0) _exit(120);
    dup2(input[0], 0);
    dup2(output[1], 1);
    dup2(errors[1], 2);
    for (int fd : {input[0], input[1], output[0], output[1], errors[0], errors[1]}) close(fd);
    execve(ADSCREEN_PATH, argv.data(), envp.data());
    _exit(127);
  }
  close(output[1]);
  close(errors[1]);
  if (!run.keys.empty()) {
    EXPECT_EQ(write(input[1], run.keys.data(), run.keys.size()),
              static_cast<ssize_t>(run.keys.size()));
  }
  if (run.endInput) close(input[1]), input[1] = -1;
  bool outputOpen = true;
  bool errorsOpen = true;
  bool ended = false;
  bool signalled = false;
  while ((outputOpen || errorsOpen || !ended) &&
         MillisecondsNow() - start < kTimeLimitSeconds * 1000) {
    pollfd ready[2] = {{outputOpen ? output[0] : -1, POLLIN, 0},
                       {errorsOpen ? errors[0] : -1, POLLIN, 0}};
    if (poll(ready, 2, 20) > 0) {
      char chunk[65536];
      if (ready[0].revents != 0) {
        const ssize_t got = read(output[0], chunk, sizeof chunk);
        if (got > 0) {
          result.output.append(chunk, static_cast<size_t>(got));
          result.writes.emplace_back(chunk, static_cast<size_t>(got));
        } else {
          outputOpen = false;
        }
      }
      if (ready[1].revents != 0) {
        const ssize_t got = read(errors[0], chunk, sizeof chunk);
        if (got > 0) {
          result.errors.append(chunk, static_cast<size_t>(got));
        } else {
          errorsOpen = false;
        }
      }
    }
    if (run.signal != 0 && !signalled && MillisecondsNow() - start >= run.signalAfterMs) {
      kill(child, run.signal);
      signalled = true;
    }
    int status = 0;
    if (!ended && waitpid(child, &status, WNOHANG) == child) {
      ended = true;
      result.milliseconds = MillisecondsNow() - start;
      result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
  }
  if (!ended) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ADD_FAILURE() << "adscreen --door did not end";
  }
  SetNonBlocking(input[0]);
  char chunk[256];
  ssize_t got = 0;
  while ((got = read(input[0], chunk, sizeof chunk)) > 0)
    result.left.append(chunk, static_cast<size_t>(got));
  for (int fd : {input[0], input[1], output[0], errors[0]}) {
    if (fd >= 0) close(fd);
  }
  return result;
}

// A file of the test's own: a frame exactly 80 columns wide, a row wider
// than the screen (it wraps in the model, as on the PC), colours, a
// control character and a backquote that starts no code.
std::string OwnAdvertisement() {
  std::string top = "`1F\xC9" + std::string(78, '\xCD') + "\xBB`07\r\n";
  return top + "`1E\x01 Harbour Light BBS `07 ` two nodes\r\n\r\n`0B" + std::string(90, '~') +
         "`07\r\n`8CNew files`07 daily\r\n";
}

TEST(AdscreenDoorTest, TheCallerIsSentTheCellsOfTheModelThroughAPipe) {
  dos::TempTree tree;
  ASSERT_TRUE(tree.WriteFile("AD.TXT", OwnAdvertisement()));
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    bool utf8;
    bool colours;
    bool ownFile;
  };
  const Case cases[] = {
      {"built-in, code page 437 in a UTF-8 locale",
       {"--door"},
       {"LANG=C.UTF-8"},
       false,
       true,
       false},
      {"built-in, --utf8", {"--door", "--utf8"}, {}, true, true, false},
      {"NO_COLOR", {"--door"}, {"NO_COLOR=1"}, false, false, false},
      {"NO_COLOR empty counts as unset", {"--door"}, {"NO_COLOR="}, false, true, false},
      {"TERM=dumb is the host's, not the caller's", {"--door"}, {"TERM=dumb"}, false, true, false},
      {"a file", {"--door", "AD.TXT"}, {}, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorRun run;
    run.arguments = c.arguments;
    run.environment = c.environment;
    run.directory = tree.Root();
    run.keys = "k";
    const DoorResult result = RunDoor(run);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.errors, "");
    test_support::AnsiScreen shown;
    shown.Draw(result.output, c.utf8);
    ExpectTheModel(shown, PaintedInMemory(80, 0, c.ownFile ? OwnAdvertisement() : ""), c.colours,
                   c.utf8);
  }
}

// One write for the advertisement, one for the prompt (standard output a
// packet socket, which keeps each write a packet of its own).
TEST(AdscreenDoorTest, TheAdvertisementAndThePromptGoOutInOneWriteEach) {
  DoorRun run;
  run.arguments = {"--door"};
  run.keys = "k";
  run.countWrites = true;
  const DoorResult result = RunDoor(run);
  EXPECT_EQ(result.exitCode, 0);
  ASSERT_EQ(result.writes.size(), 2u);
  EXPECT_EQ(result.writes[0].find("Press Any Key"), std::string::npos);
  EXPECT_NE(result.writes[0].find("Damson Alley BBS"), std::string::npos);
  EXPECT_EQ(result.writes[1].find("\x1b[22;35H"), 0u);
  EXPECT_NE(result.writes[1].find("Press Any Key"), std::string::npos);
}

// The wait ends on one byte and no more, at the end of the input, and
// after --wait= seconds with no key; each with exit code 0.
TEST(AdscreenDoorTest, TheWaitEndsOnOneKeyAtTheEndOfTheInputOrAfterWait) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    Transport input;
    std::string keys;
    bool endInput;
    long leastMs;
    long mostMs;
    const char* left;
  };
  const std::string iac = "\xFF";
  const Case cases[] = {
      {"one byte, the input kept open", {"--door"}, Transport::kPipe, "k", false, 0, 2000, ""},
      {"one byte of several", {"--door"}, Transport::kPipe, "kZZ", false, 0, 2000, "ZZ"},
      {"CR NUL, then more",
       {"--door"},
       Transport::kSocket,
       std::string("\r\0ZZ", 4),
       false,
       0,
       2000,
       "ZZ"},
      {"CR LF, then more", {"--door"}, Transport::kPipe, "\r\nZZ", false, 0, 2000, "ZZ"},
      {"telnet commands, then a key",
       {"--door"},
       Transport::kSocket,
       iac + "\xFB\x01" + iac + "\xFA\x18" + std::string(1, '\0') + "ansi" + iac + "\xF0kZ",
       false,
       0,
       2000,
       "Z"},
      {"the end of the input", {"--door"}, Transport::kPipe, "", true, 0, 2000, ""},
      {"telnet commands, then the end",
       {"--door"},
       Transport::kSocket,
       iac + "\xFD\x03",
       true,
       0,
       2000,
       ""},
      {"--wait=1 with no key", {"--door", "--wait=1"}, Transport::kPipe, "", false, 1000, 3000, ""},
      {"--wait=1 with commands only",
       {"--door", "--wait=1"},
       Transport::kSocket,
       iac + "\xFB\x01",
       false,
       1000,
       3000,
       ""},
      {"--wait=0 with no key", {"--door", "--wait=0"}, Transport::kPipe, "", false, 0, 2000, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorRun run;
    run.arguments = c.arguments;
    run.input = c.input;
    run.keys = c.keys;
    run.endInput = c.endInput;
    const DoorResult result = RunDoor(run);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_GE(result.milliseconds, c.leastMs);
    EXPECT_LE(result.milliseconds, c.mostMs);
    EXPECT_EQ(result.left, c.left);
    EXPECT_NE(result.output.find("Press Any Key"), std::string::npos);
  }
}

// A door whose standard input and output are a terminal (the operator
// trying it in a shell, or a line a getty hands over) changes none of its
// modes and asks it nothing: the key comes as the terminal's line
// discipline gives it, here after Return, and the terminal's mode after
// the run is the one before it.
TEST(AdscreenDoorTest, OnATerminalNoModeIsChangedAndNothingIsAsked) {
  int master = -1;
  std::string slaveName;
  ASSERT_TRUE(test_support::OpenPseudoTerminal(&master, &slaveName));
  const int hold = open(slaveName.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(hold, 0);
  termios before = {};
  ASSERT_EQ(tcgetattr(hold, &before), 0);
  const pid_t child = fork();
  if (child == 0) {
    setsid();
    const int slave = open(slaveName.c_str(), O_RDWR);  // its controlling terminal
    if (slave < 0) _exit(126);
    for (int descriptor = 0; descriptor < 3; ++descriptor) dup2(slave, descriptor);
    char program[] = ADSCREEN_PATH;
    char door[] = "--door";
    char* const argv[] = {program, door, nullptr};
    char path[] = "PATH=/usr/bin:/bin";
    char term[] = "TERM=xterm";
    char* const envp[] = {path, term, nullptr};
    execve(ADSCREEN_PATH, argv, envp);
    _exit(127);
  }
  std::string shown;
  const long start = MillisecondsNow();
  bool keySent = false;
  int status = -1;
  while (MillisecondsNow() - start < kTimeLimitSeconds * 1000) {
    pollfd ready = {master, POLLIN, 0};
    if (poll(&ready, 1, 20) > 0) {
      char chunk[4096];
      const ssize_t got = read(master, chunk, sizeof chunk);
      if (got > 0) shown.append(chunk, static_cast<size_t>(got));
    }
    if (!keySent && shown.find("Press Any Key") != std::string::npos) {
      termios during = {};
      ASSERT_EQ(tcgetattr(hold, &during), 0);
      EXPECT_EQ(during.c_lflag, before.c_lflag);
      EXPECT_EQ(during.c_iflag, before.c_iflag);
      ASSERT_EQ(write(master, "k\r", 2), 2);
      keySent = true;
    }
    if (waitpid(child, &status, WNOHANG) == child) break;
  }
  EXPECT_TRUE(keySent);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  termios after = {};
  ASSERT_EQ(tcgetattr(hold, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(shown.find("\x1b[6n"), std::string::npos);
  close(hold);
  close(master);
}

// The program's own signals while it waits for the caller: SIGINT is the
// break (255), a request to end (SIGTERM, SIGHUP: the board or systemd
// stopping it) ends it at once, of that signal.
TEST(AdscreenDoorTest, TheProgramsOwnSignalsEndTheWait) {
  struct Case {
    const char* name;
    int signal;
    int exitCode;
    int diedOf;
  };
  const Case cases[] = {
      {"SIGINT", SIGINT, 255, 0},
      {"SIGTERM", SIGTERM, -1, SIGTERM},
      {"SIGHUP", SIGHUP, -1, SIGHUP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorRun run;
    run.arguments = {"--door"};
    run.signal = c.signal;
    run.signalAfterMs = 300;
    const DoorResult result = RunDoor(run);
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(result.signal, c.diedOf);
    EXPECT_GE(result.milliseconds, 300);
    EXPECT_NE(result.output.find("Press Any Key"), std::string::npos);
  }
}

// socat on the loopback interface hands adscreen the connection itself
// (EXEC with nofork) as a board's door would: the caller sees the model's
// cells, and each of the caller's keys of the table, sent with the
// connection kept open, ends the run; telnet commands alone do not.
class AdscreenSocatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    socat_ = FindProgram("socat");
    if (socat_.empty()) GTEST_SKIP() << "socat is not installed";
  }

  /// Starts socat listening on `port` for one caller, and connects as
  /// the caller; -1 when no connection came.
  int Connect(int port, const std::string& doorArguments) {
    const std::string listen = "TCP4-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1,reuseaddr";
    const std::string exec =
        "EXEC:" + std::string(ADSCREEN_PATH) + " --door" + doorArguments + ",nofork";
    child_ = fork();
    if (child_ == 0) {
      setsid();
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 0), dup2(null, 1), dup2(null, 2);
      execl(socat_.c_str(), "socat", listen.c_str(), exec.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int tries = 0; tries < 300; ++tries) {
      const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
      close(fd);
      usleep(10000);
    }
    return -1;
  }

  /// Reads what comes until the far end closes, or `limitMs` pass.
  static std::string ReadToEnd(int fd, long limitMs, bool* closed) {
    std::string got;
    *closed = false;
    const long start = MillisecondsNow();
    while (MillisecondsNow() - start < limitMs) {
      pollfd ready = {fd, POLLIN, 0};
      if (poll(&ready, 1, 20) <= 0) continue;
      char chunk[65536];
      const ssize_t count = read(fd, chunk, sizeof chunk);
      if (count <= 0) {
        *closed = true;
        break;
      }
      got.append(chunk, static_cast<size_t>(count));
    }
    return got;
  }

  /// The exit code of socat, that is of the adscreen it became.
  int ExitCode() {
    int status = 0;
    for (int waited = 0; waited < kTimeLimitSeconds * 100; ++waited) {
      if (waitpid(child_, &status, WNOHANG) == child_) {
        child_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      usleep(10000);
    }
    return -1;
  }

  void TearDown() override {
    if (child_ > 0) kill(child_, SIGKILL), waitpid(child_, nullptr, 0);
  }

  std::string socat_;
  pid_t child_ = -1;
};

TEST_F(AdscreenSocatTest, TheCallerSeesTheModelAndEachKeyOfTheTableEndsTheRun) {
  const std::string iac = "\xFF";
  struct Case {
    const char* name;
    std::string keys;
  };
  const Case cases[] = {
      {"a plain key", "k"},
      {"CR NUL", std::string("\r\0", 2)},
      {"CR LF", "\r\n"},
      {"IAC WILL, IAC DO, then a key", iac + "\xFB\x01" + iac + "\xFD\x03" + "k"},
      {"IAC SB ... IAC SE, then a key", iac + "\xFA\x1F" + std::string(1, '\0') + "P" + iac + iac +
                                            std::string(1, '\0') + iac + "\xF0" + "k"},
      {"IAC IAC, the byte 255", iac + iac},
      {"an arrow key", "\x1b[A"},
  };
  const console::Screen model = PaintedInMemory();
  int port = kFirstPort;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_LE(port, kLastPort);
    const int caller = Connect(port++, "");
    ASSERT_GE(caller, 0) << "socat did not listen";
    ASSERT_EQ(write(caller, c.keys.data(), c.keys.size()), static_cast<ssize_t>(c.keys.size()));
    bool closed = false;
    const std::string shownBytes = ReadToEnd(caller, 3000, &closed);
    close(caller);
    EXPECT_TRUE(closed) << "the key did not end the run";
    EXPECT_EQ(ExitCode(), 0);
    test_support::AnsiScreen shown;
    shown.Draw(shownBytes, false);
    ExpectTheModel(shown, model, true);
  }
}

TEST_F(AdscreenSocatTest, CommandsAloneEndNothingButTheEndOfTheInputAndWaitDo) {
  const std::string commands = "\xFF\xFB\x01\xFF\xFD\x03";
  // The connection kept open: only --wait= ends the run.
  int caller = Connect(kFirstPort + 100, " --wait=1");
  ASSERT_GE(caller, 0);
  ASSERT_EQ(write(caller, commands.data(), commands.size()), 6);
  bool closed = false;
  long start = MillisecondsNow();
  (void)ReadToEnd(caller, 3500, &closed);
  EXPECT_TRUE(closed);
  EXPECT_GE(MillisecondsNow() - start, 900);
  EXPECT_EQ(ExitCode(), 0);
  close(caller);
  // Half closed by the caller: the end of the input ends the run.
  caller = Connect(kFirstPort + 101, "");
  ASSERT_GE(caller, 0);
  ASSERT_EQ(write(caller, commands.data(), commands.size()), 6);
  (void)ReadToEnd(caller, 500, &closed);
  EXPECT_FALSE(closed) << "ended before the end of the input";
  shutdown(caller, SHUT_WR);
  (void)ReadToEnd(caller, 3000, &closed);
  EXPECT_TRUE(closed);
  EXPECT_EQ(ExitCode(), 0);
  close(caller);
}

}  // namespace
}  // namespace e2e
