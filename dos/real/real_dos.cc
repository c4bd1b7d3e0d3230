#include "dos/real/real_dos.h"

#include "dos/real/far_memory.h"
#include "dos/rename_aside.h"

// Kept by the start-up code and its interrupt handlers.
extern "C" {
extern uint16_t dos_psp_segment;
extern volatile uint8_t dos_break_flag;
extern volatile uint16_t dos_critical_code;  // bit 8 set: a code was kept
void dos_install_handlers();
void dos_restore_handlers();
}

namespace dos {
namespace {

constexpr uint16_t kCriticalErrorBase = 150;
constexpr uint16_t kCriticalSeen = 0x100;
constexpr uint16_t kEnvironmentSegment = 0x2C;
constexpr uint16_t kHandleCountOffset = 0x32;
constexpr uint16_t kHandleTableOffset = 0x34;
constexpr uint16_t kCommandTail = 0x80;

struct Registers {
  uint16_t ax = 0;
  uint16_t bx = 0;
  uint16_t cx = 0;
  uint16_t dx = 0;
  uint16_t si = 0;
  uint16_t di = 0;
};

// INT 21h with DS and ES the data segment; true when the carry is clear.
bool CallDos(Registers& r) {
  bool carry;
  asm volatile("int $0x21"
               : "=@ccc"(carry), "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si),
                 "+D"(r.di)
               :
               : "memory");
  return !carry;
}

// INT 21h with DS the segment of a far buffer, for the transfers; DX holds
// its offset.
bool CallDosWithBuffer(Registers& r, uint16_t segment) {
  bool carry;
  asm volatile("pushw %%ds\n\tmovw %w[segment], %%ds\n\tint $0x21\n\tpopw %%ds"
               : "=@ccc"(carry), "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx)
               : [segment] "S"(segment)
               : "di", "memory");
  return !carry;
}

// The status of a call that failed: 150 plus the error's code when the
// handler failed a critical error, else DOS's error code.
uint16_t FailureStatus(const Registers& r) {
  uint16_t critical = dos_critical_code;
  if ((critical & kCriticalSeen) != 0) return kCriticalErrorBase + (critical & 0xFF);
  return r.ax;
}

// A call that may raise a critical error, and its status.
uint16_t CallWithStatus(Registers& r) {
  dos_critical_code = 0;
  if (CallDos(r)) return kOk;
  return FailureStatus(r);
}

// int 21h/3Fh or 40h (`function` in AH): `count` bytes between the
// handle and a far buffer; `*done` tells how many went.
uint16_t Transfer(uint16_t function, Handle handle, FarBuffer buffer, uint16_t count,
                  uint16_t* done) {
  *done = 0;
  Registers r;
  r.ax = function;
  r.bx = handle;
  r.cx = count;
  r.dx = buffer.Offset();
  dos_critical_code = 0;
  if (!CallDosWithBuffer(r, buffer.Segment())) return FailureStatus(r);
  *done = r.ax;
  return kOk;
}

// int 21h/3Ch or 5Bh (`function` in AH): makes the file and opens it for
// reading and writing.
uint16_t MakeFile(uint16_t function, const char* name, uint16_t attributes, Handle* handle) {
  Registers r;
  r.ax = function;
  r.cx = attributes;
  r.dx = OffsetOf(name);
  uint16_t status = CallWithStatus(r);
  if (status == kOk) *handle = r.ax;
  return status;
}

uint16_t Psp() {
  return dos_psp_segment;
}

bool IsBlank(uint8_t c) {
  return c == ' ' || c == '\t';
}

// The command tail: a length byte at 80h and the text after it.
uint8_t TailLength() {
  uint8_t length = PeekByte(Psp(), kCommandTail);
  return length > 127 ? 127 : length;
}

uint8_t TailByte(uint8_t index) {
  return PeekByte(Psp(), kCommandTail + 1 + index);
}

RealDos services;

}  // namespace

uint16_t RealDos::Open(const char* name, uint8_t mode, Handle* handle) {
  Registers r;
  r.ax = static_cast<uint16_t>(0x3D00 | mode);
  r.dx = OffsetOf(name);
  uint16_t status = CallWithStatus(r);
  if (status == kOk) *handle = r.ax;
  return status;
}

uint16_t RealDos::Create(const char* name, uint16_t attributes, Handle* handle) {
  return MakeFile(0x3C00, name, attributes, handle);
}

uint16_t RealDos::Read(Handle handle, FarBuffer buffer, uint16_t count, uint16_t* done) {
  return Transfer(0x3F00, handle, buffer, count, done);
}

uint16_t RealDos::Write(Handle handle, FarBuffer buffer, uint16_t count, uint16_t* done) {
  return Transfer(0x4000, handle, buffer, count, done);
}

uint16_t RealDos::Seek(Handle handle, int32_t offset, SeekOrigin origin, uint32_t* position) {
  Registers r;
  uint32_t bits = static_cast<uint32_t>(offset);
  r.ax = static_cast<uint16_t>(0x4200 | origin);
  r.bx = handle;
  r.cx = static_cast<uint16_t>(bits >> 16);
  r.dx = static_cast<uint16_t>(bits);
  uint16_t status = CallWithStatus(r);
  if (status == kOk) *position = (static_cast<uint32_t>(r.dx) << 16) | r.ax;
  return status;
}

uint16_t RealDos::Close(Handle handle) {
  Registers r;
  r.ax = 0x3E00;
  r.bx = handle;
  return CallWithStatus(r);
}

uint16_t RealDos::GetAttributes(const char* name, uint16_t* attributes) {
  Registers r;
  r.ax = 0x4300;
  r.dx = OffsetOf(name);
  uint16_t status = CallWithStatus(r);
  if (status == kOk) *attributes = r.cx;
  return status;
}

uint16_t RealDos::CreateNew(const char* name, uint16_t attributes, Handle* handle) {
  return MakeFile(0x5B00, name, attributes, handle);
}

uint16_t RealDos::Delete(const char* name) {
  Registers r;
  r.ax = 0x4100;
  r.dx = OffsetOf(name);
  return CallWithStatus(r);
}

namespace {

uint16_t SetAttributes(const char* name, uint16_t attributes) {
  Registers r;
  r.ax = 0x4301;
  r.cx = attributes;
  r.dx = OffsetOf(name);
  return CallWithStatus(r);
}

uint16_t RenameOnce(const char* from, const char* to) {
  Registers r;
  r.ax = 0x5600;
  r.dx = OffsetOf(from);
  r.di = OffsetOf(to);
  return CallWithStatus(r);
}

// The calls of a replace, on DOS itself.
class DosRenameSteps final : public RenameSteps {
 public:
  explicit DosRenameSteps(RealDos& dos) : dos_(dos) {}
  uint16_t RenameFree(const char* from, const char* to) override { return RenameOnce(from, to); }
  uint16_t ReadAttributes(const char* name, uint16_t* attributes) override {
    return dos_.GetAttributes(name, attributes);
  }
  uint16_t WriteAttributes(const char* name, uint16_t attributes) override {
    return SetAttributes(name, attributes);
  }
  uint16_t DeleteFile(const char* name) override { return dos_.Delete(name); }

 private:
  RealDos& dos_;
};

}  // namespace

// 56h refuses a name that is taken: the old file goes aside first, and
// comes back if the new one cannot take its place (rename_aside).
uint16_t RealDos::Rename(const char* from, const char* to) {
  DosRenameSteps steps(*this);
  return RenameOverAside(steps, from, to);
}

uint16_t RealDos::TrueName(const char* name, char* buffer) {
  Registers r;
  r.ax = 0x6000;
  r.si = OffsetOf(name);
  r.di = OffsetOf(buffer);
  return CallWithStatus(r);
}

// Two names of one file have one canonical name; 60h gives it in capitals.
bool RealDos::SameFile(const char* first, const char* second) {
  uint16_t attributes = 0;
  if (GetAttributes(first, &attributes) != kOk) return false;
  char a[256];
  char b[256];
  if (TrueName(first, a) != kOk || TrueName(second, b) != kOk) return false;
  uint16_t i = 0;
  while (a[i] != '\0' && a[i] == b[i]) ++i;
  return a[i] == b[i];
}

// Bit 7 of the device information word.
uint16_t RealDos::IsDevice(Handle handle, bool* device) {
  Registers r;
  r.ax = 0x4400;
  r.bx = handle;
  uint16_t status = CallWithStatus(r);
  if (status == kOk) *device = (r.dx & 0x80) != 0;
  return status;
}

// INT 15h/86h: CX:DX microseconds. A BIOS without it returns at once.
void RealDos::Sleep(uint16_t milliseconds) {
  uint32_t micro = static_cast<uint32_t>(milliseconds) * 1000;
  uint16_t ax = 0x8600;
  uint16_t cx = static_cast<uint16_t>(micro >> 16);
  uint16_t dx = static_cast<uint16_t>(micro);
  asm volatile("int $0x15" : "+a"(ax), "+c"(cx), "+d"(dx) : : "bx", "si", "di", "memory", "cc");
}

// INT 21h/2Ah: CX the year, DH the month, DL the day.
Date RealDos::Today() {
  Registers r;
  r.ax = 0x2A00;
  (void)CallDos(r);  // cannot fail
  return Date{r.cx, static_cast<uint8_t>(r.dx >> 8), static_cast<uint8_t>(r.dx)};
}

uint8_t RealDos::CurrentDrive() {
  Registers r;
  r.ax = 0x1900;
  CallDos(r);
  return static_cast<uint8_t>(r.ax);
}

uint16_t RealDos::CurrentDirectory(uint8_t drive, char* buffer) {
  Registers r;
  r.ax = 0x4700;
  r.dx = drive;
  r.si = OffsetOf(buffer);
  buffer[0] = '\0';
  return CallWithStatus(r);
}

// The environment block: "NAME=value" strings, each ending in a NUL, and
// one more NUL after the last. Names are compared exactly, as DOS keeps
// them.
uint16_t RealDos::GetEnvironment(const char* name, char* buffer, uint16_t capacity) {
  uint16_t segment = PeekWord(Psp(), kEnvironmentSegment);
  if (segment == 0 || name == nullptr) return 0;
  uint16_t at = 0;
  while (PeekByte(segment, at) != 0) {
    uint16_t i = 0;
    while (name[i] != '\0' && PeekByte(segment, at + i) == static_cast<uint8_t>(name[i])) ++i;
    bool found = name[i] == '\0' && PeekByte(segment, at + i) == '=';
    uint16_t next = at + i;
    while (PeekByte(segment, next) != 0) ++next;
    if (found) {
      uint16_t value = at + i + 1;
      uint16_t length = next - value;
      if (length > capacity) length = capacity;
      for (uint16_t k = 0; k < length; ++k)
        buffer[k] = static_cast<char>(PeekByte(segment, value + k));
      return length;
    }
    at = next + 1;
    if (at == 0) break;  // a block that never ends stops at 64 KB
  }
  return 0;
}

uint32_t RealDos::ArgumentCount() {
  uint16_t count = 0;
  uint8_t length = TailLength();
  for (uint8_t i = 0; i < length; ++i) {
    if (!IsBlank(TailByte(i)) && (i == 0 || IsBlank(TailByte(i - 1)))) ++count;
  }
  return count;
}

uint16_t RealDos::Argument(uint32_t index, char* buffer, uint16_t capacity) {
  uint8_t length = TailLength();
  uint16_t word = 0;
  for (uint8_t i = 0; i < length; ++i) {
    if (IsBlank(TailByte(i)) || (i > 0 && !IsBlank(TailByte(i - 1)))) continue;
    if (++word != index) continue;
    uint16_t copied = 0;
    for (uint8_t k = i; k < length && !IsBlank(TailByte(k)); ++k) {
      if (copied < capacity) buffer[copied] = static_cast<char>(TailByte(k));
      ++copied;
    }
    return copied < capacity ? copied : capacity;
  }
  return 0;
}

uint8_t RealDos::ShareInstallCheck() {
  uint16_t ax = 0x1000;
  asm volatile("int $0x2F" : "+a"(ax) : : "bx", "cx", "dx", "si", "di", "memory", "cc");
  return static_cast<uint8_t>(ax);
}

uint16_t RealDos::HandleCount() {
  return PeekWord(Psp(), kHandleCountOffset);
}

uint8_t RealDos::HandleEntry(uint16_t handle) {
  if (handle >= HandleCount()) return kFreeHandle;
  uint16_t offset = PeekWord(Psp(), kHandleTableOffset);
  uint16_t segment = PeekWord(Psp(), kHandleTableOffset + 2);
  return PeekByte(segment, static_cast<uint16_t>(offset + handle));
}

// INT 21h/48h, for as many paragraphs as asked, or the largest block DOS
// still has when that is less.
FarBuffer RealDos::AllocateMemory(uint32_t requested, uint32_t* granted) {
  *granted = 0;
  uint32_t paragraphs = (requested + 15) / 16;
  if (paragraphs == 0) return FarBuffer{};
  Registers r;
  r.ax = 0x4800;
  r.bx = paragraphs > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(paragraphs);
  if (!CallDos(r)) {
    if (r.bx == 0) return FarBuffer{};
    paragraphs = r.bx;
    r.ax = 0x4800;
    if (!CallDos(r)) return FarBuffer{};
  }
  uint32_t bytes = paragraphs * 16;
  *granted = bytes < requested ? bytes : requested;
  return FarBuffer::At(r.ax, 0);
}

// The code segment is the first of the image, so a location's segment is
// 0 and its offset the address itself.
uint32_t RealDos::CodeLocation(const void* address) {
  return OffsetOf(address);
}

bool RealDos::TakeBreak() {
  bool seen = dos_break_flag != 0;
  dos_break_flag = 0;
  return seen;
}

void RealDos::Terminate(uint8_t code) {
  dos_restore_handlers();
  Registers r;
  r.ax = static_cast<uint16_t>(0x4C00 | code);
  CallDos(r);
  __builtin_unreachable();
}

DosServices& StartRealDos() {
  dos_install_handlers();
  return services;
}

}  // namespace dos
