// The peak resident memory of one run of a program, as the program itself
// reaches it: runs PROGRAM with the argument vector ARGV0 ARGUMENT... (in
// this directory, with this environment and these standard files), waits
// for it, and writes the child's ru_maxrss in KiB, followed by a line end,
// to the file descriptor REPORT_FD.
//
//   peak_rss REPORT_FD PROGRAM ARGV0 [ARGUMENT]...
//
// Exits with the child's exit code (128 + the signal when one ended it),
// 125 when the run could not be made or reported. Linux counts into a
// child's peak the pages of the process it was forked from, so a child of
// the benchmark itself reports the benchmark's size; this program is linked
// statically and holds a few pages when it forks, below any program's own
// peak.
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 4) return 125;
  const int report = atoi(argv[1]);
  const pid_t pid = fork();
  if (pid < 0) return 125;
  if (pid == 0) {
    close(report);
    execv(argv[2], argv + 3);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return 125;
  // The figure as decimal digits, without stdio.
  char text[24];
  int at = sizeof text;
  text[--at] = '\n';
  long kib = usage.ru_maxrss;
  do {
    text[--at] = static_cast<char>('0' + kib % 10);
    kib /= 10;
  } while (kib > 0 && at > 0);
  const ssize_t length = static_cast<ssize_t>(sizeof text) - at;
  if (write(report, text + at, static_cast<size_t>(length)) != length) return 125;
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 125;
}
