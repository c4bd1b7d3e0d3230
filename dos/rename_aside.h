// A replace by rename where the rename refuses a name that is taken, as
// DOS's int 21h/56h does: the old file is renamed aside first, to a free
// name beside it, then the new one into its place, then the old one is
// deleted. A failure on the way puts the old one back, so that no moment
// leaves neither. Freestanding: the DOS build runs it on DOS itself, the
// tests on the fake.
#pragma once

#include <cstdint>

namespace dos {

/// The DOS calls the replace is made of.
class RenameSteps {
 public:
  virtual ~RenameSteps() = default;
  /// int 21h/56h: status 5 when `to` is taken.
  virtual uint16_t RenameFree(const char* from, const char* to) = 0;
  /// int 21h/43h subfunctions 00h and 01h.
  virtual uint16_t ReadAttributes(const char* name, uint16_t* attributes) = 0;
  virtual uint16_t WriteAttributes(const char* name, uint16_t attributes) = 0;
  /// int 21h/41h.
  virtual uint16_t DeleteFile(const char* name) = 0;
};

/// Gives `from` the name `to`, replacing a file under `to`, which the
/// renamed file takes the attributes of.
uint16_t RenameOverAside(RenameSteps& steps, const char* from, const char* to);

}  // namespace dos
