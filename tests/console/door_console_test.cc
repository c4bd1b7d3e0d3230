// The keys of a caller on a stream: what a telnet client or a board's
// line driver sends with a key (its commands, the NUL or LF after a CR)
// is taken with it and is no key, and nothing after the key is taken from
// a socket, which goes on to whoever reads it next. Over a pipe and over
// a socket, with the writing end left open, so that a read that waited
// for more than the key would show as the time limit.
#include "console/door_console.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "gtest/gtest.h"

namespace {

using console::DoorConsole;

// The two ends of a stream: a pipe, or a pair of connected sockets.
struct Stream {
  int read = -1;
  int write = -1;
  explicit Stream(bool socket) {
    int ends[2] = {-1, -1};
    if (socket) {
      EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    } else {
      EXPECT_EQ(pipe(ends), 0);
    }
    read = ends[0];
    write = ends[1];
  }
  ~Stream() {
    if (read >= 0) close(read);
    CloseWrite();
  }
  void Send(const std::string& bytes) const {
    EXPECT_EQ(::write(write, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void CloseWrite() {
    if (write >= 0) close(write);
    write = -1;
  }
  // What is still there to read, without waiting.
  std::string Left() const {
    fcntl(read, F_SETFL, fcntl(read, F_GETFL) | O_NONBLOCK);
    std::string left;
    char chunk[256];
    ssize_t got = 0;
    while ((got = ::read(read, chunk, sizeof chunk)) > 0)
      left.append(chunk, static_cast<size_t>(got));
    return left;
  }
};

long MillisecondsNow() {
  timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

constexpr int kLimitMs = 3000;

struct KeyCase {
  const char* name;
  std::string sent;
  int key;           // what the read gives
  int scan;          // the scan code after a 0, or -1
  const char* left;  // what stays in a socket after the key
  bool pipeKeeps;    // whether a pipe keeps it too (a byte looked at is lost)
};

const std::string kIac = "\xFF";

const KeyCase kKeyCases[] = {
    {"a plain key", "kZ", 'k', -1, "Z", true},
    {"CR NUL is one Return key", std::string("\r\0Z", 3), '\r', -1, "Z", true},
    {"CR LF is one Return key", "\r\nZ", '\r', -1, "Z", true},
    {"CR alone leaves the next key", "\rZ", '\r', -1, "Z", false},
    {"LF alone is a key", "\nZ", '\n', -1, "Z", true},
    {"CR then a second CR", "\r\rZ", '\r', -1, "\rZ", false},
    {"IAC WILL ECHO is no key", kIac + "\xFB\x01kZ", 'k', -1, "Z", true},
    {"IAC WONT, DO, DONT", kIac + "\xFC\x01" + kIac + "\xFD\x03" + kIac + "\xFE\x22kZ", 'k', -1,
     "Z", true},
    {"IAC NOP, AYT, GA", kIac + "\xF1" + kIac + "\xF6" + kIac + "\xF9kZ", 'k', -1, "Z", true},
    {"IAC SB TERMINAL-TYPE IS xterm IAC SE",
     kIac + "\xFA\x18" + std::string(1, '\0') + "xterm" + kIac + "\xF0kZ", 'k', -1, "Z", true},
    {"IAC SB NAWS with an IAC IAC inside",
     kIac + "\xFA\x1F" + std::string(1, '\0') + "\x50" + kIac + kIac + "\x19" + kIac + "\xF0kZ",
     'k', -1, "Z", true},
    {"IAC IAC is the byte 255", kIac + kIac + "Z", 255, -1, "Z", true},
    {"commands, then CR NUL", kIac + "\xFD\x01" + std::string("\r\0Z", 3), '\r', -1, "Z", true},
    {"an arrow key is one extended key", "\x1b[AZ", 0, 0x48, "Z", true},
    {"F1 as ESC O P", "\x1bOPZ", 0, 0x3B, "Z", true},
    {"the caller's Ctrl-C is a key, not the break", "\x03Z", DoorConsole::kNoKey, -1, "Z", true},
};

TEST(DoorConsoleTest, AKeyIsTakenWithWhatComesWithItAndNothingMore) {
  for (const bool socket : {false, true}) {
    for (const KeyCase& c : kKeyCases) {
      SCOPED_TRACE(std::string(socket ? "socket: " : "pipe: ") + c.name);
      Stream stream(socket);
      stream.Send(c.sent);
      DoorConsole door(stream.read, kLimitMs);
      uint8_t scan = 0xEE;
      const long start = MillisecondsNow();
      EXPECT_EQ(door.ReadKey(&scan), c.key);
      EXPECT_LT(MillisecondsNow() - start, kLimitMs / 2);
      if (c.scan >= 0) {
        EXPECT_EQ(scan, c.scan);
      }
      if (socket || c.pipeKeeps) {
        EXPECT_EQ(stream.Left(), c.left);
      } else {
        EXPECT_EQ(stream.Left(), std::string(c.left).substr(1));
      }
    }
  }
}

// The wait ends without a key at the end of the input (at once, also in
// the middle of a command) and when the time limit passes; an Esc alone
// is the Esc key once the input is quiet.
TEST(DoorConsoleTest, TheEndOfTheInputAndTheTimeLimitEndTheWait) {
  struct Case {
    const char* name;
    std::string sent;
    bool closed;
    int limitMs;
    int key;
    long leastMs;
  };
  const Case cases[] = {
      {"nothing, then the end", "", true, -1, DoorConsole::kNoKey, 0},
      {"commands only, then the end", kIac + "\xFB\x01" + kIac + "\xFD\x03", true, -1,
       DoorConsole::kNoKey, 0},
      {"the end inside IAC SB", kIac + "\xFA\x18" + std::string(1, '\0') + "xt", true, -1,
       DoorConsole::kNoKey, 0},
      {"the end after IAC", kIac, true, -1, DoorConsole::kNoKey, 0},
      {"nothing within the limit", "", false, 300, DoorConsole::kNoKey, 300},
      {"commands only within the limit", kIac + "\xFB\x01", false, 300, DoorConsole::kNoKey, 300},
      {"no time at all, a key waiting", "k", false, 0, 'k', 0},
      {"no time at all, nothing waiting", "", false, 0, DoorConsole::kNoKey, 0},
      {"Esc alone", "\x1b", false, -1, 0x1B, DoorConsole::kPartnerWaitMs},
  };
  for (const bool socket : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(socket ? "socket: " : "pipe: ") + c.name);
      Stream stream(socket);
      stream.Send(c.sent);
      if (c.closed) stream.CloseWrite();
      DoorConsole door(stream.read, c.limitMs);
      uint8_t scan = 0;
      const long start = MillisecondsNow();
      EXPECT_EQ(door.ReadKey(&scan), c.key);
      const long took = MillisecondsNow() - start;
      EXPECT_GE(took, c.leastMs);
      EXPECT_LT(took, c.leastMs + kLimitMs / 2);
    }
  }
}

}  // namespace
