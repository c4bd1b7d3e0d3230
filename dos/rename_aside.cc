#include "dos/rename_aside.h"

#include "dos/dos_services.h"

namespace dos {
namespace {

constexpr size_t kBaseNameLength = 8;
// The extensions of the aside name: ".$O0" to ".$O9".
constexpr int kAsideNames = 10;

// The aside name number `attempt` beside `to`: its directory, its base
// name cut to 8 characters, and ".$On". False when it would be too long.
bool AsideName(const char* to, int attempt, char* aside) {
  size_t length = 0;
  while (to[length] != '\0') ++length;
  size_t baseStart = length;
  while (baseStart > 0 && to[baseStart - 1] != '\\' && to[baseStart - 1] != '/' &&
         to[baseStart - 1] != ':') {
    --baseStart;
  }
  size_t baseEnd = baseStart;
  while (baseEnd < length && to[baseEnd] != '.' && baseEnd - baseStart < kBaseNameLength) {
    ++baseEnd;
  }
  if (baseEnd + 4 > kMaxNameLength) return false;
  for (size_t i = 0; i < baseEnd; ++i) aside[i] = to[i];
  aside[baseEnd] = '.';
  aside[baseEnd + 1] = '$';
  aside[baseEnd + 2] = 'O';
  aside[baseEnd + 3] = static_cast<char>('0' + attempt);
  aside[baseEnd + 4] = '\0';
  return true;
}

}  // namespace

uint16_t RenameOverAside(RenameSteps& steps, const char* from, const char* to) {
  uint16_t status = steps.RenameFree(from, to);
  uint16_t attributes = 0;
  if (status != kAccessDenied || steps.ReadAttributes(to, &attributes) != kOk) return status;
  if ((attributes & (kDirectory | kVolumeLabel)) != 0) return status;
  char aside[kMaxNameLength + 1];
  // A taken aside name (status 5) is passed over; any other failure stops.
  uint16_t moved = kAccessDenied;
  for (int attempt = 0; attempt < kAsideNames && moved == kAccessDenied; ++attempt) {
    if (!AsideName(to, attempt, aside)) return status;
    moved = steps.RenameFree(to, aside);
  }
  if (moved != kOk) return moved;
  status = steps.RenameFree(from, to);
  if (status != kOk) {
    (void)steps.RenameFree(aside, to);  // the old one back in its place
    return status;
  }
  (void)steps.WriteAttributes(to, attributes);
  // The new file is in place: an old one that will not go is left aside.
  if ((attributes & kReadOnly) != 0) (void)steps.WriteAttributes(aside, 0);
  (void)steps.DeleteFile(aside);
  return kOk;
}

}  // namespace dos
