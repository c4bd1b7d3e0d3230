/*
 * Keeps a whole DOS file system in memory and answers the service calls from it. A name first goes
 * through Key, which makes it the full upper-case name under which nodes_ holds the file,
 * directory or device. Opening or creating then takes an entry in table_ and records key and
 * position in open_; reads, writes and seeks go from the handle through open_ back to nodes_.
 * Calls are logged or counted on entry in most cases, and the failures a test has set up are
 * checked before any file data changes. What a test sets up by name is resolved at once, so the
 * current directory has to be set before relative names are used.
 */
#include "tests/fake_dos/fake_dos.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "dos/host/host_image.h"

namespace dos {
namespace {

// Only ASCII letters change; other bytes, such as accented letters in a code page, stay as they
// are.
std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (c == '/') c = '\\';
  }
  return text;
}

// Drops "." steps and lets ".." remove the step before it, never past the
// root, in a full name "X:\A\B".
std::string Normalise(const std::string& full) {
  std::vector<std::string> steps;
  // The first three characters, "X:\", are kept as they stand. "C:\A\..\B" pushes A, removes it,
  // pushes B and gives "C:\B"; a trailing backslash vanishes, except that of the root.
  size_t start = 3;
  while (start <= full.size()) {
    size_t end = full.find('\\', start);
    if (end == std::string::npos) end = full.size();
    std::string step = full.substr(start, end - start);
    if (step == "..") {
      if (!steps.empty()) steps.pop_back();
    } else if (!step.empty() && step != ".") {
      steps.push_back(step);
    }
    start = end + 1;
  }
  std::string result = full.substr(0, 3);
  for (size_t i = 0; i < steps.size(); ++i) result += (i ? "\\" : "") + steps[i];
  return result;
}

// Scratch files lie on no drive.
constexpr char kScratchPrefix[] = "*SCRATCH";

// Every name from Key has a colon as its second character, so no name the program passes can reach
// a scratch file.
bool IsScratch(const std::string& key) {
  return key.rfind(kScratchPrefix, 0) == 0;
}

}  // namespace

FakeDos::FakeDos() {
  std::fill(std::begin(table_), std::end(table_), kFreeHandle);
  // These five entries count as taken, so Allocate, which looks for the lowest free entry, passes
  // over them.
  const uint8_t preassigned[] = {0x01, 0x01, 0x01, 0x00, 0x02};
  std::copy(std::begin(preassigned), std::end(preassigned), table_);
}

// With C: and BBS\DATA current, "x.txt" becomes "C:\BBS\DATA\X.TXT", "\x.txt" becomes "C:\X.TXT"
// and "d:x.txt" becomes "D:\X.TXT". An empty name gives the current directory itself.
std::string FakeDos::Key(const std::string& name) const {
  std::string upper = Upper(name);
  std::string full;
  if (upper.size() >= 2 && upper[1] == ':') {
    std::string rest = upper.substr(2);
    if (!rest.empty() && rest[0] == '\\') {
      full = upper.substr(0, 2) + rest;
    } else {
      // Just one current directory is kept; on other drives a relative name starts at the root, in
      // line with CurrentDirectory.
      std::string dir = upper[0] == drive_ ? Upper(directory_) : "";
      full = upper.substr(0, 2) + "\\" + dir + (dir.empty() ? "" : "\\") + rest;
    }
  } else if (!upper.empty() && upper[0] == '\\') {
    full = std::string(1, drive_) + ":" + upper;
  } else {
    std::string dir = Upper(directory_);
    full = std::string(1, drive_) + ":\\" + dir + (dir.empty() ? "" : "\\") + upper;
  }
  return Normalise(full);
}

std::string FakeDos::FullName(const std::string& name) const {
  return Key(name);
}

bool FakeDos::ParentExists(const std::string& key) const {
  size_t slash = key.rfind('\\');
  // In "C:\X" the last backslash is at index 2. The root has no node of its own, so it needs no
  // AddDirectory.
  if (slash <= 2) return true;  // the root
  auto parent = nodes_.find(key.substr(0, slash));
  return parent != nodes_.end() && (parent->second.attributes & kDirectory);
}

void FakeDos::AddFile(const std::string& name, const std::string& bytes, uint16_t attributes) {
  // The directory is not made along with the file: the file can be opened, but a new one beside it
  // gets kPathNotFound until AddDirectory is called.
  nodes_[Key(name)] = Node{bytes, attributes};
}

void FakeDos::AddDirectory(const std::string& name) {
  nodes_[Key(name)] = Node{"", kDirectory};
}

void FakeDos::AddDevice(const std::string& name) {
  // The device lives under one full name, in the directory that was current when it was added.
  nodes_[Key(name)] = Node{"", 0, true};
}

std::vector<std::string> FakeDos::FileNames() const {
  std::vector<std::string> names;
  for (const auto& [key, node] : nodes_) {
    // Devices carry attributes 0 and so are listed with the files.
    if ((node.attributes & kDirectory) == 0 && !IsScratch(key)) names.push_back(key);
  }
  return names;
}

uint16_t FakeDos::MayMakeFile(const std::string& key) const {
  if (!ParentExists(key)) return kPathNotFound;
  size_t slash = key.rfind('\\');
  // The root counts as having no parent node and can therefore never be read-only.
  auto parent = slash <= 2 ? nodes_.end() : nodes_.find(key.substr(0, slash));
  if (parent != nodes_.end() && (parent->second.attributes & kReadOnly)) return kAccessDenied;
  return kOk;
}

void FakeDos::SetEnv(const std::string& name, const std::string& value) {
  env_[name] = value;
}

void FakeDos::SetArguments(const std::vector<std::string>& words) {
  arguments_ = words;
}

void FakeDos::SetCurrentDirectory(char drive, const std::string& directory) {
  // Clearing bit 0x20 makes the letter upper case: 'c' (0x63) becomes 'C' (0x43), as Key compares
  // it with upper-case names.
  drive_ = static_cast<char>(drive & ~0x20);
  directory_ = directory;
}

void FakeDos::ScriptOpens(const std::vector<uint16_t>& statuses) {
  // Replaces what is left of an earlier script.
  scriptedOpens_.assign(statuses.begin(), statuses.end());
}

void FakeDos::FailReadsFrom(int nthRead, uint16_t status) {
  failReadFrom_ = nthRead;
  failReadStatus_ = status;
}

bool FakeDos::HasFile(const std::string& name) const {
  // True for directories and devices as well.
  return nodes_.count(Key(name)) != 0;
}

std::string FakeDos::FileBytes(const std::string& name) const {
  auto node = nodes_.find(Key(name));
  return node == nodes_.end() ? std::string() : node->second.bytes;
}

uint16_t FakeDos::Allocate(const std::string& key, Handle* handle) {
  for (Handle h = 0; h < kHandleTableSize; ++h) {
    if (table_[h] != kFreeHandle) continue;
    // Any value but kFreeHandle marks the entry as taken; handle 5 gets 8. `handle` is written on
    // success only.
    table_[h] = static_cast<uint8_t>(3 + h);
    open_[h] = OpenFile{key, 0};
    *handle = h;
    return kOk;
  }
  return kTooManyOpenFiles;
}

uint16_t FakeDos::Open(const char* name, uint8_t mode, Handle* handle) {
  // Logged before anything can fail, so refused attempts show up in Opens too.
  opens_.push_back(OpenCall{name, mode});
  if (!scriptedOpens_.empty()) {
    uint16_t status = scriptedOpens_.front();
    scriptedOpens_.pop_front();
    // A scripted kOk only uses up its turn: the open goes on and can still fail by the checks
    // below.
    if (status != kOk) return status;
  }
  if (AccessOf(mode) > kReadWriteAccess || SharingOf(mode) > kDenyNone) return kInvalidAccessCode;
  std::string key = Key(name);
  auto node = nodes_.find(key);
  // DOS tells a missing file in an existing directory from a missing directory, and so do Delete,
  // Rename and GetAttributes.
  if (node == nodes_.end()) return ParentExists(key) ? kFileNotFound : kPathNotFound;
  if (node->second.attributes & (kDirectory | kVolumeLabel)) return kAccessDenied;
  if ((node->second.attributes & kReadOnly) && AccessOf(mode) != kReadAccess) {
    return kAccessDenied;
  }
  return Allocate(key, handle);
}

uint16_t FakeDos::Create(const char* name, uint16_t attributes, Handle* handle) {
  creates_.push_back(name);
  std::string key = Key(name);
  auto node = nodes_.find(key);
  if (node == nodes_.end()) {
    uint16_t may = MayMakeFile(key);
    if (may != kOk) return may;
  } else if (node->second.attributes & (kDirectory | kReadOnly)) {
    return kAccessDenied;
  }
  // The handle is taken before the node is replaced, so with a full table an existing file keeps
  // its bytes. Allocate leaves nodes_ alone, so `node` stays valid.
  uint16_t status = Allocate(key, handle);
  if (status != kOk) return status;
  if (node != nodes_.end() && node->second.device) return kOk;  // a device is not emptied
  nodes_[key] = Node{"", static_cast<uint16_t>(attributes | kArchive)};
  return kOk;
}

uint16_t FakeDos::CreateNew(const char* name, uint16_t attributes, Handle* handle) {
  creates_.push_back(name);
  std::string key = Key(name);
  // Anything under that name counts, be it a directory or a device.
  if (nodes_.count(key) != 0) return kFileExists;
  uint16_t may = MayMakeFile(key);
  if (may != kOk) return may;
  uint16_t status = Allocate(key, handle);
  if (status == kOk) nodes_[key] = Node{"", static_cast<uint16_t>(attributes | kArchive)};
  return status;
}

uint16_t FakeDos::Delete(const char* name) {
  std::string key = Key(name);
  auto node = nodes_.find(key);
  if (node == nodes_.end()) return ParentExists(key) ? kFileNotFound : kPathNotFound;
  if (node->second.attributes & (kDirectory | kReadOnly)) return kAccessDenied;
  nodes_.erase(node);
  return kOk;
}

uint16_t FakeDos::Rename(const char* from, const char* to) {
  std::string fromKey = Key(from);
  std::string toKey = Key(to);
  auto source = nodes_.find(fromKey);
  if (source == nodes_.end()) return ParentExists(fromKey) ? kFileNotFound : kPathNotFound;
  if (source->second.attributes & kDirectory) return kAccessDenied;
  if (fromKey[0] != toKey[0]) return kNotSameDevice;
  if (renameRefusal_ != kOk) return renameRefusal_;
  // A copy, because the source node is erased before the target is stored. All refusals return
  // before that point, so a failed rename leaves both names as they were.
  Node moved = source->second;
  auto replaced = nodes_.find(toKey);
  if (replaced != nodes_.end()) {
    if (replaced->second.attributes & kDirectory) return kAccessDenied;
    // A replaced file passes on its attributes: the new contents take the place of the old under
    // the old flags.
    moved.attributes = replaced->second.attributes;
  } else {
    uint16_t may = MayMakeFile(toKey);
    if (may != kOk) return may;
  }
  nodes_.erase(fromKey);
  nodes_[toKey] = moved;
  return kOk;
}

uint16_t FakeDos::TrueName(const char* name, char* buffer) {
  std::string key = Key(name);
  // The file itself need not exist, only its directory. `buffer` must have room for 256 bytes.
  if (!ParentExists(key) || key.size() > kMaxNameLength) return kPathNotFound;
  std::snprintf(buffer, 256, "%s", key.c_str());
  return kOk;
}

bool FakeDos::SameFile(const char* first, const char* second) {
  std::string key = Key(first);
  // Names are compared after Key, so different spellings match; a name with nothing behind it is
  // not the same file even as itself.
  return key == Key(second) && nodes_.count(key) != 0;
}

uint16_t FakeDos::IsDevice(Handle handle, bool* device) {
  // The handles filled at the start have no entry in open_, so they are answered from the table.
  if (handle < kPreassignedHandles && table_[handle] != kFreeHandle) {
    *device = true;
    return kOk;
  }
  auto file = open_.find(handle);
  if (file == open_.end()) return kInvalidHandle;
  *device = nodes_[file->second.key].device;
  return kOk;
}

uint16_t FakeDos::Read(Handle handle, FarBuffer far, uint16_t count, uint16_t* done) {
  void* buffer = far.address;
  *done = 0;
  ++reads_;
  // Counting starts at 1 and includes reads that fail. The break is only noted; this read still
  // goes on.
  if (reads_ == breakAtRead_) RaiseBreak();
  if (failReadFrom_ != 0 && reads_ >= failReadFrom_) return failReadStatus_;
  auto file = open_.find(handle);
  if (file == open_.end()) return kInvalidHandle;
  const std::string& bytes = nodes_[file->second.key].bytes;
  uint32_t position = file->second.position;
  // Past the end nothing is available; the test keeps the unsigned subtraction from wrapping.
  uint32_t available = position < bytes.size() ? static_cast<uint32_t>(bytes.size()) - position : 0;
  // Halved before the end of the file is considered: with 20 bytes left, a read of 512 becomes 256
  // and brings 20.
  if (shortReadFrom_ != 0 && reads_ >= shortReadFrom_) count /= 2;
  uint16_t n = static_cast<uint16_t>(std::min<uint32_t>(count, available));
  std::memcpy(buffer, bytes.data() + position, n);
  file->second.position += n;
  *done = n;
  return kOk;
}

uint16_t FakeDos::Write(Handle handle, FarBuffer far, uint16_t count, uint16_t* done) {
  const void* buffer = far.address;
  *done = 0;
  const char* data = static_cast<const char*>(buffer);
  // Standard output and error go to their own texts, untouched by the write limits and failures
  // below.
  if (handle == 1 || handle == 2) {
    (handle == 1 ? stdout_ : stderr_).append(data, count);
    *done = count;
    return kOk;
  }
  auto file = open_.find(handle);
  if (file == open_.end()) return kInvalidHandle;
  ++writes_;
  if (failWriteFrom_ != 0 && writes_ >= failWriteFrom_) return failWriteStatus_;
  // The order of the tests matters: the counter moves only for non-empty writes to that one file.
  // It equals failOneAt_ once, so later writes succeed.
  if (count > 0 && file->second.key == failOneKey_ && ++failOneWrites_ == failOneAt_) {
    return failOneStatus_;
  }
  Node& written = nodes_[file->second.key];
  std::string& bytes = written.bytes;
  if (written.device) file->second.position = static_cast<uint32_t>(bytes.size());
  uint32_t position = file->second.position;
  // As in DOS, writing zero bytes sets the file's length to the position: at 10 in a 4-byte file
  // it grows to 10, at 2 it is cut to 2.
  if (count == 0) {
    if (written.device) return kOk;
    bytes.resize(position);
    return kOk;
  }
  // With room for 100, two writes of 60 store 60 and then 40. The second still returns kOk, so a
  // full disk shows only in `done`. Overwritten bytes use up room too.
  size_t n = std::min<size_t>(count, writeRoom_);
  if (writeRoom_ != SIZE_MAX) writeRoom_ -= n;
  // A gap left by seeking past the end is filled with zeros.
  if (bytes.size() < position + n) bytes.resize(position + n);
  bytes.replace(position, n, data, n);
  file->second.position += static_cast<uint32_t>(n);
  *done = static_cast<uint16_t>(n);
  return kOk;
}

uint16_t FakeDos::Seek(Handle handle, int32_t offset, SeekOrigin origin, uint32_t* position) {
  auto file = open_.find(handle);
  if (file == open_.end()) return kInvalidHandle;
  int64_t base = origin == kFromStart ? 0
                 : origin == kFromEnd ? static_cast<int64_t>(nodes_[file->second.key].bytes.size())
                                      : file->second.position;
  // Worked out in 64 bits so the sum cannot overflow: -120 from the end of a 100-byte file gives
  // -20 and kSeekError, with the position unmoved. Going past the end is allowed.
  int64_t target = base + offset;
  if (target < 0) return kSeekError;
  file->second.position = static_cast<uint32_t>(target);
  *position = file->second.position;
  return kOk;
}

uint16_t FakeDos::Close(Handle handle) {
  closes_.push_back(handle);
  auto file = open_.find(handle);
  // Pushed for invalid handles too, so that closes_ and closedFiles_ match index by index.
  closedFiles_.push_back(file != open_.end() ? file->second.key : std::string());
  if (handle >= kHandleTableSize || table_[handle] == kFreeHandle) return kInvalidHandle;
  table_[handle] = kFreeHandle;
  // A scratch file goes with its handle. This must precede the erase below, which makes `file`
  // invalid.
  if (file != open_.end() && IsScratch(file->second.key)) nodes_.erase(file->second.key);
  open_.erase(handle);
  // By now the handle is already free, so a second close of it gives kInvalidHandle.
  if (static_cast<int>(closes_.size()) == failClose_) return failCloseStatus_;
  return kOk;
}

uint16_t FakeDos::GetAttributes(const char* name, uint16_t* attributes) {
  ++attributeQueries_;
  std::string key = Key(name);
  auto node = nodes_.find(key);
  if (node == nodes_.end()) return ParentExists(key) ? kFileNotFound : kPathNotFound;
  *attributes = node->second.attributes;
  return kOk;
}

uint8_t FakeDos::CurrentDrive() {
  return static_cast<uint8_t>(drive_ - 'A');
}

uint16_t FakeDos::CurrentDirectory(uint8_t drive, char* buffer) {
  // Drive 0 means the current one and 1 means A:, so C: is 3; CurrentDrive counts from 0 and gives
  // 2 for C:.
  std::string directory = (drive == 0 || drive == drive_ - 'A' + 1) ? directory_ : "";
  std::snprintf(buffer, 256, "%s", directory.c_str());
  return kOk;
}

uint16_t FakeDos::GetEnvironment(const char* name, char* buffer, uint16_t capacity) {
  auto entry = env_.find(name);
  // A missing variable and an empty one both give 0. The value is cut to `capacity` and gets no
  // closing zero; the length returned is its only bound.
  if (entry == env_.end()) return 0;
  uint16_t n = static_cast<uint16_t>(std::min<size_t>(entry->second.size(), capacity));
  std::memcpy(buffer, entry->second.data(), n);
  return n;
}

uint32_t FakeDos::ArgumentCount() {
  return static_cast<uint32_t>(arguments_.size());
}

uint16_t FakeDos::Argument(uint32_t index, char* buffer, uint16_t capacity) {
  // Arguments count from 1: with two words set, 1 and 2 are valid while 0 and 3 give no text.
  if (index == 0 || index > arguments_.size()) return 0;
  const std::string& word = arguments_[index - 1];
  uint16_t n = static_cast<uint16_t>(std::min<size_t>(word.size(), capacity));
  std::memcpy(buffer, word.data(), n);
  return n;
}

uint8_t FakeDos::HandleEntry(uint16_t handle) {
  return handle < kHandleTableSize ? table_[handle] : kFreeHandle;
}

FarBuffer FakeDos::AllocateMemory(uint32_t requested, uint32_t* granted) {
  *granted = std::min(requested, poolLimit_);
  // The block starts as 0xCC bytes, so code that counts on zeroed memory reads wrong values. There
  // is one pool: a further call ends the life of the block given before.
  pool_.assign(*granted, 0xCC);
  return pool_.data();
}

// A host image is one flat range: the offset from its start, split into
// the report's two words.
uint32_t FakeDos::CodeLocation(const void* address) {
  return ImageOffset(address);
}

uint16_t FakeDos::CreateScratch(Handle* handle) {
  if (scratchRefused_) return kAccessDenied;
  // The number is never reused, so each scratch file gets a fresh key even after earlier ones were
  // closed.
  std::string key = kScratchPrefix + std::to_string(++scratches_);
  uint16_t status = Allocate(key, handle);
  if (status == kOk) nodes_[key] = Node{};
  return status;
}

// The room that LimitWrites leaves is what a reservation may take.
uint16_t FakeDos::Reserve(Handle handle, uint32_t length) {
  auto file = open_.find(handle);
  if (file == open_.end()) return kInvalidHandle;
  const size_t size = nodes_[file->second.key].bytes.size();
  // Only growth counts: with 100 bytes in the file and room for 50, 150 passes and 151 fails.
  // Nothing is set aside; the room shrinks in Write alone.
  if (length > size && length - size > writeRoom_) return kWriteFault;
  return kOk;
}

// A break that came while the breaks are held waits for their release.
bool FakeDos::TakeBreak() {
  bool pending = breakPending_;
  // Cleared as it is read, so each break is reported once.
  breakPending_ = false;
  return pending;
}

uint16_t FakeDos::HostPath(const char*, char* buffer, size_t capacity, bool* exists) {
  if (capacity > 0) buffer[0] = '\0';
  *exists = false;
  return kInvalidFunction;
}

void FakeDos::Terminate(uint8_t code) {
  // The exception unwinds the program's stack up to the test that catches it, so destructors on
  // the way run.
  throw FakeExit{code};
}

}  // namespace dos
