// What ends a program on the host when an exception reaches the top: the
// host layer's strings and vectors can throw (std::bad_alloc), and
// nothing catches. The C++ library's own handler names the exception's
// type, for which it brings a demangler of some 40 KB into each program,
// about a sixth of its code, whose pages every start maps. This one says
// what happened in plain words and aborts as that one does. It is linked
// into the programs themselves (not the tests) ahead of the C++ library,
// which then leaves its own out.

#include <unistd.h>

#include <cstdlib>

namespace __gnu_cxx {

void __verbose_terminate_handler() {
  static const char kReport[] = "terminate called: an exception that nothing catches\n";
  (void)!write(STDERR_FILENO, kReport, sizeof kReport - 1);
  std::abort();
}

}  // namespace __gnu_cxx
