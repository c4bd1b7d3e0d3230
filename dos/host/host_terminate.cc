// What the programs do when the C++ library ends them: an exception that
// nothing handles (the host layer's strings and vectors can throw
// std::bad_alloc or std::length_error), or std::terminate called. The
// C++ library's own handler names the exception's type in full, through
// its demangler, some 37 KB of code a run never uses that lie beside the
// rest; this one writes the type as the compiler names it, on one line
// to standard error, and aborts as that one does.
//
// It is the C++ library's default handler itself that is given here, so
// that the library's member holding the verbose one, and the demangler
// with it, are never linked. It is compiled into each program, not kept
// in an archive: the library refers to it only after the programs' own
// archives are read. A C++ library that keeps its handler elsewhere
// leaves this one unused, and std::set_terminate still replaces it.
#include <cxxabi.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <exception>
#include <typeinfo>

namespace {

void WriteError(const char* text) {
  size_t left = std::strlen(text);
  while (left > 0) {
    const ssize_t written = write(STDERR_FILENO, text, left);
    if (written <= 0) return;
    text += written;
    left -= static_cast<size_t>(written);
  }
}

// "terminate called after throwing St9bad_alloc", or "terminate called
// without an active exception", then SIGABRT.
[[noreturn]] void WriteTerminationAndAbort() {
  const std::type_info* thrown = abi::__cxa_current_exception_type();
  if (thrown != nullptr) {
    WriteError("terminate called after throwing ");
    WriteError(thrown->name());
    WriteError("\n");
  } else {
    WriteError("terminate called without an active exception\n");
  }
  abort();
}

}  // namespace

namespace __cxxabiv1 {
extern std::terminate_handler __terminate_handler;
std::terminate_handler __terminate_handler = WriteTerminationAndAbort;
}  // namespace __cxxabiv1
