// The process handle table as DOS keeps it in the program segment
// prefix: 20 entries, each the system file number of an open file or FFh
// when free, handles 0 to 4 preassigned to the devices a new process
// inherits. Beside each entry the host descriptor that stands behind it.
#pragma once

#include <cstdint>

#include "dos/dos_services.h"
#include "dos/host/host_places.h"

namespace dos {

/// Host descriptor of a handle that has none: the auxiliary and printer
/// devices, whose writes are discarded and whose reads give nothing.
inline constexpr int kNoDescriptor = -1;

struct HandleSlot {
  uint8_t systemFile = kFreeHandle;
  int descriptor = kNoDescriptor;
  uint8_t access = kReadAccess;
  // Reads of a regular file fill the whole count up to the end of the
  // file; a terminal or pipe gives what it has.
  bool regularFile = false;
  // Whether closing the handle closes the descriptor: not for the host's
  // standard descriptors that handles 0-2 stand on.
  bool ownsDescriptor = false;
  // A file that will be written through to the disk when it is complete:
  // its pages are sent on their way while it is written, so that the wait
  // at the end is short. `unsent` counts what was written since, `sent`
  // is where the pages sent end.
  bool sendEarly = false;
  uint32_t unsent = 0;
  int64_t sent = 0;
  // The file's identity and kind, from the status read as it was opened:
  // an open descriptor's device and inode never change, so the checks that
  // a name holds this file need no second look at the descriptor.
  bool identityKnown = false;
  FileIdentity identity{};
  // Neither a regular file nor the null device: a FIFO, socket or device.
  bool specialFile = false;
};

class HandleTable {
 public:
  /// The table of a new process: standard input, output and error (the
  /// console, system file 1, host descriptors 0-2), auxiliary (system
  /// file 0) and printer (system file 2), no host descriptor behind them.
  HandleTable();

  /// Takes the lowest free entry for `descriptor`, which the handle then
  /// owns; false when none is free.
  [[nodiscard]] bool Take(int descriptor, uint8_t access, bool regularFile, Handle* handle);

  /// The slot of an open handle, null for a free or out-of-range one.
  HandleSlot* Find(Handle handle);

  /// Frees the entry of `handle`; the caller closes what stood behind it.
  void Release(Handle handle);

  bool HasFreeEntry() const;

  /// The table byte of `handle`; FFh past the table.
  uint8_t Entry(Handle handle) const;

 private:
  uint8_t FreeSystemFile() const;

  HandleSlot slots_[kHandleTableSize];
};

}  // namespace dos
