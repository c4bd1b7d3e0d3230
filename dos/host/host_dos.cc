// The services' construction, and what they keep for the whole run: the
// environment and command tail, memory, time, breaks and why a call
// failed. The calls on files and handles are in host_dos_files.cc, those
// on names in host_dos_names.cc, those on directories held open in
// host_dos_places.cc, and the host's own ways in in host_dos_hooks.cc.
#include "dos/host/host_dos.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

#include "dos/host/emulator_drives.h"
#include "dos/host/host_image.h"

namespace dos {
namespace {

// The emulators' drives, each configuration read whole before any is
// taken, so that a line that cannot be read stops the run before it
// opens anything.
bool AddConfiguredDrives(const DriveSources& sources, DriveMap* drives, std::string* error) {
  for (const std::string& path : sources.dosboxConfigs) {
    EmulatorDrives found;
    if (!ReadDosboxDrives(path, &found, error)) return false;
    AddEmulatorDrives(found, drives);
  }
  for (const std::string& path : sources.dosemuConfigs) {
    EmulatorDrives found;
    if (!ReadDosemuDrives(path, &found, error)) return false;
    AddEmulatorDrives(found, drives);
  }
  return true;
}

}  // namespace

HostDos::HostDos(const DriveMap& drives, const std::vector<std::string>& arguments,
                 bool takeSignals)
    : names_(drives), commandTail_(arguments), signals_(takeSignals) {
  clock_gettime(CLOCK_REALTIME, &runStart_);
}

HostDos::~HostDos() {
  for (Handle handle = 0; handle < kHandleTableSize; ++handle) {
    HandleSlot* slot = handles_.Find(handle);
    if (slot != nullptr && slot->ownsDescriptor) close(slot->descriptor);
  }
  for (int directory : directories_) {
    if (directory >= 0) close(directory);
  }
}

// int 15h/86h. A signal does not cut the wait short.
void HostDos::Sleep(uint16_t milliseconds) {
  struct timespec rest = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
  }
}

// int 21h/2Ah.
Date HostDos::Today() {
  const time_t now = time(nullptr);
  struct tm local = {};
  if (localtime_r(&now, &local) == nullptr) return Date{};
  return Date{static_cast<uint16_t>(local.tm_year + 1900), static_cast<uint8_t>(local.tm_mon + 1),
              static_cast<uint8_t>(local.tm_mday)};
}

// int 21h/19h.
uint8_t HostDos::CurrentDrive() {
  return names_.CurrentDrive();
}

// int 21h/47h.
uint16_t HostDos::CurrentDirectory(uint8_t drive, char* buffer) {
  return names_.CurrentDirectory(drive, buffer);
}

uint16_t HostDos::GetEnvironment(const char* name, char* buffer, uint16_t capacity) {
  return EnvironmentValue(names_.Drives(), name, buffer, capacity);
}

uint32_t HostDos::ArgumentCount() {
  return commandTail_.WordCount();
}

uint16_t HostDos::Argument(uint32_t index, char* buffer, uint16_t capacity) {
  return commandTail_.Word(index, buffer, capacity);
}

uint8_t HostDos::ShareInstallCheck() {
  return 0xFF;
}

uint16_t HostDos::HandleCount() {
  return kHandleTableSize;
}

uint8_t HostDos::HandleEntry(uint16_t handle) {
  return handles_.Entry(handle);
}

FarBuffer HostDos::AllocateMemory(uint32_t requested, uint32_t* granted) {
  return memory_.Allocate(requested, granted);
}

// The offset from the image's start, split into the report's two words.
uint32_t HostDos::CodeLocation(const void* address) {
  return ImageOffset(address);
}

bool HostDos::TakeBreak() {
  return HostSignals::TakeBreak();
}

bool HostDos::EndRequested() {
  return HostSignals::EndRequested();
}

void HostDos::Terminate(uint8_t code) {
  HostSignals::Terminate(code);
}

void HostDos::HoldBreaks() {
  HostSignals::Hold();
}

void HostDos::ReleaseBreaks() {
  HostSignals::Release();
}

bool HostDos::CheckCurrentDirectory(std::string* error) const {
  return names_.CheckCurrentDirectory(error);
}

std::unique_ptr<HostDos> MakeHostDos(int argc, char** argv, std::string* error,
                                     const DriveSources& sources, bool takeSignals) {
  DriveMap drives;
  if (!DriveMap::Parse(getenv("DOSDRIVES"), &drives, error)) return nullptr;
  if (!AddConfiguredDrives(sources, &drives, error)) return nullptr;
  if (!drives.CheckRoots(error)) return nullptr;
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(argv[i]);
  auto services = std::make_unique<HostDos>(drives, arguments, takeSignals);
  // A run must know where its relative names go before it opens anything:
  // a list written to a drive's root instead of the directory it was
  // started in is a file the user never pointed at.
  if (services->ArgumentCount() != 0 && !services->CheckCurrentDirectory(error)) return nullptr;
  return services;
}

void HostDos::SetCause(FailureCause cause, int error) {
  cause_ = cause;
  error_ = error;
  detail_.clear();
}

uint16_t HostDos::Failed(const char* name, const std::string& hostPath, uint16_t status) {
  if (status == kOk) return status;
  // A name that became no host path failed in the resolution itself.
  if (hostPath.empty()) SetCause(FailureCause::kNoHostPath);
  failures_.Remember(name, hostPath, cause_, error_, detail_);
  SetCause(FailureCause::kHostError);
  return status;
}

}  // namespace dos
