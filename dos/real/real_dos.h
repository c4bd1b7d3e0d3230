// The DOS services on MS-DOS itself: INT 21h for files, drives, memory and
// the end of the process, INT 2Fh for the file-sharing check, and the
// program segment prefix for the command tail, the environment and the
// handle table. Critical errors are failed by the program's own INT 24h
// handler, so a call that raised one returns 150 plus its code; Ctrl-C and
// Ctrl-Break (INT 23h, INT 1Bh) are noted for TakeBreak.
#pragma once

#include <cstdint>

#include "dos/dos_services.h"

namespace dos {

class RealDos final : public DosServices {
 public:
  uint16_t Open(const char* name, uint8_t mode, Handle* handle) override;
  uint16_t Create(const char* name, uint16_t attributes, Handle* handle) override;
  uint16_t Read(Handle handle, FarBuffer buffer, uint16_t count, uint16_t* done) override;
  uint16_t Write(Handle handle, FarBuffer buffer, uint16_t count, uint16_t* done) override;
  uint16_t Seek(Handle handle, int32_t offset, SeekOrigin origin, uint32_t* position) override;
  uint16_t Close(Handle handle) override;
  uint16_t GetAttributes(const char* name, uint16_t* attributes) override;
  uint16_t CreateNew(const char* name, uint16_t attributes, Handle* handle) override;
  uint16_t Delete(const char* name) override;
  uint16_t Rename(const char* from, const char* to) override;
  uint16_t TrueName(const char* name, char* buffer) override;
  bool SameFile(const char* first, const char* second) override;
  uint16_t IsDevice(Handle handle, bool* device) override;
  void Sleep(uint16_t milliseconds) override;
  Date Today() override;
  uint8_t CurrentDrive() override;
  uint16_t CurrentDirectory(uint8_t drive, char* buffer) override;
  uint16_t GetEnvironment(const char* name, char* buffer, uint16_t capacity) override;
  uint32_t ArgumentCount() override;
  uint16_t Argument(uint32_t index, char* buffer, uint16_t capacity) override;
  uint8_t ShareInstallCheck() override;
  uint16_t HandleCount() override;
  uint8_t HandleEntry(uint16_t handle) override;
  FarBuffer AllocateMemory(uint32_t requested, uint32_t* granted) override;
  uint32_t CodeLocation(const void* address) override;
  bool TakeBreak() override;
  [[noreturn]] void Terminate(uint8_t code) override;
};

/// Takes over the Ctrl-C, Ctrl-Break and critical-error vectors (given
/// back by Terminate) and returns the services of this process.
DosServices& StartRealDos();

}  // namespace dos
