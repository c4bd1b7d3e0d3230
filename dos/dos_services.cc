// The name-based forms of the calls that keep a file in a shared
// directory, as DOS itself gives them: a directory is its name, and every
// call joins it to the file's last component. Freestanding, for the DOS
// build links it too.
#include "dos/dos_services.h"

namespace dos {
namespace {

size_t Length(const char* text) {
  size_t length = 0;
  while (text[length] != '\0') ++length;
  return length;
}

// The colon counts here, so a name without a slash still splits after its drive: "C:A.TXT" gives
// "C:" and "A.TXT".
bool IsSeparator(char c) {
  return c == '\\' || c == '/' || c == ':';
}

// The characters of a DOS base name: up to 8, up to the first dot.
constexpr size_t kBaseNameLength = 8;
// ".$$$", then ".$01" to ".$99".
constexpr int kTemporaryNames = 100;

// Leaves the colon out, unlike IsSeparator: DirectoryExists deals with a drive prefix on its own.
bool IsBackslash(char c) {
  return c == '\\' || c == '/';
}

}  // namespace

bool DosServices::DirectoryExists(const char* name) {
  size_t length = Length(name);
  // Also bounds the copy below: 255 characters and the NUL just fill `path`.
  if (length == 0 || length > kMaxNameLength) return false;
  const bool drive = length >= 2 && name[1] == ':';
  const size_t rootLength = drive ? 2 : 0;
  if (length == rootLength || (length == rootLength + 1 && IsBackslash(name[rootLength]))) {
    // Clearing bit 20h folds lower case to upper ('c' 63h becomes 'C' 43h); what is then outside A
    // to Z is no drive.
    const char letter = drive ? static_cast<char>(name[0] & ~0x20) : '\0';
    if (drive && (letter < 'A' || letter > 'Z')) return false;
    char current[256];
    // Drives count from 1 here, so "C:" asks for 3, while a bare "\" asks for 0, the current
    // drive.
    return CurrentDirectory(drive ? static_cast<uint8_t>(letter - 'A' + 1) : 0, current) == kOk;
  }
  char path[kMaxNameLength + 1];
  for (size_t i = 0; i < length; ++i) path[i] = name[i];
  // The root forms have returned above, so at least one character is left once the separator is
  // dropped.
  if (IsBackslash(path[length - 1])) --length;
  path[length] = '\0';
  uint16_t attributes = 0;
  return GetAttributes(path, &attributes) == kOk && (attributes & kDirectory) != 0;
}

bool DosServices::NameIn(Directory directory, const char* leaf, char* name) const {
  // The range test comes first, as kNoDirectory (FFh) would index past the array.
  if (directory >= kDirectoryCount || !directoryHeld_[directory]) return false;
  const char* prefix = directoryNames_[directory];
  size_t prefixLength = Length(prefix);
  size_t leafLength = Length(leaf);
  // The stored prefix keeps its last separator, so the two lengths add up with nothing between
  // them.
  if (prefixLength + leafLength > kMaxNameLength) return false;
  for (size_t i = 0; i < prefixLength; ++i) name[i] = prefix[i];
  for (size_t i = 0; i <= leafLength; ++i) name[prefixLength + i] = leaf[i];
  return true;
}

// The name as given, split after its last separator: DOS resolves it
// again at every call, and has no links to follow.
uint16_t DosServices::OpenDirectoryOf(const char* name, Directory* directory, char* leaf) {
  *directory = kNoDirectory;
  size_t length = Length(name);
  if (length > kMaxNameLength) return kPathNotFound;
  // For "C:\LISTS\A.TXT" this stops at 9: the prefix is "C:\LISTS\" and the leaf "A.TXT". A bare
  // "A.TXT" stops at 0, and its empty prefix leaves later calls relative to the current directory.
  size_t leafStart = length;
  while (leafStart > 0 && !IsSeparator(name[leafStart - 1])) --leafStart;
  if (leafStart == length) return kPathNotFound;  // no file named
  // Takes the first free slot; with both held, the caller gets kTooManyOpenFiles until
  // CloseDirectory frees one. Whether the directory exists is not asked here, so a missing one
  // shows up in the later calls.
  for (Directory d = 0; d < kDirectoryCount; ++d) {
    if (directoryHeld_[d]) continue;
    for (size_t i = 0; i < leafStart; ++i) directoryNames_[d][i] = name[i];
    directoryNames_[d][leafStart] = '\0';
    // Runs to `length` inclusive, to carry the NUL over.
    for (size_t i = leafStart; i <= length; ++i) leaf[i - leafStart] = name[i];
    directoryHeld_[d] = true;
    *directory = d;
    return kOk;
  }
  return kTooManyOpenFiles;
}

void DosServices::CloseDirectory(Directory directory) {
  // The name stays in its slot, but NameIn refuses it once the flag is down.
  if (directory < kDirectoryCount) directoryHeld_[directory] = false;
}

uint16_t DosServices::OpenIn(Directory directory, const char* leaf, uint8_t mode,
                             Handle* handle) {
  char name[kMaxNameLength + 1];
  if (!NameIn(directory, leaf, name)) return kPathNotFound;
  return Open(name, mode, handle);
}

uint16_t DosServices::CreateNewIn(Directory directory, const char* leaf, Handle* handle) {
  char name[kMaxNameLength + 1];
  if (!NameIn(directory, leaf, name)) return kPathNotFound;
  return CreateNew(name, 0, handle);
}

uint16_t DosServices::CreateTemporaryIn(Directory directory, const char* forLeaf, char* leaf,
                                        Handle* handle) {
  size_t baseEnd = 0;
  // "MEMBERS.LST" stops at 7, the dot; a longer base is cut to 8.
  while (forLeaf[baseEnd] != '\0' && forLeaf[baseEnd] != '.' && baseEnd < kBaseNameLength) {
    ++baseEnd;
  }
  for (int attempt = 0; attempt < kTemporaryNames; ++attempt) {
    for (size_t i = 0; i < baseEnd; ++i) leaf[i] = forLeaf[i];
    char* extension = leaf + baseEnd;
    extension[0] = '.';
    extension[1] = '$';
    // Attempt 0 gives ".$$$", attempt 7 ".$07" and attempt 42 ".$42".
    extension[2] = attempt == 0 ? '$' : static_cast<char>('0' + attempt / 10);
    extension[3] = attempt == 0 ? '$' : static_cast<char>('0' + attempt % 10);
    extension[4] = '\0';
    char name[kMaxNameLength + 1];
    if (!NameIn(directory, leaf, name)) return kAccessDenied;
    uint16_t status = CreateNew(name, 0, handle);
    // Only a taken name leads to the next attempt. Success and every other error end the search,
    // and on success `leaf` holds the name that was created.
    if (status != kFileExists) return status;
  }
  return kFileExists;
}

uint16_t DosServices::DeleteIn(Directory directory, const char* leaf) {
  char name[kMaxNameLength + 1];
  if (!NameIn(directory, leaf, name)) return kPathNotFound;
  return Delete(name);
}

// DOS renames a closed file only; Rename gives it the old one's attributes.
uint16_t DosServices::ReplaceIn(Directory directory, Handle handle, const char* from,
                                const char* to, Handle replaced) {
  if (replaced != kNoHandle) (void)Close(replaced);  // read only, nothing to lose
  // Both closes come before any check that can return, so the caller's handles are given up even
  // when a name does not fit.
  uint16_t closed = Close(handle);
  char fromName[kMaxNameLength + 1];
  char toName[kMaxNameLength + 1];
  if (!NameIn(directory, from, fromName) || !NameIn(directory, to, toName)) return kPathNotFound;
  // After a failed close the new file may be incomplete, so `to` is left untouched.
  if (closed != kOk) return closed;
  return Rename(fromName, toName);
}

uint16_t DosServices::FileLength(Handle handle, uint32_t* length) {
  uint32_t here = 0;
  uint32_t back = 0;
  *length = 0;
  // A move by 0 from the current place changes nothing but tells the position to come back to.
  uint16_t status = Seek(handle, 0, kFromCurrent, &here);
  if (status == kOk) status = Seek(handle, 0, kFromEnd, length);
  if (status == kOk) status = Seek(handle, static_cast<int32_t>(here), kFromStart, &back);
  return status;
}

bool DosServices::HoldsFile(Directory, const char*, Handle) {
  return true;
}

bool DosServices::SameFileIn(Directory directory, const char* leaf, const char* name) {
  char full[kMaxNameLength + 1];
  // A name that cannot be joined counts as no match, not as an error.
  return NameIn(directory, leaf, full) && SameFile(full, name);
}

bool DosServices::SameFileAsAnyIn(Directory directory, const char* leaf, const char* const* names,
                                  size_t count) {
  for (size_t i = 0; i < count; ++i) {
    // The first character is read without a null test, so every entry must point to a string, if
    // only an empty one.
    if (names[i][0] != '\0' && SameFileIn(directory, leaf, names[i])) return true;
  }
  return false;
}

// The handle is not written, so only the status tells the caller that there is no file.
uint16_t DosServices::CreateScratch(Handle*) {
  return kAccessDenied;
}

uint16_t DosServices::Reserve(Handle, uint32_t) {
  return kOk;
}

}  // namespace dos
