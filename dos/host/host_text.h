// Small text helpers of the host layer: cutting a setting into its
// entries, and showing text that came from outside (an environment
// setting, a host path) in a message without letting it act on the
// terminal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

/// The pieces of `text` between any of the bytes of `separators`, in
/// order, empty pieces included: "a;;b" gives "a", "", "b", and an empty
/// text one empty piece.
std::vector<std::string> SplitAt(std::string_view text, std::string_view separators);

/// `text` with every byte that a terminal could take as a control written
/// as "\xHH": the C0 controls, DEL, the C1 controls (U+0080 to U+009F in
/// UTF-8) and every byte that is not part of well-formed UTF-8. Printable
/// ASCII and other UTF-8 characters stay as they are.
std::string Printable(std::string_view text);

/// `text` made Printable between double quotes, as messages quote input.
std::string Quoted(std::string_view text);

/// Copies `text` into `buffer`, cut to `capacity` bytes, with no
/// terminator; returns the number of bytes copied, so that a value cut to
/// `capacity` reads as exactly what the buffer holds.
uint16_t CopyCut(std::string_view text, char* buffer, uint16_t capacity);

}  // namespace dos
