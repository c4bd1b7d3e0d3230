// What the compiled C++ may call beside the memory routines of the
// start-up code. None of these is reached by the programs: there is no
// heap, no pure call and no destructor run at exit, so each one that is
// reached anyway ends the run with a run-time error.
#include <cstddef>

#include "rt/halt.h"

namespace {
constexpr unsigned kAbstractCall = 211;
constexpr unsigned kInvalidPointer = 204;
}  // namespace

extern "C" void __cxa_pure_virtual() {
  rt::RunError(kAbstractCall);
}

// Static objects are never destroyed: the process ends through INT 21h/4Ch.
extern "C" int atexit(void (*)()) {
  return 0;
}

void operator delete(void*) noexcept {
  rt::RunError(kInvalidPointer);
}

void operator delete(void*, size_t) noexcept {
  rt::RunError(kInvalidPointer);
}
