#include "dos/host/host_signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace dos {
namespace {

// The handlers are taken once a process, so each case runs in a child of
// its own, which reports the first check that failed as its exit code.
int InChild(int (*body)()) {
  pid_t child = fork();
  if (child == 0) _exit(body());
  int status = -1;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

void (*HandlerOf(int signalNumber))(int) {
  struct sigaction action;
  sigaction(signalNumber, nullptr, &action);
  return action.sa_handler;
}

bool Blocked(int signalNumber) {
  sigset_t mask;
  sigprocmask(SIG_SETMASK, nullptr, &mask);
  return sigismember(&mask, signalNumber) == 1;
}

// As nohup starts a program: the ignored hangup stays ignored, and one
// sent afterwards is no break and no request to end; the others are ours.
int IgnoredHangupStaysIgnored() {
  signal(SIGHUP, SIG_IGN);
  HostSignals::Take();
  if (HandlerOf(SIGHUP) != SIG_IGN) return 1;
  if (HandlerOf(SIGTERM) == SIG_DFL || HandlerOf(SIGTERM) == SIG_IGN) return 2;
  if (HandlerOf(SIGINT) == SIG_DFL || HandlerOf(SIGINT) == SIG_IGN) return 3;
  if (HandlerOf(SIGPIPE) != SIG_IGN) return 4;
  raise(SIGHUP);
  if (HostSignals::TakeBreak() || HostSignals::EndRequested()) return 5;
  raise(SIGINT);
  if (!HostSignals::TakeBreak()) return 6;
  return 0;
}

// The set-up holds the signals back while it works, and gives the caller
// its own mask again: one the caller blocked stays blocked, the rest pass.
int CallersMaskComesBack() {
  sigset_t quit;
  sigemptyset(&quit);
  sigaddset(&quit, SIGQUIT);
  sigprocmask(SIG_BLOCK, &quit, nullptr);
  HostSignals::Take();
  if (!Blocked(SIGQUIT)) return 1;
  if (Blocked(SIGINT) || Blocked(SIGTERM) || Blocked(SIGHUP) || Blocked(SIGTSTP)) return 2;
  return 0;
}

// A run that takes no handlers still fails a write to a closed pipe.
int BrokenPipesAloneIgnored() {
  HostSignals::IgnoreBrokenPipes();
  if (HandlerOf(SIGPIPE) != SIG_IGN) return 1;
  if (HandlerOf(SIGINT) != SIG_DFL || HandlerOf(SIGTERM) != SIG_DFL) return 2;
  return 0;
}

TEST(HostSignalsTest, TakingKeepsWhatTheCallerIgnoredAndBlocked) {
  EXPECT_EQ(InChild(IgnoredHangupStaysIgnored), 0);
  EXPECT_EQ(InChild(CallersMaskComesBack), 0);
  EXPECT_EQ(InChild(BrokenPipesAloneIgnored), 0);
}

}  // namespace
}  // namespace dos
