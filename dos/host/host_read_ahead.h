// Reads of one read-only regular file go through a read-ahead buffer, as
// DOS's disk buffers served small record reads: a table read record by
// record then costs one host read per 256 KiB, not one per record. Only
// one handle holds the buffer at a time; a seek or close of it, or a read
// of another handle, gives the unread part back to the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "dos/dos_services.h"
#include "dos/far_buffer.h"
#include "dos/host/host_memory.h"

namespace dos {

class ReadAheadBuffer {
 public:
  /// int 21h/3Fh on `handle`, a read-only regular file on the host
  /// descriptor `descriptor`: up to `count` bytes into `bytes`, fewer only
  /// at the end of the file; the count in `*done`.
  uint16_t Read(Handle handle, int descriptor, uint8_t* bytes, uint16_t count, uint16_t* done);

  /// Up to `count` bytes of `handle` as they lie in the buffer, handed out
  /// without a copy: `*where` points at them until the next call.
  uint16_t ReadInPlace(Handle handle, int descriptor, uint16_t count, FarBuffer* where,
                       uint16_t* done);

  /// When `handle` holds the buffer: moves its file pointer back over what
  /// was read ahead and not taken, so the handle's position is what DOS
  /// would report, and lets the buffer go.
  void GiveBack(Handle handle);

  /// When `handle` holds the buffer, lets it go without touching the
  /// file: for a handle about to be closed.
  void Forget(Handle handle);

 private:
  void Hold(Handle handle, int descriptor);
  void GiveBackHeld();
  bool Refill();

  static constexpr size_t kSize = 256 * 1024;
  // Reads of at least this much bypass the buffer.
  static constexpr size_t kDirectReadSize = 8192;
  // Pages of their own, mapped at the first read: aligned as the host's
  // page cache is (the kernel copies into a buffer off the page's
  // alignment at a fraction of the speed), and with no allocator's header
  // before them, so a small file's read touches only the pages it fills.
  std::unique_ptr<uint8_t, UnmapBlock> bytes_;
  Handle holder_ = kHandleTableSize;  // none
  int descriptor_ = -1;
  size_t next_ = 0;
  size_t end_ = 0;
};

}  // namespace dos
