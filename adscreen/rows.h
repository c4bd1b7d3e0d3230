// The rows of an advertisement one at a time, whether built in or read
// from a file, for what prints or checks them.
#pragma once

#include <cstdint>

#include "adscreen/ad_file.h"
#include "rt/counted_string.h"

namespace adscreen {

/// The built-in rows (a row written in two pieces comes joined), or the
/// lines of `file` when it is set.
struct RowSource {
  AdFile* file = nullptr;
  uint16_t next = 0;
};

/// The next row, cut to 255 characters; `*fullLength` is the number of
/// characters it held. False after the last row (or when a read of the
/// file failed: its `status` says why).
bool NextRow(RowSource& source, rt::String255* row, uint32_t* fullLength);

}  // namespace adscreen
