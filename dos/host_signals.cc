#include "dos/host_signals.h"

#include <unistd.h>

namespace dos {
namespace {

// Set by SIGINT, the host's Ctrl-C, until TakeBreak reports it.
volatile sig_atomic_t breakSeen = 0;

void NoteBreak(int) {
  breakSeen = 1;
}

// The host's requests to end a program. Each is taken as a break, so that
// the run ends through its halt and its exit procedures put back what it
// had begun (a new list beside the old one, an append); the process then
// dies of the signal, as the one who sent it expects.
constexpr int kEndingSignals[] = {SIGTERM, SIGHUP};

// The ending signal seen, 0 while there is none.
volatile sig_atomic_t endingSignal = 0;

void NoteEnding(int signalNumber) {
  endingSignal = signalNumber;
  breakSeen = 1;
}

}  // namespace

HostSignals::HostSignals() {
  struct sigaction action = {};
  action.sa_handler = NoteBreak;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &previousInterrupt_);
  // Without SA_RESTART, so that a write blocked on a FIFO's stalled reader
  // gives way to the request. A signal the caller ignores (nohup) stays
  // ignored.
  static_assert(sizeof kEndingSignals / sizeof kEndingSignals[0] == kEndingCount);
  struct sigaction ending = {};
  ending.sa_handler = NoteEnding;
  sigemptyset(&ending.sa_mask);
  for (size_t i = 0; i < kEndingCount; ++i) {
    sigaction(kEndingSignals[i], nullptr, &previousEnding_[i]);
    if (previousEnding_[i].sa_handler != SIG_IGN) sigaction(kEndingSignals[i], &ending, nullptr);
  }
  // A DOS write to a closed pipe fails; it never ends the program. With
  // SIGPIPE ignored the write reports EPIPE and the status takes its course.
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &previousPipe_);
}

HostSignals::~HostSignals() {
  sigaction(SIGINT, &previousInterrupt_, nullptr);
  for (size_t i = 0; i < kEndingCount; ++i)
    sigaction(kEndingSignals[i], &previousEnding_[i], nullptr);
  sigaction(SIGPIPE, &previousPipe_, nullptr);
}

bool HostSignals::TakeBreak() {
  bool seen = breakSeen != 0;
  breakSeen = 0;
  return seen;
}

bool HostSignals::EndRequested() {
  return endingSignal != 0;
}

// All output went out through write(2), so nothing is left to flush.
void HostSignals::Terminate(uint8_t code) {
  if (endingSignal != 0) {
    signal(endingSignal, SIG_DFL);
    raise(endingSignal);
  }
  _exit(code);
}

}  // namespace dos
