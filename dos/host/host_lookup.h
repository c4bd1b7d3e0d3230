// Finding DOS names among the host's files. DOS names have no case, a
// board's files may be stored in any case on a case-sensitive file
// system: each name component is looked up exactly first, then without
// regard to the case of ASCII letters.
#pragma once

#include <string>

namespace dos {

/// True when `a` and `b` are equal apart from the case of ASCII letters.
bool EqualIgnoringCase(const std::string& a, const std::string& b);

/// Finds `name` in the host directory `directory`: the entry of exactly
/// that name when there is one (of any kind), else among the entries that
/// differ from it only in case the smallest in byte order (so "README"
/// before "ReadMe" before "readme"), whichever the directory lists first.
/// Returns false, leaving `*found` alone, when none matches or the
/// directory cannot be read.
bool FindEntry(const std::string& directory, const std::string& name, std::string* found);

/// As FindEntry for a name known to have no entry of exactly that name:
/// only the entries that differ from it in case are looked at.
bool FindEntryIgnoringCase(const std::string& directory, const std::string& name,
                           std::string* found);

/// True when the host has an entry at `path`, of any kind; a symbolic
/// link is there even when it leads nowhere.
bool HostPathExists(const std::string& path);

/// `directory` and `name` joined with one "/".
std::string JoinHostPath(const std::string& directory, const std::string& name);

/// The host's current directory, empty when it cannot be had (removed,
/// or a parent not searchable).
std::string CurrentHostDirectory();

}  // namespace dos
