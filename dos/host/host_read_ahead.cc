#include "dos/host/host_read_ahead.h"

#include <errno.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "dos/host/host_status.h"

namespace dos {
namespace {

// After a refill that brought nothing: the end of the file (errno 0) is no
// error, a failed read is.
uint16_t StatusOfFailedRefill() {
  if (errno == 0) return kOk;
  return StatusOfHostError(errno, HostRequest::kRead);
}

}  // namespace

void ReadAheadBuffer::Hold(Handle handle, int descriptor) {
  if (handle == holder_) return;
  GiveBackHeld();
  holder_ = handle;
  descriptor_ = descriptor;
}

uint16_t ReadAheadBuffer::Read(Handle handle, int descriptor, uint8_t* bytes, uint16_t count,
                               uint16_t* done) {
  Hold(handle, descriptor);
  while (*done < count) {
    // A large read with nothing read ahead goes straight into the caller's
    // buffer: it would only be copied once more on its way through ours.
    if (next_ == end_ && static_cast<size_t>(count - *done) >= kDirectReadSize) {
      ssize_t got = read(descriptor_, bytes + *done, count - *done);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return StatusOfHostError(errno, HostRequest::kRead);
      if (got == 0) break;
      *done = static_cast<uint16_t>(*done + got);
      continue;
    }
    if (next_ == end_) {
      errno = 0;
      if (!Refill()) return StatusOfFailedRefill();
    }
    size_t take = std::min<size_t>(count - *done, end_ - next_);
    std::memcpy(bytes + *done, bytes_.get() + next_, take);
    next_ += take;
    *done = static_cast<uint16_t>(*done + take);
  }
  return kOk;
}

uint16_t ReadAheadBuffer::ReadInPlace(Handle handle, int descriptor, uint16_t count,
                                      FarBuffer* where, uint16_t* done) {
  Hold(handle, descriptor);
  if (next_ == end_) {
    errno = 0;
    if (!Refill()) return StatusOfFailedRefill();
  }
  const size_t take = std::min<size_t>(count, end_ - next_);
  *where = FarBuffer(bytes_.get() + next_);
  next_ += take;
  *done = static_cast<uint16_t>(take);
  return kOk;
}

// False at the end of the file (errno 0) or on a failed read.
bool ReadAheadBuffer::Refill() {
  if (!bytes_) {
    void* block = mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block != MAP_FAILED) {
      bytes_ =
          std::unique_ptr<uint8_t, UnmapBlock>(static_cast<uint8_t*>(block), UnmapBlock{kSize});
    }
  }
  if (!bytes_) {
    errno = ENOMEM;
    return false;
  }
  ssize_t got;
  do {
    got = read(descriptor_, bytes_.get(), kSize);
  } while (got < 0 && errno == EINTR);
  next_ = 0;
  end_ = got > 0 ? static_cast<size_t>(got) : 0;
  if (got == 0) errno = 0;
  return got > 0;
}

void ReadAheadBuffer::GiveBack(Handle handle) {
  if (handle == holder_) GiveBackHeld();
}

void ReadAheadBuffer::GiveBackHeld() {
  size_t unread = end_ - next_;
  if (holder_ != kHandleTableSize && unread > 0) {
    (void)lseek(descriptor_, -static_cast<off_t>(unread), SEEK_CUR);
  }
  holder_ = kHandleTableSize;
  next_ = end_ = 0;
}

void ReadAheadBuffer::Forget(Handle handle) {
  if (handle != holder_) return;
  holder_ = kHandleTableSize;
  next_ = end_ = 0;
}

}  // namespace dos
