/*
 * Keeps open files in a fixed array indexed by handle, where the system file byte alone tells a
 * free slot from a taken one; lookup, release and the search for a new number all go by that byte.
 */
#include "dos/host/handle_table.h"

namespace dos {
namespace {

// DOS's own files: 0 the auxiliary device, 1 the console, 2 the printer.
constexpr uint8_t kAuxFile = 0;
constexpr uint8_t kConsoleFile = 1;
constexpr uint8_t kPrinterFile = 2;
constexpr uint8_t kFirstFreeSystemFile = 3;

}  // namespace

HandleTable::HandleTable() {
  for (int handle = 0; handle < 3; ++handle) {
    slots_[handle] = {kConsoleFile, handle, kReadWriteAccess, false, false};
  }
  slots_[3] = {kAuxFile, kNoDescriptor, kReadWriteAccess, false, false};
  slots_[4] = {kPrinterFile, kNoDescriptor, kReadWriteAccess, false, false};
}

bool HandleTable::Take(int descriptor, uint8_t access, bool regularFile, Handle* handle) {
  for (Handle candidate = 0; candidate < kHandleTableSize; ++candidate) {
    if (slots_[candidate].systemFile != kFreeHandle) continue;
    // The fields not listed return to their defaults, so no early-send count or identity of an
    // earlier file survives. In a new table the first call gives handle 5 and system file 3.
    slots_[candidate] = {FreeSystemFile(), descriptor, access, regularFile, true};
    *handle = candidate;
    return true;
  }
  // With the table full, `*handle` is untouched and the descriptor still open, left to the caller.
  return false;
}

HandleSlot* HandleTable::Find(Handle handle) {
  if (handle >= kHandleTableSize || slots_[handle].systemFile == kFreeHandle) return nullptr;
  return &slots_[handle];
}

void HandleTable::Release(Handle handle) {
  // Forgets the descriptor without closing it, so the caller must have read it from the slot
  // before.
  if (handle < kHandleTableSize) slots_[handle] = HandleSlot();
}

bool HandleTable::HasFreeEntry() const {
  for (const HandleSlot& slot : slots_) {
    if (slot.systemFile == kFreeHandle) return true;
  }
  return false;
}

uint8_t HandleTable::Entry(Handle handle) const {
  return handle < kHandleTableSize ? slots_[handle].systemFile : kFreeHandle;
}

// Each open gets a system file of its own, the lowest number after DOS's
// three that no handle of ours uses.
uint8_t HandleTable::FreeSystemFile() const {
  // Ends by 23 at the latest, since 20 slots can hold at most the 20 numbers from 3 to 22.
  for (uint8_t number = kFirstFreeSystemFile;; ++number) {
    bool used = false;
    for (const HandleSlot& slot : slots_) used = used || slot.systemFile == number;
    if (!used) return number;
  }
}

}  // namespace dos
